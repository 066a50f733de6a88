// The TCP layer against a real IRC server, and the server fixture itself.

#include "foundation/net/socket_manager.h"
#include "socket_event_log.h"
#include "support/loopback.h"
#include "support/ngircd_server.h"
#include "support/poll_until.h"

#include <gtest/gtest.h>

#include <string>

using test_support::ngircd_server;
using test_support::poll_until;

namespace {

TEST(Ngircd, RegistersThroughTheSocketManager)
{
    ngircd_server server;
    ASSERT_TRUE(server.start()) << server.failure();

    socket_manager manager;
    socket_event_log log(manager);
    connection* c = manager.connect_host(server.host(), server.port());
    ASSERT_NE(c, nullptr) << manager.last_error_text();
    c->queue_output(buffer("NICK qmtester\r\nUSER qm 0 * :Quillmere test\r\n"));

    const std::string welcome = ":" + server.config().server_name + " 001 qmtester ";
    ASSERT_TRUE(poll_until(manager, [&] { return log.received_from(c).find(welcome) != std::string::npos; }))
        << log.received_from(c);
    // What later suites rely on. The 005 lines may span several reads: wait for the
    // end of the MOTD (or its absence), which the server sends after all of them.
    ASSERT_TRUE(poll_until(manager, [&] {
        const std::string text = log.received_from(c);
        return text.find(" 376 ") != std::string::npos || text.find(" 422 ") != std::string::npos;
    }));
    const std::string text = log.received_from(c);
    EXPECT_NE(text.find("CASEMAPPING=ascii"), std::string::npos) << text;
    EXPECT_NE(text.find("PREFIX=(qaohv)~&@%+"), std::string::npos) << text;
    EXPECT_NE(text.find("NICKLEN=9"), std::string::npos) << text;

    c->queue_output(buffer("QUIT :done\r\n"));
    EXPECT_TRUE(poll_until(manager, [&] { return log.has(socket_event::closed, c); }));
}

TEST(Ngircd, StopKillsTheServer)
{
    ngircd_server server;
    ASSERT_TRUE(server.start()) << server.failure();
    const std::uint16_t port = server.port();
    EXPECT_TRUE(test_support::connect_loopback(port).valid());

    server.stop();
    EXPECT_FALSE(server.running());
    EXPECT_FALSE(test_support::connect_loopback(port).valid());
    server.stop();  // a second stop does nothing
}

}  // namespace
