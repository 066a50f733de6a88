#pragma once
// Registration of the window classes "Vellix" and "VellixW" for the module
// that holds the control.

#include <windows.h>

namespace vellix {

// Registers both classes; a class that fails to register is left out silently
// (creating a window of it then fails).
void register_window_classes(HINSTANCE module);

void unregister_window_classes(HINSTANCE module);

} // namespace vellix
