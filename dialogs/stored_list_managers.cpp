/*
 * Each function builds a manager dialog on the stack and blocks in DoModal until the user closes
 * it; the ignore, notify and auto-mode dialogs are handed their list from the client core, the
 * other two get just the parent.
 */
#include "dialogs/stored_list_managers.h"

#include "dialogs/auto_join_dialogs.h"
#include "dialogs/auto_mode_dialogs.h"
#include "dialogs/connection_script_dialogs.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/ignore_dialogs.h"
#include "dialogs/notify_dialogs.h"
#include "client/client_core.h"

void show_ignore_list(CWnd* parent)
{
    CIgnoreListDialog(get_dialog_shell().core().ignore_list(), parent).DoModal();
}

void show_notify_list(CWnd* parent)
{
    CNotifyListDialog(get_dialog_shell().core().notify_list(), parent).DoModal();
}

void show_auto_mode_list(std::int32_t type, CWnd* parent)
{
    CAutoModeListDialog(get_dialog_shell().core().auto_mode_list(), type, parent).DoModal();
}

void show_auto_join_manager(CWnd* parent)
{
    CManageAutoJoinDialog(parent).DoModal();
}

void show_connection_scripts_manager(CWnd* parent)
{
    CManageConnectionScriptsDialog(parent).DoModal();
}
