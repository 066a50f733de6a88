#pragma once
// The column widths of the connection monitor's message list as the setting
// MonitorColumnWidths keeps them: four decimal pixel widths, comma-separated.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::size_t monitor_column_count = 4;
using monitor_column_widths = std::array<std::int32_t, monitor_column_count>;

inline constexpr const char* default_monitor_column_widths_text = "100,100,100,800";
inline constexpr monitor_column_widths default_monitor_column_widths = {100, 100, 100, 800};

// A column narrower than this cannot be found to be dragged wider again; one
// wider than this is no width a screen shows.
inline constexpr std::int32_t narrowest_monitor_column = 16;
inline constexpr std::int32_t widest_monitor_column = 8192;

// The widths a stored text gives: its first four non-empty fields in order, a
// decimal number brought within the limits above; a missing field, or one that
// is not a decimal number, gives that column's default.
monitor_column_widths parse_monitor_column_widths(const std::string& text);

// The text that gives these widths back, each within the limits.
std::string format_monitor_column_widths(const monitor_column_widths& widths);

// The stored text as parse and format make it: what the program reads and writes.
std::string normalise_monitor_column_widths(const std::string& text);
