/*
 * Gives the tests owned windows, a parent that records what its children send, and pixel copies of
 * what a window shows. A recording_parent hands its own address to CreateWindowExW; window_proc
 * stores it with the window and passes later messages to handle(), which fills the lists that
 * tests read. Controls are made and filled through templates that pick the narrow or wide API by
 * character type. A capture redraws the window first, unless the test asks for it as it is. Window
 * classes are registered once per process, on first use.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace vellix_test {

vellix_library::vellix_library() : module_(LoadLibraryW(L"Vellix.dll"))
{
    // A constructor cannot use ASSERT, which returns from the function, so the failure is only
    // recorded. Tests that cannot go on without the library check the object themselves.
    if (!module_) ADD_FAILURE() << "Vellix.dll did not load, error " << GetLastError();
}

vellix_library::~vellix_library()
{
    if (module_) FreeLibrary(module_);
}

unique_window& unique_window::operator=(unique_window&& other) noexcept
{
    // Without this check, assigning a window to itself would destroy it in reset() and then keep
    // null.
    if (this != &other) {
        reset();
        window_ = other.release();
    }
    return *this;
}

HWND unique_window::release()
{
    return std::exchange(window_, nullptr);
}

void unique_window::reset()
{
    // The member is cleared before DestroyWindow runs, because that call sends messages at once
    // and code they reach must not find the dying handle here.
    if (window_) DestroyWindow(std::exchange(window_, nullptr));
}

namespace {

constexpr wchar_t parent_class[] = L"VellixTestParent";

void register_parent_class(WNDPROC procedure)
{
    // The static initialiser runs once, so only the procedure of the first call is registered.
    // Registering the same class name again would fail.
    static const bool registered = [procedure] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        // Windows takes a system colour in place of a brush when it is given as its index plus 1.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = parent_class;
        return RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
}

} // namespace

recording_parent::recording_parent(int width, int height)
{
    register_parent_class(&recording_parent::window_proc);
    // Messages arrive before this call returns, so window_proc sets window_ itself and does not
    // wait for this assignment.
    window_ = CreateWindowExW(0, parent_class, L"Vellix test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width,
                              height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    EXPECT_NE(window_, nullptr);
}

recording_parent::~recording_parent()
{
    // window_ is already null if the window was destroyed earlier, because window_proc clears it
    // on WM_NCDESTROY.
    if (window_) DestroyWindow(window_);
    if (background_) DeleteObject(background_);
}

void recording_parent::set_background(COLORREF colour)
{
    // The parent owns the brush that it returns for WM_CTLCOLOREDIT, so the old one is deleted
    // when a new colour replaces it.
    if (background_) DeleteObject(background_);
    background_ = CreateSolidBrush(colour);
}

void recording_parent::set_text_colour(COLORREF colour)
{
    has_text_colour_ = true;
    text_colour_ = colour;
}

void recording_parent::set_reaction(std::function<void(UINT, WPARAM, LPARAM)> reaction)
{
    reaction_ = std::move(reaction);
}

int recording_parent::count(UINT message) const
{
    return static_cast<int>(std::count(messages_.begin(), messages_.end(), message));
}

// Forgets only what was recorded. The reaction, the background and the text colour stay in force.
void recording_parent::clear()
{
    messages_.clear();
    commands_.clear();
    notifications_.clear();
    colour_requests_ = 0;
}

LRESULT CALLBACK recording_parent::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<recording_parent*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // A message that comes before WM_NCCREATE finds no object stored yet and gets the default
    // handling, unrecorded.
    if (!self) return DefWindowProcW(window, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
        self->window_ = nullptr;
        // Cuts the link to the object, so a message that still comes after this one cannot reach a
        // recording_parent that may be gone.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // While CreateWindowExW is still running, handle() already needs the handle for
    // DefWindowProcW.
    if (!self->window_) self->window_ = window;
    return self->handle(message, wparam, lparam);
}

LRESULT recording_parent::handle(UINT message, WPARAM wparam, LPARAM lparam)
{
    // Recorded before the reaction runs, so a reaction that counts messages includes the current
    // one. Commands and notifications are added only after it.
    messages_.push_back(message);
    if (reaction_) {
        // A copy: the reaction may replace itself.
        const auto reaction = reaction_;
        reaction(message, wparam, lparam);
    }
    switch (message) {
    case WM_COMMAND:
        // For a control's WM_COMMAND, the low word of wparam is its id, the high word the
        // notification code, and lparam its window.
        commands_.push_back({LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam)});
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        recorded_notification note{wparam, {}};
        note.click.hdr = *header;
        // Only the click codes are read as a whole vx_click. For other codes just the header is
        // copied, since the sender's structure may be no longer than that.
        if (header->code == NM_CLICK || header->code == NM_DBLCLK)
            note.click = *reinterpret_cast<const vx_click*>(lparam);
        notifications_.push_back(note);
        return 0;
    }
    case WM_CTLCOLOREDIT: {
        ++colour_requests_;
        // The default handling comes first because it sets the colours of the device context.
        // Called after SetTextColor, it could undo the test's colour.
        const LRESULT system = DefWindowProcW(window_, message, wparam, lparam);
        if (has_text_colour_) SetTextColor(reinterpret_cast<HDC>(wparam), text_colour_);
        return background_ ? reinterpret_cast<LRESULT>(background_) : system;
    }
    default:
        return DefWindowProcW(window_, message, wparam, lparam);
    }
}

namespace {

template <typename CharT>
unique_window create_control(HWND parent, const CharT* text, const control_options& options)
{
    const RECT& r = options.bounds;
    // For a child window the menu argument of CreateWindowEx carries the control's id.
    const auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(options.id));
    HWND window = nullptr;
    if constexpr (std::is_same_v<CharT, char>) {
        window = CreateWindowExA(options.ex_style, vx_class_name, text, options.style, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, parent, menu, GetModuleHandleW(nullptr), nullptr);
    } else {
        window = CreateWindowExW(options.ex_style, vx_class_name_w, text, options.style, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, parent, menu, GetModuleHandleW(nullptr), nullptr);
    }
    EXPECT_NE(window, nullptr) << "creating a Vellix window failed, error " << GetLastError();
    return unique_window(window);
}

template <typename CharT>
LRESULT append(HWND control, std::basic_string_view<CharT> text, const std::vector<text_style_run>& runs)
{
    // The structure and the text it points to need to live only during the call, because
    // SendMessage returns after the control has handled the message. The length is passed along,
    // so the text needs no terminator.
    const basic_vx_paragraph<CharT> paragraph{text.data(), static_cast<std::int32_t>(text.size()),
                                              runs.empty() ? nullptr : runs.data(),
                                              static_cast<std::int32_t>(runs.size())};
    const auto lparam = reinterpret_cast<LPARAM>(&paragraph);
    if constexpr (std::is_same_v<CharT, char>)
        return SendMessageA(control, VXM_APPENDPARAGRAPH, 0, lparam);
    else
        return SendMessageW(control, VXM_APPENDPARAGRAPH, 0, lparam);
}

} // namespace

unique_window create_vellix(HWND parent, const char* text, const control_options& options)
{
    return create_control(parent, text, options);
}

unique_window create_vellix(HWND parent, const wchar_t* text, const control_options& options)
{
    return create_control(parent, text, options);
}

unique_window default_procedure_window(HWND parent, DWORD style, DWORD ex_style, RECT bounds)
{
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = L"VellixTestDefaultProcedure";
        return RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return unique_window(CreateWindowExW(ex_style, L"VellixTestDefaultProcedure", L"", style, bounds.left, bounds.top,
                                         bounds.right - bounds.left, bounds.bottom - bounds.top, parent, nullptr,
                                         GetModuleHandleW(nullptr), nullptr));
}

LRESULT append_paragraph(HWND control, std::wstring_view text, const std::vector<text_style_run>& runs)
{
    return append(control, text, runs);
}

LRESULT append_paragraph(HWND control, std::string_view text, const std::vector<text_style_run>& runs)
{
    return append(control, text, runs);
}

LRESULT append_line(HWND control, std::wstring_view text, const std::vector<text_style_run>& runs)
{
    // The joined string is a temporary that lives until the end of this full expression, so the
    // view of it stays valid while the message is handled.
    return append_paragraph(control, std::wstring(text) + L"\r\n", runs);
}

LRESULT append_line(HWND control, std::string_view text, const std::vector<text_style_run>& runs)
{
    return append_paragraph(control, std::string(text) + "\r\n", runs);
}

void pump_messages()
{
    MSG message;
    // A null window takes the messages of all windows of this thread. The loop ends when the queue
    // is empty and never waits.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

pixel_capture::pixel_capture(int width, int height, POINT client_origin, std::vector<std::uint32_t> pixels)
    : width_(width), height_(height), client_origin_(client_origin), pixels_(std::move(pixels))
{
}

COLORREF pixel_capture::at(int x, int y) const
{
    // A coordinate outside the capture is reported and answered with CLR_INVALID, so that a wrong
    // test does not read past the vector.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") lies outside the " << width_ << " x " << height_
                      << " capture";
        return CLR_INVALID;
    }
    // The DIB stores a pixel as 0x00RRGGBB, while a COLORREF has red in the low byte. The pixel
    // 0x00112233 becomes RGB(0x11, 0x22, 0x33), which is 0x00332211.
    const std::uint32_t p = pixels_[static_cast<std::size_t>(y) * width_ + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

pixel_capture capture(HWND window)
{
    // RDW_UPDATENOW paints before the call returns, and RDW_FRAME includes the frame, so the copy
    // that follows shows the finished window.
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return capture_as_is(window);
}

pixel_capture capture_as_is(HWND window)
{
    RECT bounds{};
    GetWindowRect(window, &bounds);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    POINT client_origin{0, 0};
    ClientToScreen(window, &client_origin);
    // Turns the client corner from screen coordinates into a position within the capture. With the
    // window at (10, 10) and its client area at (12, 13), the result is (2, 3).
    client_origin.x -= bounds.left;
    client_origin.y -= bounds.top;

    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    // The window's device context covers the frame and scroll bars too, where the client one would
    // leave them out.
    HDC source = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib && bits) {
        const HGDIOBJ previous = SelectObject(memory, dib);
        BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
        // GDI may hold drawing calls back in a batch. The flush completes the BitBlt before the
        // bits are read directly.
        GdiFlush();
        // Rows of 32-bit pixels need no padding, so the whole image can be copied in one piece.
        std::memcpy(pixels.data(), bits, pixels.size() * sizeof(std::uint32_t));
        // A bitmap cannot be deleted while it is selected into a device context, so it is taken
        // out before DeleteObject below.
        SelectObject(memory, previous);
    } else {
        // The capture is still returned at its full size, with all pixels 0, so later comparisons
        // read black and stay in range.
        ADD_FAILURE() << "no DIB section for the capture";
    }
    if (dib) DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(window, source);
    return pixel_capture(width, height, client_origin, std::move(pixels));
}

} // namespace vellix_test
