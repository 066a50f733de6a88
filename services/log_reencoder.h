#pragma once
// Converts a log's content between the narrow form (UTF-8) and UTF-16
// little-endian, one piece at a time. A character cut by a piece's border is
// carried into the next piece, so the pieces together come out exactly as the
// whole would: the same conversions, the same reading of bytes that are not UTF-8.

#include <string>
#include <string_view>

class log_reencoder {
public:
    // to_utf16: narrow bytes in, UTF-16LE bytes out; else the reverse.
    explicit log_reencoder(bool to_utf16) : to_utf16_(to_utf16) {}

    // The converted bytes of everything given so far, but for a character that
    // the next piece may still complete.
    std::string convert(std::string_view piece);
    // The rest, once no piece follows. An odd last byte of UTF-16 is dropped.
    std::string finish();

private:
    std::string convert_settled(bool last);

    bool to_utf16_;
    std::string pending_;
};

// UTF-16 code units as little-endian bytes, and back (an odd last byte is left out).
std::string utf16le_bytes(const std::wstring& text);
std::wstring from_utf16le_bytes(std::string_view bytes);
