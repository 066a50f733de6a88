// The gallery's picture of the dialog bases: a form of the tests' own whose
// template asks for "MS Shell Dlg", shown with the system's substitute.

#include "dialog_gallery.h"
#include "dialogs/dialog_base.h"
#include "tests/dialogs/dialog_test_resources.h"

namespace dialog_gallery {

namespace {

class form final : public CDialogBase {
public:
    explicit form(CWnd* parent) : CDialogBase(IDD_TEST_FORM, parent) {}

    BOOL OnInitDialog() override
    {
        const BOOL result = CDialogBase::OnInitDialog();
        SetDlgItemText(IDC_TEST_NUMBER, L"7");
        SetDlgItemText(IDC_TEST_NAME, L"The quick brown fox");
        return result;
    }
};

}  // namespace

std::vector<entry> base_entries()
{
    return {
        {IDD_TEST_FORM, "form",
         [](dialog_test::environment& env) { return open_modeless<form>(IDD_TEST_FORM, env, &env.main()); }},
    };
}

}  // namespace dialog_gallery
