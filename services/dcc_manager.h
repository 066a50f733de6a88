#pragma once
// The client's side of DCC SEND: offers a local file to a user through an IRC
// session and streams it to the first peer that connects; accepts an offered
// file by connecting to the sender. Owns every transfer and tells its observers
// when one is added, fails and goes away.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/net/socket_observer.h"
#include "foundation/observable.h"
#include "services/dcc_transfer.h"

class client_core_services;
class session;
class socket_manager;
class timer_list;

class dcc_manager_observer {
public:
    // A transfer was created and its socket opened.
    virtual void transfer_added(dcc_transfer& t) = 0;
    // The transfer is about to be destroyed; still readable during the call.
    virtual void transfer_removed(dcc_transfer& t) = 0;
    // The transfer's connection ended with a network error; `transfer_removed` follows.
    virtual void transfer_failed(dcc_transfer& t, const std::string& text) = 0;

protected:
    ~dcc_manager_observer() = default;
};

// What stands in the way of a download to a chosen path.
enum class dcc_download_conflict {
    none,
    running,       // another download saves to it, or holds its partial file
    partial_file,  // "<path>.part" of an earlier download
    final_file,    // a file of that name
};

class dcc_manager final : public observable<dcc_manager_observer>, public socket_observer {
public:
    enum event : int { transfer_added_event = 0, transfer_removed_event = 1, transfer_failed_event = 2 };
    static constexpr std::uint16_t default_base_port = 4200;
    // Milliseconds a send or receive waits for its peer before it ends.
    static constexpr std::uint32_t default_silence_limit = 120000;
    // Files of this size or more cannot be announced.
    static constexpr std::uint64_t size_limit = std::uint64_t{1} << 32;

    dcc_manager(client_core_services& core, socket_manager& sockets, timer_list& timers);
    dcc_manager(const dcc_manager&) = delete;
    dcc_manager& operator=(const dcc_manager&) = delete;
    // Removes every transfer left, with `transfer_removed` for each.
    ~dcc_manager();

    std::uint16_t base_port() const { return base_port_; }
    void set_base_port(std::uint16_t port) { base_port_ = port; }
    // For the transfers created from now on.
    std::uint32_t silence_limit() const { return silence_limit_; }
    void set_silence_limit(std::uint32_t milliseconds) { silence_limit_ = milliseconds; }

    // Offers the file at `path` (the program's narrow encoding, UTF-8) to `nick`
    // on the session under `name` (ANSI code page, as the peer reads it), and
    // listens for the peer. False, with nothing created, when the name
    // is empty or holds a blank, a slash or a control character, the nick is
    // unusable, the session has no server connection, the file cannot be read or
    // holds 4 GiB or more, or no port could be opened.
    bool send_file(session& s, const std::string& nick, const std::string& path, const std::string& name);
    // Connects to an offer and writes what arrives to `path` (UTF-8), through its
    // partial file "<path>.part". False, with nothing created or replaced, when
    // the path is not a full path whose names are all plain file names (so one
    // with a "..", a stream or a device is refused), another download saves to
    // it, its partial file or the file itself exists and `replacing` does not
    // allow it, the partial file cannot be created or no connection could be started.
    bool receive_file(std::uint32_t address, std::uint16_t port, const std::string& path, std::uint32_t size,
                      dcc_replacing replacing = {});
    // The first thing that stands in the way of a download to `path`, in the order
    // of the enumeration.
    dcc_download_conflict download_conflict(const std::string& path) const;
    // `path` numbered " (2)", " (3)" and so on before its extension: the first
    // that nothing stands in the way of; empty when there is none.
    std::string free_download_path(const std::string& path) const;

    // Called by a closing transfer: reports it and removes it.
    void transfer_finished(dcc_transfer& t);

    const std::list<std::unique_ptr<dcc_transfer>>& transfers() const { return transfers_; }

    void notify_observer(dcc_manager_observer* o, int event, std::uintptr_t first, std::uintptr_t second) override;

    // socket_observer: accepts the peer of an offer.
    void added(connection* c, bool is_listener) override;
    void closed(connection*) override {}
    void connected(connection*) override {}
    void received(connection*, buffer*) override {}

    // Held by every call that may end a transfer. Transfers removed meanwhile are
    // destroyed when the last hold goes, so none is freed under a call of its own.
    class hold {
    public:
        explicit hold(dcc_manager& manager) : manager_(manager) { ++manager_.holds_; }
        hold(const hold&) = delete;
        hold& operator=(const hold&) = delete;
        ~hold();

    private:
        dcc_manager& manager_;
    };

private:
    struct pending_offer {
        std::uint16_t port;
        std::string path;  // UTF-8
    };

    dcc_transfer& create(dcc_transfer_kind kind);
    // Takes a transfer that never started back out, telling nobody.
    void discard(dcc_transfer& t);
    std::uint16_t choose_port();
    bool is_downloading_to(const std::string& path) const;
    std::unique_ptr<dcc_transfer> unlink(dcc_transfer& t);
    void announce(int event, dcc_transfer& t, const std::string* text = nullptr);

    client_core_services& core_;
    socket_manager& sockets_;
    timer_list& timers_;
    std::uint16_t base_port_ = default_base_port;
    std::uint32_t silence_limit_ = default_silence_limit;
    std::list<std::unique_ptr<dcc_transfer>> transfers_;
    std::vector<pending_offer> pending_offers_;
    std::uint16_t port_counter_ = 0;
    bool port_chosen_ = false;
    int holds_ = 0;
    std::vector<std::unique_ptr<dcc_transfer>> removed_;
};
