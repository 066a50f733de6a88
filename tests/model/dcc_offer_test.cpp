/*
 * Checks what happens to a DCC SEND offer between the raw message and the prompt. The text is
 * first read into an offer, whose file name is still just as the sender wrote it. From that, one
 * function makes a file name that can be used in a folder, and others make the texts shown to the
 * user, where unusual characters are spelled out instead of replaced. A separate check decides
 * from address and port whether the peer can be connected to at all. Most tests are tables of
 * input and expected result.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/text_conversion.h"
#include "foundation/visible_text.h"
#include "foundation/windows_file_name.h"
#include "model/dcc_offer.h"
#include "support/ill_formed_utf8.h"

namespace {

TEST(DccOffer, ReadsTheSixWordsOfASendOffer)
{
    dcc_offer offer;
    ASSERT_TRUE(read_dcc_send("\x01" "DCC SEND file.txt 3232235777 5000 1024\x01", offer));
    EXPECT_EQ(offer.file_name, "file.txt");
    EXPECT_EQ(offer.address, 3232235777u);
    EXPECT_EQ(offer.port, 5000);
    EXPECT_EQ(offer.size, 1024u);

    // A name with a blank arrives cut, and the numbers after it shift.
    ASSERT_TRUE(read_dcc_send("\x01" "DCC send \"my file\" 1 70000 extra\x01", offer));
    EXPECT_EQ(offer.file_name, "\"my");
    // The fourth word is file" and not a number, so the address reads as 0. The 1 after it becomes
    // the port, 70000 the size, and the last word is left over.
    EXPECT_EQ(offer.address, 0u);
    EXPECT_EQ(offer.port, 1);
    EXPECT_EQ(offer.size, 70000u);

    ASSERT_TRUE(read_dcc_send("\x01" "DCC SEND f 1 70000 9\x01", offer));
    // 70000 - 65536 = 4464.
    EXPECT_EQ(offer.port, 4464);  // the low 16 bits

    // Five words are one too few. The CHAT line below has all six, so it is the second word that
    // rules it out.
    EXPECT_FALSE(read_dcc_send("\x01" "DCC SEND a 1 2\x01", offer));
    EXPECT_FALSE(read_dcc_send("\x01" "DCC CHAT chat 1 2 3\x01", offer));
}

TEST(DccOffer, OnlyCapitalDccOpensARequest)
{
    // The request needs both the leading \x01 and "DCC" in capitals; each of the other two lines
    // lacks one of them.
    EXPECT_TRUE(opens_dcc_request("\x01" "DCC SEND a 1 2 3\x01"));
    EXPECT_FALSE(opens_dcc_request("\x01" "dcc SEND a 1 2 3\x01"));
    EXPECT_FALSE(opens_dcc_request("DCC SEND a 1 2 3"));
}

}  // namespace

namespace {

std::string proposed(const std::string& offered)
{
    dcc_offer offer;
    offer.file_name = offered;
    return proposed_file_name(offer);
}

TEST(DccOffer, ProposesANameThatStaysInTheChosenFolder)
{
    // The lengths lie around the limit of 200 characters. A short extension survives the cut: 196
    // + 4 for ".txt" is 200. A reserved name gets its underscore before the cut, so "CON." with
    // 196 letters grows to 201 and loses one letter. After 199 letters a surrogate pair would need
    // places 200 and 201, so it is dropped whole.
    const std::string n196(196, 'n'), n199(199, 'n'), n200(200, 'n'), n300(300, 'n');
    const struct {
        std::string offered, expected;
    } rows[] = {
        {"file.txt", "file.txt"},
        {"../x", "x"},
        {"..\\x", "x"},
        {"C:\\x", "x"},
        {"\\\\host\\share\\x", "x"},
        {"dir/", "download"},
        {"C:x", "C_x"},
        {"a:b", "a_b"},
        {"\"quoted\"", "_quoted_"},
        {"a|b?c*d<e>f", "a_b_c_d_e_f"},
        {"a\x01\x1f\x7f" "b", "a___b"},
        {"CON", "_CON"},
        {"con.txt", "_con.txt"},
        {"COM1", "_COM1"},
        {"lpt9.tar.gz", "_lpt9.tar.gz"},
        {"CON .txt", "_CON .txt"},
        {"CONIN$", "_CONIN$"},
        {"COM\xC2\xB9", "_COM\xB9"},  // a superscript one
        {"COM0", "_COM0"},
        {"COM10", "COM10"},
        {"CONSOLE", "CONSOLE"},
        {"_CON", "_CON"},
        {"NUL.", "_NUL"},
        {"name ", "name"},
        {"name. . ", "name"},
        {"", "download"},
        {".", "download"},
        {"..", "download"},
        {"...", "download"},
        {"caf\xC3\xA9.txt", "caf\xE9.txt"},  // narrow text keeps U+00E9 as one byte
        {"\xED\xA0\x80" "x", "\xC3\xAD\xA0_x"},  // no half of a pair: three characters, U+0080 a control
        {n300 + ".txt", n196 + ".txt"},
        {n300, n200},
        {n300 + "." + std::string(100, 'e'), n200},  // too long to be an extension
        {n199 + "\xF0\x9F\x98\x80" "xx", n199},       // the cut keeps a pair whole or drops it
        {n196 + "  .txt.", n196 + ".txt"},
        {"CON." + std::string(196, 'e'), "_CON." + std::string(195, 'e')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.offered);
        const std::string name = proposed(row.offered);
        EXPECT_EQ(name, row.expected);
        // A proposed name has to come back unchanged when it is put through again, so an
        // underscore in front of a reserved name is not added twice.
        EXPECT_EQ(proposed(name), name);
    }
}

// The name is made in the UTF-16 form the system takes: bytes that only a lenient
// reader takes for "/", "." or ":" stay characters of the name.
TEST(DccOffer, IllFormedUtf8StaysPartOfTheProposedName)
{
    for (const auto& row : test_support::ill_formed_utf8_sequences()) {
        SCOPED_TRACE(row.what);
        std::wstring expected = L"x";
        for (const char c : row.bytes) {
            // The step through unsigned char matters where char is signed: byte 0xC0 would
            // otherwise widen to 0xFFC0 instead of U+00C0.
            const auto unit = static_cast<wchar_t>(static_cast<unsigned char>(c));
            expected += is_control_character(unit) ? L'_' : unit;
        }
        expected += L"y";
        const std::wstring name = utf8_to_utf16(proposed("x" + row.bytes + "y"));
        EXPECT_EQ(name, expected);
        EXPECT_TRUE(is_plain_file_name(name));
    }
    // Drops the first character of the channel name, leaving the overlong sequences that a lenient
    // reader would take for a path upwards. They have to come through unchanged.
    const std::string climbing = test_support::overlong_climbing_channel(20).substr(1);
    EXPECT_EQ(utf8_to_utf16(proposed(climbing)), utf8_to_utf16(climbing));
    // A lone surrogate that reaches the wide form some other way is replaced.
    EXPECT_EQ(proposed_file_name(std::wstring(L"a\xD800" L"b\xDC00")), L"a_b_");
}

TEST(DccOffer, FormatAndControlCharactersAreReplacedInTheNameAndShownInThePrompt)
{
    // Each row gives the raw name, the name for the disk and the text for the prompt. U+E0041
    // takes two UTF-16 units but yields a single underscore. The accented letters of the last row
    // are ordinary text and stay in both.
    const struct {
        const char* offered;
        const char* proposed;
        const char* shown;
    } rows[] = {
        {"cv\xE2\x80\xAE" "fdp.exe", "cv_fdp.exe", "cv<U+202E>fdp.exe"},  // right-to-left override
        {"a\xE2\x80\x8E" "b\xE2\x80\x8F" "c", "a_b_c", "a<U+200E>b<U+200F>c"},
        {"\xE2\x80\xAA" "x\xE2\x80\xAC" ".txt", "_x_.txt", "<U+202A>x<U+202C>.txt"},
        {"\xE2\x81\xA6" "x\xE2\x81\xA9" ".txt", "_x_.txt", "<U+2066>x<U+2069>.txt"},
        {"x\xD8\x9C" ".txt", "x_.txt", "x<U+061C>.txt"},
        {"zero\xE2\x80\x8B" "width\xEF\xBB\xBF" ".txt", "zero_width_.txt", "zero<U+200B>width<U+FEFF>.txt"},
        {"soft\xC2\xAD" "hyphen", "soft_hyphen", "soft<U+00AD>hyphen"},
        {"line\xE2\x80\xA8" "break", "line_break", "line<U+2028>break"},
        {"tag\xF3\xA0\x81\x81" ".txt", "tag_.txt", "tag<U+E0041>.txt"},
        {"next\xC2\x85" "line", "next_line", "next<U+0085>line"},
        {"bell\x07", "bell_", "bell<U+0007>"},
        {"r\xC3\xA9sum\xC3\xA9.pdf", "r\xE9sum\xE9.pdf", "r\xE9sum\xE9.pdf"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.offered);
        dcc_offer offer;
        offer.file_name = row.offered;
        offer.sender = hostmask("bob\xE2\x80\xAE!b@h", casemapping_rfc1459);
        EXPECT_EQ(proposed_file_name(offer), row.proposed);
        EXPECT_EQ(shown_file_name(offer), row.shown);
        // Only the nick is shown, without user and host, and the override character in it is
        // spelled out like those in file names.
        EXPECT_EQ(shown_sender(offer), "bob<U+202E>");
    }
}

TEST(DccOffer, ReachableOffersNameAUsablePeer)
{
    const struct {
        std::uint32_t address;
        std::uint16_t port;
        bool server_on_loopback, reachable;
    } rows[] = {
        {3232235777u, 5000, false, true},   // 192.168.1.1
        {0, 5000, false, false},
        {3232235777u, 0, false, false},
        {3758162177u, 5000, false, false},  // 224.1.1.1
        {4026531839u, 5000, false, false},  // 239.255.255.255
        {4294967295u, 5000, false, false},  // broadcast
        {2130706433u, 5000, false, false},  // 127.0.0.1 beside a remote server
        {2147483647u, 5000, false, false},  // 127.255.255.255
        {2130706433u, 5000, true, true},    // beside a server on loopback
        {3232235777u, 5000, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        dcc_offer offer;
        offer.address = row.address;
        offer.port = row.port;
        EXPECT_EQ(is_reachable_offer(offer, row.server_on_loopback), row.reachable);
    }
}

}  // namespace
