/*
 * Pins the XML form of the identity and ignore lists from both directions: lists built in memory
 * are written and compared with golden files, and golden or hand-typed XML is read back into
 * lists. The entry made by bob() is input for the writer and expected result for the reader, so it
 * and identities_one.xml have to change together. Two further tests cover escaping and input the
 * writer itself does not produce. The last one drives write_entry and read_entry directly, with a
 * small format of its own, to show how text of several lines is split and joined.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/xml/xml_document.h"
#include "model/identity_list.h"
#include "model/ignore_list.h"
#include "model/list_format.h"
#include "support/xml_text.h"

namespace {

identity bob()
{
    identity i;
    i.nick = "Bob";
    i.name = "Bob Builder";
    i.email = "bob@example.org";
    i.invisible = true;
    i.last_server_used = {"Net", "irc.one.example"};
    i.alternate_nicks = {"Bob_"};
    return i;
}

TEST(ListFormat, IdentitiesAreWrittenByteForByte)
{
    identity_list list;
    list.add(bob());
    EXPECT_EQ(written(identities_document(list, "Bob")), golden("identities_one.xml"));
    // A list without entries still gives a document, which has its own golden file.
    EXPECT_EQ(written(identities_document(identity_list(), "")), golden("identities_empty.xml"));
}

TEST(ListFormat, IgnoreEntriesAreWrittenByteForByte)
{
    ignore_list list;
    list.add({"Net", "*"}, read_stored_mask("*!*@host.example"));
    EXPECT_EQ(written(list_document(list, ignore_list_format())), golden("ignore_list_one.xml"));
    EXPECT_EQ(written(list_document(ignore_list(), ignore_list_format())), golden("ignore_list_empty.xml"));
}

TEST(ListFormat, GoldenFilesReadBackIntoTheSameEntries)
{
    identity_list identities;
    // Starts with a value the file does not hold, so the check for Bob below proves that reading
    // assigned it.
    std::string default_nick = "unchanged";
    read_identities(parsed(golden("identities_one.xml")).root, identities, default_nick);
    ASSERT_EQ(identities.size(), 1u);
    EXPECT_EQ(identities.entries().front(), bob());
    EXPECT_EQ(default_nick, "Bob");

    ignore_list ignores;
    read_list(parsed(golden("ignore_list_one.xml")).root, ignores, ignore_list_format());
    ASSERT_EQ(ignores.size(), 1u);
    const ignore_entry& e = ignores.entries().front();
    EXPECT_EQ(e.user.nick, "*");
    EXPECT_EQ(e.user.user, "*");
    EXPECT_EQ(e.user.host, "host.example");
    // The stored server name * covers irc.two, and with nick and user stored as * the host alone
    // decides, so a nick that appears nowhere in the list is ignored too.
    EXPECT_TRUE(ignores.is_ignored(casemapping_rfc1459, {"Net", "irc.two"}, read_stored_mask("anyone!u@host.example")));
}

TEST(ListFormat, MarkupCharactersSurviveAWriteAndARead)
{
    // The text ends in a ready-made entity. It has to come back as the same five characters, which
    // fails if the writer leaves its ampersand alone or the reader decodes twice.
    const std::string nasty = "a&b <c> 'd' \"e\" &amp;";
    identity i = bob();
    i.nick = nasty;
    i.name = nasty;
    i.last_server_used = {nasty, nasty};
    i.alternate_nicks = {nasty, "\"", "&"};
    identity_list list;
    list.add(i);

    identity_list read;
    std::string default_nick;
    read_identities(parsed(written(identities_document(list, nasty))).root, read, default_nick);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.entries().front(), i);
    EXPECT_EQ(default_nick, nasty);

    ignore_list ignores;
    // The separators ! and @ split this into three parts, and each of them holds markup
    // characters.
    ignores.add({nasty, "*"}, read_stored_mask("<&>!'\"@&lt;"));
    ignore_list ignores_read;
    read_list(parsed(written(list_document(ignores, ignore_list_format()))).root, ignores_read, ignore_list_format());
    ASSERT_EQ(ignores_read.size(), 1u);
    EXPECT_EQ(ignores_read.entries().front().server.server_group, nasty);
    EXPECT_EQ(ignores_read.entries().front().user.to_string(), "<&>!'\"@&lt;");
}

TEST(ListFormat, ReadingToleratesWhatTheWriterNeverProduces)
{
    const std::string file =
        "<something_else>"
        "<identity/>"                                            // no fields: all defaults
        "<identity><nick value=\"a\"/><nick value=\"b\"/>"       // the later field wins
        "<invisible value=\"true\"/><nick/><unknown value=\"x\"/>"  // nick without value: empty
        "<alternate_nick value=\"one\"/><alternate_nick/><alternate_nick value=\"two\"/></identity>"
        "<identity><nick value=\"dup\"/></identity><identity><nick value=\"dup\"/></identity>"
        "<entry><nick value=\"not an identity\"/></entry>"
        "<default value=\"first\"/><default value=\"dup\"/>"
        "</something_else>";
    identity_list list;
    std::string default_nick;
    read_identities(parsed(file).root, list, default_nick);

    // Four identity elements count: the bare one, the one with repeated fields and both dup ones,
    // since reading does not drop duplicates. The entry element is passed over, and the odd root
    // name does not matter.
    ASSERT_EQ(list.size(), 4u);
    auto it = list.entries().begin();
    EXPECT_EQ(*it, identity{});
    ++it;
    // The nick fields run a, b, then one without a value, and that last one leaves the nick empty.
    EXPECT_EQ(it->nick, "");
    EXPECT_FALSE(it->invisible);
    // Unlike nick, repeated alternate_nick fields add up in file order, and the one without a
    // value adds an empty string.
    EXPECT_EQ(it->alternate_nicks, (std::vector<std::string>{"one", "", "two"}));
    EXPECT_EQ((++it)->nick, "dup");
    EXPECT_EQ((++it)->nick, "dup");
    EXPECT_EQ(default_nick, "dup");

    ignore_list ignores;
    read_list(parsed("<x><entry/><entry><server_group value=\"Net\"/></entry></x>").root, ignores,
              ignore_list_format());
    ASSERT_EQ(ignores.size(), 2u);
    const ignore_entry& bare = ignores.entries().front();
    EXPECT_EQ(bare.user.casemapping, casemapping_rfc1459);
    EXPECT_TRUE(ignores.is_ignored(casemapping_ascii, {"", ""}, read_stored_mask("x!y@z")))
        << "an entry without children ignores everybody on a server with empty names";
    // Neither entry has the group Other: the first has an empty group, the second has Net.
    EXPECT_FALSE(ignores.is_ignored(casemapping_ascii, {"Other", "any"}, read_stored_mask("x!y@z")));
}

// A multi-line field, as scripts store their text.
struct script_entry {
    std::string script;
};

TEST(ListFormat, LinesFieldStoresOneElementPerNonEmptyLine)
{
    // The accessor is generic and returns a reference, so one lambda can serve a const entry as
    // well as a mutable one.
    const list_format<script_entry> format{
        "scripts", "entry", {}, {lines_field<script_entry>("script", [](auto& e) -> auto& { return e.script; })}};

    // The text read back can differ from the text stored. Lines come back ending in \r\n, so a
    // missing final break is added; "a\r\n\r\nb\n" loses its empty line, and its bare \n becomes
    // \r\n. Text made of breaks alone leaves an empty script element and reads back as an empty
    // string.
    const struct {
        std::string script, file, read_back;
    } cases[] = {
        {"join #a\r\njoin #b", "<scripts>\r\n\t<entry>\r\n\t\t<script>\r\n\t\t\t<line>join #a</line>\r\n\t\t\t<line>join #b</line>\r\n\t\t</script>\r\n\t</entry>\r\n</scripts>",
         "join #a\r\njoin #b\r\n"},
        {"a\r\n\r\nb\n", "<scripts>\r\n\t<entry>\r\n\t\t<script>\r\n\t\t\t<line>a</line>\r\n\t\t\t<line>b</line>\r\n\t\t</script>\r\n\t</entry>\r\n</scripts>",
         "a\r\nb\r\n"},
        {"\r\n\r\n", "<scripts>\r\n\t<entry>\r\n\t\t<script/>\r\n\t</entry>\r\n</scripts>", ""},
        {"say <&>", "<scripts>\r\n\t<entry>\r\n\t\t<script>\r\n\t\t\t<line>say &lt;&amp;&gt;</line>\r\n\t\t</script>\r\n\t</entry>\r\n</scripts>",
         "say <&>\r\n"},
    };
    for (const auto& c : cases) {
        xml_document document;
        document.root.name = format.root_name;
        write_entry(document.root, format, script_entry{c.script});
        const std::string file = written(document);
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(read_entry(*parsed(file).root.children.at(0), format).script, c.read_back);
    }
}

}  // namespace
