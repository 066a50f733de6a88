#pragma once
// The functions of the visual-styles library the control draws with, looked up
// once per process; the library is never unloaded. Every call fails softly
// when the library or one of its functions is missing.

#include <windows.h>

#include <uxtheme.h>

#include <memory>
#include <type_traits>

namespace vellix {

using theme_handle = HTHEME;

class visual_styles {
public:
    // The one instance of the process.
    static const visual_styles& get();

    struct theme_closer {
        void operator()(theme_handle theme) const noexcept;
    };
    // Theme data of a window for a class of controls, closed on destruction.
    using theme = std::unique_ptr<std::remove_pointer_t<theme_handle>, theme_closer>;

    // Null when the window draws without a theme or the library is missing.
    theme open(HWND window, const wchar_t* class_list) const;

    bool colour(theme_handle theme, int part, int state, int property, COLORREF& colour) const;
    bool draw_background(theme_handle theme, HDC dc, int part, int state, const RECT& area) const;
    bool part_size(theme_handle theme, HDC dc, int part, int state, SIZE& size) const;
    bool content_margins(theme_handle theme, HDC dc, int part, int state, const RECT& area, MARGINS& margins) const;

private:
    visual_styles();

    // The library's own signatures; the functions are looked up, never linked.
    using open_theme_data = decltype(&::OpenThemeData);
    using close_theme_data = decltype(&::CloseThemeData);
    using get_theme_color = decltype(&::GetThemeColor);
    using draw_theme_background = decltype(&::DrawThemeBackground);
    using get_theme_part_size = decltype(&::GetThemePartSize);
    using get_theme_margins = decltype(&::GetThemeMargins);

    open_theme_data open_ = nullptr;
    close_theme_data close_ = nullptr;
    get_theme_color colour_ = nullptr;
    draw_theme_background draw_background_ = nullptr;
    get_theme_part_size part_size_ = nullptr;
    get_theme_margins margins_ = nullptr;
};

} // namespace vellix
