#pragma once
// The pixels a report list draws, and a way to have it draw every row itself:
// for comparing the rows a painter draws with the list's own.

#include <windows.h>
#include <commctrl.h>

#include <vector>

namespace app_test {

// The list's client area as WM_PRINTCLIENT draws it.
inline std::vector<DWORD> list_pixels(HWND list)
{
    RECT client{};
    GetClientRect(list, &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ original = SelectObject(dc, bitmap);
    SendMessageW(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    GdiFlush();
    const auto* first = static_cast<const DWORD*>(bits);
    std::vector<DWORD> pixels(first, first + static_cast<std::size_t>(client.right) * client.bottom);
    SelectObject(dc, original);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

// How many pixels differ between two pictures of one size.
inline std::size_t pixels_differing(const std::vector<DWORD>& a, const std::vector<DWORD>& b)
{
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) differing += a[i] != b[i] ? 1 : 0;
    return differing;
}

// While it lives, the list's parent answers its custom drawing with the
// default: the list draws every row itself.
class rows_drawn_by_the_list {
public:
    explicit rows_drawn_by_the_list(HWND list) : parent_(GetParent(list)) { SetWindowSubclass(parent_, &answer, 3, 0); }
    ~rows_drawn_by_the_list() { RemoveWindowSubclass(parent_, &answer, 3); }
    rows_drawn_by_the_list(const rows_drawn_by_the_list&) = delete;
    rows_drawn_by_the_list& operator=(const rows_drawn_by_the_list&) = delete;

private:
    static LRESULT CALLBACK answer(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR)
    {
        if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lparam)->code == NM_CUSTOMDRAW) return CDRF_DODEFAULT;
        return DefSubclassProc(window, message, wparam, lparam);
    }

    HWND parent_;
};

}  // namespace app_test
