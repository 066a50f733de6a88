/*
 * Checks that XML documents are written in one exact byte layout and read back with damage
 * reported. Tests build a tree of elements or parse a string, then compare bytes, tree or flags
 * through the small helpers read_text and written. A golden file ties both directions together:
 * loaded and saved, it must not change by a byte, and cut short it must read as damaged. The
 * tables also fix which flaws the reader tolerates without calling the document damaged.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>

#include "foundation/xml/xml_document.h"

namespace {

// The two answers are independent: empty input is neither found nor an error, plain text is an
// error with nothing found, and a damaged document can be both found and an error.
struct read_result {
    bool found;
    bool error;
};

read_result read_text(xml_document& document, const std::string& bytes)
{
    std::istringstream in(bytes);
    const bool found = document.read(in);
    return {found, document.error};
}

std::string written(xml_document& document)
{
    std::ostringstream out;
    // A failed write marks the test as failed but still returns what was written, so the
    // comparison in the caller shows how far it got.
    EXPECT_TRUE(document.write(out));
    return out.str();
}

std::string golden_bytes()
{
    // Binary mode keeps the CR LF pairs that the byte comparisons depend on. The relative name is
    // looked up in the folder the test runs in.
    std::ifstream in("golden_list.xml", std::ios::binary);
    EXPECT_TRUE(in.is_open()) << "golden_list.xml is copied beside the test";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(XmlWriter, ListLayoutIsByteExact)
{
    xml_document document;
    document.root.name = "auto_join_list";
    xml_element& entry = document.root.add_child("entry");
    entry.add_child("server_group").add_attribute("value", "x");
    entry.add_child("channel").add_attribute("value", "#a&b");

    const std::string bytes = written(document);
    // Each level is indented by one tab and lines end in CR LF, but nothing follows the root's end
    // tag.
    EXPECT_EQ(bytes,
              "<auto_join_list>\r\n"
              "\t<entry>\r\n"
              "\t\t<server_group value=\"x\" />\r\n"
              "\t\t<channel value=\"#a&amp;b\" />\r\n"
              "\t</entry>\r\n"
              "</auto_join_list>");

    xml_document back;
    EXPECT_TRUE(read_text(back, bytes).found);
    EXPECT_FALSE(back.error);
    ASSERT_EQ(back.root.children.size(), 1u);
    const xml_element& read_entry = *back.root.children[0];
    ASSERT_EQ(read_entry.children.size(), 2u);
    EXPECT_EQ(read_entry.children[1]->name, "channel");
    EXPECT_EQ(read_entry.children[1]->attribute("value"), "#a&b");
}

TEST(XmlWriter, ClosingForms)
{
    xml_document document;
    document.root.name = "list";
    EXPECT_EQ(written(document), "<list/>");

    // The blank before "/>" appears once there is an attribute; a bare empty element closes
    // without one.
    document.root.add_attribute("a", "1");
    EXPECT_EQ(written(document), "<list a=\"1\" />");

    xml_document lines;
    lines.root.name = "script";
    // A child with an empty name is a text node. It is written inline, so <line> stays on one line
    // instead of being indented like an element.
    lines.root.add_child("line").add_child("").text = "a < b";
    const std::string bytes = written(lines);
    EXPECT_EQ(bytes, "<script>\r\n\t<line>a &lt; b</line>\r\n</script>");

    xml_document back;
    read_text(back, bytes);
    const xml_element& line = *back.root.children.at(0);
    ASSERT_EQ(line.children.size(), 1u);
    EXPECT_TRUE(line.children[0]->is_text());
    EXPECT_EQ(line.children[0]->text, "a < b");
    // The element's own text repeats that of its text node, so callers needn't go down to the
    // child.
    EXPECT_EQ(line.text, "a < b");
}

TEST(XmlWriter, EscapesEveryEntityCharacter)
{
    const xml_document document;
    // Each input character is escaped once: the "&" of a ready-made "&amp;" is escaped like any
    // other, giving "&amp;amp;".
    EXPECT_EQ(document.escape("&<>'\"&amp;"), "&amp;&lt;&gt;&apos;&quot;&amp;amp;");
}

// A bounded sink: a full disk.
class bounded_buffer : public std::streambuf {
public:
    explicit bounded_buffer(std::size_t room) : room_(room) {}

protected:
    // No put area is ever set, so every character written arrives here and uses up one unit of
    // room. With none left, eof makes the stream fail.
    int_type overflow(int_type c) override
    {
        if (room_ == 0 || traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
        --room_;
        return c;
    }

private:
    std::size_t room_;
};

TEST(XmlWriter, ReportsAFailingStream)
{
    xml_document document;
    document.root.name = "list";
    document.root.add_child("entry").add_attribute("value", "x");
    // The root's start tag and line break take 8 bytes, so the room runs out inside the indented
    // entry.
    bounded_buffer full_disk(10);
    std::ostream out(&full_disk);
    EXPECT_FALSE(document.write(out));
}

TEST(XmlDocument, GoldenFileSurvivesLoadAndSaveByteForByte)
{
    const std::string golden = golden_bytes();
    ASSERT_FALSE(golden.empty());

    xml_document document;
    EXPECT_TRUE(read_text(document, golden).found);
    EXPECT_FALSE(document.error);
    EXPECT_EQ(document.root.name, "macro_list");
    const xml_element& first_line = *document.root.children.at(0)->children.at(2)->children.at(0);
    EXPECT_EQ(first_line.text, "/say Hello & welcome to <%C%>");
    const xml_element& group = *document.root.children.at(2);
    EXPECT_EQ(group.attribute("kind"), "a < b");
    EXPECT_EQ(group.children.at(1)->text, "firstsecond");

    // A second trip through the writer: the escapes and layout checked piecemeal above must
    // together restore the file.
    EXPECT_EQ(written(document), golden);
}

// Cut anywhere, the file reads as damaged, never as a shorter list.
TEST(XmlReader, EveryTruncationOfAFileIsAnError)
{
    const std::string golden = golden_bytes();
    // Length 0 is left out because an empty file is not damage. As bytes after a finished root are
    // ignored, the golden file must end right at the root's closing ">", or the last cuts would
    // read as whole.
    for (std::size_t length = 1; length < golden.size(); ++length) {
        xml_document document;
        read_text(document, golden.substr(0, length));
        EXPECT_TRUE(document.error) << "cut after " << length << " bytes: " << golden.substr(0, length);
    }
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct damage_case {
    const char* name;
    std::string text;
    bool found;
    bool error;
};

class XmlDamage : public testing::TestWithParam<damage_case> {};

TEST_P(XmlDamage, SetsTheErrorFlagExactlyForDamage)
{
    const damage_case& c = GetParam();
    xml_document document;
    const read_result result = read_text(document, c.text);
    EXPECT_EQ(result.found, c.found);
    EXPECT_EQ(result.error, c.error);
}

// Gives properly closed elements, one inside the other: nested(2) is "<a><a></a></a>". Only the
// depth can then be at fault.
std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
}

// Files with damage inside the root are still found, so callers must look at the error flag as
// well. The depth cases pin max_depth as accepted and max_depth + 2 as refused, and leave the
// depth between them open.
INSTANTIATE_TEST_SUITE_P(
    Files, XmlDamage,
    testing::Values(
        damage_case{"Empty", "", false, false},
        damage_case{"OnlyBlankLines", "\r\n  \r\n\t\n", false, false},
        damage_case{"AmpersandWithoutSemicolon", "<a>a & b</a>", true, true},
        damage_case{"AmpersandInAttribute", "<a v=\"x & y\"/>", true, true},
        damage_case{"UnquotedAttribute", "<a v=x>t</a>", true, true},
        damage_case{"NothingAfterEquals", "<a v=>t</a>", true, true},
        damage_case{"MismatchedEndTag", "<a></b>", true, true},
        damage_case{"ChildNotClosed", "<a><b></a>", true, true},
        damage_case{"RootNeverClosed", "<a><b/>", true, true},
        damage_case{"RootTagCutOff", "<a v=\"1\"", false, true},
        damage_case{"TextWithoutTags", "just text", false, true},
        damage_case{"UnreadableRootName", "<=\"x\">t</a>", true, true},
        damage_case{"ElementWithoutName", "<a>< b/></a>", true, true},
        damage_case{"NestingTooDeep", nested(xml_document::max_depth + 2), true, true},
        damage_case{"DeepButWithinLimit", nested(xml_document::max_depth), true, false},
        damage_case{"SpaceBeforeEqualsDropsAttribute", "<a b =\"x\" c=\"y\">t</a>", true, false},
        damage_case{"UnknownEntityRemoved", "<a>&foo;</a>", true, false},
        damage_case{"DeclarationAndCommentSkipped", "<?xml version=\"1.0\"?>\r\n<!-- c -->\r\n<a/>", true, false},
        damage_case{"TrailingJunkIgnored", "<a/>\r\n<b>", true, false}),
    [](const testing::TestParamInfo<damage_case>& info) { return std::string(info.param.name); });

TEST(XmlReader, ToleratedForms)
{
    xml_document document;
    read_text(document,
              "<?xml version=\"1.0\"?>\n<!-- note -->\n<a x='1' y=\"2\" x=\"3\">\n  hello  \n  world  \n</a>");
    EXPECT_FALSE(document.error);
    EXPECT_EQ(document.root.name, "a");
    // Of two attributes with the same name, the first one counts.
    EXPECT_EQ(document.root.attribute("x"), "1");
    EXPECT_EQ(document.root.attribute("y"), "2");
    EXPECT_EQ(document.root.attribute("missing"), "");
    // Blanks around each line of text are dropped and the lines joined by one blank.
    EXPECT_EQ(document.root.text, "hello world");

    xml_document dropped;
    read_text(dropped, "<a b =\"x\" c=\"y\">t</a>");
    // The blank before "=" costs not just b but also the well-formed c after it.
    EXPECT_TRUE(dropped.root.attributes.empty());
}

TEST(XmlReader, DecodesReferencesOneLevelDeep)
{
    xml_document document;
    EXPECT_EQ(document.decode_entities("&#65;&#x42;&foo;C"), "ABC");
    // Decoded text is not decoded again: "&amp;amp;" gives "&amp;", not "&".
    EXPECT_EQ(document.decode_entities("Tom &amp;amp; Jerry"), "Tom &amp; Jerry");
    EXPECT_EQ(document.decode_entities("&amp;"), "&");
    // 321 is 256 + 65, and 65 is "A".
    EXPECT_EQ(document.decode_entities("&#321;"), "A");  // low 8 bits of 321
    EXPECT_EQ(document.decode_entities("&#;"), std::string(1, '\0'));
    // Has to be asked before the next call, whose bare "&" sets the flag.
    EXPECT_FALSE(document.error);
    // One "&" without a semicolon leaves the whole text as it was, even the valid "&lt;" in front
    // of it.
    EXPECT_EQ(document.decode_entities("&lt; a & b"), "&lt; a & b");
    EXPECT_TRUE(document.error);
}

TEST(XmlReader, NextTagSkipsCommentsAndProcessingInstructions)
{
    const xml_document document;
    // The comment is skipped up to its first ">", not up to "-->", so the search goes on at " y"
    // and finds <z>.
    const std::string text = "x <?pi?> <!-- c > y <z>";
    const token_range tag = document.next_tag(text.data(), text.data() + text.size());
    EXPECT_EQ(tag.str(), "z");

    const std::string none = "no tags here";
    const token_range empty = document.next_tag(none.data(), none.data() + none.size());
    EXPECT_TRUE(empty.empty());
    // With no tag left, the empty range sits at the end of the text, so a caller can tell that
    // everything was searched.
    EXPECT_EQ(empty.first, none.data() + none.size());
}

TEST(XmlElement, InsertChildKeepsOrder)
{
    xml_element list;
    list.add_child("b");
    list.insert_child(0, "a");
    // The list holds two children by now, so position 2 is its end and inserting there appends.
    list.insert_child(2, "c");
    ASSERT_EQ(list.children.size(), 3u);
    EXPECT_EQ(list.children[0]->name, "a");
    EXPECT_EQ(list.children[1]->name, "b");
    EXPECT_EQ(list.children[2]->name, "c");
}

}  // namespace
