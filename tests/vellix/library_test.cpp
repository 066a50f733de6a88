// Vellix.dll as a module: its window classes and its one export.
#include "harness.h"

#include <gtest/gtest.h>

namespace vellix_test {
namespace {

// CS_GLOBALCLASS lets other modules of the process use a class the library registered. The lookups
// below depend on it, since they pass the handle of the executable.
constexpr UINT expected_class_style = CS_GLOBALCLASS | CS_PARENTDC | CS_DBLCLKS;
static_assert(expected_class_style == 0x4088);

TEST(vellix_library, registers_both_classes_with_their_style_and_no_cursor)
{
    const vellix_library library;
    ASSERT_TRUE(library);
    // A class background may be a system colour index plus one in place of a brush handle.
    const HBRUSH window_colour = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));

    WNDCLASSEXA narrow{};
    narrow.cbSize = sizeof narrow;
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleW(nullptr), "Vellix", &narrow));
    EXPECT_EQ(narrow.style, expected_class_style);
    EXPECT_EQ(narrow.hCursor, nullptr);
    EXPECT_EQ(narrow.hIcon, nullptr);
    EXPECT_EQ(narrow.hIconSm, nullptr);
    EXPECT_EQ(narrow.cbClsExtra, 0);
    EXPECT_EQ(narrow.cbWndExtra, 0);
    EXPECT_EQ(narrow.hbrBackground, window_colour);

    WNDCLASSEXW wide{};
    wide.cbSize = sizeof wide;
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"VellixW", &wide));
    EXPECT_EQ(wide.style, expected_class_style);
    EXPECT_EQ(wide.hCursor, nullptr);
    EXPECT_EQ(wide.hIcon, nullptr);
    EXPECT_EQ(wide.cbClsExtra, 0);
    EXPECT_EQ(wide.cbWndExtra, 0);
    EXPECT_EQ(wide.hbrBackground, window_colour);

    // Both belong to the library; the character type follows the class.
    recording_parent parent;
    // The windows and their parent are declared after the library and so are destroyed before it
    // is unloaded.
    const unique_window narrow_window = create_vellix(parent.hwnd(), "");
    const unique_window wide_window = create_vellix(parent.hwnd(), L"");
    const auto module = reinterpret_cast<LONG_PTR>(library.module());
    EXPECT_EQ(GetClassLongPtrW(narrow_window, GCLP_HMODULE), module);
    EXPECT_EQ(GetClassLongPtrW(wide_window, GCLP_HMODULE), module);
    EXPECT_FALSE(IsWindowUnicode(narrow_window));
    EXPECT_TRUE(IsWindowUnicode(wide_window));
}

TEST(vellix_library, unloading_unregisters_both_classes)
{
    {
        const vellix_library library;
        ASSERT_TRUE(library);
    }
    // Makes sure the module really left the process. Another open reference would keep the classes
    // registered and make the checks below meaningless.
    ASSERT_EQ(GetModuleHandleW(L"Vellix.dll"), nullptr);
    WNDCLASSEXA narrow{};
    narrow.cbSize = sizeof narrow;
    EXPECT_FALSE(GetClassInfoExA(GetModuleHandleW(nullptr), "Vellix", &narrow));
    WNDCLASSEXW wide{};
    wide.cbSize = sizeof wide;
    EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), L"VellixW", &wide));
}

// Finds the export table in the loaded image. A module handle is the address of its image base, so
// the relative addresses in the headers can be added to it directly. The result is null when the
// image has no export entry.
const IMAGE_EXPORT_DIRECTORY* export_directory(HMODULE module)
{
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (entry.VirtualAddress == 0) return nullptr;
    return reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
}

TEST(vellix_library, exports_one_function_that_does_nothing_at_ordinal_1)
{
    const vellix_library library;
    ASSERT_TRUE(library);

    const FARPROC by_ordinal = GetProcAddress(library.module(), MAKEINTRESOURCEA(1));
    ASSERT_NE(by_ordinal, nullptr);
    // The ordinal and the mangled C++ name have to lead to the same address.
    EXPECT_EQ(GetProcAddress(library.module(), "_Z15VellixDummyFuncv"), by_ordinal);
    // Nothing is checked about the call except that it returns.
    reinterpret_cast<void (*)()>(reinterpret_cast<void*>(by_ordinal))();

    const IMAGE_EXPORT_DIRECTORY* exports = export_directory(library.module());
    ASSERT_NE(exports, nullptr);
    // Ordinals start at Base, so a base of 1 with one function means that ordinal 1 is the whole
    // table.
    EXPECT_EQ(exports->Base, 1u);
    EXPECT_EQ(exports->NumberOfFunctions, 1u);
    EXPECT_EQ(exports->NumberOfNames, 1u);
}

} // namespace
} // namespace vellix_test
