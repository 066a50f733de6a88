/*
 * Plays a list of steps against loopback clients on a worker thread, while the test thread asks
 * what has happened so far. The builder calls fill script_ without a lock, so they must all come
 * before start(). From then on play() accepts a client, serve() walks the script for it, and
 * play_step() carries out one step. Incoming bytes enter through read_some() alone, which also
 * cuts them into the lines that expect steps match. Results are shared under mutex_, and changed_
 * wakes wait_done().
 */
#include "support/scripted_peer.h"

#include "support/loopback.h"

namespace test_support {

namespace {

using namespace std::chrono_literals;

// How often the thread looks whether the peer is being destroyed.
constexpr auto slice = 20ms;

}  // namespace

scripted_peer::scripted_peer()
{
    // A failed listen does not throw: it is kept for failure(), and start() then launches no
    // thread because it needs a listener.
    listener_ = listen_loopback(port_, 1);
    if (!listener_) failure_ = "cannot listen on 127.0.0.1";
}

scripted_peer::~scripted_peer()
{
    {
        const std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    // The lock must be released before the join, since the thread takes the same mutex to see
    // stopping_ and would otherwise never end.
    if (thread_.joinable()) thread_.join();
}

scripted_peer& scripted_peer::send(std::string bytes)
{
    script_.push_back({step::send_bytes, std::move(bytes)});
    return *this;
}

scripted_peer& scripted_peer::send_line(std::string line)
{
    return send(std::move(line) + "\r\n");
}

scripted_peer& scripted_peer::expect(std::string prefix, milliseconds timeout)
{
    script_.push_back({step::expect_line, std::move(prefix), timeout});
    return *this;
}

scripted_peer& scripted_peer::pause(milliseconds duration)
{
    script_.push_back({step::wait, {}, duration});
    return *this;
}

scripted_peer& scripted_peer::close()
{
    script_.push_back({step::close_connection, {}});
    return *this;
}

scripted_peer& scripted_peer::to_every_client()
{
    every_client_ = true;
    return *this;
}

void scripted_peer::start()
{
    if (!thread_.joinable() && listener_) thread_ = std::thread([this] { play(); });
}

bool scripted_peer::connected() const
{
    const std::lock_guard guard(mutex_);
    return connected_;
}

int scripted_peer::clients() const
{
    const std::lock_guard guard(mutex_);
    return clients_;
}

bool scripted_peer::done() const
{
    const std::lock_guard guard(mutex_);
    return done_;
}

bool scripted_peer::client_closed() const
{
    const std::lock_guard guard(mutex_);
    return client_closed_;
}

bool scripted_peer::wait_done(milliseconds timeout) const
{
    std::unique_lock guard(mutex_);
    return changed_.wait_for(guard, timeout, [this] { return done_; });
}

std::string scripted_peer::received() const
{
    const std::lock_guard guard(mutex_);
    return received_;
}

std::vector<std::string> scripted_peer::received_lines() const
{
    const std::lock_guard guard(mutex_);
    return lines_;
}

std::string scripted_peer::failure() const
{
    const std::lock_guard guard(mutex_);
    return failure_;
}

void scripted_peer::set_failure(std::string text)
{
    const std::lock_guard guard(mutex_);
    if (failure_.empty()) failure_ = std::move(text);
}

void scripted_peer::play()
{
    for (;;) {
        socket_handle client;
        while (!client) {
            {
                const std::lock_guard guard(mutex_);
                if (stopping_) return;
            }
            client = accept_within(listener_.get(), slice);
        }
        // From here on listening() is false, although the peer is still serving.
        if (!every_client_) listener_.reset();  // one client only
        {
            const std::lock_guard guard(mutex_);
            connected_ = true;
            ++clients_;
            client_closed_ = false;
            // An unfinished line of the previous client must not run into the first line of this
            // one. received_ and lines_ are kept and grow from client to client.
            partial_line_.clear();
        }
        if (!serve(client.get()) || !every_client_) return;
    }
}

bool scripted_peer::serve(SOCKET client)
{
    std::size_t next_line = 0;
    {
        const std::lock_guard guard(mutex_);
        // Starting behind the lines already recorded keeps an expect step from matching what an
        // earlier client sent.
        next_line = lines_.size();
    }
    bool open = true;
    for (std::size_t i = 0; i < script_.size(); ++i) {
        const step& s = script_[i];
        if (s.what == step::close_connection) {
            open = false;
            break;
        }
        if (!play_step(s, client, next_line)) {
            set_failure("step " + std::to_string(i + 1) + " (" + (s.text.empty() ? "pause" : s.text) + ") failed");
            break;
        }
    }
    {
        const std::lock_guard guard(mutex_);
        // Set after a failed step too, so wait_done() returning true does not mean success;
        // failure() tells the two apart.
        done_ = true;
    }
    changed_.notify_all();

    // Keep recording until the client leaves or the peer is destroyed.
    while (open && read_some(client, slice)) {
        const std::lock_guard guard(mutex_);
        if (stopping_) return false;
    }
    const std::lock_guard guard(mutex_);
    return !stopping_;
}

bool scripted_peer::play_step(const step& s, SOCKET client, std::size_t& next_line)
{
    using clock = std::chrono::steady_clock;
    switch (s.what) {
    case step::send_bytes:
        return send_all(client, s.text);
    case step::wait: {
        const auto until = clock::now() + s.duration;
        for (auto now = clock::now(); now < until; now = clock::now()) {
            // A pause goes on recording. With nothing arriving, 50 ms is waited in slices of 20,
            // 20 and at most 10 ms.
            const auto left = std::chrono::duration_cast<milliseconds>(until - now);
            if (!read_some(client, std::min<milliseconds>(slice, left))) return true;  // the client left
            const std::lock_guard guard(mutex_);
            if (stopping_) return false;
        }
        return true;
    }
    case step::expect_line: {
        const auto until = clock::now() + s.duration;
        for (;;) {
            {
                const std::lock_guard guard(mutex_);
                // Lines passed over are used up: after NICK and USER, expecting USER consumes
                // both. Recorded lines are looked at before the closed flag and the deadline, so a
                // line sent just before the client left still counts.
                while (next_line < lines_.size()) {
                    if (lines_[next_line++].rfind(s.text, 0) == 0) return true;
                }
                if (stopping_ || client_closed_) return false;
            }
            if (clock::now() >= until) return false;
            read_some(client, slice);
        }
    }
    case step::close_connection:
        break;
    }
    return false;
}

bool scripted_peer::read_some(SOCKET client, milliseconds timeout)
{
    // Silence within the time-out is not a closed connection, hence true.
    if (!wait_readable(client, timeout)) return true;
    char chunk[4096];
    const int n = recv(client, chunk, sizeof chunk, 0);
    const std::lock_guard guard(mutex_);
    if (n <= 0) {
        client_closed_ = true;
        changed_.notify_all();
        return false;
    }
    received_.append(chunk, static_cast<std::size_t>(n));
    partial_line_.append(chunk, static_cast<std::size_t>(n));
    // One read may hold several lines or part of one: "NICK a\r\nUS" records "NICK a" and leaves
    // "US" for the next read.
    for (auto end = partial_line_.find('\n'); end != std::string::npos; end = partial_line_.find('\n')) {
        std::string line = partial_line_.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(std::move(line));
        partial_line_.erase(0, end + 1);
    }
    changed_.notify_all();
    return true;
}

}  // namespace test_support
