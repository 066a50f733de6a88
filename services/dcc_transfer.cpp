/*
 * Moves a file's bytes over one connection, in either direction, driven by notifications from the
 * socket manager and the timer. A send loops between send_ahead and take_acknowledgement until the
 * acknowledged count reaches the size; a receive goes from receive_block to complete_receive,
 * which puts the partial file in its final place. Every end passes through finish, which takes
 * effect once and then tells the manager. Since that may remove the transfer, the notification
 * handlers take a dcc_manager::hold before anything that can finish it. For a receive,
 * open_partial_file and set_file must both have run before the connection comes up.
 */
#include "services/dcc_transfer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/net/buffer.h"
#include "foundation/net/connection.h"
#include "foundation/net/socket_manager.h"
#include "services/dcc_manager.h"
#include "services/transfer_file.h"

namespace {

// The first byte is the highest: 00 01 00 00 gives 65536.
std::uint32_t read_big_endian(const std::array<unsigned char, 4>& bytes)
{
    // Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would be
    // shifted into the sign bit.
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

}  // namespace

// The timer begins with the offer's time-out; watch_for_silence replaces it for sends and
// receives. The silence limit is copied, so a later change in the manager leaves this transfer
// alone.
dcc_transfer::dcc_transfer(dcc_transfer_kind kind, dcc_manager& manager, socket_manager& sockets, timer_list& timers)
    : timer(timers, offer_timeout), kind_(kind), manager_(manager), sockets_(sockets),
      silence_limit_(manager.silence_limit())
{
    sockets_.add_observer(this);
}

dcc_transfer::~dcc_transfer()
{
    // Unsubscribed first, so closing the connection below cannot call back into an object being
    // destroyed. For a transfer that has already ended, finish does nothing.
    sockets_.remove_observer(this);
    finish(dcc_transfer_end::cancelled);
}

void dcc_transfer::notify_observer(dcc_transfer_observer* o, int event, std::uintptr_t, std::uintptr_t)
{
    switch (event) {
    case started_event: o->started(*this); break;
    case closed_event: o->closed(*this); break;
    default: break;
    }
}

bool dcc_transfer::listen(std::uint16_t port)
{
    connection* listening = sockets_.listen_port(port);
    if (!listening) return false;
    connection_ = listening;
    port_ = listening->port();
    restart();
    list().add(this);
    return true;
}

bool dcc_transfer::connect(std::uint32_t address, std::uint16_t port)
{
    connection_ = sockets_.connect_address(address, port);
    port_ = port;
    if (!connection_) return false;
    // A sender that never answers counts as silent from the start.
    watch_for_silence();
    return true;
}

void dcc_transfer::adopt(connection& accepted)
{
    connection_ = &accepted;
    watch_for_silence();
}

void dcc_transfer::watch_for_silence()
{
    // Replaces the offer time-out set at construction; restart then counts the new interval from
    // now.
    set_interval(silence_limit_);
    restart();
    list().add(this);
}

void dcc_transfer::start_sending(const std::string& path)
{
    if (finished_) return;
    const dcc_manager::hold busy(manager_);
    path_ = path;
    const auto length = transfer_file_length(path);
    // Checked before the narrowing below: a length of exactly 4 GiB would become 0 there and pass
    // for an empty file already sent.
    if (!length || *length >= dcc_manager::size_limit) {
        finish(dcc_transfer_end::cannot_read);
        return;
    }
    size_ = static_cast<std::uint32_t>(*length);
    notify_observers(started_event);
    // An observer may have closed the transfer while hearing of the start, which leaves
    // connection_ null.
    if (!finished_) send_ahead();
}

bool dcc_transfer::open_partial_file(const std::string& path, dcc_replacing replacing)
{
    // Set before the create call, because partial_path() is built from it.
    path_ = path;
    replace_final_ = replacing.final_file;
    return partial_.create(partial_path(), replacing.partial_file);
}

void dcc_transfer::drop_partial_file()
{
    // A partial file this transfer does not have open is left alone, so a refused create never
    // costs the user an earlier download.
    if (partial_.is_open() && partial_.close()) remove_transfer_file(partial_path());
}

void dcc_transfer::set_file(const std::string& path, std::uint32_t size)
{
    if (finished_) return;
    const dcc_manager::hold busy(manager_);
    path_ = path;
    size_ = size;
    notify_observers(started_event);
    // An empty file is whole as soon as the peer is there.
    if (!finished_ && size_ == 0 && connection_ && connection_->is_connected()) complete_receive(0);
}

void dcc_transfer::close()
{
    const dcc_manager::hold busy(manager_);
    finish(dcc_transfer_end::cancelled);
}

void dcc_transfer::finish(dcc_transfer_end reason, letting_go how)
{
    if (finished_) return;
    // Set before anything is closed or announced, so a nested close() from an observer returns at
    // once.
    finished_ = true;
    end_reason_ = reason;
    list().remove(this);
    // What arrived stays in the partial file.
    partial_.close();
    if (connection_) {
        // connection_ is cleared before the close, so a closed notification for this connection no
        // longer matches and is ignored.
        connection* c = std::exchange(connection_, nullptr);
        if (how == letting_go::flush)
            c->close_when_sent();
        else if (how == letting_go::close)
            c->close();
        // Observers hear this only if there was a connection; the manager is told in either case,
        // and last, as it takes the transfer out.
        notify_observers(closed_event);
    }
    manager_.transfer_finished(*this);
}

void dcc_transfer::closed(connection* c)
{
    if (!c || c != connection_) return;
    const dcc_manager::hold busy(manager_);
    if (c->last_error_code() != 0) {
        error_code_ = c->last_error_code();
        error_text_ = c->last_error_text();
    }
    // An error outranks the kind. Without one, a receive cut off at 500 of 1000 bytes ends as
    // peer_left, with bytes_done_ still 500.
    const dcc_transfer_end reason = error_code_ != 0                    ? dcc_transfer_end::network_error
                                    : kind_ == dcc_transfer_kind::offer ? dcc_transfer_end::cancelled
                                                                        : dcc_transfer_end::peer_left;
    finish(reason, letting_go::gone);
}

void dcc_transfer::connected(connection* c)
{
    if (!c || c != connection_ || kind_ != dcc_transfer_kind::receive) return;
    const dcc_manager::hold busy(manager_);
    // An empty file brings no data, so received() would never end it. size_ is also 0 until
    // set_file has run, hence the order of those calls.
    if (size_ == 0 && !path_.empty()) complete_receive(0);
}

void dcc_transfer::received(connection* c, buffer* data)
{
    if (!c || c != connection_ || !data) return;
    const dcc_manager::hold busy(manager_);
    if (kind_ == dcc_transfer_kind::send)
        take_acknowledgement(*data);
    else if (kind_ == dcc_transfer_kind::receive)
        receive_block(*data);
}

void dcc_transfer::on_timer()
{
    const dcc_manager::hold busy(manager_);
    finish(kind_ == dcc_transfer_kind::offer ? dcc_transfer_end::timed_out : dcc_transfer_end::peer_silent);
}

void dcc_transfer::send_ahead()
{
    // For an empty file both counts are 0, so the send completes without reading anything.
    if (bytes_done_ == size_) {  // everything sent and acknowledged, or nothing to send
        finish(dcc_transfer_end::complete);
        return;
    }
    // Cannot wrap, since take_acknowledgement accepts no total above bytes_sent_. With a full
    // window and 65536 bytes newly acknowledged, room is 65536 and one block is read; with 1024
    // acknowledged, the refill waits unless 1024 bytes or fewer are left.
    std::uint32_t room = send_window - (bytes_sent_ - bytes_done_);
    std::uint32_t left = size_ - bytes_sent_;
    if (left > 0 && (room >= read_block || room >= left)) {
        // A file of 200000 bytes becomes three blocks of 65536 and one of 3392, filled by a single
        // read.
        std::vector<buffer> blocks;
        while (left > 0 && room > 0) {
            const std::uint32_t n = std::min({room, left, read_block});
            blocks.emplace_back(n);
            room -= n;
            left -= n;
        }
        if (!read_transfer_file(path_, bytes_sent_, blocks)) {
            finish(dcc_transfer_end::cannot_read);
            return;
        }
        for (buffer& block : blocks) {
            // The size is taken before the block is moved from.
            bytes_sent_ += static_cast<std::uint32_t>(block.size());
            connection_->queue_output(std::move(block));
        }
    }
    // A failed socket is closed by now; its end arrives from the socket manager.
    connection_->send_now();
}

void dcc_transfer::take_acknowledgement(const buffer& data)
{
    // Every total that completes in the block counts when it lies between what
    // was acknowledged and what was sent; one cut at the block's end waits for its
    // other bytes.
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The position survives between calls: 00 01 at the end of one block and 00 00 at the
        // start of the next still make 65536.
        ack_[static_cast<std::size_t>(ack_fill_)] = static_cast<unsigned char>(data.data()[i]);
        ack_fill_ = (ack_fill_ + 1) % 4;
        if (ack_fill_ != 0) continue;
        const std::uint32_t total = read_big_endian(ack_);
        // Repeated or older totals fail this test and so do not restart the silence timer.
        if (total > bytes_done_ && total <= bytes_sent_) {
            bytes_done_ = total;
            restart();
        }
    }
    send_ahead();
}

