/*
 * Lists the keywords and saves them whenever the list reports a change. The commands change only
 * the keyword list; its callbacks then update the rows and ask for the save. Since one command can
 * cause several changes, New and Properties hold a stored_files::action around theirs.
 */
#include "dialogs/manage_keywords_dialog.h"

#include "appearance/image_lists.h"
#include "dialogs/dialog_shell.h"
#include "dialogs/edit_keyword_dialog.h"
#include "dialogs/resource_text.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"
#include "services/keyword_file.h"
#include "services/keyword_words.h"

CManageKeywordsDialog::CManageKeywordsDialog(keyword_list& list, CWnd* parent)
    : CEntryListDialog<keyword_entry>(IDD_MANAGE_KEYWORDS, IDC_KEYWORD_LIST, parent),
      list_(list),
      disabled_suffix_(" " + resource_utf8(IDS_DISABLED))
{
    list_.add_observer(this);
}

CManageKeywordsDialog::~CManageKeywordsDialog()
{
    list_.remove_observer(this);
}

void CManageKeywordsDialog::fill()
{
    list().SetImageList(get_dialog_shell().images().small_icons(), LVSIL_SMALL);
    // Rows are added directly and not through added, which would save a list that has not changed.
    for (const keyword_entry& keyword : list_.entries()) add_row(keyword);
}

std::vector<std::string> CManageKeywordsDialog::row_texts(const keyword_entry& keyword) const
{
    return {keyword.enabled ? keyword.keyword : keyword.keyword + disabled_suffix_};
}

int CManageKeywordsDialog::row_image(const keyword_entry&) const
{
    return icon_keyword;
}

void CManageKeywordsDialog::added(const keyword_entry& keyword)
{
    add_row(keyword);
    save();
}

void CManageKeywordsDialog::removed(const keyword_entry& keyword)
{
    remove_row(keyword);
    save();
}

void CManageKeywordsDialog::modified(const keyword_entry& keyword)
{
    // Each half asks for a save of its own, so one modification makes two requests.
    removed(keyword);
    added(keyword);
}

void CManageKeywordsDialog::save()
{
    // The callback reads the list when it is called, so it writes the keywords as they are at that
    // moment.
    get_dialog_shell().core().stored_files().save(
        keywords_file_name, [this](const std::string& folder) { return save_keywords(list_, folder); });
}

void CManageKeywordsDialog::add_words(keyword_entry record)
{
    // The text is split once, before the first round, so overwriting record.keyword does not
    // disturb the words still to come. The other settings stay in the record and are stored with
    // each word.
    for (std::string& word : split_keyword_text(record.keyword)) {
        record.keyword = std::move(word);
        list_.add(record);
    }
}

void CManageKeywordsDialog::OnNew()
{
    CEditKeywordDialog editor(list_, nullptr, this);
    if (editor.DoModal() != IDOK) return;
    keyword_entry record;
    editor.GetKeyword(record);
    const stored_files::action one_write(get_dialog_shell().core().stored_files());
    add_words(record);
}

void CManageKeywordsDialog::EditEntry(const keyword_entry& keyword)
{
    CEditKeywordDialog editor(list_, &keyword, this);
    if (editor.DoModal() != IDOK) return;
    keyword_entry record;
    editor.GetKeyword(record);
    const stored_files::action one_write(get_dialog_shell().core().stored_files());
    if (split_keyword_text(record.keyword).size() == 1) {
        list_.modify(keyword, record);
        return;
    }
    // The old keyword goes first, so that a word equal to it can be added again. The reference
    // must not be used after this, as its entry is gone.
    list_.remove(keyword.keyword);
    add_words(record);
}
