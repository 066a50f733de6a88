// Vellix under load: a 1280 x 800 "VellixW" chat window fed with seeded
// chat-like paragraphs the way the program feeds its views (marker, append,
// count, trim above a maximum, keep the end in view), hidden and visible,
// themed and not, with and without a message pump per line; the heap a window
// of 10,000 kept lines takes against their text; full repaints plain and with
// outline and shadow; and word lookups as the program makes them (length,
// then word). Prints its figures and asserts nothing; "visible" means on the
// screen only under a display driver (scripts/bench-x11.sh).
#include "tests/support/heap_usage.h"
#include "vellix/vellix.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int view_width = 1280;
constexpr int view_height = 800;
constexpr DWORD chat_style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_READONLY | VXS_BOTTOM;

class stopwatch {
public:
    stopwatch()
    {
        QueryPerformanceFrequency(&frequency_);
        QueryPerformanceCounter(&start_);
    }

    double seconds() const
    {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return static_cast<double>(now.QuadPart - start_.QuadPart) / static_cast<double>(frequency_.QuadPart);
    }

private:
    LARGE_INTEGER frequency_{};
    LARGE_INTEGER start_{};
};

LRESULT CALLBACK parent_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CTLCOLOREDIT) return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND create_parent(DWORD visibility = WS_VISIBLE)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = parent_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VellixBenchParent";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"Vellix benchmark", WS_POPUP | visibility | WS_CLIPCHILDREN, 0, 0,
                           view_width + 20, view_height + 20, nullptr, nullptr, wc.hInstance, nullptr);
}

// Its chat windows are never on the screen.
HWND create_hidden_parent()
{
    return create_parent(0);
}

// Chat lines: words, nicknames and the odd address, with colour, bold and
// italic runs and now and then a background, as the program's formatter
// makes them.
class chat_generator {
public:
    explicit chat_generator(std::uint32_t seed) : random_(seed) {}

    struct line {
        std::wstring text;
        std::vector<text_style_run> runs;
    };

    line next()
    {
        static const wchar_t* const words[] = {L"the", L"channel", L"server", L"is", L"lagging", L"again", L"anyone",
                                               L"know", L"why", L"WHOIS", L"nick", L"ok", L"thanks", L"hello",
                                               L"world", L"Wednesday", L"quite", L"a", L"few", L"people", L"joined",
                                               L"https://example.org/some/path?query=1", L"lol", L"build", L"failed",
                                               L"merged", L"Kafka", L"x", L"I'm", L"not", L"sure", L"yes"};
        line result;
        const std::uint32_t target = pick(40, 300);
        result.text = L"<" + std::wstring(words[pick(0, 31)]) + L"> ";
        while (result.text.size() < target) {
            result.text += words[pick(0, 31)];
            result.text += L' ';
        }
        result.text.resize(target);
        const auto length = static_cast<std::uint32_t>(result.text.size());
        std::uint32_t at = 0;
        for (std::uint32_t i = pick(0, 6); i > 0 && at < length; --i) {
            const std::uint32_t begin = at + pick(0, 20);
            const std::uint32_t end = std::min(length, begin + pick(1, 40));
            if (begin >= end) break;
            const bool background = pick(0, 7) == 0;
            result.runs.push_back({begin, end, static_cast<std::int32_t>(pick(0, 9)), pick(0, 3),
                                   RGB(pick(0, 200), pick(0, 200), pick(0, 200)), static_cast<std::uint8_t>(background),
                                   RGB(pick(200, 255), pick(200, 255), pick(100, 255))});
            at = end;
        }
        result.text += L"\r\n";
        return result;
    }

private:
    std::uint32_t pick(std::uint32_t low, std::uint32_t high)
    {
        return std::uniform_int_distribution<std::uint32_t>(low, high)(random_);
    }

    std::mt19937 random_;
};

