/*
 * Reaches the host's objects through the one director the plug-in defines.
 */
#include "director/LibraryDirector.h"

#include "director/DllDirector.h"

KPFramework* TheLibraryFramework() {
    return TheLibraryDirector().GetFrameworkPointer();
}

KPCOM* TheLibraryCom() {
    return TheLibraryDirector().GetCom();
}
