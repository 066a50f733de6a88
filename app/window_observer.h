#pragma once
// window_observer: hears of the chat windows inside the main window. Child
// frames report their coming and going, views the activity of a window in the
// background, documents a target's new name or online state. Windows on the
// desktop report nothing.

class CFrameWnd;
class chat_target;

class window_observer {
public:
    virtual void window_added(CFrameWnd* frame, chat_target* target) = 0;
    virtual void window_removed(CFrameWnd* frame, chat_target* target) = 0;
    virtual void window_activity(chat_target* target) = 0;
    virtual void window_updated(chat_target* target) = 0;

protected:
    ~window_observer() = default;
};
