/*
 * Runs one non-blocking IPv4 TCP socket with buffering in both directions. Output waits in
 * `send_queue_` until `send_now` sends it straight from there or `on_writable` moves it into
 * `send_area_`; the area holds the older bytes, so it goes out first, and `drop_sent` removes what
 * the socket took. `queued_bytes_` counts the queue without the area. Input is read in one large
 * block, which `take_held_piece` gives out in order before the socket is read again. A failed
 * connect, send or receive records an error code and its text and returns false.
 */
#include "foundation/net/connection.h"

#include "foundation/net/socket_errors.h"
#include "foundation/net/socket_manager.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>

connection::connection(std::uint32_t address, std::uint16_t port) : address_(address), port_(port) {}

connection::connection(socket_handle accepted, std::uint32_t address, std::uint16_t port, listener* origin)
    : socket_(std::move(accepted)), listener_(origin), address_(address), port_(port), connected_(true)
{
}

connection::~connection() = default;

bool connection::open_socket()
{
    close();
    socket_.reset(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!socket_) return false;  // the manager records the platform's error

    const BOOL no_delay = TRUE;
    // TCP_NODELAY sends small writes without waiting for earlier ones to be acknowledged; FIONBIO
    // makes connect, send and recv return at once instead of blocking.
    u_long non_blocking = 1;
    if (setsockopt(socket_.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&no_delay),
                   sizeof no_delay) == SOCKET_ERROR ||
        ioctlsocket(socket_.get(), FIONBIO, &non_blocking) == SOCKET_ERROR) {
        // Read before close(), whose own socket calls could replace the last error.
        record_last_error();
        close();
        return false;
    }
    return true;
}

bool connection::connect()
{
    // A connected socket cannot be connected again, so it is replaced; one that is open but not
    // connected is used as it is.
    if (connected_) close();
    if (!has_socket() && !open_socket()) return false;

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(address_);
    peer.sin_port = htons(port_);
    if (::connect(socket_.get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
        connected_ = true;
        return true;
    }
    const int error = WSAGetLastError();
    // The connection is under way: the result is true while connected_ is still false.
    if (error == WSAEWOULDBLOCK) return true;
    set_error(error);
    close();
    return false;
}

void connection::close()
{
    if (!has_socket()) return;
    socket_.reset();
    connected_ = false;
    // Received bytes not yet handed out are dropped with the socket.
    held_from_ = held_to_ = 0;
}

void connection::close_when_sent()
{
    close_when_sent_ = true;
    if (!has_output()) close();
}

void connection::queue_output(buffer data)
{
    queued_bytes_ += data.size();
    send_queue_.push_back(std::move(data));
}

bool connection::replace_last_output(buffer data)
{
    if (send_queue_.empty()) return false;
    // The old size is part of the total, so taking it off first cannot go below zero.
    queued_bytes_ = queued_bytes_ - send_queue_.back().size() + data.size();
    send_queue_.back() = std::move(data);
    return true;
}

bool connection::send_now()
{
    // Not an error: the output stays queued while there is no connection.
    if (!connected_ || !has_socket()) return true;
    // A few dozen buffers per call: the platform's socket layer costs a round trip a call.
    constexpr std::size_t most_buffers = 64;
    WSABUF parts[most_buffers];
    while (has_output()) {
        std::size_t count = 0, offered = 0;
        if (send_fill_ > 0) parts[count++] = {static_cast<ULONG>(send_fill_), send_area_};
        for (auto it = send_queue_.begin(); it != send_queue_.end() && count < most_buffers; ++it)
            parts[count++] = {static_cast<ULONG>(it->size()), const_cast<char*>(it->data())};
        for (std::size_t i = 0; i < count; ++i) offered += parts[i].len;

        DWORD sent = 0;
        if (WSASend(socket_.get(), parts, static_cast<DWORD>(count), &sent, 0, nullptr, nullptr) == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) return true;
            record_last_error();
            close();
            return false;
        }
        drop_sent(sent);
        if (sent < offered) return true;  // the socket is full
    }
    if (close_when_sent_) close();
    return true;
}

