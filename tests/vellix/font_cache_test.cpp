// The font cache and its glyph metrics, measured against GDI itself, and the
// fonts that windows hold through WM_CREATE, WM_SETFONT and WM_DESTROY.
#include "harness.h"

#include "vellix/font_cache.h"
#include "vellix/window_proc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace vellix_test {
namespace {

using vellix::font_cache;
using vellix::font_key;
using wide_entry = vellix::font_cache_entry<wchar_t>;

// The screen device context with a font selected, as the cache measures.
class measuring_dc {
public:
    // Members are initialised in declaration order, so dc_ holds the screen device context before
    // SelectObject uses it. Swapping the two fields below would select the font into an
    // uninitialised handle.
    explicit measuring_dc(HFONT font) : dc_(GetDC(nullptr)), previous_(SelectObject(dc_, font)) {}
    measuring_dc(const measuring_dc&) = delete;
    measuring_dc& operator=(const measuring_dc&) = delete;
    ~measuring_dc()
    {
        // The earlier object goes back before the context is released, so that the measured font
        // is no longer selected anywhere when its owner deletes it.
        SelectObject(dc_, previous_);
        ReleaseDC(nullptr, dc_);
    }
    HDC get() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Asks GDI for a range of one character, so a single ABC receives the whole answer. If the call
// fails, the zeroed structure is returned.
ABC gdi_abc(HFONT font, wchar_t c)
{
    const measuring_dc dc(font);
    ABC abc{};
    GetCharABCWidthsW(dc.get(), c, c, &abc);
    return abc;
}

const font_key sans{"DejaVu Sans", -16, 0};

TEST(font_metrics, line_breaks_are_0_wide_and_other_widths_are_what_gdi_says)
{
    font_cache<wchar_t> wide;
    wide_entry& font = wide.acquire(sans, 0);
    ASSERT_NE(font.font(), nullptr);
    EXPECT_EQ(font.char_width(L'\r'), 0);
    EXPECT_EQ(font.char_width(L'\n'), 0);

    // Declared after the cache and therefore destroyed before it, so the font has left this
    // context by the time the cache goes.
    const measuring_dc dc(font.font());
    INT width = 0;
    GetCharWidth32W(dc.get(), L'W', L'W', &width);
    // Without this check a failed GDI call would leave width at 0, and an entry that measured
    // nothing would still pass the comparison below.
    EXPECT_GT(width, 0);
    EXPECT_EQ(font.char_width(L'W'), width);
    const ABC abc = gdi_abc(font.font(), L'W');
    EXPECT_EQ(font.abc(L'W').a, abc.abcA);
    EXPECT_EQ(font.abc(L'W').b, abc.abcB);
    EXPECT_EQ(font.abc(L'W').c, abc.abcC);
    // The height of a line belongs to the font and not to the character, so the extent of one
    // space is enough to check it.
    SIZE space{};
    GetTextExtentPoint32W(dc.get(), L" ", 1, &space);
    EXPECT_EQ(font.text_height(), space.cy);

    font_cache<char> narrow;
    auto& narrow_font = narrow.acquire(sans, 0);
    EXPECT_EQ(narrow_font.char_width('\r'), 0);
    EXPECT_EQ(narrow_font.char_width('\n'), 0);
    const measuring_dc narrow_dc(narrow_font.font());
    INT accented = 0;
    // GDI takes the code as the number 0xE9, while the cache takes a char, which is -23 where char
    // is signed. Both must reach the same glyph, so the cache cannot index by the raw signed
    // value.
    GetCharWidth32A(narrow_dc.get(), 0xE9, 0xE9, &accented);
    EXPECT_EQ(narrow_font.char_width('\xE9'), accented);
}

TEST(font_metrics, wide_tables_grow_by_the_blocks_asked_for)
{
    font_cache<wchar_t> cache;
    wide_entry& font = cache.acquire(sans, 0);
    // A wide entry starts with widths for its first 256 characters only. The ABC table stays empty
    // until abc() is called for the first time.
    EXPECT_EQ(font.width_table_size(), 256u);
    EXPECT_EQ(font.abc_table_size(), 0u);

    const wchar_t cjk = 0x4E2D;
    const measuring_dc dc(font.font());
    INT width = 0;
    GetCharWidth32W(dc.get(), cjk, cjk, &width);
    EXPECT_EQ(font.char_width(cjk), width);
    // Blocks hold 256 characters, and 0x4E2D lies in block 0x4E. The table has to reach through
    // that block, which makes 0x4F blocks, or 79 * 256 = 20224 widths.
    EXPECT_EQ(font.width_table_size(), 0x4Fu * 256);
    // Widths and ABC values grow apart from each other: asking for a width leaves the ABC table
    // empty.
    EXPECT_EQ(font.abc_table_size(), 0u);
    // A lower block asked for later fills its place and shrinks nothing.
    font.char_width(L'\x0101');
    // 0x0101 belongs to block 1, well inside the 0x4F blocks already there, so the size must stay
    // at 20224.
    EXPECT_EQ(font.width_table_size(), 0x4Fu * 256);
    font.abc(cjk);
    EXPECT_EQ(font.abc_table_size(), 0x4Fu * 256);
}

TEST(font_metrics, a_surrogate_pair_measures_as_gdi_measures_the_two_units)
{
    font_cache<wchar_t> cache;
    wide_entry& font = cache.acquire(sans, 0);
    // The two UTF-16 units of U+1F600. Neither is a character alone, so the expected width comes
    // from measuring them as one string.
    const wchar_t pair[2] = {0xD83D, 0xDE00};
    const measuring_dc dc(font.font());
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), pair, 2, &size);
    EXPECT_EQ(font.pair_width(pair[0], pair[1]), size.cx);
    // Asked a second time so that whatever the first call leaves in the entry cannot change the
    // answer.
    EXPECT_EQ(font.pair_width(pair[0], pair[1]), size.cx);
}

