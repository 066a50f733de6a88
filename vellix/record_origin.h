#pragma once
// Where the stored positions of a control's records start counting.
//
// Style records, lines and markers keep their text positions and style
// indices counted from the first character and the first style record ever
// kept since the origin was last reset, not from the first ones held now: a
// removal of the oldest paragraphs then moves the origin instead of every
// record after them. Text iterators carry the position in the text held
// (the "held" position), records the stored one: held = stored - origin.
//
// Stored values never wrap: the owner moves everything back to an origin of 0
// (rebase) before an origin passes rebase_threshold, which costs one walk
// over what is held once per two thousand million characters removed.

#include <cstdint>

namespace vellix {

struct record_origin {
    std::uint32_t text = 0; // stored position of the first character held
    std::uint32_t style = 0; // stored index of the first style record held

    static constexpr std::uint32_t rebase_threshold = 0x80000000u;

    std::uint32_t held_text(std::uint32_t stored) const { return stored - text; }
    std::uint32_t stored_text(std::uint32_t held) const { return held + text; }
    std::uint32_t held_style(std::uint32_t stored) const { return stored - style; }
    std::uint32_t stored_style(std::uint32_t held) const { return held + style; }

    bool needs_rebase() const { return text >= rebase_threshold || style >= rebase_threshold; }
};

} // namespace vellix
