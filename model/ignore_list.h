#pragma once
// Users whose private messages and notices the client drops. Entries are found
// by the mask match, not by equality: adding a mask that an entry already
// matches updates that entry, and nick-only entries learn the address of the
// user behind the nick from NICK messages.

#include <string>

#include "foundation/irc_string.h"
#include "irc/hostmask.h"
#include "irc/ignore_entry.h"
#include "irc/server_list.h"
#include "model/list_format.h"
#include "model/stored_list.h"

class ignore_list final : public stored_list<ignore_entry, ignore_list_observer> {
public:
    // Server match and mask match under cm.
    static bool entry_matches(casemapping cm, const ignore_entry& entry, const server_id& server, const hostmask& user);

    // Whether any entry matches the sender under the session's case mapping.
    bool is_ignored(casemapping cm, const server_id& server, const hostmask& user) const;

    // Appends {server, mask} unless an entry already matches under ascii; such an
    // entry takes the new mask when it differs (changed) and the result is false.
    bool add(const server_id& server, const hostmask& mask);
    bool add_entry(const ignore_entry& entry) { return add(entry.server, entry.user); }

    // Removes the first entry that matches under ascii; later matches stay.
    void remove_matching(const server_id& server, const hostmask& mask);

    // Entries that name the user by the old nick only take the user's address.
    void learn_user_address(casemapping cm, const server_id& server, const hostmask& old_mask,
                            const hostmask& new_mask);

private:
    const ignore_entry* first_match(casemapping cm, const server_id& server, const hostmask& user) const;
};

inline constexpr const char* ignore_list_file_name = "ignore_list.xml";

const list_format<ignore_entry>& ignore_list_format();