TEST(font_metrics, kerning_is_what_the_font_lists_and_0_elsewhere)
{
    font_cache<wchar_t> cache;
    wide_entry& font = cache.acquire(sans, 0);
    const measuring_dc dc(font.font());
    // With no buffer, GetKerningPairsW returns the number of pairs, which sizes the vector for the
    // second call.
    const DWORD count = GetKerningPairsW(dc.get(), 0, nullptr);
    std::vector<KERNINGPAIR> pairs(count);
    // A font without pairs gives a count of 0. The loop below then has nothing to compare, and
    // only the check for an unlisted pair remains.
    if (count) GetKerningPairsW(dc.get(), count, pairs.data());
    std::set<std::pair<WORD, WORD>> seen;
    for (const KERNINGPAIR& pair : pairs) {
        // A pair listed twice keeps its first amount.
        if (seen.insert({pair.wFirst, pair.wSecond}).second) {
            // Only the first listing of a pair is compared. A later one with another amount would
            // contradict what the entry keeps.
            EXPECT_EQ(font.kerning(pair.wFirst, pair.wSecond), pair.iKernAmount);
        }
    }
    // The expected 0 holds only while the font itself does not list this pair, so the check
    // depends on the pairs just read.
    if (!seen.count({1, 2})) {
        EXPECT_EQ(font.kerning(L'\x01', L'\x02'), 0);
    }
}

