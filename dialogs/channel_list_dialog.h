#pragma once
// The server's channel list (the answer to a LIST request) as a table of
// channel, users and topic, narrowed by the words of a search text, from
// which the user joins a channel. Modeless, on the heap: the application
// opens a new one for every LIST that goes out, and several may be open.
//
// It follows the session's channel list, so rows appear while the server is
// still sending: the entries that arrive are added together, a few times a
// second. The table holds no text of its own: it shows the dialog's
// rows, kept in name order, and asks for each cell it draws. Entries are
// offered to the table a bounded number at a time, on a timer, so that a list
// of tens of thousands of channels never holds the window thread for long,
// neither when it arrives nor when a keystroke filters it again.

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "dialogs/bound_dialogs.h"
#include "framework/basic_controls.h"
#include "framework/gdi_objects.h"
#include "framework/list_ctrl.h"
#include "framework/message_map.h"
#include "irc/channel_list.h"

class server_target;

class CChannelListDialog : public CTargetBoundDialog, public channel_list_observer {
public:
    // Entries looked at in one go: filtered, and their sort keys made.
    static constexpr std::size_t entries_per_pass = 2'000;

    CChannelListDialog(server_target& server_window, CWnd* parent);
    ~CChannelListDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // Empties the table and offers it every entry of the channel list.
    void RefillTable();
    // Join is enabled while a row is selected.
    void UpdateJoinButton();

    void entry_added(channel_list& list, const channel_list_entry& entry) override;
    void cleared(channel_list& list) override;
    void destroying(chat_target& target) override;

    // Entries looked at since the dialog opened, for tests that count the work.
    std::size_t entries_examined() const { return examined_; }
    // Every entry of the list has been offered to the table.
    bool caught_up() const;

protected:
    void OnSearchChanged();
    void OnTableItemChanged(NMHDR*, LRESULT*);
    void OnGetDisplayInfo(NMHDR*, LRESULT*);
    void OnJoin();
    LRESULT OnSetCursor(WPARAM, LPARAM);
    LRESULT OnTimer(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    static constexpr std::size_t no_entry = static_cast<std::size_t>(-1);

    void leave_list();
    // Adds a row for each of the next entries not offered yet (at most
    // entries_per_pass) that passes the filter; false when none did.
    bool add_arrived();
    // Offers the next entries, shows what they added, and comes back on the
    // timer while entries are left.
    void offer_next();
    void schedule(unsigned delay_ms);
    // The table shows the rows, the entry that was selected still selected.
    void show_rows(std::size_t selected);
    std::size_t selected_entry() const;
    bool passes_filter(const channel_list_entry& entry) const;
    const std::string& key_of(std::size_t entry);
    void show_status();

    channel_list* list_;
    CEdit search_;
    CListCtrl table_;
    std::vector<std::string> filter_words_;
    CFont table_font_;
    CFont search_font_;
    // The table's rows: indexes into the list's entries, in name order.
    std::vector<std::size_t> rows_;
    // The sort key of each entry, made when it is first shown; kept through
    // filtering, so that a keystroke makes none again.
    std::vector<std::string> keys_;
    // The text of the cell the table asked for last: it reads it at once.
    std::wstring cell_;
    std::wstring status_;
    // Entries of the list offered to the table so far, in list order.
    std::size_t offered_ = 0;
    std::size_t examined_ = 0;
    bool pass_pending_ = false;
};
