/*
 * Ends a dialog when the conversation or connection it belongs to goes away. Each class subscribes
 * on construction, and gone_ tells the destructor whether there is still a subject to unsubscribe
 * from.
 */
#include "dialogs/bound_dialogs.h"

#include "irc/session.h"

CTargetBoundDialog::CTargetBoundDialog(chat_target& target, UINT template_id, CWnd* parent)
    : CDialogBase(template_id, parent), subject_(&target)
{
    subject_->add_observer(this);
}

CTargetBoundDialog::~CTargetBoundDialog()
{
    if (!gone_) subject_->remove_observer(this);
}

void CTargetBoundDialog::destroying(chat_target&)
{
    OnTargetGone();
}

bool CTargetBoundDialog::can_release(chat_target&)
{
    return false;
}

void CTargetBoundDialog::OnTargetGone()
{
    // Set before the dialog ends, because ending a modeless one deletes it, and its destructor
    // must find gone_ true to leave the target alone.
    gone_ = true;
    end_for_network(IDCANCEL);
}

CSessionBoundDialog::CSessionBoundDialog(session& s, UINT template_id, CWnd* parent)
    : CDialogBase(template_id, parent), subject_(&s)
{
    subject_->add_observer(this);
}

CSessionBoundDialog::~CSessionBoundDialog()
{
    if (!gone_) subject_->remove_observer(this);
}

// A session may report both quitting and disconnected; the gone_ test makes the second report do
// nothing.
void CSessionBoundDialog::quitting(session&)
{
    OnSessionGone();
}

void CSessionBoundDialog::disconnected(session&)
{
    OnSessionGone();
}

void CSessionBoundDialog::OnSessionGone()
{
    // The session lives on (it may reconnect) and keeps announcing: leave it now,
    // before the window and the object go.
    if (gone_) return;
    subject_->remove_observer(this);
    gone_ = true;
    end_for_network(IDCANCEL);
}
