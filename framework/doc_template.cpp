/*
 * Opens documents together with their frames and views, and finds, saves and closes the ones
 * already open. A template creates the document first, then a frame, handing the frame a creation
 * context from which it makes its view; only then is the document filled and the frame shown. The
 * manager walks its templates for lookups, saving and closing, and sends new files and unmatched
 * paths to the first one. AddDocument and RemoveDocument keep a template's list in step with each
 * document's m_pDocTemplate.
 */
#include "framework/doc_template.h"

#include "framework/data_exchange.h"
#include "framework/document.h"
#include "framework/frame_wnd.h"
#include "framework/module_state.h"
#include "framework/standard_ids.h"
#include "framework/ui_hooks.h"
#include "framework/view.h"
#include "framework/win_app.h"

#include <commdlg.h>

#include <algorithm>

CDocTemplate::CDocTemplate(UINT resource_id, fw::document_factory document, fw::frame_factory frame,
                           fw::view_factory view)
    : m_nIDResource(resource_id),
      m_pDocClass(std::move(document)),
      m_pFrameClass(std::move(frame)),
      m_pViewClass(std::move(view))
{
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate()
{
    // Each part is loaded only while it is missing, so a second call keeps what is there.
    if (m_strDocStrings.IsEmpty()) m_strDocStrings.LoadString(m_nIDResource);
    if (!m_menuShared.GetSafeHmenu()) m_menuShared.LoadMenu(m_nIDResource);
    if (!m_hAccelTable) m_hAccelTable = fw::load_accelerators(MAKEINTRESOURCEW(m_nIDResource));
}

BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const
{
    text.Empty();
    int start = 0;
    // With "Editor\nDoc\n" and docName (1), one pass finds the break at 6 and sets start to 7; the
    // next break is at 10, so text becomes "Doc". Too few lines give FALSE with text left empty.
    for (int line = 0; line < static_cast<int>(index); ++line) {
        start = m_strDocStrings.Find(L'\n', start);
        if (start < 0) return FALSE;
        ++start;
    }
    const int end = m_strDocStrings.Find(L'\n', start);
    text = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
    return !text.IsEmpty();
}

void CDocTemplate::ReportFailedDocument()
{
    AfxMessageBox(fw::format_message(AFX_IDP_FAILED_TO_CREATE_DOC, L"Failed to create empty document."),
                  MB_ICONEXCLAMATION, AFX_IDP_FAILED_TO_CREATE_DOC);
}

void CDocTemplate::AddDocument(CDocument* document) { document->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* document)
{
    // A document that has meanwhile joined another template keeps that link.
    if (document->m_pDocTemplate == this) document->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass) return nullptr;
    std::unique_ptr<CDocument> document = m_pDocClass();
    if (!document) return nullptr;
    // The call is virtual, so a template that keeps a list records the document here, before any
    // frame exists.
    AddDocument(document.get());
    return document.release();   // the document deletes itself when it closes
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd* other)
{
    if (!m_pFrameClass) return nullptr;
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = document;
    // The context lives on this stack frame, which is long enough: the view is made while
    // LoadFrame is still running.
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;

    std::unique_ptr<CFrameWnd> made = m_pFrameClass();
    if (!made) return nullptr;
    // From here the frame owns itself: a failed creation deletes it.
    CFrameWnd* frame = made.release();
    // On failure the frame has already deleted itself, so the pointer must not be used again.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL make_visible)
{
    frame->InitialUpdateFrame(document, make_visible);
}

BOOL CDocTemplate::SaveAllModified()
{
    // The first refusal ends the round; documents asked before it stay as their SaveModified left
    // them.
    for (CDocument* document : GetDocuments())
        if (!document->SaveModified()) return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // A document may stay open (or close others) when asked; each is asked once.
    for (CDocument* document : GetDocuments()) {
        // The outer loop walks a snapshot in which a pointer may already be dangling, so it is
        // looked up in a fresh list before it is used.
        const std::vector<CDocument*> open = GetDocuments();
        if (std::find(open.begin(), open.end(), document) != open.end()) document->OnCloseDocument();
    }
}

// CMultiDocTemplate

CMultiDocTemplate::~CMultiDocTemplate()
{
    // Documents still open outlive their template; they must not call it.
    for (CDocument* document : m_docList) document->m_pDocTemplate = nullptr;
}

void CMultiDocTemplate::AddDocument(CDocument* document)
{
    // A document is in the list exactly while it names this template.
    const bool listed = document->m_pDocTemplate == this;
    // The base sets the pointer that listed tests, so listed must be read first. Adding the same
    // document twice leaves one entry.
    CDocTemplate::AddDocument(document);
    if (!listed) m_docList.push_back(document);
}

void CMultiDocTemplate::RemoveDocument(CDocument* document)
{
    CDocTemplate::RemoveDocument(document);
    m_docList.erase(std::remove(m_docList.begin(), m_docList.end(), document), m_docList.end());
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* document)
{
    CString title;
    if (GetDocString(title, docName)) {
        CString number;
        // With the name "Doc" and no untitled documents so far, the title is "Doc1". The count
        // rises only after OnNewDocument succeeds, so a failed attempt does not use up its number.
        number.Format(L"%u", m_nUntitledCount + 1);
        title += number;
    } else {
        title = fw::format_message(AFX_IDS_UNTITLED, L"Untitled");
    }
    document->SetTitle(title);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const wchar_t* path, BOOL make_visible)
{
    CDocument* document = CreateNewDocument();
    if (!document) {
        ReportFailedDocument();
        return nullptr;
    }

    // A frame that fails half-way must not take the document with it.
    const BOOL auto_delete = document->m_bAutoDelete;
    // With auto-delete on, losing its last view would make the document delete itself, and the
    // delete below would then free it a second time.
    document->m_bAutoDelete = FALSE;
    CFrameWnd* frame = CreateNewFrame(document, nullptr);
    document->m_bAutoDelete = auto_delete;
    if (!frame) {
        ReportFailedDocument();
        delete document;
        return nullptr;
    }

    if (!path) {
        SetDefaultTitle(document);
        if (!document->OnNewDocument()) {
            // Auto-delete is back on, so the document goes when its last view leaves it; deleting
            // it here as well would free it twice.
            frame->DestroyWindow();
            return nullptr;
        }
        ++m_nUntitledCount;
    } else {
        if (!document->OnOpenDocument(path)) {
            frame->DestroyWindow();
            return nullptr;
        }
        // The path is set only after a successful load, so a failed open neither renames the
        // document nor enters the recent file list.
        document->SetPathName(path);
    }
    // Showing the frame comes last, so the views get their initial update with the document
    // already filled.
    InitialUpdateFrame(frame, document, make_visible);
    return document;
}

// CDocManager

CDocManager::~CDocManager() = default;

CDocTemplate* CDocManager::AddDocTemplate(std::unique_ptr<CDocTemplate> doc_template)
{
    if (!doc_template) return nullptr;
    doc_template->LoadTemplate();
    templates_.push_back(std::move(doc_template));
    // The pointer stays valid as the vector grows, because only the unique_ptrs move, not the
    // templates.
    return templates_.back().get();
}

std::vector<CDocTemplate*> CDocManager::GetTemplates() const
{
    std::vector<CDocTemplate*> templates;
    for (const auto& doc_template : templates_) templates.push_back(doc_template.get());
    return templates;
}

int CDocManager::GetOpenDocumentCount() const
{
    std::size_t count = 0;
    for (const auto& doc_template : templates_) count += doc_template->GetDocuments().size();
    return static_cast<int>(count);
}

CDocument* CDocManager::OpenDocumentFile(const wchar_t* path)
{
    if (templates_.empty()) return nullptr;
    // Untitled documents have an empty path, so an empty request must skip the search or it would
    // match one of them.
    if (path && *path) {
        for (const auto& doc_template : templates_) {
            for (CDocument* document : doc_template->GetDocuments()) {
                // The comparison ignores case but not spelling: "C:\A.txt" matches "c:\a.TXT",
                // while a relative "A.txt" does not.
                if (document->GetPathName().CompareNoCase(path) != 0) continue;
                if (CView* view = document->GetFirstView())
                    if (CFrameWnd* frame = view->GetParentFrame()) frame->ActivateFrame();
                return document;
            }
        }
    }
    return templates_.front()->OpenDocumentFile(path);
}

BOOL CDocManager::SaveAllModified()
{
    for (const auto& doc_template : templates_)
        if (!doc_template->SaveAllModified()) return FALSE;
    return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL end_session)
{
    for (const auto& doc_template : templates_) doc_template->CloseAllDocuments(end_session);
}

void CDocManager::OnFileNew()
{
    if (templates_.empty()) return;
    templates_.front()->OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen()
{
    // The dialog reads this buffer as the initial file name, so it must start out empty.
    wchar_t file[MAX_PATH] = {};
    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    CWnd* main = AfxGetMainWnd();
    request.hwndOwner = main ? main->GetSafeHwnd() : nullptr;
    request.lpstrFile = file;
    request.nMaxFile = MAX_PATH;
    // The literal's own terminator supplies the second null that ends the filter list.
    request.lpstrFilter = L"*.*\0*.*\0";
    request.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (!fw::get_open_file_name(request)) return;
    if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(file);
}
