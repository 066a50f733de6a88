// Painting of the client area: the parent's brush, the background image and
// the lines, composed in the shared off-screen buffer and copied to the
// window a band at a time; and the drawing of the lines, which also serves the
// point test.
#include "vellix/text_view.h"

#include "vellix/background_placement.h"
#include "vellix/line_painter.h"
#include "vellix/offscreen_buffer.h"

#include <algorithm>
#include <type_traits>

namespace vellix {
namespace {

RECT to_rect(const paint_rect& r)
{
    return RECT{r.left, r.top, r.right, r.bottom};
}

// The painter's output into a device context.
template <typename CharT>
class gdi_device {
public:
    using font_type = font_cache_entry<CharT>;

    explicit gdi_device(HDC dc) : dc_(dc) {}

    void select_font(font_type& font)
    {
        const HFONT handle = font.font();
        if (!handle || handle == selected_) return;
        SelectObject(dc_, handle);
        selected_ = handle;
    }

    // A font without metrics (one that could not be made) is output unplaced.
    static bool places_characters(font_type& font) { return font.font() != nullptr; }

    void fill(const paint_rect& area, std::uint32_t colour)
    {
        const RECT rect = to_rect(area);
        SetDCBrushColor(dc_, colour);
        FillRect(dc_, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    }

    // One call for a run of single-unit glyphs: each glyph starts where the
    // advances before it put it, as a call per character would place it.
    void text_out(std::int32_t x, std::int32_t y, std::uint32_t colour, const CharT* units, std::size_t count,
                  const std::int32_t* advances)
    {
        if (colour != text_colour_) {
            SetTextColor(dc_, colour);
            text_colour_ = colour;
        }
        if (!advances || !has_surrogate_pair(units, count)) {
            static_assert(std::is_same_v<std::int32_t, INT>);
            output(x, y, units, count, advances);
            return;
        }
        for (std::size_t i = 0; i < count;) {
            const std::size_t glyph_units = surrogate_pair_at(units, count, i) ? 2 : 1;
            output(x, y, units + i, glyph_units, nullptr);
            x += advances[i];
            i += glyph_units;
        }
    }

private:
    static bool surrogate_pair_at(const CharT* units, std::size_t count, std::size_t i)
    {
        if constexpr (measures_surrogate_pairs<CharT>)
            return i + 1 < count && is_high_surrogate(units[i]) && is_low_surrogate(units[i + 1]);
        else
            return false;
    }

    static bool has_surrogate_pair(const CharT* units, std::size_t count)
    {
        for (std::size_t i = 0; i + 1 < count; ++i)
            if (surrogate_pair_at(units, count, i)) return true;
        return false;
    }

    void output(std::int32_t x, std::int32_t y, const CharT* units, std::size_t count, const INT* advances)
    {
        if constexpr (std::is_same_v<CharT, char>)
            ExtTextOutA(dc_, x, y, 0, nullptr, units, static_cast<UINT>(count), advances);
        else
            ExtTextOutW(dc_, x, y, 0, nullptr, units, static_cast<UINT>(count), advances);
    }

    HDC dc_;
    HFONT selected_ = nullptr;
    std::uint32_t text_colour_ = CLR_INVALID;
};

// A device that is never drawn to: a point test draws nothing.
template <typename CharT>
struct no_device {
    using font_type = font_cache_entry<CharT>;

