// The window-message interface of both classes, seen from the program's side.
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace vellix_test {
namespace {

// Sends as the program does: SendMessageA to "Vellix", SendMessageW to "VellixW".
template <typename CharT>
LRESULT send(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0)
{
    if constexpr (std::is_same_v<CharT, char>)
        return SendMessageA(window, message, wparam, lparam);
    else
        return SendMessageW(window, message, wparam, lparam);
}

// Widens each char by itself and knows no code page, so it suits ASCII text alone. The terminator
// is not copied in, but basic_string adds its own, which lets callers pass c_str() on.
template <typename CharT>
std::basic_string<CharT> text_of(const char* ascii)
{
    return std::basic_string<CharT>(ascii, ascii + std::strlen(ascii));
}

// Each test that uses this fixture runs once per character type. The windows under test are locals
// of the test body, so they are gone before the fixture's parent and library are destroyed.
template <typename CharT>
class vellix_messages : public ::testing::Test {
protected:
    unique_window create(const char* text, const control_options& options = {})
    {
        // A bare nullptr carries no character type; the cast supplies the one that decides which
        // of the two classes is created.
        if (!text) return create_vellix(parent.hwnd(), static_cast<const CharT*>(nullptr), options);
        const std::basic_string<CharT> value = text_of<CharT>(text);
        return create_vellix(parent.hwnd(), value.c_str(), options);
    }

    LRESULT set_text(HWND window, const char* text)
    {
        // The converted string lives until this function returns. That is long enough because
        // SendMessage comes back only after the window has handled the message.
        const std::basic_string<CharT> value = text_of<CharT>(text);
        return send<CharT>(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
    }

    // Declared before the parent on purpose: members are destroyed in reverse order, so the parent
    // window goes while the library object still exists.
    vellix_library library;
    recording_parent parent;
};

using character_types = ::testing::Types<char, wchar_t>;
// The fixture's base depends on the type parameter, which is why the test bodies below must reach
// its members through this->.
TYPED_TEST_SUITE(vellix_messages, character_types);

TYPED_TEST(vellix_messages, creation_text_becomes_the_text)
{
    const unique_window named = this->create("hello");
    EXPECT_EQ(send<TypeParam>(named, WM_GETTEXTLENGTH), 5);
    const unique_window empty = this->create("");
    EXPECT_EQ(send<TypeParam>(empty, WM_GETTEXTLENGTH), 0);
    // A null name and an empty one must give the same result, a control with length 0.
    const unique_window unnamed = this->create(nullptr);
    EXPECT_EQ(send<TypeParam>(unnamed, WM_GETTEXTLENGTH), 0);
}

TYPED_TEST(vellix_messages, set_text_replaces_the_whole_text)
{
    const unique_window window = this->create("hello");
    EXPECT_EQ(this->set_text(window, "a longer text"), TRUE);
    EXPECT_EQ(send<TypeParam>(window, WM_GETTEXTLENGTH), 13);
    EXPECT_EQ(this->set_text(window, ""), TRUE);
    EXPECT_EQ(send<TypeParam>(window, WM_GETTEXTLENGTH), 0);
    // Puts text back first. Without it the length would already be 0 from the empty string above,
    // and the null pointer sent next would prove nothing.
    this->set_text(window, "again");
    EXPECT_EQ(send<TypeParam>(window, WM_SETTEXT, 0, 0), TRUE);
    EXPECT_EQ(send<TypeParam>(window, WM_GETTEXTLENGTH), 0);
}

TYPED_TEST(vellix_messages, get_text_does_not_read_the_control_text)
{
    const unique_window window = this->create("hello");
    // The x in the first element makes the written terminator visible: had the message left the
    // buffer alone, the check on buffer[0] would fail.
    TypeParam buffer[16] = {'x', 'x'};
    EXPECT_EQ(send<TypeParam>(window, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_EQ(buffer[0], TypeParam{0});
    // The length message is answered from the control's text, so it still gives 5 although
    // WM_GETTEXT has just reported nothing.
    EXPECT_EQ(send<TypeParam>(window, WM_GETTEXTLENGTH), 5);
}

TYPED_TEST(vellix_messages, right_button_press_is_swallowed_and_release_passed_on)
{
    const unique_window window = this->create("hello");
    // The default procedure turns a right-button release into WM_CONTEXTMENU,
    // which it hands on to the parent of a child window.
    send<TypeParam>(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    // Checked between the two messages, so that the single WM_CONTEXTMENU counted at the end can
    // only stem from the release.
    EXPECT_EQ(this->parent.count(WM_CONTEXTMENU), 0);
    send<TypeParam>(window, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(this->parent.count(WM_CONTEXTMENU), 1);
}

TYPED_TEST(vellix_messages, handled_messages_give_their_fixed_results)
{
    const unique_window window = this->create("hello");
    const vx_effect effect{1, RGB(1, 2, 3)};
    const vx_paragraph_spacing spacing{2, 0, 0};
    const vx_background background{nullptr, 0};
    // Takes the record by reference, so the address is that of the caller's object and not of a
    // copy that would be gone when the lambda returns.
    const auto address = [](const auto& record) { return reinterpret_cast<LPARAM>(&record); };

    EXPECT_EQ(send<TypeParam>(window, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(send<TypeParam>(window, VXM_SETOUTLINE, 0, address(effect)), 0);
    EXPECT_EQ(send<TypeParam>(window, VXM_SETSHADOW, 0, address(effect)), 0);
    EXPECT_EQ(send<TypeParam>(window, VXM_SETPARAGRAPHSPACING, 0, address(spacing)), 0);
    EXPECT_EQ(send<TypeParam>(window, VXM_SETBACKGROUNDIMAGE, 0, address(background)), 0);
    EXPECT_EQ(send<TypeParam>(window, VXM_SETMARKER, 7), 0);
    EXPECT_EQ(send<TypeParam>(window, VXM_SCROLLTOMARKER, 7), 0);
    EXPECT_EQ(send<TypeParam>(window, EM_SETSEL, 0, -1), 0);
    EXPECT_EQ(send<TypeParam>(window, WM_COPY), 0);
    EXPECT_EQ(send<TypeParam>(window, WM_KEYDOWN, VK_NEXT), 0);
    EXPECT_EQ(send<TypeParam>(window, WM_VSCROLL, SB_LINEDOWN), 0);
    EXPECT_EQ(send<TypeParam>(window, WM_TIMER, 1), 0);
    const std::basic_string<TypeParam> more = text_of<TypeParam>(" world");
    // Unlike the setters above, which return 0, a single append returns 1.
    EXPECT_EQ(append_paragraph(window, std::basic_string_view<TypeParam>(more)), 1);
    // A message just past the control's group is not one of them.
    EXPECT_EQ(send<TypeParam>(window, VXM_APPENDPARAGRAPHS + 1, 1, 1), 0);
}

TYPED_TEST(vellix_messages, a_record_message_without_its_record_changes_nothing)
{
    const unique_window window = this->create("hello");
    POINT point{3, 3};
    vx_word_request request{};
    // Gives a WPARAM because VXM_GETWORDATPOINT takes its point there. The request travels in the
    // other parameter, hence the extra cast to LPARAM in the rows.
    const auto address = [](auto& record) { return reinterpret_cast<WPARAM>(&record); };
    // The results differ by message: a single append without a record still returns 1, while a
    // batch that claims three records but has no array returns 0.
    const struct {
        const char* name;
        UINT message;
        WPARAM wparam;
        LPARAM lparam;
        LRESULT result;
    } rows[] = {
        {"paragraph", VXM_APPENDPARAGRAPH, 0, 0, 1},
        {"paragraphs", VXM_APPENDPARAGRAPHS, 3, 0, 0},
        {"background", VXM_SETBACKGROUNDIMAGE, 0, 0, 0},
        {"outline", VXM_SETOUTLINE, 0, 0, 0},
        {"shadow", VXM_SETSHADOW, 0, 0, 0},
        {"spacing", VXM_SETPARAGRAPHSPACING, 0, 0, 0},
        {"word without a request", VXM_GETWORDATPOINT, address(point), 0, 0},
        {"word without a point", VXM_GETWORDATPOINT, 0, static_cast<LPARAM>(address(request)), 0},
        {"length without a point", VXM_GETWORDLENGTH, 0, static_cast<LPARAM>(address(request)), 0},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(send<TypeParam>(window, r.message, r.wparam, r.lparam), r.result) << r.name;
        // The rows share one window, so the length must still be 5 after each of them. A row that
        // changed the text would make the later rows fail too; the first name reported is the one
        // to look at.
        EXPECT_EQ(send<TypeParam>(window, WM_GETTEXTLENGTH), 5) << r.name;
    }
}

TYPED_TEST(vellix_messages, a_batch_of_paragraphs_appends_in_the_class_characters)
{
    const unique_window window = this->create("");
    const std::basic_string<TypeParam> first = text_of<TypeParam>("first\r\n");
    const std::basic_string<TypeParam> second = text_of<TypeParam>("second\r\n");
    // The records point into the two strings above and hold no text of their own, so both strings
    // must outlive the sends. The lengths leave out the terminator.
    const basic_vx_marked_paragraph<TypeParam> records[] = {
        {{first.data(), static_cast<std::int32_t>(first.size()), nullptr, 0}, 1, 7},
        {{second.data(), static_cast<std::int32_t>(second.size()), nullptr, 0}, 0, 0},
    };
    const auto address = reinterpret_cast<LPARAM>(records);
    // No count, a negative one or no array: nothing.
    EXPECT_EQ(send<TypeParam>(window, VXM_APPENDPARAGRAPHS, 0, address), 0);
    // As an unsigned WPARAM, -2 is a huge count. Taken at face value it would lead far past the
    // two records, so the result 0 shows that the sign is respected.
    EXPECT_EQ(send<TypeParam>(window, VXM_APPENDPARAGRAPHS, static_cast<WPARAM>(-2), address), 0);
    EXPECT_EQ(send<TypeParam>(window, VXM_APPENDPARAGRAPHS, 2, 0), 0);
    EXPECT_EQ(send<TypeParam>(window, WM_GETTEXTLENGTH), 0);

    EXPECT_EQ(send<TypeParam>(window, VXM_APPENDPARAGRAPHS, 2, address), 2);
    // Line breaks count: "first" with its break is 7 characters and "second" with its break 8,
    // together 15.
    EXPECT_EQ(send<TypeParam>(window, WM_GETTEXTLENGTH), 15);
    EXPECT_EQ(send<TypeParam>(window, VXM_GETPARAGRAPHCOUNT), 2);
}

TYPED_TEST(vellix_messages, windows_of_one_class_keep_their_own_text)
{
    const unique_window first = this->create("first");
    const unique_window second = this->create("second one");
    this->set_text(first, "changed text");
    // The new text has 12 characters and the other window's 10, so a shared buffer would show up
    // in one of the two lengths.
    EXPECT_EQ(send<TypeParam>(first, WM_GETTEXTLENGTH), 12);
    EXPECT_EQ(send<TypeParam>(second, WM_GETTEXTLENGTH), 10);
    // Destroying one window must not take along the state of another window of its class.
    DestroyWindow(first.get());
    EXPECT_EQ(send<TypeParam>(second, WM_GETTEXTLENGTH), 10);
}

// Not a typed fixture, because these tests need a window of each class side by side.
class vellix_classes : public ::testing::Test {
protected:
    vellix_library library;
    recording_parent parent;
};

TEST_F(vellix_classes, read_the_same_bytes_in_their_own_character_type)
{
    const unique_window narrow = create_vellix(parent.hwnd(), "");
    const unique_window wide = create_vellix(parent.hwnd(), L"");
    const wchar_t text[] = L"hi";
    // As char, L"hi" is "h" followed by a zero byte.
    SendMessageA(narrow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    // The same pointer goes to both windows. This one reads on to the wide terminator and finds
    // two characters, where the narrow one stops after the first.
    SendMessageW(wide, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(SendMessageA(narrow, WM_GETTEXTLENGTH, 0, 0), 1);
    EXPECT_EQ(SendMessageW(wide, WM_GETTEXTLENGTH, 0, 0), 2);
}

TEST_F(vellix_classes, wide_class_passes_unknown_messages_to_the_ansi_default_procedure)
{
    // "hello" has 5 characters and "caption" has 7, so the results below tell which of the two
    // texts answered.
    const unique_window wide = create_vellix(parent.hwnd(), L"hello");
    // The caption the default procedure keeps is not the control's text.
    DefWindowProcW(wide, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"caption"));
    wchar_t buffer[16] = {};
    // Answered by DefWindowProcA, which writes ANSI characters even into the
    // buffer of a wide send.
    EXPECT_EQ(SendMessageW(wide, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(buffer)), 7);
    // The bytes are compared as char, since a wide reading would join two ANSI characters into
    // one.
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), "caption");
    EXPECT_EQ(SendMessageW(wide, WM_GETTEXTLENGTH, 0, 0), 5);
}

} // namespace
} // namespace vellix_test
