// The DCC windows: the progress window of a real loopback transfer, the prompt
// of an offer (saving, ignoring, flooding, fitting its text) and the warnings.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dialog_fixture.h"
#include "dialogs/dcc_dialogs.h"
#include "dialogs/dcc_transfer_ui.h"
#include "foundation/text_conversion.h"
#include "framework/freed_memory_trap.h"
#include "framework/ui_hooks.h"
#include "irc/session.h"
#include "loopback_dcc_peer.h"
#include "client/client_core.h"
#include "model/dcc_offer.h"
#include "model/ignore_list.h"
#include "modal_script.h"
#include "prompt_answers.h"
#include "res/app_ids.h"
#include "res/dialogs_ids.h"
#include "services/dcc_manager.h"
#include "support/loopback.h"
#include "support/scripted_peer.h"
#include "support/temp_folder.h"

namespace {

using namespace dialog_test;
using namespace std::chrono_literals;
using test_support::scripted_peer;
using dialog_test::loopback_peer;

// Reads a text from the string resources. The tests build expected captions and box texts with it,
// so an expectation follows the resource's wording instead of holding a second copy.
std::wstring string_text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text.str();
}

std::string pattern(std::size_t length)
{
    std::string bytes(length, '\0');
    // The i / 251 term keeps the content from repeating every 256 bytes: without it byte 256 would
    // equal byte 0, while here it is (1792 + 1) & 0xFF = 1. A block that is lost, doubled or
    // swapped in a transfer therefore shows when the contents are compared.
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Gives an empty string when the file can't be opened, so a missing file and an empty one look
// alike. Waits rely on this: they compare with the expected content again and again until the file
// is there and complete.
std::string read_file(const std::wstring& path)
{
    std::string content;
    // Sharing only for reading makes the open fail while another handle still has the file open
    // for writing, so a file in the middle of being written reads as empty here.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return content;
    char block[65536];
    DWORD got = 0;
    while (ReadFile(file, block, sizeof block, &got, nullptr) && got) content.append(block, got);
    CloseHandle(file);
    return content;
}

void write_file(const std::wstring& path, const std::string& content)
{
    // CREATE_ALWAYS empties a file that is already there, so the result is exactly the given
    // content and never a mix with an earlier row's. The handle is closed before the return, which
    // lets the code under test open the file at once.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

// The progress windows open now.
std::vector<HWND> transfer_windows()
{
    std::vector<HWND> found;
    // Looks only at top-level windows of the calling thread, so it must run on the thread that
    // made the progress windows. The callback has no captures, as a plain function pointer is
    // needed, and gets the vector through the LPARAM.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM list) {
            // The progress control is what tells a transfer window from the prompt and from other
            // windows of the thread. A window that exists but is hidden doesn't count as open.
            if (GetDlgItem(window, IDC_TRANSFER_PROGRESS) && IsWindowVisible(window))
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            // TRUE keeps the enumeration going; FALSE would stop it at this window.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Position of the bar as the control itself reports it; a finished download is expected to read
// 100.
int progress_of(HWND window)
{
    return static_cast<int>(SendDlgItemMessageW(window, IDC_TRANSFER_PROGRESS, PBM_GETPOS, 0, 0));
}

// IsWindowVisible also looks at the parents, and a control that can't be found counts as not
// shown. So false can mean a hidden button, a hidden window or one already destroyed.
bool shown(HWND window, int id)
{
    return IsWindowVisible(GetDlgItem(window, id)) != FALSE;
}

// A control that can't be found, as in a destroyed window, counts as disabled, so a wait for an
// enabled button doesn't end because the window went away.
bool enabled(HWND window, int id)
{
    return IsWindowEnabled(GetDlgItem(window, id)) != FALSE;
}

// One call to the shell hook, with the texts copied because the pointers are only lent for the
// call. A null argument is kept as an empty string.
struct shell_call {
    std::wstring verb;
    std::wstring file;
};

// One message box the code asked for. The owner is kept because some tests check which window the
// box belonged to, null meaning none; the type carries the buttons and the default button.
struct owned_box {
    HWND owner;
    std::wstring text;
    UINT type;
};

// Common ground of the tests: it puts recording hooks in place of the shell and the message boxes,
// so nothing is launched and no box waits for a user. Tests set the answer, click, and then read
// what was recorded.
class DccDialogs : public DialogTest {
protected:
    DccDialogs()
        : hooks_(hooks_with([this](fw::ui_hooks& h) {
              h.shell_execute = [this](HWND, const wchar_t* verb, const wchar_t* file, const wchar_t*, const wchar_t*,
                                       int) {
                  shell_calls.push_back({verb ? verb : L"", file ? file : L""});
                  // ShellExecute reports success with a value above 32, so 33 is the smallest one
                  // that makes the caller believe the file was opened.
                  return reinterpret_cast<HINSTANCE>(33);
              };
              h.message_box = [this](HWND owner, const wchar_t* text, const wchar_t*, UINT type) {
                  boxes.push_back({owner, text ? text : L"", type});
                  // The answer is read when the box is raised, not when the hook is installed, so
                  // a test can change it between two clicks.
                  return answer;
              };
          }))
    {
        // Uses a port found free on this machine, so the offers don't depend on one fixed port
        // number being unused.
        core.dcc().set_base_port(test_support::free_loopback_port());
    }

    ~DccDialogs() override
    {
        // The windows go first, while the core, the transfer windows' owner object and the hooks
        // still exist: members are destroyed only after this body. The list is a copy, so
        // destroying windows while walking it is fine.
        for (const HWND window : transfer_windows()) DestroyWindow(window);
        close_sessions(core);
    }

    // Runs the core until the condition holds or the time is up. The callers assert the result, so
    // a condition that never comes true fails the test instead of hanging it.
    bool serve(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s)
    {
        return serve_until(core, condition, timeout);
    }

    // A download of `size` bytes into the folder under `name`, from a loopback sender.
    std::unique_ptr<loopback_peer> download(const std::wstring& name, const std::string& content,
                                            loopback_peer::ending how = loopback_peer::ending::complete,
                                            std::size_t sent = 0)
    {
        // The offer below promises the size of the whole content even when the peer sends less:
        // with 100000 bytes of content and 1000 sent, the download stays incomplete. The caller
        // keeps the returned peer for as long as the transfer needs its other end.
        auto peer = loopback_peer::sender(content, how, sent);
        const std::string path = utf16_to_utf8(folder.path() + name);
        std::string slashed = path;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        EXPECT_TRUE(core.dcc().receive_file(0x7F000001, peer->port(), slashed,
                                            static_cast<std::uint32_t>(content.size())));
        return peer;
    }

    // Offers a file of 200,000 bytes to Bob on the session.
    bool offer_upload(session& s)
    {
        // The file must exist before the offer is made. Its path goes to send_file in the ANSI
        // code page, unlike the UTF-8 path given to receive_file; the length of -1 converts the
        // closing null as well.
        const std::wstring file = folder.path() + L"up.bin";
        write_file(file, pattern(200000));
        char ansi[MAX_PATH];
        WideCharToMultiByte(CP_ACP, 0, file.c_str(), -1, ansi, MAX_PATH, nullptr, nullptr);
        return core.dcc().send_file(s, "Bob", ansi, "up.bin");
    }

    // Null stands for no window and also for more than one, so a test that asserts the result
    // checks that exactly one transfer window is open.
    HWND only_window()
    {
        const std::vector<HWND> windows = transfer_windows();
        return windows.size() == 1 ? windows.front() : nullptr;
    }

    client_core& core = env.shell.core();
    // Built on the core's DCC manager for the length of each test, so it has to be declared after
    // core. The tests don't call it; they look for the windows on the screen instead.
    dcc_transfer_ui ui{core.dcc()};
    temp_folder folder;
    std::vector<shell_call> shell_calls;
    std::vector<owned_box> boxes;
    int answer = IDOK;

private:
    // Declared last, so it is built after the vectors and the answer its lambdas use, and
    // destroyed before them. Moving it up would let a hook outlive what it writes to.
    fw::scoped_ui_hooks hooks_;
};

TEST(TransferPercent, CountsWithoutOverflowOverTheWholeRange)
{
    struct row {
        std::uint32_t done, size;
        int percent;
    };
    // 50 MiB times 100 is 5242880000, more than 32 bits hold, so the product has to be wider. An
    // empty file counts as 100, 7 of 5 is held at 100, and fractions are cut: 1 of 3 gives 33, and
    // one byte short of the largest size gives 99, so 100 isn't shown too early.
    const row rows[] = {
        {50u << 20, 100u << 20, 50}, {0, 0, 100},          {5, 0, 100},          {0, 4294967295u, 0},
        {4294967294u, 4294967295u, 99}, {4294967295u, 4294967295u, 100}, {1, 3, 33}, {7, 5, 100},
    };
    for (const row& r : rows) EXPECT_EQ(transfer_percent(r.done, r.size), r.percent) << r.done << " of " << r.size;
}

TEST(DangerousFiles, TypesThatRunCodeAreDangerousWhateverTheirCase)
{
    EXPECT_TRUE(is_dangerous_file("C:/in/evil.exe"));
    EXPECT_TRUE(is_dangerous_file("C:/in/Evil.BAT"));
    EXPECT_TRUE(is_dangerous_file("run.vbs"));
    EXPECT_FALSE(is_dangerous_file("C:/in/notes.txt"));
    // The extension counts only in the last part of the path: here ".exe" belongs to the folder,
    // and the file "notes" has none.
    EXPECT_FALSE(is_dangerous_file("C:/in.exe/notes"));
    EXPECT_FALSE(is_dangerous_file("C:/in/noextension"));
}

TEST_F(DccDialogs, ADownloadRunsToTheEndAndStaysWithOpenAndOpenFolder)
{
    // 3 << 20 is 3145728 bytes, the figure expected in the size field, and enough data to let the
    // bar be sampled along the way.
    const std::string content = pattern(3 << 20);
    const auto peer = download(L"big.bin", content);
    const HWND window = only_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(text_of(window), L"Download File");
    // Shown in Windows form; the program and the shell have it with "/".
    EXPECT_EQ(item_text(window, IDC_TRANSFER_FILE), folder.path() + L"big.bin");
    // The same path with forward slashes, kept for the check of what the shell is given once the
    // folder is opened.
    std::string expected_path = utf16_to_utf8(folder.path() + L"big.bin");
    std::replace(expected_path.begin(), expected_path.end(), '\\', '/');
    EXPECT_EQ(item_text(window, IDC_TRANSFER_SIZE), L"3145728 bytes");
    EXPECT_TRUE(shown(window, IDCANCEL));
    EXPECT_FALSE(shown(window, IDOK));
    EXPECT_FALSE(enabled(window, IDC_TRANSFER_OPEN));

    // The bar moves on while the bytes come in, never backwards.
    std::vector<int> seen;
    // The condition is also the probe: each time it is tried it notes the bar's position. The wait
    // ends when Cancel is hidden, the sign that the transfer is over while the window stays open.
    ASSERT_TRUE(serve([&] {
        seen.push_back(progress_of(window));
        return !shown(window, IDCANCEL);
    }));
    // Equal neighbours are allowed, as the bar may be read several times between two steps; only a
    // step back fails.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(progress_of(window), 100);
    EXPECT_TRUE(shown(window, IDOK));
    EXPECT_TRUE(enabled(window, IDC_TRANSFER_OPEN));
    EXPECT_TRUE(enabled(window, IDC_TRANSFER_OPEN_FOLDER));
    EXPECT_EQ(read_file(folder.path() + L"big.bin"), content);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(env.shell.warnings.empty());

    click(window, IDC_TRANSFER_OPEN_FOLDER);
    ASSERT_EQ(shell_calls.size(), 1u);
    EXPECT_EQ(shell_calls[0].verb, L"open");
    // The folder is the path up to, and without, its last slash: "C:/x/big.bin" gives "C:/x".
    // Choosing it also closes the window, checked next.
    EXPECT_EQ(utf16_to_utf8(shell_calls[0].file), expected_path.substr(0, expected_path.rfind('/')));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(DccDialogs, OpeningAReceivedProgramAsksFirstAndNoIsTheDefault)
{
    const auto peer = download(L"setup.exe", "MZ");
    const HWND window = only_window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(serve([&] { return enabled(window, IDC_TRANSFER_OPEN); }));

    // No must leave everything as it was: nothing goes to the shell, and the window stays so that
    // the user can still choose. The second click below depends on that.
    answer = IDNO;
    click(window, IDC_TRANSFER_OPEN);
    ASSERT_EQ(boxes.size(), 1u);
    // With the second button as the default, pressing Enter without reading doesn't run the
    // program.
    EXPECT_EQ(boxes[0].type & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2));
    EXPECT_NE(boxes[0].text.find(L"setup.exe"), std::wstring::npos);
    EXPECT_TRUE(shell_calls.empty());
    EXPECT_TRUE(IsWindow(window));

    answer = IDYES;
    click(window, IDC_TRANSFER_OPEN);
    ASSERT_EQ(shell_calls.size(), 1u);
    EXPECT_EQ(shell_calls[0].verb, L"open");
    EXPECT_NE(shell_calls[0].file.find(L"/setup.exe"), std::wstring::npos);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(DccDialogs, CancelClosesTheTransferAndWarnsWithoutAnOwner)
{
    const auto peer = download(L"part.bin", pattern(100000), loopback_peer::ending::hold, 1000);
    const HWND window = only_window();
    ASSERT_NE(window, nullptr);
    // Waits for the first bytes, so that the cancel hits a transfer under way. The list is checked
    // for being empty before front() is used.
    ASSERT_TRUE(serve([&] { return !core.dcc().transfers().empty() && core.dcc().transfers().front()->bytes_done() > 0; }));
    // Read before the click, because the transfer is gone from the list afterwards. The count
    // isn't assumed to be 1000, as the bytes may arrive in several pieces.
    const std::uint32_t done = core.dcc().transfers().front()->bytes_done();
    click(window, IDCANCEL);
    ASSERT_TRUE(serve([&] { return !IsWindow(window); }));
    ASSERT_EQ(boxes.size(), 1u);
    // The progress window is closing, so the box must not be tied to it as its owner.
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].text, string_text(IDS_FILE_TRANSFER) + L"\n\nYou cancelled the transfer after " +
                                 std::to_wstring(done) + L" of 100000 bytes.");
    EXPECT_TRUE(core.dcc().transfers().empty());
    // A cancelled download leaves no file under the final name that could pass for a complete one.
    EXPECT_EQ(GetFileAttributesW((folder.path() + L"part.bin").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DccDialogs, ABrokenDownloadEndsItsWindowAndQueuesAtMostOneWarning)
{
    const auto peer = download(L"broken.bin", pattern(100000), loopback_peer::ending::reset, 5000);
    const HWND window = only_window();
    ASSERT_NE(window, nullptr);
    // Waits for both signs, the closed window and the box, so the checks below don't depend on
    // which comes first.
    ASSERT_TRUE(serve([&] { return !IsWindow(window) && !boxes.empty(); }));
    // A reset may reach us as an ordinary close, which adds why the sender left;
    // only a network error is queued as a warning besides the window's own box.
    EXPECT_EQ(boxes[0].text.rfind(string_text(IDS_FILE_TRANSFER), 0), 0u) << boxes[0].text;
    ASSERT_LE(env.shell.warnings.size(), 1u);
    for (const std::string& warning : env.shell.warnings)
        EXPECT_NE(warning.find("(" + std::to_string(IDS_FILE_TRANSFER) + ")"), std::string::npos);
}

TEST_F(DccDialogs, AnUploadHasItsOwnTitleNoOpenButtonsAndClosesWhenDone)
{
    scripted_peer irc;
    session* s = join_tea(core, irc);
    ASSERT_NE(s, nullptr) << irc.failure();

    // An offer waiting for its peer has no window.
    ASSERT_TRUE(offer_upload(*s));
    EXPECT_TRUE(transfer_windows().empty());

    // The newest offer is the last in the list, and its port is where it listens. Connecting to it
    // is what turns the waiting offer into a transfer with a window.
    const auto bob = loopback_peer::receiver(core.dcc().transfers().back()->port());
    ASSERT_TRUE(serve([] { return !transfer_windows().empty(); }));
    const HWND window = transfer_windows().front();
    EXPECT_EQ(text_of(window), string_text(IDS_UPLOAD_FILE));
    EXPECT_FALSE(shown(window, IDC_TRANSFER_OPEN));
    EXPECT_FALSE(shown(window, IDC_TRANSFER_OPEN_FOLDER));
    // An upload that ends well closes its window by itself, unlike a download, which stays for its
    // Open buttons.
    ASSERT_TRUE(serve([&] { return !IsWindow(window); }));
    EXPECT_EQ(bob->received(), 200000u);
    EXPECT_TRUE(boxes.empty());

    // Cancelled, it warns that the upload failed.
    ASSERT_TRUE(offer_upload(*s));
    const auto again = loopback_peer::receiver(core.dcc().transfers().back()->port());
    ASSERT_TRUE(serve([] { return !transfer_windows().empty(); }));
    click(transfer_windows().front(), IDCANCEL);
    ASSERT_TRUE(serve([] { return transfer_windows().empty(); }));
    ASSERT_EQ(boxes.size(), 1u);
    // Only the beginning is compared, since how many bytes had gone out before the click varies
    // from run to run; rfind with position 0 tests for a prefix.
    EXPECT_EQ(boxes[0].text.rfind(string_text(IDS_UPLOAD_FAILED) + L"\n\nYou cancelled the transfer after ", 0), 0u)
        << boxes[0].text;
}

TEST_F(DccDialogs, AnUploadTheReceiverDidNotAcknowledgeWarnsWhy)
{
    scripted_peer irc;
    session* s = join_tea(core, irc);
    ASSERT_NE(s, nullptr) << irc.failure();
    ASSERT_TRUE(offer_upload(*s));

    // Takes every byte and hangs up without a word.
    const std::uint16_t port = core.dcc().transfers().back()->port();
    // The receiver needs a thread of its own because this one is busy running the sender in serve.
    // It stops at 200000 bytes, at a closed or failed connection, or after 60 s without data, and
    // the socket closes as it leaves the scope.
    std::thread receiver([port] {
        const socket_handle c = test_support::connect_loopback(port);
        std::string got;
        char area[65536];
        while (c && got.size() < 200000 && test_support::wait_readable(c.get(), 60s)) {
            const int n = recv(c.get(), area, sizeof area, 0);
            if (n <= 0) break;
            got.append(area, static_cast<std::size_t>(n));
        }
    });
    // The result is kept and the thread joined before any assertion: a failing ASSERT returns from
    // the test, and destroying a std::thread that is still joinable ends the whole program.
    const bool warned = serve([&] { return !boxes.empty(); });
    receiver.join();
    ASSERT_TRUE(warned);
    EXPECT_EQ(boxes[0].text, string_text(IDS_UPLOAD_FAILED) +
                                 L"\n\nThe receiver closed the connection after acknowledging 0 of 200000 bytes.");
    EXPECT_TRUE(env.shell.warnings.empty());  // no network error
}

TEST_F(DccDialogs, ATransferWhosePeerFallsSilentEndsWithWhyAfterTheLimit)
{
    scripted_peer irc;
    session* s = join_tea(core, irc);
    ASSERT_NE(s, nullptr) << irc.failure();
    // The limit is in milliseconds, so 1000 is the "1 s" the expected warnings quote, and the test
    // needn't wait for the usual limit.
    core.dcc().set_silence_limit(1000);
    struct row {
        const char* name;
        bool upload;
        std::wstring warning;
    };
    const row rows[] = {
        {"download: the sender sends 1000 bytes and no more", false,
         string_text(IDS_FILE_TRANSFER) + L"\n\nNo data came from the sender for 1 s, after 1000 of 100000 bytes."},
        {"upload: the receiver reads and never acknowledges", true,
         string_text(IDS_UPLOAD_FAILED) +
             L"\n\nNo acknowledgement came from the receiver for 1 s, after 0 of 200000 bytes."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The list is shared by the rows; without this the second row would find the first one's
        // box in boxes[0] and end its wait at once.
        boxes.clear();
        std::unique_ptr<loopback_peer> sender;
        // Tells the silent receiver to stop. It is atomic because this thread sets it while the
        // other reads it.
        std::atomic<bool> release{false};
        std::thread receiver;
        if (r.upload) {
            ASSERT_TRUE(offer_upload(*s));
            const std::uint16_t port = core.dcc().transfers().back()->port();
            // Reads and throws away, but sends nothing back. The short waits of 20 ms let the loop
            // look at the flag often, so the join below isn't held up by a quiet connection.
            receiver = std::thread([port, &release] {
                const socket_handle c = test_support::connect_loopback(port);
                char area[65536];
                while (c && !release)
                    if (test_support::wait_readable(c.get(), 20ms)) recv(c.get(), area, sizeof area, 0);
            });
        } else {
            sender = download(L"quiet.bin", pattern(100000), loopback_peer::ending::hold, 1000);
        }
        const bool warned = serve([&] {
            // The ending depends on time passing and not on bytes arriving, so the core's timers
            // are polled by hand each time the condition is tried.
            core.timers().poll();
            return !boxes.empty();
        });
        // Released and joined before the assertion, whether or not the warning came. In a download
        // row the thread was never started, so it isn't joinable.
        release = true;
        if (receiver.joinable()) receiver.join();
        ASSERT_TRUE(warned);
        EXPECT_EQ(boxes[0].text, r.warning);
        EXPECT_TRUE(core.dcc().transfers().empty());
    }
    EXPECT_TRUE(env.shell.warnings.empty());  // no network error
}

// ---- The prompt

class DownloadPrompt : public DccDialogs {
protected:
    // Each offer names a session, so one is connected first. When the ASSERT fails here, the test
    // framework skips the test's body, which can therefore use the session without checking it.
    void SetUp() override
    {
        s = join_tea(core, irc);
        ASSERT_NE(s, nullptr) << irc.failure();
    }

    // Builds an offer as if it had come from the session. The size of 3 matches the contents sent
    // in these tests, such as "abc" and "2nd"; the default port of 1 is for prompts that aren't
    // meant to end in a connection.
    dcc_offer offer_from(const std::string& sender, const std::string& file, std::uint16_t port = 1)
    {
        dcc_offer offer;
        offer.session = s;
        offer.sender = hostmask(sender, casemapping_rfc1459);
        offer.file_name = file;
        offer.size = 3;
        offer.address = 0x7F000001;
        offer.port = port;
        return offer;
    }

    // The save dialog's answers in turn: the name proposed each time is kept; an
    // empty answer keeps the proposed one, nothing cancels.
    void answer_saves(std::vector<std::optional<std::wstring>> answers)
    {
        // The length of proposals doubles as the position in the answers: the first call pushes
        // one name and takes answers[0]. It must therefore be empty when a new set of answers is
        // installed. Calls beyond the last answer are cancelled.
        fw::current_ui_hooks().file_dialog = [this, answers = std::move(answers)](OPENFILENAMEW& request,
                                                                                 fw::file_dialog_kind) mutable {
            proposals.push_back(request.lpstrFile);
            if (proposals.size() > answers.size() || !answers[proposals.size() - 1]) return FALSE;
            const std::wstring& chosen = *answers[proposals.size() - 1];
            // Leaving the buffer alone returns the name the caller had put in it, just as a user
            // does who accepts the proposal. A longer path is cut to the size of the caller's
            // buffer.
            if (!chosen.empty()) lstrcpynW(request.lpstrFile, chosen.c_str(), static_cast<int>(request.nMaxFile));
            return TRUE;
        };
    }

    // The save dialog's answers: the request seen, and the path chosen (none: cancelled).
    void answer_save(const std::wstring& chosen, const std::function<void()>& meanwhile = {})
    {
        fw::current_ui_hooks().file_dialog = [this, chosen, meanwhile](OPENFILENAMEW& request, fw::file_dialog_kind kind) {
            EXPECT_EQ(kind, fw::file_dialog_kind::save);
            proposed = request.lpstrFile;
            flags = request.Flags;
            // Runs while the save dialog counts as open, which is how a test lets something happen
            // behind it before the user's answer arrives.
            if (meanwhile) meanwhile();
            if (chosen.empty()) return FALSE;
            lstrcpynW(request.lpstrFile, chosen.c_str(), static_cast<int>(request.nMaxFile));
            return TRUE;
        };
    }

    // As a member of the derived fixture it is destroyed before the base destructor closes the
    // sessions, so that closing happens with the server already gone.
    scripted_peer irc;
    session* s = nullptr;
    std::wstring proposed;
    std::vector<std::wstring> proposals;
    DWORD flags = 0;
};

TEST_F(DownloadPrompt, YesSavesWhereTheUserChoseWithForwardSlashes)
{
    const auto peer = loopback_peer::sender("abc", loopback_peer::ending::complete);
    CDownloadPromptDialog* prompt = CDownloadPromptDialog::open(offer_from("Eve!e@host", "..\\evil.exe", peer->port()));
    ASSERT_NE(prompt, nullptr);
    const HWND window = prompt->GetSafeHwnd();
    // The text quotes the name as the sender gave it, path and all, while the save dialog is
    // offered only its last part, "evil.exe".
    EXPECT_NE(prompt->prompt_text().find("Eve is sending you the file \"..\\evil.exe\""), std::string::npos);
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);

    answer_save(folder.path() + L"kept.bin");
    // The hook answers the save dialog within the click, so the proposal, the flags and the new
    // transfer can be checked straight after it.
    click(window, IDOK);
    EXPECT_EQ(proposed, L"evil.exe");
    // What is in the way is asked about by the prompt itself.
    EXPECT_FALSE(flags & OFN_OVERWRITEPROMPT);
    EXPECT_FALSE(IsWindow(window));
    ASSERT_EQ(core.dcc().transfers().size(), 1u);
    std::string expected = utf16_to_utf8(folder.path() + L"kept.bin");
    std::replace(expected.begin(), expected.end(), '\\', '/');
    EXPECT_EQ(core.dcc().transfers().front()->path(), expected);
    ASSERT_TRUE(serve([&] { return read_file(folder.path() + L"kept.bin") == "abc"; }));
}

TEST_F(DownloadPrompt, CancellingTheSaveDialogOrTheSessionEndingConnectsNowhere)
{
    struct ending {
        const char* name;
        bool session_quits;
    };
    // The row that quits the session comes last because nothing connects again here, and an offer
    // needs its session.
    for (const ending how : {ending{"save cancelled", false}, ending{"session quits meanwhile", true}}) {
        SCOPED_TRACE(how.name);
        const fw_test::freed_memory_trap trap;
        CDownloadPromptDialog* prompt = CDownloadPromptDialog::open(offer_from("Eve!e@host", "a.bin"));
        ASSERT_NE(prompt, nullptr);
        const HWND window = prompt->GetSafeHwnd();
        // The dialog still returns a valid path, so it is the ended session alone that must stop
        // the download.
        if (how.session_quits)
            answer_save(folder.path() + L"a.bin", [this] { s->quit(false); });
        else
            answer_save(L"");
        click(window, IDOK);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_TRUE(core.dcc().transfers().empty());
        // A download writes to the ".part" file first, so its absence shows that none was begun,
        // not merely that none was finished.
        EXPECT_EQ(GetFileAttributesW((folder.path() + L"a.bin.part").c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

TEST_F(DownloadPrompt, IgnoringTheSameSenderTwiceStoresOneEntry)
{
    // The second prompt is opened directly even though the sender is on the list by then, so the
    // repeated click must find the existing entry instead of adding another.
    for (int time = 0; time < 2; ++time) {
        CDownloadPromptDialog* prompt = CDownloadPromptDialog::open(offer_from("Eve!e@host", "a.bin"));
        ASSERT_NE(prompt, nullptr);
        const HWND window = prompt->GetSafeHwnd();
        click(window, IDC_IGNORE_USER);
        EXPECT_FALSE(IsWindow(window));
    }
    ASSERT_EQ(core.ignore_list().entries().size(), 1u);
    EXPECT_TRUE(core.dcc().transfers().empty());
}

TEST_F(DownloadPrompt, OneOpenPromptPerSenderAndFiveInAll)
{
    std::vector<HWND> windows;
    for (const char* sender : {"A!a@h", "B!b@h", "C!c@h", "D!d@h"}) {
        CDownloadPromptDialog* prompt = CDownloadPromptDialog::open(offer_from(sender, "a.bin"));
        ASSERT_NE(prompt, nullptr);
        windows.push_back(prompt->GetSafeHwnd());
    }
    // The same nick in another case, from another user name, is still the same sender. It is tried
    // with four prompts open, so the limit of five can't be what refuses it.
    EXPECT_EQ(CDownloadPromptDialog::open(offer_from("a!other@h", "b.bin")), nullptr);
    CDownloadPromptDialog* fifth = CDownloadPromptDialog::open(offer_from("E!e@h", "a.bin"));
    ASSERT_NE(fifth, nullptr);
    windows.push_back(fifth->GetSafeHwnd());
    EXPECT_EQ(CDownloadPromptDialog::open(offer_from("F!f@h", "a.bin")), nullptr);

    // A closed prompt makes room again.
    click(windows[0], IDCANCEL);
    EXPECT_FALSE(IsWindow(windows[0]));
    CDownloadPromptDialog* again = CDownloadPromptDialog::open(offer_from("F!f@h", "a.bin"));
    ASSERT_NE(again, nullptr);
    windows[0] = again->GetSafeHwnd();
    for (const HWND window : windows) DestroyWindow(window);
    EXPECT_TRUE(core.dcc().transfers().empty());
}

// The sender of an open prompt is known under the case mapping the server
// announced since it opened.
TEST_F(DownloadPrompt, OneOpenPromptPerSenderUnderTheMappingInForce)
{
    serve_lines(*s, {":peer.test 005 Ann CASEMAPPING=ascii :are supported"});
    CDownloadPromptDialog* first = CDownloadPromptDialog::open(offer_from("{Eve}!e@h", "a.bin"));
    ASSERT_NE(first, nullptr);
    // The braces are the lower-case forms of the square brackets under rfc1459 but unrelated
    // characters under ascii, so this sender may have a second prompt for now.
    CDownloadPromptDialog* other = CDownloadPromptDialog::open(offer_from("[Eve]!e@h", "a.bin"));
    ASSERT_NE(other, nullptr) << "another user under ascii";
    // Closed again so that only the first prompt, opened under the ascii mapping, can be what
    // refuses the next offer.
    DestroyWindow(other->GetSafeHwnd());
    serve_lines(*s, {":peer.test 005 Ann CASEMAPPING=rfc1459 :are supported"});
    // Makes sure the new mapping has arrived; otherwise the check below would fail for the wrong
    // reason.
    ASSERT_EQ(s->casemapping(), casemapping_rfc1459);
    // "[eve]" and "{Eve}" become one name under rfc1459. The open prompt has to be compared by the
    // mapping in force now, not by the one it was opened under.
    EXPECT_EQ(CDownloadPromptDialog::open(offer_from("[eve]!e@h", "b.bin")), nullptr);
    DestroyWindow(first->GetSafeHwnd());
}

TEST_F(DownloadPrompt, ASecondDownloadToOnePathIsToldWhyAndSavedUnderAnotherName)
{
    const std::string first = pattern(100000);
    const auto running = download(L"same.bin", first, loopback_peer::ending::hold, 1000);
    ASSERT_TRUE(serve([&] { return core.dcc().transfers().front()->bytes_done() == 1000; }));

    const auto peer = loopback_peer::sender("2nd", loopback_peer::ending::complete);
    CDownloadPromptDialog* prompt = CDownloadPromptDialog::open(offer_from("Eve!e@host", "same.bin", peer->port()));
    ASSERT_NE(prompt, nullptr);
    const HWND window = prompt->GetSafeHwnd();
    // The first answer picks the path the running download already uses; the empty second one
    // accepts whatever other name the prompt proposes.
    answer_saves({folder.path() + L"same.bin", L""});
    click(window, IDOK);

    ASSERT_EQ(boxes.size(), 1u);
    // The prompt is still open at this point and owns the box, as the user returns from it to
    // choosing a name.
    EXPECT_EQ(boxes[0].owner, window);
    EXPECT_EQ(boxes[0].text, L"Another download is already being saved as \"" + folder.path() +
                                 L"same.bin\".\n\nChoose another name for this one.");
    ASSERT_EQ(proposals.size(), 2u);
    EXPECT_EQ(proposals[1], folder.path() + L"same (2).bin");
    EXPECT_FALSE(IsWindow(window));
    ASSERT_TRUE(serve([&] { return read_file(folder.path() + L"same (2).bin") == "2nd"; }));
    EXPECT_EQ(core.dcc().transfers().size(), 1u);  // the first runs on, alone in its file
    // Still the 1000 bytes from before, so the second download neither restarted the first nor
    // wrote into its count.
    EXPECT_EQ(core.dcc().transfers().front()->bytes_done(), 1000u);
}

TEST_F(DownloadPrompt, WhatIsInTheWayIsReplacedOnlyOnTheUsersOwnYesToIt)
{
    const std::wstring final_file = folder.path() + L"p.bin";
    const std::wstring partial = final_file + L".part";
    const std::wstring ask_partial = L"The file \"" + partial +
                                     L"\" holds part of an earlier download.\n\nReplace it with this download? "
                                     L"Choose No to save this download under another name.";
    const std::wstring ask_final = L"The file \"" + final_file +
                                   L"\" already exists.\n\nReplace it with this download? "
                                   L"Choose No to save this download under another name.";
    struct row {
        const char* name;
        bool partial_in_the_way, final_in_the_way;
        std::vector<int> answers;
        std::vector<std::wstring> questions;
        bool downloads;  // otherwise the second save dialog is cancelled
    };
    // When both files are in the way, the partial one is asked about first and each needs its own
    // yes. A no to either leads to a second save dialog, which these rows cancel.
    const row rows[] = {
        {"partial file, no", true, false, {IDNO}, {ask_partial}, false},
        {"partial file, yes", true, false, {IDYES}, {ask_partial}, true},
        {"file of the name, no", false, true, {IDNO}, {ask_final}, false},
        {"file of the name, yes", false, true, {IDYES}, {ask_final}, true},
        {"both, yes to the partial file only", true, true, {IDYES, IDNO}, {ask_partial, ask_final}, false},
        {"both, yes to both", true, true, {IDYES, IDYES}, {ask_partial, ask_final}, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.partial_in_the_way) write_file(partial, "earlier");
        if (r.final_in_the_way) write_file(final_file, "mine");
        std::vector<std::wstring> questions;
        std::vector<int> answers = r.answers;
        fw::current_ui_hooks().message_box = [&](HWND, const wchar_t* text, const wchar_t*, UINT type) {
            EXPECT_EQ(type & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2));
            questions.push_back(text);
            // A question the row doesn't expect is noted and cancelled, so it shows up as a
            // difference from the expected list instead of reading past the answers.
            if (answers.empty()) return IDCANCEL;
            const int given = answers.front();
            answers.erase(answers.begin());
            return given;
        };
        // answer_saves counts its answers by this list, so names left by the row before would make
        // it skip answers.
        proposals.clear();
        // Only rows that end in a download get a sender; in the others a connection attempt would
        // itself be wrong.
        const auto peer = r.downloads ? loopback_peer::sender("new", loopback_peer::ending::complete) : nullptr;
        CDownloadPromptDialog* prompt =
            CDownloadPromptDialog::open(offer_from("Eve!e@host", "p.bin", peer ? peer->port() : 1));
        ASSERT_NE(prompt, nullptr);
        if (r.downloads)
            answer_saves({final_file});
        else
            answer_saves({final_file, std::nullopt});
        click(prompt->GetSafeHwnd(), IDOK);

        EXPECT_EQ(questions, r.questions);
        if (r.downloads) {
            ASSERT_TRUE(serve([&] { return read_file(final_file) == "new"; }));
            EXPECT_EQ(GetFileAttributesW(partial.c_str()), INVALID_FILE_ATTRIBUTES);
        } else {
            // After the no, the dialog comes back with a free name worked out from the chosen one,
            // "p.bin" becoming "p (2).bin".
            ASSERT_EQ(proposals.size(), 2u);
            EXPECT_EQ(proposals[1], folder.path() + L"p (2).bin");
            EXPECT_TRUE(core.dcc().transfers().empty());
            // Both files are checked even after a yes to the partial one alone: nothing may be
            // replaced until every question has been answered with yes.
            if (r.partial_in_the_way) {
                EXPECT_EQ(read_file(partial), "earlier");
            }
            if (r.final_in_the_way) {
                EXPECT_EQ(read_file(final_file), "mine");
            }
        }
        // The next row starts with an empty folder. Deleting a file that isn't there simply fails,
        // so no check is needed.
        DeleteFileW(partial.c_str());
        DeleteFileW(final_file.c_str());
    }
}

// The files of the folder, as "name=content;" in name order.
std::string folder_state(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    // The folder must end in a backslash, as the pattern and the file names are appended directly
    // to it.
    const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // The order in which the search gives files depends on the file system, so they are sorted to
    // make two states comparable as plain strings.
    std::sort(names.begin(), names.end());
    std::string state;
    for (const std::wstring& name : names) state += utf16_to_utf8(name) + "=" + read_file(folder + name) + ";";
    return state;
}

// Takes the quit a row posted back out of the queue; whether there was one.
bool take_quit()
{
    MSG message{};
    // The filter lets only WM_QUIT through and leaves other messages queued. Removing it matters,
    // as a quit left behind would end the message loops of the next row.
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

TEST_F(DownloadPrompt, APromptEndedByAQuitACloseOrItsSessionCreatesAndReplacesNothing)
{
    enum class stage { prompt, save_dialog, replace_question };
    enum class ending { quit, close, session_lost };
    struct in_the_way {
        const char* name;
        std::wstring file;
        std::string content;
    };
    const in_the_way files[] = {
        {"the file itself", L"report.txt", "the user's text"},
        {"its partial file", L"report.txt.part", "an earlier download"},
    };
    // The name tables below are indexed by the enum values, so their order must follow the enums.
    // Two files, three stages and three endings make 18 rows.
    const stage stages[] = {stage::prompt, stage::save_dialog, stage::replace_question};
    const ending endings[] = {ending::quit, ending::close, ending::session_lost};
    const char* const stage_names[] = {"prompt", "save dialog", "replace question"};
    const char* const ending_names[] = {"quit", "close", "session lost"};

    // A lost session is gone for good: the next row connects again, to a server of its own.
    std::vector<std::unique_ptr<scripted_peer>> servers;
    for (const in_the_way& file : files) {
        for (const stage where : stages) {
            for (const ending how : endings) {
                SCOPED_TRACE(std::string(file.name) + ", " + stage_names[static_cast<int>(where)] + ", " +
                             ending_names[static_cast<int>(how)]);
                const fw_test::freed_memory_trap trap;
                // True after each row that lost its session. The servers stay in the vector until
                // the test ends, so each session's peer outlives the rows that use it.
                if (!s) {
                    servers.push_back(std::make_unique<scripted_peer>());
                    s = join_tea(core, *servers.back());
                    ASSERT_NE(s, nullptr) << servers.back()->failure();
                }
                write_file(folder.path() + file.file, file.content);
                // Taken with the file already in the way, so the later comparison catches a new
                // file, a missing one and a changed content alike.
                const std::string before = folder_state(folder.path());
                // A download that started would leave its partial file at once.
                CDownloadPromptDialog* prompt = CDownloadPromptDialog::open(offer_from("Eve!e@host", "report.txt"));
                ASSERT_NE(prompt, nullptr);
                const HWND window = prompt->GetSafeHwnd();
                // A dialog's close comes as a posted Cancel, which the loop that runs
                // meanwhile (the save dialog's, a box's, the program's) carries out.
                const auto end = [&] {
                    switch (how) {
                    case ending::quit: PostQuitMessage(0); break;
                    case ending::close:
                        SendMessageW(window, WM_CLOSE, 0, 0);
                        pump_messages();
                        break;
                    case ending::session_lost: s->quit(false); break;
                    }
                };
                // Each dialog answers as if the user had gone on: the save dialog with
                // the name it proposed, as Wine's does when a quit ends it; a question yes.
                int saves = 0;
                fw::current_ui_hooks().file_dialog = [&](OPENFILENAMEW& request, fw::file_dialog_kind) {
                    // Only the first save dialog is accepted. A prompt that wrongly went on asking
                    // would otherwise be answered the same way without end.
                    if (++saves > 1) return FALSE;
                    if (where == stage::save_dialog) end();
                    const std::wstring chosen = folder.path() + L"report.txt";
                    lstrcpynW(request.lpstrFile, chosen.c_str(), static_cast<int>(request.nMaxFile));
                    return TRUE;
                };
                fw::current_ui_hooks().message_box = [&](HWND, const wchar_t*, const wchar_t*, UINT) {
                    if (where == stage::replace_question) end();
                    return IDYES;
                };

                if (where == stage::prompt) {
                    end();
                    // A posted quit doesn't by itself close the prompt, so where the window is
                    // still there the user's yes is tried as well and must create nothing.
                    if (IsWindow(window)) click(window, IDOK);
                } else {
                    click(window, IDOK);
                }

                EXPECT_FALSE(IsWindow(window));
                EXPECT_TRUE(core.dcc().transfers().empty());
                // Lets anything still posted run before the folder is compared, so a late start of
                // a download would be caught too.
                pump_messages();
                EXPECT_EQ(folder_state(folder.path()), before);
                // The quit is left for the program's own loop.
                EXPECT_EQ(take_quit(), how == ending::quit);
                // The pointer must not be used once the session has quit; null makes the next row
                // connect anew.
                if (how == ending::session_lost) s = nullptr;
                DeleteFileW((folder.path() + file.file).c_str());
            }
        }
    }
}

RECT window_rect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

RECT control_rect(HWND dialog, int id)
{
    RECT r = window_rect(GetDlgItem(dialog, id));
    // Turns the rectangle from screen into client coordinates, its two corners passed as two
    // points. A control's position can then be compared before and after the window itself has
    // been moved or resized.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(DownloadPrompt, TheTextWidensThePromptOnceUpToTheWorkArea)
{
    struct fitting {
        const char* name;
        std::string file;
        bool wider;
        std::optional<bool> taller;  // nothing: as the font's line height has it
    };
    const std::string words = "a file with a name made of many words that do not fit on one line of the prompt.bin";
    // Words can wrap, so a long text of many words makes the prompt taller but not wider. A single
    // word has no place to break: 120 letters widen the window, and 3000 reach the limit of the
    // work area and have to take more lines as well.
    const fitting fittings[] = {
        {"short", "a.bin", false, false},
        {"many words", words + words + words, false, true},
        {"one long word", std::string(120, 'w') + ".bin", true, std::nullopt},
        {"endless word", std::string(3000, 'w') + ".bin", true, true},
    };
    for (const fitting& f : fittings) {
        SCOPED_TRACE(f.name);
        CDownloadPromptDialog* prompt = CDownloadPromptDialog::open(offer_from("Tom&Jerry!t@h", f.file));
        ASSERT_NE(prompt, nullptr);
        const HWND window = prompt->GetSafeHwnd();
        // Measured before the first painting, since the fitting to the text is expected by the
        // time the window has been painted.
        const RECT before = window_rect(window);
        const RECT yes = control_rect(window, IDOK), no = control_rect(window, IDCANCEL),
                   ignore = control_rect(window, IDC_IGNORE_USER);
        // UpdateWindow paints at once instead of waiting for the queue. The second call, after the
        // queue has been emptied, paints what the resizing made invalid, so the sizes below are
        // the settled ones.
        UpdateWindow(window);
        pump_messages();
        UpdateWindow(window);
        const RECT after = window_rect(window);
        const int widening = (after.right - after.left) - (before.right - before.left);
        const int growth = (after.bottom - after.top) - (before.bottom - before.top);
        EXPECT_EQ(widening > 0, f.wider);
        if (f.taller) {
            EXPECT_EQ(growth > 0, *f.taller);
        }
        // Yes and No keep their distance from the right edge and so move by the full widening,
        // while the ignore button stays at the left. Growth pushes the buttons down by as much.
        EXPECT_EQ(control_rect(window, IDOK).left - yes.left, widening);
        EXPECT_EQ(control_rect(window, IDCANCEL).left - no.left, widening);
        EXPECT_EQ(control_rect(window, IDC_IGNORE_USER).left, ignore.left);
        EXPECT_EQ(control_rect(window, IDOK).top - yes.top, growth);

        // The structure's size has to be filled in, or GetMonitorInfoW refuses the call. The work
        // area leaves out the taskbar, so the prompt has to fit beside it.
        MONITORINFO monitor{sizeof(MONITORINFO), {}, {}, 0};
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
        EXPECT_LE(after.right - after.left, monitor.rcWork.right - monitor.rcWork.left);
        EXPECT_LE(after.bottom - after.top, monitor.rcWork.bottom - monitor.rcWork.top);

        // Painting again changes nothing.
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        const RECT again = window_rect(window);
        EXPECT_EQ(again.right - again.left, after.right - after.left);
        DestroyWindow(window);
    }
}

}  // namespace
