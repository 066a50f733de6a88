#pragma once
// The MDI test program's classes, shared by the tests and the screenshot
// program: a main frame with a toolbar, a status bar and three bars of its own
// (top, bottom, left) around the MDI client, and chat windows (document, child
// frame, form view) opened through a document template.

#include "framework/control_bar.h"
#include "framework/doc_template.h"
#include "framework/document.h"
#include "framework/mdi.h"
#include "framework/status_bar.h"
#include "framework/tool_bar.h"
#include "framework/view.h"
#include "framework/win_app.h"

#include <string>
#include <vector>

namespace fw_test {

// What the test classes did, in order.
std::vector<std::string>& frame_events();

// A bar of a fixed thickness that asks for the whole length of its side.
class fixed_bar : public CControlBar {
public:
    fixed_bar(int thickness, COLORREF colour, const wchar_t* label);

    BOOL Create(CWnd* parent, DWORD style, UINT id);
    SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    void DoPaint(HDC dc) override;

    int thickness;

private:
    COLORREF colour_;
    const wchar_t* label_;
};

class test_mdi_frame : public CMDIFrameWnd {
public:
    CToolBar tool_bar;
    CStatusBar status_bar;
    fixed_bar top_bar{28, RGB(255, 236, 179), L"top bar"};
    fixed_bar bottom_bar{36, RGB(200, 230, 201), L"bottom bar"};
    fixed_bar left_bar{120, RGB(187, 222, 251), L"left bar"};

    bool checked = true;

protected:
    LRESULT OnCreate(WPARAM, LPARAM);
    void OnFrameCommand();
    void OnChecked();
    void OnUpdateChecked(CCmdUI* cmd_ui);
    void OnDisabled();
    void OnUpdateDisabled(CCmdUI* cmd_ui);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

class test_document : public CDocument {
public:
    test_document();
    ~test_document() override;
};

// -1 lets the template choose how the window is shown; anything else replaces
// the show command of every ActivateFrame, as a program's frames do.
inline int forced_show = -1;

class test_child_frame : public CMDIChildWnd {
public:
    static inline int deleted = 0;
    ~test_child_frame() override { ++deleted; }

    void ActivateFrame(int show = -1) override;
};

class test_view : public CFormView {
public:
    static inline int deleted = 0;

    test_view();
    ~test_view() override { ++deleted; }

protected:
    void OnChildOnly();
    // Closes the view's document, and tells whether the view or its frame went
    // before the handler ended.
    void OnCloseChat();
    LRESULT OnPaint(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

// The application of the test program: the template of the chat windows and
// the main frame.
class test_mdi_app : public CWinApp {
public:
    CMultiDocTemplate* chat_template = nullptr;
    test_mdi_frame* frame = nullptr;

    // Registers the template and creates the main frame (shown as show says).
    bool start(int show = SW_SHOWNORMAL);
    test_document* open_chat(const wchar_t* title);

    static const fw::message_entry message_entries[];
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

} // namespace fw_test
