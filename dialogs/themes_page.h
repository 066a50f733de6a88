#pragma once
// CThemesPage: the options sheet's page of themes. The user picks the current
// theme, creates, edits and deletes themes, and sees a short conversation drawn
// in the current theme with the alignment and paragraph spacing of the sheet's
// copy of the options.
//
// The page works on a copy of the application's themes, taken when the page is
// built, and observes the copy; the application's themes change only when the
// sheet applies, which also rewrites themes.xml and raises the sheet's changed
// flag. Cancelling the sheet drops the copy.

#include <windows.h>

#include "appearance/background_image_cache.h"
#include "appearance/theme_manager.h"
#include "dialogs/text_view_wnd.h"
#include "framework/combo_box.h"
#include "framework/gdi_objects.h"
#include "framework/property_sheet.h"

struct settings;

class CThemesPage : public CPropertyPageEx, public theme_observer {
public:
    // options: the sheet's working copy (read only); changed: the sheet's flag.
    CThemesPage(const settings* options, bool* changed);
    ~CThemesPage() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnSetActive() override;
    BOOL OnApply() override;

    // Draws the sample again from scratch.
    void RefreshSample();

    const theme_manager& theme_copy() const { return copy_; }

    void theme_added(const theme& t) override;
    void theme_changed(const theme& t) override;
    void theme_removed(const theme& t) override;
    void current_theme_changed(const theme& t) override;

protected:
    void OnNew();
    void OnEdit();
    void OnDelete();
    void OnSelectionChange();
    void OnSampleFocus();
    LRESULT OnCtlColorEdit(WPARAM dc, LPARAM control);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    // The item that stands for t, searched from the last; CB_ERR when none does.
    int find_item(const theme& t) const;
    void append_sample_text();

    CComboBox theme_list_;
    CTextViewWnd sample_{false};
    const settings* options_;
    bool* changed_;
    theme_manager copy_;
    CFont sample_font_;
    background_image sample_image_;
    fw::unique_gdi<HBRUSH> sample_brush_;
};
