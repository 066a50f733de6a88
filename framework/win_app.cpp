/*
 * Carries the application object from its registration in the constructor to its exit code, and
 * answers the file commands on the way. run_app drives the sequence: it fills in the start-up
 * values, calls InitInstance, then either enters the message loop or tears down the main window,
 * and both ways end in ExitInstance, which writes the recent files. Work on documents goes to the
 * document manager, which AddDocTemplate makes on first use; while there is none, those calls do
 * nothing or return a neutral result.
 */
#include "framework/win_app.h"

#include "framework/command_line_info.h"
#include "framework/common_dialog_library.h"
#include "framework/doc_template.h"
#include "framework/document.h"
#include "framework/module_state.h"
#include "framework/recent_file_list.h"
#include "framework/standard_ids.h"
#include "framework/wnd.h"

#include <commdlg.h>

// New, open and print setup have no entry here, so a derived class must map their ids before a
// menu command reaches those handlers.
constinit const fw::message_entry CWinApp::message_entries[] = {
    fw::on_command<&CWinApp::OnAppExit>(ID_APP_EXIT),
    fw::on_update<&CWinApp::OnUpdateRecentFileMenu>(ID_FILE_MRU_FILE1),
    fw::on_command_ex<&CWinApp::OnOpenRecentFile>(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST),
};
constinit const fw::message_map CWinApp::messages{&CCmdTarget::messages, CWinApp::message_entries};

CWinApp::CWinApp(const wchar_t* app_name)
{
    fw::module_state& state = fw::current_module_state();
    if (app_name) state.app_name = app_name;
    fw::set_app(this);
}

CWinApp::~CWinApp()
{
    // Both members go while AfxGetApp still returns this object, so code that runs during their
    // destruction can still find it.
    m_pRecentFileList.reset();
    m_pDocManager.reset();
    if (AfxGetApp() == this) fw::set_app(nullptr);
}

int CWinApp::ExitInstance()
{
    SaveStdProfileSettings();
    return CWinThread::ExitInstance();
}

BOOL CWinApp::OnIdle(LONG count)
{
    // Count 0 does the base's update and asks for another call; count 1 then returns FALSE, which
    // ends the idle phase until a message restarts it at 0.
    if (count > 0) return FALSE;
    CWinThread::OnIdle(count);
    return TRUE;
}

void CWinApp::AddDocTemplate(std::unique_ptr<CDocTemplate> doc_template)
{
    if (!m_pDocManager) m_pDocManager = std::make_unique<CDocManager>();
    m_pDocManager->AddDocTemplate(std::move(doc_template));
}

CDocument* CWinApp::OpenDocumentFile(const wchar_t* path)
{
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(path) : nullptr;
}

void CWinApp::AddToRecentFileList(const wchar_t* path)
{
    if (m_pRecentFileList && path) m_pRecentFileList->Add(path);
}

void CWinApp::CloseAllDocuments(BOOL end_session)
{
    if (m_pDocManager) m_pDocManager->CloseAllDocuments(end_session);
}

BOOL CWinApp::SaveAllModified() { return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE; }

int CWinApp::GetOpenDocumentCount() const { return m_pDocManager ? m_pDocManager->GetOpenDocumentCount() : 0; }

void CWinApp::LoadStdProfileSettings(UINT max_entries)
{
    if (max_entries == 0) return;
    m_pRecentFileList =
        std::make_unique<CRecentFileList>(0, L"Recent File List", L"File%d", static_cast<int>(max_entries));
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList) m_pRecentFileList->WriteList();
}

void CWinApp::HideApplication()
{
    // By window: hiding a frame may close another, or the main window.
    const HWND main_window = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    if (main_window) {
        ::ShowWindow(main_window, SW_HIDE);
        ShowOwnedPopups(main_window, FALSE);
        // At the bottom, so that nothing activates it while it closes.
        ::SetWindowPos(main_window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // The handles are a snapshot, so each is looked up again: hiding one frame may have destroyed
    // a later one.
    for (const HWND window : fw::top_level_frame_windows())
        if (window != main_window && CWnd::FromHandlePermanent(window)) ::ShowWindow(window, SW_HIDE);
}

void CWinApp::OnAppExit()
{
    if (CWnd* main = m_pMainWnd; main && main->GetSafeHwnd()) main->SendMessage(WM_CLOSE);
}

void CWinApp::OnFileNew()
{
    if (m_pDocManager) m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen()
{
    if (m_pDocManager) m_pDocManager->OnFileOpen();
}

void CWinApp::OnFilePrintSetup()
{
    PRINTDLGW request{};
    request.lStructSize = sizeof request;
    CWnd* main = AfxGetMainWnd();
    request.hwndOwner = main ? main->GetSafeHwnd() : nullptr;
    request.Flags = PD_PRINTSETUP;
    const auto print_dialog = fw::common_dialog_function<decltype(&PrintDlgW)>("PrintDlgW");
    // Counts as a nested loop until the function returns, because the dialog pumps messages itself
    // and the thread's Run does not get control meanwhile.
    const fw::nested_loop marked;
    if (print_dialog && print_dialog(&request)) {
        // The dialog allocates these two blocks and leaves them to the caller to free.
        if (request.hDevMode) GlobalFree(request.hDevMode);
        if (request.hDevNames) GlobalFree(request.hDevNames);
    }
}

BOOL CWinApp::OnOpenRecentFile(UINT id)
{
    if (!m_pRecentFileList) return FALSE;
    // ID_FILE_MRU_FIRST + 2 gives index 2, the third entry; an id below the range turns negative
    // and is refused. FALSE means the command was not handled here.
    const int index = static_cast<int>(id - ID_FILE_MRU_FIRST);
    if (index < 0 || index >= m_pRecentFileList->GetSize()) return FALSE;
    // A copy, since opening the document may reorder the list or replace it.
    const CString entry = (*m_pRecentFileList)[index];
    if (entry.IsEmpty()) return FALSE;
    if (!OpenDocumentFile(entry) && m_pRecentFileList) m_pRecentFileList->Remove(index);
    return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* cmd_ui)
{
    if (!m_pRecentFileList)
        cmd_ui->Enable(FALSE);
    else
        m_pRecentFileList->UpdateMenu(cmd_ui);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const { info.ParseCommandLine(m_lpCmdLine); }

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNothing:
        return TRUE;
    case CCommandLineInfo::FileNew:
        // The command is routed first so that a handler in a derived map wins; OnFileNew is the
        // fallback when nobody takes it.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    default:
        return FALSE;
    }
}

namespace fw {

int run_app(HINSTANCE instance, HINSTANCE, const wchar_t* command_line, int show_command)
{
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    module_state& state = current_module_state();
    if (instance) {
        // Resources follow the instance only while they are the same module; a separate resource
        // module set earlier stays.
        if (state.resources == state.instance) state.resources = instance;
        state.instance = instance;
    }
    app->m_hInstance = state.instance;
    app->m_lpCmdLine = command_line ? command_line : L"";
    app->m_nCmdShow = show_command;

    if (!app->InitInstance()) {
        // A failed InitInstance may already have made the main window, which must go before
        // ExitInstance.
        if (CWnd* main = app->m_pMainWnd; main && main->GetSafeHwnd()) {
            main->DestroyWindow();
            // The quit message the main window's end posted belongs to a loop
            // that never ran.
            MSG quit;
            PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        }
        return app->ExitInstance();
    }
    return app->Run();
}

} // namespace fw
