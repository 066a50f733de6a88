#pragma once
// What a chat window shows and how: for each option the window's own value
// (its window_settings) when it has one, else the program-wide setting. The
// window's own options cover the encoding, alignment, formatting, paragraph
// spacing and the join, part and quit lines; the other show switches are
// always the program's.

#include <cstdint>

#include "appearance/window_settings.h"
#include "model/settings.h"

struct view_options {
    encoding_mode encoding = 1;  // 1 UTF-8; anything else the ANSI code page
    alignment_mode alignment = 0;
    formatting_mode formatting = formatting_display;
    std::int32_t spacing_before = 0;
    std::int32_t spacing_after = 0;
    bool same_style_no_space = false;

    bool show_joins = true;
    bool show_parts = true;
    bool show_quits = true;
    bool show_kick = true;
    bool show_nickname = true;
    bool show_self_join = true;
    bool show_self_kick = true;
    bool show_self_nickname = true;
    bool show_topic_author = true;
    bool show_topic_change = true;
    bool show_topic = true;
    bool show_action = true;
    bool show_mode = true;
    bool show_ctcp = true;
    bool show_normal = true;
    bool show_notice = true;

    bool operator==(const view_options&) const = default;
};

view_options effective_view_options(const window_settings& window, const settings& global);

// A conversation is in UTF-8 only with encoding 1: the view and the client
// core's question (CQuillmereApp::is_utf8) go by this one rule, so a stored
// value of 2 or more is ANSI for both.
constexpr bool is_utf8_encoding(encoding_mode encoding) { return encoding == 1; }
// Controls of the other encodings are ANSI windows that take text in the system's code page.
constexpr bool is_ansi_encoding(encoding_mode encoding) { return !is_utf8_encoding(encoding); }
