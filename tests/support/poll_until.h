#pragma once
// Drives a socket manager the way the idle loop does (10 ms passes) until a
// condition holds.

#include "foundation/net/socket_manager.h"

#include <chrono>
#include <thread>

#include "support/patience.h"

namespace test_support {

template <typename Condition>
bool poll_until(socket_manager& manager, Condition condition,
                std::chrono::milliseconds timeout = patience)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        manager.poll(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace test_support
