#pragma once
// CQuillmereDoc: one chat window's conversation (a server, a channel or a
// private chat) as the document of its frames and views. It owns nothing of the
// conversation: the chat target keeps the history. It hands every message added
// to the target to its views, plays the sound of the first keyword a received
// message holds, keeps its title (the target's caption without IRC codes)
// current, brings its window forward when the target is activated elsewhere,
// and rebuilds its views two seconds after the keyword list last changed.
//
// Closing the window of a channel or private chat closes the target first; the
// document goes when the target announces that it is being destroyed. A server
// window closes at once and leaves its target to the session.
//
// The document takes the client core's current target at construction: the
// templates make it while the core asks for the target's window.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <deque>
#include <string>

#include "foundation/timer.h"
#include "framework/document.h"
#include "irc/chat_target.h"
#include "services/keyword_list.h"

// What UpdateAllViews carries besides a message (hint 0).
namespace update_hint {
inline constexpr LPARAM fill = 0;              // fill a new view from the history
inline constexpr LPARAM options_changed = 1;   // apply the window's options again, then rebuild
inline constexpr LPARAM keywords_changed = 2;  // rebuild with the new keywords
}  // namespace update_hint

class CQuillmereDoc final : public CDocument,
                            public timer,
                            public chat_target_observer,
                            public keyword_list_observer {
public:
    static constexpr std::uint32_t keyword_refresh_ms = 2000;

    CQuillmereDoc();
    ~CQuillmereDoc() override;

    // Null only for a document that nothing asked for (it opens no window).
    chat_target* target() const { return target_; }
    // The target is being destroyed and the document closes for that reason.
    bool closing() const { return closing_; }

    // Whether a NICK, JOIN or KICK line concerns the user's own nick. The first
    // window to show the message decides (decide); the answer is kept while the
    // target's history holds the message, so that a rebuilt output shows the
    // line as it was shown live although the nick has changed since.
    bool own_nick_line(const irc_message& message, const std::function<bool()>& decide);

    // The text passed is ignored: the title is always the target's.
    void SetTitle(const wchar_t* ignored) override;
    BOOL OnNewDocument() override;
    // A chat document shows a target; it opens no file.
    BOOL OnOpenDocument(const wchar_t* path) override;
    void OnCloseDocument() override;

    // chat_target_observer
    void message_added(chat_target& t, irc_message& message, void* extra) override;
    void activated(chat_target& t) override;
    void destroying(chat_target& t) override;
    bool can_release(chat_target&) override { return false; }
    void renamed(chat_target& t, const std::string& old_name) override;
    void online_changed(chat_target& t) override;

    // keyword_list_observer: any change re-arms the refresh.
    void added(const keyword_entry&) override { schedule_refresh(); }
    void modified(const keyword_entry&) override { schedule_refresh(); }
    void removed(const keyword_entry&) override { schedule_refresh(); }

    // The refresh timer.
    void on_timer() override;

private:
    // The title bar and the tab show the target's new name, topic or modes.
    void caption_changed(chat_target& t);
    void schedule_refresh();
    void play_keyword_sound(const irc_message& message) const;
    // Whether one of the document's windows has the keyboard; its input line's text.
    bool has_keyboard(std::string& draft) const;
    // The text of the input line of the document's chat window.
    std::string typed_text() const;

    chat_target* target_;
    bool closing_ = false;
    // The user closed the window: the keyboard moves on to the next one as usual.
    bool closed_by_user_ = false;
    struct own_nick_line_entry {
        std::uint32_t id;
        bool own;
    };
    // Whether a line concerns the own nick, in the history's order of ids: a
    // line goes on at the end and leaves from the front with the history.
    std::deque<own_nick_line_entry> own_nick_lines_;
};
