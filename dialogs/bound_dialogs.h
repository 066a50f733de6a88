#pragma once
// Dialogs that belong to one conversation or one connection and end with it.
//
// CTargetBoundDialog watches a chat target. When the target is destroyed the
// dialog ends at once (a modal one returns IDCANCEL, a modeless one is
// destroyed and deleted) and never calls the target again. While it is open it
// keeps the target from being released (a query whose window closed lives on
// until the dialog has gone).
//
// CSessionBoundDialog watches a session. When the session quits or loses its
// connection the dialog leaves the session's observers, inside that
// notification, and ends in the same way; nothing the session says afterwards
// reaches it.

#include <windows.h>

#include "dialogs/dialog_base.h"
#include "irc/chat_target.h"
#include "irc/session_observer.h"

class CWnd;
class session;

class CTargetBoundDialog : public CDialogBase, public chat_target_observer {
public:
    CTargetBoundDialog(chat_target& target, UINT template_id, CWnd* parent);
    ~CTargetBoundDialog() override;

    void destroying(chat_target& target) override;
    bool can_release(chat_target& target) override;

protected:
    chat_target& subject() const { return *subject_; }
    // The target is being destroyed: it must not be called any more.
    bool gone() const { return gone_; }

private:
    void OnTargetGone();

    chat_target* subject_;
    bool gone_ = false;
};

class CSessionBoundDialog : public CDialogBase, public session_observer {
public:
    CSessionBoundDialog(session& s, UINT template_id, CWnd* parent);
    ~CSessionBoundDialog() override;

    void quitting(session& s) override;
    void disconnected(session& s) override;

protected:
    session& subject() const { return *subject_; }
    // The dialog has left the session's observers.
    bool gone() const { return gone_; }

private:
    void OnSessionGone();

    session* subject_;
    bool gone_ = false;
};
