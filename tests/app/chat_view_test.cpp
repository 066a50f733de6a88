// The chat view's controls on real windows: their classes, places and styles
// by kind and alignment, the re-creation for another encoding, colours, font,
// shared background images, the splitter, the active view, and hostile looks
// and names.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <climits>
#include <functional>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "appearance/background_image_cache.h"
#include "app/chat_view_layout.h"
#include "app/chat_window_fixture.h"
#include "framework/cstring_text.h"
#include "framework/wnd.h"
#include "irc/session_manager.h"
#include "res/app_ids.h"
#include "support/png_writer.h"
#include "vellix/vellix.h"

namespace {

using namespace app_test;

// Windows matches class names without regard to case, so the name is lowered before the tests
// compare it with a lower-case literal.
std::wstring class_of(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    std::wstring lower = name;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    return lower;
}

// A RECT is two POINTs in a row, so mapping two points from the screen (the null window) converts
// both corners at once. The result is in the parent's client coordinates, the same ones the layout
// function's rectangles use.
RECT rect_in(HWND window, HWND parent)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool same_rect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

DWORD style_of(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }
DWORD ex_style_of(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)); }

// The fixture's one helper takes the path of a real settings change. It edits the target's stored
// record in place and then sends the options hint, so the tests can look at the windows as soon as
// it returns. A change that does nothing still sends the hint, which is how tests check that a
// repeated update leaves things alone.
class ChatView : public ChatWindows {
protected:
    // Sets the window's options as the window menu does and lets its views apply them.
    void apply(chat_target& target, const std::function<void(window_settings&)>& change)
    {
        change(app.GetWindowSettings(target));
        document_of(target)->UpdateAllViews(nullptr, 0, update_hint::options_changed);
    }
};

// Runs each alignment against a server, a channel and a query window. Expected places come from
// the layout function and expected styles from the alignment rules, so this checks that the real
// controls follow those two, not that the rules themselves are right.
TEST_F(ChatView, EachKindHasItsControlsPlacedAndStyledByTheAlignment)
{
    chat_target* server = s->get_server_target(false);
    chat_target& channel = join("#chat");
    chat_target* query = s->get_target("bob", true, false);

    // Back from the right at the end: the list moves right again. The bits
    // each alignment asks for are the rules' (tested on their own).
    const alignment_mode alignments[] = {0, 1, 2, 3, 0};
    for (chat_target* target : {server, &channel, query}) {
        for (const alignment_mode alignment : alignments) {
            SCOPED_TRACE(testing::Message() << target->bare_name() << " alignment " << alignment);
            apply(*target, [&](window_settings& w) { w.alignment = option<alignment_mode>(alignment); });
            const alignment_styles c = alignment_style_bits(alignment);
            const CQuillmereView* view = view_of(*target);
            const HWND form = view->GetSafeHwnd();
            const HWND output = GetDlgItem(form, IDC_OUTPUT);
            const HWND input = GetDlgItem(form, IDC_INPUT);
            const HWND list = GetDlgItem(form, IDC_MEMBER_LIST);
            const HWND button = GetDlgItem(form, IDOK);
            // The view's wrappers and the form's dialog ids must name the same windows. The checks
            // below use these handles, so a mismatch ends the test here.
            ASSERT_EQ(output, view->output.GetSafeHwnd());
            ASSERT_EQ(input, view->input.GetSafeHwnd());
            EXPECT_EQ(class_of(output), L"vellix") << "ANSI by default";
            EXPECT_EQ(class_of(input), L"edit");
            ASSERT_NE(button, nullptr);
            // The form keeps a default push button that is never shown, whatever the kind or
            // alignment.
            EXPECT_FALSE(IsWindowVisible(button));
            EXPECT_TRUE(GetWindowLongW(button, GWL_STYLE) & BS_DEFPUSHBUTTON);
            // Only the channel has a member list. For the server and the query the handle is null
            // and the list checks below are skipped.
            EXPECT_EQ(list != nullptr, target == &channel);

            RECT client{};
            GetClientRect(form, &client);
            // The view's own line height and list width are fed in, so the comparison holds for
            // any system font. The last argument puts the list on the left, which only alignment 2
            // asks for.
            const chat_view_rects wanted = chat_view_layout(target->type(), SIZE{client.right, client.bottom},
                                                            view->line_height(), view->member_list_width(),
                                                            alignment == 2);
            EXPECT_TRUE(same_rect(rect_in(output, form), wanted.output));
            EXPECT_TRUE(same_rect(rect_in(input, form), wanted.input));
            EXPECT_EQ(wanted.input.bottom - wanted.input.top, view->line_height() + 6);
            if (list) {
                EXPECT_EQ(class_of(list), L"syslistview32");
                EXPECT_TRUE(same_rect(rect_in(list, form), wanted.member_list));
                EXPECT_EQ(rect_in(list, form).left == 0, alignment == 2) << "the list's side";
                EXPECT_EQ(ex_style_of(list) & WS_EX_LEFTSCROLLBAR, c.member_list_ex_style);
            }
            // The mask 3 keeps the two low style bits, where an edit control holds left (0),
            // centre (1) or right (2). Other style bits would otherwise spoil the comparison.
            EXPECT_EQ(style_of(output) & 3, c.output_style);
            EXPECT_EQ(ex_style_of(output) & WS_EX_LEFTSCROLLBAR, c.output_ex_style);
            EXPECT_EQ(style_of(input) & 3, c.input_style);
            EXPECT_EQ(ex_style_of(input) & (WS_EX_RIGHT | WS_EX_RTLREADING), c.input_ex_style);
            // The line really draws its text so (an edit control reads its
            // alignment only when it is made).
            SetWindowTextW(input, L"abc");
            // The position comes back packed in two 16-bit halves, x in the low one. The cast to
            // short keeps the sign, since text scrolled out to the left has a negative x.
            const int first = static_cast<short>(LOWORD(SendMessageW(input, EM_POSFROMCHAR, 0, 0)));
            RECT line{};
            GetClientRect(input, &line);
            // Sides are numbered 0 for left, 1 for centre and 2 for right, to be compared with
            // where the first character is really drawn.
            const int expected_side = c.input_style == 0 ? 0 : c.input_style == ES_CENTER ? 1 : 2;
            EXPECT_EQ(first < line.right / 4 ? 0 : first < line.right / 2 ? 1 : 2, expected_side) << first;
            EXPECT_TRUE(style_of(output) & VXS_BOTTOM);
            EXPECT_TRUE(style_of(input) & ES_MULTILINE);
        }
    }
}

