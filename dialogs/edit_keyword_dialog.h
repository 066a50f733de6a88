#pragma once
// CEditKeywordDialog: one highlight keyword (its text, whether it is enabled
// and matched as a whole word, its colours and font style, and a sound), with
// a preview of a match in the current theme's look: the keyword as a paragraph
// of its own between two of sample words. The caller reads the result with
// GetKeyword after IDOK and changes the keyword list itself.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "appearance/appearance.h"
#include "appearance/background_image_cache.h"
#include "dialogs/dialog_base.h"
#include "framework/basic_controls.h"
#include "framework/cstring.h"
#include "framework/gdi_objects.h"
#include "services/keyword_list.h"

class CDataExchange;

class CEditKeywordDialog : public CDialogBase {
public:
    // entry: the stored keyword to edit, or null for a new one, which starts
    // in the theme's background colour on its complement.
    CEditKeywordDialog(keyword_list& list, const keyword_entry* entry, CWnd* parent);

    void GetKeyword(keyword_entry& out) const { out = record_; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnKeywordChange();
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT type);
    void OnForegroundColour();
    void OnBackgroundColour();
    void OnStyle();
    void OnBrowseSound();
    void OnPlaySound();

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    struct brush_deleter {
        void operator()(HBRUSH brush) const { DeleteObject(brush); }
    };

    void refresh_preview() const;
    void enable_sound_path() const;
    void choose_colour(std::uint32_t& colour);

    CButton sound_check_;
    int enabled_check_ = 0;
    CString keyword_text_;
    int sound_check_value_ = 0;
    CString sound_file_text_;
    int whole_word_check_ = 0;
    keyword_list& list_;
    bool new_;
    keyword_entry record_;
    std::string keyword_before_;
    appearance look_;  // the current theme's, when the dialog was made
    CFont preview_font_;
    shared_bitmap background_;
    std::unique_ptr<std::remove_pointer_t<HBRUSH>, brush_deleter> background_brush_;
};
