#pragma once
// CFormatPage: how chat text is encoded and laid out (the program-wide
// defaults each window's own options override).

#include <windows.h>

#include <cstdint>

#include "dialogs/options_page.h"

class CFormatPage : public COptionsPage {
public:
    CFormatPage(settings* copy, bool* changed);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

protected:
    void hand_over() override;

    void OnEncodingChange();
    void OnAlignmentChange();
    void OnColoursChange();
    void OnSpacingBeforeChange();
    void OnSpacingAfterChange();
    void OnSameStyleClicked();
    void OnBufferSizeChange() { SetModified(TRUE); }

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    // The list's selection into the copy's field; no selection leaves the field.
    void take_selection(int id, std::int32_t& field);

    int same_style_no_space_;
    UINT buffer_size_;
};
