/*
 * Turns window placements into text and back, fits them to the screen, finds another running copy
 * of the program, claims a data folder through a named mutex, and creates or tests folders. A
 * stored place passes through 64-bit bounds before it is cut down to a monitor's work area. The
 * search for a copy nests two window enumerations that share one result by address: the outer one
 * checks title and executable, the inner one looks for the MDI client and activates its parent. A
 * copy that called mark_instance_ending is recognised by a window property and its frame is not
 * restored.
 */
#include "foundation/desktop.h"

#include <psapi.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <utility>
#include <string_view>
#include <vector>

#include "foundation/lib/tokenizer.h"
#include "foundation/text_conversion.h"
#include "foundation/win32_path.h"

namespace {

constexpr wchar_t product_name[] = L"Quillmere";
// The window property that marks a window of a copy that is ending.
constexpr wchar_t ending_mark[] = L"Quillmere ending";
constexpr int placement_fields = 6;

bool contains(std::wstring_view text, std::wstring_view part)
{
    return text.find(part) != std::wstring_view::npos;
}

// OpenProcess reports failure as null, not as INVALID_HANDLE_VALUE, so null is the value the
// destructor tests.
class process_handle {
public:
    explicit process_handle(HANDLE handle) : handle_(handle) {}
    ~process_handle()
    {
        if (handle_) CloseHandle(handle_);
    }
    process_handle(const process_handle&) = delete;
    process_handle& operator=(const process_handle&) = delete;

    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// The image path in the kernel's own form; both sides of a comparison are read
// the same way, and the query needs no more than limited rights.
std::wstring process_image_path(HANDLE process)
{
    std::vector<wchar_t> path(32768);
    // A failed query returns length 0 and so an empty string, which match_instance_window takes as
    // no match.
    const DWORD length = GetProcessImageFileNameW(process, path.data(), static_cast<DWORD>(path.size()));
    return std::wstring(path.data(), length);
}

std::wstring image_path_of_window(HWND window)
{
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    const process_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process.get()) return {};
    return process_image_path(process.get());
}

}  // namespace

void parse_window_placement(const std::string& text, RECT& rect, bool& iconic, bool& zoomed)
{
    const char separator = ',';
    std::vector<std::string> fields;
    // Dropped empty fields move the later ones up: "10,,300,200" gives left 10, top 300 and right
    // 200, while bottom and both flags are filled with 0.
    tokenize(text.data(), text.data() + text.size(), &separator, &separator + 1, fields, 0, true, false);
    while (fields.size() < placement_fields) fields.emplace_back("0");

    const auto field = [&fields](int i) {
        // strtol gives 0 for text that is no number and stops at the limits of long on overflow,
        // so damaged text still yields defined values.
        return std::strtol(fields[static_cast<std::size_t>(i)].c_str(), nullptr, 10);
    };
    rect.left = field(0);
    rect.top = field(1);
    rect.right = field(2);
    rect.bottom = field(3);
    iconic = field(4) != 0;
    zoomed = field(5) != 0;
}

void format_window_placement(const RECT& rect, bool iconic, bool zoomed, std::string& text)
{
    text.clear();
    const long values[placement_fields] = {rect.left,   rect.top,       rect.right,
                                           rect.bottom, iconic ? 1 : 0, zoomed ? 1 : 0};
    for (int i = 0; i < placement_fields; ++i) {
        if (i != 0) text += ',';
        text += to_string(values[i], 10, 0, '0');
    }
}

// The differences are taken in 64 bits because a RECT running from a very negative left to a very
// large right has a width no LONG can hold.
window_bounds bounds_of(const RECT& rect)
{
    return window_bounds{rect.left, rect.top, std::int64_t{rect.right} - rect.left,
                         std::int64_t{rect.bottom} - rect.top};
}

RECT fit_to_work_area(const window_bounds& stored, const RECT& work_area, SIZE minimum)
{
    // On an area from 0 to 1920, a side stored at 1800 with length 400 keeps its length and moves
    // to 1520, so that it ends at 1920.
    const auto fit_side = [](std::int64_t start, std::int64_t length, LONG area_start, LONG area_end,
                             LONG smallest) {
        const std::int64_t room = std::max<std::int64_t>(std::int64_t{area_end} - area_start, 0);
        // The room is applied after the minimum, so on an area smaller than the minimum the area
        // wins.
        length = std::min(std::max(length, std::int64_t{smallest}), room);
        start = std::max(std::int64_t{area_start}, std::min(start, std::int64_t{area_end} - length));
        // Within the area's own LONG bounds by now.
        return std::pair{static_cast<LONG>(start), static_cast<LONG>(start + length)};
    };
    const auto [left, right] = fit_side(stored.left, stored.width, work_area.left, work_area.right, minimum.cx);
    const auto [top, bottom] = fit_side(stored.top, stored.height, work_area.top, work_area.bottom, minimum.cy);
    return RECT{left, top, right, bottom};
}

