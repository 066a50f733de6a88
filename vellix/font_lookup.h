#pragma once
// The fonts of one window for the length of one message: the variant of a
// style looked up in the cache once and remembered.
//
// A style picks its variant by style & 7. A variant the cache does not hold
// falls back to the window's own variant, and that to a font with zero
// metrics, so no style value, however odd, reaches a missing font. The
// entries found stay valid until a font is acquired or released, which no
// measuring or drawing code does.

#include "vellix/font_cache.h"

#include <array>
#include <cstdint>
#include <utility>

namespace vellix {

template <typename CharT>
class font_lookup {
public:
    using entry = font_cache_entry<CharT>;

    font_lookup(font_cache<CharT>& cache, font_key key, std::uint32_t base_style)
        : cache_(cache), key_(std::move(key)), base_style_(base_style & font_variant_mask)
    {
    }

    entry& for_style(std::uint32_t style)
    {
        const std::uint32_t variant = style & font_variant_mask;
        entry*& slot = resolved_[variant];
        if (!slot) {
            slot = cache_.find(key_, static_cast<std::int32_t>(variant));
            if (!slot && variant != base_style_) slot = &for_style(base_style_);
            if (!slot) slot = &entry::zero_metrics();
        }
        return *slot;
    }

    // The window's own variant, used for text outside every style record.
    entry& base() { return for_style(base_style_); }

private:
    font_cache<CharT>& cache_;
    font_key key_;
    std::uint32_t base_style_;
    std::array<entry*, 8> resolved_{};
};

} // namespace vellix
