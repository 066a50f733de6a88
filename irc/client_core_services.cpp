#include "irc/client_core_services.h"

#include "irc/session.h"

void client_core_services::set_option_value(int value)
{
    option_value_ = value;
    notify_observers(0, static_cast<std::uintptr_t>(static_cast<unsigned>(value)));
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
