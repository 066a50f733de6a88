// servers.dat over any bytes: whatever is loaded saves to a file that loads
// back into the same list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "irc/server_list.h"

namespace {

std::string saved(const server_list& list)
{
    std::ostringstream out;
    write_server_list(out, list);
    return out.str();
}

server_list loaded(const std::string& bytes)
{
    std::istringstream in(bytes);
    server_list list;
    read_server_list(in, list);
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const server_list list = loaded(std::string(reinterpret_cast<const char*>(data), size));
    // Both ends of each loaded range must be usable ports, 1 to 65535; whether first comes before
    // last is not checked here.
    for (const server& entry : list)
        for (const port_range& range : entry.port_ranges)
            if (range.first < 1 || range.first > 65535 || range.last < 1 || range.last > 65535) std::abort();

    const std::string bytes = saved(list);
    const server_list again = loaded(bytes);
    // The list comparison shows that saving lost nothing, and the byte comparison that a second
    // save writes the same file. The input itself is not compared with the saved bytes, as it may
    // spell the same list differently.
    if (!(again == list) || saved(again) != bytes) std::abort();
    return 0;
}
