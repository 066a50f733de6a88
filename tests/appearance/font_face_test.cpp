// The face name a font request takes from an appearance.

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "appearance/font_face.h"

namespace {

const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, a surrogate pair in UTF-16

struct face_case {
    const char* name;
    std::string face;
    std::wstring field;
};

// The limit counts UTF-16 units, not bytes. After 30 letters a surrogate pair would need units 31
// and 32, but the 32nd belongs to the zero, so the whole pair is dropped; after 29 letters it just
// fits.
TEST(FontFace, FillsTheThirtyTwoUnitFieldWithAtMostThirtyOneAndItsZero)
{
    const face_case cases[] = {
        {"short", "Arial", L"Arial"},
        {"empty", "", L""},
        {"exactly 31", std::string(31, 'a'), std::wstring(31, L'a')},
        {"32 cut", std::string(32, 'b'), std::wstring(31, L'b')},
        {"300 bytes", std::string(300, 'c'), std::wstring(31, L'c')},
        {"pair at the edge goes whole", std::string(30, 'd') + emoji, std::wstring(30, L'd')},
        {"pair inside stays", std::string(29, 'e') + emoji, std::wstring(29, L'e') + L"\xD83D\xDE00"},
        {"non-ASCII", "Ms Gothic \xE3\x83\xA1", L"Ms Gothic \x30E1"},
        {"stops at a zero", std::string("Tah\0oma", 7), L"Tah"},
    };
    for (const face_case& c : cases) {
        SCOPED_TRACE(c.name);
        wchar_t field[32];
        // Filled with x first, so that a zero in the last place must come from the call and cannot
        // be left over.
        std::wmemset(field, L'x', 32);
        copy_font_face(c.face, field);
        ASSERT_EQ(field[31], L'\0');
        EXPECT_EQ(std::wstring(field), c.field);
    }
}

}  // namespace
