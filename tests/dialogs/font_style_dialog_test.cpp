// The Font Style dialog: the four flags from a style and back, inverse carried
// through its disabled box, nothing taken back on Cancel.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dialog_fixture.h"
#include "dialogs/font_style_dialog.h"
#include "modal_script.h"
#include "res/appearance_ids.h"

namespace {

using namespace dialog_test;

// Drives CFontStyleDialog through modal_script: set_style before DoModal, clicks in the callback,
// style() afterwards. The callback returns 0, which is neither IDOK nor IDCANCEL, so the expected
// result shows that the click itself closed the dialog.
class FontStyle : public DialogTest {};

struct style_case {
    const char* name;
    std::int32_t style;
    std::vector<int> ticked;    // the boxes shown ticked
    std::vector<int> clicks;    // what the user clicks before OK
    std::int32_t result;
};

TEST_F(FontStyle, ShowsTheStyleBitsAndRebuildsTheStyleFromTheFourFlagsAlone)
{
    // The bits are bold 1, italic 2, underline 4 and inverse 8. 5 is 1 + 4, and clearing bold
    // leaves 4. 0x72 is 0x70 + 2, so only italic is ticked; underline makes it 6 and the 0x70 is
    // lost.
    const style_case cases[] = {
        {"bold and underline, bold cleared", 5, {IDC_STYLE_BOLD, IDC_STYLE_UNDERLINE}, {IDC_STYLE_BOLD}, 4},
        {"inverse kept through its disabled box", 9, {IDC_STYLE_BOLD, IDC_STYLE_INVERSE}, {}, 9},
        {"other bits dropped", 0x72, {IDC_STYLE_ITALIC}, {IDC_STYLE_UNDERLINE}, 6},
        {"all three set", 0, {}, {IDC_STYLE_BOLD, IDC_STYLE_ITALIC, IDC_STYLE_UNDERLINE}, 7},
    };
    const int boxes[] = {IDC_STYLE_BOLD, IDC_STYLE_ITALIC, IDC_STYLE_UNDERLINE, IDC_STYLE_INVERSE};
    for (const style_case& c : cases) {
        SCOPED_TRACE(c.name);
        CFontStyleDialog dialog(&env.main());
        dialog.set_style(c.style);
        modal_script script({[&](CWnd& d) {
            // All four boxes are checked, so a tick that should not be there fails as well.
            for (const int box : boxes) {
                const bool ticked = std::find(c.ticked.begin(), c.ticked.end(), box) != c.ticked.end();
                EXPECT_EQ(d.IsDlgButtonChecked(box), ticked ? BST_CHECKED : BST_UNCHECKED) << "box " << box;
            }
            EXPECT_FALSE(IsWindowEnabled(d.GetDlgItem(IDC_STYLE_INVERSE)));
            for (const int box : c.clicks) click(d, box);
            click(d, IDOK);
            return INT_PTR{0};
        }});
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(script.opened, std::vector<UINT>{IDD_FONT_STYLE});
        EXPECT_EQ(dialog.style(), c.result);
    }
}

// The clicks leave italic and underline ticked, which would be 6 if Cancel took them over; the
// style must stay 5.
TEST_F(FontStyle, CancelTakesNothingBack)
{
    CFontStyleDialog dialog(&env.main());
    dialog.set_style(5);
    modal_script script({[](CWnd& d) {
        click(d, IDC_STYLE_BOLD);
        click(d, IDC_STYLE_ITALIC);
        click(d, IDCANCEL);
        return INT_PTR{0};
    }});
    ASSERT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.style(), 5);
}

}  // namespace
