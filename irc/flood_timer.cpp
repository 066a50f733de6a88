/*
 * Drives the send queues, rearming itself before each round of sending.
 */
#include "irc/flood_timer.h"

#include "irc/session_manager.h"

void flood_timer::on_timer()
{
    restart();
    sessions_->pump_send_queues();
}

bool flood_timer::has_work() const { return sessions_->has_queued_messages(); }
