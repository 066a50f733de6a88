#pragma once
// The gtest side of the dialog harness: every test runs in an environment of
// its own and fails when the framework reported anything meanwhile (a data
// exchange that names a control its template lacks, an exception in a handler).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "dialog_harness.h"
#include "framework/win_thread.h"
#include "support/patience.h"

namespace dialog_test {

class DialogTest : public testing::Test {
protected:
    environment env;

    void TearDown() override
    {
        for (const std::wstring& warning : env.warnings) ADD_FAILURE() << "framework warning: " << to_narrow(warning);
    }

    static std::string to_narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
};

// Pumps through the framework (as the program's loop does: dialog keys reach
// the dialogs) until the condition holds or the time is up.
inline bool pump_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = test_support::patience)
{
    return pump_until(condition, timeout, {});
}

}  // namespace dialog_test
