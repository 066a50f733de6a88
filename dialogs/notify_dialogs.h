#pragma once
// The notify list: its manager (template 154) and the entry editor (155),
// which adds the channel, the events, the action and the sound file to the
// mask editor.

#include <string>
#include <vector>

#include "dialogs/edited_entry_watch.h"
#include "dialogs/list_manager_dialog.h"
#include "dialogs/mask_entry_dialog.h"
#include "model/notify_list.h"

class CEditNotifyDialog final : public CMaskEntryDialog {
public:
    // edited: the stored entry, or null for a new one.
    CEditNotifyDialog(notify_list& list, const notify_entry* edited, CWnd* parent);

    // After IDOK: every field of the record built.
    void GetEntry(notify_entry& out) const { out = record_; }

    void DoDataExchange(CDataExchange* dx) override;

private:
    server_id& record_server() override { return record_.server; }
    hostmask& record_mask() override { return record_.user; }
    UINT title_id() const override;

    // The radio buttons, check boxes and sound controls from the record.
    void ShowActionAndEvents();
    void choose_action(std::int32_t action);
    void toggle_event(int box, std::int32_t bit);

    void OnActionNotice();
    void OnActionPopup();
    void OnActionSound();
    void OnEventMessage();
    void OnEventJoin();
    void OnEventPart();
    void OnBrowseSound();

    bool is_new_;
    notify_entry record_;
    CString channel_;
    CString sound_file_;
    edited_entry_watch<notify_list, notify_list_observer, notify_entry> watch_;

protected:
    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

class CNotifyListDialog final : public CEntryListDialog<notify_entry>, public notify_list_observer {
public:
    CNotifyListDialog(notify_list& list, CWnd* parent);
    ~CNotifyListDialog() override;

    void added(notify_entry& entry) override { add_row(entry); }
    void changed(notify_entry& entry) override { rebuild_row(entry); }
    void removed(notify_entry& entry) override { remove_row(entry); }

private:
    void fill() override;
    // A New equal to a stored entry is refused with a warning (string 256).
    void OnNew() override;
    void EditEntry(const notify_entry& entry) override;
    void remove_entry(const notify_entry& entry) override { list_.remove(entry); }
    std::vector<std::string> row_texts(const notify_entry& entry) const override;

    notify_list& list_;
};
