// How a chat view applies the window's options and look to its controls.

#include <string>

#include "app/quillmere_app.h"
#include "app/quillmere_view.h"
#include "framework/desktop_controls.h"
#include "framework/module_state.h"
#include "res/app_ids.h"
#include "vellix/vellix.h"

namespace {

int text_height(HFONT font, bool ansi)
{
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    if (ansi)
        GetTextExtentPoint32A(dc, " ", 1, &size);
    else
        GetTextExtentPoint32W(dc, L" ", 1, &size);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return size.cy;
}

std::int32_t usable_spacing(std::int32_t code)
{
    return code >= 0 && code <= 4 ? code : 0;
}

}  // namespace

void CQuillmereView::ApplyWindowSettings()
{
    if (!target_) return;
    const bool input_had_focus = input.m_hWnd && ::GetFocus() == input.m_hWnd;
    const view_options wanted = effective_view_options(GetWindowSettings(), get_app()->settings);

    const bool ansi = is_ansi_encoding(wanted.encoding);
    const bool switch_controls = ansi != is_ansi_encoding(encoding_);
    encoding_ = wanted.encoding;
    if (switch_controls) {
        if (output.m_hWnd)
            replace_control(output, IDC_OUTPUT, vx_class_name, vx_class_name_w, output.GetStyle(), output.GetExStyle());
        enable_output();
        if (input.m_hWnd) replace_control(input, IDC_INPUT, "EDIT", L"EDIT", input.GetStyle(), input.GetExStyle());
    }
    options_ = wanted;

    const appearance& look = GetAppearance();
    take_background_image(look.background_image);
    // The controls let go of the old font before it is deleted.
    const CFont old_font = std::move(font_);
    make_font_and_brush(look);
    line_height_ = text_height(font_, ansi);

    for (const CWnd* control : {static_cast<const CWnd*>(&output), static_cast<const CWnd*>(&input),
                                static_cast<const CWnd*>(&member_list)})
        if (control->m_hWnd) control->SetFont(font_);
    if (member_list.m_hWnd) {
        member_list.SendMessage(LVM_SETBKCOLOR, 0, look.background_colour);
        member_list.SendMessage(LVM_SETTEXTBKCOLOR, 0, look.background_colour);
        member_list.SendMessage(LVM_SETTEXTCOLOR, 0, readable_text_colour(look));
    }
    apply_alignment(wanted.alignment);

    if (output.m_hWnd) {
        vx_background background{background_.get(), look.background_image_position};
        output.SendMessage(VXM_SETBACKGROUNDIMAGE, 0, reinterpret_cast<LPARAM>(&background));
        vx_effect outline{look.outline, look.outline_colour};
        output.SendMessage(VXM_SETOUTLINE, 0, reinterpret_cast<LPARAM>(&outline));
        vx_effect shadow{look.shadow, look.shadow_colour};
        output.SendMessage(VXM_SETSHADOW, 0, reinterpret_cast<LPARAM>(&shadow));
        vx_paragraph_spacing spacing{usable_spacing(wanted.spacing_before), usable_spacing(wanted.spacing_after),
                                     wanted.same_style_no_space};
        output.SendMessage(VXM_SETPARAGRAPHSPACING, 0, reinterpret_cast<LPARAM>(&spacing));
    }

    LayoutControls();
    Invalidate(TRUE);
    if (member_list.m_hWnd) member_list.Invalidate(TRUE);
    // The line may be a new window by now.
    if (input_had_focus && input.m_hWnd) input.SetFocus();
}

void CQuillmereView::take_background_image(const std::string& path)
{
    // The new image is taken before the old one is let go, so the same image
    // keeps its bitmap.
    background_ = background_images().acquire(path);
}

void CQuillmereView::make_font_and_brush(const appearance& look)
{
    background_brush_.reset(CreateSolidBrush(look.background_colour));
    const LOGFONTW request = chat_view_font(look);
    font_.CreateFontIndirect(&request);
}

void CQuillmereView::apply_alignment(alignment_mode alignment)
{
    const alignment_styles bits = alignment_style_bits(alignment);
    constexpr UINT frame_changed = SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    if (output.m_hWnd) {
        output.ModifyStyle(alignment_styles::output_style_mask, bits.output_style);
        output.ModifyStyleEx(alignment_styles::output_ex_style_mask, bits.output_ex_style, frame_changed);
    }
    if (input.m_hWnd) {
        const DWORD style = (input.GetStyle() & ~alignment_styles::input_style_mask) | bits.input_style;
        const DWORD ex_style = (input.GetExStyle() & ~alignment_styles::input_ex_style_mask) | bits.input_ex_style;
        // An edit control takes its alignment only when it is created.
        if (style != input.GetStyle() || ex_style != input.GetExStyle()) {
            replace_control(input, IDC_INPUT, "EDIT", L"EDIT", style, ex_style);
            input.SetFont(font_);
        }
    }
    if (member_list.m_hWnd)
        member_list.ModifyStyleEx(alignment_styles::member_list_ex_style_mask, bits.member_list_ex_style,
                                  frame_changed);
}

void CQuillmereView::replace_control(CWnd& wrapper, UINT id, const char* ansi_class, const wchar_t* wide_class,
                                     DWORD style, DWORD ex_style)
{
    const HWND old = wrapper.m_hWnd;
    const HWND before = ::GetWindow(old, GW_HWNDPREV);
    // What the user has typed stays; the output is filled again from the history.
    std::wstring text;
    if (&wrapper == &input) {
        text.resize(static_cast<std::size_t>(::GetWindowTextLengthW(old)) + 1);
        text.resize(static_cast<std::size_t>(::GetWindowTextW(old, text.data(), static_cast<int>(text.size()))));
    }
    // The control gets its own procedure back first, so that it sees its
    // WM_NCDESTROY and frees what it holds.
    wrapper.UnsubclassWindow();
    ::DestroyWindow(old);

    const auto menu = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id));
    const HWND made = is_ansi_encoding(encoding_)
                          ? CreateWindowExA(ex_style, ansi_class, "", style, 0, 0, 0, 0, m_hWnd, menu,
                                            AfxGetInstanceHandle(), nullptr)
                          : CreateWindowExW(ex_style, wide_class, L"", style, 0, 0, 0, 0, m_hWnd, menu,
                                            AfxGetInstanceHandle(), nullptr);
    if (!made) return;
    ::SetWindowPos(made, before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // An ANSI control stays one, whatever character set its class has: its
    // text messages then pass in the code page. The wrapper keeps the
    // procedure it replaces, so its class's slot is left alone.
    if (is_ansi_encoding(encoding_))
        subclass_window(made, &wrapper, nullptr);
    else
        wrapper.SubclassWindow(made);
    if (!text.empty()) ::SetWindowTextW(made, text.c_str());
}
