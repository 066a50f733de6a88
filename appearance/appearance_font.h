#pragma once
// The font request (LOGFONT) that an appearance makes in one font style: its
// face (cut to fit the field), height and character set; weight 700 with the
// bold bit and 400 without (the text view reads exactly 700 as bold), italic
// and underline from their bits; the inverse bit plays no part.

#include <windows.h>

#include <cstdint>

#include "appearance/appearance.h"

LOGFONTW appearance_font(const appearance& look, std::int32_t style);
// In the style of normal text: the font windows other than the text view show.
LOGFONTW appearance_font(const appearance& look);
