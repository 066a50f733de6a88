// xml_document::read over any bytes. What the writer makes of an undamaged
// document reads back without damage.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "foundation/xml/xml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    xml_document document;
    const bool undamaged = document.read(in) && !document.error;

    std::ostringstream out;
    if (!document.write(out)) std::abort();
    if (!undamaged) return 0;

    std::istringstream written(out.str());
    xml_document again;
    if (!again.read(written) || again.error) std::abort();
    return 0;
}
