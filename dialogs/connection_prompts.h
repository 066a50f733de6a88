#pragma once
// The small prompts of connecting and chatting: a new nickname when the
// server refused every one, the channel to join, the reason of a kick, and
// the language of the user interface on the first run. (The password prompt
// has a header of its own.)

#include <windows.h>

#include <string>

#include "dialogs/bound_dialogs.h"
#include "framework/combo_box.h"
#include "framework/cstring.h"
#include "framework/message_map.h"
#include "irc/session_observer.h"

class server_target;
class session;

// Modeless, on the heap; on top of every window, it flashes, and takes the
// keyboard only when the user goes to it: to the prompt itself (a window of
// its own, with its own taskbar button), or to its session's server window.
// OK sends the new nickname itself (NICK, kept as the session's nick); the
// dialog goes with its connection or its server window. A session has one at
// a time: the server may refuse nick after nick while it is open.
class CNickInUseDialog : public CTargetBoundDialog, public session_observer {
public:
    static constexpr int max_nick_length = 32;

    // Opens the prompt for the server window's session unless one is open for
    // it; true when the session has its prompt, the new one or the open one.
    static bool ask(server_target& server_window, CWnd* parent);
    static bool is_open_for(const session& s);
    // The user went to the session's server window: its prompt comes to the
    // front with the keyboard, once that window's own activation is done.
    static void come_forward_for(const session& s);

    CNickInUseDialog(server_target& server_window, CWnd* parent);
    ~CNickInUseDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    void disconnected(session& s) override;

protected:
    LRESULT OnComeForward(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    static constexpr UINT come_forward_message = WM_APP + 0x60;

    void leave_session();

    session* session_;
    CString nick_;
};

// Modal. After IDOK the caller joins channel() unless it is empty; the
// channel-list button ends the dialog with IDCANCEL and asks the server for
// its channel list (whose answer opens the channel list dialog).
class CJoinChannelDialog : public CTargetBoundDialog {
public:
    CJoinChannelDialog(server_target& server_window, CWnd* parent);

    void DoDataExchange(CDataExchange* dx) override;
    // As typed: the wire takes care of line breaks.
    const CString& channel() const { return channel_; }

protected:
    void OnChannelList();

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    CString channel_;
};

// Modal. After IDOK the caller kicks with reason(), which may be empty.
class CKickReasonDialog : public CTargetBoundDialog {
public:
    static constexpr int max_reason_length = 128;

    CKickReasonDialog(chat_target& channel_window, CWnd* parent);

    void DoDataExchange(CDataExchange* dx) override;
    const CString& reason() const { return reason_; }

private:
    CString reason_;
};

// Modal, before any window of the program exists. After IDOK language() is
// one of the names the language list offers.
class CSelectLanguageDialog : public CDialogBase {
public:
    explicit CSelectLanguageDialog(CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    const std::wstring& language() const { return language_; }

private:
    CComboBox languages_;
    int selected_ = -1;
    std::wstring language_;
};
