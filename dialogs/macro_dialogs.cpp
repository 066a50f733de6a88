/*
 * Lets the user create, edit, list and remove macros. The editor works on a copy of the macro and
 * checks it while saving, so the stored list changes only once the modal editor has returned IDOK.
 * The manager then hands the record to the list, and the rows follow through the observer calls
 * that come back to it. It is registered as an observer from construction to destruction, so the
 * list has to outlive it.
 */
#include "dialogs/macro_dialogs.h"

#include <array>
#include <cstdint>

#include "appearance/image_lists.h"
#include "dialogs/dialog_messages.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/resource_text.h"
#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "irc/input_command.h"
#include "irc/irc_message.h"
#include "irc/message_kind.h"
#include "irc/session_manager.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"

CEditMacroDialog::CEditMacroDialog(const macro_list& list, const macro_entry* edited, CWnd* parent)
    : CDialogBase(IDD_EDIT_MACRO, parent), list_(list), is_new_(edited == nullptr)
{
    // For a new macro former_name_ stays empty. A checked name has at least its slash, so it never
    // equals that and the duplicate test applies in full.
    if (edited) {
        record_ = *edited;
        former_name_ = edited->name;
    }
    commands_ = to_cstring(record_.script);
    enabled_ = record_.enabled ? 1 : 0;
    name_ = to_cstring(record_.name);
    description_ = to_cstring(record_.description);
}

BOOL CEditMacroDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    if (is_new_) SetWindowText(resource_text(IDS_NEW_MACRO));
    GotoDlgCtrl(GetDlgItem(IDC_MACRO_NAME));
    // The focus was set by hand; TRUE would let the dialog manager move it to its default control.
    return FALSE;
}

bool CEditMacroDialog::names_a_command(const std::string& word)
{
    // The parser's table decides, as it decides for a typed line; the message
    // takes an id like every message made.
    irc_message message(static_cast<std::uint32_t>(get_dialog_shell().core().sessions().take_message_id()),
                        message_origin::local);
    // The parser leaves the kind at unknown_command for a word it does not know. The client's own
    // input commands are in a separate table, so they are looked up second.
    message.parse(word);
    if (message.kind != message_kinds::unknown_command) return true;
    return input_command_lookup(word).first != input_commands::none;
}

void CEditMacroDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_SCRIPT, commands_);
    DDX_Check(dx, IDC_MACRO_ENABLED, enabled_);
    DDX_Text(dx, IDC_MACRO_NAME, name_);
    DDX_Text(dx, IDC_MACRO_DESCRIPTION, description_);
    // Loading ends here; the rest checks and takes the values when saving. Nothing returns after a
    // Fail, so the code counts on it leaving the function, as MFC's does by throwing.
    if (!dx->m_bSaveAndValidate) return;

    record_.name = to_utf8(name_);
    if (record_.name.empty()) {
        dx->PrepareEditCtrl(IDC_MACRO_NAME);
        dx->Fail();
    }
    // "greet" becomes "/greet" and "/greet" stays as it is, so both are compared and stored in one
    // form.
    if (!record_.name.starts_with('/')) record_.name.insert(0, 1, '/');
    if (names_a_command(record_.name.substr(1))) refuse(dx, IDC_MACRO_NAME, IDS_COMMAND_EXISTS);
    // A change of letter case alone is refused too: the list finds the macro itself.
    if (record_.name != former_name_ && list_.contains(record_.name)) refuse(dx, IDC_MACRO_NAME, IDS_MACRO_EXISTS);

    record_.script = to_utf8(commands_);
    if (record_.script.empty()) {
        dx->PrepareEditCtrl(IDC_SCRIPT);
        dx->Fail();
    }
    record_.description = to_utf8(description_);
    record_.enabled = enabled_ == 1;
}

CManageMacrosDialog::CManageMacrosDialog(macro_list& list, CWnd* parent)
    : CEntryListDialog<macro_entry>(IDD_MANAGE_MACROS, IDC_MACRO_LIST, parent),
      list_(list),
      disabled_suffix_(" " + resource_utf8(IDS_DISABLED))
{
    list_.add_observer(this);
}

CManageMacrosDialog::~CManageMacrosDialog()
{
    list_.remove_observer(this);
}

void CManageMacrosDialog::fill()
{
    list().SetImageList(get_dialog_shell().images().small_icons(), LVSIL_SMALL);
    // The description gets twice the width of the name. For a width of 301, third is 100 and the
    // columns take 100 and 200; the odd pixel stays free.
    const int third = list_width() / 3;
    const std::array<int, 2> widths{third, 2 * third};
    insert_columns(IDS_MACRO_COLUMNS, widths);
    for (const macro_entry& macro : list_.entries()) add_row(macro);
}

std::vector<std::string> CManageMacrosDialog::row_texts(const macro_entry& macro) const
{
    // One text for each column, in column order.
    return {macro.enabled ? macro.name : macro.name + disabled_suffix_, macro.description};
}

int CManageMacrosDialog::row_image(const macro_entry&) const
{
    return icon_macro;
}

void CManageMacrosDialog::OnNew()
{
    CEditMacroDialog editor(list_, nullptr, this);
    if (editor.DoModal() != IDOK) return;
    macro_entry record;
    editor.GetMacro(record);
    // The editor has refused a name the list holds; the row comes through added.
    list_.add(record);
}

void CManageMacrosDialog::EditEntry(const macro_entry& macro)
{
    CEditMacroDialog editor(list_, &macro, this);
    if (editor.DoModal() != IDOK) return;
    macro_entry record;
    editor.GetMacro(record);
    // No row is touched here either; modified rebuilds it when the list reports the change.
    list_.modify(macro, record);
}
