// The channel properties model against a real IRC server: applied modes come
// back as the server's echoes, and a ban set by MODE is listed back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irc/channel_properties.h"
#include "ngircd_sessions.h"

namespace engine_test {
namespace {

// Checks two channel_properties models over two live sessions in one channel. The session that
// joined first changes modes through its model, and the second model has to reach the same flags,
// limit and ban from what the server sends. The observer here only counts callbacks, so the test
// saves a count, acts, and waits for the count to rise. Each wait polls a condition, since replies
// arrive in their own time.
class counting_observer final : public channel_properties_observer {
public:
    explicit counting_observer(channel_properties& model) : model_(model) { model_.add_observer(this); }
    ~counting_observer() { model_.remove_observer(this); }

    void ban_added(channel_properties&, const irc_string&) override {}
    void ban_removed(channel_properties&, const irc_string&) override {}
    void bans_cleared(channel_properties&) override { ++bans_cleared_count; }
    void exception_added(channel_properties&, const irc_string&) override {}
    void exception_removed(channel_properties&, const irc_string&) override {}
    void exceptions_cleared(channel_properties&) override {}
    void invite_added(channel_properties&, const irc_string&) override {}
    void invite_removed(channel_properties&, const irc_string&) override {}
    void invites_cleared(channel_properties&) override {}
    void list_finished(channel_properties&) override { ++lists_finished; }
    void modes_changed(channel_properties&) override { ++modes_changes; }

    int bans_cleared_count = 0;
    int lists_finished = 0;
    int modes_changes = 0;

private:
    // A reference that the destructor still uses, so the model must outlive its observer; in the
    // test the observer is declared after the model and goes first.
    channel_properties& model_;
};

class channel_modes : public ngircd_sessions {};

TEST_F(channel_modes, AppliedModesComeBackAsEchoesAndABanIsListed)
{
    session& mine = connect("qmowner");
    session& theirs = connect("qmguest");
    ASSERT_TRUE(wait([&] { return mine.registered() && theirs.registered(); })) << ngircd.log();
    channel* owned = joined(mine, "#t");
    ASSERT_NE(owned, nullptr);
    channel* visited = joined(theirs, "#t");
    ASSERT_NE(visited, nullptr);

    // The models end before the sessions, as their dialogs would.
    {
        channel_properties editor(*owned);
        channel_properties watcher(*visited);
        counting_observer editor_events(editor);
        // The flags mean nothing until the first reply to the model's question, so both models
        // must have theirs before a baseline is read.
        ASSERT_TRUE(wait([&] { return editor.modes_known() && watcher.modes_known(); }));
        const std::uint32_t before = editor.flags();
        EXPECT_EQ(watcher.flags(), before);
        // Both flags must start clear, or apply would have fewer than two differences to send and
        // the wait for two more changes below could not end.
        EXPECT_EQ(before & (channel_flags::limit | channel_flags::secret), 0u);

        const int editor_changes = editor_events.modes_changes;
        const std::uint32_t wanted = before | channel_flags::limit | channel_flags::secret;
        ASSERT_EQ(editor.apply(wanted, "", "50"), channel_properties::apply_result::applied);

        // The other member learns the modes only from the server's echoes.
        ASSERT_TRUE(wait([&] { return watcher.flags() == wanted && watcher.limit() == "50"; })) << watcher.flags();
        // Limit and secret go out as separate MODE commands, so the editor hears two echoes of its
        // own edit.
        ASSERT_TRUE(wait([&] { return editor_events.modes_changes >= editor_changes + 2; }));
        EXPECT_EQ(editor.flags(), watcher.flags());

        // A ban set by MODE arrives as a change, then as the list the server gives back.
        owned->process_input("/raw MODE #t +b *!*@banned.test", false);
        ASSERT_TRUE(wait([&] { return watcher.bans().size() == 1; }));
        EXPECT_EQ(watcher.bans().front().str(), "*!*@banned.test");

        // Saved before the request, so that only a list ending after it satisfies the wait.
        const int finished = editor_events.lists_finished;
        owned->process_input("/raw MODE #t +b", false);
        ASSERT_TRUE(wait([&] { return editor_events.lists_finished > finished; }));
        EXPECT_TRUE(editor.bans_complete());
        // The echo of +b had already added the mask; the first list entry clears it before adding
        // it again, which leaves one ban and not two.
        EXPECT_EQ(editor_events.bans_cleared_count, 1);
        ASSERT_EQ(editor.bans().size(), 1u);
        EXPECT_EQ(editor.bans().front().str(), "*!*@banned.test");
    }
    theirs.quit(true);
    mine.quit(true);
    EXPECT_TRUE(wait([&] { return core.manager.sessions().empty(); }));
}

}  // namespace
}  // namespace engine_test
