// A favourite opened with no session in a real IRC server: the opener connects,
// waits for the registration and joins the channel.

#include <gtest/gtest.h>

#include "irc/ngircd_sessions.h"
#include "services/favourite_opener.h"

namespace engine_test {
namespace {

using opening_against_ngircd = ngircd_sessions;

TEST_F(opening_against_ngircd, AFavouriteWithoutASessionConnectsRegistersAndJoins)
{
    core.identities.add(make_identity("qmfav", "Tester", "qmfav@quillmere.test", false));
    core.server_entries = {make_server("Local", "elsewhere", "127.0.0.2", 1), entry};
    favourite_opener opener(core.random, core.manager, core.identities, core.server_entries);

    opener.open(favourite_entry({"Local", "ngircd"}, "qmfav", "#fav", 0));
    ASSERT_EQ(core.manager.sessions().size(), 1u);
    session& s = *core.manager.sessions().front();
    EXPECT_EQ(opener.pending().size(), 1u);

    ASSERT_TRUE(wait([&] {
        const channel* c = channel_of(s, "#fav");
        return c && c->names_complete();
    })) << ngircd.log();
    EXPECT_TRUE(s.registered());
    EXPECT_TRUE(opener.pending().empty());
    EXPECT_TRUE(channel_of(s, "#fav")->has_member("qmfav"));
}

}  // namespace
}  // namespace engine_test
