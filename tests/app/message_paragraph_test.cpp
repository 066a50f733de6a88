// A message as a paragraph, without a window: the windows and switches that
// show it, its category, and its text with the runs of codes, links and keywords;
// and a flush's paragraphs as the output receives them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/message_paragraph.h"
#include "app/outgoing_paragraphs.h"
#include "irc/chat_target.h"

namespace {

// Fields after the category stay zero, so tests that build runs with it can judge only bounds and
// category.
text_style_run run(std::uint32_t begin, std::uint32_t end, std::int32_t category = 0)
{
    return {begin, end, category, 0, 0, 0, 0};
}

// Half-open bounds of a run: end is one past the last character, so neighbours such as {0, 3} and
// {3, 6} touch without overlapping.
struct span {
    std::uint32_t begin;
    std::uint32_t end;
    bool operator==(const span&) const = default;
};

// Drops category, colours and style, keeping the order of the runs, so one comparison checks their
// number, order and bounds. Tests that care about the look check those fields separately.
std::vector<span> spans(const style_runs& runs)
{
    std::vector<span> result;
    for (const text_style_run& r : runs) result.push_back({r.begin, r.end});
    return result;
}

// An overlay keeps its own bounds and the base runs yield to it, except where it would wipe out a
// base run completely; then the overlay is dropped and the list stays as it was.
TEST(OverlayStyleRuns, OverlaysGiveWayOrAreDroppedByHowTheyMeetTheBase)
{
    struct overlay_case {
        const char* name;
        style_runs base;
        text_style_run overlay;
        std::vector<span> expected;
    };
    // Two rows show the line between yielding and dropping. Overlay 3-7 over 0-5 and 5-10 leaves a
    // piece of both, so they become 0-3 and 7-10. Overlay 0-4 over 0-3 and 3-10 would leave
    // nothing of the first run, so it is dropped, although the second could have been shortened.
    const overlay_case cases[] = {
        {"inside one run splits it", {run(0, 10)}, run(3, 6), {{0, 3}, {3, 6}, {6, 10}}},
        {"up to the end shortens it", {run(0, 10)}, run(4, 10), {{0, 4}, {4, 10}}},
        {"past the end shortens it", {run(0, 10)}, run(5, 12), {{0, 5}, {5, 12}}},
        {"across two runs shortens the first and starts the second later",
         {run(0, 5), run(5, 10)},
         run(3, 7),
         {{0, 3}, {3, 7}, {7, 10}}},
        {"over a run's start moves the start", {run(5, 10)}, run(2, 7), {{2, 7}, {7, 10}}},
        {"before every run goes first", {run(5, 10)}, run(0, 3), {{0, 3}, {5, 10}}},
        {"after every run goes last", {run(0, 5)}, run(7, 9), {{0, 5}, {7, 9}}},
        {"covering a run whole is dropped", {run(0, 3), run(3, 10)}, run(0, 4), {{0, 3}, {3, 10}}},
        {"the whole text is dropped", {run(0, 10)}, run(0, 10), {{0, 10}}},
    };
    for (const overlay_case& c : cases) {
        // The overlay call edits the list in place, so it works on a copy of the constant case.
        style_runs runs = c.base;
        overlay_style_runs(runs, {c.overlay});
        EXPECT_EQ(spans(runs), c.expected) << c.name;
    }
}

TEST(OverlayStyleRuns, EachOverlayMeetsTheListAsTheEarlierOnesLeftIt)
{
    style_runs runs{run(0, 20)};
    overlay_style_runs(runs, {run(2, 4, 1), run(8, 12, 2)});
    // The first overlay turns 0-20 into 0-2, 2-4 and 4-20. The second, 8-12, then falls inside
    // that last piece and splits it into 4-8, 8-12 and 12-20.
    EXPECT_EQ(spans(runs), (std::vector<span>{{0, 2}, {2, 4}, {4, 8}, {8, 12}, {12, 20}}));
    // The base run has category 0, so 1 and 2 at these places show that the inserted runs are the
    // overlays themselves.
    EXPECT_EQ(runs[1].category, 1);
    EXPECT_EQ(runs[3].category, 2);
}

// Builds a message as if received, with the fixed id 1. Kinds whose text does not matter to a test
// leave text and parameters empty.
irc_message message(message_kind kind, std::string text = "", std::vector<std::string> params = {})
{
    irc_message m(1, message_origin::received);
    m.kind = kind;
    m.text = std::move(text);
    m.params = std::move(params);
    return m;
}

TEST(MessageDisplay, ChannelAndPrivateWindowsShowTheConversationServerWindowsEverything)
{
    using namespace message_kinds;
    // Numerics are not treated alike: the ones listed here belong to the conversation, while 376
    // and 1 in the next loop are refused by a channel window.
    for (const message_kind kind : {privmsg, notice, nick, quit, join, part, topic, mode, kick, unknown_command,
                                    numeric_kind(332), numeric_kind(333), numeric_kind(311), numeric_kind(320),
                                    numeric_kind(401)}) {
        EXPECT_TRUE(window_shows_kind(kind, target_type::channel)) << kind;
        EXPECT_TRUE(window_shows_kind(kind, target_type::query)) << kind;
    }
    for (const message_kind kind : {numeric_kind(376), numeric_kind(1), ping, unknown_numeric}) {
        EXPECT_FALSE(window_shows_kind(kind, target_type::channel)) << kind;
        EXPECT_TRUE(window_shows_kind(kind, target_type::server)) << kind;
    }
}

// Each row starts from default options, turns off one switch and states whether the message still
// shows.
TEST(MessageDisplay, CategoriesAndShowSwitchesByKindAndOwnNick)
{
    using namespace message_kinds;
    struct filter_case {
        irc_message message;
        // A pointer to member lets a row name the switch it turns off.
        bool view_options::*off;
        // True when the message concerns the user's own nick; passed to the filter as its last
        // argument.
        bool self;
        text_category category;
        // The expected answer after the switch is off; before that, the message has to pass in
        // every row.
        bool shown;
    };
    // Some messages depend on two switches. The VERSION request is hidden by turning off either
    // show_ctcp or show_normal, and one's own join by either show_joins or show_self_join, while
    // someone else's join ignores show_self_join. An action follows show_action and not
    // show_normal. The action literals are split after \x01 because the letters a and c are hex
    // digits and would otherwise be read as part of the escape.
    const filter_case cases[] = {
        {message(privmsg, "hi"), &view_options::show_normal, false, category_normal, false},
        {message(privmsg, "hi"), &view_options::show_ctcp, false, category_normal, true},
        {message(privmsg, "\x01" "action waves\x01"), &view_options::show_action, false, category_action, false},
        {message(privmsg, "\x01" "action waves\x01"), &view_options::show_normal, false, category_action, true},
        {message(privmsg, "\x01VERSION\x01"), &view_options::show_ctcp, false, category_normal, false},
        {message(privmsg, "\x01VERSION\x01"), &view_options::show_normal, false, category_normal, false},
        {message(notice, "n"), &view_options::show_notice, false, category_notice, false},
        {message(join), &view_options::show_joins, false, category_join, false},
        {message(join), &view_options::show_self_join, false, category_join, true},
        {message(join), &view_options::show_self_join, true, category_join, false},
        {message(join), &view_options::show_joins, true, category_join, false},
        {message(part), &view_options::show_parts, false, category_part, false},
        {message(quit), &view_options::show_quits, false, category_quit, false},
        {message(kick), &view_options::show_kick, false, category_kick, false},
        {message(kick), &view_options::show_self_kick, false, category_kick, true},
        {message(kick), &view_options::show_self_kick, true, category_kick, false},
        {message(nick), &view_options::show_nickname, false, category_other, false},
        {message(nick), &view_options::show_self_nickname, true, category_other, false},
        {message(nick), &view_options::show_self_nickname, false, category_other, true},
        {message(mode), &view_options::show_mode, false, category_mode, false},
        {message(topic), &view_options::show_topic_change, false, category_other, false},
        {message(numeric_kind(332)), &view_options::show_topic, false, category_other, false},
        {message(numeric_kind(333)), &view_options::show_topic_author, false, category_other, false},
        {message(numeric_kind(333)), &view_options::show_topic, false, category_other, true},
        {message(numeric_kind(311)), &view_options::show_normal, false, category_other, true},
    };
    for (const filter_case& c : cases) {
        view_options options;
        // Passing with the defaults first proves that a later refusal comes from the one switch
        // turned off.
        EXPECT_TRUE(passes_show_filters(c.message, options, c.self)) << c.message.kind << " " << c.message.text;
        options.*(c.off) = false;
        EXPECT_EQ(passes_show_filters(c.message, options, c.self), c.shown) << c.message.kind << " " << c.message.text;
        EXPECT_EQ(base_category(c.message), c.category) << c.message.kind;
    }
}

// Gives the normal and hyperlink categories distinct styles, so a link can be recognised by its
// blue colour and underline.
appearance look()
{
    appearance a;
    a.category_styles[category_normal] = {make_colour(1, 2, 3), 0};
    a.category_styles[category_hyperlink] = {make_colour(0, 0, 255), font_style_underline};
    return a;
}

// A keyword list of one entry, in its highlight colours.
struct keywords {
    explicit keywords(bool whole_word, const char* word = "bob");
    // Taking the address of this wrapper yields the address of its list, which is why tests can
    // pass &whole where a keyword_list pointer is wanted. The wrapper must outlive that use.
    const keyword_list* operator&() const { return &list; }
    keyword_list list;
};

// The word is given as UTF-8 bytes. The colours differ from those of look(), so a highlight cannot
// be mistaken for link or normal text.
keywords::keywords(bool whole_word, const char* word)
{
    keyword_entry entry;
    entry.keyword = word;
    entry.whole_word = whole_word;
    entry.foreground = make_colour(255, 0, 0);
    entry.background = make_colour(255, 255, 0);
    entry.style = font_style_bold;
    list.add(entry);
}

// Converts character by character without decoding, so it suits ASCII only; text beyond that needs
// a real wide literal.
template <typename Char>
std::basic_string<Char> text_of(const char* ascii)
{
    return std::basic_string<Char>(ascii, ascii + std::char_traits<char>::length(ascii));
}

// Carries no state; it exists so that each typed test runs once for char and once for wchar_t
// text.
template <typename Char>
class ParagraphBuilder : public testing::Test {};
using character_types = testing::Types<char, wchar_t>;
TYPED_TEST_SUITE(ParagraphBuilder, character_types);

TYPED_TEST(ParagraphBuilder, CodesBecomeRunsOrGoAndACodeAtTheEndLeavesNothingBehind)
{
    // The codes take no place in the text: "a " is 0-2, the bold "b" 2-3 and " c" 3-5. The final
    // \x03 has no characters after it and must not leave an empty run.
    const auto shown = build_paragraph(text_of<TypeParam>("a \x02" "b\x02 c\x03"), category_normal, look(),
                                       formatting_display, nullptr);
    EXPECT_EQ(shown.text, text_of<TypeParam>("a b c"));
    EXPECT_EQ(spans(shown.runs), (std::vector<span>{{0, 2}, {2, 3}, {3, 5}}));
    EXPECT_EQ(shown.runs[1].font_style, static_cast<std::uint32_t>(font_style_bold));

    // Stripping removes the digit 4 together with its colour code, and with no formatting left the
    // text is a single run.
    const auto stripped = build_paragraph(text_of<TypeParam>("a \x02" "b\x02\x03" "4"), category_normal, look(),
                                          formatting_strip, nullptr);
    EXPECT_EQ(stripped.text, text_of<TypeParam>("a b"));
    EXPECT_EQ(spans(stripped.runs), (std::vector<span>{{0, 3}}));
}

TYPED_TEST(ParagraphBuilder, ALinkRunsOverItsCharactersKeepingTheCategoryInTheLinkStyle)
{
    const auto p = build_paragraph(text_of<TypeParam>("see http://a.b/x(y), z"), category_action, look(),
                                   formatting_display, nullptr);
    // The link goes on to the next space, so the parentheses and the comma belong to it: it starts
    // at 4, is 16 characters long and ends at 20. The assertion stops the test here if the count
    // is wrong, because the next lines index the runs.
    ASSERT_EQ(spans(p.runs), (std::vector<span>{{0, 4}, {4, 20}, {20, 22}}));
    // The run keeps the message's category and takes only colour and font style from the hyperlink
    // category.
    EXPECT_EQ(p.runs[1].category, category_action);
    EXPECT_EQ(p.runs[1].text_colour, make_colour(0, 0, 255));
    EXPECT_EQ(p.runs[1].font_style, static_cast<std::uint32_t>(font_style_underline));

    // The code the formatter puts at the end of a line with codes.
    const auto at_end = build_paragraph(text_of<TypeParam>("\x02go\x02 http://\x0f"), category_normal, look(),
                                        formatting_display, nullptr);
    EXPECT_EQ(spans(at_end.runs), (std::vector<span>{{0, 2}, {2, 3}, {3, 10}}));
}

TYPED_TEST(ParagraphBuilder, KeywordsMatchWholeWordsOrAnywhereInAnyCaseAndWinOverLinks)
{
    const char* const text = "BOB, (bob) bobby";
    const keywords whole(true);
    const auto words = build_paragraph(text_of<TypeParam>(text), category_normal, look(), formatting_display, &whole);
    // Both "BOB" at 0-3 and "bob" at 6-9 match, since punctuation bounds a word. "bobby" does not,
    // so it stays in the plain run 9-16.
    EXPECT_EQ(spans(words.runs), (std::vector<span>{{0, 3}, {3, 6}, {6, 9}, {9, 16}}));
    EXPECT_EQ(words.runs[0].has_background, 1);
    EXPECT_EQ(words.runs[0].background_colour, make_colour(255, 255, 0));
    EXPECT_EQ(words.runs[0].text_colour, make_colour(255, 0, 0));

    const keywords anywhere(false);
    const auto found = build_paragraph(text_of<TypeParam>(text), category_normal, look(), formatting_display, &anywhere);
    // Without the whole-word rule the start of "bobby" matches too, at 11-14, leaving "by" as
    // 14-16.
    EXPECT_EQ(spans(found.runs), (std::vector<span>{{0, 3}, {3, 6}, {6, 9}, {9, 11}, {11, 14}, {14, 16}}));

    const keywords in_link(false, "x.org");
    const auto link = build_paragraph(text_of<TypeParam>("at http://x.org now"), category_normal, look(),
                                      formatting_display, &in_link);
    ASSERT_EQ(spans(link.runs), (std::vector<span>{{0, 3}, {3, 10}, {10, 15}, {15, 19}}));
    EXPECT_EQ(link.runs[2].has_background, 1);

    // A keyword longer than the text must simply find nothing.
    const keywords longer(false, "bobbybobby");
    EXPECT_EQ(build_paragraph(text_of<TypeParam>("bob"), category_normal, look(), formatting_display, &longer).runs.size(),
              1u);
    // Adds the same word again, now disabled. A single run means the enabled entry added first no
    // longer takes effect.
    keywords disabled(false);
    keyword_entry off = disabled.list.entries().front();
    off.enabled = false;
    disabled.list.add(off);
    EXPECT_EQ(build_paragraph(text_of<TypeParam>(text), category_normal, look(), formatting_display, &disabled).runs.size(),
              1u);
}

TEST(ParagraphBuilderWide, AKeywordBeyondAsciiMatchesInAWideWindowInUtf16Units)
{
    // The keyword is five bytes in UTF-8 but three UTF-16 units, so the match has to be 3-6;
    // bounds counted in bytes would reach 8.
    const keywords list(true, "\xC3\xA9t\xC3\xA9");  // "été"
    const auto p = build_paragraph(std::wstring(L"un \u00E9t\u00E9 chaud"), category_normal, look(),
                                   formatting_display, &list);
    EXPECT_EQ(spans(p.runs), (std::vector<span>{{0, 3}, {3, 6}, {6, 12}}));
}

}  // namespace

