#include "framework/thread_state.h"

namespace fw {

namespace {

// Trivially destructible, so it can still be read after the state is gone.
thread_local bool state_destroyed = false;

} // namespace

thread_state::~thread_state()
{
    if (cbt_hook) UnhookWindowsHookEx(cbt_hook);
    state_destroyed = true;
}

thread_state& current_thread_state()
{
    thread_local thread_state state;
    return state;
}

thread_state* existing_thread_state() { return state_destroyed ? nullptr : &current_thread_state(); }

} // namespace fw
