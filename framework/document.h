#pragma once
// CDocument: the data behind one or more views. It keeps the list of its views,
// tells them of changes (UpdateAllViews), names their frames (SetTitle with the
// window numbers ":1", ":2" of a document shown in several frames) and closes
// with its last view: when the last view goes, an auto-delete document closes
// and deletes itself, except while OnCloseDocument itself is closing the frames.

#include "framework/cmd_target.h"
#include "framework/cstring.h"

#include <windows.h>

#include <vector>

class CDocTemplate;
class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    // Also renames the frames of the document's views.
    virtual void SetTitle(const wchar_t* title);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const wchar_t* path, BOOL add_to_recent = TRUE);

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    // The views in the order they were added (a copy: closing a view changes the list).
    std::vector<CView*> GetViews() const { return m_viewList; }
    CView* GetFirstView() const { return m_viewList.empty() ? nullptr : m_viewList.front(); }
    void AddView(CView* view);
    void RemoveView(CView* view);

    // Calls OnUpdate(sender, hint, hint_object) of every view but the sender.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, LPARAM hint_object = 0);
    // Numbers the frames showing this document (0 when there is only one) and
    // updates their titles.
    virtual void UpdateFrameCounts();

    virtual BOOL OnNewDocument();
    // The framework's documents hold no file contents of their own: the base
    // only takes the path.
    virtual BOOL OnOpenDocument(const wchar_t* path);
    // Destroys every frame that shows the document, then the document itself
    // when it is auto-delete.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    virtual void OnChangedViewList();
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    virtual BOOL SaveModified() { return TRUE; }
    virtual void PreCloseFrame(CFrameWnd*) {}

    // The document's own map, then its template's.
    BOOL OnCmdMsg(UINT id, int code, void* extra, fw::handler_info* info) override;

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_viewList;
    BOOL m_bAutoDelete = TRUE;

private:
    friend class CDocTemplate;
    void disconnect_views();
};
