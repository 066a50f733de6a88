#pragma once
// A private conversation with one user. Its name is the partner's nick, and it
// follows the partner's nick changes.

#include <string>

#include "irc/chat_target.h"
#include "irc/hostmask.h"

class query final : public chat_target {
public:
    // With the partner's address as it stands (a nick alone, or nick, user and
    // host); incoming when the session opened the query for a private message that
    // arrived.
    query(client_core_services& core, ::session& owner, const hostmask& partner, bool incoming);

    const hostmask& partner() const { return partner_; }

    bool has_member(const std::string& nick) const override;
    hostmask& member(const std::string& nick) override;
    const hostmask& member(const std::string& nick) const override;
    void handle_message(irc_message& message) override;

private:
    bool is_partner(const std::string& nick) const;

    hostmask partner_;
};