// Notes, for every window destroyed, whether the framework's procedure was
// still on it: then the control itself would never see its WM_NCDESTROY.
struct destruction_record {
    HWND window;
    bool framework_procedure;
};
// A hook procedure gets no user data, so the list to fill is reached through this global. While it
// is null the hook records nothing.
std::vector<destruction_record>* destructions = nullptr;

// This kind of hook runs before the message reaches the window, so the procedure read here is the
// one about to receive WM_NCDESTROY.
LRESULT CALLBACK watch_destruction(int code, WPARAM wparam, LPARAM lparam)
{
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && sent->message == WM_NCDESTROY && destructions) {
        // The query must match the window's character set. Asked across sets, Windows may return a
        // special handle in place of the procedure's address, and the comparison with the
        // framework's procedure would then fail even when it is installed.
        const LONG_PTR procedure = IsWindowUnicode(sent->hwnd) ? GetWindowLongPtrW(sent->hwnd, GWLP_WNDPROC)
                                                               : GetWindowLongPtrA(sent->hwnd, GWLP_WNDPROC);
        destructions->push_back({sent->hwnd, procedure == reinterpret_cast<LONG_PTR>(&fw::window_procedure)});
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Switches the encoding back and forth and compares the windows before and after. The handles must
// change, while styles, text, focus and dialog ids must carry over. The hook also shows that the
// old controls got their last message through their own procedures.
TEST_F(ChatView, AnotherEncodingRecreatesTheOutputAndInputLineAsTheSameControlsOfTheOtherCharacterSet)
{
    chat_target& channel = join("#chat");
    CQuillmereView* view = view_of(channel);
    std::vector<destruction_record> destroyed;
    destructions = &destroyed;
    // The hook covers this thread alone, which is why no module handle is needed.
    const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, watch_destruction, nullptr, GetCurrentThreadId());

    // The view starts as ANSI, so each of the three values is a real change: to Unicode, back, and
    // to Unicode again from a window that was itself re-created.
    for (const encoding_mode encoding : {1, 0, 1}) {
        SCOPED_TRACE(encoding);
        // Handles and styles are read before the change, because afterwards the same wrappers
        // refer to the new windows.
        const HWND output = view->output.GetSafeHwnd();
        const HWND input = view->input.GetSafeHwnd();
        const DWORD output_style = style_of(output);
        const DWORD output_ex = ex_style_of(output);
        const DWORD input_style = style_of(input);
        const DWORD input_ex = ex_style_of(input);
        SetWindowTextW(input, L"half typed");
        view->input.SetFocus();
        // Only windows destroyed by the coming switch may count, so records from the previous
        // round are dropped.
        destroyed.clear();

        apply(channel, [&](window_settings& w) { w.encoding = option<encoding_mode>(encoding); });
        const HWND new_output = view->output.GetSafeHwnd();
        const HWND new_input = view->input.GetSafeHwnd();
        ASSERT_NE(new_output, output);
        ASSERT_NE(new_input, input);
        EXPECT_FALSE(IsWindow(output));
        EXPECT_FALSE(IsWindow(input));
        EXPECT_EQ(GetDlgItem(view->GetSafeHwnd(), IDC_OUTPUT), new_output);
        EXPECT_EQ(GetDlgItem(view->GetSafeHwnd(), IDC_INPUT), new_input);
        EXPECT_EQ(IsWindowUnicode(new_output) != FALSE, encoding == 1);
        EXPECT_EQ(IsWindowUnicode(new_input) != FALSE, encoding == 1);
        EXPECT_EQ(class_of(new_output), encoding == 1 ? L"vellixw" : L"vellix");
        // WS_DISABLED is left out on both sides, since it depends on whether the view is active
        // and not on the encoding. All other style bits must survive.
        EXPECT_EQ(style_of(new_output) & ~WS_DISABLED, output_style & ~WS_DISABLED);
        EXPECT_EQ(ex_style_of(new_output), output_ex);
        EXPECT_EQ(style_of(new_input), input_style);
        EXPECT_EQ(ex_style_of(new_input), input_ex);
        EXPECT_EQ(GetFocus(), new_input);
        wchar_t typed[32] = {};
        GetWindowTextW(new_input, typed, 32);
        EXPECT_STREQ(typed, L"half typed");
        EXPECT_EQ(view->encoding(), encoding);
        // Both old controls, and each with its own procedure.
        int seen = 0;
        for (const destruction_record& record : destroyed) {
            // The hook sees every window of the thread that is destroyed, so anything other than
            // the two old controls is passed over.
            if (record.window != output && record.window != input) continue;
            ++seen;
            // False means the wrapper had already taken its procedure off, so the control's own
            // clean-up code receives the message.
            EXPECT_FALSE(record.framework_procedure);
        }
        EXPECT_EQ(seen, 2);
    }

    // The same encoding again keeps the windows.
    const HWND output = view->output.GetSafeHwnd();
    const HWND input = view->input.GetSafeHwnd();
    // The empty change still sends the options hint, so this shows that the update compares
    // encodings before it re-creates anything.
    apply(channel, [](window_settings&) {});
    EXPECT_EQ(view->output.GetSafeHwnd(), output);
    EXPECT_EQ(view->input.GetSafeHwnd(), input);

    UnhookWindowsHookEx(hook);
    destructions = nullptr;
}

