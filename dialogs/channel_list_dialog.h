#pragma once
// The server's channel list (the answer to a LIST request) as a table of
// channel, users and topic, narrowed by the words of a search text, from
// which the user joins a channel. Modeless, on the heap: the application
// opens a new one for every LIST that goes out, and several may be open.
//
// It follows the session's channel list, so rows appear while the server is
// still sending: the entries that arrive are added together, a few times a
// second. The table holds no text of its own: it shows the dialog's
// rows, kept in name order, and asks for each cell it draws, so that a list of
// tens of thousands of channels fills and filters at once.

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
    // The longest channel name Join sends.
    static constexpr int max_channel_length = 255;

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
    // A row of the table: the channel's name, its sort key and its entry in the list.
    struct row {
        std::wstring name;
        std::string key;
        std::size_t entry;
    };

    void leave_list();
    // Adds a row for every entry not offered yet that passes the filter; false
    // when none did.
    bool add_arrived();
    // The table shows the rows, the channel that was selected still selected.
    void show_rows(const std::wstring& selected);
    std::wstring selected_name() const;
    bool passes_filter(const channel_list_entry& entry) const;

    channel_list* list_;
    CEdit search_;
    CListCtrl table_;
    std::vector<std::string> filter_words_;
    CFont table_font_;
    CFont search_font_;
    std::vector<row> rows_;
    // The text of the cell the table asked for last: it reads it at once.
    std::wstring cell_;
    // Entries of the list offered to the table so far, in list order.
    std::size_t offered_ = 0;
    bool show_pending_ = false;
};
