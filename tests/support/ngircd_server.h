#pragma once
// A real IRC server (ngircd) on 127.0.0.1 for integration tests.
//
//   test_support::ngircd_server server;
//   ASSERT_TRUE(server.start()) << server.failure();
//   manager.connect_host(server.host(), server.port());
//
// The server listens on a free port of 127.0.0.1 only, with no DNS, ident or PAM
// lookups and no command penalties. It announces CASEMAPPING=ascii and
// PREFIX=(qaohv)~&@%+, and takes nicknames of at most 9 characters. It is stopped
// (killed, and waited for) by stop() or the destructor; should the test process die
// first, ngircd is killed all the same.

#include "foundation/net/socket_handle.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace test_support {

struct ngircd_config {
    std::string server_name = "irc.quillmere.test";
    std::string motd = "Quillmere test server";
    std::string oper_name = "testoper";
    std::string oper_password = "testpass";
    int max_nick_length = 9;
    // Raw lines added to the [Global], [Limits] and [Options] sections.
    std::string extra_global;
    std::string extra_limits;
    std::string extra_options;
};

class ngircd_server {
public:
    ngircd_server();
    explicit ngircd_server(ngircd_config config);
    ngircd_server(const ngircd_server&) = delete;
    ngircd_server& operator=(const ngircd_server&) = delete;
    ~ngircd_server();

    // Writes the configuration, starts ngircd and waits until its port accepts
    // connections. False, with the reason in failure(), when it does not come up.
    bool start();
    // Kills ngircd and waits until it is gone; safe to call more than once.
    void stop();
    // Starts ngircd again, on the port it had, with this configuration: the same
    // server back after an outage, or another one in its place.
    bool restart(ngircd_config config);

    bool running() const { return control_.valid(); }
    const char* host() const { return "127.0.0.1"; }
    std::uint16_t port() const { return port_; }
    const ngircd_config& config() const { return config_; }
    const std::string& failure() const { return failure_; }
    // What ngircd has written to its log so far.
    std::string log() const;

private:
    bool fail(std::string reason);
    bool write_config() const;
    bool start_on_port();
    bool launch(std::uint16_t control_port);
    bool wait_until_accepting();
    void remove_folder();

    winsock_session winsock_;
    ngircd_config config_;
    std::filesystem::path folder_;
    std::uint16_t port_ = 0;
    socket_handle control_;  // to the launcher; ngircd runs while it is open
    std::string failure_;
};

}  // namespace test_support
