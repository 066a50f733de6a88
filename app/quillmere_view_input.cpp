// The chat view's typing side: sending the input line (Enter, Alt+Enter) and
// completing member nicks with Tab in channel windows.

#include <algorithm>
#include <vector>

#include "app/keyboard_hold.h"
#include "app/quillmere_view.h"
#include "foundation/irc_string.h"
#include "foundation/text_conversion.h"
#include "framework/module_state.h"
#include "irc/channel.h"
#include "irc/name_check.h"
#include "irc/session.h"
#include "res/app_ids.h"

namespace {

// More line feeds than this ask before sending: a long paste floods the channel.
constexpr std::size_t quiet_line_feeds = 3;

// Asks for the length first and reserves one character more, since WM_GETTEXT also writes a
// terminating null. Its result counts the characters copied without that null, so the resize cuts
// the text to what was really read; an empty window gives an empty string. Char must match the
// window's kind, as input_is_wide tells it: the A and W messages carry bytes and UTF-16 units.
template <typename Char>
std::basic_string<Char> window_text(HWND window)
{
    if constexpr (sizeof(Char) == 1) {
        const auto length = static_cast<std::size_t>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
        std::string text(length + 1, '\0');
        text.resize(static_cast<std::size_t>(SendMessageA(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()))));
        return text;
    } else {
        const auto length = static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
        std::wstring text(length + 1, L'\0');
        text.resize(static_cast<std::size_t>(SendMessageW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()))));
        return text;
    }
}

template <typename Char>
void set_window_text(HWND window, const std::basic_string<Char>& text)
{
    if constexpr (sizeof(Char) == 1)
        SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    else
        SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// UTF-8 as the window's characters: UTF-16 in a wide window, the bytes in an ANSI one.
template <typename Char>
std::basic_string<Char> from_utf8(const std::string& text)
{
    if constexpr (sizeof(Char) == 1)
        return text;
    else
        return utf8_to_utf16(text);
}

template <typename Char>
std::string to_utf8_text(const std::basic_string<Char>& text)
{
    if constexpr (sizeof(Char) == 1)
        return text;
    else
        return utf16_to_utf8(text);
}

void selection_of(HWND edit, DWORD& start, DWORD& end)
{
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
}

// Gives the selected text or, with nothing selected, the word that ends at the caret. In "hi al"
// with the caret at 5, start walks back from 5 to 3, just after the space, and the result is "al".
// Only a space or the start of the text stops the walk.
template <typename Char>
std::string completion_prefix_of(HWND edit)
{
    const std::basic_string<Char> text = window_text<Char>(edit);
    DWORD start = 0;
    DWORD end = 0;
    selection_of(edit, start, end);
    // Both positions are held within the text just read, so the indexing and substr below stay in
    // range.
    end = std::min<DWORD>(end, static_cast<DWORD>(text.size()));
    start = std::min(start, end);
    if (start == end)
        while (start > 0 && text[start - 1] != Char(' ')) --start;
    return to_utf8_text(text.substr(start, end - start));
}

// Replaces what the last step put before the caret (or the prefix) by the nick.
template <typename Char>
void put_completion(HWND edit, const std::string& replaced, const std::string& nick)
{
    std::basic_string<Char> text = window_text<Char>(edit);
    DWORD start = 0;
    DWORD end = 0;
    selection_of(edit, start, end);
    const std::size_t last = std::min<std::size_t>(end, text.size());
    // The length is counted in the window's own characters, as the caret positions are: a nick
    // outside ASCII has more bytes in UTF-8 than units in UTF-16.
    const std::size_t length = from_utf8<Char>(replaced).size();
    // Steps back over the replaced text, but never past the start. With "hi al", the caret at 5
    // and "al" replaced, first is 3; "alice" then gives "hi alice" with the caret at 8, from where
    // the next step finds "alice" again.
    const std::size_t first = std::min<std::size_t>(start, last) - std::min<std::size_t>(length, std::min<std::size_t>(start, last));
    const std::basic_string<Char> inserted = from_utf8<Char>(nick);
    text.replace(first, last - first, inserted);
    set_window_text(edit, text);
    const std::size_t caret = first + inserted.size();
    SendMessageW(edit, EM_SETSEL, caret, static_cast<LPARAM>(caret));
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

}  // namespace

bool CQuillmereView::input_is_wide() const
{
    return IsWindowUnicode(input.m_hWnd) != FALSE;
}

std::string CQuillmereView::GetInputText() const
{
    if (!input.m_hWnd) return {};
    return input_is_wide() ? utf16_to_utf8(window_text<wchar_t>(input.m_hWnd)) : window_text<char>(input.m_hWnd);
}

std::wstring CQuillmereView::GetInputTextW() const
{
    if (!input.m_hWnd) return {};
    return input_is_wide() ? window_text<wchar_t>(input.m_hWnd) : utf8_to_utf16(window_text<char>(input.m_hWnd));
}

// Enter goes first to whoever holds the keyboard for this window, then to the member list if it
// has the focus, where it opens a private chat. Otherwise it sends the line.
void CQuillmereView::OnOK()
{
    if (keyboard_hold::holds(m_hWnd)) {
        keyboard_hold::typed(L'\r');
        return;
    }
    if (member_list.m_hWnd && ::GetFocus() == member_list.m_hWnd) {
        OpenPrivateChat();
        return;
    }
    SendInput(false);
}

void CQuillmereView::send_literal()
{
    if (kind_ != target_type::server) SendInput(true);
}

// The line is read first, and both checks that can refuse it come before it is cleared, so a
// refused line stays in the input. The target gets the saved copy last.
void CQuillmereView::SendInput(bool literal)
{
    const std::string text = GetInputText();
    // Text for a conversation whose name no line can carry would go nowhere:
    // the window says why, and the line stays to be kept or sent elsewhere.
    if (target_ && kind_ != target_type::server && (literal || !text.starts_with('/')) && !text.empty() &&
        !has_usable_name(*target_)) {
        show_unusable_name(*target_, target_->bare_name());
        return;
    }
    // Three line feeds pass without a question, the fourth asks. Any answer but Yes keeps the
    // text.
    if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) > quiet_line_feeds &&
        AfxMessageBox(IDS_LONG_TEXT, MB_ICONWARNING | MB_YESNO) != IDYES)
        return;
    if (input.m_hWnd) {
        if (input_is_wide())
            set_window_text<wchar_t>(input.m_hWnd, L"");
        else
            set_window_text<char>(input.m_hWnd, "");
        input.SetFocus();
    }
    if (target_) target_->process_input(text, literal);
}

