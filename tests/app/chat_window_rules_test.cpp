// The rules of the chat windows that need no window: which template a target
// opens in, how big and how a new frame is first shown, what its record keeps,
// its title, the view's layout, alignment styles and font.

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

#include "app/chat_frame.h"
#include "app/chat_view_layout.h"
#include "app/quillmere_app.h"
#include "irc/chat_target.h"
#include "vellix/vellix.h"

namespace {

// A negative value leaves the setting empty, which is different from a stored false: only an empty
// one lets the program's options decide.
window_settings with_on_desktop(int value)
{
    window_settings record;
    if (value >= 0) record.on_desktop = option<bool>(value == 1);
    return record;
}

struct desktop_case {
    int type;
    bool server_option;  // OpenNewServerWindowOnDesktop
    bool window_option;  // OpenNewWindowOnDesktop
    int on_desktop;      // -1 unset, 0 false, 1 true
    bool open_on_desktop;
    bool desktop;
};

// The order of precedence is the opener's flag, then the window's own setting, then the option for
// its kind. For example, a channel with its option on but its own setting 0 stays inside the main
// window, while a query whose own setting is 0 still goes to the desktop when the opener's flag is
// set. Server windows follow one option, channels and queries the other.
TEST(ChatWindowRules, TheKindsOptionTheWindowsOwnSettingAndTheOpenersFlagChooseTheDesktop)
{
    constexpr int server = target_type::server;
    constexpr int channel = target_type::channel;
    constexpr int query = target_type::query;
    const desktop_case cases[] = {
        {server, false, false, -1, false, false},
        {server, true, false, -1, false, true},
        {server, false, true, -1, false, false},   // the other kind's option
        {channel, true, false, -1, false, false},
        {channel, false, true, -1, false, true},
        {query, false, true, -1, false, true},
        {channel, false, false, 1, false, true},   // the window's own wins
        {channel, false, true, 0, false, false},
        {server, true, false, 0, false, false},
        {query, false, false, 0, true, true},      // the opener's flag wins over everything
        {query, false, false, -1, true, true},
        {server, false, false, -1, true, true},
    };
    for (const desktop_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " options " << c.server_option << c.window_option
                                        << " on_desktop " << c.on_desktop << " flag " << c.open_on_desktop);
        settings options;
        options.OpenNewServerWindowOnDesktop = c.server_option;
        options.OpenNewWindowOnDesktop = c.window_option;
        EXPECT_EQ(opens_on_desktop(c.type, options, with_on_desktop(c.on_desktop), c.open_on_desktop), c.desktop);
    }
}

// The record gets a placement even when both position and size are missing; those two then stay
// empty inside it. That is how a window is described that has only ever been seen minimised.
window_settings with_placement(std::optional<window_point> position, std::optional<window_size> size,
                               bool minimised = false, bool maximised = false)
{
    window_placement placement;
    if (position) placement.position = option<window_point>(*position);
    if (size) placement.size = option<window_size>(*size);
    placement.iconic = minimised;
    placement.zoomed = maximised;
    window_settings record;
    record.placement = option<window_placement>(placement);
    return record;
}

// Without a remembered size the frame gets two thirds of the main window in whole pixels: 1000 by
// 700 gives 666 by 466. A width of 300 would give 200 and is raised to 400, and a main window of 0
// by 0 yields 400 by 256. A remembered size is taken as it is, even 50 by 60, and position and
// size are remembered independently of each other.
TEST(ChatWindowRules, ANewFrameTakesTwoThirdsOfTheMainWindowOrWhatItsRecordRemembers)
{
    struct size_case {
        const char* name;
        SIZE main;
        bool remember;
        window_settings record;
        frame_creation_bounds expected;
    };
    const size_case cases[] = {
        {"never sized", {0, 0}, true, {}, {false, 0, 0, 400, 256}},
        {"two thirds", {900, 600}, true, {}, {false, 0, 0, 600, 400}},
        {"rounded down", {1000, 700}, true, {}, {false, 0, 0, 666, 466}},
        {"minimum width only", {300, 900}, true, {}, {false, 0, 0, 400, 600}},
        {"remembered", {900, 600}, true, with_placement(window_point{10, 20}, window_size{300, 100}),
         {true, 10, 20, 300, 100}},
        {"size alone, no minimum", {900, 600}, true, with_placement(std::nullopt, window_size{50, 60}),
         {false, 0, 0, 50, 60}},
        {"position alone", {900, 600}, true, with_placement(window_point{-5, 7}, std::nullopt), {true, -5, 7, 600, 400}},
        {"not remembered", {900, 600}, false, with_placement(window_point{10, 20}, window_size{300, 100}),
         {false, 0, 0, 600, 400}},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(c.name);
        const frame_creation_bounds got = chat_frame_bounds(c.main, c.remember, c.record);
        EXPECT_EQ(got.has_position, c.expected.has_position);
        // Where no position is expected, the zeros in the table are only filler, so the
        // coordinates count only when one is reported.
        if (got.has_position) {
            EXPECT_EQ(got.x, c.expected.x);
            EXPECT_EQ(got.y, c.expected.y);
        }
        EXPECT_EQ(got.cx, c.expected.cx);
        EXPECT_EQ(got.cy, c.expected.cy);
    }
}

