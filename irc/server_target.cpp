/*
 * Names the conversation after its server entry and turns its closing into the end of the session.
 */
#include "irc/server_target.h"

#include "irc/session.h"

server_target::server_target(client_core_services& core, ::session& owner, const ::server& entry)
    : chat_target(core, target_type::server, owner, entry.server_name), server_(entry)
{
}

void server_target::close()
{
    const auto scope = busy();
    session().quit(true);
}
