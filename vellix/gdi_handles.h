#pragma once
// Owners of the GDI and USER handles the control makes.

#include <windows.h>

#include <memory>
#include <type_traits>

namespace vellix {

struct gdi_object_deleter {
    void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};

// A pen, brush, bitmap, font or region that this code created.
template <typename Handle>
using unique_gdi_object = std::unique_ptr<std::remove_pointer_t<Handle>, gdi_object_deleter>;

struct memory_dc_deleter {
    void operator()(HDC dc) const noexcept { DeleteDC(dc); }
};

// A device context made with CreateCompatibleDC.
using unique_memory_dc = std::unique_ptr<std::remove_pointer_t<HDC>, memory_dc_deleter>;

// A window's device context, of the whole window or of its client area.
class window_dc {
public:
    enum class area { client, whole_window };

    explicit window_dc(HWND window, area which = area::client)
        : window_(window), dc_(which == area::client ? GetDC(window) : GetWindowDC(window))
    {
    }

    window_dc(const window_dc&) = delete;
    window_dc& operator=(const window_dc&) = delete;

    ~window_dc()
    {
        if (dc_) ReleaseDC(window_, dc_);
    }

    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

} // namespace vellix
