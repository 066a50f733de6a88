#include "framework/thread_state.h"

namespace fw {

thread_state::~thread_state()
{
    if (creation_hook) UnhookWindowsHookEx(creation_hook);
}

thread_state& current_thread_state()
{
    thread_local thread_state state;
    return state;
}

} // namespace fw
