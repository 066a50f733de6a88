#pragma once
// A recording parent with "VellixW" controls in a monospaced font whose cell
// size is measured here, so that points can be named by column and line.

#include "harness.h"

#include "vellix/gdi_handles.h"
#include "vellix/window_proc.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

namespace vellix_test {

class view_fixture : public ::testing::Test {
protected:
    using view_type = vellix::text_view<wchar_t>;

    view_fixture()
    {
        const HDC dc = GetDC(nullptr);
        const HGDIOBJ previous = SelectObject(dc, mono.get());
        INT width = 0;
        GetCharWidth32W(dc, L'x', L'x', &width);
        SIZE size{};
        GetTextExtentPoint32W(dc, L" ", 1, &size);
        SelectObject(dc, previous);
        ReleaseDC(nullptr, dc);
        advance = width;
        height = size.cy;
    }

    // A control at (x, y) of the parent's client area.
    unique_window create(int width, int height_, DWORD style = 0, int x = 0, int y = 0)
    {
        return create(L"", width, height_, style, x, y);
    }
    unique_window create(const wchar_t* text, int width, int height_, DWORD style = 0, int x = 0, int y = 0)
    {
        control_options options;
        options.style = WS_CHILD | WS_VISIBLE | style;
        options.bounds = {x, y, x + width, y + height_};
        unique_window window = create_vellix(parent.hwnd(), text, options);
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(mono.get()), FALSE);
        return window;
    }

    // A control whose text area holds `lines` whole lines.
    int height_for(int lines) const { return 2 * 2 + lines * height; }

    static view_type& view_of(HWND window) { return *vellix::registry_for<wchar_t>().find(window); }

    // The middle of the cell of character `column` on line `line` from the top.
    POINT cell(int column, int line) const
    {
        return {2 + column * advance + advance / 2, 2 + line * height + height / 2};
    }

    static SCROLLINFO scroll_of(HWND window)
    {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(window, SB_VERT, &info);
        return info;
    }

    static int position_of(HWND window) { return scroll_of(window).nPos; }
    static int bottom_of(const SCROLLINFO& info) { return info.nMax - static_cast<int>(info.nPage) + 1; }
    static int bottom_of(HWND window) { return bottom_of(scroll_of(window)); }

    // EM_GETSEL's result with the two values it stores.
    struct selection {
        LRESULT result;
        DWORD start;
        DWORD end;
    };
    static selection selection_of(HWND window)
    {
        selection s{0, 0xDEADBEEF, 0xDEADBEEF};
        s.result = SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&s.start), reinterpret_cast<LPARAM>(&s.end));
        return s;
    }

    // The word under the point as the program asks for it: its length, then
    // the word into a buffer of exactly that size.
    static std::wstring word_at(HWND window, POINT point, const wchar_t* word_chars = nullptr)
    {
        vx_word_request request{word_chars, nullptr, 0};
        const auto length = static_cast<std::uint32_t>(SendMessageW(
            window, VXM_GETWORDLENGTH, reinterpret_cast<WPARAM>(&point), reinterpret_cast<LPARAM>(&request)));
        if (length == 0) return {};
        std::wstring word(length, L'?');
        request.buffer = word.data();
        request.buffer_size = length;
        const LRESULT written = SendMessageW(window, VXM_GETWORDATPOINT, reinterpret_cast<WPARAM>(&point),
                                             reinterpret_cast<LPARAM>(&request));
        EXPECT_EQ(written, static_cast<LRESULT>(length));
        return word;
    }

    recording_parent parent{640, 480};
    vellix::unique_gdi_object<HFONT> mono{CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0,
                                                      0, 0, 0, L"DejaVu Sans Mono")};
    int advance = 0;
    int height = 0;
};

} // namespace vellix_test
