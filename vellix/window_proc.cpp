/*
 * Turns the messages of a window into calls on the text view kept for it, and leaves the rest to
 * DefWindowProcA. A message enters through narrow_window_proc or wide_window_proc, which fix the
 * character type; vellix_window_proc then adds the exception barrier, and dispatch unpacks wparam
 * and lparam and calls the view. The view is created at WM_NCCREATE, dropped at WM_NCDESTROY and
 * looked up by window handle in between. The two registries are shared state for the process, one
 * for each character type.
 */
#include "vellix/window_proc.h"

#include "vellix/scroll_bar_painter.h"
#include "vellix/theme_frame.h"
#include "vellix/vellix.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vellix {
namespace {

text_view_registry<char> narrow_registry;
text_view_registry<wchar_t> wide_registry;

} // namespace

// The unnamed namespace is closed first because these specializations belong to the template
// declared in vellix, and other source files link to them.
template <>
text_view_registry<char>& registry_for<char>()
{
    return narrow_registry;
}

template <>
text_view_registry<wchar_t>& registry_for<wchar_t>()
{
    return wide_registry;
}

namespace {

// The record a message points to, or null. The records come from another
// module: a message without its record does nothing and gives its fixed result.
template <typename Record, typename Parameter>
const Record* record_of(Parameter parameter)
{
    // Parameter is WPARAM or LPARAM, since the word messages carry their point in wparam. Zero
    // becomes null; a nonzero value is used as an address as it stands.
    return reinterpret_cast<const Record*>(parameter);
}

POINT point_of(LPARAM lparam)
{
    // The casts to short keep the sign. With the mouse captured, the pointer can be left of or
    // above the client area: an lparam of 0x0005FFFE gives (-2, 5), where plain LOWORD would give
    // x = 65534.
    return POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
}

template <typename CharT>
LRESULT dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    using view_type = text_view<CharT>;
    text_view_registry<CharT>& registry = registry_for<CharT>();

    // Every handled message finds its control, creating a default one when
    // the window has none yet, and holds it for the length of the handler.
    const auto handle = [&](auto&& handler) -> LRESULT {
        const auto lease = registry.find_or_create(window);
        return handler(*lease);
    };
    // The same for a message whose result is fixed.
    const auto answer = [&](LRESULT result, auto&& handler) {
        // The handler's own return value is dropped. If it throws, result is not returned either,
        // and vellix_window_proc answers 0.
        return handle([&](view_type& view) {
            handler(view);
            return result;
        });
    };

    // A mouse message over the frame goes on to the default procedure, which
    // may draw the scroll bar out of the control's sight.
    const auto over_frame = [&](auto&& handler) {
        return handle([&](view_type& view) {
            handler(view);
            // For a button press on the scroll bar this call runs the system's own tracking loop,
            // which sends WM_VSCROLL to the same window. So dispatch is entered again while the
            // outer lease is still held, and the view may have scrolled by the time the call
            // returns.
            const LRESULT result = DefWindowProcA(window, message, wparam, lparam);
            view.after_frame_mouse_message();
            return result;
        });
    };