// The expected value -1 means that no particular show command is chosen. On a first show, a query
// opened by a peer is shown without activation even in tab mode, and tab mode in turn wins over a
// recorded minimised state. Tab mode concerns child frames only; a desktop frame ignores it.
TEST(ChatWindowRules, TheFirstShowFollowsTabModeTheIconizedOptionsTheRecordAndThePeer)
{
    struct show_case {
        const char* name;
        bool desktop;
        bool first;
        bool display_tabs;
        bool remember_iconized;
        bool open_iconized;
        window_settings record;
        bool by_peer;
        int expected;
    };
    const window_settings none{};
    // A record that holds a normal placement is not the same as none: the option to open new
    // windows iconized applies to the window without a record, while the recorded one keeps -1.
    const window_settings normal = with_placement(window_point{1, 2}, window_size{300, 200});
    const window_settings minimised = with_placement(window_point{1, 2}, window_size{300, 200}, true);
    const window_settings maximised = with_placement(window_point{1, 2}, window_size{300, 200}, false, true);
    // The two kinds of frame treat a recorded maximised state differently. A child frame opens
    // maximised whether or not the iconized state is remembered, but a desktop frame does so only
    // with that option on. A recorded minimised state needs the option in the child rows, too.
    const show_case cases[] = {
        {"child plain", false, true, false, false, false, none, false, -1},
        {"child tab mode", false, true, true, false, false, normal, false, SW_SHOWMAXIMIZED},
        {"child recorded maximised", false, true, false, false, false, maximised, false, SW_SHOWMAXIMIZED},
        {"child recorded minimised", false, true, false, true, false, minimised, false, SW_MINIMIZE},
        {"child minimised not remembered", false, true, false, false, false, minimised, false, -1},
        {"child tab mode over minimised", false, true, true, true, false, minimised, false, SW_SHOWMAXIMIZED},
        {"child new iconized", false, true, false, false, true, none, false, SW_MINIMIZE},
        {"child recorded normal, iconized option", false, true, false, false, true, normal, false, -1},
        {"child peer's query", false, true, true, false, false, none, true, SW_SHOWNA},
        {"child later activation", false, false, true, true, true, minimised, true, SW_RESTORE},
        {"desktop ignores tab mode", true, true, true, false, false, none, false, -1},
        {"desktop recorded maximised, remembered", true, true, false, true, false, maximised, false, SW_SHOWMAXIMIZED},
        {"desktop recorded maximised, not remembered", true, true, false, false, false, maximised, false, -1},
        {"desktop recorded minimised", true, true, false, true, false, minimised, false, SW_MINIMIZE},
        {"desktop new iconized", true, true, false, false, true, none, false, SW_MINIMIZE},
        {"desktop peer's query", true, true, false, false, false, none, true, SW_SHOWNA},
    };
    for (const show_case& c : cases) {
        SCOPED_TRACE(c.name);
        settings options;
        options.DisplayTabs = c.display_tabs;
        options.RememberWindowIconized = c.remember_iconized;
        options.OpenNewWindowIconized = c.open_iconized;
        // Later activations pass a real command in, and it must come back unchanged. The row for
        // this case turns on tab mode, both iconized options and the peer flag, yet still expects
        // SW_RESTORE.
        const int show = c.first ? -1 : SW_RESTORE;
        EXPECT_EQ(chat_frame_show_command(c.desktop, c.first, show, options, c.record, c.by_peer), c.expected);
    }
}

