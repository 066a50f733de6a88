/*
 * Creates and measures GDI fonts for narrow and wide text and shares them by reference count. A
 * cache entry is built in place on its first acquire, which creates the font and takes its first
 * metrics; later lookups read those tables or, for wide text, fill them block by block through a
 * short-lived screen device context. A variant whose count falls to zero is either destroyed or
 * kept as a spare, depending on which release was called. The per-window functions near the end
 * apply acquire and release to the eight style variants of one key.
 */
#include "vellix/font_cache.h"

#include <algorithm>
#include <cstring>

namespace vellix {
namespace {

constexpr std::uint32_t carriage_return = 13;
constexpr std::uint32_t line_feed = 10;

// The screen device context with a font selected, for measuring without a
// window. A null font measures with the context's own.
class screen_dc {
public:
    // The font that SelectObject returns is kept, because the destructor must put it back before
    // the context is released. With a null font nothing is selected, so there is nothing to
    // restore.
    explicit screen_dc(HFONT font) : dc_(GetDC(nullptr))
    {
        if (dc_ && font) previous_ = SelectObject(dc_, font);
    }

    screen_dc(const screen_dc&) = delete;
    screen_dc& operator=(const screen_dc&) = delete;

    ~screen_dc()
    {
        if (!dc_) return;
        if (previous_) SelectObject(dc_, previous_);
        ReleaseDC(nullptr, dc_);
    }

