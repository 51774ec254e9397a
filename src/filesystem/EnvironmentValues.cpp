#include "filesystem/EnvironmentValues.h"

#include <windows.h>

#include "memory/PooledAllocator.h"

namespace {

constexpr DWORD kFirstBufferSize = 128;

}  // namespace

bool GetEnvironmentValue(const ComString& name, ComString* out) {
    // The answer is the value's length when the value and its NUL fit the
    // buffer, and otherwise the size it needs: only an answer below the
    // buffer's size means the buffer holds the value. The value may grow
    // between two calls, so the size is asked again until it fits.
    PooledString value(kFirstBufferSize, '\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(value.size());
        const DWORD answer = GetEnvironmentVariableA(name.Text().c_str(), &value[0], size);
        if (answer == 0) {
            return false;
        }
        if (answer < size) {
            out->Assign(value.data(), answer);
            return true;
        }
        value.assign(answer, '\0');
    }
}
