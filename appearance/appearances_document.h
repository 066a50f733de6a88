#pragma once
// appearances.xml as a tree: the root "appearances" holds one "entry" per
// record that has an option set, in key order, with attributes "server_group"
// and "window_name" and one child per option that is set, named after the
// option.

#include "appearance/window_settings_table.h"
#include "foundation/xml/xml_document.h"

xml_document appearances_document(const window_settings_table& table);

// Adds a record for every "entry" child of root (whatever the root's name), in
// document order. An entry resets the record of its key first, so a later entry
// of the same key replaces an earlier one whole; every option element sets its
// option whatever its content, a repeated one overwriting the earlier one.
void read_appearances(const xml_element& root, window_settings_table& table);