HWND create_view(HWND parent, HFONT font)
{
    const HWND view = CreateWindowExW(0, vx_class_name_w, L"", chat_style, 0, 0, view_width, view_height, parent,
                                      reinterpret_cast<HMENU>(100), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(view, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return view;
}

// One chat line with the program's protocol: marker, append, count, trim
// above the maximum, then keep the end in view (the chat view reads the bar
// after every line and scrolls only when the view left the bottom).
void add_line(HWND view, const chat_generator::line& line, std::int32_t marker, LRESULT maximum)
{
    SendMessageW(view, VXM_SETMARKER, static_cast<WPARAM>(marker), 0);
    const vx_paragraph paragraph{line.text.data(), static_cast<std::int32_t>(line.text.size()),
                                 line.runs.empty() ? nullptr : line.runs.data(),
                                 static_cast<std::int32_t>(line.runs.size())};
    SendMessageW(view, VXM_APPENDPARAGRAPH, 0, reinterpret_cast<LPARAM>(&paragraph));
    const LRESULT count = SendMessageW(view, VXM_GETPARAGRAPHCOUNT, 0, 0);
    if (count > maximum) SendMessageW(view, VXM_REMOVEPARAGRAPHS, 0, count - maximum);
    SCROLLINFO bar{};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_ALL;
    if (GetScrollInfo(view, SB_VERT, &bar) && bar.nPos != bar.nMax - static_cast<int>(bar.nPage) + 1)
        SendMessageW(view, WM_VSCROLL, SB_BOTTOM, 0);
}

void pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

using test_support::live_heap_bytes;

template <typename Function>
Function uxtheme_function(const char* name)
{
    const HMODULE library = LoadLibraryW(L"uxtheme.dll");
    if (!library) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// Visual styles off for one window.
void unthemed(HWND window)
{
    if (const auto set = uxtheme_function<HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR)>("SetWindowTheme"))
        set(window, L"", L"");
}

bool themes_active()
{
    const auto active = uxtheme_function<BOOL(WINAPI*)()>("IsThemeActive");
    return active && active();
}

struct feed {
    bool visible;
    bool themed;
    bool pumped;
};

// Lines per second of a chat window at its scroll-back limit (one trim per
// line), for about `budget` seconds after it was filled.
double chat_rate(HWND visible_parent, HWND hidden_parent, HFONT font, const feed& f, LRESULT maximum, double budget)
{
    const HWND view = create_view(f.visible ? visible_parent : hidden_parent, font);
    if (!f.themed) unthemed(view);
    chat_generator chat(20240611);
    for (LRESULT i = 0; i < maximum; ++i) add_line(view, chat.next(), static_cast<std::int32_t>(i), maximum);
    pump();
    std::vector<chat_generator::line> lines;
    for (int i = 0; i < 4096; ++i) lines.push_back(chat.next());
    const stopwatch watch;
    std::size_t sent = 0;
    while (sent < 100 || (watch.seconds() < budget && sent < 200000)) {
        add_line(view, lines[sent % lines.size()], static_cast<std::int32_t>(maximum) + static_cast<std::int32_t>(sent),
                 maximum);
        if (f.pumped) pump();
        ++sent;
    }
    const double rate = static_cast<double>(sent) / watch.seconds();
    pump();
    DestroyWindow(view);
    return rate;
}

// The heap a window takes that keeps `kept` chat lines, against the UTF-16
// bytes of those lines.
void memory_for(HWND parent, HFONT font, LRESULT kept)
{
    pump();
    const std::uint64_t before = live_heap_bytes();
    const HWND view = create_view(parent, font);
    chat_generator chat(31337);
    std::vector<std::size_t> lengths;
    for (LRESULT i = 0; i < kept + kept / 5; ++i) {
        const chat_generator::line line = chat.next();
        lengths.push_back(line.text.size());
        add_line(view, line, static_cast<std::int32_t>(i), kept);
    }
    pump();
    const std::uint64_t after = live_heap_bytes();
    std::uint64_t text_bytes = 0;
    for (std::size_t i = lengths.size() - static_cast<std::size_t>(kept); i < lengths.size(); ++i)
        text_bytes += lengths[i] * sizeof(wchar_t);
    const double used = static_cast<double>(after - before);
    std::printf("memory, %ld lines kept: %.2f MB for %.2f MB of UTF-16 text (%.2f x)\n", static_cast<long>(kept),
                used / 1e6, static_cast<double>(text_bytes) / 1e6, used / static_cast<double>(text_bytes));
    DestroyWindow(view);
}

// A batch of chat lines as the program flushes it (every line appended, then
// one trim back to the kept lines) and the paint after it, in a visible
// window: milliseconds a batch, and of those the paint's.
struct flush_times {
    double batch_ms;
    double paint_ms;
};

// Rounds of a batch appended by append, trimmed back to the kept lines and
// painted; the view is destroyed afterwards.
template <typename Append>
flush_times timed_flushes(HWND view, LRESULT kept, int rounds, Append append)
{
    double painting = 0;
    const stopwatch watch;
    for (int round = 0; round < rounds; ++round) {
        append();
        const LRESULT count = SendMessageW(view, VXM_GETPARAGRAPHCOUNT, 0, 0);
        if (count > kept) SendMessageW(view, VXM_REMOVEPARAGRAPHS, 0, count - kept);
        const stopwatch paint_watch;
        UpdateWindow(view);
        painting += paint_watch.seconds();
    }
    const double total = watch.seconds();
    pump();
    DestroyWindow(view);
    return {total * 1000.0 / rounds, painting * 1000.0 / rounds};
}

flush_times chat_flush(HWND parent, HFONT font, bool themed, LRESULT kept, int batch_lines, int rounds)
{
    const HWND view = create_view(parent, font);
    if (!themed) unthemed(view);
    chat_generator chat(20241216);
    for (LRESULT i = 0; i < kept; ++i) add_line(view, chat.next(), static_cast<std::int32_t>(i), kept);
    pump();
    UpdateWindow(view);
    std::vector<chat_generator::line> lines;
    for (int i = 0; i < batch_lines; ++i) lines.push_back(chat.next());
    return timed_flushes(view, kept, rounds, [&] {
        for (int i = 0; i < batch_lines; ++i) add_line(view, lines[static_cast<std::size_t>(i)], i, kept + batch_lines);
    });
}

void set_bar(HWND window)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = 9999;
    info.nPage = 800;
    info.nPos = 4000;
    SetScrollInfo(window, SB_VERT, &info, FALSE);
}

// The frame of a window with a scroll bar painted whole, as a repaint that
// takes the frame along paints it: the bar's first showing in the process
// (drawn once as it comes) with one painting, then each painting after it.
struct frame_times {
    double first_ms;
    double then_ms;
};

frame_times frame_painting(HWND window, int rounds)
{
    const stopwatch first;
    set_bar(window);
    SendMessageW(window, WM_NCPAINT, 1, 0);
    const double first_seconds = first.seconds();
    const stopwatch watch;
    for (int i = 0; i < rounds; ++i) SendMessageW(window, WM_NCPAINT, 1, 0);
    return {first_seconds * 1000.0, watch.seconds() * 1000.0 / rounds};
}

// A window of the view's style and size that the default procedure alone paints.
HWND create_system_window(HWND parent)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = L"VellixBenchSystemFrame";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", chat_style, 0, 0, view_width, view_height, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// The chat view's flush of a batch: every line after its marker, one by one
// or all in one VXM_APPENDPARAGRAPHS, then one trim back to the kept lines and
// the paint after it, in a visible window.
flush_times chat_view_flush(HWND parent, HFONT font, LRESULT kept, int batch_lines, int rounds, bool one_message)
{
    const HWND view = create_view(parent, font);
    chat_generator chat(20241216);
    for (LRESULT i = 0; i < kept; ++i) add_line(view, chat.next(), static_cast<std::int32_t>(i), kept);
    pump();
    UpdateWindow(view);
    std::vector<chat_generator::line> lines;
    std::vector<vx_marked_paragraph> records;
    for (int i = 0; i < batch_lines; ++i) lines.push_back(chat.next());
    for (int i = 0; i < batch_lines; ++i) {
        const chat_generator::line& line = lines[static_cast<std::size_t>(i)];
        records.push_back({{line.text.data(), static_cast<std::int32_t>(line.text.size()),
                            line.runs.empty() ? nullptr : line.runs.data(), static_cast<std::int32_t>(line.runs.size())},
                           1,
                           i});
    }
    return timed_flushes(view, kept, rounds, [&] {
        if (one_message) {
            SendMessageW(view, VXM_APPENDPARAGRAPHS, records.size(), reinterpret_cast<LPARAM>(records.data()));
            return;
        }
        for (const vx_marked_paragraph& record : records) {
            SendMessageW(view, VXM_SETMARKER, static_cast<WPARAM>(record.marker_id), 0);
            SendMessageW(view, VXM_APPENDPARAGRAPH, 0, reinterpret_cast<LPARAM>(&record.paragraph));
        }
    });
}

double repaint_ms(HWND view, int rounds)
{
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const stopwatch watch;
    for (int i = 0; i < rounds; ++i) RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return watch.seconds() * 1000.0 / rounds;
}

void set_effects(HWND view, bool on)
{
    const vx_effect outline{static_cast<std::uint8_t>(on), RGB(255, 255, 255)};
    const vx_effect shadow{static_cast<std::uint8_t>(on), RGB(128, 128, 128)};
    SendMessageW(view, VXM_SETOUTLINE, 0, reinterpret_cast<LPARAM>(&outline));
    SendMessageW(view, VXM_SETSHADOW, 0, reinterpret_cast<LPARAM>(&shadow));
}

} // namespace

