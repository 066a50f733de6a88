#pragma once
// The windows of DCC file transfers: the prompt of an incoming offer and the
// progress window of one transfer. Both are modeless, on the heap, without an
// owner (windows of their own), and delete themselves when their window goes.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "dialogs/bound_dialogs.h"
#include "dialogs/dialog_base.h"
#include "framework/basic_controls.h"
#include "framework/cstring.h"
#include "framework/message_map.h"
#include "model/dcc_offer.h"
#include "services/dcc_transfer.h"

// The position of a progress bar from 0 to 100 for `done` of `size` bytes; 100
// for an empty file.
int transfer_percent(std::uint32_t done, std::uint32_t size);

// Why a transfer that ended short failed, for its warning; empty when the user
// ended it or a network error, reported on its own, did.
CString transfer_failure_reason(const dcc_transfer& t);

// Whether opening the file (UTF-8 path) could run code: the system says its type
// is dangerous, or it is one of the types that run as programs or scripts.
bool is_dangerous_file(const std::string& path);

// Asks whether to accept an offered file. Yes asks where to save it and starts
// the download; No and Escape drop the offer; Ignore user drops it and ignores the
// sender on the offer's server. The prompt ends with the offer's session.
class CDownloadPromptDialog : public CSessionBoundDialog {
public:
    // Prompts open at once: one per sender, this many in all.
    static constexpr int most_open_prompts = 5;

    // Opens the prompt for the offer, or declines the offer (as No does) when
    // the sender already has a prompt open or too many are open. Null then, and
    // when the window could not be made.
    static CDownloadPromptDialog* open(const dcc_offer& offer);

    CDownloadPromptDialog(const dcc_offer& offer, CWnd* parent);
    ~CDownloadPromptDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    const std::string& prompt_text() const { return prompt_; }

protected:
    LRESULT OnPaint(WPARAM, LPARAM);
    void OnIgnoreUser();

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    // What the user made of the way to a chosen path.
    enum class save_answer {
        save,          // with what `replacing` allows
        choose_again,  // in the save dialog, which proposes a free name
        decline,       // a quit ended the question
    };

    // Neither the session nor the user has ended the prompt.
    bool still_asking() const;
    // The save dialog, proposing `proposed` (a name, or a path whose folder it
    // opens in); the chosen path in UTF-8 with "/", or nothing when cancelled
    // or ended by a quit.
    std::optional<std::string> ask_save_path(const std::wstring& proposed);
    // What stands in the way of saving at `path`, put to the user: another
    // download saving there, the partial file of an earlier one, a file of that
    // name. With choose_again, `proposed` is a free name.
    save_answer settle_download_path(const std::string& path, dcc_replacing& replacing, std::wstring& proposed);
    // Widens the window for the text, up to the monitor's work area, and makes it
    // taller for what still does not fit. Once.
    void fit_text(HDC dc, const std::wstring& text);
    RECT text_box() const;

    dcc_offer offer_;
    std::string prompt_;
    bool fitted_ = false;
};

// The progress of one sending or receiving transfer. A completed download stays
// with OK, Open and Open folder; a completed upload closes; a failed or cancelled
// transfer closes with a warning.
class CFileTransferDialog : public CDialogBase, public dcc_transfer_observer {
public:
    CFileTransferDialog(dcc_transfer& transfer, CWnd* parent);
    ~CFileTransferDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

    void started(dcc_transfer& t) override;
    void closed(dcc_transfer& t) override;

protected:
    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnTimer(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnTransferFailed(WPARAM sending, LPARAM);
    void OnOpen();
    void OnOpenFolder();

    static const fw::message_entry message_entries[];

public:
    static constexpr UINT transfer_failed_message = WM_USER + 1;
    static constexpr UINT_PTR progress_timer = 1;
    static constexpr UINT progress_period_ms = 100;

    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    void leave_transfer();
    void show_file();
    // Opens the file or folder (UTF-8, "/" separators) with the shell, asking
    // first when a file could run code. False when the user said no.
    bool open_with_shell(const std::string& path, bool is_file);

    CEdit file_;
    CProgressCtrl progress_;
    std::string path_;  // UTF-8, "/" between its parts
    CString file_text_;
    CString size_text_;
    CString failure_reason_;
    dcc_transfer* transfer_;
    dcc_transfer_kind kind_;
    UINT_PTR timer_ = 0;
};
