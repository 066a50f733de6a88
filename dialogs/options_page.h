#pragma once
// COptionsPage: what every page of the options sheet shares. A page edits the
// sheet's copy of the options (given by pointer, with the sheet's changed
// flag); its Apply puts the copy in force, saves it, hands the page's values to
// the running program and sets the changed flag, after which the sheet has
// every view apply the options again.

#include <windows.h>

#include <initializer_list>

#include "framework/property_sheet.h"

class dialog_shell;
struct settings;

class COptionsPage : public CPropertyPageEx {
public:
    COptionsPage(UINT template_id, UINT caption_id, settings* copy, bool* changed);

    // The copy in force and saved; then hand_over(); then the changed flag.
    BOOL OnApply() override;

protected:
    // The page's values to the running program, after the options were saved.
    virtual void hand_over() {}

    settings& copy() const { return *copy_; }
    static dialog_shell& shell();

    // The controls of these ids enabled or disabled.
    void enable_controls(std::initializer_list<int> ids, bool enable) const;
    bool is_checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }

private:
    settings* copy_;
    bool* changed_;
};

// The options the running program keeps up to date itself while the sheet is
// open (the main window's placement, the bars and panes, ...): no page edits
// them, so every Apply takes them from the live record and not from the copy
// made when the sheet opened.
void refresh_unedited_options(settings& copy, const settings& live);
