/*
 * Plays a byte string as the server's side of one IRC session over a fake link, and returns as
 * text what was shown and what was sent. server_steps cuts the bytes into reads and lost
 * connections; run_session_input connects, brings the session into #a, feeds it the steps, then
 * formats the history again and types the same bytes as user input. The observers append to one
 * outcome string as events arrive, and the sent bytes follow at the end. Any step can end the
 * session, so its reference is used again only after a session_alive check.
 */
#include "session_input.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "engine_harness.h"
#include "irc/channel_properties.h"
#include "irc/message_format.h"
#include "model/auto_join_performer.h"
#include "model/auto_mode_performer.h"
#include "model/connection_script_runner.h"
#include "model/notify_monitor.h"
#include "setup_coverage.h"

namespace {

using namespace engine_test;

// The first input byte is taken modulo 33, so a format has 0 to 32 bytes.
constexpr std::size_t max_format_length = 32;
// What the socket layer hands a session at most at once (the connection's receive area).
constexpr std::size_t max_read = 520;
// This byte starts a control only when a byte below 0x10 follows; otherwise it is plain data, as
// it is at the very end of the input.
constexpr char control_escape = '\xFF';
constexpr unsigned char first_data_after_escape = 0x10;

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
        // The line is formatted during the notification, so it shows the display settings of that
        // moment.
        view->on_added = [this](chat_target& target, irc_message& m) { show(m.format(target, "\x0F", false, true)); };
        // The cast gives null for a target that is no channel, which then gets a view but no
        // member log.
        if (auto* c = dynamic_cast<channel*>(&t)) members_.push_back(std::make_unique<member_log>(*c));
    }
    void target_removed(chat_target& t) override { (void)t.bare_name(); }
    void session_removed(session& s) override
    {
        // Once the session is gone the pointer is null, and the destructor then leaves only the
        // manager.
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

// The channel modes dialog: it shows every change of the model, and ends with its
// channel.
class modes_dialog final : public channel_properties_observer, public chat_target_observer {
public:
    modes_dialog(chat_target& channel, std::string& shown)
        : channel_(&channel), model_(std::make_unique<channel_properties>(channel)), shown_(shown)
    {
        channel_->add_observer(this);
        model_->add_observer(this);
    }
    ~modes_dialog() { close(); }
    modes_dialog(const modes_dialog&) = delete;
    modes_dialog& operator=(const modes_dialog&) = delete;

    // The user confirms the dialog with the secret and limit boxes changed, and
    // the key and limit as the server gave them.
    void confirm()
    {
        if (!model_) return;
        // Each ^ flips one bit whatever its state: a channel with secret set and limit clear is
        // confirmed with secret clear and limit set. The other flags stay as the model has them.
        const auto flags = model_->flags() ^ channel_flags::secret ^ channel_flags::limit;
        const std::string key = model_->key();
        const std::string limit = model_->limit();
        model_->apply(flags, key, limit);
    }

    void ban_added(channel_properties&, const irc_string& mask) override { show("ban +", mask); }
    void ban_removed(channel_properties&, const irc_string& mask) override { show("ban -", mask); }
    void bans_cleared(channel_properties& m) override { show("bans cleared", m.bans().size()); }
    void exception_added(channel_properties&, const irc_string& mask) override { show("exception +", mask); }
    void exception_removed(channel_properties&, const irc_string& mask) override { show("exception -", mask); }
    void exceptions_cleared(channel_properties& m) override { show("exceptions cleared", m.exceptions().size()); }
    void invite_added(channel_properties&, const irc_string& mask) override { show("invite +", mask); }
    void invite_removed(channel_properties&, const irc_string& mask) override { show("invite -", mask); }
    void invites_cleared(channel_properties& m) override { show("invites cleared", m.invites().size()); }
    void list_finished(channel_properties& m) override
    {
        // Gives text such as "b-I" when bans and invites are complete and exceptions are not. The
        // first operand must be a string, since adding two chars would give a number.
        show("lists", std::string(1, m.bans_complete() ? 'b' : '-') + (m.exceptions_complete() ? 'e' : '-') +
                          (m.invites_complete() ? 'I' : '-'));
    }
    void modes_changed(channel_properties& m) override
    {
        show("modes " + std::to_string(m.flags()), m.key() + " " + m.limit());
    }

    // The channel can end before the dialog does. Closing here drops the model and the pointer, so
    // a later confirm or destructor does nothing.
    void destroying(chat_target&) override { close(); }
    bool can_release(chat_target&) override { return true; }

private:
    void close()
    {
        // A null channel_ means already closed, which lets both destroying and the destructor call
        // this.
        if (!channel_) return;
        model_.reset();
        channel_->remove_observer(this);
        channel_ = nullptr;
    }
    void show(const std::string& what, const irc_string& mask) { show(what, mask.str()); }
    void show(const std::string& what, std::size_t count) { show(what, std::to_string(count)); }
    // Nothing is put between the two parts, so a sign or blank that should separate them belongs
    // in the first one.
    void show(const std::string& what, const std::string& value) { shown_.append(what).append(value).push_back('\n'); }

    chat_target* channel_;
    std::unique_ptr<channel_properties> model_;
    std::string& shown_;
};

// The application's side of the notify monitor: a popup handle for every popup
// entry that fires, let go again one match later.
class notify_popups final : public notify_listener {
public:
    notify_popups(notify_monitor& monitor, const notify_list& list) : monitor_(monitor), list_(list)
    {
        monitor_.add_observer(this);
    }
    ~notify_popups() { monitor_.remove_observer(this); }

    counted_ptr<notify_listener_handle> matched(notify_entry& entry, const notify_match& match,
                                                message_kind kind) override
    {
        // Any match, popup or not, first ends the previous handle. The exchange empties open_
        // before unsubscribe runs, so a call coming back here would not find the same handle,
        // while the temporary keeps it alive until the call returns.
        if (open_) std::exchange(open_, {})->unsubscribe();
        if (entry.action != notify_action_popup) return {};
        open_ = counted_ptr<notify_listener_handle>(
            new notify_listener_handle(&monitor_, list_.find_entry(entry), match.nick, kind));
        return open_;
    }

private:
    notify_monitor& monitor_;
    const notify_list& list_;
    counted_ptr<notify_listener_handle> open_;
};

// The client model's stored lists, with entries for the seeds' users: Bob,
// Carol, Eve (at evil.example) and anyone at host h.
void fill_lists(test_core& core)
{
    // The session connects as Ann to Main in the group Net, so the lists hold entries for that
    // exact server and for "*". This script mixes lines with and without a slash and has an empty
    // one.
    core.scripts.add({"Net", "*"}, "Ann", "join #b\r\n\r\n/mode #a +i\r\nprivmsg Bob :hello", true);
    core.scripts.add({"Net", "Main"}, "Ann", "whois Carol", true);
    core.auto_joins.add({"Net", "Main"}, "Ann", "#a");
    core.auto_joins.add({"Net", "*"}, "Ann", "#c");
    // A nick among the auto-joins: the entry names no channel.
    core.auto_joins.add({"Net", "Main"}, "Ann", "Bob");

    const server_id any_net = {"Net", "*"};
    const auto user = [](const std::string& mask) { return hostmask(mask, casemapping_rfc1459); };
    core.auto_modes.add(any_net, user("Bob"), "#a", auto_mode_type::op, {});
    core.auto_modes.add(any_net, user("*!*@h"), "*", auto_mode_type::voice, {});
    core.auto_modes.add(any_net, user("Eve"), "*", auto_mode_type::ban_kick, "go away");
    core.auto_modes.add(any_net, user("*!*@evil.example"), "#b", auto_mode_type::ban_kick, {});

    const std::int32_t every_event = notify_event_message | notify_event_join | notify_event_part;
    core.notifies.add_entry({any_net, user("Bob"), "*", notify_action_popup, every_event, {}});
    core.notifies.add_entry({any_net, user("Carol"), "#a", notify_action_tray, every_event, {}});
    core.notifies.add_entry({any_net, user("*!*@h"), "~", notify_action_sound, notify_event_join, {}});

    core.ignores.add(any_net, user("Mallory"));
}

// Checks what each connection was given from where the last check ended.
class sent_lines_check {
public:
    explicit sent_lines_check(const fake_link& link) : link_(link) {}

    void check(bool bounded)
    {
        const auto& connections = link_.connections();
        // A connection made since the last check starts at 0, and older ones keep their place.
        // This relies on the list keeping its order and only growing.
        checked_.resize(connections.size(), 0);
        for (std::size_t i = 0; i < connections.size(); ++i) {
            const std::string& sent = connections[i]->sent;
            // Only the new part is judged: with 40 bytes checked before and 100 now, bytes 40 to
            // 99. That part must be whole lines by itself, so no line may be half sent when a
            // check is made.
            if (!are_whole_lines(std::string_view(sent).substr(checked_[i]), bounded ? max_line_length : 0))
                std::abort();
            checked_[i] = sent.size();
        }
    }

private:
    const fake_link& link_;
    std::vector<std::size_t> checked_;
};

// Appends what the link was given to send.
void add_sent(const fake_link& link, std::string& outcome)
{
    for (const auto& c : link.connections()) outcome.append(c->sent);
}

bool session_alive(test_core& core)
{
    // Callers take a non-empty list to mean that their session reference is still valid.
    return !core.manager.sessions().empty();
}

// The connection the session now uses, established when it is new.
connection* current_connection(test_core& core, session& s)
{
    connection* link = s.server_connection();
    // A connection that is already gone is not established again.
    if (link && !core.fake.of(link).established && !core.fake.of(link).gone) core.fake.establish(link);
    // Establishing runs session code that may end the session or change its connection, so the
    // session is checked and its connection asked for anew.
    return session_alive(core) ? s.server_connection() : nullptr;
}

void pump_until_sent(test_core& core)
{
    // The limit of 512 rounds keeps a queue that never empties from hanging the run. The alive
    // check must come before front(), which needs a non-empty list.
    for (int i = 0; i < 512 && session_alive(core) && !core.manager.sessions().front()->send_queue().empty(); ++i)
        core.manager.pump_send_queues();
}

}  // namespace