TEST(font_metrics, junction_spacing_adds_overhangs_where_the_slant_changes)
{
    font_cache<wchar_t> cache;
    // The last argument picks the variant: 0 is the plain font, 1 adds bold and 2 adds italic.
    wide_entry& roman = cache.acquire(sans, 0);
    wide_entry& bold = cache.acquire(sans, 1);
    wide_entry& italic = cache.acquire(sans, 2);
    const ABC f_roman = gdi_abc(roman.font(), L'f');
    const ABC f_italic = gdi_abc(italic.font(), L'f');

    // At the start of a run there is no left character, so only the leading overhang of the right
    // font's glyph counts.
    EXPECT_EQ(vellix::junction_spacing(L'\0', L'f', roman, &italic), std::abs(f_italic.abcA));
    // At the end there is no right font, and null is accepted for it. Only the trailing overhang
    // of the left glyph counts.
    EXPECT_EQ(vellix::junction_spacing(L'f', L'\0', roman, nullptr), std::abs(f_roman.abcC));
    // Roman and bold are both upright, so no overhang is added and the kerning of the left font is
    // the whole result.
    EXPECT_EQ(vellix::junction_spacing(L'f', L'f', roman, &bold), roman.kerning(L'f', L'f'));
    // From upright to slanted all three parts add up. With a kerning of 0, an abcC of -2 and an
    // abcA of -1, the spacing is 0 + 2 + 1 = 3.
    EXPECT_EQ(vellix::junction_spacing(L'f', L'f', roman, &italic),
              roman.kerning(L'f', L'f') + std::abs(f_roman.abcC) + std::abs(f_italic.abcA));
}

TEST(font_cache, holds_a_font_until_its_last_release)
{
    font_cache<wchar_t> cache;
    wide_entry& first = cache.acquire(sans, 3);
    wide_entry& second = cache.acquire(sans, 3);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.ref_count(), 2);
    EXPECT_EQ(first.style_flags(), 3);
    // The handle is copied because the entry is out of the cache after the last release, and its
    // fate can then be checked only through the handle.
    const HFONT font = first.font();
    EXPECT_EQ(cache.find_by_font(font), &first);

    cache.release(sans, 3);
    EXPECT_EQ(cache.find(sans, 3), &first);
    // GetObjectType returns 0 for a handle that is no longer valid, which is how these tests tell
    // a living font from a deleted one.
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    cache.release(sans, 3);
    EXPECT_EQ(cache.find(sans, 3), nullptr);
    EXPECT_EQ(cache.key_count(), 0u);
    EXPECT_EQ(GetObjectType(font), 0u);
    // The lookup by handle must forget the font as well. GDI may give the same handle value to a
    // later object.
    EXPECT_EQ(cache.find_by_font(font), nullptr);

    // Releasing what is not held changes nothing.
    cache.release(sans, 3);
    // One hold on style 0 stands while the same key is released in style 5 and another key in
    // style 0. Neither may lower this count.
    cache.acquire(sans, 0);
    cache.release(sans, 5);
    cache.release(font_key{"Other", -16, 0}, 0);
    EXPECT_EQ(cache.find(sans, 0)->ref_count(), 1);
}

