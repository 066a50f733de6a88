/*
 * Resizes a vector first and copies only when data is given, so assigning null keeps the old
 * leading bytes.
 */
#include "foundation/net/buffer.h"

#include <algorithm>

buffer::buffer(std::size_t length, const char* data)
{
    assign(length, data);
}

buffer::buffer(std::string_view bytes) : bytes_(bytes.begin(), bytes.end()) {}

void buffer::assign(std::size_t length, const char* data)
{
    bytes_.resize(length);
    if (data) std::copy_n(data, length, bytes_.begin());
}