// Sends the colour request itself and reads the answer from the device context and the returned
// brush. The list view keeps its own colours, so it is asked for them separately.
TEST_F(ChatView, ControlsAskingForColoursGetTheLooksAndTextTheColourOfTheBackgroundIsInverted)
{
    chat_target& channel = join("#chat");
    CQuillmereView* view = view_of(channel);
    constexpr colour_ref background = make_colour(10, 20, 30);
    for (const colour_ref text : {make_colour(200, 100, 50), background}) {
        SCOPED_TRACE(text);
        appearance look = app.GetCurrentTheme();
        look.background_colour = background;
        look.category_styles[category_normal].text_colour = text;
        apply(channel, [&](window_settings& w) { w.display = option<appearance>(look); });

        // Text in the background's colour would be invisible, so each channel is taken from 255:
        // 10, 20, 30 becomes 245, 235, 225. Any other text colour is shown as it is.
        const colour_ref shown = text == background ? make_colour(245, 235, 225) : text;
        const HDC dc = CreateCompatibleDC(nullptr);
        const auto brush = reinterpret_cast<HBRUSH>(
            view->SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(view->input.GetSafeHwnd())));
        EXPECT_EQ(GetTextColor(dc), shown);
        EXPECT_EQ(GetBkColor(dc), background);
        DeleteDC(dc);
        LOGBRUSH painted{};
        // GetObjectW returns the number of bytes it filled in, so the equality also proves that
        // the handle is a live brush.
        ASSERT_EQ(GetObjectW(brush, sizeof painted, &painted), static_cast<int>(sizeof painted));
        EXPECT_EQ(painted.lbColor, background);
        EXPECT_EQ(view->member_list.SendMessage(LVM_GETTEXTCOLOR), static_cast<LRESULT>(shown));
        EXPECT_EQ(view->member_list.SendMessage(LVM_GETBKCOLOR), static_cast<LRESULT>(background));
    }
}

