#include "irc/channel.h"

#include "irc/session.h"

channel::channel(client_core_services& core, ::session& owner, const std::string& name)
    : chat_target(core, target_type::channel, owner, name)
{
}

void channel::close()
{
    const auto scope = busy();
    irc_message part(static_cast<std::uint32_t>(next_message_id()), message_origin::local);
    part.kind = message_kinds::part;
    part.params.push_back(bare_name());
    deliver(part);
    chat_target::close();
}
