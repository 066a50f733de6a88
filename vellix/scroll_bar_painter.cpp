#include "vellix/scroll_bar_painter.h"

#include "vellix/gdi_handles.h"

#include <vssym32.h>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vellix {
namespace {

struct arrow_key {
    int width = 0;
    int length = 0;
    int state = 0;

    friend bool operator==(const arrow_key&, const arrow_key&) = default;
};

// Arrow buttons as the theme draws them, one image per size and state, each
// kept selected into a memory device context of its own for copying.
class arrow_images {
public:
    // Null when the image cannot be made; the caller draws the arrow itself.
    HDC find_or_render(theme_handle theme, HDC like, const arrow_key& key)
    {
        for (const std::unique_ptr<image>& kept : images_)
            if (kept->key == key) return kept->dc.get();
        std::unique_ptr<image> made = render(theme, like, key);
        if (!made) return nullptr;
        images_.push_back(std::move(made));
        return images_.back()->dc.get();
    }

    void clear() { images_.clear(); }
    std::size_t size() const { return images_.size(); }

private:
    struct image {
        image(const arrow_key& size_and_state, unique_memory_dc memory, unique_gdi_object<HBITMAP> pixels)
            : key(size_and_state), dc(std::move(memory)), bitmap(std::move(pixels)),
              previous(SelectObject(dc.get(), bitmap.get()))
        {
        }
        image(const image&) = delete;
        image& operator=(const image&) = delete;
        ~image() { SelectObject(dc.get(), previous); }

        arrow_key key;
        unique_memory_dc dc;
        unique_gdi_object<HBITMAP> bitmap;
        HGDIOBJ previous;
    };

    static std::unique_ptr<image> render(theme_handle theme, HDC like, const arrow_key& key)
    {
        unique_memory_dc memory(CreateCompatibleDC(like));
        unique_gdi_object<HBITMAP> bitmap(CreateCompatibleBitmap(like, key.width, key.length));
        if (!memory || !bitmap) return nullptr;
        auto made = std::make_unique<image>(key, std::move(memory), std::move(bitmap));
        if (!visual_styles::get().draw_background(theme, made->dc.get(), SBP_ARROWBTN, key.state,
                                                  RECT{0, 0, key.width, key.length}))
            return nullptr;
        return made;
    }

    std::vector<std::unique_ptr<image>> images_;
};

arrow_images& shared_arrow_images()
{
    static arrow_images images;
    return images;
}

void draw_arrow(theme_handle theme, HDC dc, int state, const RECT& area)
{
    const arrow_key key{area.right - area.left, area.bottom - area.top, state};
    if (key.width <= 0 || key.length <= 0) return;
    if (const HDC image = shared_arrow_images().find_or_render(theme, dc, key))
        BitBlt(dc, area.left, area.top, key.width, key.length, image, 0, 0, SRCCOPY);
    else
        visual_styles::get().draw_background(theme, dc, SBP_ARROWBTN, state, area);
}

// The length of each arrow button as the system lays the bar out: full on a
// bar that has room for a few pixels of track between them, else what each
// gets of the length less those pixels.
int arrow_length(int bar_length)
{
    constexpr int least_track = 4;
    const int full = GetSystemMetrics(SM_CYVSCROLL);
    if (bar_length > least_track + 2 * full) return full;
    return bar_length > least_track ? (bar_length - least_track) / 2 : 0;
}

// The scroll-bar theme of each window the control draws a bar for, opened
// once: each opening asks the window system, and a bar is drawn per line.
class window_themes {
public:
    theme_handle of(HWND window)
    {
        const auto [kept, made] = themes_.try_emplace(window);
        if (made) kept->second = visual_styles::get().open(window, L"SCROLLBAR");
        return kept->second.get();
    }
    void forget(HWND window) { themes_.erase(window); }

private:
    std::unordered_map<HWND, visual_styles::theme> themes_;
};

window_themes& shared_window_themes()
{
    static window_themes themes;
    return themes;
}

} // namespace

void forget_scroll_bar_theme(HWND window)
{
    shared_window_themes().forget(window);
}

