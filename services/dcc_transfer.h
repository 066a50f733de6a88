#pragma once
// One DCC SEND transfer: an offer listening for its peer, a send streaming a file
// over the connection the offer accepted, or a receive fetching an offered file.
// File bytes go one way; the receiver answers every block it reads with its
// running total, 4 bytes big-endian. A transfer reports its end to its manager,
// which removes it. An offer nobody takes ends after offer_timeout; a send or a
// receive whose peer stops moving it on ends after its silence limit, so a
// peer that neither answers nor hangs up cannot hold it open for ever.
//
// A send runs ahead of the acknowledgements by a bounded window instead of
// waiting for each chunk's: a total acknowledges everything before it, so the
// peer sees the same stream and the same totals, and the transfer is no longer
// one round trip through both programs' polls per 1,024 bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/net/socket_observer.h"
#include "foundation/observable.h"
#include "foundation/timer.h"
#include "services/transfer_file.h"

class dcc_manager;
class dcc_transfer;
class socket_manager;

enum class dcc_transfer_kind : int { offer = 0, send = 1, receive = 2 };

// Why a transfer ended.
enum class dcc_transfer_end : int {
    running = 0,
    complete,       // a receive has every byte in place, a send has every byte acknowledged
    cancelled,      // closed by its user or its manager
    timed_out,      // an offer nobody took
    network_error,  // see error_code() and error_text()
    peer_left,      // the peer closed the connection before the end
    cannot_read,    // the file to send could not be read
    cannot_write,   // the partial file of a download could not be written
    cannot_place,   // the whole download could not take the chosen file's name
    peer_silent,    // no data (receive) or acknowledgement (send) came for silence_limit()
};

// What a download may replace, each only as the user agreed to it.
struct dcc_replacing {
    bool partial_file = false;  // a "<path>.part" left by an earlier download
    bool final_file = false;    // a file of the chosen name, once the download is whole
};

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
    // The most a send has on the way unacknowledged.
    static constexpr std::uint32_t send_window = 1024 * 1024;
    // A send reads its file in blocks of this size, and refills its window only
    // when a block fits or the rest of the file does: every refill opens the file.
    static constexpr std::uint32_t read_block = 64 * 1024;
    // Acknowledgements waiting for a sender that does not read them: past this many
    // bytes the newest takes the place of the last one queued.
    static constexpr std::size_t acknowledgement_backlog = 4096;

    // A send or receive takes the manager's silence limit at construction.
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
    // Send: measures the file (UTF-8 path) and sends the first window of it.
    void start_sending(const std::string& path);
    // Receive, before connecting: creates the partial file of the chosen file
    // (UTF-8 path) and holds it for the whole download. False when it exists and
    // may not be replaced, or cannot be created, or another download holds it.
    bool open_partial_file(const std::string& path, dcc_replacing replacing);
    // Receive that never started: closes and removes the partial file it created.
    void drop_partial_file();
    // Receive: the chosen file (UTF-8 path) and the announced size. The data goes to
    // partial_path() and takes the chosen file's place once all of it has arrived.
    void set_file(const std::string& path, std::uint32_t size);
    // Ends the transfer as cancelled: the connection closes, the observers hear
    // `closed` and the manager removes the transfer. Safe from inside any
    // notification, more than once.
    void close();

    dcc_transfer_kind kind() const { return kind_; }
    const std::string& path() const { return path_; }
    std::string partial_path() const { return path_ + ".part"; }
    std::uint32_t size() const { return size_; }
    // Send: bytes the receiver acknowledged; receive: bytes written. Equal to
    // size() at the end only when the transfer is whole.
    std::uint32_t bytes_done() const { return bytes_done_; }
    // Send: bytes handed to the connection, at most send_window ahead of bytes_done().
    std::uint32_t bytes_sent() const { return bytes_sent_; }
    // Milliseconds a send or receive waits for its peer to move it on before it
    // ends as peer_silent.
    std::uint32_t silence_limit() const { return silence_limit_; }
    // An offer's listening port; the sender's port for a receive.
    std::uint16_t port() const { return port_; }
    int error_code() const { return error_code_; }
    const std::string& error_text() const { return error_text_; }
    // Once closed, nothing more happens to the transfer.
    bool finished() const { return finished_; }
    // Why it ended; `running` until then. Set before observers hear `closed`.
    dcc_transfer_end end_reason() const { return end_reason_; }
    bool uses(const connection* c) const { return c && c == connection_; }

    void notify_observer(dcc_transfer_observer* o, int event, std::uintptr_t first, std::uintptr_t second) override;

    // socket_observer: only this transfer's connection counts.
    void added(connection*, bool) override {}
    void closed(connection* c) override;
    void connected(connection* c) override;
    void received(connection* c, buffer* data) override;

    // The offer's time-out, or the silence of a send's or receive's peer.
    void on_timer() override;

private:
    // How the connection goes at the end.
    enum class letting_go {
        close,  // at once
        flush,  // once what is queued has gone out
        gone,   // the socket manager is removing it
    };

    void finish(dcc_transfer_end reason, letting_go how = letting_go::close);
    // Starts the time-out on the peer's silence; every step forward starts it again.
    void watch_for_silence();
    // Fills the window from the file and hands the connection all it takes now.
    void send_ahead();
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
    std::uint32_t bytes_sent_ = 0;
    std::uint16_t port_ = 0;
    std::uint32_t silence_limit_;
    std::array<unsigned char, 4> ack_{};
    int ack_fill_ = 0;
    int error_code_ = 0;
    std::string error_text_;
    bool finished_ = false;
    dcc_transfer_end end_reason_ = dcc_transfer_end::running;
    partial_file partial_;
    bool replace_final_ = false;
};
