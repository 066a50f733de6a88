#pragma once
// The process-wide fonts of the control: one cache per character type, each
// font reference-counted by the windows that hold it, in eight style variants
// (bold 1, italic 2, underline 4) of one face, height and character set, with
// the glyph metrics that layout and painting need, measured once per font on
// the screen device context.
//
// Narrow ("Vellix") fonts measure the 256 byte codes when they are created.
// Wide ("VellixW") fonts measure advance and ABC widths by blocks of 256 code
// units on first use, and surrogate pairs as one two-unit string.
//
// Windows keep only the key: every measurement looks its font up again and
// uses the entry only until the message it serves returns. The caches are
// used on the one thread that owns the windows and have no lock.

#include "foundation/lib/vecarray.h"
#include "vellix/gdi_handles.h"
#include "vellix/junction_spacing.h"
#include "vellix/kerning_table.h"

#include <windows.h>

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace vellix {

// The outer key of a cache. Faces compare byte for byte, so the same name in
// other letter case is another key.
struct font_key {
    std::string face; // ANSI code page, at most 31 characters
    std::int32_t height = -13; // as LOGFONT's lfHeight
    std::uint8_t charset = 0;

    friend bool operator==(const font_key&, const font_key&) = default;
    friend bool operator<(const font_key& a, const font_key& b)
    {
        if (const int order = a.face.compare(b.face)) return order < 0;
        if (a.height != b.height) return a.height < b.height;
        return a.charset < b.charset;
    }
};

// A character followed by another (kerning), or a surrogate pair.
struct glyph_pair {
    std::uint16_t first = 0;
    std::uint16_t second = 0;

    friend auto operator<=>(const glyph_pair&, const glyph_pair&) = default;
};

// The style bits that choose a variant; 8 (inverse) and any other bit do not.
inline constexpr std::int32_t font_variant_mask = 7;

// The eight variants, in the order a window acquires them.
inline constexpr std::array<std::int32_t, 8> font_variants{0, 1, 2, 4, 3, 5, 6, 7};

template <typename CharT>
class font_metrics {
public:
    static constexpr bool narrow = std::is_same_v<CharT, char>;

    font_metrics(const font_metrics&) = delete;
    font_metrics& operator=(const font_metrics&) = delete;
    virtual ~font_metrics() = default;

    // Null when the font could not be created: measurements then use the screen
    // context's own font.
    HFONT font() const { return font_.get(); }

    // Advance width of one code unit; CR and LF are 0 wide.
    std::int32_t char_width(CharT code);
    glyph_abc abc(CharT code);
    // 0 when the font has no such pair.
    std::int32_t kerning(CharT first, CharT second) const;
    // A high surrogate and a low surrogate measured as one glyph (wide only).
    std::int32_t pair_width(CharT high, CharT low);

    // Wide fonts: how many code units the width and ABC tables hold so far.
    std::size_t width_table_size() const { return char_widths_.size(); }
    std::size_t abc_table_size() const { return abc_widths_.size(); }

protected:
    font_metrics() = default;

    // Creates the font from the description and measures what every font
    // needs at once: kerning pairs and the widths of block 0.
    void create_font(const LOGFONTA& description);
    // A font that measures nothing: every width and height is 0.
    void stop_measuring() { measures_ = false; }

private:
    static constexpr std::size_t block_size = 256;
    using width_table = std::conditional_t<narrow, std::array<std::int32_t, block_size>, std::vector<std::int32_t>>;
    using abc_table = std::conditional_t<narrow, std::array<ABC, block_size>, std::vector<ABC>>;
    using block_flags = lib::vecarray<std::uint8_t, 256>;

    void load_width_block(std::uint32_t block);
    void load_abc_block(std::uint32_t block);

    unique_gdi_object<HFONT> font_;
    width_table char_widths_{};
    abc_table abc_widths_{};
    kerning_table kerning_pairs_;
    std::map<glyph_pair, std::int32_t> pair_widths_;
    block_flags width_block_loaded_{256, 0};
    block_flags abc_block_loaded_{256, 0};
    bool measures_ = true;
};

// A cached font: one variant of one key, held by ref_count windows.
template <typename CharT>
class font_cache_entry : public font_metrics<CharT> {
public:
    font_cache_entry() = default;

    std::int32_t style_flags() const { return style_flags_; }
    std::int32_t ref_count() const { return ref_count_; }
    // The height of a line of this font: the height of " " in pixels.
    std::int32_t text_height() const { return text_height_; }

    // The stand-in for a font that no window holds: it measures nothing and
    // every metric is 0, so a lookup never has to fail.
    static font_cache_entry& zero_metrics();

private:
    template <typename>
    friend class font_cache;

    // Builds the font and its first metrics; only on an entry that no window
    // holds yet.
    void create(const font_key& key, std::int32_t style);

    std::int32_t style_flags_ = 0;
    std::int32_t ref_count_ = 0;
    std::int32_t text_height_ = 0;
};

template <typename CharT>
class font_cache {
public:
    using entry = font_cache_entry<CharT>;

    font_cache() = default;
    font_cache(const font_cache&) = delete;
    font_cache& operator=(const font_cache&) = delete;

    // How many keys a window gave up for another keep their fonts unheld.
    static constexpr std::size_t spare_key_limit = 4;

    // Finds or creates the variant and adds one hold; a spare variant is held
    // again as it stands.
    entry& acquire(const font_key& key, std::int32_t style);
    // Drops one hold; the last one destroys the font, also one held again
    // after it was a spare. Unknown keys are ignored.
    void release(const font_key& key, std::int32_t style);
    // Drops one hold, but a variant no window holds any more stays as a spare
    // for the next window that asks for its key. Only the variants of the
    // spare_key_limit keys set aside last are kept; older ones are destroyed.
    void release_keeping_spare(const font_key& key, std::int32_t style);
    // The held variant, or null; changes no count.
    entry* find(const font_key& key, std::int32_t style);
    // The held entry whose font handle this is, or null.
    entry* find_by_font(HFONT font);

    // Number of keys with at least one held variant.
    std::size_t key_count() const;
    // Number of fonts kept although no window holds them.
    std::size_t spare_count() const;

private:
    using variant_map = std::map<std::int32_t, entry>;

    // Drops one hold; whether the variant is now unheld.
    bool drop_hold(const font_key& key, std::int32_t style);
    void erase_unheld(const font_key& key);

    std::map<font_key, variant_map> fonts_;
    // Newest last; each may also be held again by now.
    std::vector<font_key> spare_keys_;
};

// The cache of one character type, shared by every window of the process.
template <typename CharT>
font_cache<CharT>& shared_font_cache();

// Holds the eight variants of a key in a cache: all of them or, when an
// acquisition fails, none.
template <typename CharT>
void acquire_font_variants(font_cache<CharT>& cache, const font_key& key);
template <typename CharT>
void release_font_variants(font_cache<CharT>& cache, const font_key& key);
// For a window that changes its font: the variants it gave up stay as spares.
// A window is made with a default font and given its own right after, so
// each new window would otherwise make and measure eight fonts for nothing.
template <typename CharT>
void set_aside_font_variants(font_cache<CharT>& cache, const font_key& key);

} // namespace vellix
