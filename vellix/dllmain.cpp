// The entry point and the one export of Vellix.dll.
#include "vellix/window_classes.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        vellix::register_window_classes(module);
        break;
    case DLL_PROCESS_DETACH:
        vellix::unregister_window_classes(module);
        break;
    default:
        break;
    }
    return TRUE;
}

// Exported at ordinal 1 under its decorated name (vellix.def); it does nothing
// and the program does not import it.
void VellixDummyFunc() {}