std::vector<server_step> server_steps(std::string_view input)
{
    std::vector<server_step> steps;
    std::string pending;
    const auto end_read = [&] {
        // An empty read is never added, so two cuts in a row count as one.
        if (!pending.empty()) steps.push_back({server_step::kind::read, std::exchange(pending, {})});
    };
    for (std::size_t at = 0; at < input.size(); ++at) {
        const char c = input[at];
        // The cast matters where char is signed: a byte such as 0x80 would be negative, pass as
        // below 0x10 and turn data into a control.
        const bool control = c == control_escape && at + 1 < input.size() &&
                             static_cast<unsigned char>(input[at + 1]) < first_data_after_escape;
        if (!control) {
            pending.push_back(c);
            // Long data is cut at the read limit: 1100 plain bytes become reads of 520, 520 and
            // 60.
            if (pending.size() == max_read) end_read();
            continue;
        }
        const char code = input[++at];
        // Codes 3 to 15 match no branch: both bytes are dropped and the read goes on, so "AB", FF
        // 05, "C" is the single read "ABC".
        if (code == 0) {
            end_read();
        } else if (code == 1) {
            end_read();
            // The next byte is the number of extra copies, 0 when the input ends here. FF 01 03
            // after a read leaves it in the list four times. After a loss, or with no step yet,
            // the count is consumed but nothing is repeated.
            const std::size_t times = at + 1 < input.size() ? static_cast<unsigned char>(input[++at]) : 0;
            if (!steps.empty() && steps.back().what == server_step::kind::read) {
                const server_step again = steps.back();
                steps.insert(steps.end(), times, again);
            }
        } else if (code == 2) {
            // What came before the loss is closed as a read first, so the session receives it
            // before the connection drops.
            end_read();
            steps.push_back({server_step::kind::lost, {}});
        }
    }
    end_read();
    return steps;
}

