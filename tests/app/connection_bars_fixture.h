#pragma once
// The connection explorer and monitor of a started program with one session on
// a scripted peer: the ways to their tree items and what they show.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/chat_window_fixture.h"
#include "app/connection_explorer.h"
#include "app/main_frame.h"

namespace app_test {

class ConnectionBars : public ChatWindows {
protected:
    CMainFrame& frame() const { return dynamic_cast<CMainFrame&>(*app.m_pMainWnd); }
    CConnectionExplorer& explorer() const { return frame().explorer; }
    CConnectionExplorer& monitor() const { return frame().monitor; }

    void say(const std::string& to, const std::string& text, const std::string& from = "Bob")
    {
        serve(":" + from + "!u@h PRIVMSG " + to + " :" + text);
    }
    // A private chat that Zed (or another) opened by writing to Ann.
    chat_target& query_from(const std::string& nick)
    {
        say("Ann", "hello", nick);
        chat_target* opened = s->find_target(nick);
        EXPECT_NE(opened, nullptr);
        return *opened;
    }
    // The targets under the session's item, in tree order.
    static std::vector<chat_target*> target_order(const CConnectionExplorer& bar, const session& owner)
    {
        std::vector<chat_target*> order;
        for (HTREEITEM item = bar.tree.GetChildItem(bar.FindItem(owner)); item; item = bar.tree.GetNextSiblingItem(item))
            order.push_back(reinterpret_cast<chat_target*>(bar.tree.GetItemData(item)));
        return order;
    }
    static std::wstring text_of(const CConnectionExplorer& bar, HTREEITEM item)
    {
        return std::wstring(bar.tree.GetItemText(item));
    }
    static bool bold(const CConnectionExplorer& bar, HTREEITEM item)
    {
        return (bar.tree.GetItemState(item, TVIS_BOLD) & TVIS_BOLD) != 0;
    }
    // Every target read, as when each window had been activated.
    void read_all()
    {
        std::vector<chat_target*> all;
        s->collect_targets(all);
        for (chat_target* target : all) target->activate();
    }
};

}  // namespace app_test
