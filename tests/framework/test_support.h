#pragma once
// Helpers shared by the framework tests.

#include "framework/ui_hooks.h"
#include "framework/wnd.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace fw_test {

// Collects what the framework reports while it lives.
class captured_warnings {
public:
    captured_warnings()
        : previous_(fw::set_warning_sink([this](std::wstring_view text) { lines.emplace_back(text); }))
    {
    }
    ~captured_warnings() { fw::set_warning_sink(std::move(previous_)); }
    captured_warnings(const captured_warnings&) = delete;
    captured_warnings& operator=(const captured_warnings&) = delete;

    std::vector<std::wstring> lines;

private:
    fw::warning_sink previous_;
};

inline void pump_messages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

inline INT_PTR CALLBACK plain_dialog_procedure(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Creates a dialog from the test executable's template with `wnd` attached.
inline HWND create_dialog(CWnd& wnd, int template_id, HWND parent = nullptr)
{
    fw::creation_hook hook(wnd);
    return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(template_id), parent,
                              plain_dialog_procedure, 0);
}

} // namespace fw_test
