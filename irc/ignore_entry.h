#pragma once
// A user whose private messages and notices the client drops, as the record of
// the model's ignore list. Sessions show the entries that come and go for their
// server; they watch the list only through ignore_list_observer and ask it
// through the client core's services.

#include "foundation/irc_string.h"
#include "foundation/stored_list_observer.h"
#include "irc/hostmask.h"
#include "irc/server_list.h"

struct ignore_entry {
    server_id server;
    hostmask user{casemapping_rfc1459};

    bool operator==(const ignore_entry&) const = default;
};

using ignore_list_observer = stored_list_observer<ignore_entry>;
