/*
 * Checks window placement text, the fitting of a stored window onto a screen, the creation of
 * folder chains, the claim on a data folder and the search for a running copy of the program. The
 * placement tests are mostly tables of input and expected result; the others act on real folders,
 * windows and processes. For the search, frame_window imitates the main window inside this
 * process, while running_host and probe_from start instance_host.exe, one process showing the
 * window and another reporting what it found as its exit code. Windows and processes end with the
 * objects that own them, so scopes decide what a search can see.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "foundation/desktop.h"
#include "foundation/text_conversion.h"
#include "support/temp_folder.h"

namespace {

struct placement_case {
    const char* text;
    RECT rect;
    bool iconic;
    bool zoomed;
};

class PlacementText : public testing::TestWithParam<placement_case> {};

TEST_P(PlacementText, Parses)
{
    const placement_case& c = GetParam();
    // The outputs start as 1 and true, so the empty text passes only if the parser writes 0 and
    // false for missing fields.
    RECT rect = {1, 1, 1, 1};
    bool iconic = true;
    bool zoomed = true;
    parse_window_placement(c.text, rect, iconic, zoomed);
    EXPECT_EQ(rect.left, c.rect.left) << c.text;
    EXPECT_EQ(rect.top, c.rect.top) << c.text;
    EXPECT_EQ(rect.right, c.rect.right) << c.text;
    EXPECT_EQ(rect.bottom, c.rect.bottom) << c.text;
    EXPECT_EQ(iconic, c.iconic) << c.text;
    EXPECT_EQ(zoomed, c.zoomed) << c.text;
}

// An empty field is skipped, not read as 0: "10,,20,30,40,1,0" gives 10, 20, 30, 40 and then the
// flags. A flag of 2 counts as set, numbers past the sixth are ignored, x is read as 0 and 3y as
// 3.
INSTANTIATE_TEST_SUITE_P(Texts, PlacementText,
                         testing::Values(placement_case{"", {0, 0, 0, 0}, false, false},
                                         placement_case{"10,20,300,400", {10, 20, 300, 400}, false, false},
                                         placement_case{"-8,-8,1032,776,0,1", {-8, -8, 1032, 776}, false, true},
                                         placement_case{"10,,20,30,40,1,0", {10, 20, 30, 40}, true, false},
                                         placement_case{"1,2,3,4,2,0", {1, 2, 3, 4}, true, false},
                                         placement_case{"1,2,3,4,0,0,9,9", {1, 2, 3, 4}, false, false},
                                         placement_case{"x,2,3y,4", {0, 2, 3, 4}, false, false}));

TEST(PlacementText, FormatsWhatItParses)
{
    std::string text = "old";
    format_window_placement(RECT{-8, -8, 1032, 776}, false, true, text);
    EXPECT_EQ(text, "-8,-8,1032,776,0,1");

    RECT rect{};
    bool iconic = false;
    bool zoomed = false;
    parse_window_placement(text, rect, iconic, zoomed);
    std::string again;
    format_window_placement(rect, iconic, zoomed, again);
    EXPECT_EQ(again, text);

    format_window_placement(RECT{0, 0, 0, 0}, true, false, text);
    EXPECT_EQ(text, "0,0,0,0,1,0");
}

struct fit_case {
    const char* name;
    const char* stored;  // as MainWindowPlacement holds it
    RECT fitted;
};

// A 1024 by 768 screen whose work area leaves 30 pixels for a bar at the bottom.
TEST(PlacementFit, AStoredPlaceComesOntoTheWorkAreaWithinItsSize)
{
    const RECT work{0, 0, 1024, 738};
    const SIZE minimum{112, 27};
    // The size is settled first, between the minimum and the work area, and then the place is
    // moved inside. 3000,2000,3600,2400 is 600 by 400, so left is 1024 - 600 = 424 and top is 738
    // - 400 = 338. The small window far right is 47 by 47; its width grows to 112 and its height
    // stays, giving 912 and 691. The inverted one has a negative size and gets the minimum: 500 +
    // 112 = 612 and 400 + 27 = 427.
    const fit_case cases[] = {
        {"inside stays", "100,120,700,520", {100, 120, 700, 520}},
        {"on a monitor that is gone", "3000,2000,3600,2400", {424, 338, 1024, 738}},
        {"left of the screen", "-900,100,-300,500", {0, 100, 600, 500}},
        {"half off the bottom", "100,600,700,1000", {100, 338, 700, 738}},
        {"larger than the screen", "-50,-50,2000,1500", {0, 0, 1024, 738}},
        {"widest possible", "-2147483648,-2147483648,2147483647,2147483647", {0, 0, 1024, 738}},
        {"far right and small", "2147483600,2147483600,2147483647,2147483647", {912, 691, 1024, 738}},
        {"inverted", "500,400,100,100", {500, 400, 612, 427}},
        {"a sliver", "10,10,11,11", {10, 10, 122, 37}},
    };
    for (const fit_case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT stored{};
        bool ignored = false;
        parse_window_placement(c.stored, stored, ignored, ignored);
        // The widest case is 2147483647 less -2147483648, or 4294967295, across. That is more than
        // a LONG holds, so the size must be worked out in a wider type.
        const RECT fitted = fit_to_work_area(bounds_of(stored), work, minimum);
        EXPECT_EQ(fitted.left, c.fitted.left);
        EXPECT_EQ(fitted.top, c.fitted.top);
        EXPECT_EQ(fitted.right, c.fitted.right);
        EXPECT_EQ(fitted.bottom, c.fitted.bottom);
    }
}

TEST(PlacementFit, TheNearestMonitorTakesAPlaceFarOffEveryScreen)
{
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const window_bounds far_off{std::int64_t{work.right} + 5000, std::int64_t{work.bottom} + 5000, 600, 400};
    const RECT fitted = fit_to_nearest_work_area(far_off);
    EXPECT_GE(fitted.left, work.left);
    EXPECT_GE(fitted.top, work.top);
    EXPECT_LE(fitted.right, work.right);
    EXPECT_LE(fitted.bottom, work.bottom);
    EXPECT_EQ(fitted.right - fitted.left, std::min<LONG>(600, work.right - work.left));
}

TEST(CreateDirectories, CreatesEveryLevel)
{
    const temp_folder folder;
    create_directories_w(folder.path() + L"a\\\\b\\c\\");
    EXPECT_TRUE(is_folder(folder.path() + L"a\\b\\c"));

    // Existing levels are no obstacle.
    create_directories_w(folder.path() + L"a\\b\\d");
    EXPECT_TRUE(is_folder(folder.path() + L"a\\b\\d"));

    // The narrow call reads UTF-8 but must also cope with a byte that is not valid in it: the lone
    // E9 becomes U+00E9, while E6 97 A5 is the UTF-8 form of U+65E5.
    create_directories(utf16_to_utf8(folder.path()) + "caf\xE9\\\xE6\x97\xA5\\logs");
    EXPECT_TRUE(is_folder(folder.path() + L"caf\u00E9\\\u65E5\\logs"));
}

TEST(DataFolderClaim, ASecondClaimOnTheSameFolderInAnySpellingIsShared)
{
    const temp_folder folder;
    const std::wstring path = folder.path() + L"Ombrix Software\\Quillmere";
    {
        // first holds its claim to the end of this block. The other claims are temporaries that
        // end with their statement. upper names the same folder in capitals and with a trailing
        // backslash.
        const data_folder_claim first(path);
        EXPECT_FALSE(first.shared());
        std::wstring upper = path + L"\\";
        CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
        EXPECT_TRUE(data_folder_claim(upper).shared());
        EXPECT_FALSE(data_folder_claim(folder.path() + L"Ombrix Software\\Other").shared());
    }
    EXPECT_FALSE(data_folder_claim(path).shared()) << "a copy that ended holds nothing";
}

// A frame like the program's main window, in this process.
class frame_window {
public:
    frame_window(const wchar_t* title, bool with_mdi_client)
    {
        WNDCLASSW frame_class = {};
        frame_class.lpfnWndProc = DefWindowProcW;
        frame_class.hInstance = GetModuleHandleW(nullptr);
        frame_class.lpszClassName = L"desktop_test_frame";
        // Each frame registers the class; later calls fail because it exists, and the first
        // registration goes on serving.
        RegisterClassW(&frame_class);
        frame_ = CreateWindowW(L"desktop_test_frame",
                               title,
                               WS_OVERLAPPEDWINDOW,
                               0,
                               0,
                               400,
                               300,
                               nullptr,
                               nullptr,
                               frame_class.hInstance,
                               nullptr);
        // An MDICLIENT window needs this structure at creation, a STATIC one has no use for it.
        CLIENTCREATESTRUCT client = {};
        CreateWindowW(with_mdi_client ? L"MDICLIENT" : L"STATIC",
                      nullptr,
                      WS_CHILD | WS_VISIBLE,
                      0,
                      0,
                      400,
                      300,
                      frame_,
                      nullptr,
                      frame_class.hInstance,
                      &client);
        // Minimised, so that IsIconic can tell whether the search restored the frame.
        ShowWindow(frame_, SW_SHOWMINIMIZED);
    }
    ~frame_window() { DestroyWindow(frame_); }
    frame_window(const frame_window&) = delete;
    frame_window& operator=(const frame_window&) = delete;

    HWND get() const { return frame_; }

private:
    HWND frame_ = nullptr;
};

TEST(FindRunningInstance, RestoresTheFrameOfACopyOfThisProgram)
{
    const frame_window frame(L"Quillmere - [#channel]", true);
    ASSERT_TRUE(IsIconic(frame.get()));
    EXPECT_EQ(find_running_instance(), running_instance::brought_forward);
    EXPECT_FALSE(IsIconic(frame.get()));
    EXPECT_TRUE(IsWindowVisible(frame.get()));
}

TEST(FindRunningInstance, IgnoresOtherWindows)
{
    {
        const frame_window frame(L"Some other program", true);
        EXPECT_EQ(find_running_instance(), running_instance::none);
    }
    {
        // Here the title holds the program's name but does not start with it, and the child is no
        // MDI client; the case before had the client and a foreign title.
        const frame_window frame(L"About Quillmere", false);
        EXPECT_EQ(find_running_instance(), running_instance::none);
        EXPECT_TRUE(IsIconic(frame.get()));
    }
}

// On its way out the program hides its frame and may show a window of its
// own while it finishes; neither is taken for a copy to bring forward, and
// the hidden frame is not shown again.
TEST(FindRunningInstance, ACopyThatIsEndingIsNamedAsSuchAndItsHiddenFrameStaysHidden)
{
    const frame_window frame(L"Quillmere", true);
    ShowWindow(frame.get(), SW_HIDE);
    mark_instance_ending(frame.get());
    EXPECT_EQ(find_running_instance(), running_instance::ending);
    EXPECT_FALSE(IsWindowVisible(frame.get()));

    const frame_window finishing(L"Quillmere is finishing", false);
    ShowWindow(finishing.get(), SW_SHOWNORMAL);
    mark_instance_ending(finishing.get());
    EXPECT_EQ(find_running_instance(), running_instance::ending);
    EXPECT_FALSE(IsWindowVisible(frame.get()));
}

class child_process {
public:
    explicit child_process(const std::wstring& command_line)
    {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        // CreateProcessW may write into the command line it is given, so it gets a copy that can
        // be changed.
        std::wstring writable = command_line;
        started_ =
            CreateProcessW(
                nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_) != FALSE;
        if (started_) CloseHandle(process_.hThread);
    }
    ~child_process()
    {
        if (!started_) return;
        // A process still running here is stopped, since a host left behind could be found by a
        // later search.
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 3);
        CloseHandle(process_.hProcess);
    }
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    bool started() const { return started_; }

    DWORD wait_for_exit_code()
    {
        // 99 stands for no answer: the process did not start or did not end within 30 seconds.
        if (!started_ || WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0) return 99;
        DWORD code = 99;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION process_ = {};
    bool started_ = false;
};

std::wstring beside_this_test(const wchar_t* file_name)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + file_name;
}

bool wait_for_window(const wchar_t* title)
{
    // 300 tries 50 ms apart give the window about 15 seconds to appear.
    for (int i = 0; i < 300; ++i) {
        if (FindWindowW(nullptr, title)) return true;
        Sleep(50);
    }
    return false;
}

// What a copy of the host started from `exe` finds.
running_instance probe_from(const std::wstring& exe)
{
    // The quotes keep a path with spaces in one piece. The probe's exit code is the number of a
    // running_instance value.
    child_process probe(L"\"" + exe + L"\" probe");
    return static_cast<running_instance>(probe.wait_for_exit_code());
}

// The host started as `mode`, ready once its window titled `shown` is there.
class running_host {
public:
    running_host(const std::wstring& exe, const wchar_t* mode, const wchar_t* shown)
        : process_(L"\"" + exe + L"\" " + mode)
    {
        ready_ = process_.started() && wait_for_window(shown);
    }
    bool ready() const { return ready_; }

private:
    child_process process_;
    bool ready_ = false;
};

TEST(FindRunningInstance, OnlyACopyFromTheSameExecutableCounts)
{
    const std::wstring host_exe = beside_this_test(L"instance_host.exe");
    const running_host host(host_exe, L"host", L"Quillmere - instance host");
    ASSERT_TRUE(host.ready());

    EXPECT_EQ(probe_from(host_exe), running_instance::brought_forward);

    const temp_folder elsewhere;
    const std::wstring copy = elsewhere.path() + L"instance_host.exe";
    // The copy has the same content in another folder, so finding none shows that the location of
    // the executable counts, not its content.
    ASSERT_TRUE(CopyFileW(host_exe.c_str(), copy.c_str(), FALSE));
    EXPECT_EQ(probe_from(copy), running_instance::none);

    // This test program is not the host's executable either.
    EXPECT_EQ(find_running_instance(), running_instance::none);
}

TEST(FindRunningInstance, ACopyThatIsEndingIsToldToAnotherProcess)
{
    const std::wstring host_exe = beside_this_test(L"instance_host.exe");
    const running_host host(host_exe, L"ending", L"Quillmere is finishing");
    ASSERT_TRUE(host.ready());

    EXPECT_EQ(probe_from(host_exe), running_instance::ending);
    // FindWindowW finds hidden windows too, so the frame can be fetched to check that it stayed
    // hidden.
    const HWND frame = FindWindowW(L"instance_host_frame", nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(IsWindowVisible(frame)) << "the ending copy's frame is not shown again";
}

}  // namespace
