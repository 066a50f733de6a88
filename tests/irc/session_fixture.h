#pragma once
// A session on the fake link, a few steps from its start.

#include <gtest/gtest.h>

#include <string>

#include "engine_harness.h"

namespace engine_test {

class session_fixture : public ::testing::Test {
protected:
    session& open(const identity& id, const std::string& password = {})
    {
        EXPECT_TRUE(core.manager.connect(main_server, id, password));
        return *core.manager.sessions().back();
    }
    session& open() { return open(ann); }

    fake_connection& wire(const session& s) { return core.fake.of(s.server_connection()); }

    void receive(session& s, const std::string& bytes) { core.fake.receive(s.server_connection(), bytes); }

    // Connected and welcomed under the identity's nick.
    session& open_registered()
    {
        session& s = open();
        core.fake.establish(s.server_connection());
        receive(s, ":irc.test 001 Ann :Welcome\r\n");
        return s;
    }

    // Joined by Ann, with the channel's names given.
    channel& joined(session& s, const std::string& name, const std::string& names = "Ann")
    {
        receive(s, ":Ann!ann@home JOIN " + name + "\r\n");
        receive(s, ":irc.test 353 Ann = " + name + " :" + names + "\r\n:irc.test 366 Ann " + name + " :End\r\n");
        return static_cast<channel&>(*s.find_target(name));
    }

    status_texts texts;
    test_core core;
    server main_server = make_server("Net", "Main", "irc.test", 6667);
    identity ann = make_identity("Ann", "Ann Example", "ann@example.org", true, {"Ann", "Ann_", "Ann2"});
};

}  // namespace engine_test
