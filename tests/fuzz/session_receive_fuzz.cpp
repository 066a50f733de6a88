// A registered session in a joined channel receives any bytes from its server,
// shows what its windows hold under a time-stamp format, then has the bytes typed
// into the channel and the server window. Every target gets the observers a window
// has, so whatever is announced is also read.
//
// The input's first byte gives the length of the time-stamp format (up to
// max_format_length) that follows it; the rest is what the server sends. A format
// is short in practice and every shown line is stamped with it, so a short one
// leaves the time for the engine.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine_harness.h"
#include "irc/message_format.h"

namespace {

using namespace engine_test;

constexpr std::size_t max_format_length = 32;

class windows final : public session_observer, public session_manager_observer {
public:
    explicit windows(session& s) : session_(&s), manager_(s.manager())
    {
        manager_.add_observer(this);
        session_->add_observer(this);
    }
    ~windows()
    {
        views_.clear();
        members_.clear();
        manager_.remove_observer(this);
        if (session_) session_->remove_observer(this);
    }

    void target_added(chat_target& t) override
    {
        auto& view = views_.emplace_back(std::make_unique<target_log>(t));
        view->on_added = [](chat_target& target, irc_message& m) { m.format(target, "\x0F", false, true); };
        if (auto* c = dynamic_cast<channel*>(&t)) members_.push_back(std::make_unique<member_log>(*c));
    }
    void target_removed(chat_target& t) override { (void)t.bare_name(); }
    void session_removed(session& s) override
    {
        if (&s != session_) return;
        session_->remove_observer(this);
        session_ = nullptr;
    }

private:
    session* session_;
    session_manager& manager_;
    std::vector<std::unique_ptr<target_log>> views_;
    std::vector<std::unique_ptr<member_log>> members_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::size_t format_length = std::min<std::size_t>(data[0] % (max_format_length + 1), size - 1);
    const std::string timestamp_format(reinterpret_cast<const char*>(data + 1), format_length);
    const std::string bytes(reinterpret_cast<const char*>(data + 1 + format_length), size - 1 - format_length);

    test_core core;
    core.manager.set_flood_prevention(true);
    if (!core.manager.connect(make_server("Net", "Main", "irc.test", 6667), make_identity("Ann", "A", "a@b", false),
                              ""))
        return 0;
    session& s = *core.manager.sessions().back();
    windows shown(s);
    connection* link = s.server_connection();
    core.fake.establish(link);
    core.fake.receive(link, ":irc.test 001 Ann :Welcome\r\n:Ann!a@h JOIN #a\r\n"
                            ":irc.test 353 Ann = #a :@Ann +Bob Carol\r\n:irc.test 366 Ann #a :End\r\n");
    core.fake.receive(link, bytes);
    if (core.manager.sessions().empty()) return 0;

    message_display.display_timestamps = true;
    message_display.timestamp_format = timestamp_format;
    std::vector<chat_target*> targets;
    s.collect_targets(targets);
    for (const chat_target* target : targets) {
        for (const irc_message& message : target->history()) {
            message.format(*target, "\x0F", false, true);
            message.format(*target, {}, true, true);
        }
    }

    if (chat_target* channel = s.find_target("#a")) channel->process_input(bytes, false);
    if (core.manager.sessions().empty()) return 0;
    if (server_target* main = s.get_server_target(false)) main->process_input(bytes, false);
    for (int i = 0; i < 8 && !core.manager.sessions().empty(); ++i) core.manager.pump_send_queues();
    return 0;
}
