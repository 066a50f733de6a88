#pragma once
// Sessions of the engine connected to a real IRC server started for the test:
// each test connects the nicks it needs and waits for the server's answers.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "engine_harness.h"
#include "foundation/net/socket_manager.h"
#include "irc/socket_manager_link.h"
#include "support/ngircd_server.h"
#include "support/poll_until.h"

namespace engine_test {

class ngircd_sessions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ngircd.start()) << ngircd.failure();
        entry = make_server("Local", "ngircd", ngircd.host(), ngircd.port());
    }

    session& connect(const std::string& nick)
    {
        EXPECT_TRUE(core.manager.connect(entry, make_identity(nick, "Tester", nick + "@quillmere.test", false), ""));
        return *core.manager.sessions().back();
    }

    bool wait(const std::function<bool()>& condition)
    {
        return test_support::poll_until(sockets, condition);
    }

    static channel* channel_of(session& s, const std::string& name)
    {
        return dynamic_cast<channel*>(s.find_target(name));
    }

    // Sends the typed line to the session's server window and waits until
    // the channel is open with its member list; null when it never is.
    channel* joined(session& s, const std::string& name, const std::string& typed_line)
    {
        s.get_server_target(false)->process_input(typed_line, false);
        const auto ready = [&] {
            const channel* c = channel_of(s, name);
            return c && c->names_complete() && !c->members().empty();
        };
        return wait(ready) ? channel_of(s, name) : nullptr;
    }
    channel* joined(session& s, const std::string& name) { return joined(s, name, "JOIN " + name); }

    test_support::ngircd_server ngircd;
    server entry;
    status_texts texts;
    socket_manager sockets;
    socket_manager_link link{sockets};
    test_core core{link};
};

} // namespace engine_test
