#pragma once
// The notify popup: a small top-most window, shown without taking the focus,
// that says which user arrived, left or spoke. It opens where the user last
// moved one (remembered for the run and in NotifyPopupPosition), widens itself
// to its text and goes after 5 seconds, moved or not. Modeless, on the heap;
// it deletes itself.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "dialogs/dialog_base.h"
#include "foundation/counted_ptr.h"
#include "foundation/timer.h"
#include "framework/cstring.h"
#include "irc/message_kind.h"
#include "model/notify_monitor.h"

// The text of the notify notice and popup for an event kind (strings 193 to
// 195 with the nick); empty for a kind they do not cover.
std::string notify_event_text(const std::string& nick, message_kind kind);

// NotifyPopupPosition read as "x,y": nothing unless both are decimal numbers.
std::optional<POINT> parse_popup_position(const std::string& text);

class CNotifyPopupDialog final : public CDialogBase {
public:
    static constexpr std::uint32_t lifetime_ms = 5000;
    // Popups open at once; while this many are, a match opens none (a burst of
    // watched users would otherwise cover the screen and hold the window thread).
    static constexpr int most_open = 5;

    static int open_count() { return open_count_; }

    // The popup holds the handle for its life and lets the monitor go of it at the end.
    CNotifyPopupDialog(counted_ptr<notify_listener_handle> match, CWnd* parent);
    ~CNotifyPopupDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    const CString& text() const { return text_; }

    // Where the next popup opens; shared by every popup of the run.
    static std::optional<POINT> remembered_position;

protected:
    LRESULT OnMove(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    class close_timer final : public timer {
    public:
        close_timer(timer_list& list, CNotifyPopupDialog& popup);
        void on_timer() override;

    private:
        CNotifyPopupDialog& popup_;
    };

    void widen_to_text();

    static int open_count_;

    counted_ptr<notify_listener_handle> match_;
    CString text_;
    close_timer close_timer_;
    bool initialising_ = true;
};
