// The favourite tree in a data folder of its own: favorites.xml written and
// read, each operation's events and writes, moves, and the favourites of
// renamed and removed identities.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/favourite_list.h"
#include "support/data_folder_test.h"
#include "support/xml_text.h"

namespace {

using lines = std::vector<std::string>;

// The tests pass this id to load_favourites and expect to find the same id in `asked` whenever the
// user was really consulted.
constexpr unsigned favourites_question = 218;

// The tree in one line: folders as name[children], favourites by channel, or
// with all = true as group/server/nick/channel=type.
std::string shape(const favourite_folder& folder, bool all = false)
{
    std::string text;
    for (const auto& child : folder.children()) {
        // The comma depends on the text gathered so far, not on the child's position, so the first
        // child has to print something. A folder does in any case: a nameless empty one prints
        // "[]".
        if (!text.empty()) text += ",";
        if (child->is_folder()) {
            // The flag is passed down, so a nested favourite is printed in the same form as one at
            // the root. The cast is unchecked and rests on is_folder() just above.
            text += child->name() + "[" + shape(static_cast<const favourite_folder&>(*child), all) + "]";
            continue;
        }
        const auto& f = static_cast<const favourite_entry&>(*child);
        if (all) text += f.server_group + "/" + f.server_name + "/" + f.nick_name + "/";
        text += f.channel;
        if (all) text += "=" + std::to_string(f.type);
    }
    return text;
}

// Only the nick is filled in, since that is what ties a favourite to an identity in these tests;
// the other fields keep their defaults.
identity named(const std::string& nick)
{
    identity id;
    id.nick = nick;
    return id;
}

favourite_node& child(const favourite_folder& folder, std::size_t position)
{
    // The position is not checked: it must be smaller than the number of children, or the end
    // iterator is dereferenced. The first star gives the stored pointer, the second the node,
    // which can be changed although the folder came in as const.
    auto at = folder.children().begin();
    std::advance(at, position);
    return **at;
}

favourite_folder& folder_at(const favourite_folder& folder, std::size_t position)
{
    // An unchecked downcast, so the caller has to know that a folder stands at this position, as
    // with Work at 0 in the golden tree.
    return static_cast<favourite_folder&>(child(folder, position));
}

// Each event as "added #a" and so on, with the file as it was at that moment.
struct event_log final : favourite_list_observer {
    // Registers its own address with the list, so it must stay where it was built and be destroyed
    // before the list. A local in a test body meets this, because the list belongs to the fixture
    // and outlives the body.
    event_log(favourite_list& list, std::wstring file) : list_(list), file_(std::move(file))
    {
        list_.add_observer(this);
    }
    // A copy would never have been added as an observer, yet its destructor would still try to
    // remove it.
    event_log(const event_log&) = delete;
    ~event_log() { list_.remove_observer(this); }

    void added(favourite_node& node) override { note("added", node); }
    void modified(favourite_node& node) override { note("modified", node); }
    void removed(favourite_node& node) override
    {
        note("removed", node);
        // The parent is read while the event runs. The root's name is empty, so "" means a child
        // of the root, while "(none)" means that the node had no parent any more.
        parents.push_back(node.parent() ? node.parent()->name() : "(none)");
    }

    void note(const char* what, const favourite_node& node)
    {
        events.push_back(std::string(what) + " " + node.name());
        std::string content;
        // Reading the file inside the callback is what lets the tests tell a write before the
        // event from one after it. An entry is pushed whatever the read gives, so files[i] belongs
        // to events[i] until a test clears one of the two.
        read_stored_file(file_, content);
        files.push_back(content);
    }

    lines events;
    lines files;    // favorites.xml at each event
    lines parents;  // the folder each removed node names as its parent during the event

private:
    favourite_list& list_;
    std::wstring file_;
};

class favourite_file_test : public data_folder_test {
protected:
    // Runs after the members are constructed, so `files` was given `folder` before it had its
    // value. The tests rely on `files` seeing the string as it is at the time of use.
    void SetUp() override { folder = data_folder(); }

