#pragma once
// Host-name lookups on worker threads, collected by the socket manager's poll.

#include "foundation/net/worker_thread.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

class connection;

// Resolves one host name for a connection waiting for its address.
class host_lookup : public worker_thread {
public:
    static constexpr std::uint32_t unresolved = 0xFFFFFFFF;

    // `stack_size` 0 gives the default stack.
    host_lookup(connection* target, const std::string& host, std::size_t stack_size = 0);
    // Abandons a lookup that is still running; its thread never reaches this object.
    ~host_lookup() override;

    // True once the result can be read: the name was resolved or not, or the
    // thread could not start (the result is then unresolved with the system's error).
    bool done() const;

    connection* target() const { return target_; }
    const std::string& host() const { return host_; }
    // The address in host byte order; `unresolved` until done and when the lookup failed.
    std::uint32_t address() const;
    // The resolver's error code, 0 when none.
    int error() const;

protected:
    bool request_stop() override { return false; }

private:
    // What the thread sees: its own copy of the name and its own result.
    struct resolution : shared_part {
        explicit resolution(std::string name) : host(std::move(name)) {}
        void run() override;

        const std::string host;
        std::uint32_t address = unresolved;
        int error = 0;
    };

    const resolution* result() const;

    connection* target_;
    std::string host_;
};

// The pending lookups of the socket manager, oldest first.
class host_lookup_list {
public:
    struct finished_lookup {
        connection* target = nullptr;
        std::string host;
        std::uint32_t address = host_lookup::unresolved;
        int error = 0;
    };

    host_lookup_list() = default;
    host_lookup_list(const host_lookup_list&) = delete;
    host_lookup_list& operator=(const host_lookup_list&) = delete;
    // Abandons every lookup still running.
    ~host_lookup_list();

    void start(connection* target, const std::string& host);
    bool has_finished() const;
    // Takes out the oldest finished lookup; false when none has finished.
    bool take_finished(finished_lookup& out);
    // Stops and drops every lookup for `target`.
    void cancel(connection* target);
    std::size_t size() const { return jobs_.size(); }

private:
    std::list<host_lookup> jobs_;
};
