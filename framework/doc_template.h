#pragma once
// Document templates: how a kind of document is opened with its frame and view.
// Factories stand where the class library would name runtime classes: a
// template makes its document first, then the frame, and the frame its view,
// each through its factory; the creation context carries them from one to the
// next. Frames and views own themselves once created (they delete themselves
// with their windows); documents delete themselves when closed.
//
// CDocManager owns the templates and offers File New and File Open.

#include "framework/cmd_target.h"
#include "framework/cstring.h"
#include "framework/menu.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

class CDocument;
class CFrameWnd;
class CView;

namespace fw {

using document_factory = std::function<std::unique_ptr<CDocument>()>;
using frame_factory = std::function<std::unique_ptr<CFrameWnd>()>;
using view_factory = std::function<std::unique_ptr<CView>()>;

template <class Document> document_factory make_document()
{
    return [] { return std::unique_ptr<CDocument>(std::make_unique<Document>()); };
}
template <class Frame> frame_factory make_frame()
{
    return [] { return std::unique_ptr<CFrameWnd>(std::make_unique<Frame>()); };
}
template <class View> view_factory make_view()
{
    return [] { return std::unique_ptr<CView>(std::make_unique<View>()); };
}

} // namespace fw

// What a frame needs to make its view: the view factory and the document the
// view joins. Passed as the frame's creation parameter.
class CCreateContext {
public:
    fw::view_factory m_pNewViewClass;
    CDocument* m_pCurrentDoc = nullptr;
    class CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;   // the frame the new one is modelled on, if any
};

class CDocTemplate : public CCmdTarget {
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    CDocTemplate(UINT resource_id, fw::document_factory document, fw::frame_factory frame, fw::view_factory view);
    ~CDocTemplate() override;

    // The resource's document string, and its menu and accelerators for the
    // frames to share.
    virtual void LoadTemplate();
    // The index-th line of the document string ("title\nname\n..."); FALSE when empty.
    virtual BOOL GetDocString(CString& text, DocStringIndex index) const;

    virtual void AddDocument(CDocument* document);
    virtual void RemoveDocument(CDocument* document);
    virtual std::vector<CDocument*> GetDocuments() const = 0;

    virtual CDocument* CreateNewDocument();
    // A frame for the document; null (and nothing left behind) on failure.
    virtual CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL make_visible = TRUE);
    virtual void SetDefaultTitle(CDocument* document) = 0;
    // A null path makes a new, untitled document.
    virtual CDocument* OpenDocumentFile(const wchar_t* path, BOOL make_visible = TRUE) = 0;
    // A document or its frame could not be made: a box says so. A template
    // whose owner tells of it in its own way overrides it.
    virtual void ReportFailedDocument();

    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL end_session);

    UINT m_nIDResource;
    CString m_strDocStrings;
    CMenu m_menuShared;
    HACCEL m_hAccelTable = nullptr;

    fw::document_factory m_pDocClass;
    fw::frame_factory m_pFrameClass;
    fw::view_factory m_pViewClass;
};

// Any number of documents, each in frames of its own.
class CMultiDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
    ~CMultiDocTemplate() override;

    void AddDocument(CDocument* document) override;
    void RemoveDocument(CDocument* document) override;
    std::vector<CDocument*> GetDocuments() const override { return m_docList; }
    void SetDefaultTitle(CDocument* document) override;
    CDocument* OpenDocumentFile(const wchar_t* path, BOOL make_visible = TRUE) override;

    std::vector<CDocument*> m_docList;
    UINT m_nUntitledCount = 0;
};

class CDocManager {
public:
    CDocManager() = default;
    CDocManager(const CDocManager&) = delete;
    CDocManager& operator=(const CDocManager&) = delete;
    virtual ~CDocManager();

    CDocTemplate* AddDocTemplate(std::unique_ptr<CDocTemplate> doc_template);   // loads it; returns it
    std::vector<CDocTemplate*> GetTemplates() const;
    int GetOpenDocumentCount() const;

    // An open document of that path is brought forward; otherwise the first
    // template opens it.
    virtual CDocument* OpenDocumentFile(const wchar_t* path);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL end_session);
    virtual void OnFileNew();    // a new document of the first template
    virtual void OnFileOpen();   // asks for a file, then OpenDocumentFile

private:
    std::vector<std::unique_ptr<CDocTemplate>> templates_;
};