TEST_F(ChatView, TheWindowFontComesFromTheLookAndSetsTheInputLinesHeight)
{
    chat_target& channel = join("#chat");
    CQuillmereView* view = view_of(channel);
    appearance look = app.GetCurrentTheme();
    look.font_face = "Courier New";
    // A negative height asks for a character height of 20 without the internal leading. A line can
    // therefore come out taller than 20 but not shorter, which is why the line height below is
    // checked with "at least".
    look.font_height = -20;
    look.category_styles[category_normal].font_style = font_style_bold | font_style_italic;
    apply(channel, [&](window_settings& w) { w.display = option<appearance>(look); });

    LOGFONTW font{};
    ASSERT_EQ(GetObjectW(view->font(), sizeof font, &font), static_cast<int>(sizeof font));
    EXPECT_STREQ(font.lfFaceName, L"Courier New");
    EXPECT_EQ(font.lfHeight, -20);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_TRUE(font.lfItalic);
    // The handles themselves are compared: both controls must use the view's one font object, not
    // an equal copy.
    for (const HWND control : {view->input.GetSafeHwnd(), view->member_list.GetSafeHwnd()})
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), view->font());
    EXPECT_GE(view->line_height(), 20);
    EXPECT_EQ(rect_in(view->input.GetSafeHwnd(), view->GetSafeHwnd()).bottom -
                  rect_in(view->input.GetSafeHwnd(), view->GetSafeHwnd()).top,
              view->line_height() + 6);
}

// Two windows get the same image path and are closed one after the other. The bitmap must stay
// alive for the second and be deleted along with it.
TEST_F(ChatView, WindowsOfOneBackgroundImageShareOneBitmapUntilTheLastLetsGo)
{
    const unsigned char pixels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const std::wstring path = profile.root() + L"back.png";
    write_file(path, png_test::rgb_file(pixels, 2, 2));
    appearance look = app.GetCurrentTheme();
    look.background_image = to_utf8(CString(path.c_str()));

    chat_target& first = join("#one");
    chat_target& second = join("#two");
    for (chat_target* target : {&first, &second})
        apply(*target, [&](window_settings& w) { w.display = option<appearance>(look); });
    const HBITMAP bitmap = view_of(first)->background_bitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(view_of(second)->background_bitmap(), bitmap);
    // The cache counts images, not the windows that use them, so two windows still make one entry.
    EXPECT_EQ(background_images().size(), 1u);

    // Applying the same look again keeps the bitmap.
    apply(first, [](window_settings&) {});
    EXPECT_EQ(view_of(first)->background_bitmap(), bitmap);

    frame_of(first)->SendMessage(WM_CLOSE);
    // GetObjectType returns 0 for a handle that is no longer a GDI object. That tells a bitmap
    // still held by the second window from one that has been deleted.
    EXPECT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));
    frame_of(second)->SendMessage(WM_CLOSE);
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    EXPECT_EQ(background_images().size(), 0u);
}

// Asks the core and looks at the real windows for the same settings, since text would be garbled
// if one used UTF-8 and the other did not.
TEST_F(ChatView, TheWindowAndTheCoresQuestionGoByOneEncodingRule)
{
    chat_target& channel = join("#chat");
    const HWND before = view_of(channel)->output.GetSafeHwnd();
    struct encoding_case {
        std::int32_t global;
        std::optional<encoding_mode> own;
        bool utf8;
    };
    // Each case holds the global value, the window's own value and the expected answer. An own
    // value wins even when it is odd, so global 1 with own 7 is not UTF-8, while global 0 with own
    // 1 is. Of all the values tried, only 1 means UTF-8.
    const encoding_case cases[] = {{0, std::nullopt, false}, {1, std::nullopt, true}, {2, std::nullopt, false},
                                   {-1, std::nullopt, false}, {1, 7, false},           {0, 1, true}};
    for (const encoding_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.global) + " " + (c.own ? std::to_string(*c.own) : "unset"));
        app.settings.FormatEncoding = c.global;
        apply(channel, [&](window_settings& w) {
            w.encoding = c.own ? option<encoding_mode>(*c.own) : option<encoding_mode>();
        });
        EXPECT_EQ(app.core().is_utf8_target(channel), c.utf8);
        EXPECT_EQ(IsWindowUnicode(view_of(channel)->output.GetSafeHwnd()) != FALSE, c.utf8);
        EXPECT_EQ(IsWindowUnicode(view_of(channel)->input.GetSafeHwnd()) != FALSE, c.utf8);
    }
    // The first window was ANSI and the last case ends in Unicode, so the output must have been
    // re-created on the way.
    EXPECT_NE(view_of(channel)->output.GetSafeHwnd(), before);
}

