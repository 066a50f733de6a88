/*
 * Checks that lib::variant reports the type it holds, refuses wrong access with the right
 * exception and copies its value deeply. A table of small actions goes through run(), which turns
 * the exception thrown, if any, into an outcome to compare. The later tests follow a variant
 * through assignment, reset and copying.
 */
#include "foundation/lib/variant.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

namespace {

using text_variant = lib::variant<std::string, std::wstring>;

struct session_stub {};
using item_variant = lib::variant<void*, session_stub*>;

enum class outcome { fine, bad_cast, bad_argument };

// Exceptions of other types are not caught here; they leave run() and fail the test.
outcome run(const std::function<void()>& f)
{
    try {
        f();
        return outcome::fine;
    } catch (const lib::bad_variant_cast&) {
        return outcome::bad_cast;
    } catch (const lib::bad_variant_argument&) {
        return outcome::bad_argument;
    }
}

struct error_case {
    const char* what;
    std::function<void()> action;
    outcome expected;
};

TEST(Variant, ErrorTable)
{
    const text_variant empty;
    const text_variant narrow(std::string("abc"));
    // An empty variant answers differently by operation: get() is a bad cast, while type(),
    // copying and assigning from it are bad arguments. A null pointer is a held value, so type()
    // works on it. The lambdas refer to the two variants above, which must outlive the table.
    const error_case cases[] = {
        {"type of empty", [&] { (void)empty.type(); }, outcome::bad_argument},
        {"get from empty", [&] { (void)empty.get<std::string>(); }, outcome::bad_cast},
        {"copy of empty", [&] { text_variant copy(empty); }, outcome::bad_argument},
        {"assignment from empty", [&] { text_variant target(std::wstring(L"w")); target = empty; }, outcome::bad_argument},
        {"get of the held type", [&] { (void)narrow.get<std::string>(); }, outcome::fine},
        {"get of the other type", [&] { (void)narrow.get<std::wstring>(); }, outcome::bad_cast},
        {"get of an unused slot", [&] { (void)narrow.get<lib::unused_variant<2>>(); }, outcome::bad_cast},
        {"reset twice", [&] { text_variant v(std::string("x")); v.reset(); v.reset(); }, outcome::fine},
        {"type of a null pointer", [&] { item_variant v(static_cast<void*>(nullptr)); (void)v.type(); }, outcome::fine},
        {"get pointer as the other pointer type",
         [&] { item_variant v(static_cast<void*>(nullptr)); (void)v.get<session_stub*>(); }, outcome::bad_cast},
    };
    for (const error_case& c : cases) EXPECT_EQ(run(c.action), c.expected) << c.what;
}

TEST(Variant, HoldsAndReportsItsType)
{
    text_variant v(std::string("abc"));
    EXPECT_FALSE(v.empty());
    EXPECT_EQ(v.type(), typeid(std::string));
    EXPECT_EQ(v.get<std::string>(), "abc");

    // Assignment may change the held type: the narrow string is replaced by a wide one.
    v = std::wstring(L"wide");
    EXPECT_EQ(v.type(), typeid(std::wstring));
    EXPECT_EQ(v.get<std::wstring>(), L"wide");

    v.reset();
    EXPECT_TRUE(v.empty());

    item_variant root(static_cast<void*>(nullptr));
    EXPECT_FALSE(root.empty());
    EXPECT_EQ(root.type(), typeid(void*));
    session_stub s;
    // A session_stub* also converts to void*, but the variant must keep the exact type, or the
    // get() below would throw.
    root = &s;
    EXPECT_EQ(root.get<session_stub*>(), &s);
}

TEST(Variant, CopyIsIndependent)
{
    // Long enough to live on the heap, so a shallow copy would show under the sanitizers.
    const std::string long_text(200, 'a');
    text_variant original(long_text);
    text_variant copy(original);
    // get() on a non-const variant gives a reference, so this changes the string held in the copy.
    copy.get<std::string>() += "tail";
    EXPECT_EQ(original.get<std::string>(), long_text);
    EXPECT_EQ(copy.get<std::string>(), long_text + "tail");

    text_variant assigned(std::wstring(L"old"));
    assigned = original;
    // The source is emptied before the comparison, so the assigned variant must own its text.
    original.reset();
    EXPECT_EQ(assigned.get<std::string>(), long_text);
}

} // namespace
