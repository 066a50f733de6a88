// Appearance benchmark: chat lines through the control-code processor as a view
// sends them (mode 2, one base run), narrow and wide, for plain lines and for
// lines full of colours; then appearances.xml saved and loaded with many
// windows, a tenth of them with an appearance of their own; then PNG
// background images loaded into bitmaps, and a hostile one refused.
//
//   appearance_bench [lines] [windows]     (defaults 200000, 2000)

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "appearance/appearances_file.h"
#include "appearance/irc_control_codes.h"
#include "appearance/png_bitmap.h"
#include "foundation/stored_file.h"
#include "foundation/text_conversion.h"
#include "support/png_writer.h"
#include "vellix/vellix.h"

namespace {

using steady = std::chrono::steady_clock;

double seconds_since(steady::time_point start)
{
    return std::chrono::duration<double>(steady::now() - start).count();
}

std::vector<std::string> make_lines(bool coloured)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 101; ++i) {
        std::string line;
        for (int word = 0; word < 8 + i % 30; ++word) {
            // The escape stays in a literal of its own: digits written straight after \x03 would
            // be taken as part of the hexadecimal number.
            if (coloured && word % 3 == 0) line += "\x03" + std::to_string(word % 16) + "," + std::to_string(i % 16);
            if (coloured && word % 5 == 0) line += "\x02";
            line += "word" + std::to_string(word) + " ";
        }
        lines.push_back(line);
    }
    return lines;
}

// Cycles through the lines until count of them are processed. Text is std::string or std::wstring,
// which picks the narrow or the wide form of the processor.
template <typename Text>
void run_lines(const char* what, const std::vector<Text>& lines, int count)
{
    std::size_t characters = 0, runs = 0;
    const auto start = steady::now();
    for (int i = 0; i < count; ++i) {
        // The processor gets a fresh copy, so the shared lines stay as they are for the next
        // cycle. Copying the text and building the run list are part of the measured time.
        Text text = lines[static_cast<std::size_t>(i) % lines.size()];
        std::vector<text_style_run> list{{0, static_cast<std::uint32_t>(text.size()), 0, 1, 0, 0, 0}};
        process_irc_control_codes(formatting_display, text, list);
        // Both sizes are taken after the call, so the printed averages describe the processed line
        // and not the input.
        characters += text.size();
        runs += list.size();
    }
    const double seconds = seconds_since(start);
    std::printf("%-28s %9.0f lines/s  %6.3f us/line  (%.1f runs, %.0f characters a line)\n", what, count / seconds,
                seconds * 1e6 / count, static_cast<double>(runs) / count, static_cast<double>(characters) / count);
}

// Called while the arguments of run_lines are evaluated, so the conversion is finished before the
// clock starts.
std::vector<std::wstring> widened(const std::vector<std::string>& lines)
{
    std::vector<std::wstring> wide;
    for (const std::string& line : lines) wide.push_back(utf8_to_utf16(line));
    return wide;
}

// A folder of the benchmark's own, ending with a backslash.
std::wstring make_folder()
{
    wchar_t base[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, base);
    // GetTempPathW returns a path that ends in a backslash, so the name follows directly. The
    // process id keeps benchmarks running at the same time out of each other's folder.
    const std::wstring folder = std::wstring(base) + L"qm-appearance-bench-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

void run_file(const std::wstring& folder, int windows)
{
    const std::string data_folder = utf16_to_utf8(folder);

    window_settings_table table;
    for (int i = 0; i < windows; ++i) {
        // The channel number makes each key unique, so lookup adds a new record every time, while
        // the records spread over seven server groups.
        window_settings& s = table.lookup({"Network " + std::to_string(i % 7), "#channel" + std::to_string(i)});
        // Only the position is set, the size stays unset, and every second window is maximised.
        s.placement = option<window_placement>(window_placement{option<window_point>({i, i}), {}, false, i % 2 == 0});
        s.encoding = option<encoding_mode>(1);
        s.show_joins = option<bool>(false);
        if (i % 10 == 0) s.display = option<appearance>(appearance());
    }

    auto start = steady::now();
    save_appearances_xml(data_folder, table);
    const double save = seconds_since(start);
    window_settings_table loaded;
    start = steady::now();
    // Loading goes into a separate empty table, so the record count printed below comes from the
    // file alone and should equal windows.
    load_appearances_xml(data_folder, loaded, nullptr, 151);
    const double load = seconds_since(start);

    WIN32_FILE_ATTRIBUTE_DATA data{};
    const std::wstring file = folder + L"appearances.xml";
    GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data);
    std::printf("appearances.xml, %d windows: %lu bytes, save %.1f ms, load %.1f ms (%zu records back)\n", windows,
                data.nFileSizeLow, save * 1e3, load * 1e3, loaded.size());
    // The folder has to be empty again before main can remove it.
    DeleteFileW(file.c_str());
}

