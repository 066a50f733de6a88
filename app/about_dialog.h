#pragma once
// The About box: the program's version in its version line, and buttons that
// open the maker's home page and write a feedback mail.

#include <string>

#include "dialogs/dialog_base.h"

class CAboutDialog final : public CDialogBase {
public:
    static constexpr wchar_t home_page[] = L"https://www.ombrix.example/quillmere/";
    static constexpr char feedback_address[] = "quillmere@ombrix.example";

    explicit CAboutDialog(CWnd* parent);

    BOOL OnInitDialog() override;

    // The mailto address of the feedback button.
    static std::wstring feedback_mail();

protected:
    void OnHomePage();
    void OnFeedback();

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};
