/*
 * Pins which e-mail texts is_usable_email accepts: empty or with an inner colon passes, while a
 * space, tab, carriage return or leading colon fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialogs/identity_fields.h"

namespace {

TEST(IdentityFields, AnEmailThatWouldBreakTheRegistrationIsRefused)
{
    EXPECT_TRUE(is_usable_email("john@example.net"));
    EXPECT_TRUE(is_usable_email("a:b@x"));
    EXPECT_TRUE(is_usable_email(""));
    EXPECT_FALSE(is_usable_email("john smith@x"));
    EXPECT_FALSE(is_usable_email(":john@x"));
    EXPECT_FALSE(is_usable_email("john\t@x"));
    EXPECT_FALSE(is_usable_email("jo\rhn@x"));
}

}  // namespace
