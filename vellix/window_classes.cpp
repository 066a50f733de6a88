#include "vellix/window_classes.h"

#include "vellix/vellix.h"
#include "vellix/window_proc.h"

namespace vellix {
namespace {

// Global, so the program's dialog templates can name the classes; no cursor,
// since the control sets its own on WM_SETCURSOR; the background brush is never
// used, as WM_ERASEBKGND erases nothing and WM_PAINT covers the update area.
constexpr UINT class_style = CS_GLOBALCLASS | CS_PARENTDC | CS_DBLCLKS;

HBRUSH window_colour_brush()
{
    return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
}

} // namespace

void register_window_classes(HINSTANCE module)
{
    WNDCLASSEXA narrow{};
    narrow.cbSize = sizeof narrow;
    narrow.style = class_style;
    narrow.lpfnWndProc = narrow_window_proc;
    narrow.hInstance = module;
    narrow.hbrBackground = window_colour_brush();
    narrow.lpszClassName = vx_class_name;
    RegisterClassExA(&narrow);

    WNDCLASSEXW wide{};
    wide.cbSize = sizeof wide;
    wide.style = class_style;
    wide.lpfnWndProc = wide_window_proc;
    wide.hInstance = module;
    wide.hbrBackground = window_colour_brush();
    wide.lpszClassName = vx_class_name_w;
    RegisterClassExW(&wide);
}

void unregister_window_classes(HINSTANCE module)
{
    UnregisterClassA(vx_class_name, module);
    UnregisterClassW(vx_class_name_w, module);
}

} // namespace vellix