bool CQuillmereView::can_complete()
{
    return kind_ == target_type::channel;
}

// Keeps the typed prefix for the whole run of Tabs, because next_completion overwrites it in the
// input. end_completion must clear the state before another run begins, or last_completion_ would
// name the wrong text to replace.
void CQuillmereView::begin_completion()
{
    if (!input.m_hWnd) return;
    completion_prefix_ =
        input_is_wide() ? completion_prefix_of<wchar_t>(input.m_hWnd) : completion_prefix_of<char>(input.m_hWnd);
}

// Collects the matching nicks anew at each step, so members who joined or left meanwhile are taken
// into account. Without a channel, an input or a match, the line and the state stay unchanged.
void CQuillmereView::next_completion()
{
    const auto* room = dynamic_cast<const channel*>(target_);
    if (!room || !input.m_hWnd) return;
    const ::casemapping cm = room->casemapping();
    std::vector<irc_string> candidates;
    for (const channel_member& member : room->members()) {
        // What Tab puts in goes out as typed: a nick that would not stay one
        // word of a command line is never put in.
        if (!is_usable_nick(member.nick, room->session().channel_types())) continue;
        const irc_string nick(member.nick, cm);
        // The size check keeps the compared range within the nick. The comparison follows the
        // channel's casemapping, so case as typed need not match.
        if (member.nick.size() >= completion_prefix_.size() &&
            nick.compare_range(0, completion_prefix_.size(), completion_prefix_.data(), completion_prefix_.size()) == 0)
            candidates.push_back(nick);
    }
    if (candidates.empty()) return;
    // Sorting makes the order of the nicks independent of the order of the members, so the running
    // index steps through them alphabetically.
    std::sort(candidates.begin(), candidates.end(), [](const irc_string& a, const irc_string& b) { return a.compare(b) < 0; });
    // The index only grows and the modulo wraps it: with three candidates, steps 0, 1, 2 and 3
    // choose the first, second, third and again the first.
    const irc_string& chosen = candidates[completion_index_++ % candidates.size()];
    const std::string nick = chosen.str();
    // The first step replaces the prefix, later ones the nick put in before. This may refer to
    // last_completion_ itself, so that is assigned only after the replacement.
    const std::string& replaced = last_completion_.empty() ? completion_prefix_ : last_completion_;
    if (input_is_wide())
        put_completion<wchar_t>(input.m_hWnd, replaced, nick);
    else
        put_completion<char>(input.m_hWnd, replaced, nick);
    last_completion_ = nick;
}

void CQuillmereView::end_completion()
{
    completion_prefix_.clear();
    last_completion_.clear();
    completion_index_ = 0;
}
