#pragma once
// A started program with one registered session on a scripted peer (server
// group "Test", server "Peer", nick "Ann"), whose server lines a test feeds in
// as if they had arrived, and the ways to a target's document, view and frame.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "app/quillmere_doc.h"
#include "app/quillmere_view.h"
#include "framework/frame_wnd.h"
#include "framework/mdi.h"
#include "irc/session.h"
#include "support/scripted_peer.h"

namespace app_test {

// Keys held down (Ctrl, Alt) for the keys pressed while it lives.
class keys_held {
public:
    explicit keys_held(std::initializer_list<int> keys);
    keys_held(const keys_held&) = delete;
    keys_held& operator=(const keys_held&) = delete;
    ~keys_held();

private:
    std::vector<int> keys_;
};

class ChatWindows : public testing::Test {
protected:
    void SetUp() override;

    // Lines (without CR LF) as the server's next bytes.
    void serve(const std::string& line);
    // Ann asks to join the channel; nothing has come back yet.
    void ask_to_join(const std::string& channel);
    // The channel Ann asks to join and the server says she has joined; its
    // window is open, in front.
    chat_target& join(const std::string& channel);
    bool peer_received(const std::string& line) const;
    // The user types in the target's window: in front, with the keyboard in
    // its input line, which this returns.
    HWND type_in(const chat_target& target);
    // Characters typed into whatever window has the keyboard, and Enter there.
    static void type_keys(const std::wstring& text);
    static void press_enter();
    // Input as the program's loop hands it on: through the application first,
    // then to its window.
    void user_input(HWND window, UINT message, WPARAM wparam, LPARAM lparam = 0);

    CQuillmereDoc* document_of(const chat_target& target) const { return app.FindDocument(target); }
    CQuillmereView* view_of(const chat_target& target) const;
    CFrameWnd* frame_of(const chat_target& target) const;
    CMDIFrameWnd& main_frame() const;
    void pump() { pump_until(app, [] { return false; }, std::chrono::milliseconds(50)); }

    // What the program's loop does in turn: the messages that wait, then a tick
    // of the network timer (the layout pass and an idle pass, which serves the
    // network). The timer's ticks and the pass's own call for the next pass
    // are left alone, so that each turn runs one network pass. In a flood the
    // pass's call for the next comes before any paint, so the window manager
    // delivers none (paints false): what is drawn, the program draws itself.
    void turn(bool paints = true);
    // The lines arrive in the next network pass.
    void arrive(std::vector<std::string> lines);
    // Network passes run by turns.
    int passes = 0;
    // Whether each pass ends with bytes still waiting.
    bool network_busy = false;

    scoped_profile profile;
    test_support::scripted_peer peer;
    test_app app;
    session* s = nullptr;

private:
    std::vector<std::string> arriving_;
};

}  // namespace app_test