namespace {

// What one VXM_APPENDPARAGRAPHS brought to the window, copied out of its records.
struct received_paragraph {
    std::wstring text;
    std::vector<span> runs;
    std::int32_t marker = 0;
    bool operator==(const received_paragraph&) const = default;
};

struct append_capture {
    // One inner list per message received, so its size tells how many messages a flush took.
    std::vector<std::vector<received_paragraph>> batches;
    // Called while a batch is being received, as a window's answer could.
    std::function<void()> during;
};

// Stands in for the output window: wparam is the number of records and lparam points to the first.
// It copies texts and runs out before returning, so later checks do not depend on the sender's
// memory.
LRESULT CALLBACK capturing_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null until the test stores the pointer, so messages sent while the window is being created
    // go to the default procedure.
    auto* capture = reinterpret_cast<append_capture*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message != VXM_APPENDPARAGRAPHS || !capture) return DefWindowProcW(window, message, wparam, lparam);
    const auto* records = reinterpret_cast<const vx_marked_paragraph*>(lparam);
    std::vector<received_paragraph>& batch = capture->batches.emplace_back();
    for (WPARAM i = 0; i < wparam; ++i) {
        const vx_paragraph& p = records[i].paragraph;
        received_paragraph& got = batch.emplace_back();
        // The length comes from the record; nothing here relies on a terminator.
        got.text.assign(p.text, static_cast<std::size_t>(p.length));
        for (std::int32_t r = 0; r < p.run_count; ++r) got.runs.push_back({p.runs[r].begin, p.runs[r].end});
        // An unmarked record becomes -1, which no expected paragraph uses, so a lost marker shows
        // as a difference.
        got.marker = records[i].marked ? records[i].marker_id : -1;
    }
    // The hook is emptied before it is called, so it runs for one batch only. The batch is already
    // complete, and its reference is not used again afterwards.
    if (capture->during) std::exchange(capture->during, nullptr)();
    return static_cast<LRESULT>(wparam);
}