// Drives the splitter with sent mouse messages. The handler takes the position and the buttons
// from their parameters, so the real cursor plays no part.
TEST_F(ChatView, DraggingTheSplitterResizesTheMemberListWithinItsLimitsAndTheRightButtonResetsIt)
{
    chat_target& channel = join("#chat");
    CQuillmereView* view = view_of(channel);
    const HWND form = view->GetSafeHwnd();
    RECT client{};
    GetClientRect(form, &client);
    const int width = client.right;
    // Above 300 pixels the upper limit of two thirds is at least 200, so the default width of 150
    // lies clearly between both limits.
    ASSERT_GT(width, 300);
    const int edge = width - 150;

    // Merely moving over the list's edge with no button down already captures the mouse, so the
    // drag that follows reaches the form.
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(edge, 10));
    EXPECT_EQ(GetCapture(), form) << "the splitter takes the mouse";
    view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 10));
    // With a width of 600, dragging to x 5 would ask for a list of 595. It stops at 600 - 200 =
    // 400, which leaves the output the left 200 pixels.
    EXPECT_EQ(view->member_list_width(), width - width / 3);
    EXPECT_EQ(rect_in(view->output.GetSafeHwnd(), form).right, width / 3);
    EXPECT_EQ(rect_in(view->member_list.GetSafeHwnd(), form).left, width / 3);

    view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(width + 40, 10));
    // A point beyond the right edge would give a negative width, here -40, so the lower limit of
    // 50 applies.
    EXPECT_EQ(view->member_list_width(), 50);

    // The right button restores the default of 150 wherever the pointer is, so x 5 has no effect
    // on the width.
    view->SendMessage(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(5, 10));
    EXPECT_EQ(view->member_list_width(), 150);
    EXPECT_EQ(rect_in(view->member_list.GetSafeHwnd(), form).left, edge);

    // With no button down and the pointer away from the edge, the form must let go of the mouse,
    // or clicks meant for other windows would end up here.
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 10));
    EXPECT_NE(GetCapture(), form);
}

// Counts the wheel messages an output control gets.
LRESULT CALLBACK count_wheel(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data)
{
    // The data is the address of the test's counter, which has to live until the subclass is
    // removed.
    if (message == WM_MOUSEWHEEL) ++*reinterpret_cast<int*>(data);
    return DefSubclassProc(window, message, wparam, lparam);
}

TEST_F(ChatView, OnlyTheActiveViewsOutputIsEnabledAndTheInputLineTakesClicksAndPassesTheWheel)
{
    chat_target& one = join("#one");
    chat_target& two = join("#two");
    // Going back to the first window shows that a view can be enabled again after being disabled,
    // and leaves that window active for the checks below.
    for (chat_target* active : {&one, &two, &one}) {
        main_frame().MDIActivate(frame_of(*active)->GetSafeHwnd());
        chat_target* other = active == &one ? &two : &one;
        EXPECT_EQ(CQuillmereView::GetActiveView(), view_of(*active));
        EXPECT_TRUE(view_of(*active)->output.IsWindowEnabled());
        EXPECT_FALSE(view_of(*other)->output.IsWindowEnabled());
        EXPECT_EQ(s->manager().last_activated(), active);
    }

    CQuillmereView* view = view_of(one);
    // The focus is first moved away, so the click on the input line has something to change.
    view->output.SetFocus();
    // The press alone: its release would open the line's context menu.
    view->input.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
    EXPECT_EQ(GetFocus(), view->input.GetSafeHwnd());

    int wheeled = 0;
    SetWindowSubclass(view->output.GetSafeHwnd(), count_wheel, 1, reinterpret_cast<DWORD_PTR>(&wheeled));
    // The wheel distance sits in the high word as a signed value, here one notch towards the user.
    // The output must receive it exactly once, though it was sent to the input line.
    view->input.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(wheeled, 1);
    RemoveWindowSubclass(view->output.GetSafeHwnd(), count_wheel, 1);
}

