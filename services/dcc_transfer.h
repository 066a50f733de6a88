#pragma once
// One DCC SEND transfer: an offer listening for its peer, a send streaming a file
// over the connection the offer accepted, or a receive fetching an offered file.
// File bytes go one way in chunks of at most 1,024 bytes with one chunk in flight;
// the receiver answers every block it reads with its running total, 4 bytes
// big-endian. A transfer reports its end to its manager, which removes it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/net/socket_observer.h"
#include "foundation/observable.h"
#include "foundation/timer.h"

class dcc_manager;
class dcc_transfer;
class socket_manager;

enum class dcc_transfer_kind : int { offer = 0, send = 1, receive = 2 };

class dcc_transfer_observer {
public:
    // Path and size are known: a send has measured its file, a receive was accepted.
    virtual void started(dcc_transfer& t) = 0;
    // The connection is gone, complete or not; the manager removes the transfer next.
    virtual void closed(dcc_transfer& t) = 0;

protected:
    ~dcc_transfer_observer() = default;
};

class dcc_transfer final : public observable<dcc_transfer_observer>, public socket_observer, public timer {
public:
    enum event : int { started_event = 0, closed_event = 1 };
    // An offer nobody takes closes after this many milliseconds.
    static constexpr std::uint32_t offer_timeout = 300000;
    static constexpr std::size_t chunk_size = 1024;

    dcc_transfer(dcc_transfer_kind kind, dcc_manager& manager, socket_manager& sockets, timer_list& timers);
    dcc_transfer(const dcc_transfer&) = delete;
    dcc_transfer& operator=(const dcc_transfer&) = delete;
    // Closes a connection still open, with `closed` for the observers.
    ~dcc_transfer() override;

    // Offer: listens on the port and starts the time-out. False when the port cannot be opened.
    bool listen(std::uint16_t port);
    // Receive: starts connecting. False when no connection could be started.
    bool connect(std::uint32_t address, std::uint16_t port);
    // Send: takes the connection the offer accepted, before anyone hears of the transfer.
    void adopt(connection& accepted);
    // Send: measures the file (UTF-8 path) and sends the first chunk.
    void start_sending(const std::string& path);
    // Receive: the chosen file (UTF-8 path) and the announced size. The data goes to
    // partial_path() and takes the chosen file's place once all of it has arrived.
    void set_file(const std::string& path, std::uint32_t size);
    // Ends the transfer: the connection closes, the observers hear `closed` and the
    // manager removes the transfer. Safe from inside any notification, more than once.
    void close();

    dcc_transfer_kind kind() const { return kind_; }
    const std::string& path() const { return path_; }
    std::string partial_path() const { return path_ + ".part"; }
    std::uint32_t size() const { return size_; }
    // Send: bytes queued on the connection; receive: bytes written.
    std::uint32_t bytes_done() const { return bytes_done_; }
    // An offer's listening port; the sender's port for a receive.
    std::uint16_t port() const { return port_; }
    int error_code() const { return error_code_; }
    const std::string& error_text() const { return error_text_; }
    // Once closed, nothing more happens to the transfer.
    bool finished() const { return finished_; }
    bool uses(const connection* c) const { return c && c == connection_; }

    void notify_observer(dcc_transfer_observer* o, int event, std::uintptr_t first, std::uintptr_t second) override;

    // socket_observer: only this transfer's connection counts.
    void added(connection*, bool) override {}
    void closed(connection* c) override;
    void connected(connection* c) override;
    void received(connection* c, buffer* data) override;

    // The offer's time-out.
    void on_timer() override;

private:
    // With `flush`, what is queued still goes out before the socket closes.
    void end(bool flush);
    void send_next_chunk();
    void take_acknowledgement(const buffer& data);
    void receive_block(const buffer& data);
    // The last byte has arrived: the chosen file takes the data, and the last
    // acknowledgement goes out before the connection closes.
    void complete_receive(std::uint32_t total);
    void acknowledge(std::uint32_t total);

    dcc_transfer_kind kind_;
    dcc_manager& manager_;
    socket_manager& sockets_;
    connection* connection_ = nullptr;
    std::string path_;
    std::uint32_t size_ = 0;
    std::uint32_t bytes_done_ = 0;
    std::uint16_t port_ = 0;
    std::array<unsigned char, 4> ack_{};
    int ack_fill_ = 0;
    int error_code_ = 0;
    std::string error_text_;
    bool finished_ = false;
};