    void select_font(font_type&) {}
    static bool places_characters(font_type& font) { return font.font() != nullptr; }
    void fill(const paint_rect&, std::uint32_t) {}
    void text_out(std::int32_t, std::int32_t, std::uint32_t, const CharT*, std::size_t, const std::int32_t*) {}
};

// Selects an object into a device context for the length of a scope.
class selected_object {
public:
    selected_object(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
    selected_object(const selected_object&) = delete;
    selected_object& operator=(const selected_object&) = delete;
    ~selected_object()
    {
        if (previous_) SelectObject(dc_, previous_);
    }

    explicit operator bool() const { return previous_ != nullptr; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

void fill_with(HDC dc, const RECT& area, HBRUSH brush)
{
    if (brush) FillRect(dc, &area, brush);
}

} // namespace

template <typename CharT>
void text_view<CharT>::paint()
{
    offscreen_buffer& buffer = shared_offscreen_buffer();
    buffer.ensure_size(hwnd, band_size(client_width, client_height));
    PAINTSTRUCT ps{};
    // The frame is drawn only when the bar would not look as it does now;
    // BeginPaint sends the WM_NCPAINT.
    // A paint of a part alone (new lines) draws the bar by itself rather than
    // have the whole window painted again with the frame; each time, as the
    // system's whole pixels may move where the thumb's half pixels do not.
    if (part_pending && !repaint_pending)
        draw_scroll_bar();
    else if (!frame_pending && current_thumb() != drawn_thumb)
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    // BeginPaint validates all that is due; whatever changes from here on
    // invalidates again.
    repaint_pending = 0;
    frame_pending = 0;
    part_pending = 0;
    const HDC screen = BeginPaint(hwnd, &ps);
    if (!screen) {
        EndPaint(hwnd, &ps);
        return;
    }
    // EndPaint must follow BeginPaint whatever a step below throws.
    struct end_paint {
        HWND window;
        PAINTSTRUCT* paint;
        ~end_paint() { EndPaint(window, paint); }
    } const ending{hwnd, &ps};

    const RECT area = ps.rcPaint;
    IntersectClipRect(screen, area.left, area.top, area.right, area.bottom);
    const HWND parent = GetParent(hwnd);
    const HDC dc = buffer.dc();
    if (!dc) {
        const auto brush = reinterpret_cast<HBRUSH>(
            SendMessageA(parent, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(screen), reinterpret_cast<LPARAM>(hwnd)));
        fill_with(screen, area, brush);
        return;
    }

    SelectClipRgn(dc, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    const auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(parent, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    if (!still_current()) return;
    LOGBRUSH brush_description{};
    plain_background = !background_bitmap && brush && GetObjectW(brush, sizeof brush_description, &brush_description) &&
                       brush_description.lbStyle == BS_SOLID;

    const background_layout image =
        background_bitmap && background_dc
            ? place_background(background_placement, client_width, client_height, background_width, background_height)
            : background_layout{};
    // Band after band of the update rectangle, each composed in the buffer as
    // the window's own rows (its top row the buffer's first) and copied whole.
    const LONG band_height = std::max<LONG>(1, buffer.height());
    for (LONG top = area.top; top < area.bottom; top += band_height) {
        const RECT band{area.left, top, area.right, std::min<LONG>(area.bottom, top + band_height)};
        SetViewportOrgEx(dc, 0, -top, nullptr);
        // Patterns line up with the window's rows, not with the buffer's.
        SetBrushOrgEx(dc, 0, -top, nullptr);
        paint_band(dc, band, brush, image);
        SelectClipRgn(dc, nullptr);
        BitBlt(screen, band.left, band.top, band.right - band.left, band.bottom - band.top, dc, band.left, band.top,
               SRCCOPY);
    }
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetBrushOrgEx(dc, 0, 0, nullptr);
}

template <typename CharT>
void text_view<CharT>::paint_band(HDC dc, const RECT& area, HBRUSH brush, const background_layout& image)
{
    SelectClipRgn(dc, nullptr);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    if (image.fill) fill_with(dc, area, brush);
    if (image.image != background_layout::drawing::none) {
        const selected_object bitmap(background_dc.get(), background_bitmap);
        // An image that cannot be selected (the sender deleted it, or another
        // context holds it) shows the brush, not what another control left here.
        if (!bitmap && !image.fill) fill_with(dc, area, brush);
        if (bitmap) {
            const HDC source = background_dc.get();
            switch (image.image) {
            case background_layout::drawing::unscaled:
                BitBlt(dc, image.x, image.y, image.width, image.height, source, 0, 0, SRCCOPY);
                break;
            case background_layout::drawing::tiled: {
                const tile_span tiles =
                    tiles_meeting({area.left, area.top, area.right, area.bottom}, client_width, client_height,
                                  background_width, background_height);
                for (std::int32_t column = tiles.first_column; column < tiles.end_column; ++column)
                    for (std::int32_t row = tiles.first_row; row < tiles.end_row; ++row)
                        BitBlt(dc, column * background_width, row * background_height, background_width,
                               background_height, source, 0, 0, SRCCOPY);
                break;
            }
            case background_layout::drawing::scaled:
                SetStretchBltMode(dc, HALFTONE);
                SetBrushOrgEx(dc, 0, -area.top, nullptr);
                StretchBlt(dc, image.x, image.y, image.width, image.height, source, 0, 0, background_width,
                           background_height, SRCCOPY);
                break;
            case background_layout::drawing::none: break;
            }
        }
    }

    // The background reaches the client edges; the text stays inside the margins.
    SelectClipRgn(dc, nullptr);
    IntersectClipRect(dc, std::max<LONG>(area.left, margin), std::max<LONG>(area.top, margin),
                      std::min<LONG>(area.right, client_width - margin),
                      std::min<LONG>(area.bottom, client_height - margin));
    draw_lines(dc, area);
}

template <typename CharT>
void text_view<CharT>::draw_lines(HDC dc, const RECT& area)
{
    if (lines.empty()) return;
    paint_settings settings;
    settings.view = geometry();
    settings.placement = vertical_placement();
    settings.outline = outline.enabled != 0;
    settings.outline_colour = outline.colour;
    settings.shadow = shadow.enabled != 0;
    settings.shadow_colour = shadow.colour;
    settings.selection_start = selection_start.index;
    settings.selection_end = selection_end.index;
    font_lookup<CharT> lookup = fonts();
    const paint_rect update{area.left, area.top, area.right, area.bottom};
    const painted_text<CharT> content{text, styles, origin};

    if (hit_test_mode) {
        no_device<CharT> device;
        point_test<CharT> test{{hit_test_point.x, hit_test_point.y}, hit_test_result};
        line_painter<CharT, font_lookup<CharT>, no_device<CharT>>(content, lines, lookup, device, settings, draw_buffer,
                                                                  &test)
            .draw_lines(update);
        hit_test_result = test.hit;
        return;
    }

    // The selection shows in a control that never takes the focus, in one
    // that has it, and in an unfocused one that keeps it (in the inactive colours).
    const std::uint32_t style = settings.view.style;
    const bool tab_stop = (style & view_style::tab_stop) != 0;
    settings.selection.shown = !tab_stop || focused || (style & view_style::no_hide_selection);
    const bool inactive = tab_stop && !focused;
    settings.selection.background = GetSysColor(inactive ? COLOR_INACTIVECAPTION : COLOR_HIGHLIGHT);
    settings.selection.text = GetSysColor(inactive ? COLOR_INACTIVECAPTIONTEXT : COLOR_HIGHLIGHTTEXT);
    settings.default_text_colour = GetTextColor(dc);

    // The font that dc had goes back in, so no cached font stays selected
    // where its deletion would fail.
    const HGDIOBJ original_font = GetCurrentObject(dc, OBJ_FONT);
    {
        gdi_device<CharT> device(dc);
        line_painter<CharT, font_lookup<CharT>, gdi_device<CharT>>(content, lines, lookup, device, settings,
                                                                   draw_buffer)
            .draw_lines(update);
    }
    if (original_font) SelectObject(dc, original_font);
}

template <typename CharT>
view_geometry text_view<CharT>::geometry() const
{
    return {margin, client_width, client_height, static_cast<std::uint32_t>(window_style())};
}

template <typename CharT>
line_placement text_view<CharT>::vertical_placement() const
{
    if (lines.empty()) return {};
    const visible_page page = shown_page();
    return place_lines_vertically(lines, geometry(), page.first, page.height);
}

template void text_view<char>::paint();
template void text_view<wchar_t>::paint();
template void text_view<char>::draw_lines(HDC, const RECT&);
template void text_view<wchar_t>::draw_lines(HDC, const RECT&);
template view_geometry text_view<char>::geometry() const;
template view_geometry text_view<wchar_t>::geometry() const;
template line_placement text_view<char>::vertical_placement() const;
template line_placement text_view<wchar_t>::vertical_placement() const;

} // namespace vellix
