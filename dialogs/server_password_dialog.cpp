/*
 * Asks for a server's password and hands it out once. The constructor copies the session's server
 * entry and opens the window as a prompt; initialisation sets the title and picks the masking
 * character. Taking the password converts it to UTF-8 and wipes the member, and the destructor
 * wipes whatever is left if it was never taken.
 */
#include "dialogs/server_password_dialog.h"

#include "framework/cstring_text.h"
#include "framework/data_exchange.h"
#include "irc/session.h"
#include "res/dialogs_ids.h"

namespace {

constexpr wchar_t symbol_face[] = L"Symbol";
// A bullet in the Symbol face.
constexpr wchar_t symbol_bullet = 183;

// Font creation never fails: a face the system lacks is replaced by another,
// and only the face a device context really selects tells which.
bool selects_face(HWND window, HFONT font, const wchar_t* face)
{
    const HDC dc = GetDC(window);
    if (!dc) return false;
    // The previous font goes back in before the context is released, so the font under test is no
    // longer selected when the caller deletes it.
    const HGDIOBJ previous = SelectObject(dc, font);
    wchar_t selected[LF_FACESIZE] = {};
    const int length = GetTextFaceW(dc, LF_FACESIZE, selected);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return length > 0 && lstrcmpiW(selected, face) == 0;
}

CString password_title(const std::string& server_name)
{
    CString text;
    text.LoadString(IDS_SERVER_PASSWORD_TITLE);
    // The replacement is done in UTF-8, the encoding of server_name. Only the first placeholder is
    // replaced; a title without one is left unchanged.
    std::string title = to_utf8(text);
    const std::string placeholder = "%SN%";
    if (const std::size_t at = title.find(placeholder); at != std::string::npos)
        title.replace(at, placeholder.size(), server_name);
    return to_cstring(title);
}

}  // namespace

CServerPasswordDialog::CServerPasswordDialog(session& s, CWnd* parent)
    : CSessionBoundDialog(s, IDD_SERVER_PASSWORD, parent), server_(s.server())
{
    // A session asks as it is added: the user connects, or the start-up does.
    open_as_prompt(prompt_cause::users_command);
}

CServerPasswordDialog::~CServerPasswordDialog()
{
    wipe_password();
}

void CServerPasswordDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_SERVER_PASSWORD, password_edit_);
    DDX_Text(dx, IDC_SERVER_PASSWORD, password_);
}

BOOL CServerPasswordDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    SetWindowText(password_title(server_.server_name));

    LOGFONTW description{};
    // A positive height asks for a cell height, a negative one would ask for a character height.
    description.lfHeight = 20;
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = ANSI_CHARSET;
    lstrcpynW(description.lfFaceName, symbol_face, LF_FACESIZE);
    symbol_font_.CreateFontIndirect(&description);
    // Font and mask character change together: code 183 is meant for this face, so without it the
    // edit keeps its own font and mask.
    symbol_ = symbol_font_.GetSafeHandle() && selects_face(password_edit_, symbol_font_, symbol_face);
    if (symbol_) {
        password_edit_.SetFont(symbol_font_);
        password_edit_.SetPasswordChar(symbol_bullet);
    } else {
        symbol_font_.DeleteObject();
    }

    return show_prompt();
}

std::string CServerPasswordDialog::take_password()
{
    std::string password = to_utf8(password_);
    wipe_password();
    return password;
}

void CServerPasswordDialog::wipe_password()
{
    // Makes repeated calls harmless, as when the destructor follows take_password.
    if (password_.IsEmpty()) return;
    const int length = password_.GetLength();
    // The characters are overwritten in place before the length drops to zero; shortening the
    // string alone would leave them in memory. SecureZeroMemory is not optimised away as a plain
    // memset could be.
    SecureZeroMemory(password_.GetBuffer(length), static_cast<SIZE_T>(length) * sizeof(wchar_t));
    password_.ReleaseBuffer(0);
}
