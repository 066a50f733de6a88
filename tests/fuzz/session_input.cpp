#include "session_input.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine_harness.h"
#include "irc/message_format.h"
#include "setup_coverage.h"

namespace {

using namespace engine_test;

constexpr std::size_t max_format_length = 32;

class windows final : public session_observer, public session_manager_observer {
public:
    windows(session& s, std::string& shown) : session_(&s), manager_(s.manager()), shown_(shown)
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
        view->on_added = [this](chat_target& target, irc_message& m) { show(m.format(target, "\x0F", false, true)); };
        if (auto* c = dynamic_cast<channel*>(&t)) members_.push_back(std::make_unique<member_log>(*c));
    }
    void target_removed(chat_target& t) override { (void)t.bare_name(); }
    void session_removed(session& s) override
    {
        if (&s != session_) return;
        session_->remove_observer(this);
        session_ = nullptr;
    }

    void show(const std::string& line) { shown_.append(line).push_back('\n'); }

private:
    session* session_;
    session_manager& manager_;
    std::string& shown_;
    std::vector<std::unique_ptr<target_log>> views_;
    std::vector<std::unique_ptr<member_log>> members_;
};

// Appends what the link was given to send.
void add_sent(const fake_link& link, std::string& outcome)
{
    for (const auto& c : link.connections()) outcome.append(c->sent);
}

}  // namespace

std::string run_session_input(const std::uint8_t* data, std::size_t size)
{
    std::string outcome;
    if (size == 0) return outcome;
    const std::size_t format_length = std::min<std::size_t>(data[0] % (max_format_length + 1), size - 1);
    const std::string timestamp_format(reinterpret_cast<const char*>(data + 1), format_length);
    const std::string bytes(reinterpret_cast<const char*>(data + 1 + format_length), size - 1 - format_length);

    // The windows show what arrives as it arrives, and what they hold again under
    // the input's format; the previous input's settings are not carried over.
    message_display.display_timestamps = false;

    test_core core;
    core.manager.set_flood_prevention(true);
    if (!core.manager.connect(make_server("Net", "Main", "irc.test", 6667), make_identity("Ann", "A", "a@b", false),
                              ""))
        return outcome;
    session& s = *core.manager.sessions().back();
    windows shown(s, outcome);
    connection* link = s.server_connection();
    core.fake.establish(link);
    core.fake.receive(link, ":irc.test 001 Ann :Welcome\r\n:Ann!a@h JOIN #a\r\n"
                            ":irc.test 353 Ann = #a :@Ann +Bob Carol\r\n:irc.test 366 Ann #a :End\r\n");
    forget_setup_coverage();
    core.fake.receive(link, bytes);
    if (core.manager.sessions().empty()) {
        add_sent(core.fake, outcome);
        return outcome;
    }

    message_display.display_timestamps = true;
    message_display.timestamp_format = timestamp_format;
    std::vector<chat_target*> targets;
    s.collect_targets(targets);
    for (const chat_target* target : targets) {
        for (const irc_message& message : target->history()) {
            shown.show(message.format(*target, "\x0F", false, true));
            shown.show(message.format(*target, {}, true, true));
        }
    }

    if (chat_target* channel = s.find_target("#a")) channel->process_input(bytes, false);
    if (!core.manager.sessions().empty()) {
        if (server_target* main = s.get_server_target(false)) main->process_input(bytes, false);
        for (int i = 0; i < 8 && !core.manager.sessions().empty(); ++i) core.manager.pump_send_queues();
    }
    add_sent(core.fake, outcome);
    return outcome;
}