    // The tree of the golden file, built through the list.
    void build_golden_tree()
    {
        // Covers the awkward shapes: a nameless folder with content, a nameless empty one, a named
        // empty one, and channels with & and quotes, which XML has to escape. In short form it
        // reads Work[#work,[#a&b],[]],#"chat",Empty[].
        favourite_folder& work = list.add_folder(list.root(), "Work");
        list.add_favourite(work, {"Net", "*"}, "Ann", "#work", 0);
        favourite_folder& nameless = list.add_folder(work, "");
        list.add_favourite(nameless, {"Net", "Main"}, "Ann", "#a&b", 0);
        list.add_folder(work, "");
        list.add_favourite(list.root(), {"Solo", "Only"}, "Bob", "#\"chat\"", 0);
        list.add_folder(list.root(), "Empty");
    }

    // Returned as a temporary, which C++17 builds directly in the caller's variable. That is why
    // this works with the copy constructor deleted, and why the address registered in the
    // constructor stays right.
    event_log watch() { return event_log(list, path(L"favorites.xml")); }

    std::optional<std::string> file() const
    {
        // A missing file gives nullopt and so never compares equal to an empty one. Tests that
        // write *file() need the file to exist.
        if (!exists(L"favorites.xml")) return std::nullopt;
        return read(L"favorites.xml");
    }