// Each odd look goes through the whole life of a window: open, lay out, paint, close. The checks
// are few because getting through those steps is the main result.
TEST_F(ChatView, HostileLooksAndNamesStillOpenLayOutPaintAndClose)
{
    // A folder with an image's name exists as a path but cannot be read as a file.
    const std::wstring folder = profile.root() + L"a folder.png";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring hostile = profile.root() + L"hostile.png";
    // The header claims 2147483648 pixels each way, one more than the PNG format allows, so the
    // image must be refused and not allocated.
    write_file(hostile, png_test::file(png_test::header(0x80000000u, 0x80000000u, 8, png_test::rgb), "\0\0\0\0"));

    // A case may alter the window's record, the look, or both. The look is only a local copy until
    // it is stored in the record further down.
    struct look_case {
        const char* name;
        std::function<void(window_settings&, appearance&)> change;
    };
    const look_case cases[] = {
        {"lowest font height", [](window_settings&, appearance& a) { a.font_height = INT_MIN; }},
        {"highest font height", [](window_settings&, appearance& a) { a.font_height = INT_MAX; }},
        {"300-byte face", [](window_settings&, appearance& a) { a.font_face = std::string(300, 'W'); }},
        {"alignment 9", [](window_settings& w, appearance&) { w.alignment = option<alignment_mode>(9); }},
        {"spacing 7", [](window_settings& w, appearance&) {
             w.paragraph_spacing_before = option<std::int32_t>(7);
             w.paragraph_spacing_after = option<std::int32_t>(-7);
         }},
        {"encoding 5", [](window_settings& w, appearance&) { w.encoding = option<encoding_mode>(5); }},
        {"missing image", [&](window_settings&, appearance& a) { a.background_image = "C:\\nowhere\\none.png"; }},
        {"folder as image", [&](window_settings&, appearance& a) { a.background_image = to_utf8(CString(folder.c_str())); }},
        {"hostile image", [&](window_settings&, appearance& a) { a.background_image = to_utf8(CString(hostile.c_str())); }},
    };
    for (const look_case& c : cases) {
        SCOPED_TRACE(c.name);
        chat_target& channel = join("#hostile");
        appearance look = app.GetCurrentTheme();
        window_settings& record = app.GetWindowSettings(channel);
        // All cases use the same channel name, so the record is reset to keep one case's settings
        // out of the next.
        record = window_settings{};
        c.change(record, look);
        apply(channel, [&](window_settings& w) { w.display = option<appearance>(look); });
        CFrameWnd* frame = frame_of(channel);
        frame->SetWindowPos(nullptr, 0, 0, 420, 300, SWP_NOZORDER | SWP_NOMOVE);
        // RDW_UPDATENOW paints the frame and its children before the call returns, so trouble in
        // drawing shows under the case that caused it.
        frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // Bad images must end as no background at all, not as a partly loaded bitmap. The other
        // cases name no image of their own.
        EXPECT_EQ(view_of(channel)->background_bitmap(), nullptr);
        frame->SendMessage(WM_CLOSE);
        // Closing the window also removes the channel from the session, so the next case joins it
        // afresh.
        EXPECT_EQ(s->find_target("#hostile"), nullptr);
    }

    const std::string long_name = "#" + std::string(10000, 'n');
    // The literal is split because a hex escape takes in every hex digit after it. Unsplit, \x03
    // followed by 4 would be read as the single escape \x034.
    const std::string coded_name = "#\x02\x03" "4,5c\x1F" "o\x16" "d\x0F" "es";
    for (const std::string& name : {long_name, coded_name}) {
        SCOPED_TRACE(name.size());
        chat_target& channel = join(name);
        CFrameWnd* frame = frame_of(channel);
        ASSERT_NE(frame, nullptr);
        frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // The long name has 10001 characters, so the caption must be cut, while the session still
        // finds or drops the target by its full name.
        EXPECT_LE(GetWindowTextLengthW(frame->GetSafeHwnd()), 515);
        frame->SendMessage(WM_CLOSE);
        EXPECT_EQ(s->find_target(name), nullptr);
    }
    // The title leaves out the formatting codes along with the colour numbers 4,5 that belong to
    // one of them, so only the plain letters remain.
    EXPECT_EQ(document_of(*s->get_target("#\x02\x03" "4,5c\x1F" "o\x16" "d\x0F" "es", true, false))->GetTitle().str(),
              L"#codes");
}

}  // namespace
