#pragma once
// CEditAppearanceDialog: edits one theme's look (font, outline, shadow, the
// colour and font style of every message category, the outline, shadow and
// background colours, the background image and its position). Mode 0 is the
// Edit Theme form, which also edits the name; any other mode is the Edit
// Appearance form of a window's own look, which leaves the name alone.
//
// Every change shows at once on thirteen swatches, small text view controls
// drawing their label in the colours, fonts, effects and background being
// edited. A left click on a swatch chooses its colour, a right click on a
// category's swatch its font style. After IDOK, m_theme holds the result.

#include <windows.h>

#include <array>
#include <cstdint>

#include "appearance/background_image_cache.h"
#include "appearance/theme.h"
#include "dialogs/dialog_base.h"
#include "dialogs/text_view_wnd.h"
#include "framework/combo_box.h"
#include "framework/cstring.h"
#include "framework/gdi_objects.h"

class CEditAppearanceDialog : public CDialogBase {
public:
    static constexpr int edit_theme = 0;
    static constexpr int edit_appearance = 1;

    // A new theme gets the caption "New Theme".
    CEditAppearanceDialog(int mode, bool is_existing, const theme& edited, CWnd* parent);

    theme m_theme;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // What a swatch stands for: its colour, and for the categories their style.
    static constexpr int swatch_count = 13;
    enum swatch_role : int { role_outline = text_category_count, role_shadow, role_background };
    // The swatches' control ids, in the order of the swatches.
    static const std::array<int, swatch_count> swatch_ids;
    // The category (0 to 9) or role of a swatch, by index.
    static const std::array<int, swatch_count> swatch_roles;

protected:
    void OnChooseFont();
    void OnOutlineClicked();
    void OnShadowClicked();
    void OnPositionChanged();
    void OnBrowse();
    void OnImagePathChanged();
    void OnSwatchFocus(UINT id);
    LRESULT OnCtlColorEdit(WPARAM dc, LPARAM control);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    // The swatches take the focus on a right press too: that is how the
    // dialog hears of the press.
    class swatch_wnd : public CTextViewWnd {
    public:
        swatch_wnd() : CTextViewWnd(true) {}
    };
    void UpdateSwatches();
    // By the style bits 1, 2 and 4.
    std::array<CFont, 8> make_fonts() const;
    void move_focus_away() const;
    void choose_colour(int role);
    void choose_style(int category);
    colour_ref& colour_of(int role);
    // The colour and the style a swatch's label is drawn in.
    colour_ref label_colour(int role) const;
    std::int32_t label_style(int role) const;
    void load_image();

    CComboBox position_combo_;
    CString image_path_;
    int outline_check_ = 0;
    int shadow_check_ = 0;
    std::array<swatch_wnd, swatch_count> swatches_;
    CString name_;
    int mode_;
    bool existing_;
    fw::unique_gdi<HBRUSH> background_brush_;
    // By the style bits 1, 2 and 4.
    std::array<CFont, 8> fonts_;
    shared_bitmap background_bitmap_;
    // The image path's edit reports changes only once the swatches exist.
    bool initialised_ = false;
};
