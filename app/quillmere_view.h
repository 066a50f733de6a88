#pragma once
// CQuillmereView: the form view of one chat window, in three kinds: server (0),
// channel (1) and private chat, "user" (2), each on its own dialog template.
// It holds the output (a text view control, 1016), the input line (1018), a
// hidden default button that makes Enter a command and, in channel windows, the
// member list (1017) beside the output with a splitter between them.
//
// The view applies the window's options and look to its controls (encoding,
// alignment, font, colours, background image, paragraph spacing), re-creating
// the output and the input line as ANSI or wide windows when the encoding
// changes, and keeps the process-wide active view, whose output alone is
// enabled. It takes its target from the document being created.
//
// Each message of the target becomes one styled paragraph of the output
// (quillmere_view_output.cpp); what arrives inside an idle pass is shown when
// the pass ends (output_batch). What is typed goes to the target's input
// interpreter, and Tab completes member nicks (quillmere_view_input.cpp). A
// channel's member list follows the channel (quillmere_view_members.cpp); the
// member and user commands, the clipboard commands and the links of the output
// are in quillmere_view_commands.cpp.

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/chat_input_edit.h"
#include "app/chat_view_layout.h"
#include "app/icon_flash_timer.h"
#include "app/member_list_sight.h"
#include "app/list_row_painter.h"
#include "app/member_rows.h"
#include "app/message_paragraph.h"
#include "app/outgoing_paragraphs.h"
#include "app/output_batch.h"
#include "app/view_options.h"
#include "appearance/appearance.h"
#include "appearance/background_image_cache.h"
#include "appearance/window_settings.h"
#include "dialogs/text_view_wnd.h"
#include "framework/gdi_objects.h"
#include "framework/list_ctrl.h"
#include "framework/view.h"
#include "irc/channel.h"
#include "irc/chat_target.h"
#include "irc/hostmask.h"

class CCmdUI;

struct brush_deleter {
    void operator()(HBRUSH brush) const { DeleteObject(brush); }
};
using unique_brush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, brush_deleter>;