TEST(OutgoingParagraphs, AFlushArrivesAsItsParagraphsInOneMessageAndTheMakersBuffersStayTheirs)
{
    WNDCLASSW kind{};
    kind.lpfnWndProc = capturing_proc;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = L"outgoing_paragraphs_capture";
    RegisterClassW(&kind);
    // A message-only window is enough, since it only has to receive messages and never shows
    // anything.
    const HWND window = CreateWindowW(kind.lpszClassName, L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                      kind.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    append_capture capture;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&capture));

    // The mix covers an empty text, a text without runs, a long one and several run counts, so
    // misplaced text or run positions would show. The markers 7 to 11 also reveal a wrong order.
    const std::vector<received_paragraph> made = {
        {L"first line", {{0, 5}, {5, 10}}, 7},
        {L"", {}, 8},
        {std::wstring(3000, L'x'), {{0, 3000}}, 9},
        {L"no runs", {}, 10},
        {L"last", {{0, 1}, {1, 2}, {2, 4}}, 11},
    };
    outgoing_paragraphs<wchar_t> batch;
    EXPECT_TRUE(batch.empty());
    batch.send(window);
    EXPECT_TRUE(capture.batches.empty()) << "an empty flush sends nothing";

    // One workspace made every paragraph in turn, as the view's does.
    styled_paragraph<wchar_t> work;
    // The workspace is overwritten each round, so a batch that merely pointed into it would
    // deliver the last paragraph five times.
    for (const received_paragraph& m : made) {
        work.text = m.text;
        work.runs.clear();
        for (const span& r : m.runs) work.runs.push_back(run(r.begin, r.end));
        batch.add(static_cast<std::uint32_t>(m.marker), work);
        EXPECT_EQ(work.text, m.text) << "the maker keeps what it made";
    }
    EXPECT_FALSE(batch.empty());

    // What is added while the output takes the flush goes with the next one.
    capture.during = [&] {
        work.text = L"while sending";
        work.runs = {run(0, 5)};
        batch.add(12, work);
    };
    batch.send(window);
    // Checked right after the send returns, so delivery has to be synchronous.
    ASSERT_EQ(capture.batches.size(), 1u);
    EXPECT_EQ(capture.batches[0], made);
    EXPECT_FALSE(batch.empty());
    // The hook is spent by now, so this flush carries only the late paragraph and leaves the batch
    // empty.
    batch.send(window);
    ASSERT_EQ(capture.batches.size(), 2u);
    EXPECT_EQ(capture.batches[1], (std::vector<received_paragraph>{{L"while sending", {{0, 5}}, 12}}));
    EXPECT_TRUE(batch.empty());
    // The window goes before the capture that its user data points to leaves scope.
    DestroyWindow(window);
}

}  // namespace
