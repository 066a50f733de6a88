#pragma once
// CWinApp: the one application object. It runs the start-up (InitInstance),
// the message loop (CWinThread::Run) and the shut-down (ExitInstance), owns the
// document manager and the recent-file list, and keeps the profile: values in
// the current user's registry key Software\<registry key>\<profile name> once
// SetRegistryKey has been called, in an .INI file of the profile name before.
//
// fw::run_app is the body of the program's wWinMain.

#include "framework/cstring.h"
#include "framework/registry_key.h"
#include "framework/win_thread.h"

#include <windows.h>

#include <memory>

class CCommandLineInfo;
class CDocManager;
class CDocTemplate;
class CDocument;
class CRecentFileList;

class CWinApp : public CWinThread {
public:
    // A null name takes the string AFX_IDS_APP_TITLE (or the executable's name).
    explicit CWinApp(const wchar_t* app_name = nullptr);
    ~CWinApp() override;

    HINSTANCE m_hInstance = nullptr;
    const wchar_t* m_lpCmdLine = L"";
    int m_nCmdShow = SW_SHOWNORMAL;   // -1 once the first frame has used it

    std::unique_ptr<CDocManager> m_pDocManager;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;

    int ExitInstance() override;      // writes the recent-file list; the WM_QUIT code
    BOOL OnIdle(LONG count) override;

    // Profile
    void SetRegistryKey(const wchar_t* key);
    void SetRegistryKey(UINT string_id);
    const CString& GetRegistryKeyName() const { return registry_key_; }
    const CString& GetProfileName() const { return profile_name_; }
    // The profile's key, or a section's key below it; null before SetRegistryKey
    // and when the key is missing (and not created).
    fw::registry_key GetAppRegistryKey(bool create = false) const;
    fw::registry_key GetSectionKey(const wchar_t* section, bool create = false) const;
    // A missing value gives the default; a string value that exists is returned
    // even when empty. Integers are DWORD values, strings REG_SZ values.
    UINT GetProfileInt(const wchar_t* section, const wchar_t* entry, int default_value) const;
    CString GetProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* default_value = nullptr) const;
    BOOL WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value) const;
    // A null value deletes the entry; a null entry deletes the whole section.
    BOOL WriteProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* value) const;

    // Documents
    void AddDocTemplate(std::unique_ptr<CDocTemplate> doc_template);
    virtual CDocument* OpenDocumentFile(const wchar_t* path);
    virtual void AddToRecentFileList(const wchar_t* path);
    void CloseAllDocuments(BOOL end_session);
    BOOL SaveAllModified();
    int GetOpenDocumentCount() const;

    // A recent-file list of max_entries ("Recent File List", "File%d"), read at once.
    void LoadStdProfileSettings(UINT max_entries = 4);
    void SaveStdProfileSettings();

    void ParseCommandLine(CCommandLineInfo& info) const;
    BOOL ProcessShellCommand(CCommandLineInfo& info);

    // Hides the main window and every other top-level frame, as the first step
    // of closing the program.
    void HideApplication();

protected:
    void OnAppExit();
    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    BOOL OnOpenRecentFile(UINT id);
    void OnUpdateRecentFileMenu(CCmdUI* cmd_ui);

    static const fw::message_entry message_entries[];

public:
    static const fw::message_map messages;
    const fw::message_map* GetMessageMap() const override { return &messages; }

private:
    CString profile_path(const wchar_t* section) const;   // below HKEY_CURRENT_USER

    CString registry_key_;
    CString profile_name_;
};

namespace fw {

// The body of wWinMain: hands the instance, command line and show command to the
// application object, runs InitInstance and then the message loop. When
// InitInstance fails, the main window (if any) is destroyed and ExitInstance's
// result returned. -1 when there is no application object.
int run_app(HINSTANCE instance, HINSTANCE previous, const wchar_t* command_line, int show_command);

} // namespace fw
