#pragma once
// What the screenshot programs of the chat windows share: a session with a
// scripted server on 127.0.0.1 and the views of its windows.

#include <windows.h>

#include <string>

#include "app/quillmere_app.h"
#include "app/quillmere_doc.h"
#include "app/quillmere_view.h"
#include "foundation/net/buffer.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "support/scripted_peer.h"
#include "support/screen_capture.h"

namespace test_support {

// Connects as Ann to the peer (started here) and waits until it has played its
// script; null when the session could not be made.
inline session* connect_to(CQuillmereApp& app, scripted_peer& peer)
{
    peer.start();
    server entry;
    entry.server_group = "Quillmere";
    entry.server_name = "irc.quillmere.test";
    entry.host = "127.0.0.1";
    entry.port_ranges = {{peer.port(), peer.port()}};
    identity ann;
    ann.nick = "Ann";
    if (!app.core().sessions().connect(entry, ann, "")) return nullptr;
    session* const s = &*app.core().sessions().sessions().back();
    for (int tries = 0; tries < 500 && !peer.done(); ++tries) pump_for(10);
    return s;
}

// A line as if the server had sent it.
inline void serve(session& s, const std::string& line)
{
    buffer bytes(line + "\r\n");
    s.received(s.server_connection(), &bytes);
}

inline CQuillmereView* view_of(CQuillmereApp& app, chat_target* target)
{
    CQuillmereDoc* document = target ? app.FindDocument(*target) : nullptr;
    return document ? dynamic_cast<CQuillmereView*>(document->GetFirstView()) : nullptr;
}

}  // namespace test_support