void dcc_transfer::receive_block(const buffer& data)
{
    if (data.size() > 0) restart();
    // Whatever a peer sends past the announced size is dropped.
    const std::size_t take = std::min<std::size_t>(data.size(), size_ - bytes_done_);
    // With 100 bytes missing and 150 arriving, 100 are written and the transfer completes.
    if (take > 0 && !partial_.append(data.view().substr(0, take))) {
        finish(dcc_transfer_end::cannot_write);
        return;
    }
    const auto total = static_cast<std::uint32_t>(bytes_done_ + take);
    if (total == size_) {
        complete_receive(total);
        return;
    }
    bytes_done_ = total;
    acknowledge(total);
}

void dcc_transfer::complete_receive(std::uint32_t total)
{
    // Should the file not take the data, the count stays short, so nobody takes
    // the transfer for complete, and the sender gets no last acknowledgement.
    if (!partial_.close()) {
        finish(dcc_transfer_end::cannot_write);
        return;
    }
    // On failure the whole download stays under its partial name.
    if (!move_transfer_file(partial_path(), path_, replace_final_)) {
        finish(dcc_transfer_end::cannot_place);
        return;
    }
    bytes_done_ = total;
    if (total > 0) acknowledge(total);
    // The acknowledgement was only just queued; closing at once could lose it.
    finish(dcc_transfer_end::complete, letting_go::flush);
}

void dcc_transfer::acknowledge(std::uint32_t total)
{
    // A total of 66000 goes out as 00 01 01 D0.
    const char bytes[4] = {static_cast<char>(total >> 24), static_cast<char>(total >> 16),
                           static_cast<char>(total >> 8), static_cast<char>(total)};
    // Totals supersede each other: for a sender that does not read them, the newest
    // takes the place of the last one waiting instead of queueing without end.
    if (connection_->queued_output() >= acknowledgement_backlog &&
        connection_->replace_last_output(buffer(sizeof bytes, bytes)))
        return;
    // Reached while the backlog is small, or when the last queued block could not be replaced.
    connection_->queue_output(buffer(sizeof bytes, bytes));
}
