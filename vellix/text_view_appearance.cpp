// The control's font, outline, shadow, paragraph spacing and background image.
#include "vellix/text_view.h"

#include <cstring>
#include <string>

namespace vellix {
namespace {

// The wait cursor for the length of a slow step, then the cursor it replaced.
class wait_cursor {
public:
    // SetCursor returns the cursor it replaces, so the one call both shows the wait cursor and
    // saves what the destructor puts back.
    wait_cursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    // A copy would put the saved cursor back a second time, at a moment of its own.
    wait_cursor(const wait_cursor&) = delete;
    wait_cursor& operator=(const wait_cursor&) = delete;
    ~wait_cursor() { SetCursor(previous_); }

private:
    HCURSOR previous_;
};

} // namespace

template <typename CharT>
void text_view<CharT>::acquire_fonts()
{
    // The flag pairs one acquisition with one release, however often either method is called.
    if (fonts_held) return;
    acquire_font_variants(shared_font_cache<CharT>(), current_font_key());
    // Set last: if the acquisition throws, the flag stays 0 and release_fonts gives back nothing.
    fonts_held = 1;
}

template <typename CharT>
void text_view<CharT>::release_fonts()
{
    if (!fonts_held) return;
    fonts_held = 0;
    // The variants are given back under the key the members hold now, so those members must not
    // change while fonts are held unless the old key's fonts are dealt with first, as set_font
    // does.
    release_font_variants(shared_font_cache<CharT>(), current_font_key());
}

template <typename CharT>
void text_view<CharT>::set_font(HFONT font, bool redraw)
{
    LOGFONTA description{};
    // A null handle, a handle of another kind or a failed read returns here, before any member has
    // changed.
    if (!font || GetObjectType(font) != OBJ_FONT || GetObjectA(font, sizeof description, &description) == 0) return;
    // The length is bounded at LF_FACESIZE - 1, so a name that fills its field without a
    // terminator is not read past its end.
    font_key next{std::string(description.lfFaceName, strnlen(description.lfFaceName, LF_FACESIZE - 1)),
                  description.lfHeight, description.lfCharSet};

    // Outside WM_CREATE .. WM_DESTROY the key is only stored. The new variants
    // are taken before the old ones are given back, so setting the font a
    // window already has keeps its fonts instead of making them anew.
    if (fonts_held) {
        // Lives only for this block, so the previous cursor is back before the layout starts.
        const wait_cursor waiting;
        font_cache<CharT>& cache = shared_font_cache<CharT>();
        acquire_font_variants(cache, next);
        // current_font_key() still names the old font here because the members are overwritten
        // only below; moving those assignments up would set aside the new variants instead.
        set_aside_font_variants(cache, current_font_key());
    }
    face_name = std::move(next.face);
    font_height = next.height;
    charset = next.charset;
    // The style is kept outside the key, as bits: a bold underlined font gives 1 | 4 = 5. The
    // weight counts as bold only when it equals FW_BOLD.
    base_font_style = (description.lfWeight == FW_BOLD ? 1 : 0) | (description.lfItalic ? 2 : 0) |
                      (description.lfUnderline ? 4 : 0);
    relayout();
    if (redraw)
        invalidate();
    else
        refresh_scroll_bar();
}

template <typename CharT>
HFONT text_view<CharT>::get_font() const
{
    // The mask keeps only the bits that number a variant. A key the cache does not hold gives a
    // null font.
    const auto* found = shared_font_cache<CharT>().find(current_font_key(), base_font_style & font_variant_mask);
    return found ? found->font() : nullptr;
}

template <typename CharT>
font_lookup<CharT> text_view<CharT>::fonts() const
{
    return font_lookup<CharT>(shared_font_cache<CharT>(), current_font_key(),
                              static_cast<std::uint32_t>(base_font_style));
}

template <typename CharT>
void text_view<CharT>::set_background_image(const vx_background& background)
{
    background_bitmap = background.bitmap;
    background_placement = background.placement;
    {
        // The window's device context serves only as the model for the memory one, and the block
        // gives it up as soon as that exists.
        const window_dc screen(hwnd);
        background_dc.reset(CreateCompatibleDC(screen.get()));
    }
    BITMAP size{};
    // Anything that is not a readable bitmap gets the size 0 by 0, so the dimensions of an earlier
    // image never stay behind with the new handle.
    if (!background_bitmap || GetObjectType(background_bitmap) != OBJ_BITMAP ||
        GetObjectA(background_bitmap, sizeof size, &size) == 0)
        size = BITMAP{};
    background_width = size.bmWidth;
    background_height = size.bmHeight;
    // The image changes no line, so a repaint is enough and nothing is laid out again.
    invalidate();
}

template <typename CharT>
void text_view<CharT>::set_outline(const vx_effect& effect)
{
    // Stored before the relayout, which can run again from inside itself when the scroll bar comes
    // or goes and must find the new value each time.
    outline = effect;
    relayout();
    refresh_cursor();
    invalidate();
}

template <typename CharT>
void text_view<CharT>::set_shadow(const vx_effect& effect)
{
    shadow = effect;
    relayout();
    invalidate();
}

template <typename CharT>
void text_view<CharT>::set_paragraph_spacing(const vx_paragraph_spacing& value)
{
    spacing = value;
    relayout();
    invalidate();
}

// The bodies are in this source file, so each public member is instantiated here for both
// character types. A new one needs its own pair of lines, or calls from other files do not link.
template void text_view<char>::acquire_fonts();
template void text_view<wchar_t>::acquire_fonts();
template void text_view<char>::release_fonts();
template void text_view<wchar_t>::release_fonts();
template void text_view<char>::set_font(HFONT, bool);
template void text_view<wchar_t>::set_font(HFONT, bool);
template HFONT text_view<char>::get_font() const;
template HFONT text_view<wchar_t>::get_font() const;
template font_lookup<char> text_view<char>::fonts() const;
template font_lookup<wchar_t> text_view<wchar_t>::fonts() const;
template void text_view<char>::set_background_image(const vx_background&);
template void text_view<wchar_t>::set_background_image(const vx_background&);
template void text_view<char>::set_outline(const vx_effect&);
template void text_view<wchar_t>::set_outline(const vx_effect&);
template void text_view<char>::set_shadow(const vx_effect&);
template void text_view<wchar_t>::set_shadow(const vx_effect&);
template void text_view<char>::set_paragraph_spacing(const vx_paragraph_spacing&);
template void text_view<wchar_t>::set_paragraph_spacing(const vx_paragraph_spacing&);

} // namespace vellix
