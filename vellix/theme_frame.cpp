#include "vellix/theme_frame.h"

#include "vellix/gdi_handles.h"

namespace vellix {
namespace {

using theme_handle = HANDLE;

// The three functions of the visual-styles library the frame needs, looked up
// once per process; the library is never unloaded.
class visual_styles {
public:
    visual_styles()
    {
        const HMODULE library = LoadLibraryA(visual_styles_library);
        if (!library) return;
        open_ = function<open_theme_data>(library, "OpenThemeData");
        close_ = function<close_theme_data>(library, "CloseThemeData");
        colour_ = function<get_theme_color>(library, "GetThemeColor");
    }

    // The border colour of a normal edit control in the window's theme.
    bool edit_border_colour(HWND window, COLORREF& colour) const
    {
        if (!open_ || !close_ || !colour_) return false;
        const theme_handle theme = open_(window, L"EDIT");
        if (!theme) return false;
        constexpr int background_with_border = 5;
        constexpr int normal_state = 1;
        constexpr int border_colour_property = 3801;
        COLORREF read = 0;
        const bool found = SUCCEEDED(colour_(theme, background_with_border, normal_state, border_colour_property, &read));
        close_(theme);
        if (found) colour = read;
        return found;
    }

private:
    using open_theme_data = theme_handle(WINAPI*)(HWND, LPCWSTR);
    using close_theme_data = HRESULT(WINAPI*)(theme_handle);
    using get_theme_color = HRESULT(WINAPI*)(theme_handle, int, int, int, COLORREF*);

    template <typename Function>
    static Function function(HMODULE library, const char* name)
    {
        // Through the generic function pointer type, which converts to any other.
        return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
    }

    open_theme_data open_ = nullptr;
    close_theme_data close_ = nullptr;
    get_theme_color colour_ = nullptr;
};

} // namespace

COLORREF theme_border_colour(HWND window)
{
    static const visual_styles styles;
    COLORREF colour = 0;
    return styles.edit_border_colour(window, colour) ? colour : GetSysColor(COLOR_WINDOWFRAME);
}

void paint_themed_frame(HWND window)
{
    RECT bounds;
    if (!GetWindowRect(window, &bounds)) return;
    RECT frame{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};

    const window_dc dc(window, window_dc::area::whole_window);
    if (!dc.get()) return;
    const unique_gdi_object<HBRUSH> border(CreateSolidBrush(theme_border_colour(window)));
    FrameRect(dc.get(), &frame, border.get());
    InflateRect(&frame, -1, -1);
    const unique_gdi_object<HBRUSH> ring(CreateSolidBrush(GetSysColor(COLOR_WINDOW)));
    FrameRect(dc.get(), &frame, ring.get());
}

} // namespace vellix
