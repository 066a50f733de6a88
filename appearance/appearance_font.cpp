/*
 * Translates an appearance and a set of style bits into a LOGFONTW, the one-argument overload
 * taking the bits from the normal category.
 */
#include "appearance/appearance_font.h"

#include "appearance/font_face.h"

LOGFONTW appearance_font(const appearance& look, std::int32_t style)
{
    LOGFONTW font{};
    font.lfHeight = look.font_height;
    copy_font_face(look.font_face, font.lfFaceName);
    font.lfCharSet = look.font_charset;
    // Each bit is tested alone: style 5 (1 + 4) gives bold and underlined, not italic.
    font.lfWeight = (style & font_style_bold) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = (style & font_style_italic) ? TRUE : FALSE;
    font.lfUnderline = (style & font_style_underline) ? TRUE : FALSE;
    return font;
}

LOGFONTW appearance_font(const appearance& look)
{
    return appearance_font(look, look.category_styles[category_normal].font_style);
}