TEST(font_cache, fonts_set_aside_are_held_again_as_they_stand_and_only_the_last_keys_are_kept)
{
    font_cache<wchar_t> cache;
    std::vector<font_key> keys;
    std::vector<HFONT> fonts;
    // Makes one key more than the cache sets aside. With a limit of n the heights run from -10
    // down to -10 - n, and the last release pushes out the first key.
    for (int height = -10; keys.size() < font_cache<wchar_t>::spare_key_limit + 1; --height) {
        keys.push_back(font_key{"DejaVu Sans", height, 0});
        fonts.push_back(cache.acquire(keys.back(), 1).font());
        cache.release_keeping_spare(keys.back(), 1);
        // Unheld: invisible to lookups and counts, but not destroyed.
        EXPECT_EQ(cache.find(keys.back(), 1), nullptr);
        EXPECT_EQ(cache.find_by_font(fonts.back()), nullptr);
        EXPECT_EQ(cache.key_count(), 0u);
    }
    EXPECT_EQ(GetObjectType(fonts.front()), 0u) << "the oldest key set aside goes";
    EXPECT_EQ(cache.spare_count(), font_cache<wchar_t>::spare_key_limit);

    // Acquiring a key that was set aside takes it out of the spares with its old handle. Its count
    // starts again at 1, and the number of spares drops by one.
    wide_entry& again = cache.acquire(keys.back(), 1);
    EXPECT_EQ(again.font(), fonts.back());
    EXPECT_EQ(again.ref_count(), 1);
    EXPECT_EQ(cache.find(keys.back(), 1), &again);
    EXPECT_EQ(cache.spare_count(), font_cache<wchar_t>::spare_key_limit - 1);

    // Given back by a window that goes, it goes too.
    cache.release(keys.back(), 1);
    // A plain release destroys the font even though it came from the spares, so the spare count
    // stays one below the limit.
    EXPECT_EQ(GetObjectType(fonts.back()), 0u);
    EXPECT_EQ(cache.spare_count(), font_cache<wchar_t>::spare_key_limit - 1);
    // Set aside twice counts once.
    cache.acquire(keys[1], 1);
    // The acquire above leaves limit - 2 spares and this release brings them back to limit - 1.
    // The next one finds nothing held and must neither add a spare nor destroy the font.
    cache.release_keeping_spare(keys[1], 1);
    cache.release_keeping_spare(keys[1], 1);
    EXPECT_EQ(GetObjectType(fonts[1]), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(cache.spare_count(), font_cache<wchar_t>::spare_key_limit - 1);
}

TEST(font_cache, keys_differ_by_letter_case_height_and_charset)
{
    font_cache<wchar_t> cache;
    // None of the four fonts is released here, so all their handles are alive together and GDI
    // cannot reuse the value of base for another one.
    const HFONT base = cache.acquire(sans, 0).font();
    EXPECT_NE(cache.acquire(font_key{"dejavu sans", -16, 0}, 0).font(), base);
    EXPECT_NE(cache.acquire(font_key{"DejaVu Sans", -17, 0}, 0).font(), base);
    EXPECT_NE(cache.acquire(font_key{"DejaVu Sans", -16, 1}, 0).font(), base);
    EXPECT_EQ(cache.key_count(), 4u);
}

TEST(font_cache, an_overlong_face_name_still_makes_a_font)
{
    font_cache<char> cache;
    // A LOGFONT has room for 32 characters of face name including the terminator, so 31 of these
    // 40 can remain.
    const font_key key{std::string(40, 'x'), -13, 0};
    auto& font = cache.acquire(key, 0);
    EXPECT_NE(font.font(), nullptr);
    LOGFONTA description{};
    ASSERT_NE(GetObjectA(font.font(), sizeof description, &description), 0);
    // GetObject gives back the name the font was asked for, not the face GDI chose in its place,
    // so the cut can be seen although no such font exists.
    EXPECT_EQ(std::string(description.lfFaceName), std::string(31, 'x'));
}

// Windows and their fonts.

class window_fonts : public ::testing::Test {
protected:
    // The caller owns the font. DEFAULT_CHARSET matters because the charset is part of the key
    // that a window derives from its font.
    static HFONT make_font(const wchar_t* face, int height, int weight = FW_NORMAL)
    {
        return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    }

    // The result of find is dereferenced unchecked, so the window must be a living wide control.
    static vellix::text_view<wchar_t>& view_of(HWND window) { return *vellix::registry_for<wchar_t>().find(window); }

    static HFONT font_of(HWND window) { return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)); }

    static void set_font(HWND window, HFONT font, BOOL redraw = FALSE)
    {
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    }

    // Windows made in a test body are locals of that body, so they are destroyed before this
    // parent and the serif font.
    recording_parent parent;
    vellix::unique_gdi_object<HFONT> serif{make_font(L"DejaVu Serif", -17)};
};

