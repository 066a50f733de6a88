/*
 * Puts the chat window's own options into its frame's system menu and carries out what is picked
 * there. build_window_menu inserts the popups, update_window_menu_checks marks the current choices
 * when a menu opens, and run_window_command changes the window's settings record and tells the
 * views. One table, window_commands, serves both marking and running, so the two agree on what an
 * id means. The popups stay the property of the loaded menu, so remove_window_menu has to take
 * them out before that menu or the frame's is destroyed.
 */
#include "app/window_menu.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <variant>

#include "app/quillmere_app.h"
#include "app/quillmere_doc.h"
#include "appearance/window_settings.h"
#include "framework/cstring.h"
#include "framework/frame_wnd.h"
#include "framework/menu.h"
#include "irc/chat_target.h"
#include "res/app_ids.h"

namespace {

// set: the window's own value; clear: the program's applies; edit: the
// window's own look in the appearance editor.
enum class window_action { set, clear, edit };

using number_field = option<std::int32_t> window_settings::*;
using switch_field = option<bool> window_settings::*;
using look_field = option<appearance> window_settings::*;

// One menu item: its command id, the settings field it concerns and what it does to that field.
struct window_command {
    UINT id;
    // The pointer to member names the field and, through the variant's alternative, its type, so
    // std::visit can reach numbers, switches and looks with one piece of code.
    std::variant<number_field, switch_field, look_field> field;
    window_action action;
    // Read for set rows alone and cast to the field's type: 1 becomes true in a switch and stays 1
    // in a number.
    std::int32_t value = 0;
};

constexpr auto set = window_action::set;
constexpr auto clear = window_action::clear;

// The size must equal the number of rows: a spare element would be a row with id 0 and a null
// member pointer. Ids are compared after their low four bits are cleared, so those bits must be
// zero in each id here.
const std::array<window_command, 38> window_commands{{
    {ID_WINDOW_ENCODING_ANSI, &window_settings::encoding, set, 0},
    {ID_WINDOW_ENCODING_UTF8, &window_settings::encoding, set, 1},
    {ID_WINDOW_ENCODING_DEFAULT, &window_settings::encoding, clear},
    {ID_WINDOW_ALIGN_DEFAULT, &window_settings::alignment, clear},
    {ID_WINDOW_ALIGN_LEFT, &window_settings::alignment, set, 0},
    {ID_WINDOW_ALIGN_RIGHT, &window_settings::alignment, set, 2},
    {ID_WINDOW_ALIGN_CENTRE, &window_settings::alignment, set, 1},
    {ID_WINDOW_ALIGN_JUSTIFY, &window_settings::alignment, set, 3},
    {ID_WINDOW_BEFORE_DEFAULT, &window_settings::paragraph_spacing_before, clear},
    {ID_WINDOW_BEFORE_NONE, &window_settings::paragraph_spacing_before, set, 0},
    {ID_WINDOW_BEFORE_HALF, &window_settings::paragraph_spacing_before, set, 1},
    {ID_WINDOW_BEFORE_ONE, &window_settings::paragraph_spacing_before, set, 2},
    {ID_WINDOW_BEFORE_ONE_HALF, &window_settings::paragraph_spacing_before, set, 3},
    {ID_WINDOW_BEFORE_TWO, &window_settings::paragraph_spacing_before, set, 4},
    {ID_WINDOW_AFTER_DEFAULT, &window_settings::paragraph_spacing_after, clear},
    {ID_WINDOW_AFTER_NONE, &window_settings::paragraph_spacing_after, set, 0},
    {ID_WINDOW_AFTER_HALF, &window_settings::paragraph_spacing_after, set, 1},
    {ID_WINDOW_AFTER_ONE, &window_settings::paragraph_spacing_after, set, 2},
    // The smaller id is the larger spacing, as the ids have always been.
    {ID_WINDOW_AFTER_TWO, &window_settings::paragraph_spacing_after, set, 4},
    {ID_WINDOW_AFTER_ONE_HALF, &window_settings::paragraph_spacing_after, set, 3},
    {ID_WINDOW_FORMAT_DEFAULT, &window_settings::formatting, clear},
    {ID_WINDOW_FORMAT_IGNORE, &window_settings::formatting, set, formatting_ignore},
    {ID_WINDOW_FORMAT_HIDE, &window_settings::formatting, set, formatting_strip},
    {ID_WINDOW_FORMAT_SHOW, &window_settings::formatting, set, formatting_display},
    {ID_WINDOW_SAME_STYLE_DEFAULT, &window_settings::paragraph_same_style_no_space, clear},
    {ID_WINDOW_SAME_STYLE_ON, &window_settings::paragraph_same_style_no_space, set, 1},
    {ID_WINDOW_SAME_STYLE_OFF, &window_settings::paragraph_same_style_no_space, set, 0},
    {ID_WINDOW_APPEARANCE_CUSTOM, &window_settings::display, window_action::edit},
    {ID_WINDOW_APPEARANCE_DEFAULT, &window_settings::display, clear},
    {ID_WINDOW_JOINS_YES, &window_settings::show_joins, set, 1},
    {ID_WINDOW_JOINS_NO, &window_settings::show_joins, set, 0},
    {ID_WINDOW_JOINS_DEFAULT, &window_settings::show_joins, clear},
    {ID_WINDOW_PARTS_YES, &window_settings::show_parts, set, 1},
    {ID_WINDOW_PARTS_NO, &window_settings::show_parts, set, 0},
    {ID_WINDOW_PARTS_DEFAULT, &window_settings::show_parts, clear},
    {ID_WINDOW_QUITS_YES, &window_settings::show_quits, set, 1},
    {ID_WINDOW_QUITS_NO, &window_settings::show_quits, set, 0},
    {ID_WINDOW_QUITS_DEFAULT, &window_settings::show_quits, clear},
}};

// The popup that the code finds by its text, whatever the language.
constexpr std::wstring_view messages_popup = L"Messages";

// The pointer leads into the constant table and stays valid. It is null for ids without a row,
// ID_WINDOW_DETACH among them, which run_window_command handles before it looks here.
const window_command* find_command(UINT command)
{
    const auto found = std::find_if(window_commands.begin(), window_commands.end(),
                                    [command](const window_command& c) { return c.id == command; });
    return found == window_commands.end() ? nullptr : &*found;
}

// Whether the item deserves its check mark. An empty field marks the row that clears it; a field
// holding 2 marks the row that sets 2. Looks are not compared: having one at all marks the custom
// row.
template <typename T>
bool in_state(const option<T>& field, const window_command& command)
{
    if (command.action == window_action::clear) return field.empty();
    if constexpr (std::is_same_v<T, appearance>)
        return !field.empty();
    else
        return !field.empty() && field.front() == static_cast<T>(command.value);
}

// The visit passes on the member pointer's real type, which picks T for the template above.
bool in_state(const window_settings& record, const window_command& command)
{
    return std::visit([&](auto member) { return in_state(record.*member, command); }, command.field);
}

// Setting a value equal to the program's is not the same as clearing: the window then keeps it
// when the program's setting changes. The branch is decided at compile time because a number
// cannot be cast to an appearance; for a look, anything but clear does nothing here.
void apply(window_settings& record, const window_command& command)
{
    std::visit(
        [&](auto member) {
            auto& field = record.*member;
            using field_type = std::remove_reference_t<decltype(field)>;
            if (command.action == window_action::clear)
                field.clear();
            else if constexpr (!std::is_same_v<field_type, option<appearance>>)
                field = field_type(static_cast<typename field_type::value_type>(command.value));
        },
        command.field);
}

// Null for a frame without a chat document, for one whose document has no target and for one
// already closing. Callers use target() unchecked on the strength of this.
CQuillmereDoc* chat_document(CFrameWnd& frame)
{
    auto* document = dynamic_cast<CQuillmereDoc*>(frame.GetActiveDocument());
    return document && document->target() && !document->closing() ? document : nullptr;
}

// The window's own look, edited from the current theme's when it has none.
bool edit_look(CFrameWnd& frame, window_settings& record)
{
    CQuillmereApp& app = *get_app();
    // A copy is edited, so a cancelled dialog leaves the record as it was.
    appearance look = record.display.empty() ? static_cast<const appearance&>(app.GetCurrentTheme())
                                             : record.display.front();
    if (!app.edit_window_appearance(&frame, look)) return false;
    record.display = option<appearance>(look);
    return true;
}

void move_window(CFrameWnd& frame, window_settings& record)
{
    // A child frame's position is in the main window's client area, a desktop
    // frame's on the screen: neither means anything to the other kind.
    if (!record.placement.empty()) record.placement.front().position.clear();
    get_app()->MoveDocumentFrame(&frame, (frame.GetStyle() & WS_CHILD) != 0);
}

// GetSubMenu gives null for a plain item, so without the first test a null popup would match one.
bool is_popup_of(const CMenu& menu, HMENU popup)
{
    if (!popup || !menu.GetSafeHmenu()) return false;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        if (menu.GetSubMenu(i) == popup) return true;
    return false;
}

}  // namespace

