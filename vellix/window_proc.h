#pragma once
// The window procedure of both classes and the registries of their controls.

#include "vellix/control_registry.h"
#include "vellix/text_view.h"

#include <windows.h>

namespace vellix {

template <typename CharT>
using text_view_registry = control_registry<HWND, text_view<CharT>>;

// The process-wide registry of the controls of one character type.
template <typename CharT>
text_view_registry<CharT>& registry_for();
template <>
text_view_registry<char>& registry_for<char>();
template <>
text_view_registry<wchar_t>& registry_for<wchar_t>();

// Routes one message of a window of the class of CharT to its control. Unknown
// messages go to DefWindowProcA untouched, for both classes. No exception
// leaves it: a handler that fails leaves its control as it was before the
// failing step, and the message answers 0.
template <typename CharT>
LRESULT vellix_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

// The registered procedures of "Vellix" and "VellixW".
LRESULT CALLBACK narrow_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK wide_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

} // namespace vellix
