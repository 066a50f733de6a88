#pragma once
// One non-blocking IPv4 TCP stream, owned by the socket manager: a fixed receive
// area, a fixed send area and a queue of outgoing buffers, which its users bound.

#include "foundation/net/buffer.h"
#include "foundation/net/socket_handle.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class listener;
class socket_manager;

class connection {
public:
    // The most one notification of received bytes carries, and the size of the send area.
    static constexpr std::size_t area_size = 520;
    // The most one read takes from the socket; it is handed on in pieces of area_size,
    // and what a pass's budget leaves is held for the next cycle.
    static constexpr std::size_t read_size = 64 * 1024;
    // Buffers longer than this are cut into pieces of this size before they enter
    // the send area, so every piece fits an empty area.
    static constexpr std::size_t piece_size = 512;
    static constexpr std::uint32_t unresolved = 0xFFFFFFFF;

    // An outgoing connection; `address` (host byte order) may be `unresolved`
    // while its host name is looked up.
    connection(std::uint32_t address, std::uint16_t port);
    // A connection accepted by `origin`, connected from the start.
    connection(socket_handle accepted, std::uint32_t address, std::uint16_t port, listener* origin);
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;
    virtual ~connection();

    // Called by the manager's poll; false asks the manager to remove the connection.
    virtual bool on_readable(socket_manager& manager);
    virtual bool on_writable(socket_manager& manager);
    virtual bool on_error(socket_manager& manager);

    bool open_socket();
    // Starts a connect to address and port. True when connected or in progress.
    bool connect();
    // Closes the socket; the manager removes the connection at its next poll.
    void close();
    // Closes once everything queued has been handed to the socket (at once when
    // nothing is queued), so a last reply still reaches the peer.
    void close_when_sent();

    // Appends to the send queue; the manager sends it when the socket is writable.
    void queue_output(buffer data);
    // Puts `data` in the place of the last buffer still waiting in the queue, none
    // of which has reached the socket; false when no buffer waits.
    bool replace_last_output(buffer data);
    // Hands the queue to the socket at once, many buffers per call, as far as the
    // socket takes them without waiting; the rest goes at the writable events. For
    // bulk data, where one send area per writable event would be a poll cycle per
    // 520 bytes. False when the socket failed: the error is kept and the socket
    // closed, so the manager removes the connection at its next poll.
    bool send_now();
    bool has_output() const;
    // Bytes in the send queue and the send area: what the peer has not taken yet.
    std::size_t queued_output() const { return queued_bytes_ + send_fill_; }

    void set_error(int code);
    // Takes the socket's pending error (SO_ERROR), as a failed connect leaves it.
    void record_socket_error();
    void set_connected() { connected_ = true; }
    void set_address(std::uint32_t address) { address_ = address; }

    SOCKET handle() const { return socket_.get(); }
    bool has_socket() const { return socket_.valid(); }
    bool is_connected() const { return connected_; }
    listener* accepted_by() const { return listener_; }
    int last_error_code() const { return last_error_code_; }
    const std::string& last_error_text() const { return last_error_text_; }
    std::uint32_t address() const { return address_; }
    std::uint16_t port() const { return port_; }
    // The local IPv4 address in host byte order, or 0 when it cannot be read.
    std::uint32_t local_address() const;
    // The bytes of the last notification; overwritten by the next one.
    const buffer& received() const { return received_; }
    const std::deque<buffer>& send_queue() const { return send_queue_; }
    std::size_t send_area_fill() const { return send_fill_; }

    // Bytes read from the socket and not yet handed on: the next cycle hands
    // them on before the socket is read again.
    bool has_held_input() const { return held_from_ < held_to_; }
    // Makes the next piece of the held bytes, at most area_size of them, the
    // bytes of the next received notification; false when none is held.
    bool take_held_piece();

protected:
    // Records the error of the Winsock call that just failed.
    void record_last_error();
    socket_handle& socket() { return socket_; }
    void set_port(std::uint16_t port) { port_ = port; }

private:
    void split_front();
    // Takes `sent` bytes off the front: the send area first, then the queue.
    void drop_sent(std::size_t sent);

    socket_handle socket_;
    listener* listener_ = nullptr;
    int last_error_code_ = 0;
    std::string last_error_text_;
    std::uint32_t address_;
    std::uint16_t port_;
    bool connected_ = false;
    bool close_when_sent_ = false;
    std::unique_ptr<char[]> receive_area_;  // read_size bytes, from the first read on
    std::size_t held_from_ = 0;             // the held bytes of receive_area_
    std::size_t held_to_ = 0;
    char send_area_[area_size];
    std::size_t send_fill_ = 0;
    std::deque<buffer> send_queue_;
    std::size_t queued_bytes_ = 0;  // in send_queue_
    buffer received_;
};
