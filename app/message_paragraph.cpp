/*
 * Decides whether and how a chat message is shown, and turns its text into a paragraph with style
 * runs. build_paragraph starts from one run over the whole text, lets the IRC codes split it and
 * change the text, then lays links and finally keywords over the result. The order matters,
 * because runs are offsets into the text: links and keywords are searched for only once the codes
 * have been processed. The workspace carries the text in and the finished paragraph out, and its
 * other buffers are overwritten by each call.
 */
#include "app/message_paragraph.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "appearance/irc_control_codes.h"
#include "foundation/ci_string.h"
#include "foundation/text_conversion.h"
#include "irc/chat_target.h"
#include "services/keyword_words.h"

namespace {

using namespace message_kinds;

// The literal is in two pieces because a hex escape takes every hex digit that follows: joined,
// the A and C of ACTION would become part of the escape.
constexpr std::string_view action_head = "\x01" "ACTION ";

text_style_run category_run(std::size_t begin, std::size_t end, text_category category, const category_style& style)
{
    return {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), category,
            static_cast<std::uint32_t>(style.font_style), style.text_colour, 0, 0};
}

// Works on one code unit at a time, so lowered text keeps its length and an offset found in it
// also holds in the shown text. The cast to unsigned char is needed because tolower is undefined
// for negative values other than EOF.
template <typename Char>
Char lower(Char c)
{
    if constexpr (sizeof(Char) == 1)
        return static_cast<Char>(std::tolower(static_cast<unsigned char>(c)));
    else
        return static_cast<Char>(std::towlower(static_cast<wint_t>(c)));
}

template <typename Char>
void lower_into(std::basic_string_view<Char> text, std::basic_string<Char>& out)
{
    out.assign(text);
    for (Char& c : out) c = lower(c);
}

template <typename Char>
void keyword_text(const std::string& keyword, std::basic_string<Char>& out)
{
    if constexpr (sizeof(Char) == 1)
        out = keyword;
    else
        utf8_to_utf16(keyword, out);
}

template <typename Char>
void add_link_runs(const std::basic_string<Char>& text, text_category category, const category_style& style,
                   style_runs& runs)
{
    static constexpr Char scheme[] = {'h', 't', 't', 'p', ':', '/', '/', 0};
    std::size_t p = text.find(scheme);
    while (p != std::basic_string<Char>::npos) {
        std::size_t end = p;
        while (end < text.size() && is_url_character(static_cast<wchar_t>(text[end]))) ++end;
        runs.push_back(category_run(p, end, category, style));
        p = text.find(scheme, end);
    }
}

template <typename Char>
void add_keyword_runs(const std::basic_string<Char>& lowered_text, const keyword_entry& entry, text_category category,
                      std::basic_string<Char>& keyword, style_runs& runs)
{
    keyword_text<Char>(entry.keyword, keyword);
    for (Char& c : keyword) c = lower(c);
    // An empty keyword would be found again at the same place without end in the substring search
    // below.
    if (keyword.empty()) return;
    const auto add = [&](std::size_t begin, std::size_t end) {
        runs.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), category,
                        static_cast<std::uint32_t>(entry.style), entry.foreground, 1, entry.background});
    };
    // Whole words are the stretches between delimiters, compared in full, so a keyword that itself
    // contains a delimiter never matches in this mode.
    if (entry.whole_word) {
        std::size_t start = 0;
        const std::size_t length = lowered_text.size();
        while (start < length) {
            std::size_t end = start;
            while (end < length && !is_keyword_delimiter(lowered_text[end])) ++end;
            if (end - start == keyword.size() && lowered_text.compare(start, end - start, keyword) == 0)
                add(start, end);
            start = end + 1;
        }
        return;
    }
    // Matches do not overlap: "aa" in "aaaa" gives 0 to 2 and 2 to 4.
    for (std::size_t p = lowered_text.find(keyword); p != std::basic_string<Char>::npos;
         p = lowered_text.find(keyword, p + keyword.size()))
        add(p, p + keyword.size());
}

}  // namespace

// Expects base sorted and without overlaps, and keeps it so. Each overlay run is placed against
// the list as the earlier ones left it, so a later run can cut into an earlier one.
void overlay_style_runs(style_runs& base, const style_runs& overlay)
{
    for (const text_style_run& o : overlay) {
        const bool swallows = std::any_of(base.begin(), base.end(), [&](const text_style_run& b) {
            return o.begin <= b.begin && b.end <= o.end;
        });
        if (swallows) continue;
        auto b = base.begin();
        for (; b != base.end(); ++b) {
            // The overlay covers the end of this run and may reach into the next: 5 to 15 over 0
            // to 10 and 10 to 20 gives 0 to 5, 5 to 15 and 15 to 20. A run that merely touches the
            // overlay's start keeps its length, and the overlay goes in after it.
            if (o.begin <= b->end && b->end <= o.end) {
                b->end = o.begin;
                const auto placed = base.insert(b + 1, o);
                if (placed + 1 != base.end() && placed[1].begin < o.end) placed[1].begin = o.end;
                break;
            }
            if (o.begin <= b->begin && b->begin < o.end) {
                b->begin = o.end;
                base.insert(b, o);
                break;
            }
            // The overlay lies inside the run, which is split with its style kept on both sides: 5
            // to 10 over 0 to 20 gives 0 to 5, 5 to 10 and 10 to 20.
            if (b->begin < o.begin && b->end >= o.end) {
                text_style_run tail = *b;
                tail.begin = o.end;
                b->end = o.begin;
                const auto placed = base.insert(b + 1, o);
                base.insert(placed + 1, tail);
                break;
            }
            if (o.begin < b->begin) {
                base.insert(b, o);
                break;
            }
        }
        if (b == base.end()) base.push_back(o);
    }
}