TEST(ChatWindowRules, ARecordKeepsTheLastNormalRectangleOfTheKindOfFrameItBelongsTo)
{
    // As position and size this is 30, 40 and 530 - 30 = 500 by 340 - 40 = 300, the numbers the
    // updated records below must hold.
    const RECT moved{30, 40, 530, 340};
    struct record_case {
        const char* name;
        window_settings record;
        bool desktop;
        bool minimised;
        bool maximised;
        window_settings expected;
    };
    // This record belongs to a desktop window. A child frame showing the same target must leave it
    // untouched, whereas a desktop frame replaces 1, 2, 3, 4 with the moved rectangle.
    window_settings on_desktop = with_placement(window_point{1, 2}, window_size{3, 4});
    on_desktop.on_desktop = option<bool>(true);
    window_settings on_desktop_moved = with_placement(window_point{30, 40}, window_size{500, 300});
    on_desktop_moved.on_desktop = option<bool>(true);
    // While a frame is minimised or maximised, only the flags change and the last normal rectangle
    // survives. If there was none, position and size stay empty instead of taking on the rectangle
    // passed in.
    const record_case cases[] = {
        {"nothing recorded yet", {}, false, false, false, with_placement(window_point{30, 40}, window_size{500, 300})},
        {"minimised keeps the rectangle", with_placement(window_point{1, 2}, window_size{3, 4}), false, true, false,
         with_placement(window_point{1, 2}, window_size{3, 4}, true)},
        {"maximised keeps the rectangle", with_placement(window_point{1, 2}, window_size{3, 4}), false, false, true,
         with_placement(window_point{1, 2}, window_size{3, 4}, false, true)},
        {"first minimised", {}, true, true, false, with_placement(std::nullopt, std::nullopt, true)},
        {"child frame of a desktop window", on_desktop, false, false, false, on_desktop},
        {"desktop frame of a desktop window", on_desktop, true, false, false, on_desktop_moved},
    };
    for (const record_case& c : cases) {
        SCOPED_TRACE(c.name);
        window_settings record = c.record;
        record_frame_placement(record, c.desktop, c.minimised, c.maximised, moved);
        // The lines below read the first element of the placement, so an empty one has to end the
        // test here.
        ASSERT_FALSE(record.placement.empty());
        const window_placement& got = record.placement.front();
        const window_placement& want = c.expected.placement.front();
        EXPECT_EQ(got.position.empty(), want.position.empty());
        // The values are compared only if both sides have one; a difference in presence has
        // already been reported by the check above.
        if (!got.position.empty() && !want.position.empty()) {
            EXPECT_EQ(got.position.front(), want.position.front());
        }
        EXPECT_EQ(got.size.empty(), want.size.empty());
        if (!got.size.empty() && !want.size.empty()) {
            EXPECT_EQ(got.size.front(), want.size.front());
        }
        EXPECT_EQ(got.iconic, want.iconic);
        EXPECT_EQ(got.zoomed, want.zoomed);
    }
}

// A title has room for 515 characters, and the number is appended after the cut so that it is
// never lost. With number 12, the suffix takes 3 and 512 remain for the document's title. Number 0
// means no suffix, so all 515 come from the title.
TEST(ChatWindowRules, AChildFramesTitleCarriesItsNumberEvenWhenTheDocumentsTitleIsTooLong)
{
    EXPECT_EQ(chat_frame_title(L"#chat", 0), L"#chat");
    EXPECT_EQ(chat_frame_title(L"#chat", 1), L"#chat:1");
    EXPECT_EQ(chat_frame_title(L"#chat", 2), L"#chat:2");

    const std::wstring numbered = chat_frame_title(std::wstring(600, L'x'), 12);
    EXPECT_EQ(numbered.size(), 515u);
    EXPECT_EQ(numbered.substr(numbered.size() - 3), L":12");
    EXPECT_EQ(chat_frame_title(std::wstring(600, L'x'), 0).size(), 515u);

    // A surrogate pair at the cut goes whole.
    const std::wstring pair = std::wstring(512, L'y') + L"\xD83D\xDE00" + L"tail";
    // The suffix ":2" leaves 513 places, which would end between the two halves of the pair, so
    // both halves are dropped and the title is 514 long. Without a number, the 512 letters, the
    // pair and one more letter fill the 515 exactly.
    EXPECT_EQ(chat_frame_title(pair, 2), std::wstring(512, L'y') + L":2");
    EXPECT_EQ(chat_frame_title(pair, 0), std::wstring(512, L'y') + L"\xD83D\xDE00" + L"t");
}

// With the list on the right its width is 600 - x, with the list on the left it is x itself, and
// either is then held between 50 and 400. So x = 10 on the right asks for 590 and gets 400, and x
// = 800, beyond the view, asks for -200 and gets 50.
TEST(ChatWindowRules, TheMemberListSplitterKeepsAThirdForTheOutputAndFiftyPixelsForTheList)
{
    struct drag_case {
        int x;
        bool list_on_left;
        int width;
    };
    const drag_case cases[] = {
        {500, false, 100},  {10, false, 400},  // the output keeps a third of 600
        {590, false, 50},   {800, false, 50},  // the list keeps 50
        {200, true, 200},   {10, true, 50},    // a list on the left: 50 ...
        {500, true, 400},   {-20, true, 50},   // ... to two thirds
    };
    for (const drag_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << (c.list_on_left ? " left" : " right"));
        EXPECT_EQ(dragged_member_list_width(c.x, 600, c.list_on_left), c.width);
    }
}

