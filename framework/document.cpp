#include "framework/document.h"

#include "framework/doc_template.h"
#include "framework/frame_wnd.h"
#include "framework/module_state.h"
#include "framework/view.h"
#include "framework/win_app.h"

#include <shlwapi.h>

#include <algorithm>

CDocument::~CDocument()
{
    disconnect_views();
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::disconnect_views()
{
    for (CView* view : m_viewList) view->m_pDocument = nullptr;
    m_viewList.clear();
}

void CDocument::SetTitle(const wchar_t* title)
{
    m_strTitle = title;
    UpdateFrameCounts();
}

void CDocument::SetPathName(const wchar_t* path, BOOL add_to_recent)
{
    m_strPathName = path;
    SetTitle(PathFindFileNameW(m_strPathName));
    if (add_to_recent)
        if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* view)
{
    if (!view || std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end()) return;
    m_viewList.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view)
{
    const auto found = std::find(m_viewList.begin(), m_viewList.end(), view);
    if (found == m_viewList.end()) return;
    m_viewList.erase(found);
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    if (m_viewList.empty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, LPARAM hint_object)
{
    // Updates come a line at a time, and most documents have one view: it
    // needs no copy of the list to survive its own closing.
    if (m_viewList.size() == 1) {
        if (CView* const only = m_viewList.front(); only != sender) only->OnUpdate(sender, hint, hint_object);
        return;
    }
    for (CView* view : GetViews()) {
        // A view that an earlier update closed has left the list.
        if (view == sender || std::find(m_viewList.begin(), m_viewList.end(), view) == m_viewList.end()) continue;
        view->OnUpdate(sender, hint, hint_object);
    }
}

void CDocument::UpdateFrameCounts()
{
    // Every visible frame of the document, each once, in the order of its views.
    std::vector<CFrameWnd*> frames;
    for (CView* view : m_viewList) {
        if (!view->GetSafeHwnd() || !::IsWindowVisible(view->GetSafeHwnd())) continue;
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end()) frames.push_back(frame);
    }
    int number = 0;
    for (CFrameWnd* frame : frames) {
        frame->m_nWindow = frames.size() == 1 ? 0 : ++number;
        frame->OnUpdateFrameTitle(TRUE);
    }
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const wchar_t*)
{
    DeleteContents();
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // Closing the last frame must not delete the document under this loop.
    const BOOL auto_delete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    while (!m_viewList.empty()) {
        CView* view = m_viewList.front();
        if (CFrameWnd* frame = view->GetParentFrame()) {
            PreCloseFrame(frame);
            frame->DestroyWindow();
        } else {
            view->DestroyWindow();
        }
        // A view whose window did not go (or had none) leaves the list anyway.
        if (!m_viewList.empty() && m_viewList.front() == view) RemoveView(view);
    }
    m_bAutoDelete = auto_delete;
    DeleteContents();
    if (m_bAutoDelete) delete this;
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame)
{
    // Only the last frame of the document may need to ask.
    for (CView* view : m_viewList)
        if (view->GetParentFrame() != frame) return TRUE;
    return SaveModified();
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info)
{
    if (CCmdTarget::OnCmdMsg(id, code, extra, info)) return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, code, extra, info);
}