TEST_F(window_fonts, windows_of_one_font_share_it_until_the_last_is_gone)
{
    // This cache is shared by the windows of the process, so the exact counts below rely on no
    // other living window holding the same key.
    font_cache<wchar_t>& cache = vellix::shared_font_cache<wchar_t>();
    unique_window first = create_vellix(parent.hwnd(), L"one");
    unique_window second = create_vellix(parent.hwnd(), L"two");
    set_font(first, serif.get());
    set_font(second, serif.get());
    const font_key key = view_of(first).current_font_key();
    EXPECT_EQ(key, (font_key{"DejaVu Serif", -17, DEFAULT_CHARSET}));

    const HFONT shared = font_of(first);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(font_of(second), shared);
    EXPECT_NE(shared, serif.get()); // the caller's font stays the caller's
    // A window holds all eight style variants of its key and not just the one it shows, so two
    // windows give each variant a count of 2.
    for (std::int32_t style = 0; style < 8; ++style) EXPECT_EQ(cache.find(key, style)->ref_count(), 2);

    first.reset();
    EXPECT_EQ(cache.find(key, 0)->ref_count(), 1);
    EXPECT_EQ(GetObjectType(shared), static_cast<DWORD>(OBJ_FONT));
    second.reset();
    // The last window has to give up every variant. One left behind would keep its font alive with
    // no window to release it.
    for (std::int32_t style = 0; style < 8; ++style) EXPECT_EQ(cache.find(key, style), nullptr);
    EXPECT_EQ(GetObjectType(shared), 0u);
}

TEST_F(window_fonts, a_new_window_takes_the_default_fonts_another_window_gave_up)
{
    // Each window starts with the default key and is given its own font at
    // once; the default fonts must not be made and measured for every window.
    const unique_window first = create_vellix(parent.hwnd(), L"one");
    const HFONT starting = font_of(first);
    ASSERT_NE(starting, nullptr);
    // Replacing the default font sets it aside instead of destroying it, so the next line still
    // finds a living object.
    set_font(first, serif.get());
    EXPECT_EQ(GetObjectType(starting), static_cast<DWORD>(OBJ_FONT));

    const unique_window second = create_vellix(parent.hwnd(), L"two");
    // The equal handle proves reuse, because the starting font was seen alive after the first
    // window gave it up.
    EXPECT_EQ(font_of(second), starting);
    set_font(second, serif.get());
    EXPECT_EQ(font_of(second), font_of(first));
}

TEST_F(window_fonts, another_key_gives_another_font)
{
    const vellix::unique_gdi_object<HFONT> taller{make_font(L"DejaVu Serif", -18)};
    const unique_window first = create_vellix(parent.hwnd(), L"one");
    const unique_window second = create_vellix(parent.hwnd(), L"two");
    set_font(first, serif.get());
    set_font(second, taller.get());
    EXPECT_NE(font_of(first), font_of(second));
}

TEST_F(window_fonts, setting_the_same_font_again_makes_no_new_font)
{
    const unique_window window = create_vellix(parent.hwnd(), L"text");
    set_font(window, serif.get());
    const HFONT before = font_of(window);
    const font_key key = view_of(window).current_font_key();
    // The address of the entry is kept along with the handle. If both are unchanged and the count
    // is still 1, setting the font again neither rebuilt the entry nor added a second hold.
    const wide_entry* entry = vellix::shared_font_cache<wchar_t>().find(key, 0);
    set_font(window, serif.get());
    EXPECT_EQ(font_of(window), before);
    EXPECT_EQ(vellix::shared_font_cache<wchar_t>().find(key, 0), entry);
    EXPECT_EQ(entry->ref_count(), 1);
}

TEST_F(window_fonts, the_base_variant_is_bold_only_at_weight_700)
{
    const unique_window window = create_vellix(parent.hwnd(), L"text");
    const vellix::unique_gdi_object<HFONT> bold{make_font(L"DejaVu Serif", -17, FW_BOLD)};
    // FW_EXTRABOLD is 800. Although heavier than bold, it must give base style 0, since only a
    // weight of exactly 700 counts.
    const vellix::unique_gdi_object<HFONT> heavy{make_font(L"DejaVu Serif", -17, FW_EXTRABOLD)};
    font_cache<wchar_t>& cache = vellix::shared_font_cache<wchar_t>();

    set_font(window, bold.get());
    EXPECT_EQ(view_of(window).base_font_style, 1);
    // The window shows the variant of its base style, so looking up its font by handle must lead
    // to the entry with the same flags.
    EXPECT_EQ(cache.find_by_font(font_of(window))->style_flags(), 1);
    set_font(window, heavy.get());
    EXPECT_EQ(view_of(window).base_font_style, 0);
    EXPECT_EQ(cache.find_by_font(font_of(window))->style_flags(), 0);
}

