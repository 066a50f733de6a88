#pragma once
// The keyword manager (template 179): the keywords in a list-mode view, a
// disabled one with " (disabled)" after it. Text typed as one keyword is cut
// into words (services/keyword_words.h) and each word stored as a keyword
// with the same settings.
//
// The manager is the only writer of keywords.xml: it saves the whole list
// after every keyword added or removed while it is open (a modification is
// both). A save that fails is reported once, until a later save succeeds; the
// list keeps the change.

#include <string>
#include <vector>

#include "dialogs/list_manager_dialog.h"
#include "services/keyword_list.h"

class CManageKeywordsDialog final : public CEntryListDialog<keyword_entry>, public keyword_list_observer {
public:
    CManageKeywordsDialog(keyword_list& list, CWnd* parent);
    ~CManageKeywordsDialog() override;

    void added(const keyword_entry& keyword) override;
    void modified(const keyword_entry& keyword) override;
    void removed(const keyword_entry& keyword) override;

private:
    void fill() override;
    void OnNew() override;
    // One word replaces the keyword (as typed, delimiters around it kept);
    // none, or several, removes it and adds each word.
    void EditEntry(const keyword_entry& keyword) override;
    void remove_entry(const keyword_entry& keyword) override { list_.remove(keyword.keyword); }
    std::vector<std::string> row_texts(const keyword_entry& keyword) const override;
    int row_image(const keyword_entry&) const override;

    // Adds the record once for each word of its text, in order.
    void add_words(keyword_entry record);
    // After each change, by the rule of the stored files, which tells the user
    // when it could not be written.
    void save();

    keyword_list& list_;
    std::string disabled_suffix_;
};