std::string run_session_input(const std::uint8_t* data, std::size_t size)
{
    std::string outcome;
    if (size == 0) return outcome;
    // A first byte of 40 gives 40 % 33 = 7 format bytes; an input of 5 bytes in all has only 4
    // left, so the format takes them and no steps remain.
    const std::size_t format_length = std::min<std::size_t>(data[0] % (max_format_length + 1), size - 1);
    const std::string timestamp_format(reinterpret_cast<const char*>(data + 1), format_length);
    const std::string bytes(reinterpret_cast<const char*>(data + 1 + format_length), size - 1 - format_length);

    // The windows show what arrives as it arrives, and what they hold again under
    // the input's format; the previous input's settings are not carried over.
    message_display.display_timestamps = false;

    // Declared before everything that refers to it, so it is destroyed after the performers,
    // windows and dialog have removed themselves.
    test_core core;
    core.manager.set_flood_prevention(true);
    fill_lists(core);
    // Built in the client model's order: the scripts go out before the joins.
    connection_script_runner scripts(core.manager, core.scripts);
    auto_join_performer joins(core.random, core.manager, core.auto_joins, core.identities.entries(),
                              core.server_entries);
    notify_monitor monitor(core.manager, core.notifies, core.ignores);
    notify_popups popups(monitor, core.notifies);
    auto_mode_performer modes(core.manager, core.auto_modes);
    sent_lines_check sent(core.fake);

    if (!core.manager.connect(make_server("Net", "Main", "irc.test", 6667), make_identity("Ann", "A", "a@b", false),
                              ""))
        return outcome;
    session& s = *core.manager.sessions().back();
    windows shown(s, outcome);
    core.fake.establish(s.server_connection());
    // Puts Ann in #a as operator, with Bob voiced and Carol plain, before the first input step;
    // the dialog needs this channel.
    core.fake.receive(s.server_connection(), ":irc.test 001 Ann :Welcome\r\n:Ann!a@h JOIN #a\r\n"
                                             ":irc.test 353 Ann = #a :@Ann +Bob Carol\r\n"
                                             ":irc.test 366 Ann #a :End\r\n");
    chat_target* first_channel = s.find_target("#a");
    if (!first_channel) std::abort();
    modes_dialog dialog(*first_channel, outcome);
    forget_setup_coverage();

    for (const server_step& step : server_steps(bytes)) {
        if (!session_alive(core)) break;
        connection* link = current_connection(core, s);
        // Without a connection only this step is skipped; the next one asks again.
        if (!link) continue;
        if (step.what == server_step::kind::lost)
            core.fake.drop(link);
        else
            core.fake.receive(link, step.bytes);
    }
    pump_until_sent(core);
    // Whatever the session sent in answer to the server must also keep within the line length.
    sent.check(true);
    if (!session_alive(core)) {
        add_sent(core.fake, outcome);
        return outcome;
    }

    dialog.confirm();
    // Switched on only now, so lines shown on arrival carry no timestamp and the history below is
    // formatted with the input's own format.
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

    // The channel is looked up again because the steps may have ended it. The typed text is the
    // raw input after the format, escape bytes included.
    if (chat_target* channel = s.find_target("#a")) channel->process_input(bytes, false);
    if (session_alive(core)) {
        if (server_target* main = s.get_server_target(false)) main->process_input(bytes, false);
        // Only 8 rounds here, so lines may remain queued and not appear in the outcome.
        for (int i = 0; i < 8 && session_alive(core); ++i) core.manager.pump_send_queues();
    }
    // Covers what was sent since the check before the dialog was confirmed, this time without the
    // length limit.
    sent.check(false);
    add_sent(core.fake, outcome);
    return outcome;
}