    switch (message) {
    case WM_NCCREATE: {
        // A handle can be reused; its new window starts from the defaults.
        const auto lease = registry.create_fresh(window);
        lease->hwnd = window;
        // A nonzero answer lets creation go on. If create_fresh throws, the 0 from
        // vellix_window_proc makes the creation of the window fail.
        return TRUE;
    }
    case WM_NCDESTROY:
        forget_scroll_bar_theme(window);
        // This is the last message a window gets. Erasing earlier, say at WM_DESTROY, would let a
        // later message bring back a default control through find_or_create.
        registry.erase(window);
        return 0;
    case WM_CREATE:
        return answer(0, [&](view_type& view) {
            const auto& creation = *reinterpret_cast<const typename view_type::create_struct*>(lparam);
            view.on_create(creation);
            // The style asked for: the control's first, empty range has just
            // taken the bar away until a text of two lines brings it back.
            if (creation.style & WS_VSCROLL) prepare_scroll_bar_images(window);
        });
    case WM_DESTROY:
        return answer(0, [](view_type& view) { view.on_destroy(); });
    case WM_SIZE:
        return answer(0, [&](view_type& view) { view.on_size(LOWORD(lparam), HIWORD(lparam)); });
    case WM_SETFOCUS:
        return answer(0, [](view_type& view) { view.on_set_focus(); });
    case WM_KILLFOCUS:
        return answer(0, [](view_type& view) { view.on_kill_focus(); });
    case WM_SETTEXT:
        return answer(TRUE, [&](view_type& view) { view.set_text(reinterpret_cast<const CharT*>(lparam)); });
    case WM_GETTEXTLENGTH:
        return handle([](view_type& view) { return static_cast<LRESULT>(view.text_length()); });
    case WM_PAINT:
        return answer(0, [](view_type& view) { view.paint(); });
    case WM_ERASEBKGND:
        // Nonzero tells the system that the background is dealt with, so it isn't filled before
        // WM_PAINT and doesn't flicker.
        return answer(1, [](view_type&) {});
    case WM_SETCURSOR:
        // A parent that chose the cursor may have chosen another one.
        if (DefWindowProcA(window, message, wparam, lparam))
            return answer(TRUE, [](view_type& view) { view.forget_cursor(); });
        return handle([&](view_type& view) {
            return LRESULT{view.on_set_cursor(reinterpret_cast<HWND>(wparam), LOWORD(lparam))};
        });
    case WM_SETFONT:
        // The result of handle is ignored here; the message's answer comes from the default
        // procedure, which runs after the view has taken the font.
        handle([&](view_type& view) {
            view.set_font(reinterpret_cast<HFONT>(wparam), lparam != 0);
            return LRESULT{0};
        });
        return DefWindowProcA(window, message, wparam, lparam);
    case WM_GETFONT:
        return handle([](view_type& view) { return reinterpret_cast<LRESULT>(view.get_font()); });
    case WM_NCPAINT:
        return handle([&](view_type& view) {
            // wparam can be 1 instead of a region handle, meaning the whole frame, so code that
            // receives region must test for that before using it as a region.
            const HRGN region = reinterpret_cast<HRGN>(wparam);
            // Over the frame the system may show the bar hot or pressed.
            const LRESULT result = paint_frame(window, region, !view.mouse_over_frame);
            view.on_frame_painted(region);
            return result;
        });
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_DPICHANGED:
        // Both caches are emptied before the default procedure runs, so a repaint it causes can't
        // pick up old images. No control is looked up, so these messages don't create one.
        forget_scroll_bar_theme(window);
        forget_scroll_bar_images();
        return DefWindowProcA(window, message, wparam, lparam);
    case EM_GETSEL:
        return handle([&](view_type& view) {
            return view.get_selection(reinterpret_cast<DWORD*>(wparam), reinterpret_cast<DWORD*>(lparam));
        });
    case EM_SETSEL:
        return answer(0, [&](view_type& view) {
            // Narrowing to int keeps -1 intact, whether a caller passes it as 0xFFFFFFFF or
            // sign-extended to 64 bits.
            view.set_selection(static_cast<int>(wparam), static_cast<int>(lparam));
        });
    case WM_KEYDOWN:
        return answer(0, [&](view_type& view) { view.on_key_down(static_cast<UINT>(wparam)); });
    case WM_TIMER:
        return answer(0, [&](view_type& view) { view.on_timer(wparam); });
    case WM_CAPTURECHANGED:
        return answer(0, [&](view_type& view) { view.on_capture_changed(reinterpret_cast<HWND>(lparam)); });
    case WM_VSCROLL:
        // The high word holds just 16 bits of the thumb position: 70000 arrives as 4464.
        return answer(0, [&](view_type& view) { view.vertical_scroll(LOWORD(wparam), HIWORD(wparam)); });
    case WM_MOUSEMOVE:
        return answer(0, [&](view_type& view) { view.on_mouse_move(point_of(lparam)); });
    case WM_MOUSELEAVE:
        return answer(0, [](view_type& view) { view.on_mouse_leave(); });
    case WM_NCMOUSEMOVE:
        return over_frame([](view_type& view) { view.on_frame_mouse_move(); });
    case WM_NCMOUSELEAVE:
        return over_frame([](view_type& view) { view.on_frame_mouse_leave(); });
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
        // The empty handler still matters, because over_frame calls after_frame_mouse_message once
        // the default procedure is done.
        return over_frame([](view_type&) {});
    case WM_LBUTTONDOWN:
        return answer(0, [&](view_type& view) { view.on_left_button_down(point_of(lparam)); });
    case WM_LBUTTONUP:
        return answer(0, [&](view_type& view) { view.on_left_button_up(point_of(lparam)); });
    case WM_LBUTTONDBLCLK:
        return answer(0, [&](view_type& view) { view.on_left_button_double_click(point_of(lparam)); });
    case WM_RBUTTONDOWN:
        // The press stops here, but WM_RBUTTONUP falls to the default procedure, which turns it
        // into WM_CONTEXTMENU.
        return answer(0, [](view_type&) {});
    case WM_MOUSEWHEEL:
        // The wheel distance is signed: a high word of 0xFF88 becomes -120, one notch towards the
        // user.
        return answer(0, [&](view_type& view) { view.on_mouse_wheel(static_cast<short>(HIWORD(wparam))); });
    case WM_COPY:
        return answer(0, [](view_type& view) { view.copy(); });
    case VXM_APPENDPARAGRAPH:
        return answer(1, [&](view_type& view) {
            if (const auto* added = record_of<typename view_type::paragraph>(lparam)) view.append_paragraph(*added);
        });
    case VXM_APPENDPARAGRAPHS:
        return handle([&](view_type& view) -> LRESULT {
            const auto* added = record_of<typename view_type::marked_paragraph>(lparam);
            // Read as signed, so a wparam of -1 is refused below instead of becoming an enormous
            // span. A valid call with 3 records answers 3.
            const auto count = static_cast<INT_PTR>(wparam);
            if (!added || count <= 0) return 0;
            view.append_paragraphs(std::span(added, static_cast<std::size_t>(count)));
            return count;
        });
    case VXM_SETBACKGROUNDIMAGE:
        return answer(0, [&](view_type& view) {
            // This record, like those for effects and spacing, doesn't depend on CharT, so both
            // classes take the same layout.
            if (const auto* background = record_of<vx_background>(lparam)) view.set_background_image(*background);
        });
    case VXM_SETOUTLINE:
        return answer(0, [&](view_type& view) {
            if (const auto* effect = record_of<vx_effect>(lparam)) view.set_outline(*effect);
        });
    case VXM_SETSHADOW:
        return answer(0, [&](view_type& view) {
            if (const auto* effect = record_of<vx_effect>(lparam)) view.set_shadow(*effect);
        });
    case VXM_SETPARAGRAPHSPACING:
        return answer(0, [&](view_type& view) {
            if (const auto* spacing = record_of<vx_paragraph_spacing>(lparam)) view.set_paragraph_spacing(*spacing);
        });
    case VXM_GETWORDATPOINT:
        return handle([&](view_type& view) -> LRESULT {
            const auto* point = record_of<POINT>(wparam);
            const auto* request = record_of<typename view_type::word_request>(lparam);
            return point && request ? view.word_at_point(*point, *request) : 0;
        });
    case VXM_GETWORDLENGTH:
        return handle([&](view_type& view) -> LRESULT {
            const auto* point = record_of<POINT>(wparam);
            // Unlike VXM_GETWORDATPOINT, the request may be null here; just the point is required.
            return point ? view.word_length(*point, record_of<typename view_type::word_request>(lparam)) : 0;
        });
    case VXM_GETPARAGRAPHCOUNT:
        return handle([](view_type& view) { return static_cast<LRESULT>(view.paragraph_count()); });
    case VXM_REMOVEPARAGRAPHS:
        return answer(0, [&](view_type& view) {
            view.remove_paragraphs(static_cast<std::uint32_t>(wparam), static_cast<std::uint32_t>(lparam));
        });
    case VXM_SETMARKER:
        return answer(0, [&](view_type& view) { view.set_marker(static_cast<std::int32_t>(wparam)); });
    case VXM_SCROLLTOMARKER:
        return answer(0, [&](view_type& view) { view.scroll_to_marker(static_cast<std::int32_t>(wparam)); });
    default:
        // No lease is taken, so an unhandled message doesn't create a control.
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

} // namespace

template <typename CharT>
LRESULT vellix_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // An exception must not unwind into the system code that called the procedure, and leaving a
    // noexcept function would end the process.
    try {
        return dispatch<CharT>(window, message, wparam, lparam);
    } catch (...) {
        return 0;
    }
}

// The template body is visible in this source file alone, so both versions are instantiated here
// for other files to link against.
template LRESULT vellix_window_proc<char>(HWND, UINT, WPARAM, LPARAM) noexcept;
template LRESULT vellix_window_proc<wchar_t>(HWND, UINT, WPARAM, LPARAM) noexcept;

// The template has no CALLBACK convention, which a registered window procedure needs; this wrapper
// and the next supply it.
LRESULT CALLBACK narrow_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return vellix_window_proc<char>(window, message, wparam, lparam);
}

LRESULT CALLBACK wide_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return vellix_window_proc<wchar_t>(window, message, wparam, lparam);
}

} // namespace vellix
