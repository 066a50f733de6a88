/*
 * Completes the version line when the box opens and passes the two link buttons on to the shell.
 * OnInitDialog reads the text already in the control, replaces its placeholder with the version
 * and writes the result back, so the wording around the number stays outside this code. Both
 * button handlers finish with OnOK, so following a link also closes the box.
 */
#include "app/about_dialog.h"

#include "foundation/template_text.h"
#include "foundation/text_conversion.h"
#include "framework/cstring_text.h"
#include "framework/ui_hooks.h"
#include "irc/ctcp.h"
#include "res/app_ids.h"

constinit const fw::message_entry CAboutDialog::message_entries[] = {
    fw::on_control<&CAboutDialog::OnFeedback>(BN_CLICKED, IDC_ABOUT_FEEDBACK),
    fw::on_control<&CAboutDialog::OnHomePage>(BN_CLICKED, IDC_ABOUT_HOME_PAGE),
};
constinit const fw::message_map CAboutDialog::messages{&CDialogBase::messages, CAboutDialog::message_entries};

CAboutDialog::CAboutDialog(CWnd* parent) : CDialogBase(IDD_ABOUT, parent) {}

BOOL CAboutDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    const HWND line = ::GetDlgItem(GetSafeHwnd(), IDC_ABOUT_VERSION);
    if (line) {
        const int length = ::GetWindowTextLengthW(line);
        // One character more than the length, for the zero that GetWindowTextW writes; the resize
        // afterwards drops it again.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        ::GetWindowTextW(line, text.data(), length + 1);
        text.resize(static_cast<std::size_t>(length));
        const std::string filled = fill_template(utf16_to_utf8(text), {{"%V%", client_version}});
        ::SetWindowTextW(line, utf8_to_utf16(filled).c_str());
    }
    // Enter closes the box: the first button would open the home page.
    if (const HWND ok = ::GetDlgItem(GetSafeHwnd(), IDOK)) GotoDlgCtrl(ok);
    // FALSE keeps the focus set just above; TRUE would let the dialog manager move it to its own
    // choice.
    return FALSE;
}

std::wstring CAboutDialog::feedback_mail()
{
    return utf8_to_utf16(std::string("mailto:") + feedback_address + "?subject=" + client_name + "%20(v" +
                         client_version + ")%20Feedback/Question");
}

void CAboutDialog::OnHomePage()
{
    fw::shell_execute(GetSafeHwnd(), L"open", home_page, nullptr, nullptr, SW_SHOWNORMAL);
    OnOK();
}

void CAboutDialog::OnFeedback()
{
    fw::shell_execute(GetSafeHwnd(), L"open", feedback_mail().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    OnOK();
}
