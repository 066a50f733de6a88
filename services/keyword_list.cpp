/*
 * Keeps keywords unique while they are added and renamed, and maps an entry's fields to XML. add
 * and modify call each other: a taken name leads from add to modify, and a changed spelling leads
 * from modify through remove back to add. Each such round removes an entry, so the exchange ends.
 */
#include "services/keyword_list.h"

bool keyword_list::add(const keyword_entry& entry)
{
    if (const keyword_entry* found = find(entry.keyword))
        modify(*found, entry);
    else
        append_new(entry);
    return true;
}

void keyword_list::modify(const keyword_entry& stored, const keyword_entry& values)
{
    if (!holds(&stored)) return;
    if (stored.keyword == values.keyword) {
        assign(stored, values);
        return;
    }
    const keyword_entry renamed = values;  // values may be the stored entry itself
    // Adding "Foo" over a stored "foo" comes here: "foo" goes, the name is free again, and add
    // appends "Foo" at the end.
    remove(stored.keyword);
    add(renamed);
}

const list_format<keyword_entry>& keyword_list_format()
{
    // Built on the first call and shared by loading and saving.
    static const list_format<keyword_entry> format{
        "keywords",
        "entry",
        keyword_entry{},
        {
            text_field<keyword_entry>("keyword", [](auto& e) -> auto& { return e.keyword; }),
            flag_field<keyword_entry>("enabled", [](auto& e) -> auto& { return e.enabled; }),
            flag_field<keyword_entry>("whole_word", [](auto& e) -> auto& { return e.whole_word; }),
            colour_field<keyword_entry>("foreground", [](auto& e) -> auto& { return e.foreground; }),
            colour_field<keyword_entry>("background", [](auto& e) -> auto& { return e.background; }),
            number_field<keyword_entry>("style", [](auto& e) -> auto& { return e.style; }),
            flag_field<keyword_entry>("play_sound", [](auto& e) -> auto& { return e.play_sound; }),
            text_field<keyword_entry>("sound_file", [](auto& e) -> auto& { return e.sound_file; }),
        }};
    return format;
}