// RECT is a plain C structure without a comparison operator, so the four edges are compared one by
// one.
bool same_rect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ChatWindowRules, TheViewsLayoutPutsTheInputLineBelowAndTheListOnTheAlignmentsSide)
{
    const SIZE client{600, 400};
    // The list width of 150 is passed for a server window as well, but it has no effect: the
    // output spans the full 600 and the list's rectangle is empty. The input line is 20 high for a
    // font height of 14, which leaves 380 above it.
    const chat_view_rects server = chat_view_layout(target_type::server, client, 14, 150, false);
    EXPECT_TRUE(same_rect(server.output, RECT{0, 0, 600, 380}));
    EXPECT_TRUE(same_rect(server.input, RECT{0, 380, 600, 400}));
    EXPECT_TRUE(IsRectEmpty(&server.member_list));

    const chat_view_rects right = chat_view_layout(target_type::channel, client, 14, 150, false);
    EXPECT_TRUE(same_rect(right.output, RECT{0, 0, 450, 380}));
    EXPECT_TRUE(same_rect(right.member_list, RECT{450, 0, 600, 380}));
    const chat_view_rects left = chat_view_layout(target_type::channel, client, 14, 150, true);
    // The list moves to the left edge and the output starts where it ends, at 150. Both stop at
    // 380, so the input line runs below the two of them.
    EXPECT_TRUE(same_rect(left.member_list, RECT{0, 0, 150, 380}));
    EXPECT_TRUE(same_rect(left.output, RECT{150, 0, 600, 380}));

    // A font of any height: the input line takes at most the whole view.
    const chat_view_rects huge = chat_view_layout(target_type::query, client, 0x7FFFFFFF, 150, false);
    EXPECT_TRUE(same_rect(huge.input, RECT{0, 0, 600, 400}));
    EXPECT_TRUE(same_rect(huge.output, RECT{0, 0, 600, 0}));
}

// The output, the input line and the member list each get their own bits, because one alignment
// does not mean the same for all three. Right alignment also moves the scroll bars of output and
// list to the left, and justified text exists only in the output. Values outside 1 to 3, negative
// ones included, give no bits at all.
TEST(ChatWindowRules, AlignmentSetsTheControlsStylesAndNothingForUnknownValues)
{
    struct style_case {
        alignment_mode alignment;
        DWORD output;
        DWORD output_ex;
        DWORD input;
        DWORD input_ex;
        DWORD list_ex;
    };
    const style_case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {1, ES_CENTER, 0, ES_CENTER, 0, 0},
        {2, ES_RIGHT, WS_EX_LEFTSCROLLBAR, ES_RIGHT, WS_EX_RIGHT | WS_EX_RTLREADING, WS_EX_LEFTSCROLLBAR},
        {3, VXS_JUSTIFY, 0, 0, 0, 0},
        {9, 0, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0, 0},
    };
    for (const style_case& c : cases) {
        SCOPED_TRACE(c.alignment);
        const alignment_styles bits = alignment_style_bits(c.alignment);
        EXPECT_EQ(bits.output_style, c.output);
        EXPECT_EQ(bits.output_ex_style, c.output_ex);
        EXPECT_EQ(bits.input_style, c.input);
        EXPECT_EQ(bits.input_ex_style, c.input_ex);
        EXPECT_EQ(bits.member_list_ex_style, c.list_ex);
    }
}

TEST(ChatWindowRules, TheViewsFontTakesTheFaceHeightCharacterSetAndTheNormalStyle)
{
    appearance look;
    // A LOGFONT face name has 32 places including the terminating null, so 31 of these 300 letters
    // may remain.
    look.font_face = std::string(300, 'F');
    // The smallest int is written as a subtraction because 2147483648 does not fit an int before
    // the minus sign is applied. The height must come through unchanged even at this limit.
    look.font_height = -2147483647 - 1;
    look.font_charset = 128;
    // Inverse has no counterpart in LOGFONT and must not disturb the flags that do. Bold is left
    // out here and set on another category instead, so the normal weight expected below shows that
    // only the normal category shapes the font.
    look.category_styles[category_normal].font_style = font_style_italic | font_style_underline | font_style_inverse;
    look.category_styles[category_action].font_style = font_style_bold;  // the runs' business
    const LOGFONTW font = chat_view_font(look);
    EXPECT_EQ(font.lfHeight, look.font_height);
    EXPECT_EQ(std::wstring(font.lfFaceName), std::wstring(31, L'F'));
    EXPECT_EQ(font.lfCharSet, 128);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_TRUE(font.lfItalic);
    EXPECT_TRUE(font.lfUnderline);
    EXPECT_FALSE(font.lfStrikeOut);

    // The assignment replaces the earlier flags, so italic has to disappear as bold appears.
    look.category_styles[category_normal].font_style = font_style_bold;
    EXPECT_EQ(chat_view_font(look).lfWeight, FW_BOLD);
    EXPECT_FALSE(chat_view_font(look).lfItalic);
}

}  // namespace
