#pragma once
// A DCC peer for the dialog tests and the gallery, on a thread of its own over
// loopback: the sender of an offered file, or the receiver of the client's offer.

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "foundation/net/socket_handle.h"
#include "support/loopback.h"

namespace dialog_test {

// A peer on a thread of its own: it listens (a sender of an offered file) or
// connects (the receiver of the client's offer), then plays its part.
class loopback_peer {
public:
    enum class ending { complete, hold, reset };

    // Sends `content` (only `sent` bytes of it unless complete) to whoever connects.
    static std::unique_ptr<loopback_peer> sender(std::string content, ending how, std::size_t sent = 0)
    {
        std::unique_ptr<loopback_peer> peer(new loopback_peer);
        peer->listener_ = test_support::listen_loopback(peer->port_);
        peer->thread_ = std::thread([p = peer.get(), content, how, sent] {
            socket_handle c = test_support::accept_within(p->listener_.get(), std::chrono::seconds(10));
            if (!c) return;
            const std::size_t count = how == ending::complete ? content.size() : sent;
            test_support::send_all(c.get(), std::string_view(content).substr(0, count));
            if (how == ending::reset) {
                const linger abort_at_once{1, 0};
                setsockopt(c.get(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort_at_once),
                           sizeof abort_at_once);
                return;
            }
            p->drain(c.get(), 0);
        });
        return peer;
    }

    // Connects to the client's offer and takes the file, acknowledging as it reads.
    static std::unique_ptr<loopback_peer> receiver(std::uint16_t port)
    {
        std::unique_ptr<loopback_peer> peer(new loopback_peer);
        peer->thread_ = std::thread([p = peer.get(), port] {
            socket_handle c = test_support::connect_loopback(port);
            if (c) p->drain(c.get(), 0, true);
        });
        return peer;
    }

    ~loopback_peer()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

    std::uint16_t port() const { return port_; }
    std::uint32_t received() const { return received_; }

private:
    loopback_peer() = default;

    // Reads until the other side closes or the test ends, acknowledging when asked.
    void drain(SOCKET s, std::uint32_t total, bool acknowledge = false)
    {
        char block[8192];
        while (!stop_) {
            if (!test_support::wait_readable(s, std::chrono::milliseconds(50))) continue;
            const int got = recv(s, block, sizeof block, 0);
            if (got <= 0) return;
            total += static_cast<std::uint32_t>(got);
            received_ = total;
            if (!acknowledge) continue;
            const char ack[4] = {static_cast<char>(total >> 24), static_cast<char>(total >> 16),
                                 static_cast<char>(total >> 8), static_cast<char>(total)};
            send(s, ack, 4, 0);
        }
    }

    socket_handle listener_;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint32_t> received_{0};
    std::thread thread_;
};

}  // namespace dialog_test
