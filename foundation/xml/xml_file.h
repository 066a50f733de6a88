#pragma once
// Loading and saving the stored XML lists. Paths come in the program's narrow
// encoding or as UTF-16.

#include <string>

#include "foundation/xml/xml_document.h"

// Reads the file into the document. False when the file could not be read (a
// missing file among them): the document is then empty and without error.
// After a true result the caller checks document.error for damage.
bool load_xml_file(const std::string& path, xml_document& document);
bool load_xml_file(const std::wstring& path, xml_document& document);

// Rewrites the file with the document, replacing the old file only once the
// new one is complete. False when it could not be saved; the old file is then
// left as it was.
bool save_xml_file(const std::string& path, xml_document& document);
bool save_xml_file(const std::wstring& path, xml_document& document);