void build_window_menu(CFrameWnd& frame, CMenu& window_menu, int type, bool desktop)
{
    // With FALSE this is the frame's own copy of the system menu, so the changes do not show in
    // other windows.
    const HMENU system = ::GetSystemMenu(frame.GetSafeHwnd(), FALSE);
    if (!system) return;
    CString detach;
    detach.LoadString(IDS_DETACH_WINDOW);
    InsertMenuW(system, 0, MF_BYPOSITION | MF_STRING, ID_WINDOW_DETACH, detach.str().c_str());
    InsertMenuW(system, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    // In a desktop frame the mark says that the window is detached.
    if (desktop) CheckMenuItem(system, 0, MF_BYPOSITION | MF_CHECKED);

    if (!window_menu.LoadMenu(IDR_WINDOW_MENU)) return;
    // Counts apart from i, so a skipped popup leaves no gap: if the second of three is skipped,
    // the first goes to 2 and the third to 3.
    UINT position = 2;
    for (int i = 0; i < window_menu.GetMenuItemCount(); ++i) {
        wchar_t text[200] = {};
        GetMenuStringW(window_menu, i, text, 200, MF_BYPOSITION);
        if (text == messages_popup && type != target_type::channel) continue;
        InsertMenuW(system, position++, MF_BYPOSITION | MF_POPUP | MF_STRING,
                    reinterpret_cast<UINT_PTR>(window_menu.GetSubMenu(i)), text);
    }
    InsertMenuW(system, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

void remove_window_menu(CFrameWnd& frame, const CMenu& window_menu)
{
    const HMENU system = frame.GetSafeHwnd() ? ::GetSystemMenu(frame.GetSafeHwnd(), FALSE) : nullptr;
    if (!system) return;
    // Backwards, since a removal shifts the items after it. RemoveMenu, unlike DeleteMenu, leaves
    // the popup itself alive for window_menu to own.
    for (int i = GetMenuItemCount(system) - 1; i >= 0; --i)
        if (is_popup_of(window_menu, GetSubMenu(system, i))) RemoveMenu(system, i, MF_BYPOSITION);
}

LRESULT window_menu_system_command(CFrameWnd& frame, WPARAM command, LPARAM lparam)
{
    // Commands that are not the window menu's, such as the system's own move and close, go on to
    // the default handling.
    return run_window_command(frame, static_cast<UINT>(command), lparam) ? 0 : frame.Default();
}

// Empty when the popup is neither the system menu nor one of ours, so that the caller handles the
// message as usual.
std::optional<LRESULT> window_menu_popup_opening(CFrameWnd& frame, const CMenu& window_menu, WPARAM popup,
                                                 LPARAM lparam)
{
    const auto menu = reinterpret_cast<HMENU>(popup);
    const bool system = HIWORD(lparam) != 0 || menu == ::GetSystemMenu(frame.GetSafeHwnd(), FALSE);
    if (!system && !is_popup_of(window_menu, menu)) return std::nullopt;
    // Default handling first: the marks written afterwards replace the items' whole state and so
    // have the last word.
    const LRESULT result = frame.Default();
    update_window_menu_checks(frame, menu);
    return result;
}

// Marks the items one level below the given menu, so opening the system menu brings all its option
// popups up to date at once.
void update_window_menu_checks(CFrameWnd& frame, HMENU menu)
{
    const CQuillmereDoc* document = chat_document(frame);
    if (!document) return;
    const window_settings& record = get_app()->GetWindowSettings(*document->target());
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const HMENU popup = GetSubMenu(menu, i);
        if (!popup) continue;
        for (int item = 0; item < GetMenuItemCount(popup); ++item) {
            const window_command* command = find_command(GetMenuItemID(popup, item) & 0xFFF0);
            if (!command) continue;
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_STATE;
            // Zero means enabled as well as unchecked, so a disabled item would become enabled
            // here.
            info.fState = in_state(record, *command) ? MFS_CHECKED : 0;
            SetMenuItemInfoW(popup, item, TRUE, &info);
        }
    }
}

// True means the command was dealt with, even when the dialog was cancelled or the window closed
// meanwhile; false leaves it to the caller.
bool run_window_command(CFrameWnd& frame, UINT command, LPARAM)
{
    CQuillmereDoc* document = chat_document(frame);
    if (!document) return false;
    window_settings& record = get_app()->GetWindowSettings(*document->target());
    // Windows uses the low four bits of a system command for itself, so they are dropped before
    // comparing: 0x1234 becomes 0x1230.
    command &= 0xFFF0;
    if (command == ID_WINDOW_DETACH) {
        // The document is not touched after the move, which may close the frame.
        move_window(frame, record);
        return true;
    }
    const window_command* found = find_command(command);
    if (!found) return false;
    if (found->action == window_action::edit) {
        if (!edit_look(frame, record)) return true;
        // The network runs while the dialog is open: the window may have
        // closed meanwhile, and its document with it.
        document = frame.GetSafeHwnd() ? chat_document(frame) : nullptr;
        if (!document) return true;
    } else {
        apply(record, *found);
    }
    // Sent after the record has changed, so that views reading it now find the new values.
    document->UpdateAllViews(nullptr, 0, update_hint::options_changed);
    return true;
}

// Empty lets the usual routing go on; TRUE or FALSE is the final answer for an id in the window
// commands' range.
std::optional<BOOL> route_window_command(CFrameWnd* frame, UINT id, int code, bool handler_query)
{
    if (id < first_window_command || id > last_window_command) return std::nullopt;
    // Answered without changing the item, so the marks set when the menu opened stay.
    if (code == CN_UPDATE_COMMAND_UI) return TRUE;
    if (code != CN_COMMAND) return std::nullopt;
    // The caller asks just whether a handler exists; running the command here would change
    // settings on a mere question.
    if (handler_query) return TRUE;
    if (!frame) return FALSE;
    // The command may close the frame (detach, attach).
    const fw::dispatch_guard guard(*frame);
    return run_window_command(*frame, id, 0) ? TRUE : FALSE;
}
