#pragma once
// One channel's topic, its eleven simple modes with key and user limit, and
// its ban, exception and invitation lists on three tabs. Modal, opened from
// the channel's window. A model of the channel's modes (channel_properties)
// asks the server and follows its answers; lists are asked for when their tab
// is chosen and masks are removed at once, while the topic and the modes go
// out on OK. Only an operator of the channel can change anything.
//
// The model lives no longer than the channel: when the channel goes, the
// model goes in that notification, and what the dialog still receives until
// it has ended (OK, Remove, a tab, the cursor) does nothing.

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/bound_dialogs.h"
#include "framework/basic_controls.h"
#include "framework/cstring.h"
#include "framework/list_ctrl.h"
#include "framework/message_map.h"
#include "framework/tab_ctrl.h"
#include "irc/channel_properties.h"
#include "irc/irc_message.h"

class channel;

class CChannelModesDialog : public CTargetBoundDialog, public channel_properties_observer {
public:
    // The mode check boxes with their bits of the model's flags.
    struct mode_box {
        int control;
        std::uint32_t bit;
    };
    static const std::array<mode_box, 11> mode_boxes;

    CChannelModesDialog(channel& target, CWnd* parent);
    ~CChannelModesDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    // Empties the three lists and shows every mask of the model.
    void RefillLists();
    // Remove, the topic and the mode boxes as the user's rights and the
    // model's knowledge allow.
    void UpdateControls();
    // The cursor over a list: busy while that list is still arriving. False
    // when the window is not one of the lists.
    bool UpdateListCursor(HWND under);

    void ban_added(channel_properties&, const irc_string& mask) override;
    void ban_removed(channel_properties&, const irc_string& mask) override;
    void bans_cleared(channel_properties&) override;
    void exception_added(channel_properties&, const irc_string& mask) override;
    void exception_removed(channel_properties&, const irc_string& mask) override;
    void exceptions_cleared(channel_properties&) override;
    void invite_added(channel_properties&, const irc_string& mask) override;
    void invite_removed(channel_properties&, const irc_string& mask) override;
    void invites_cleared(channel_properties&) override;
    void list_finished(channel_properties&) override;
    void modes_changed(channel_properties&) override;

    void destroying(chat_target& target) override;

protected:
    void OnTabChanged(NMHDR*, LRESULT*);
    void OnListItemChanged(UINT id, NMHDR*, LRESULT*);
    void OnRemove();
    LRESULT OnSetCursor(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    enum list_index : int { bans = 0, exceptions = 1, invites = 2 };

    void leave_model();
    void append_mask(int list, const irc_string& mask);
    void remove_mask(int list, const irc_string& mask);
    void clear_masks(int list);
    void update_cursor_at_pointer();
    bool list_complete(int list) const;
    int current_list() const;
    std::uint32_t checked_flags() const;
    // The key and the limit the edits hold; the model's own while unchanged.
    std::string edited_key() const;
    std::string edited_limit() const;
    // A MODE or TOPIC of the channel with the next message id and the channel's name.
    irc_message channel_command(message_kind kind) const;
    void send(irc_message& message);

    channel* channel_;
    std::unique_ptr<channel_properties> model_;
    std::string opening_topic_;
    CString topic_;
    CString key_;
    CString limit_;
    std::array<int, 11> checks_{};
    CEdit topic_edit_;
    CTabCtrl tabs_;
    std::array<CListCtrl, 3> lists_;
    // The masks of each list's rows, in row order: what Remove sends is the
    // mask itself, not the text its row shows.
    std::array<std::vector<std::string>, 3> row_masks_;
};
