#pragma once
// A channel the session has joined. The member list, topic and modes arrive with
// the channel handling of JOIN, NAMES, MODE and TOPIC; until then a channel
// knows no members.

#include <string>

#include "irc/chat_target.h"

class channel : public chat_target {
public:
    channel(client_core_services& core, ::session& owner, const std::string& name);

    // Leaves the channel (PART, when connected) and removes the target.
    void close() override;
    bool has_member(const std::string&) const override { return false; }
    hostmask& member(const std::string&) override { return no_member(); }
    const hostmask& member(const std::string&) const override { return no_member_read_only(); }
};