void connection::drop_sent(std::size_t sent)
{
    // Takes the bytes off in sending order, area before queue; sent must not exceed what the two
    // hold. With 3 bytes in the area, buffers of 5 and 4 queued and 10 sent, the area empties, the
    // first buffer goes and the second keeps its last 2.
    const std::size_t from_area = std::min(sent, send_fill_);
    std::memmove(send_area_, send_area_ + from_area, send_fill_ - from_area);
    send_fill_ -= from_area;
    sent -= from_area;
    while (sent > 0) {
        buffer& front = send_queue_.front();
        const std::size_t taken = std::min(sent, front.size());
        queued_bytes_ -= taken;
        sent -= taken;
        if (taken == front.size()) {
            send_queue_.pop_front();
        } else {
            // Copied out first, because the bytes to keep lie inside the buffer being replaced.
            buffer rest(front.size() - taken, front.data() + taken);
            front = std::move(rest);
        }
    }
}

bool connection::has_output() const
{
    return !send_queue_.empty() || send_fill_ > 0;
}

std::uint32_t connection::local_address() const
{
    if (!has_socket()) return 0;
    sockaddr_in local{};
    int length = sizeof local;
    if (getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&local), &length) == SOCKET_ERROR) return 0;
    return ntohl(local.sin_addr.s_addr);
}

void connection::set_error(int code)
{
    last_error_code_ = code;
    last_error_text_ = socket_error_text(code);
}

void connection::record_socket_error()
{
    if (!has_socket()) return;
    int pending = 0;
    int length = sizeof pending;
    // SO_ERROR gives the error pending on this socket, such as that of a failed non-blocking
    // connect, and reading it clears it.
    if (getsockopt(socket_.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&pending), &length) == SOCKET_ERROR)
        pending = WSAGetLastError();
    set_error(pending);
}

void connection::record_last_error()
{
    set_error(WSAGetLastError());
}

bool connection::on_readable(socket_manager& manager)
{
    // What an earlier read left goes first, and the socket is not read until it
    // has gone: the bytes stay in order.
    if (has_held_input()) return manager.hand_on_held(*this);
    // Every read costs a round trip into the platform's socket layer: one takes all
    // that is waiting, up to read_size, and observers still get it piece by piece.
    if (!receive_area_) receive_area_ = std::make_unique<char[]>(read_size);
    const int n = recv(socket_.get(), receive_area_.get(), static_cast<int>(read_size), 0);
    // Zero bytes mean that the peer has ended its side, which counts as handled, not as an error.
    if (n == 0) {
        close();
        return true;
    }
    if (n == SOCKET_ERROR) {
        record_last_error();
        return false;
    }
    held_from_ = 0;
    held_to_ = static_cast<std::size_t>(n);
    // Nothing of this connection may be touched after this call: an observer may
    // have removed it.
    return manager.hand_on_received(*this);
}

bool connection::take_held_piece()
{
    if (!has_held_input()) return false;
    // With an area_size of 4, ten held bytes would come out as 4, 4 and 2.
    const std::size_t size = std::min(area_size, held_to_ - held_from_);
    received_.assign(size, receive_area_.get() + held_from_);
    held_from_ += size;
    return true;
}

void connection::split_front()
{
    buffer whole = std::move(send_queue_.front());
    send_queue_.pop_front();
    // Rounds up, and the loop pushes the last piece first so that the queue ends up in order: 10
    // bytes at a piece_size of 4 would give 3 pieces, pushed as 2, 4 and 4 bytes. queued_bytes_
    // needs no change, as the total stays the same.
    std::size_t pieces = (whole.size() + piece_size - 1) / piece_size;
    while (pieces-- > 0) {
        const std::size_t offset = pieces * piece_size;
        send_queue_.emplace_front(std::min(piece_size, whole.size() - offset), whole.data() + offset);
    }
}

bool connection::on_writable(socket_manager&)
{
    std::size_t room = area_size - send_fill_;
    while (!send_queue_.empty()) {
        if (send_queue_.front().size() > piece_size) split_front();
        const buffer& front = send_queue_.front();
        if (front.size() > room) break;
        std::memcpy(send_area_ + send_fill_, front.data(), front.size());
        send_fill_ += front.size();
        room -= front.size();
        queued_bytes_ -= front.size();
        send_queue_.pop_front();
    }

    const int n = send(socket_.get(), send_area_, static_cast<int>(send_fill_), 0);
    if (n == SOCKET_ERROR) {
        record_last_error();
        return false;
    }
    drop_sent(static_cast<std::size_t>(n));
    if (close_when_sent_ && !has_output()) close();
    return true;
}

bool connection::on_error(socket_manager&)
{
    record_socket_error();
    return false;
}
