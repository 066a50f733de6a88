#pragma once
// A block of bytes: the unit the TCP layer sends and hands to its observers.

#include <cstddef>
#include <string_view>
#include <vector>

class buffer {
public:
    // `length` bytes, copied from `data` when it is given, zero otherwise.
    explicit buffer(std::size_t length = 0, const char* data = nullptr);
    explicit buffer(std::string_view bytes);

    // Resizes to `length` (new bytes zero) and copies `length` bytes from `data` when given.
    void assign(std::size_t length, const char* data);

    const char* data() const { return bytes_.data(); }
    char* data() { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    std::string_view view() const { return {bytes_.data(), bytes_.size()}; }

private:
    std::vector<char> bytes_;
};
