#include "irc/client_core_services.h"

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
