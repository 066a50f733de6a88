#include "dialogs/dcc_transfer_ui.h"

#include "dialogs/dcc_dialogs.h"
#include "dialogs/dialog_shell.h"
#include "res/app_ids.h"
#include "res/dialogs_ids.h"

dcc_transfer_ui::dcc_transfer_ui(dcc_manager& manager) : manager_(manager)
{
    manager_.add_observer(this);
}

dcc_transfer_ui::~dcc_transfer_ui()
{
    manager_.remove_observer(this);
}

void dcc_transfer_ui::transfer_added(dcc_transfer& t)
{
    if (t.kind() == dcc_transfer_kind::offer) return;
    // The window deletes itself when it ends, and itself when it could not be made.
    auto* window = new CFileTransferDialog(t, nullptr);
    window->CreateModeless(IDD_FILE_TRANSFER, nullptr);
}

void dcc_transfer_ui::transfer_failed(dcc_transfer&, const std::string& text)
{
    get_dialog_shell().queue_warning(text, IDS_FILE_TRANSFER);
}
