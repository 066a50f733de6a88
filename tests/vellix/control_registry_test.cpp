/*
 * Checks when the registry builds, replaces and destroys its controls, using a probe type that
 * counts its living instances. Looking up or creating an entry gives a handle, and a control
 * erased while its handle is held lives on until that handle goes. Its key is free in the meantime
 * and may already belong to a new control.
 */
#include "vellix/control_registry.h"

#include <gtest/gtest.h>

namespace {

// A control that counts its instances and carries a value set after creation.
struct probe {
    static inline int alive = 0;
    int value = 0;
    probe() { ++alive; }
    probe(const probe&) = delete;
    probe& operator=(const probe&) = delete;
    ~probe() { --alive; }
};

using registry = vellix::control_registry<int, probe>;

class control_registry_test : public ::testing::Test {
protected:
    // The counter is static and shared by the tests, so each one starts it at 0.
    void SetUp() override { probe::alive = 0; }
    registry entries;
};

TEST_F(control_registry_test, find_or_create_builds_once_per_key)
{
    entries.find_or_create(1)->value = 7;
    EXPECT_EQ(entries.find_or_create(1)->value, 7);
    EXPECT_EQ(entries.find_or_create(2)->value, 0);
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(probe::alive, 2);
    EXPECT_EQ(entries.find(3), nullptr);
}

TEST_F(control_registry_test, create_fresh_replaces_a_stale_entry)
{
    entries.find_or_create(1)->value = 7;
    EXPECT_EQ(entries.create_fresh(1)->value, 0);
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(probe::alive, 1);
}

TEST_F(control_registry_test, erase_destroys_at_once_when_no_handler_runs)
{
    entries.find_or_create(1);
    entries.erase(1);
    // Erasing a key that is already gone does nothing.
    entries.erase(1);
    EXPECT_EQ(entries.size(), 0u);
    EXPECT_EQ(probe::alive, 0);
}

TEST_F(control_registry_test, control_erased_inside_its_handler_lives_until_the_handler_ends)
{
    {
        const auto outer = entries.find_or_create(1);
        outer->value = 7;
        {
            // A nested handler (another window) closes first.
            const auto inner = entries.find_or_create(2);
            entries.erase(1);
        }
        EXPECT_EQ(entries.find(1), nullptr);
        // Control 1 has left the registry but is held by outer; control 2 is still registered.
        EXPECT_EQ(probe::alive, 2);
        EXPECT_EQ(outer->value, 7);

        // The handle is reused for a new window while the old control is busy.
        EXPECT_EQ(entries.create_fresh(1)->value, 0);
        // The old control 1, the new one and control 2.
        EXPECT_EQ(probe::alive, 3);
    }
    EXPECT_EQ(probe::alive, 2);
    EXPECT_EQ(entries.size(), 2u);
}

} // namespace
