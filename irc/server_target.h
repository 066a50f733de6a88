#pragma once
// The conversation with the server itself: status texts, replies that belong to
// no other window, and raw command input. Named after its server entry.

#include "irc/chat_target.h"
#include "irc/server_list.h"

class server_target final : public chat_target {
public:
    server_target(client_core_services& core, ::session& owner, const ::server& entry);

    const ::server& server() const { return server_; }
    // The session moved on to another server of the group; the caller renames the target.
    void set_server(const ::server& entry) { server_ = entry; }

    // Ends the whole session, with a QUIT when it is connected.
    void close() override;
    bool has_member(const std::string&) const override { return false; }
    hostmask& member(const std::string&) override { return no_member(); }
    const hostmask& member(const std::string&) const override { return no_member_read_only(); }

private:
    ::server server_;
};
