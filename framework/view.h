#pragma once
// CView: a child window of a frame that shows a document. Commands reach the
// view and then its document, nothing else. A view lives on the heap and
// deletes itself when its window is destroyed; it leaves its document then.
//
// CFormView: a view made from a dialog template (a child dialog with the pane's
// id). Its PreTranslateMessage gives the keys to the frames' accelerators first
// and then to the dialog manager, so Tab and Enter work as in a dialog while the
// frame's shortcuts still reach their commands. Escape never ends a form.

#include "framework/wnd.h"

#include <windows.h>

class CCreateContext;
class CDocument;
class CFrameWnd;

class CView : public CWnd {
public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    // pContext (the creation context of the frame) names the document the view
    // joins.
    BOOL Create(const wchar_t* class_name, const wchar_t* window_name, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, void* context = nullptr) override;
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

    virtual void OnInitialUpdate();   // OnUpdate(nullptr, 0, 0)
    virtual void OnUpdate(CView* sender, LPARAM hint, LPARAM hint_object);
    // The frame made this view active (or another one); the base takes the focus
    // when the view's top-level window is active.
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);
    // The view's frame was activated or deactivated.
    virtual void OnActivateFrame(UINT state, CFrameWnd* frame);
    virtual void OnDraw(HDC dc);

    BOOL OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info) override;
    void PostNcDestroy() override;

    CDocument* m_pDocument = nullptr;

protected:
    BOOL IsTopParentActive() const;
    void JoinDocument(const CCreateContext* context);

    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnMouseActivate(WPARAM, LPARAM);
    LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }
};

class CFormView : public CView {
public:
    explicit CFormView(UINT template_id);
    explicit CFormView(const wchar_t* template_name);

    // Creates the form from its template as a child of the parent with the id
    // given, sized to rect; visible when style has WS_VISIBLE.
    BOOL Create(const wchar_t* class_name, const wchar_t* window_name, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, void* context = nullptr) override;

    void OnInitialUpdate() override;   // UpdateData(FALSE), then the view's
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;
    void OnActivateFrame(UINT state, CFrameWnd* frame) override;
    BOOL PreTranslateMessage(MSG* message) override;

    const wchar_t* m_lpszTemplateName;

protected:
    // Remembers the control that has the focus when it lies in the form.
    BOOL SaveFocusControl();

    LRESULT OnCreate(WPARAM, LPARAM);
    LRESULT OnSetFocus(WPARAM, LPARAM);
    LRESULT OnClose(WPARAM, LPARAM);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    HWND focus_control_ = nullptr;
    CCreateContext* creating_context_ = nullptr;
};