    // The order of these members matters: `files` takes `folder`, and `list` takes `identities`
    // and `files`. They are destroyed in reverse, so the list goes before what it was built on.
    std::string folder;
    stored_files files{folder};
    identity_list identities;
    favourite_list list{identities, files};
};

// favorites.xml as it holds a tree.
std::string file_of(const favourite_folder& root)
{
    // Builds the expected text from the tree in memory, so comparing it with the file shows that
    // the file is up to date. The format itself is pinned only by the golden file and the literal
    // texts.
    return written(favourites_document(root));
}

TEST_F(favourite_file_test, TheTreeIsWrittenByteForByteAndReadsBack)
{
    build_golden_tree();
    EXPECT_EQ(file(), golden("favorites_golden.xml"));

    // A second list on the same files starts with nothing of the first list's tree, so what it
    // holds after loading came from the file.
    favourite_list loaded(identities, files);
    EXPECT_EQ(load_favourites(loaded, question(true), favourites_question), list_load_result::loaded);
    EXPECT_EQ(shape(loaded.root(), true), shape(list.root(), true));
    EXPECT_EQ(shape(loaded.root()), "Work[#work,[#a&b],[]],#\"chat\",Empty[]");
    EXPECT_TRUE(asked.empty());
}

TEST_F(favourite_file_test, LoadingReadsWhatItCanAndAsksAboutDamage)
{
    // The bare & makes this malformed XML. Both favourites can still be read, which is why the
    // cases that keep the file expect #kept and a&b in the tree.
    const std::string damaged = "<favorites><favorite name=\"#kept\" /><favorite name=\"a&b\" /></favorites>";
    const struct {
        const char* what;
        std::optional<std::string> content;  // none: no file
        // What the question returns when put; none stands for nobody being there to answer.
        std::optional<bool> answer;
        list_load_result result;
        std::string tree;
        // With none here the file must equal `content` afterwards, and for the missing file that
        // means there is still no file.
        std::optional<std::string> after;  // none: as it was
    } cases[] = {
        {"missing file", std::nullopt, true, list_load_result::missing, "", std::nullopt},
        {"type with letters after its number",
         "<favorites><favorite server_group=\"G\" server_name=\"S\" nick_name=\"N\" name=\"#a\" type=\"12abc\" />"
         "<favorite name=\"#b\" type=\" -3\" /><favorite name=\"#c\" type=\"x1\" /></favorites>",
         true, list_load_result::loaded, "G/S/N/#a=12,///#b=-3,///#c=0", std::nullopt},
        {"no type, no other attributes", "<favorites><favorite /></favorites>", true, list_load_result::loaded,
         "///=0", std::nullopt},
        {"another root name", "<list a=\"b\"><folder name=\"F\"><favorite name=\"#c\" /></folder></list>", true,
         list_load_result::loaded, "F[///#c=0]", std::nullopt},
        {"unknown elements skipped with what they hold",
         "<favorites><other><favorite name=\"#x\" /></other>text<favorite name=\"#y\" /></favorites>", true,
         list_load_result::loaded, "///#y=0", std::nullopt},
        {"damaged, yes", damaged, true, list_load_result::damaged_reset, "", "<favorites/>"},
        {"damaged, no", damaged, false, list_load_result::damaged_kept, "///#kept=0,///a&b=0", std::nullopt},
        {"damaged, nobody to ask", damaged, std::nullopt, list_load_result::damaged_kept, "///#kept=0,///a&b=0",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        build_golden_tree();  // what the list held before goes
        // Has to follow the building of the tree, which writes favorites.xml itself; otherwise the
        // missing-file case would find one.
        DeleteFileW(path(L"favorites.xml").c_str());
        // The case answered with yes leaves this copy behind, and the next case would trip over
        // it.
        DeleteFileW(path(L"favorites.xml.damaged").c_str());
        if (c.content) write(L"favorites.xml", *c.content);
        // Watching starts after the tree is built, so an event in the log could only come from
        // loading, which announces nothing.
        event_log log = watch();

        EXPECT_EQ(load_favourites(list, question(c.answer), favourites_question), c.result);
        EXPECT_EQ(shape(list.root(), true), c.tree);
        EXPECT_TRUE(log.events.empty());
        const bool is_damaged = c.content == damaged;
        // `c.answer` is tested for holding an answer, not for being yes: the "no" case counts as
        // asked too, and only the one with nobody to ask leaves `asked` empty.
        EXPECT_EQ(asked, (is_damaged && c.answer ? std::vector<unsigned>{favourites_question}
                                                 : std::vector<unsigned>{}));
        EXPECT_EQ(file(), c.after ? c.after : c.content);
        EXPECT_EQ(exists(L"favorites.xml.damaged"), c.result == list_load_result::damaged_reset)
            << "yes keeps the damaged file beside the new one";
    }
}

TEST_F(favourite_file_test, EveryChangeIsWrittenBeforeItIsAnnounced)
{
    build_golden_tree();
    event_log log = watch();
    favourite_folder& work = folder_at(list.root(), 0);
    auto& chat = static_cast<favourite_entry&>(child(list.root(), 1));

    list.rename_folder(work, "Job");
    // Replaces every field at once: Solo/Only/Bob/#"chat"=0 becomes Net/Main/Ann/#chat=7, and the
    // node keeps its place in the tree.
    list.modify_favourite(chat, {"Net", "Main"}, "Ann", "#chat", 7);
    favourite_entry& added = list.add_favourite(work, {"Net", "*"}, "Ann", "#last", 0);
    EXPECT_EQ(added.parent(), &work);
    EXPECT_EQ(log.events, (lines{"modified Job", "modified #chat", "added #last"}));
    EXPECT_EQ(shape(list.root(), true),
              "Job[Net/*/Ann/#work=0,[Net/Main/Ann/#a&b=0],[],Net/*/Ann/#last=0],Net/Main/Ann/#chat=7,Empty[]");
    ASSERT_EQ(log.files.size(), 3u);
    EXPECT_EQ(log.files.back(), file_of(list.root()));
    // The first event's copy already holds the new name, so the write came before the announcement
    // and not merely before the end of the test.
    EXPECT_NE(log.files[0].find("name=\"Job\""), std::string::npos);
    EXPECT_NE(log.files[1].find("name=\"#chat\" type=\"7\""), std::string::npos);
}

TEST_F(favourite_file_test, RemovingAFolderAnnouncesEachNodeChildrenFirstAndWritesOnce)
{
    favourite_folder& work = list.add_folder(list.root(), "Work");
    list.add_favourite(work, {"Net", "*"}, "Ann", "#a", 0);
    list.add_favourite(work, {"Net", "*"}, "Ann", "#b", 0);
    list.add_favourite(list.root(), {"Net", "*"}, "Ann", "#c", 0);
    const std::string before = *file();
    event_log log = watch();
    int writes = 0;
    // Set after the tree is built, so only the writes of the removals below are counted.
    files.on_written = [&](std::string_view) { ++writes; };

    EXPECT_EQ(list.remove_folder(work), nullptr);
    EXPECT_EQ(log.events, (lines{"removed #a", "removed #b", "removed Work"}));
    // The last entry is "" because Work hung directly under the root, whose name is empty.
    EXPECT_EQ(log.parents, (lines{"Work", "Work", ""})) << "a removed node still names the folder it left";
    EXPECT_EQ(log.files, lines(3, before)) << "written once, after the last event";
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(file(), file_of(list.root()));
    EXPECT_EQ(shape(list.root()), "#c");

    log.events.clear();
    // For the root only the content goes: #c is announced, the root itself is not, and the folder
    // comes back as the return value where a removed one gives nullptr. This adds one write,
    // making two.
    EXPECT_EQ(list.remove_folder(list.root()), &list.root()) << "the root stays";
    EXPECT_EQ(log.events, (lines{"removed #c"}));
    EXPECT_EQ(file(), "<favorites/>");
    EXPECT_EQ(writes, 2);
}

TEST_F(favourite_file_test, MovesAndTheMovesThatChangeNothing)
{
    // root: A[a1,a2], B[B1[b1]], c, d, E[]
    const auto build = [this] {
        // Empties what the previous case left, so every case starts from the same tree.
        list.remove_folder(list.root());
        favourite_folder& a = list.add_folder(list.root(), "A");
        list.add_favourite(a, {"N", "*"}, "Ann", "a1", 0);
        list.add_favourite(a, {"N", "*"}, "Ann", "a2", 0);
        favourite_folder& b = list.add_folder(list.root(), "B");
        list.add_favourite(list.add_folder(b, "B1"), {"N", "*"}, "Ann", "b1", 0);
        list.add_favourite(list.root(), {"N", "*"}, "Ann", "c", 0);
        list.add_favourite(list.root(), {"N", "*"}, "Ann", "d", 0);
        list.add_folder(list.root(), "E");
    };
    // Nodes are looked up when called, not when the table is made: build() replaces them for each
    // case, and a reference taken earlier would point at a node that is gone.
    const auto a = [this]() -> favourite_node& { return child(list.root(), 0); };
    const auto a1 = [this]() -> favourite_node& { return child(folder_at(list.root(), 0), 0); };
    const auto b = [this]() -> favourite_node& { return child(list.root(), 1); };
    const auto b1_folder = [this]() -> favourite_node& { return child(folder_at(list.root(), 1), 0); };
    const auto c = [this]() -> favourite_node& { return child(list.root(), 2); };
    const auto d = [this]() -> favourite_node& { return child(list.root(), 3); };
    const auto e = [this]() -> favourite_node& { return child(list.root(), 4); };
    const auto root = [this]() -> favourite_node& { return list.root(); };
    using pick = std::function<favourite_node&()>;
    const std::string unchanged = "A[a1,a2],B[B1[b1]],c,d,E[]";

    const struct {
        const char* what;
        pick node;
        pick target;  // empty: a null target
        // Decides something only for a folder other than the root: onto A, false puts the node
        // first inside and true puts it behind A. Onto a1 both put it right after a1, and onto the
        // root both put it at the front.
        bool after;
        std::string tree;  // as unchanged when nothing moves
        // A moved folder is announced as removed node by node, children first, but as added only
        // once, by its top node: moving B gives removals of b1, B1 and B, then "added B".
        lines events;
    } cases[] = {
        {"onto a folder: first inside", c, a, false, "A[c,a1,a2],B[B1[b1]],d,E[]", {"removed c", "added c"}},
        {"onto an empty folder", c, e, false, "A[a1,a2],B[B1[b1]],d,E[c]", {"removed c", "added c"}},
        {"onto a favourite: right after it", c, a1, false, "A[a1,c,a2],B[B1[b1]],d,E[]", {"removed c", "added c"}},
        {"onto a favourite, after", d, a1, true, "A[a1,d,a2],B[B1[b1]],c,E[]", {"removed d", "added d"}},
        {"onto a folder, after: behind it", d, a, true, "A[a1,a2],d,B[B1[b1]],c,E[]", {"removed d", "added d"}},
        {"a folder with its subtree", b, e, false, "A[a1,a2],c,d,E[B[B1[b1]]]",
         {"removed b1", "removed B1", "removed B", "added B"}},
        {"a folder out of its folder", b1_folder, d, false, "A[a1,a2],B[],c,d,B1[b1],E[]",
         {"removed b1", "removed B1", "added B1"}},
        {"the root as target, after", d, root, true, "d,A[a1,a2],B[B1[b1]],c,E[]", {"removed d", "added d"}},
        {"the root as target", e, root, false, "E[],A[a1,a2],B[B1[b1]],c,d", {"removed E", "added E"}},
        {"into its own subtree", b, b1_folder, false, unchanged, {}},
        {"onto itself", a, a, false, unchanged, {}},
        {"the root", root, a, false, unchanged, {}},
        {"no target", c, pick{}, false, unchanged, {}},
    };
    for (const auto& m : cases) {
        SCOPED_TRACE(m.what);
        build();
        ASSERT_EQ(shape(list.root()), unchanged);
        const std::string before = *file();
        event_log log = watch();
        // Both lookups happen before the move, while the positions still fit the tree just built.
        list.move(m.node(), m.target ? &m.target() : nullptr, m.after);
        EXPECT_EQ(shape(list.root()), m.tree);
        EXPECT_EQ(log.events, m.events);
        EXPECT_EQ(file(), file_of(list.root()));
        // One write, after the removal: every removal event still saw the old file.
        for (std::size_t i = 0; i + 1 < log.files.size(); ++i) EXPECT_EQ(log.files[i], before) << log.events[i];
        if (!log.files.empty()) {
            EXPECT_EQ(log.files.back(), *file());
        }
    }
}

TEST_F(favourite_file_test, FavouritesFollowARenamedIdentityByItsExactNick)
{
    identity& ann = identities.add(named("Ann"));
    favourite_folder& work = list.add_folder(list.root(), "Work");
    list.add_favourite(work, {"N", "*"}, "Ann", "#a", 0);
    // Differs from the identity only in case and must stay "ann", which shows that nicks are
    // compared exactly.
    list.add_favourite(list.root(), {"N", "*"}, "ann", "#b", 0);
    list.add_favourite(list.root(), {"N", "*"}, "Ann", "#c", 0);
    event_log log = watch();

    int writes = 0;
    files.on_written = [&](std::string_view) { ++writes; };

    // Works on a copy, so the old nick is still in the entry when modify() gets both and can be
    // told from the new one.
    identity renamed = ann;
    renamed.nick = "Anna";
    identities.modify(ann, renamed);
    EXPECT_EQ(shape(list.root(), true), "Work[N/*/Anna/#a=0],N/*/ann/#b=0,N/*/Anna/#c=0");
    EXPECT_EQ(log.events, (lines{"modified #a", "modified #c"}));
    EXPECT_EQ(file(), file_of(list.root()));
    // Two favourites changed, but the file was written once for both.
    EXPECT_EQ(writes, 1);

    log.events.clear();
    // `renamed` already carries the nick Anna, so this second change touches only the name.
    renamed.name = "Ann Example";
    identities.modify(identities.entries().front(), renamed);
    EXPECT_TRUE(log.events.empty()) << "the nick did not change";
}

TEST_F(favourite_file_test, RemovingAnIdentityTakesItsFavouritesAndEveryEmptyFolder)
{
    identities.add(named("Bob"));
    const identity& ann = identities.add(named("Ann"));
    favourite_folder& work = list.add_folder(list.root(), "Work");
    list.add_favourite(list.add_folder(work, "Inner"), {"N", "*"}, "Ann", "#a", 0);
    list.add_favourite(work, {"N", "*"}, "Bob", "#b", 0);
    // Empty before the identity goes, and removed with it all the same: the clean-up is not
    // limited to folders that lost a favourite.
    list.add_folder(list.root(), "Empty");
    favourite_folder& only = list.add_folder(list.root(), "OnlyAnn");
    list.add_favourite(only, {"N", "*"}, "Ann", "#c", 0);
    list.add_favourite(list.root(), {"N", "*"}, "Ann", "#d", 0);
    event_log log = watch();

    int writes = 0;
    files.on_written = [&](std::string_view) { ++writes; };

    identities.remove(&ann);
    EXPECT_EQ(shape(list.root()), "Work[#b]");
    // Depth first, with a folder after its content: Inner goes once #a has left it, while Work
    // stays because #b belongs to Bob.
    EXPECT_EQ(log.events, (lines{"removed #a", "removed Inner", "removed Empty", "removed #c", "removed OnlyAnn",
                                 "removed #d"}));
    EXPECT_EQ(file(), file_of(list.root()));
    EXPECT_EQ(writes, 1);

    // Ann is gone, so the front entry is Bob. Losing #b empties Work, which then goes as well.
    identities.remove(&identities.entries().front());
    EXPECT_EQ(shape(list.root()), "") << "the root stays";
    EXPECT_EQ(file(), "<favorites/>");
}

TEST_F(favourite_file_test, NodesOutsideTheTreeChangeWithoutAWord)
{
    favourite_folder& work = list.add_folder(list.root(), "Work");
    favourite_entry& kept = list.add_favourite(work, {"N", "*"}, "Ann", "#a", 0);
    // Taken before the removal, so that the counted pointer keeps the node alive and `kept` can
    // still be used once the tree has let go of it.
    const counted_ptr<favourite_node> held = work.children().front();
    list.remove_favourite(kept);
    event_log log = watch();
    const std::string before = *file();

    list.modify_favourite(kept, {"N", "*"}, "Ann", "#b", 0);
    list.remove_favourite(kept);
    // A node outside the tree is tried both as the one to move and, on the next line, as the
    // target; neither may change the tree, the file or the log.
    list.move(kept, &work, false);
    list.move(work, &kept, false);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(file(), before);
    EXPECT_EQ(shape(list.root()), "Work[]");
}

TEST_F(favourite_file_test, NothingIsWrittenWithoutADataFolder)
{
    const std::string no_folder;
    stored_files nowhere(no_folder);
    favourite_list unsaved(identities, nowhere);
    unsaved.add_favourite(unsaved.root(), {"N", "*"}, "Ann", "#a", 0);
    EXPECT_FALSE(save_favourites(unsaved));
    // Loading with no file still clears the list: the favourite added above is gone afterwards.
    EXPECT_EQ(load_favourites(unsaved, question(true), favourites_question), list_load_result::missing);
    EXPECT_EQ(shape(unsaved.root()), "");
    // Nothing may have landed in the fixture's own data folder either.
    EXPECT_EQ(listing(), L"");
}

}  // namespace