class CQuillmereView : public CFormView,
                       public chat_target_observer,
                       public batched_output,
                       public input_line_owner,
                       public channel_member_observer {
public:
    explicit CQuillmereView(int kind);
    ~CQuillmereView() override;

    // The one view whose window is in front; null when none is.
    static CQuillmereView* GetActiveView();
    // Only the active view's output is enabled.
    static void SetActiveView(CQuillmereView* view);

    int kind() const { return kind_; }
    // Null once the target has gone.
    chat_target* GetTarget() const { return target_; }
    window_settings& GetWindowSettings() const;
    // The window's own look, else the current theme's; read afresh each time.
    const appearance& GetAppearance() const;

    void ApplyWindowSettings();
    void LayoutControls();
    // The member list's one column spans the list, or is 0 wide while it is empty.
    void FitMemberColumn();
    // Sets the cursor over the splitter (and takes the mouse for it), or the
    // hand over a link or a member's nick in the active output; false when the
    // cursor is the controls' business.
    bool UpdateCursor();
    // Scrolls the active view's output to a message of the history, after
    // showing what waits.
    void ShowMessage(const irc_message& message);
    // The user reads this window: its conversation is the one last activated
    // and its output shows the newest line. Such a window never asks for attention.
    bool in_sight() const;
    // Blinks the child frame's icon, unless the chat windows are maximised.
    void StartIconFlash();
    bool icon_flashing() const { return icon_flash_ != nullptr; }
    // Messages of this idle pass that the output has not got yet.
    std::size_t waiting_paragraphs() const { return waiting_.size(); }

    // batched_output
    void flush_output() override;

    // While the form holds the keyboard, neither Tab nor an arrow moves it into a control.
    BOOL PreTranslateMessage(MSG* message) override;

    // The input line's text: UTF-8 from a wide line, the bytes of an ANSI one.
    std::string GetInputText() const;
    // The input line's text: from an ANSI line its bytes read as UTF-8.
    std::wstring GetInputTextW() const;

    // input_line_owner: Tab completes member nicks in channel windows.
    bool can_complete() override;
    void begin_completion() override;
    void next_completion() override;
    void end_completion() override;
    // Alt+Enter: the line as text even when it begins with "/"; nothing in a server window.
    void send_literal() override;

    // channel_member_observer: the list keeps the channel's order, its
    // selection and the member shown at its top.
    void member_added(channel& room, member_position member) override;
    void member_changed(channel& room, member_position previous, member_position current) override;
    void member_removed(channel& room, member_position member) override;

    // The selected row of the member list; -1 when none is.
    int GetSelectedMember() const;
    // The nodes the member list's row lookups have passed through: what
    // following the channel costs the list, counted rather than timed.
    std::uint64_t member_row_steps() const { return member_rows_.steps(); }
    // Scrolls the member list so that index becomes its top item, unless the
    // list is scrolled to its top.
    void KeepTopItem(int index);
    // The member or private-chat user the commands act on; null when none is.
    const hostmask* GetCommandUser() const;
    // The same, when a command may name the user (and the channel): otherwise
    // the window says why, and the result is null.
    const hostmask* GetAddressableUser();
    // The member whose nick the word holds: the longest such nick, or the one
    // that is the whole word.
    const channel_member* FindMemberInWord(const std::string& word) const;
    // The output's word under a point of its client area; with url_set, only
    // the characters a link is made of. A wide word keeps the units below 256
    // as bytes and ends before the first one above.
    std::string GetWordAtPoint(POINT point, bool url_set) const;

    // False when the mode did not go out.
    bool SendMemberMode(const char* mode);
    void KickSelectedMember(const std::string& reason);
    void IgnoreUser(bool ignore);
    void SendCtcpRequest(UINT id);
    void OpenPrivateChat();
    // Offers the file to the member or user; the name never holds a space.
    void SendFile(const std::wstring& path);
    // The path (UTF-8, with "/" for "\\") and the offered name of a file, the
    // name in the ANSI code page, as the peer reads it; false when the name has
    // no such form.
    static bool OfferedFile(const std::wstring& path, std::string& narrow_path, std::string& name);

    // FlashWindowEx; tests put their own here.
    static BOOL(WINAPI* flash_window)(PFLASHWINFO);

    // What the view holds of the window's options and look.
    encoding_mode encoding() const { return encoding_; }
    const view_options& options() const { return options_; }
    int line_height() const { return line_height_; }
    HFONT font() const { return font_; }
    HBITMAP background_bitmap() const { return background_.get(); }
    int member_list_width() const { return member_list_width_; }
    const list_row_painter& member_painter() const { return member_painter_; }
    bool replaying() const { return replaying_; }

    CTextViewWnd output{false};
    CListCtrl member_list;
    CChatInputEdit input{output, *this};

    // chat_target_observer
    void show_message(chat_target&, irc_message& message) override { ShowMessage(message); }
    void destroying(chat_target&) override;
    bool can_release(chat_target&) override { return false; }
    void renamed(chat_target& t, const std::string& old_name) override;

protected:
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, LPARAM hint_object) override;
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;

    LRESULT OnSize(WPARAM, LPARAM);
    LRESULT OnEraseBackground(WPARAM, LPARAM);
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT type);
    LRESULT OnSetFocus(WPARAM, LPARAM);
    // Keys typed where nothing takes them.
    LRESULT OnChar(WPARAM, LPARAM);
    LRESULT OnSetCursor(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM);
    LRESULT OnMouseWheel(WPARAM, LPARAM);
    // Enter: the form's default button. Sends the line, asking first when it
    // holds more than three line feeds; nothing while the form holds the
    // keyboard for a window the network closed.
    void OnOK();

    LRESULT OnContextMenu(WPARAM, LPARAM);
    void OnOutputClick(NMHDR* header, LRESULT* result);
    void OnOutputDoubleClick(NMHDR* header, LRESULT* result);
    void OnMemberDoubleClick(NMHDR* header, LRESULT* result);
    void OnMemberItemChanged(NMHDR* header, LRESULT* result);
    void OnMemberDisplayInfo(NMHDR* header, LRESULT* result);
    void OnMemberCustomDraw(NMHDR* header, LRESULT* result);
    // The text and image of a row of the member list.
    list_row_painter::row member_row(int index) const;
    void OnMemberFind(NMHDR* header, LRESULT* result);
    void OnMemberMode(UINT id);
    void OnKick(UINT id);
    void OnIgnore(UINT id);
    void OnWhois();
    void OnCtcp(UINT id);
    void OnPrivateChat();
    void OnSendFile();
    void OnChannelModes();
    void OnEditCommand(UINT id);
    void OnUpdateEditCommand(CCmdUI* ui);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    // A message of the history that passed the show switches; it is formatted
    // when its batch is shown, and only if the output keeps it.
    struct waiting_message {
        std::uint32_t id;
        bool self;
    };

    // One message of the history as a paragraph of the output.
    void DisplayMessage(const irc_message& message);
    // Whether the line concerns the own nick as the session knows it now.
    bool IsOwnNickMessage(const irc_message& message) const;
    // The same, as it was when the line was first shown.
    bool IsOwnLine(const irc_message& message) const;
    // The sender of the line, read into the one mask the view keeps for it: a
    // flood of nick lines reads a mask a line and allocates none.
    const hostmask& sender_of(const irc_message& message) const;
    // Formats the message and appends it; false when it shows nothing.
    bool AppendMessage(const irc_message& message, bool self);
    // Formats the message into the paragraph workspace of the output's
    // encoding; false when it shows nothing.
    bool FormatParagraph(const irc_message& message, bool self);
    void drop_waiting_output();
    // The oldest paragraphs beyond the scroll-back limit go.
    void TrimOutput();
    std::size_t scroll_back_limit() const;
    // Tab, icon and frame flashing for text that arrived out of sight.
    void DrawAttention();
    bool input_is_wide() const;
    void SendInput(bool literal);
    // Empties the output and shows the history again.
    void Rebuild(LPARAM hint_object);
    void take_background_image(const std::string& path);
    void make_font_and_brush(const appearance& look);
    void apply_alignment(alignment_mode alignment);
    // Makes control id anew as an ANSI or a wide window of that class, with
    // these styles, in the old one's place in the tab order; the wrapper follows.
    void replace_control(CWnd& wrapper, UINT id, const char* ansi_class, const wchar_t* wide_class, DWORD style,
                         DWORD ex_style);
    alignment_mode effective_alignment() const;
    // The output and the member list from left to right.
    bool splitter_controls(RECT& left, RECT& right) const;
    void enable_output();
    // The member list is a virtual list of the rows: a change of the channel
    // changes the rows at once, and the list (its count, selection and top row)
    // takes them when the idle pass ends, or at once outside a pass.
    void member_change_begins();
    // FitMemberColumn for a list of count rows.
    void fit_member_column(int count);
    // The width that fits the column to a list of count rows.
    int member_column_width(int count) const;
    bool member_column_fits(int count) const;
    void member_list_changed();
    void show_member_changes();
    void fill_member_list();
    // The channel of a channel window, while it is there.
    const channel* member_channel() const;
    // The output when a menu command was chosen on it or it has the focus,
    // else the input line when it has the focus; null otherwise.
    HWND edit_command_window(UINT id) const;
    // The link of the output's word under a point, from its first "http://";
    // empty when the word holds none.
    std::string LinkAtPoint(POINT point, const std::string& word) const;
    // As OpenPrivateChat, with that user.
    void OpenPrivateChatWith(const hostmask& user);
    bool UpdateLinkCursor(POINT screen_point);

    int kind_;
    chat_target* target_;
    encoding_mode encoding_ = 1;  // the template makes wide controls
    view_options options_;
    shared_bitmap background_;
    unique_brush background_brush_;
    CFont font_;
    int line_height_ = 0;
    int member_list_width_;
    bool replaying_ = false;
    std::deque<waiting_message> waiting_;
    mutable hostmask sender_{0};
    std::vector<std::pair<const irc_message*, bool>> flushing_;
    std::string line_;
    paragraph_workspace<char> narrow_paragraph_;  // an ANSI window's
    paragraph_workspace<wchar_t> wide_paragraph_;
    outgoing_paragraphs<char> narrow_flush_;
    outgoing_paragraphs<wchar_t> wide_flush_;
    std::unique_ptr<icon_flash_timer> icon_flash_;
    std::string completion_prefix_;
    std::size_t completion_index_ = 0;
    std::string last_completion_;
    member_rows member_rows_;
    // The member the user selected, and the row the list shows selected; the
    // rows move under the list's indexes, the member does not.
    const channel_member* selected_member_ = nullptr;
    int shown_selection_ = -1;
    bool selecting_ = false;  // the view moves the selection: it is no user's choice
    bool member_changes_waiting_ = false;
    // The waiting changes began on empty rows: the rows take the channel's
    // order when the changes are shown, not change by change.
    bool member_rows_refill_ = false;
    // The top row the list had when the waiting changes began, and the one it
    // keeps through them; -1 when unknown.
    int shown_top_ = -1;
    int kept_top_ = -1;
    // What the list showed when the waiting changes began: only what they
    // change in it is repainted. None: the whole list is.
    std::optional<member_list_sight> sight_before_changes_;
    // Whether the list has measured its rows: it does so in its first paint
    // that has rows, unless the view had it done unseen before.
    bool member_rows_measured_ = false;
    list_row_painter member_painter_;
};

class CQuillmereServerView final : public CQuillmereView {
public:
    CQuillmereServerView() : CQuillmereView(target_type::server) {}
};

class CQuillmereChannelView final : public CQuillmereView {
public:
    CQuillmereChannelView() : CQuillmereView(target_type::channel) {}
};

class CQuillmereUserView final : public CQuillmereView {
public:
    CQuillmereUserView() : CQuillmereView(target_type::query) {}
};
