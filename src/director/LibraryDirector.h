#pragma once

class DllDirector;
class KPCOM;
class KPFramework;

// The director of the plug-in the kit is linked into. The kit declares it
// and each plug-in defines it once, as the one object of its own director
// class, built on first use:
//
//     DllDirector& TheLibraryDirector() {
//         static MyDirector director;
//         return director;
//     }
//
// Built on the host's first call, such a director is destroyed at unload
// before the kit's global objects. Kit code that reaches the host (the
// messages) goes through it, so it reaches the host of the plug-in it is in.
DllDirector& TheLibraryDirector();

// The host's framework and KPCOM as the plug-in's director holds them; null
// until the host has connected the director.
KPFramework* TheLibraryFramework();
KPCOM* TheLibraryCom();
