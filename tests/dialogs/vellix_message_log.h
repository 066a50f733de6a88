#pragma once
// What the dialogs tell their text view controls: a thread hook records every
// message sent to a "VellixW" window that changes its look or content, with a
// copy of the record it carries (taken while the sender's record is alive).
// One log records at a time. Also: Vellix.dll loaded for the whole test run.

#include <windows.h>

#include <string>
#include <vector>

#include "vellix/vellix.h"

namespace dialog_test {

// Loads Vellix.dll from beside the test once; false when it cannot.
bool load_vellix();

struct vellix_message {
    HWND window = nullptr;
    int id = 0;  // the control id
    UINT message = 0;
    vx_effect effect{};                 // VXM_SETOUTLINE, VXM_SETSHADOW
    vx_background background{};         // VXM_SETBACKGROUNDIMAGE
    vx_paragraph_spacing spacing{};     // VXM_SETPARAGRAPHSPACING
    std::wstring text;                  // VXM_APPENDPARAGRAPH, WM_SETTEXT
    std::vector<text_style_run> runs;   // VXM_APPENDPARAGRAPH
    LOGFONTW font{};                    // WM_SETFONT: the font as GDI holds it
    bool redraw = false;                // WM_SETFONT
};

class vellix_message_log {
public:
    vellix_message_log();
    vellix_message_log(const vellix_message_log&) = delete;
    vellix_message_log& operator=(const vellix_message_log&) = delete;
    ~vellix_message_log();

    const std::vector<vellix_message>& all() const { return messages_; }
    // The messages of one kind, to one control id (0: any).
    std::vector<vellix_message> of(UINT message, int id = 0) const;
    // The last message of one kind to a control; a null record when none came.
    vellix_message last(UINT message, int id) const;
    void clear() { messages_.clear(); }

private:
    static LRESULT CALLBACK hook(int code, WPARAM wparam, LPARAM lparam);
    void record(const CWPSTRUCT& sent);

    HHOOK hook_ = nullptr;
    std::vector<vellix_message> messages_;
};

}  // namespace dialog_test