// A photograph-like picture: smooth gradients with a little noise.
std::string photograph(std::uint32_t width, std::uint32_t height, bool interlaced)
{
    std::vector<std::string> rows;
    std::uint32_t noise = 1;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::string row;
        for (std::uint32_t x = 0; x < width; ++x) {
            // A linear congruential step that relies on unsigned wraparound. The fixed seed gives
            // the same picture on each run, and the top three bits give a jitter of 0 to 7.
            noise = noise * 1103515245 + 12345;
            const int jitter = static_cast<int>(noise >> 29);
            // Red grows with x, green with y and blue with both. The cast keeps the low 8 bits: at
            // x = 1919 of 1920 red is 254, and a jitter of 7 makes 261, stored as 5.
            row += {static_cast<char>(x * 255 / width + jitter), static_cast<char>(y * 255 / height + jitter),
                    static_cast<char>((x + y) * 127 / (width + height) + jitter)};
        }
        rows.push_back(row);
    }
    // The 3 is the bytes per pixel, matching the three characters added to a row for each x.
    const std::string raw = interlaced ? png_test::interlaced_scanlines(rows, 3) : png_test::scanlines(rows);
    return png_test::file(png_test::header(width, height, 8, png_test::rgb, interlaced), raw);
}

// Writes content to a file once, then loads it count times by path, so each round includes opening
// and decoding the file.
void run_background(const std::wstring& folder, const char* what, const std::string& content, int count)
{
    const std::wstring file = folder + L"background.png";
    rewrite_stored_file(file, content);
    const std::string path = utf16_to_utf8(file);
    int loaded = 0;
    const auto start = steady::now();
    for (int i = 0; i < count; ++i) {
        // The bitmap is released at the end of each round, so memory does not pile up and the
        // release is timed too.
        const unique_bitmap bitmap(load_background_image(path));
        // A null result is how a refused image shows; it adds 0 here.
        loaded += bitmap != nullptr;
    }
    const double seconds = seconds_since(start);
    std::printf("%-40s %8.2f ms an image  (%zu bytes, %d of %d loaded)\n", what, seconds * 1e3 / count, content.size(),
                loaded, count);
    DeleteFileW(file.c_str());
}

void run_backgrounds(const std::wstring& folder)
{
    run_background(folder, "background 1920 x 1080 RGB", photograph(1920, 1080, false), 10);
    run_background(folder, "background 1920 x 1080 RGB, interlaced", photograph(1920, 1080, true), 10);
    // The header announces 8192 x 4096 pixels of 4 bytes, 128 MiB in all, but only 64 bytes of
    // image data follow. The time printed for it is the cost of turning such a file down.
    const std::string hostile =
        png_test::file(png_test::header(8192, 4096, 8, png_test::rgba), std::string(64, '\0'));
    run_background(folder, "8192 x 4096 RGBA from a few bytes", hostile, 1000);
}

}  // namespace

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int windows = argc > 2 ? std::atoi(argv[2]) : 2000;

    const std::vector<std::string> plain = make_lines(false);
    const std::vector<std::string> coloured = make_lines(true);
    run_lines("plain, narrow", plain, lines);
    run_lines("plain, wide", widened(plain), lines);
    run_lines("coloured, narrow", coloured, lines);
    run_lines("coloured, wide", widened(coloured), lines);
    const std::wstring folder = make_folder();
    run_file(folder, windows);
    run_backgrounds(folder);
    // RemoveDirectoryW removes only an empty folder, so this comes after both runs have deleted
    // their files.
    RemoveDirectoryW(folder.c_str());
    return 0;
}
