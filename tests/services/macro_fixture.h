#pragma once
// A registered session with the channel #help, whose members are Ann (the
// user), bob and carol with their addresses, and dan known by nick only; its
// window records what the channel shows. The macro list is the macro engine of
// the session's client core.

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "services/macro_list.h"
#include "session_fixture.h"

namespace engine_test {

class macro_fixture : public session_fixture {
protected:
    void SetUp() override
    {
        s = &open_registered();
        help = &joined(*s, "#help", "Ann dan");
        window = std::make_unique<target_log>(*help);
        receive(*s, ":bob!b@bob.example JOIN #help\r\n:carol!c@carol.example JOIN #help\r\n");
        main = s->get_server_target(false);
        core.macro_engine = [this](chat_target& target, const std::string& line) {
            return macros.execute(target, line);
        };
        macros.add_observer(&errors);
        wire(*s).sent.clear();
    }
    void TearDown() override
    {
        macros.remove_observer(&errors);
        core.macro_engine = nullptr;
    }

    // What typing the text into the target sent to the server.
    std::vector<std::string> type(chat_target& into, const std::string& text)
    {
        wire(*s).sent.clear();
        into.process_input(text, false);
        return wire(*s).sent_lines();
    }

    struct error_log final : macro_list_observer {
        void error(const macro_entry& m, int line, int code) override { reported.emplace_back(m.name, line, code); }
        std::vector<std::tuple<std::string, int, int>> reported;
    };

    macro_list macros;
    error_log errors;
    session* s = nullptr;
    chat_target* help = nullptr;
    // Letting go of the last observer of a channel leaves it.
    std::unique_ptr<target_log> window;
    chat_target* main = nullptr;
};

}  // namespace engine_test
