// The message pages: templates in their stored form, the Show boxes, and
// which edits make a change.

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/text_conversion.h"
#include "irc/message_format.h"
#include "options_fixture.h"
#include "res/dialogs_ids.h"

namespace {

using namespace dialog_test;

class MessagePages : public OptionsTest {};

TEST_F(MessagePages, OpeningAPageIsNoChangeAndAKeystrokeIs)
{
    open_with_apply_off();
    for (const options_page index : {messages_page_1, messages_page_2}) {
        const HWND window = page(index);
        EXPECT_FALSE(apply_enabled()) << index;
        const HWND edit = GetDlgItem(window, index == messages_page_1 ? IDC_MESSAGES_TOPIC : IDC_MESSAGES_ACTION);
        // WM_CHAR goes through the edit control's own handling of a typed key, so the page learns
        // of the change from the control's notification.
        SendMessageW(edit, WM_CHAR, L'x', 1);
        EXPECT_TRUE(apply_enabled()) << index;
        // Applying turns the button off again, which the check at the start of the second page
        // depends on.
        press(PSBTN_APPLYNOW);
    }
}

// `edits` carries a pointer to the caller's vector. The buffer holds seven characters and cuts
// longer class names, but a cut name is still longer than "Edit" and cannot match it. Returning
// TRUE continues the enumeration.
BOOL CALLBACK collect_edit(HWND child, LPARAM edits)
{
    wchar_t kind[8] = {};
    GetClassNameW(child, kind, 8);
    if (lstrcmpiW(kind, L"Edit") == 0) reinterpret_cast<std::vector<HWND>*>(edits)->push_back(child);
    return TRUE;
}

TEST_F(MessagePages, EveryTemplateEditShowsItsWholeDefaultText)
{
    open();
    for (const options_page index : {messages_page_1, messages_page_2}) {
        std::vector<HWND> edits;
        EnumChildWindows(page(index), collect_edit, reinterpret_cast<LPARAM>(&edits));
        // Without the fixed counts, a page on which no edit was found would pass with nothing
        // measured.
        EXPECT_EQ(edits.size(), index == messages_page_1 ? 12u : 6u);
        for (const HWND edit : edits) {
            const std::wstring text = text_of(edit);
            EXPECT_FALSE(text.empty());
            const HDC dc = GetDC(edit);
            // A fresh device context has the system font selected, so the edit's own font is put
            // in before measuring, and the previous one is put back before the context is
            // released.
            const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(edit, WM_GETFONT, 0, 0)));
            SIZE extent{};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
            SelectObject(dc, previous);
            ReleaseDC(edit, dc);
            RECT shown{};
            // EM_GETRECT gives the area the text is drawn in, without the border, so a text no
            // wider than this is visible without scrolling.
            SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&shown));
            EXPECT_LE(extent.cx, shown.right - shown.left) << utf16_to_utf8(text);
        }
    }
}

TEST_F(MessagePages, UntickingPutsTheDefaultBackAndTickingAgainKeepsIt)
{
    struct row_case {
        options_page page;
        int check;
        int edit;
        // Pointers to members let the same row address the flag and the text in both the live and
        // the stored settings.
        bool settings::*show;
        std::string settings::*text;
        const wchar_t* default_text;
    };
    const row_case rows[] = {
        {messages_page_1, IDC_MESSAGES_SHOW_JOIN, IDC_MESSAGES_JOIN, &settings::ShowJoinMessage,
         &settings::JoinMessage, L"%N% has joined %C%"},
        {messages_page_1, IDC_MESSAGES_SHOW_QUIT, IDC_MESSAGES_QUIT, &settings::ShowQuitMessage,
         &settings::QuitMessage, L"%N% has quit IRC (%R%)"},
        {messages_page_2, IDC_MESSAGES_SHOW_MODE, IDC_MESSAGES_MODE, &settings::ShowModeMessage,
         &settings::ModeMessage, L"%N% sets mode %M%"},
        {messages_page_2, IDC_MESSAGES_SHOW_NOTICE, IDC_MESSAGES_NOTICE, &settings::ShowNoticeMessage,
         &settings::NoticeMessage, L"%NO%%M%"},
    };
    for (const row_case& row : rows) {
        SCOPED_TRACE(row.edit);
        // Set before the sheet opens so that the page starts ticked with a text that differs from
        // the default.
        env.shell.live.*row.text = "custom";
        env.shell.live.*row.show = true;
        open();
        const HWND window = page(row.page);
        EXPECT_EQ(item_text(window, row.edit), L"custom");
        // Unticking discards "custom" in the edit at once; Apply then stores the default text
        // together with the cleared flag.
        click(window, row.check);
        EXPECT_EQ(item_text(window, row.edit), row.default_text);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, row.edit)));
        press(PSBTN_APPLYNOW);
        EXPECT_FALSE(env.shell.live.*row.show);
        EXPECT_EQ(env.shell.live.*row.text, utf16_to_utf8(row.default_text));
        EXPECT_EQ(stored().*row.show, false);

        click(window, row.check);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, row.edit)));
        // Ticking enables the edit again but does not bring "custom" back.
        EXPECT_EQ(item_text(window, row.edit), row.default_text);
        press(PSBTN_OK);
        EXPECT_TRUE(env.shell.live.*row.show);
        // The sheet is destroyed so that the next row opens a new one that reads the settings just
        // set.
        sheet.reset();
    }
}

TEST_F(MessagePages, AnEmptyReplyOrNoticeOriginGetsItsDefaultAndAnyOtherStaysEmpty)
{
    open();
    const HWND first = page(messages_page_1);
    type_text(first, IDC_MESSAGES_REPLY, L"");
    type_text(first, IDC_MESSAGES_JOIN, L"");
    const HWND second = page(messages_page_2);
    type_text(second, IDC_MESSAGES_NOTICE_ORIGIN, L"");
    press(PSBTN_OK);
    const settings& live = env.shell.live;
    // Both edits were emptied, and the stored defaults replace them. The join message emptied the
    // same way stays empty, in the settings and in what is displayed.
    EXPECT_EQ(live.ReplyMessage, "* %M%");
    EXPECT_EQ(live.NoticeOrigin, "<<%N%>> ");
    EXPECT_EQ(live.JoinMessage, "");
    EXPECT_EQ(message_display.join_message, "");
}

TEST_F(MessagePages, ALineBreakIsStoredAsTypedAndShownAsOne)
{
    open();
    // The C++ literal types a backslash and an n. The settings keep these two characters, and
    // message_display gets one line feed in their place, so ten stored characters become nine.
    type_text(page(messages_page_2), IDC_MESSAGES_NORMAL, L"<%N%>\\n%M%");
    type_text(page(messages_page_1), IDC_MESSAGES_TOPIC, L"Topic:\\r\\n%T%");
    press(PSBTN_OK);
    EXPECT_EQ(env.shell.live.NormalMessage, "<%N%>\\n%M%");
    EXPECT_EQ(stored().NormalMessage, "<%N%>\\n%M%");
    EXPECT_EQ(message_display.normal_message, "<%N%>\n%M%");
    EXPECT_EQ(message_display.topic_message, "Topic:\r\n%T%");
}

}  // namespace
