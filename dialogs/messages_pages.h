#pragma once
// The two message pages: for each kind of message the display template, typed
// in its stored form (a line break as the two characters \n), and whether
// such messages are shown. Unticking a row puts its default text back and
// greys its template; the row without a box gets its default when left empty.

#include <windows.h>

#include <span>
#include <string>
#include <vector>

#include "dialogs/options_page.h"
#include "framework/cstring.h"

// A row: the template's setting (whose default is a string-table text) and
// its edit, the Show setting and its box.
struct message_row {
    const char* setting_name;
    int edit_id;
    bool settings::*show;   // null for the row without a box
    int check_id;           // 0 for it
};

class CMessagesPage : public COptionsPage {
public:
    CMessagesPage(UINT template_id, UINT caption_id, std::span<const message_row> rows, settings* copy,
                  bool* changed);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

protected:
    void hand_over() override;

private:
    void OnShowClicked(const message_row& row);

    std::span<const message_row> rows_;
    std::vector<CString> texts_;
    std::vector<int> shows_;
    bool initialising_ = true;
};

class CMessagesPage1 : public CMessagesPage {
public:
    CMessagesPage1(settings* copy, bool* changed);
};

class CMessagesPage2 : public CMessagesPage {
public:
    CMessagesPage2(settings* copy, bool* changed);
};