bool window_shows_kind(message_kind kind, int target_type)
{
    if (target_type == target_type::server) return true;
    switch (kind) {
    case unknown_command:
    case privmsg:
    case notice:
    case nick:
    case quit:
    case join:
    case part:
    case topic:
    case mode:
    case kick: return true;
    default: break;
    }
    // Of the numeric replies only these reach channel and private windows: 332 passes, 372 does
    // not.
    for (const int number : {332, 333, 301, 311, 312, 313, 317, 307, 308, 309, 310, 318, 319, 320, 401})
        if (kind == numeric_kind(number)) return true;
    return false;
}

bool is_action_message(const irc_message& message)
{
    // The match ignores case but needs the space after the word, and a notice with the same text
    // is no action.
    return message.kind == privmsg && ci_starts_with(message.text, action_head);
}

text_category base_category(const irc_message& message)
{
    switch (message.kind) {
    case privmsg: return is_action_message(message) ? category_action : category_normal;
    case notice: return category_notice;
    case quit: return category_quit;
    case join: return category_join;
    case part: return category_part;
    case mode: return category_mode;
    case kick: return category_kick;
    default: return category_other;
    }
}

// The switches for the user's own nick only narrow the general ones: with show_joins off, the
// user's own join is hidden whatever show_self_join says. Kinds without a switch pass.
bool passes_show_filters(const irc_message& message, const view_options& o, bool self)
{
    switch (message.kind) {
    case join: return o.show_joins && (!self || o.show_self_join);
    case part: return o.show_parts;
    case quit: return o.show_quits;
    case kick: return o.show_kick && (!self || o.show_self_kick);
    case nick: return o.show_nickname && (!self || o.show_self_nickname);
    case topic: return o.show_topic_change;
    case mode: return o.show_mode;
    case notice: return o.show_notice;
    case privmsg:
        // Actions are tested first because they are CTCP messages too: they obey show_action
        // alone, while other CTCP text needs both show_normal and show_ctcp.
        if (is_action_message(message)) return o.show_action;
        return o.show_normal && (!message.is_ctcp() || o.show_ctcp);
    default: break;
    }
    if (message.kind == numeric_kind(333)) return o.show_topic_author;
    if (message.kind == numeric_kind(332)) return o.show_topic;
    return true;
}

template <typename Char>
void build_paragraph(paragraph_workspace<Char>& work, text_category category, const appearance& look,
                     formatting_mode formatting, const keyword_list* keywords)
{
    styled_paragraph<Char>& paragraph = work.paragraph;
    paragraph.runs.clear();
    paragraph.runs.push_back(category_run(0, paragraph.text.size(), category, look.category_styles[category]));
    process_irc_control_codes(formatting, paragraph.text, paragraph.runs);
    // Removing codes without styling them leaves the base run as long as the
    // text was, and a code at the end leaves an empty run, which a link or
    // keyword ending there would count as swallowed.
    for (text_style_run& r : paragraph.runs) r.end = std::min<std::uint32_t>(r.end, paragraph.text.size());
    std::erase_if(paragraph.runs, [](const text_style_run& r) { return r.begin >= r.end; });
    const std::basic_string<Char>& shown = paragraph.text;

    work.overlay.clear();
    // Link runs take the hyperlink style but keep the message's own category.
    add_link_runs(shown, category, look.category_styles[category_hyperlink], work.overlay);
    overlay_style_runs(paragraph.runs, work.overlay);
    if (!keywords) return;
    const auto& entries = keywords->entries();
    // With no keyword enabled, the lowered copy of the text is never made.
    if (std::none_of(entries.begin(), entries.end(), [](const keyword_entry& e) { return e.enabled; })) return;
    lower_into<Char>(shown, work.lowered);
    work.overlay.clear();
    for (const keyword_entry& entry : entries)
        if (entry.enabled) add_keyword_runs(work.lowered, entry, category, work.keyword, work.overlay);
    // Links are already in the list, so a keyword at 7 to 10 splits a link at 4 to 14 into 4 to 7
    // and 10 to 14, while a keyword that covers a whole link is dropped.
    overlay_style_runs(paragraph.runs, work.overlay);
}

template <typename Char>
styled_paragraph<Char> build_paragraph(std::basic_string<Char> text, text_category category, const appearance& look,
                                       formatting_mode formatting, const keyword_list* keywords)
{
    paragraph_workspace<Char> work;
    work.paragraph.text = std::move(text);
    build_paragraph(work, category, look, formatting, keywords);
    // The move is spelled out because returning a member of a local object would otherwise copy
    // it.
    return std::move(work.paragraph);
}

// The template bodies are in this source file, so other sources can link only to the character
// types instantiated here.
template styled_paragraph<char> build_paragraph(std::string, text_category, const appearance&, formatting_mode,
                                                const keyword_list*);
template styled_paragraph<wchar_t> build_paragraph(std::wstring, text_category, const appearance&, formatting_mode,
                                                   const keyword_list*);
template void build_paragraph(paragraph_workspace<char>&, text_category, const appearance&, formatting_mode,
                              const keyword_list*);
template void build_paragraph(paragraph_workspace<wchar_t>&, text_category, const appearance&, formatting_mode,
                              const keyword_list*);