std::optional<vertical_bar_drawing> vertical_bar_drawing::prepare(HWND window)
{
    if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) return std::nullopt;
    // A disabled window's bar shows disabled arrows.
    if (!IsWindowEnabled(window) || GetCapture() == window) return std::nullopt;
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    if (!GetScrollBarInfo(window, OBJID_VSCROLL, &info)) return std::nullopt;
    // The bar as a whole, then its parts: a page area may be invisible, with
    // the thumb at an end of the track.
    constexpr DWORD not_drawn = STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
    constexpr DWORD not_normal = STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_PRESSED | STATE_SYSTEM_HOTTRACKED;
    if (info.rgstate[0] & not_drawn) return std::nullopt;
    for (const DWORD state : info.rgstate)
        if (state & not_normal) return std::nullopt;
    RECT frame{};
    if (!GetWindowRect(window, &frame)) return std::nullopt;
    const theme_handle theme = shared_window_themes().of(window);
    if (!theme) return std::nullopt;
    RECT bar = info.rcScrollBar;
    OffsetRect(&bar, -frame.left, -frame.top);
    // The bar's own figure for its arrows is not to be trusted everywhere; the
    // thumb's place is.
    return vertical_bar_drawing(theme, bar, arrow_length(bar.bottom - bar.top), info.xyThumbTop,
                                info.xyThumbBottom);
}

vertical_bar_drawing::vertical_bar_drawing(theme_handle theme, RECT bar, int arrow, int thumb_top, int thumb_bottom)
    : theme_(theme), bar_(bar), arrow_(arrow), thumb_top_(thumb_top), thumb_bottom_(thumb_bottom)
{
}

void vertical_bar_drawing::draw(HDC dc) const
{
    const visual_styles& styles = visual_styles::get();
    const theme_handle theme = theme_;
    const LONG top = bar_.top;
    draw_arrow(theme, dc, ABS_UPNORMAL, RECT{bar_.left, top, bar_.right, top + arrow_});
    draw_arrow(theme, dc, ABS_DOWNNORMAL, RECT{bar_.left, bar_.bottom - arrow_, bar_.right, bar_.bottom});

    const LONG track_bottom = bar_.bottom - arrow_;
    if (thumb_bottom_ <= thumb_top_) {
        styles.draw_background(theme, dc, SBP_LOWERTRACKVERT, SCRBS_NORMAL,
                               RECT{bar_.left, top + arrow_, bar_.right, track_bottom});
        return;
    }
    styles.draw_background(theme, dc, SBP_UPPERTRACKVERT, SCRBS_NORMAL,
                           RECT{bar_.left, top + arrow_, bar_.right, top + thumb_top_});
    const RECT thumb{bar_.left, top + thumb_top_, bar_.right, top + thumb_bottom_};
    styles.draw_background(theme, dc, SBP_THUMBBTNVERT, SCRBS_NORMAL, thumb);
    SIZE gripper{};
    MARGINS margins{};
    if (styles.part_size(theme, dc, SBP_GRIPPERVERT, SCRBS_NORMAL, gripper) &&
        styles.content_margins(theme, dc, SBP_THUMBBTNVERT, SCRBS_NORMAL, thumb, margins) &&
        gripper.cy <= thumb_bottom_ - thumb_top_ - margins.cyTopHeight - margins.cyBottomHeight)
        styles.draw_background(theme, dc, SBP_GRIPPERVERT, SCRBS_NORMAL, thumb);
    styles.draw_background(theme, dc, SBP_LOWERTRACKVERT, SCRBS_NORMAL,
                           RECT{bar_.left, top + thumb_bottom_, bar_.right, track_bottom});
}

void prepare_scroll_bar_images(HWND window)
{
    const theme_handle theme = shared_window_themes().of(window);
    if (!theme) return;
    const window_dc dc(window, window_dc::area::whole_window);
    if (!dc.get()) return;
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    const int length = GetSystemMetrics(SM_CYVSCROLL);
    for (const int state : {ABS_UPNORMAL, ABS_DOWNNORMAL})
        shared_arrow_images().find_or_render(theme, dc.get(), arrow_key{width, length, state});
}

void forget_scroll_bar_images()
{
    shared_arrow_images().clear();
}

std::size_t kept_scroll_bar_images()
{
    return shared_arrow_images().size();
}

} // namespace vellix
