// For white-box tests: the window classes registered from the statically
// linked control for the whole run of the executable.
#include "vellix/window_classes.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace vellix_test {
namespace {

class classes_of_this_module : public ::testing::Environment {
public:
    void SetUp() override { vellix::register_window_classes(GetModuleHandleW(nullptr)); }
    void TearDown() override { vellix::unregister_window_classes(GetModuleHandleW(nullptr)); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new classes_of_this_module);

} // namespace
} // namespace vellix_test
