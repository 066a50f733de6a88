/*
 * Moves documents between stored files and memory through one string holding the whole file; the
 * narrow-path overloads convert the path and forward to the wide ones.
 */
#include "foundation/xml/xml_file.h"

#include <sstream>

#include "foundation/stored_file.h"
#include "foundation/text_conversion.h"

bool load_xml_file(const std::wstring& path, xml_document& document)
{
    std::string content;
    if (!read_stored_file(path, content)) return false;
    std::istringstream in(content);
    // The result of read is not passed on: true here means only that the file itself could be
    // read.
    document.read(in);
    return true;
}

bool load_xml_file(const std::string& path, xml_document& document)
{
    return load_xml_file(utf8_to_utf16(path), document);
}

bool save_xml_file(const std::wstring& path, xml_document& document)
{
    std::ostringstream out;
    return document.write(out) && rewrite_stored_file(path, out.str());
}

bool save_xml_file(const std::string& path, xml_document& document)
{
    return save_xml_file(utf8_to_utf16(path), document);
}
