#pragma once
// The system's file, colour, font and print dialogs live in a library that
// brings the printing system along (under Wine the printer libraries and all
// that they load: megabytes of a running program's memory). It is loaded when
// the first of those dialogs opens, not with the program, and then stays for
// the rest of the process.

namespace fw {

// The library's function of that name; null when the library or the function
// cannot be found.
void (*common_dialog_entry(const char* name))();

// The same as the function's own type, e.g. decltype(&ChooseColorW).
template <typename Function>
Function common_dialog_function(const char* name)
{
    // Through the generic function pointer type, which converts to any other.
    return reinterpret_cast<Function>(common_dialog_entry(name));
}

}  // namespace fw
