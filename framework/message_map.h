#pragma once
// Message maps without macros. A class that handles messages declares
//
//     protected: static const fw::message_entry message_entries[];
//     public:    static const fw::message_map messages;
//                const fw::message_map* GetMessageMap() const override { return &messages; }
//
// and defines them in its source file (the initialisers are in class scope, so
// protected handlers can be named):
//
//     constinit const fw::message_entry CMyWnd::message_entries[] = {
//         fw::on_message<&CMyWnd::OnSize>(WM_SIZE),
//         fw::on_command<&CMyWnd::OnConnect>(ID_FILE_NEW),
//         fw::on_update<&CMyWnd::OnUpdateConnect>(ID_FILE_NEW),
//     };
//     constinit const fw::message_map CMyWnd::messages{&CWnd::messages, CMyWnd::message_entries};
//
// A lookup walks the class's own entries first, then its base's map, and takes
// the first entry that matches. Handlers receive raw WPARAM/LPARAM; the small
// crackers at the end of this file split them.

#include <windows.h>

#include <span>

class CCmdTarget;
class CCmdUI;

namespace fw {

enum class entry_kind : unsigned char {
    message,           // one window message
    ctlcolor,          // every WM_CTLCOLOR* request, in one entry
    command,           // WM_COMMAND: menu, accelerator or control notification code
    command_ex,        // the same; the handler tells whether it handled the command
    update,            // command-UI update (CN_UPDATE_COMMAND_UI)
    notify,            // WM_NOTIFY from a child control
    control_reflect,   // a control's WM_COMMAND notification, offered back to the control
    notify_reflect,    // a control's WM_NOTIFY, offered back to the control
    ctlcolor_reflect,  // a control's colour request, offered back to the control
    message_reflect,   // another parent message about a control (WM_DRAWITEM, ...)
};

// What a handler is called with, and where its result goes.
struct entry_call {
    WPARAM wparam = 0;
    LPARAM lparam = 0;
    UINT id = 0;
    void* extra = nullptr;
    LRESULT result = 0;
};

// Returns false when the handler declined (the _ex kinds, a null colour brush).
using entry_thunk = bool (*)(CCmdTarget& target, entry_call& call);

struct message_entry {
    entry_kind kind;
    UINT code;      // message number, or notification code for command and notify kinds
    UINT first_id;  // control or command id range, inclusive
    UINT last_id;
    entry_thunk thunk;
};

struct message_map {
    const message_map* base;
    std::span<const message_entry> entries;
};

// The first entry of kind and code whose id range holds id, walking the chain
// from the most derived map. Pass a starting entry to resume after it.
const message_entry* find_entry(const message_map* map, entry_kind kind, UINT code, UINT id,
                                const message_entry* after = nullptr);

namespace detail {

template <class> struct member_of;
template <class R, class C, class... A> struct member_of<R (C::*)(A...)> { using type = C; };

template <auto Handler> using owner = typename member_of<decltype(Handler)>::type;

template <auto Handler, class Target> owner<Handler>& as(Target& target)
{
    return static_cast<owner<Handler>&>(target);
}

} // namespace detail

// LRESULT Handler(WPARAM, LPARAM)
template <auto Handler> constexpr message_entry on_message(UINT message)
{
    return {entry_kind::message, message, 0, 0, [](CCmdTarget& t, entry_call& c) {
        c.result = (detail::as<Handler>(t).*Handler)(c.wparam, c.lparam);
        return true;
    }};
}

// HBRUSH Handler(HDC dc, HWND control, UINT ctl_type): one entry for every
// WM_CTLCOLOR* request; ctl_type is CTLCOLOR_EDIT, CTLCOLOR_STATIC, ...
template <auto Handler> constexpr message_entry on_ctlcolor()
{
    return {entry_kind::ctlcolor, 0, 0, 0, [](CCmdTarget& t, entry_call& c) {
        c.result = reinterpret_cast<LRESULT>((detail::as<Handler>(t).*Handler)(
            reinterpret_cast<HDC>(c.wparam), reinterpret_cast<HWND>(c.lparam), c.id));
        return true;
    }};
}

// void Handler()
template <auto Handler> constexpr message_entry on_command(UINT id)
{
    return {entry_kind::command, 0, id, id, [](CCmdTarget& t, entry_call&) {
        (detail::as<Handler>(t).*Handler)();
        return true;
    }};
}

// void Handler(UINT id)
template <auto Handler> constexpr message_entry on_command_range(UINT first, UINT last)
{
    return {entry_kind::command, 0, first, last, [](CCmdTarget& t, entry_call& c) {
        (detail::as<Handler>(t).*Handler)(c.id);
        return true;
    }};
}

// BOOL Handler(UINT id): FALSE lets the routing go on to the next entry or target.
template <auto Handler> constexpr message_entry on_command_ex(UINT first, UINT last)
{
    return {entry_kind::command_ex, 0, first, last, [](CCmdTarget& t, entry_call& c) {
        return (detail::as<Handler>(t).*Handler)(c.id) != FALSE;
    }};
}

// void Handler(): a control notification (BN_CLICKED, EN_CHANGE, CBN_SELCHANGE ...)
// from the control with this id, reaching its parent.
template <auto Handler> constexpr message_entry on_control(UINT notification, UINT id)
{
    return {entry_kind::command, notification, id, id, [](CCmdTarget& t, entry_call&) {
        (detail::as<Handler>(t).*Handler)();
        return true;
    }};
}

// void Handler(UINT id): the same notification from any control of an id range.
template <auto Handler> constexpr message_entry on_control_range(UINT notification, UINT first, UINT last)
{
    return {entry_kind::command, notification, first, last, [](CCmdTarget& t, entry_call& c) {
        (detail::as<Handler>(t).*Handler)(c.id);
        return true;
    }};
}

// void Handler(CCmdUI*)
template <auto Handler> constexpr message_entry on_update(UINT id)
{
    return {entry_kind::update, 0, id, id, [](CCmdTarget& t, entry_call& c) {
        (detail::as<Handler>(t).*Handler)(static_cast<CCmdUI*>(c.extra));
        return true;
    }};
}

template <auto Handler> constexpr message_entry on_update_range(UINT first, UINT last)
{
    return {entry_kind::update, 0, first, last, [](CCmdTarget& t, entry_call& c) {
        (detail::as<Handler>(t).*Handler)(static_cast<CCmdUI*>(c.extra));
        return true;
    }};
}

// void Handler(NMHDR*, LRESULT*)
template <auto Handler> constexpr message_entry on_notify(UINT notification, UINT id)
{
    return {entry_kind::notify, notification, id, id, [](CCmdTarget& t, entry_call& c) {
        (detail::as<Handler>(t).*Handler)(reinterpret_cast<NMHDR*>(c.lparam), &c.result);
        return true;
    }};
}

// void Handler(UINT id, NMHDR*, LRESULT*)
template <auto Handler> constexpr message_entry on_notify_range(UINT notification, UINT first, UINT last)
{
    return {entry_kind::notify, notification, first, last, [](CCmdTarget& t, entry_call& c) {
        (detail::as<Handler>(t).*Handler)(c.id, reinterpret_cast<NMHDR*>(c.lparam), &c.result);
        return true;
    }};
}

// Reflected entries live in the control's own map. The parent's map does not
// see a notification that a reflected entry handled (the _ex forms return
// FALSE to let the parent have it as well).

// void Handler(NMHDR*, LRESULT*)
template <auto Handler> constexpr message_entry on_notify_reflect(UINT notification)
{
    return {entry_kind::notify_reflect, notification, 0, 0, [](CCmdTarget& t, entry_call& c) {
        (detail::as<Handler>(t).*Handler)(reinterpret_cast<NMHDR*>(c.lparam), &c.result);
        return true;
    }};
}

// BOOL Handler(NMHDR*, LRESULT*)
template <auto Handler> constexpr message_entry on_notify_reflect_ex(UINT notification)
{
    return {entry_kind::notify_reflect, notification, 0, 0, [](CCmdTarget& t, entry_call& c) {
        return (detail::as<Handler>(t).*Handler)(reinterpret_cast<NMHDR*>(c.lparam), &c.result) != FALSE;
    }};
}

// void Handler()
template <auto Handler> constexpr message_entry on_control_reflect(UINT notification)
{
    return {entry_kind::control_reflect, notification, 0, 0, [](CCmdTarget& t, entry_call&) {
        (detail::as<Handler>(t).*Handler)();
        return true;
    }};
}

// BOOL Handler()
template <auto Handler> constexpr message_entry on_control_reflect_ex(UINT notification)
{
    return {entry_kind::control_reflect, notification, 0, 0, [](CCmdTarget& t, entry_call&) {
        return (detail::as<Handler>(t).*Handler)() != FALSE;
    }};
}

// HBRUSH Handler(HDC dc, UINT ctl_type): a null brush leaves the request to the parent.
template <auto Handler> constexpr message_entry on_ctlcolor_reflect()
{
    return {entry_kind::ctlcolor_reflect, 0, 0, 0, [](CCmdTarget& t, entry_call& c) {
        const HBRUSH brush = (detail::as<Handler>(t).*Handler)(reinterpret_cast<HDC>(c.wparam), c.id);
        c.result = reinterpret_cast<LRESULT>(brush);
        return brush != nullptr;
    }};
}

// LRESULT Handler(WPARAM, LPARAM) for WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM,
// WM_DELETEITEM, WM_HSCROLL and WM_VSCROLL about this control.
template <auto Handler> constexpr message_entry on_message_reflect(UINT message)
{
    return {entry_kind::message_reflect, message, 0, 0, [](CCmdTarget& t, entry_call& c) {
        c.result = (detail::as<Handler>(t).*Handler)(c.wparam, c.lparam);
        return true;
    }};
}

// Crackers
constexpr int low_word(WPARAM value) { return static_cast<int>(value & 0xFFFF); }
constexpr int high_word(WPARAM value) { return static_cast<int>((value >> 16) & 0xFFFF); }
constexpr POINT point_from(LPARAM value)
{
    return {static_cast<short>(value & 0xFFFF), static_cast<short>((value >> 16) & 0xFFFF)};
}
constexpr SIZE size_from(LPARAM value)
{
    return {static_cast<short>(value & 0xFFFF), static_cast<short>((value >> 16) & 0xFFFF)};
}

} // namespace fw
