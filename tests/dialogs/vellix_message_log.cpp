/*
 * Captures the messages sent to text view windows on the thread that creates the log. The
 * constructor installs the hook and points the file-wide recording at the new object; hook()
 * passes sent messages to record(), which filters them by number and window class and stores
 * copies. of() and last() search those copies afterwards. Posted messages do not pass through this
 * kind of hook, so they leave no record.
 */
#include "vellix_message_log.h"

#include <cwchar>

namespace dialog_test {

namespace {

vellix_message_log* recording = nullptr;

bool is_text_view(HWND window)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return std::wcscmp(name, vx_class_name_w) == 0;
}

template <class Record>
Record copy_of(LPARAM lparam)
{
    return lparam ? *reinterpret_cast<const Record*>(lparam) : Record{};
}

}  // namespace

bool load_vellix()
{
    // The static is set on the first call, so a failed load is remembered too and not tried again.
    static const HMODULE library = LoadLibraryW(L"Vellix.dll");
    return library != nullptr;
}

vellix_message_log::vellix_message_log()
    : hook_(SetWindowsHookExW(WH_CALLWNDPROC, &vellix_message_log::hook, nullptr, GetCurrentThreadId()))
{
    recording = this;
}

vellix_message_log::~vellix_message_log()
{
    UnhookWindowsHookEx(hook_);
    recording = nullptr;
}

LRESULT CALLBACK vellix_message_log::hook(int code, WPARAM wparam, LPARAM lparam)
{
    // This runs before the window gets the message, so a record shows what was sent, not that the
    // control accepted it.
    if (code == HC_ACTION && recording) recording->record(*reinterpret_cast<const CWPSTRUCT*>(lparam));
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

void vellix_message_log::record(const CWPSTRUCT& sent)
{
    const bool wanted = (sent.message >= VXM_APPENDPARAGRAPH && sent.message <= VXM_SCROLLTOMARKER) ||
                        sent.message == WM_SETFONT || sent.message == WM_SETTEXT;
    if (!wanted || !is_text_view(sent.hwnd)) return;
    vellix_message m;
    m.window = sent.hwnd;
    m.id = GetDlgCtrlID(sent.hwnd);
    m.message = sent.message;
    switch (sent.message) {
    case VXM_SETOUTLINE:
    case VXM_SETSHADOW: m.effect = copy_of<vx_effect>(sent.lParam); break;
    case VXM_SETBACKGROUNDIMAGE: m.background = copy_of<vx_background>(sent.lParam); break;
    case VXM_SETPARAGRAPHSPACING: m.spacing = copy_of<vx_paragraph_spacing>(sent.lParam); break;
    case VXM_APPENDPARAGRAPH:
        if (const auto* paragraph = reinterpret_cast<const vx_paragraph*>(sent.lParam)) {
            // The text is taken by its length, so it needs no terminator, and runs may be null.
            m.text.assign(paragraph->text, static_cast<std::size_t>(paragraph->length));
            if (paragraph->runs) m.runs.assign(paragraph->runs, paragraph->runs + paragraph->run_count);
        }
        break;
    case WM_SETTEXT:
        if (sent.lParam) m.text = reinterpret_cast<const wchar_t*>(sent.lParam);
        break;
    case WM_SETFONT:
        // The font's description is copied now, because the handle may be deleted before a test
        // looks.
        GetObjectW(reinterpret_cast<HFONT>(sent.wParam), sizeof m.font, &m.font);
        m.redraw = sent.lParam != 0;
        break;
    default: break;
    }
    messages_.push_back(std::move(m));
}

std::vector<vellix_message> vellix_message_log::of(UINT message, int id) const
{
    std::vector<vellix_message> found;
    for (const vellix_message& m : messages_)
        if (m.message == message && (id == 0 || m.id == id)) found.push_back(m);
    return found;
}

vellix_message vellix_message_log::last(UINT message, int id) const
{
    for (auto m = messages_.rbegin(); m != messages_.rend(); ++m)
        if (m->message == message && m->id == id) return *m;
    return {};
}

}  // namespace dialog_test