TEST_F(window_fonts, a_null_or_invalid_font_keeps_the_current_one)
{
    const unique_window window = create_vellix(parent.hwnd(), L"text");
    set_font(window, serif.get());
    const HFONT before = font_of(window);
    set_font(window, nullptr);
    EXPECT_EQ(font_of(window), before);
    // Three kinds of bad input are tried: null, a living GDI object that is not a font, and a
    // number that is no handle at all.
    const HBRUSH not_a_font = CreateSolidBrush(RGB(1, 2, 3));
    set_font(window, reinterpret_cast<HFONT>(not_a_font));
    DeleteObject(not_a_font);
    set_font(window, reinterpret_cast<HFONT>(static_cast<INT_PTR>(0x1234)));
    EXPECT_EQ(font_of(window), before);
    EXPECT_EQ(view_of(window).face_name, "DejaVu Serif");
}

TEST_F(window_fonts, setting_a_font_lays_out_again_and_redraws_only_when_asked)
{
    const unique_window window = create_vellix(parent.hwnd(), L"one line");
    // Copied before the font changes, because the layout that follows replaces the height in the
    // view.
    const std::uint32_t default_height = view_of(window).lines.front().height;
    const vellix::unique_gdi_object<HFONT> big{make_font(L"DejaVu Serif", -40)};
    // Empties the update region, so that what GetUpdateRect reports afterwards comes from
    // WM_SETFONT alone.
    ValidateRect(window, nullptr);
    set_font(window, big.get(), FALSE);
    // The new height is there as soon as the message returns, so the layout does not wait for a
    // paint.
    EXPECT_GT(view_of(window).lines.front().height, default_height);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    set_font(window, serif.get(), TRUE);
    EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE));
}

TEST_F(window_fonts, a_window_whose_fonts_are_gone_measures_with_zero_metrics)
{
    const unique_window window = create_vellix(parent.hwnd(), L"");
    const vellix::unique_gdi_object<HFONT> unique{make_font(L"DejaVu Serif", -23)};
    // This window is the only holder of the key with height -23, so the release below leaves no
    // other hold on it.
    set_font(window, unique.get());
    auto& view = view_of(window);
    // Takes the fonts away while the window lives on, so the append that follows has to lay out
    // its text without any font entry.
    view.release_fonts();
    append_line(window, std::wstring_view(L"no fonts held"), {{0, 5, 0, 0xFF, 0, 0, 0}});
    ASSERT_EQ(view.lines.size(), 1u);
    // The line is still added, but with width 0 and height 0.
    EXPECT_EQ(view.lines.front().width, 0);
    EXPECT_EQ(view.lines.front().height, 0u);
    EXPECT_EQ(font_of(window), nullptr);
}

} // namespace
} // namespace vellix_test

TEST(kerning_table, finds_each_pair_in_any_order_keeps_a_repeated_pairs_first_amount_and_knows_no_other)
{
    vellix::kerning_table table;
    // Looking up a pair in a table that was never filled or sealed is allowed and gives 0.
    EXPECT_EQ(table.find('A', 'V'), 0);
    // The pairs are added out of order, and seal() is called before the lookups that expect
    // amounts.
    table.add('V', 'A', -2);
    table.add('A', 'V', -3);
    table.add('A', 'V', 5);
    // Both units are large, so a table that cut either of them below 16 bits would miss this pair.
    table.add(0x4E00, 0xFFFF, 1);
    table.seal();
    // Four calls to add leave three pairs. The second amount for A and V, 5, is dropped and -3
    // stays.
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.find('A', 'V'), -3);
    EXPECT_EQ(table.find('V', 'A'), -2);
    EXPECT_EQ(table.find(0x4E00, 0xFFFF), 1);
    EXPECT_EQ(table.find('A', 'W'), 0) << "a first character with pairs, but not this one";
    EXPECT_EQ(table.find('B', 'V'), 0);
    table.clear();
    EXPECT_EQ(table.find('A', 'V'), 0);
}
