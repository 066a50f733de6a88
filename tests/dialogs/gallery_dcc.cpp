// The gallery's pictures of file transfers: a download on its way and one that
// has arrived, from loopback senders, and the prompt of a short and a long offer.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog_gallery.h"
#include "dialogs/dcc_dialogs.h"
#include "foundation/text_conversion.h"
#include "irc/session.h"
#include "loopback_dcc_peer.h"
#include "model/dcc_offer.h"
#include "prompt_answers.h"
#include "res/dialogs_ids.h"
#include "services/dcc_manager.h"
#include "support/scripted_peer.h"
#include "support/temp_folder.h"

namespace dialog_gallery {

namespace {

using dialog_test::environment;
using dialog_test::loopback_peer;

// Opens file transfer windows on real downloads over the loopback interface and download prompts
// on made-up offers. A download entry starts a sender, has the DCC manager receive from it, opens
// the window on the new transfer and serves the core until the wanted state shows. The prompt
// entries share one session on a scripted server, joined when the first of them is opened.
// Senders, folder, peer and session live in function-local statics, so they outlast the shot that
// made them. Any step that fails before a window exists gives an empty shot.
constexpr std::size_t file_size = 3 << 20;

// Where the pictures' downloads land, and their senders, until the program ends.
struct transfers {
    temp_folder folder;
    std::vector<std::unique_ptr<loopback_peer>> senders;
};

// Built on the first call. At program end the members go in reverse order, so the senders are gone
// before the folder they feed is.
transfers& gallery_transfers()
{
    static transfers kept;
    return kept;
}

// A download of `sent` bytes of a 3 MB file; the window shows it once they are in.
shot download(environment& env, const std::wstring& name, std::size_t sent)
{
    transfers& kept = gallery_transfers();
    // A partial download needs a sender that holds the connection after `sent` bytes; one that
    // completed would take the window out of its running state.
    const auto how = sent < file_size ? loopback_peer::ending::hold : loopback_peer::ending::complete;
    kept.senders.push_back(loopback_peer::sender(std::string(file_size, 'q'), how, sent));
    std::string path = utf16_to_utf8(kept.folder.path() + name);
    // The manager is handed the path with forward slashes, in UTF-8.
    for (char& c : path)
        if (c == '\\') c = '/';
    dcc_manager& dcc = env.shell.core().dcc();
    if (!dcc.receive_file(0x7F000001, kept.senders.back()->port(), path, static_cast<std::uint32_t>(file_size)))
        return {};
    // The transfer just started is the last in the manager's list, so it has to be picked up
    // before another one begins.
    dcc_transfer& transfer = *dcc.transfers().back();
    shot opened = open_modeless<CFileTransferDialog>(IDD_FILE_TRANSFER, env, transfer, nullptr);
    if (!opened.window) return opened;
    const HWND window = opened.window;
    // A running download is ready by its byte count, a complete one only when the window has
    // hidden its Cancel button, which comes after the last byte.
    dialog_test::serve_until(env.shell.core(), [&] {
        return sent < file_size ? transfer.bytes_done() >= sent : !IsWindowVisible(GetDlgItem(window, IDCANCEL));
    });
    // The predicate never holds, so the core is served for the full 250 ms more.
    dialog_test::serve_until(env.shell.core(), [] { return false; }, std::chrono::milliseconds(250));
    return opened;
}

session* offering_session(environment& env)
{
    static std::unique_ptr<test_support::scripted_peer> peer;
    static session* joined = nullptr;
    // The test is on the peer, not the session: a join that failed is remembered as null and not
    // tried again.
    if (peer) return joined;
    peer = std::make_unique<test_support::scripted_peer>();
    joined = dialog_test::join_tea(env.shell.core(), *peer);
    return joined;
}

shot prompt(environment& env, const std::string& sender, const std::string& file)
{
    session* s = offering_session(env);
    if (!s) return {};
    dcc_offer offer;
    offer.session = s;
    // The mask is built with the session's own case mapping, so the session must exist first.
    offer.sender = hostmask(sender, s->casemapping());
    offer.file_name = file;
    offer.size = 1024;
    offer.address = 0x7F000001;
    offer.port = 1;
    CDownloadPromptDialog* opened = CDownloadPromptDialog::open(offer);
    if (!opened) return {};
    const HWND window = opened->GetSafeHwnd();
    // The closer holds the window handle by value and no pointer to the dialog object.
    return {window, [window] { DestroyWindow(window); }};
}

}  // namespace

std::vector<entry> dcc_entries()
{
    // The running picture stops at two fifths of the file: 3145728 * 2 / 5 = 1258291 bytes.
    return {
        {IDD_FILE_TRANSFER, "running", [](environment& env) { return download(env, L"holiday photos.zip", file_size * 2 / 5); }},
        {IDD_FILE_TRANSFER, "completed", [](environment& env) { return download(env, L"quillmere-notes.txt", file_size); }},
        {IDD_DOWNLOAD_PROMPT, "short", [](environment& env) { return prompt(env, "Bob!bob@example.test", "notes.txt"); }},
        {IDD_DOWNLOAD_PROMPT, "format-characters",
         [](environment& env) { return prompt(env, "Eve\xE2\x80\xAE!eve@example.test", "cv\xE2\x80\xAE" "fdp.exe"); }},
        {IDD_DOWNLOAD_PROMPT, "long",
         [](environment& env) {
             return prompt(env, "Tom&Jerry!tj@example.test",
                           "Minutes of the annual general meeting of the garden society, with every "
                           "photograph of the summer fete and the committee's long report.pdf");
         }},
    };
}

}  // namespace dialog_gallery
