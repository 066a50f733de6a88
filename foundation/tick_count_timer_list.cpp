/*
 * Supplies a timer_list with its clock: the system's tick count, in milliseconds.
 */
#include "foundation/tick_count_timer_list.h"

#include <windows.h>

std::uint32_t tick_count_timer_list::now() const { return GetTickCount(); }