RECT fit_to_nearest_work_area(const window_bounds& stored)
{
    // The stored place as far as a RECT holds it, to find the monitor by.
    const auto edge = [](std::int64_t value) {
        return static_cast<LONG>(std::clamp<std::int64_t>(value, LONG_MIN, LONG_MAX));
    };
    // The sums are made in 64 bits and only then clamped; a negative stored size counts as 0,
    // which keeps the probe from being inverted.
    const RECT probe{edge(stored.left), edge(stored.top), edge(stored.left + std::max<std::int64_t>(stored.width, 0)),
                     edge(stored.top + std::max<std::int64_t>(stored.height, 0))};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // When the monitor cannot be queried, the primary monitor's work area is used instead.
    if (!GetMonitorInfoW(MonitorFromRect(&probe, MONITOR_DEFAULTTONEAREST), &monitor))
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &monitor.rcWork, 0);
    return fit_to_work_area(stored, monitor.rcWork,
                            SIZE{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)});
}

running_instance find_running_instance()
{
    running_instance found = running_instance::none;
    // The return value is no sign of failure here: EnumWindows also returns FALSE when the
    // callback stops it after a find. The result is read from found.
    EnumWindows(match_instance_window, reinterpret_cast<LPARAM>(&found));
    return found;
}

void mark_instance_ending(HWND window)
{
    // The value only has to be non-null, since GetPropW returns null for a window without the
    // property.
    SetPropW(window, ending_mark, reinterpret_cast<HANDLE>(1));
}

BOOL CALLBACK match_instance_window(HWND window, LPARAM lparam)
{
    wchar_t title[100] = {};
    GetWindowTextW(window, title, 100);
    if (!contains(title, product_name)) return TRUE;

    // The process is opened only for windows whose title matched, which spares the query for all
    // others.
    const std::wstring their_path = image_path_of_window(window);
    // The empty test comes first so that two failed queries do not pass for the same executable.
    if (their_path.empty() || their_path != process_image_path(GetCurrentProcess())) return TRUE;

    auto& found = *reinterpret_cast<running_instance*>(lparam);
    if (GetPropW(window, ending_mark)) {
        // Its frame, hidden on the way out, stays hidden; what it shows of its
        // end comes forward, wherever it is in the order of the windows.
        found = running_instance::ending;
        if (IsWindowVisible(window)) SetForegroundWindow(window);
        // Going on lets the enumeration reach further windows of the ending copy, such as a
        // message shown beside its hidden frame.
        return TRUE;
    }
    // Once a marked window has been met, unmarked ones are passed over, so ending is not
    // overwritten and no frame is restored.
    if (found == running_instance::ending) return TRUE;
    EnumChildWindows(window, activate_instance_frame, lparam);
    return found == running_instance::none ? TRUE : FALSE;
}

BOOL CALLBACK activate_instance_frame(HWND window, LPARAM lparam)
{
    // The name is searched for the part rather than compared whole, so a class name that merely
    // includes it matches too.
    wchar_t class_name[100] = {};
    GetClassNameW(window, class_name, 100);
    if (!contains(class_name, L"MDIClient")) return TRUE;

    *reinterpret_cast<running_instance*>(lparam) = running_instance::brought_forward;
    const HWND frame = GetParent(window);
    ShowWindow(frame, SW_SHOWNORMAL);
    SetForegroundWindow(frame);
    return FALSE;
}

namespace {

// One name per folder however it is spelt in letter case; a path may be longer
// than an object name, so the name carries a hash of it.
std::wstring claim_name(const std::wstring& folder)
{
    // Trailing backslashes go and letters are upper-cased, so "C:\Data\" and "c:\data" give the
    // same name.
    std::wstring upper = folder;
    while (!upper.empty() && upper.back() == L'\\') upper.pop_back();
    if (!upper.empty()) CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t c : upper) {
        hash ^= static_cast<std::uint16_t>(c);
        hash *= 1099511628211ull;
    }
    wchar_t hex[17] = {};
    swprintf(hex, 17, L"%016llx", static_cast<unsigned long long>(hash));
    // The Local prefix keeps the mutex within the logon session. A mutex name may hold no
    // backslash after that prefix, which the hex digits of the hash ensure.
    return std::wstring(L"Local\\Quillmere data folder ") + hex;
}

}  // namespace

// The mutex is never acquired; its existence alone is the claim, and Windows removes it with the
// last handle, even after a crash. The last error must be read directly after CreateMutexW, which
// relies on mutex_ being declared before shared_. If creation fails, shared_ is false.
data_folder_claim::data_folder_claim(const std::wstring& folder)
    : mutex_(CreateMutexW(nullptr, FALSE, claim_name(folder).c_str())),
      shared_(mutex_ && GetLastError() == ERROR_ALREADY_EXISTS)
{
}

data_folder_claim::~data_folder_claim()
{
    if (mutex_) CloseHandle(mutex_);
}

void create_directories(const std::string& path)
{
    create_directories_w(utf8_to_utf16(path));
}

void create_directories_w(const std::wstring& path)
{
    const wchar_t separator = L'\\';
    std::vector<std::wstring> levels;
    tokenize(path.data(), path.data() + path.size(), &separator, &separator + 1, levels, 0, true, false);

    // Leading backslashes name a network share or the drive's root; keep them
    // rather than create the levels under the current folder.
    std::wstring prefix = path.substr(0, std::min(path.find_first_not_of(separator), path.size()));
    // For "\\host\share\logs" the prefix starts as two backslashes and grows by one level a turn.
    // Calls for the host, the share or an existing folder fail, and the loop simply goes on to the
    // next level.
    for (const std::wstring& level : levels) {
        prefix += level;
        prefix += separator;
        CreateDirectoryW(win32_path(prefix).c_str(), nullptr);
    }
}

bool is_folder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(win32_path(path).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would report a missing
    // path as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
