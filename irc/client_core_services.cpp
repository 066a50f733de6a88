#include "irc/client_core_services.h"

#include <memory>
#include <vector>

#include "irc/session.h"
#include "irc/session_manager.h"

void client_core_services::set_option_value(int value)
{
    option_value_ = value;
    notify_observers(0, static_cast<std::uintptr_t>(static_cast<unsigned>(value)));
    // The conversations hear it through their sessions: thousands subscribed
    // here one by one made the end of each a walk of all the others.
    std::vector<chat_target*> targets;
    for (const std::unique_ptr<session>& s : sessions().sessions()) s->collect_targets(targets);
    for (client_core_option_observer* target : targets) target->option_changed(value);
}

void client_core_services::notify_observer(client_core_option_observer* o, int event, std::uintptr_t first,
                                           std::uintptr_t)
{
    if (event == 0) o->option_changed(static_cast<int>(static_cast<unsigned>(first)));
}

void client_core_services::collect_windowed_targets(session& s, std::vector<chat_target*>& targets)
{
    s.collect_targets(targets);
}
