/*
 * Reports a refused field during a data exchange: the box must come before Fail, which throws
 * control out of the exchange and never returns.
 */
#include "dialogs/dialog_messages.h"

#include "framework/data_exchange.h"
#include "framework/module_state.h"
#include "res/dialogs_ids.h"

void refuse(CDataExchange* dx, int control_id, UINT string_id)
{
    const HWND control = dx->PrepareCtrl(control_id);
    wchar_t class_name[16] = {};
    GetClassNameW(control, class_name, 16);
    if (lstrcmpiW(class_name, L"Edit") == 0) dx->PrepareEditCtrl(control_id);
    AfxMessageBox(string_id, MB_OK);
    dx->Fail();
}