int main()
{
    const HMODULE library = LoadLibraryW(L"Vellix.dll");
    if (!library) {
        std::printf("Vellix.dll did not load (error %lu)\n", GetLastError());
        return 1;
    }
    const HWND parent = create_parent();
    const HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                                   L"DejaVu Sans");
    std::printf("VellixW %d x %d, DejaVu Sans 16 px, chat lines of 40 to 300 characters\n", view_width, view_height);

    const HWND hidden_parent = create_hidden_parent();
    std::printf("visual styles %s\n", themes_active() ? "active" : "not active");
    {
        // Before anything else has drawn a scroll bar in this process.
        const HWND view = create_view(parent, font);
        const frame_times own = frame_painting(view, 40);
        DestroyWindow(view);
        const HWND system = create_system_window(parent);
        const frame_times drawn_by_system = frame_painting(system, 40);
        DestroyWindow(system);
        std::printf("frame with its scroll bar painted whole (ms the bar's first showing and painting / each after):\n");
        std::printf("  Vellix    %8.2f %8.2f\n", own.first_ms, own.then_ms);
        std::printf("  system    %8.2f %8.2f\n", drawn_by_system.first_ms, drawn_by_system.then_ms);
    }
    std::printf("chat protocol, 1000 lines kept, one trimmed per line (lines/s):\n");
    std::printf("  %-8s %-9s %14s %14s\n", "window", "theme", "no pump", "pump per line");
    for (const bool visible : {false, true}) {
        for (const bool themed : {true, false}) {
            const double straight = chat_rate(parent, hidden_parent, font, {visible, themed, false}, 1000, 1.5);
            const double pumped = chat_rate(parent, hidden_parent, font, {visible, themed, true}, 1000, 1.5);
            std::printf("  %-8s %-9s %14.0f %14.0f\n", visible ? "visible" : "hidden", themed ? "themed" : "unthemed",
                        straight, pumped);
        }
    }
    std::printf("chat flush of 1000 lines, trimmed back to 1000 kept, then painted, visible (ms a flush / its paint):\n");
    for (const bool themed : {true, false}) {
        const flush_times times = chat_flush(parent, font, themed, 1000, 1000, 20);
        std::printf("  %-9s %8.2f %8.2f\n", themed ? "themed" : "unthemed", times.batch_ms, times.paint_ms);
    }
    std::printf("chat view flush of 1000 lines, themed, trimmed back to 1000 kept, then painted (ms a flush / its paint):\n");
    for (const bool one_message : {false, true}) {
        const flush_times times = chat_view_flush(parent, font, 1000, 1000, 20, one_message);
        std::printf("  %-12s %8.2f %8.2f\n", one_message ? "one message" : "one by one", times.batch_ms,
                    times.paint_ms);
    }
    std::printf("chat protocol, 10000 lines kept, hidden, no pump: %.0f lines/s\n",
                chat_rate(parent, hidden_parent, font, {false, true, false}, 10000, 1.5));
    memory_for(hidden_parent, font, 10000);

    // A window at the bottom of 2,000 lines, repainted whole.
    const HWND view = create_view(parent, font);
    chat_generator chat(7);
    for (int i = 0; i < 2000; ++i) add_line(view, chat.next(), i, 10000);
    pump();
    SCROLLINFO range{};
    range.cbSize = sizeof range;
    range.fMask = SIF_RANGE;
    GetScrollInfo(view, SB_VERT, &range);
    SIZE line{};
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(screen, font);
    GetTextExtentPoint32W(screen, L" ", 1, &line);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    std::printf("2000 paragraphs in about %d lines\n", line.cy ? (range.nMax + 1) / static_cast<int>(line.cy) : 0);
    std::printf("full repaint, plain:               %7.2f ms\n", repaint_ms(view, 40));
    set_effects(view, true);
    std::printf("full repaint, outline and shadow:  %7.2f ms\n", repaint_ms(view, 40));
    set_effects(view, false);

    // Word lookups at seeded points of the client area, two messages each.
    RECT client{};
    GetClientRect(view, &client);
    std::mt19937 random(99);
    std::vector<POINT> points(4000);
    for (POINT& p : points)
        p = {std::uniform_int_distribution<LONG>(0, client.right - 1)(random),
             std::uniform_int_distribution<LONG>(0, client.bottom - 1)(random)};
    wchar_t buffer[512];
    std::size_t found = 0;
    const stopwatch watch;
    for (POINT& p : points) {
        vx_word_request request{nullptr, buffer, 0};
        const auto length = static_cast<std::uint32_t>(SendMessageW(
            view, VXM_GETWORDLENGTH, reinterpret_cast<WPARAM>(&p), reinterpret_cast<LPARAM>(&request)));
        if (length == 0 || length > 512) continue;
        request.buffer_size = length;
        SendMessageW(view, VXM_GETWORDATPOINT, reinterpret_cast<WPARAM>(&p), reinterpret_cast<LPARAM>(&request));
        ++found;
    }
    const double seconds = watch.seconds();
    std::printf("word lookups (length, then word): %8.0f /s (%zu of %zu points on a word)\n",
                static_cast<double>(points.size()) / seconds, found, points.size());

    DestroyWindow(view);
    DestroyWindow(hidden_parent);
    DestroyWindow(parent);
    DeleteObject(font);
    FreeLibrary(library);
    return 0;
}
