#pragma once
// What a conversation is called wherever the program shows it on one line: its
// title bar, its tab, its item in the connection explorer and its rows in the
// connection monitor. A topic set with colours or bold reads the same in all
// of them.

#include <string>

#include "irc/message_kind.h"

class chat_target;

// The target's caption (a channel's with its modes and topic): a channel's IRC
// formatting codes removed, every other control or format character shown as
// "<U+XXXX>".
std::wstring chat_window_title(const chat_target& target);
// The same with the unread count, " (n)", right after the conversation's own
// name, ahead of a channel's modes and topic: a long topic must not push the
// count out of a narrow tree. No count when it is 0.
std::wstring chat_window_title(const chat_target& target, int unread_count);
// Whether a message of this kind changes the caption of the channel it reaches
// (its topic or its modes).
bool changes_window_title(message_kind kind);
