/*
 * Checks that fill_template() goes through the template once, fills the first occurrence of each
 * placeholder and does not search the values it puts in.
 */
#include <gtest/gtest.h>

#include "foundation/template_text.h"

namespace {

TEST(FillTemplate, FirstOccurrenceOfEachPlaceholderInOneWalk)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%N%%MS%%SG% - %S%", "Ann on %S%net - irc.one"},   // a value holding a placeholder stays
        {"%S% and %S%", "irc.one and %S%"},                   // only the first is filled
        {"no placeholder", "no placeholder"},
        {"%N", "%N"},
        {"%%N%%", "%Ann%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fill_template(c.text, {{"%N%", "Ann"}, {"%MS%", " on "}, {"%SG%", "%S%net"}, {"%S%", "irc.one"}}),
                  c.expected);
    }
    // The %L% brought in by the value of %M% stays, and 3 goes to the template's own %L%.
    EXPECT_EQ(fill_template("Syntax error in %M%, line %L%.", {{"%M%", "/x%L%"}, {"%L%", "3"}}),
              "Syntax error in /x%L%, line 3.");
}

}  // namespace