    HDC get() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ previous_ = nullptr;
};

// Turns a character into a table index. Where char is signed, byte 0xE9 is -23 and would index
// before the table; going through unsigned char makes it 233.
template <typename CharT>
std::uint16_t code_of(CharT c)
{
    if constexpr (std::is_same_v<CharT, char>)
        return static_cast<unsigned char>(c);
    else
        return static_cast<std::uint16_t>(c);
}

glyph_abc to_glyph_abc(const ABC& abc)
{
    return {abc.abcA, abc.abcB, abc.abcC};
}

font_cache<char> narrow_fonts;
font_cache<wchar_t> wide_fonts;

} // namespace

template <typename CharT>
void font_metrics<CharT>::create_font(const LOGFONTA& description)
{
    font_.reset(CreateFontIndirectA(&description));

    // When a font lists a pair twice, its first amount stays.
    const auto add_pairs = [this](const std::vector<KERNINGPAIR>& pairs, DWORD count) {
        for (DWORD i = 0; i < count; ++i) {
            glyph_pair key{pairs[i].wFirst, pairs[i].wSecond};
            // Narrow lookups come through code_of and never exceed 255, so the stored key is cut
            // to its low bytes to match them.
            if constexpr (narrow) key = {static_cast<std::uint8_t>(key.first), static_cast<std::uint8_t>(key.second)};
            kerning_pairs_.add(key.first, key.second, pairs[i].iKernAmount);
        }
        kerning_pairs_.seal();
    };
    kerning_pairs_.clear();
    {
        const screen_dc dc(font());
        if (dc.get()) {
            const auto get_pairs = [&dc](DWORD count, KERNINGPAIR* pairs) {
                return narrow ? GetKerningPairsA(dc.get(), count, pairs) : GetKerningPairsW(dc.get(), count, pairs);
            };
            // The first call, without a buffer, only returns the number of pairs. The result of
            // the second call is capped at that number, so add_pairs cannot read past the vector.
            const DWORD count = get_pairs(0, nullptr);
            std::vector<KERNINGPAIR> pairs(count);
            if (count != 0) add_pairs(pairs, std::min(get_pairs(count, pairs.data()), count));
        }
        if constexpr (narrow) {
            // Zeros go in first, so a missing context or a failed call leaves widths of 0.
            // GetCharABCWidthsA works only on TrueType fonts; for others the ABC table stays zero.
            char_widths_.fill(0);
            abc_widths_.fill(ABC{});
            if (dc.get()) {
                GetCharWidth32A(dc.get(), 0, block_size - 1, char_widths_.data());
                GetCharABCWidthsA(dc.get(), 0, block_size - 1, abc_widths_.data());
            }
        }
    }
    // The wide table is still empty here. Loading block 0 grows it to 256 entries even when
    // measuring fails, which the two writes below rely on.
    if constexpr (!narrow) load_width_block(0);
    char_widths_[carriage_return] = 0;
    char_widths_[line_feed] = 0;
}

template <typename CharT>
void font_metrics<CharT>::load_width_block(std::uint32_t block)
{
    if constexpr (!narrow) {
        // Flagged before the measurement: a failed block keeps its zeros, and
        // the zeroed CR and LF of block 0 are never measured again.
        width_block_loaded_[block] = 1;
        const std::size_t first = block * block_size;
        // The table grows to the end of the requested block, not one block at a time. Asking for
        // block 3 first gives 1024 entries; blocks 1 and 2 then hold zeros, but their flags are
        // still clear, so they are measured on first use.
        if (char_widths_.size() < first + block_size) char_widths_.resize(first + block_size, 0);
        // The table has its full size by now, so a font that does not measure can still be indexed
        // and yields 0.
        if (!measures_) return;
        const screen_dc dc(font());
        if (dc.get())
            GetCharWidth32W(dc.get(), static_cast<UINT>(first), static_cast<UINT>(first + block_size - 1),
                            char_widths_.data() + first);
    }
}

template <typename CharT>
void font_metrics<CharT>::load_abc_block(std::uint32_t block)
{
    // Works as load_width_block does, with its own flags: a character's advance width and its ABC
    // widths are loaded independently, each on first request.
    if constexpr (!narrow) {
        abc_block_loaded_[block] = 1;
        const std::size_t first = block * block_size;
        if (abc_widths_.size() < first + block_size) abc_widths_.resize(first + block_size, ABC{});
        if (!measures_) return;
        const screen_dc dc(font());
        if (dc.get())
            GetCharABCWidthsW(dc.get(), static_cast<UINT>(first), static_cast<UINT>(first + block_size - 1),
                              abc_widths_.data() + first);
    }
}

template <typename CharT>
std::int32_t font_metrics<CharT>::char_width(CharT code)
{
    const std::uint16_t unit = code_of(code);
    if constexpr (!narrow) {
        // The high byte selects the block: unit 0x0416 is in block 4, which covers units 1024 to
        // 1279. The 256 flags cover the whole 16-bit range.
        if (!width_block_loaded_[unit >> 8]) load_width_block(unit >> 8);
    }
    return char_widths_[unit];
}

template <typename CharT>
glyph_abc font_metrics<CharT>::abc(CharT code)
{
    const std::uint16_t unit = code_of(code);
    if constexpr (!narrow) {
        if (!abc_block_loaded_[unit >> 8]) load_abc_block(unit >> 8);
    }
    return to_glyph_abc(abc_widths_[unit]);
}

template <typename CharT>
std::int32_t font_metrics<CharT>::kerning(CharT first, CharT second) const
{
    return kerning_pairs_.find(code_of(first), code_of(second));
}

template <typename CharT>
std::int32_t font_metrics<CharT>::pair_width(CharT high, CharT low)
{
    if constexpr (narrow) {
        return char_width(high);
    } else {
        const glyph_pair key{code_of(high), code_of(low)};
        // Each pair is measured once. A failed measurement is remembered too, as width 0.
        if (const auto found = pair_widths_.find(key); found != pair_widths_.end()) return found->second;
        SIZE size{};
        if (measures_) {
            const screen_dc dc(font());
            const wchar_t units[2] = {high, low};
            if (dc.get()) GetTextExtentPoint32W(dc.get(), units, 2, &size);
        }
        pair_widths_.emplace(key, size.cx);
        return size.cx;
    }
}

template <typename CharT>
void font_cache_entry<CharT>::create(const font_key& key, std::int32_t style)
{
    style_flags_ = style;

    LOGFONTA description{};
    description.lfHeight = key.height;
    // Always terminated, whatever the key holds.
    std::memcpy(description.lfFaceName, key.face.data(), std::min<std::size_t>(key.face.size(), LF_FACESIZE - 1));
    description.lfCharSet = key.charset;
    description.lfWeight = (style & 1) ? FW_BOLD : FW_NORMAL;
    description.lfItalic = (style & 2) ? 1 : 0;
    description.lfUnderline = (style & 4) ? 1 : 0;
    // Must come before the context below is opened, since font() is null until then and the height
    // would be that of the context's own font.
    this->create_font(description);

    const screen_dc dc(this->font());
    SIZE size{};
    if (dc.get()) {
        if constexpr (font_metrics<CharT>::narrow)
            GetTextExtentPoint32A(dc.get(), " ", 1, &size);
        else
            GetTextExtentPoint32W(dc.get(), L" ", 1, &size);
    }
    text_height_ = size.cy;
}

template <typename CharT>
font_cache_entry<CharT>& font_cache_entry<CharT>::zero_metrics()
{
    // One shared entry per character type, never put in a cache and never given a font. Wide
    // lookups may still grow its tables, but only with zeros.
    static font_cache_entry none;
    none.stop_measuring();
    return none;
}

template <typename CharT>
font_cache_entry<CharT>& font_cache<CharT>::acquire(const font_key& key, std::int32_t style)
{
    auto& variants = fonts_.try_emplace(key).first->second;
    const auto [found, inserted] = variants.try_emplace(style);
    entry& held = found->second;
    // An entry that already exists, held or spare, is not measured again; a spare simply goes from
    // 0 holds to 1.
    if (inserted) {
        try {
            held.create(key, style);
        } catch (...) {
            // A half-built entry must not stay, or the next acquire would find it and skip create.
            // The key goes too if this was its only variant.
            variants.erase(found);
            if (variants.empty()) fonts_.erase(key);
            throw;
        }
    }
    ++held.ref_count_;
    return held;
}

// True only when this call takes the count from 1 to 0. An unknown variant or a spare already at 0
// gives false, so the count never goes negative and callers act on the last hold alone.
template <typename CharT>
bool font_cache<CharT>::drop_hold(const font_key& key, std::int32_t style)
{
    const auto outer = fonts_.find(key);
    if (outer == fonts_.end()) return false;
    const auto found = outer->second.find(style);
    if (found == outer->second.end() || found->second.ref_count_ == 0) return false;
    return --found->second.ref_count_ == 0;
}

template <typename CharT>
void font_cache<CharT>::erase_unheld(const font_key& key)
{
    const auto outer = fonts_.find(key);
    if (outer == fonts_.end()) return;
    std::erase_if(outer->second, [](const auto& variant) { return variant.second.ref_count_ == 0; });
    if (outer->second.empty()) fonts_.erase(outer);
}

template <typename CharT>
void font_cache<CharT>::release(const font_key& key, std::int32_t style)
{
    if (!drop_hold(key, style)) return;
    const auto outer = fonts_.find(key);
    outer->second.erase(style);
    if (!outer->second.empty()) return;
    fonts_.erase(outer);
    // The key leaves the spare list only with its last variant. While others remain it stays
    // listed, so that its spares can still be pushed out later.
    std::erase(spare_keys_, key);
}

template <typename CharT>
void font_cache<CharT>::release_keeping_spare(const font_key& key, std::int32_t style)
{
    if (!drop_hold(key, style)) return;
    // Moving the key to the back keeps it listed once, although a window sets its variants aside
    // one by one. With A, B, C and D listed, setting aside E makes five keys, and A is dropped as
    // the oldest.
    const auto listed = std::find(spare_keys_.begin(), spare_keys_.end(), key);
    if (listed != spare_keys_.end()) spare_keys_.erase(listed);
    spare_keys_.push_back(key);
    if (spare_keys_.size() <= spare_key_limit) return;
    // Copied, because erasing the front element would invalidate a reference to it.
    const font_key oldest = spare_keys_.front();
    spare_keys_.erase(spare_keys_.begin());
    // Variants of the oldest key that a window holds again survive this; only those with a count
    // of 0 are destroyed.
    erase_unheld(oldest);
}

template <typename CharT>
font_cache_entry<CharT>* font_cache<CharT>::find(const font_key& key, std::int32_t style)
{
    const auto outer = fonts_.find(key);
    if (outer == fonts_.end()) return nullptr;
    const auto found = outer->second.find(style);
    // A spare counts as absent here, so a lookup cannot hand out a font that no window holds.
    return found == outer->second.end() || found->second.ref_count_ == 0 ? nullptr : &found->second;
}

template <typename CharT>
font_cache_entry<CharT>* font_cache<CharT>::find_by_font(HFONT font)
{
    for (auto& [key, variants] : fonts_)
        for (auto& [style, held] : variants)
            if (held.ref_count_ > 0 && held.font() == font) return &held;
    return nullptr;
}

template <typename CharT>
std::size_t font_cache<CharT>::key_count() const
{
    return static_cast<std::size_t>(std::count_if(fonts_.begin(), fonts_.end(), [](const auto& outer) {
        return std::any_of(outer.second.begin(), outer.second.end(),
                           [](const auto& variant) { return variant.second.ref_count_ > 0; });
    }));
}

template <typename CharT>
std::size_t font_cache<CharT>::spare_count() const
{
    std::size_t spare = 0;
    for (const auto& [key, variants] : fonts_)
        for (const auto& [style, held] : variants)
            if (held.ref_count_ == 0) ++spare;
    return spare;
}

template <>
font_cache<char>& shared_font_cache<char>()
{
    return narrow_fonts;
}

template <>
font_cache<wchar_t>& shared_font_cache<wchar_t>()
{
    return wide_fonts;
}

template <typename CharT>
void acquire_font_variants(font_cache<CharT>& cache, const font_key& key)
{
    // Counts the acquisitions that succeeded. If the fourth throws, held is 3 and the handler
    // releases indexes 2, 1 and 0 before passing the exception on.
    std::size_t held = 0;
    try {
        for (; held < font_variants.size(); ++held) cache.acquire(key, font_variants[held]);
    } catch (...) {
        while (held > 0) cache.release(key, font_variants[--held]);
        throw;
    }
}

template <typename CharT>
void release_font_variants(font_cache<CharT>& cache, const font_key& key)
{
    for (const std::int32_t style : font_variants) cache.release(key, style);
}

template <typename CharT>
void set_aside_font_variants(font_cache<CharT>& cache, const font_key& key)
{
    for (const std::int32_t style : font_variants) cache.release_keeping_spare(key, style);
}

// The member bodies are visible only in this source file, so both character types are instantiated
// here for other translation units to link against.
template class font_metrics<char>;
template class font_metrics<wchar_t>;
template class font_cache_entry<char>;
template class font_cache_entry<wchar_t>;
template class font_cache<char>;
template class font_cache<wchar_t>;
template void acquire_font_variants(font_cache<char>&, const font_key&);
template void acquire_font_variants(font_cache<wchar_t>&, const font_key&);
template void release_font_variants(font_cache<char>&, const font_key&);
template void release_font_variants(font_cache<wchar_t>&, const font_key&);
template void set_aside_font_variants(font_cache<char>&, const font_key&);
template void set_aside_font_variants(font_cache<wchar_t>&, const font_key&);

} // namespace vellix
