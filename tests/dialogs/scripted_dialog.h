#pragma once
// A dialog of the tests: counts its destruction and runs a script from a
// message it posts itself at initialisation, so the script runs inside
// whatever loop runs the dialog (the real modal loop, or the program's).

#include <windows.h>

#include <functional>
#include <utility>

namespace dialog_test {

inline constexpr UINT script_message = WM_APP + 0x3A;

template <class Base>
class scripted_dialog : public Base {
public:
    template <class... Arguments>
    explicit scripted_dialog(int& destructions, Arguments&&... arguments)
        : Base(std::forward<Arguments>(arguments)...), destructions_(&destructions)
    {
    }
    ~scripted_dialog() override { ++*destructions_; }

    std::function<void(scripted_dialog&)> script;
    // Runs from a message posted when the script ends: after whatever the
    // script posted has been handled.
    std::function<void(scripted_dialog&)> then;

    BOOL OnInitDialog() override
    {
        const BOOL result = Base::OnInitDialog();
        this->PostMessage(script_message);
        return result;
    }

    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == script_message) {
            if (script) script(*this);
            // A dialog the script destroyed is deleted only once this returns.
            if (then && this->m_hWnd) this->PostMessage(script_message + 1);
            return 0;
        }
        if (message == script_message + 1) {
            if (then) then(*this);
            return 0;
        }
        return Base::WindowProc(message, wparam, lparam);
    }

private:
    int* destructions_;
};

}  // namespace dialog_test
