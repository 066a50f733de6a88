/*
 * Looks up the theme functions at run time and wraps each in a call that reports failure by a null
 * or false result. The first call of get() loads the library and fills the function pointers,
 * which do not change afterwards. open() gives an owning handle whose deleter comes back through
 * get() to close it, and the other calls borrow that handle.
 */
#include "vellix/visual_styles.h"

#include "vellix/theme_frame.h"

#include <vssym32.h>

namespace vellix {
namespace {

template <typename Function>
Function function(HMODULE library, const char* name)
{
    // Through the generic function pointer type, which converts to any other.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

} // namespace

const visual_styles& visual_styles::get()
{
    // A local static is initialised on first use, once even if several threads arrive together.
    static const visual_styles styles;
    return styles;
}

visual_styles::visual_styles()
{
    const HMODULE library = LoadLibraryA(visual_styles_library);
    // The pointers keep their null initial values, which the wrappers test before each use.
    if (!library) return;
    open_ = function<open_theme_data>(library, "OpenThemeData");
    close_ = function<close_theme_data>(library, "CloseThemeData");
    colour_ = function<get_theme_color>(library, "GetThemeColor");
    draw_background_ = function<draw_theme_background>(library, "DrawThemeBackground");
    part_size_ = function<get_theme_part_size>(library, "GetThemePartSize");
    margins_ = function<get_theme_margins>(library, "GetThemeMargins");
    // Without a way to close what it opens, nothing is opened.
    if (!close_) open_ = nullptr;
}

// unique_ptr does not call this for a null handle, and a handle exists only if open_ was kept,
// which requires close_ to be present.
void visual_styles::theme_closer::operator()(theme_handle theme) const noexcept
{
    get().close_(theme);
}

visual_styles::theme visual_styles::open(HWND window, const wchar_t* class_list) const
{
    return theme(open_ ? open_(window, class_list) : nullptr);
}

bool visual_styles::colour(theme_handle theme, int part, int state, int property, COLORREF& colour) const
{
    // Read into a local so that the caller's colour, often a preset fallback, is untouched on
    // failure.
    COLORREF read = 0;
    if (!colour_ || FAILED(colour_(theme, part, state, property, &read))) return false;
    colour = read;
    return true;
}

bool visual_styles::draw_background(theme_handle theme, HDC dc, int part, int state, const RECT& area) const
{
    return draw_background_ && SUCCEEDED(draw_background_(theme, dc, part, state, &area, nullptr));
}

bool visual_styles::part_size(theme_handle theme, HDC dc, int part, int state, SIZE& size) const
{
    return part_size_ && SUCCEEDED(part_size_(theme, dc, part, state, nullptr, TS_DRAW, &size));
}

bool visual_styles::content_margins(theme_handle theme, HDC dc, int part, int state, const RECT& area,
                                    MARGINS& margins) const
{
    // The library is given a copy, so the caller's area stays as it was.
    RECT within = area;
    return margins_ && SUCCEEDED(margins_(theme, dc, part, state, TMT_CONTENTMARGINS, &within, &margins));
}

} // namespace vellix
