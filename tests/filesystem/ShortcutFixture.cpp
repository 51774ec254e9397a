/*
 * Builds a .lnk file through COM: the target path is set on a shell-link object, whose
 * IPersistFile interface then saves it to disk.
 */
#include "ShortcutFixture.h"

#include <objbase.h>
#include <shobjidl.h>

#include "FileTestSupport.h"

// Saves a shortcut at link naming target; false when the shell refuses.
bool MakeShortcut(const std::string& link, const std::string& target) {
    const HRESULT initialized = CoInitialize(nullptr);
    bool saved = false;
    IShellLinkW* shellLink = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&shellLink)))) {
        IPersistFile* persist = nullptr;
        if (SUCCEEDED(shellLink->SetPath(Wide(target).c_str())) &&
            SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
            saved = SUCCEEDED(persist->Save(Wide(link).c_str(), TRUE));
            persist->Release();
        }
        shellLink->Release();
    }
    // S_FALSE counts as success and needs its CoUninitialize too. After RPC_E_CHANGED_MODE nothing
    // may be undone, as the thread keeps the apartment it had.
    if (SUCCEEDED(initialized)) {
        CoUninitialize();
    }
    return saved;
}
