#pragma once
// A loopback server that plays an exact script to one client and records what
// the client sends: for input no real server would send (malformed, hostile or
// oddly cut lines) and for protocol details a real server does not show.
//
//   test_support::scripted_peer peer;
//   peer.expect("USER")
//       .send_line(":irc.test 001 nick :Welcome")
//       .send("PING :x\r")                 // raw bytes, exactly as given
//       .pause(50ms)
//       .send("\n")
//       .close();
//   peer.start();
//   manager.connect_address(INADDR_LOOPBACK, peer.port());
//   ... poll until peer.done() ...
//   EXPECT_EQ(peer.received_lines()[0], "NICK nick");
//
// The peer listens on 127.0.0.1 only and serves the first client that connects
// (or, with to_every_client(), each client in turn).
// It plays its steps in order on a thread of its own; after the last step it keeps
// recording until the client closes, close() was played, or the peer is destroyed.
// A step that fails (an expect() that does not see its line within its time-out,
// a send to a client that has gone) ends the script, the recording goes on, and
// failure() says which step failed.

#include "foundation/net/socket_handle.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/patience.h"

namespace test_support {

class scripted_peer {
public:
    using milliseconds = std::chrono::milliseconds;

    scripted_peer();
    scripted_peer(const scripted_peer&) = delete;
    scripted_peer& operator=(const scripted_peer&) = delete;
    // Closes the connection and the listening socket and waits for the thread.
    ~scripted_peer();

    // Script steps, played in the order they are added (before start()).
    scripted_peer& send(std::string bytes);        // exactly these bytes
    scripted_peer& send_line(std::string line);    // the line and CR LF
    // Waits until the client has sent a line (CR LF or LF) that begins with
    // `prefix`, counting lines not matched by an earlier expect().
    scripted_peer& expect(std::string prefix, milliseconds timeout = patience);
    scripted_peer& pause(milliseconds duration);
    scripted_peer& close();                         // closes the connection
    // Plays the script to every client that connects, one after the other, in
    // place of the first one only; the listening socket stays open.
    scripted_peer& to_every_client();

    // Starts accepting and playing. The port is listening from construction.
    void start();

    std::uint16_t port() const { return port_; }
    bool listening() const { return listener_.valid(); }

    // Whether the client has connected / the script has been played to its end.
    bool connected() const;
    // The clients accepted so far.
    int clients() const;
    bool done() const;
    // The client closed its side of the connection.
    bool client_closed() const;
    // Blocks until the script is done; false on time-out.
    bool wait_done(milliseconds timeout = patience) const;

    // Everything the client sent, as raw bytes and as complete lines (without CR LF).
    std::string received() const;
    std::vector<std::string> received_lines() const;
    // Empty while nothing went wrong.
    std::string failure() const;

private:
    struct step {
        enum kind { send_bytes, expect_line, wait, close_connection } what;
        std::string text;
        milliseconds duration{0};
    };

    void play();
    // Plays the script to one client and records until it leaves; false when
    // the peer is being destroyed.
    bool serve(SOCKET client);
    bool play_step(const step& s, SOCKET client, std::size_t& next_line);
    // Reads what is available within `timeout` into the record; false when the client closed.
    bool read_some(SOCKET client, milliseconds timeout);
    void set_failure(std::string text);

    winsock_session winsock_;
    socket_handle listener_;
    std::uint16_t port_ = 0;
    std::vector<step> script_;
    std::thread thread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool every_client_ = false;
    bool stopping_ = false;
    bool connected_ = false;
    int clients_ = 0;
    bool done_ = false;
    bool client_closed_ = false;
    std::string received_;
    std::vector<std::string> lines_;
    std::string partial_line_;
    std::string failure_;
};

}  // namespace test_support
