#pragma once
// How long a test waits for something that must happen: a bound that turns a
// fault into a failure, not a measure of speed. The tests share their machine
// with other builds and test runs, and under Wine a loaded machine can stretch
// a moment into many seconds; a wait ends as soon as its event arrives, so the
// bound costs a passing test nothing.

#include <chrono>

namespace test_support {

inline constexpr std::chrono::milliseconds patience = std::chrono::seconds(60);

}  // namespace test_support
