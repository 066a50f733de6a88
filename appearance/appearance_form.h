#pragma once
// The XML form of an appearance: thirty child elements of some parent, always
// all thirty and in one order, each carrying its value in the attribute
// "value". appearances.xml holds it inside "display", themes.xml inside every
// "theme".

#include "appearance/appearance.h"
#include "foundation/xml/xml_document.h"

// Appends the thirty elements after the parent's existing children.
void write_appearance_xml(xml_element& parent, const appearance& look);

// Reads the form from the parent's children in document order: a repeated
// element overwrites the earlier one, a missing one leaves its field as it was,
// children with other names are ignored. Callers start from the default
// appearance.
void read_appearance_xml(const xml_element& parent, appearance& look);
