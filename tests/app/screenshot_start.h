#pragma once
// The screenshot programs start the program as a first run would: the
// language question is answered with the first language offered, so the
// pictures show what a new user sees once past it.

#include <windows.h>

#include "app/quillmere_app.h"
#include "framework/ui_hooks.h"
#include "framework/wnd.h"
#include "res/dialogs_ids.h"

namespace test_support {

inline bool start_as_first_run(CQuillmereApp& app)
{
    fw::ui_hooks hooks = fw::current_ui_hooks();
    hooks.modal_dialog = [](CWnd& dialog, UINT template_id) -> INT_PTR {
        if (template_id != IDD_SELECT_LANGUAGE) return IDCANCEL;
        SendMessageW(dialog.GetDlgItem(IDC_LANGUAGE), CB_SETCURSEL, 0, 0);
        dialog.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;  // only if the dialog refused to end
    };
    const fw::scoped_ui_hooks answering(std::move(hooks));
    app.m_hInstance = GetModuleHandleW(nullptr);
    app.m_nCmdShow = SW_SHOWNORMAL;
    return app.InitInstance() && app.m_pMainWnd;
}

}  // namespace test_support
