#include "appearance/font_face.h"

#include "foundation/text_conversion.h"

std::wstring font_face_name(const std::string& face, std::size_t max_units)
{
    std::wstring name = utf8_to_utf16(face.substr(0, face.find('\0')));
    if (name.size() <= max_units) return name;
    std::size_t length = max_units;
    // A high surrogate whose partner would be cut off goes with it.
    if (length > 0 && name[length - 1] >= 0xD800 && name[length - 1] <= 0xDBFF) --length;
    name.resize(length);
    return name;
}
