/*
 * Converts the monitor's column widths between setting text and numbers. A bad field costs only
 * its own column, and the limits apply in both directions, so 5,x normalises to 16,100,100,800.
 */
#include "model/monitor_columns.h"

#include <algorithm>
#include <vector>

#include "foundation/lib/tokenizer.h"

namespace {

std::int32_t within_limits(std::int64_t width)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(width, narrowest_monitor_column, widest_monitor_column));
}

// A field of decimal digits only, else the fallback; digits past the limits
// stop counting.
std::int32_t column_width(const std::string& field, std::int32_t fallback)
{
    // The empty test matters because all_of is true for an empty string. A sign or a space also
    // leads to the fallback.
    if (field.empty() || !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return fallback;
    std::int64_t width = 0;
    // Capping at 8193 on each step prevents overflow however long the field is: 99999 goes 9, 99,
    // 999, 8193, 8193 and is then clamped to 8192.
    for (const char digit : field) width = std::min<std::int64_t>(width * 10 + (digit - '0'), widest_monitor_column + 1);
    return within_limits(width);
}

}  // namespace

monitor_column_widths parse_monitor_column_widths(const std::string& text)
{
    std::vector<std::string> fields;
    // The loop below indexes fixed arrays without a bound of its own and relies on the count given
    // here.
    tokenize(text, ",", fields, monitor_column_count, true, false);
    monitor_column_widths widths = default_monitor_column_widths;
    for (std::size_t column = 0; column < fields.size(); ++column)
        widths[column] = column_width(fields[column], default_monitor_column_widths[column]);
    return widths;
}

std::string format_monitor_column_widths(const monitor_column_widths& widths)
{
    std::string text;
    for (std::size_t column = 0; column < widths.size(); ++column) {
        if (column > 0) text += ',';
        text += std::to_string(within_limits(widths[column]));
    }
    return text;
}

std::string normalise_monitor_column_widths(const std::string& text)
{
    return format_monitor_column_widths(parse_monitor_column_widths(text));
}
