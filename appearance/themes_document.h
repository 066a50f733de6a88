#pragma once
// themes.xml as a tree: the root "themes" holds "default" (the current theme's
// name), then one "theme" per theme in list order, each a "name" followed by
// the appearance form.

#include "appearance/theme_manager.h"
#include "foundation/xml/xml_document.h"

xml_document themes_document(const theme_manager& manager);

// Replaces the manager's list with the "theme" children of root (whatever the
// root's name) when there is at least one; the first of the name that
// "default" gives becomes current, else the first theme. Without a "theme"
// child the list is left alone.
void read_themes(const xml_element& root, theme_manager& manager);
