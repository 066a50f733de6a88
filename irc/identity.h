#pragma once
// What a session presents to a server: the record of the user's identity list
// that sessions copy and the session manager follows. The list itself is the
// model's; the engine watches it only through identity_list_observer.

#include <string>
#include <vector>

#include "irc/server_list.h"

struct identity {
    std::string nick;
    std::string name;
    std::string email;
    bool invisible = false;
    server_id last_server_used;
    std::vector<std::string> alternate_nicks;
};

bool operator==(const identity& a, const identity& b);

class identity_list_observer {
public:
    virtual ~identity_list_observer() = default;
    virtual void added(identity&) {}
    // The stored identity with its new values, and a temporary copy of the values
    // from before the change.
    virtual void changed(identity&, const identity&) {}
    virtual void removed(identity&) {}
};
