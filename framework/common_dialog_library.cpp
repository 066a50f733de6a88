/*
 * Looks up a comdlg32.dll function by name, loading the library once; null on failure.
 */
#include "framework/common_dialog_library.h"

#include <windows.h>

namespace fw {

void (*common_dialog_entry(const char* name))()
{
    static const HMODULE library = LoadLibraryW(L"comdlg32.dll");
    return library ? reinterpret_cast<void (*)()>(GetProcAddress(library, name)) : nullptr;
}

}  // namespace fw
