/*
 * Checks that qm_smoke() links into the test program and returns 42.
 */
#include <gtest/gtest.h>
int qm_smoke();
TEST(Smoke, Runs) { EXPECT_EQ(qm_smoke(), 42); }
