/*
 * Finds the handler entry for a message by walking a chain of maps from the derived class to its
 * bases. An entry must match in kind, then code, then id range where its kind has one.
 */
#include "framework/message_map.h"

namespace fw {

namespace {

bool kind_matches(entry_kind wanted, entry_kind kind)
{
    return kind == wanted || (wanted == entry_kind::command && kind == entry_kind::command_ex);
}

bool has_id_range(entry_kind kind)
{
    return kind == entry_kind::command || kind == entry_kind::command_ex || kind == entry_kind::update ||
           kind == entry_kind::notify;
}

bool code_matches(const message_entry& entry, UINT code)
{
    // Only the low 16 bits count, so 0xFFFFFFFE and 0xFFFE are the same notification.
    if (entry.kind == entry_kind::notify || entry.kind == entry_kind::notify_reflect)
        return (entry.code & 0xFFFF) == (code & 0xFFFF);
    if (entry.kind == entry_kind::ctlcolor || entry.kind == entry_kind::ctlcolor_reflect) return true;
    return entry.code == code;
}

} // namespace

const message_entry* find_entry(const message_map* map, entry_kind kind, UINT code, UINT id,
                                const message_entry* after)
{
    // Resuming compares addresses, so `after` must be an entry of this chain; otherwise everything
    // is skipped and the result is null.
    bool skipping = after != nullptr;
    for (; map; map = map->base) {
        for (const message_entry& entry : map->entries) {
            if (skipping) {
                if (&entry == after) skipping = false;
                continue;
            }
            if (!kind_matches(kind, entry.kind) || !code_matches(entry, code)) continue;
            if (has_id_range(entry.kind) && (id < entry.first_id || id > entry.last_id)) continue;
            return &entry;
        }
    }
    return nullptr;
}

} // namespace fw
