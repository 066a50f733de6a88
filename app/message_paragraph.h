#pragma once
// How one chat message becomes one styled paragraph of a chat window's output:
// which windows show it, which options hide it, the category it is drawn in,
// and its text with the style runs of its IRC codes, its links and the
// keywords it holds. Nothing here touches a window, so each step is a plain
// function of its inputs.

#include <string>
#include <vector>

#include "app/view_options.h"
#include "foundation/lib/ascii_set.h"
#include "appearance/appearance.h"
#include "appearance/window_settings.h"
#include "irc/irc_message.h"
#include "services/keyword_list.h"
#include "vellix/vellix.h"

using style_runs = std::vector<text_style_run>;

// Lays each overlay run over the list, in order: a run that would cover a run
// of the list whole is dropped; otherwise the runs it overlaps give way to it.
void overlay_style_runs(style_runs& base, const style_runs& overlay);

// Channel and private windows show only the conversational kinds; a server
// window shows everything.
bool window_shows_kind(message_kind kind, int target_type);
bool is_action_message(const irc_message& message);
text_category base_category(const irc_message& message);
// Whether the window's show switches let the message through; self: it
// concerns the user's own nick.
bool passes_show_filters(const irc_message& message, const view_options& options, bool self);

template <typename Char>
struct styled_paragraph {
    std::basic_string<Char> text;
    style_runs runs;
};

// A paragraph with the scratch space of its making, kept from one message to
// the next so that a chat line costs no allocation once the buffers have grown.
template <typename Char>
struct paragraph_workspace {
    styled_paragraph<Char> paragraph;
    style_runs overlay;
    std::basic_string<Char> lowered;
    std::basic_string<Char> keyword;
};

// The formatted line as a paragraph: the base run of its category, its codes
// kept as styles or removed, links, and, when keywords is given (received
// messages only), the enabled keywords over everything else.
template <typename Char>
styled_paragraph<Char> build_paragraph(std::basic_string<Char> text, text_category category, const appearance& look,
                                       formatting_mode formatting, const keyword_list* keywords);
// The same over the text in work.paragraph.text, in place.
template <typename Char>
void build_paragraph(paragraph_workspace<Char>& work, text_category category, const appearance& look,
                     formatting_mode formatting, const keyword_list* keywords);

// Characters a link runs on over.
inline constexpr wchar_t url_characters[] =
    L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%";
inline constexpr char url_characters_a[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%";
inline constexpr lib::ascii_set url_character_set{url_characters_a};
inline bool is_url_character(wchar_t c)
{
    return url_character_set.contains(c);
}
