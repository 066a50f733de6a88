#include "app/keyboard_hold.h"

#include <vector>

#include "app/quillmere_app.h"
#include "app/quillmere_view.h"
#include "dialogs/resource_text.h"
#include "foundation/lib/tokenizer.h"
#include "foundation/visible_text.h"
#include "framework/standard_ids.h"
#include "irc/irc_message.h"
#include "irc/server_target.h"
#include "irc/session.h"
#include "res/app_ids.h"

namespace {

// Everything runs on the GUI thread.
int closing_windows = 0;
HWND held_form = nullptr;

// The chat view whose form is the window or holds it.
CQuillmereView* chat_view_around(HWND window)
{
    for (; window; window = ::GetParent(window))
        if (auto* view = dynamic_cast<CQuillmereView*>(CWnd::FromHandlePermanent(window))) return view;
    return nullptr;
}

// The window that shows the draft: what the user sees now of that session,
// else whatever holds the keyboard, else the window in front.
chat_target* draft_window(const unsent_draft& draft)
{
    if (draft.owner && !draft.owner->retired()) {
        chat_target* server_window = draft.owner->get_server_target(false);
        if (server_window && !server_window->closing()) return server_window;
    }
    const CQuillmereView* view = held_form ? chat_view_around(held_form) : CQuillmereView::GetActiveView();
    chat_target* target = view ? view->GetTarget() : nullptr;
    if (!target || target->closing() || target->session().retired()) return nullptr;
    return target;
}

}  // namespace

namespace keyboard_hold {

closing_window::closing_window(bool had_keyboard) : had_keyboard_(had_keyboard)
{
    if (had_keyboard_) ++closing_windows;
}

closing_window::~closing_window()
{
    if (!had_keyboard_ || --closing_windows > 0) return;
    hold_where_it_landed();
}

void hold_where_it_landed()
{
    held_form = nullptr;
    CQuillmereView* view = chat_view_around(::GetFocus());
    if (!view) return;
    held_form = view->GetSafeHwnd();
    if (::GetFocus() != held_form) ::SetFocus(held_form);
}

bool keeps_focus_on(HWND form)
{
    return closing_windows > 0 || (form && form == held_form);
}

bool holds(HWND form)
{
    return form && form == held_form && ::GetFocus() == form;
}

void focus_left(HWND form)
{
    if (closing_windows == 0 && form == held_form) held_form = nullptr;
}

}  // namespace keyboard_hold

void keep_unsent_draft(const unsent_draft& draft)
{
    std::vector<std::string> lines;
    tokenize(draft.text, "\r\n", lines, 0, true, false);
    if (lines.empty()) return;

    std::string shown_template = resource_utf8(draft.typing ? IDS_UNSENT_DRAFT : IDS_UNSENT_LEFT_DRAFT);
    replace_all(shown_template, "%C%", visible_text(draft.window_name));
    chat_target* window = draft_window(draft);
    for (const std::string& line : lines) {
        std::string shown = shown_template;
        replace_all(shown, "%M%", line);
        if (!window) {
            get_app()->QueueWarningLine(shown, AFX_IDS_APP_TITLE);
            continue;
        }
        irc_message notice(static_cast<std::uint32_t>(window->next_message_id()), message_origin::received);
        notice.text = shown;
        window->deliver(notice);
        if (window->closing()) window = nullptr;
    }
}
