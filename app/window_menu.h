#pragma once
// The per-window commands of a chat window's system menu: detach or attach
// (53264) and six popups of options (menu 214) that set or clear one option of
// the window's window_settings record each. The record is shared by every
// window of the same name and server group; a default item clears the window's
// own value, so that the program-wide option applies again.
//
// A command's id is its system-command value, a multiple of 16: the low four
// bits of a WM_SYSCOMMAND value are the system's and are ignored. The check
// marks are computed from the record each time a menu opens.

#include <windows.h>

#include <optional>

class CFrameWnd;
class CMenu;

// Where the window menu's commands are, in the main frame's command range.
inline constexpr UINT first_window_command = 0xD000;
inline constexpr UINT last_window_command = 0xDFFF;

// Loads menu 214 into window_menu and puts the detach command and its popups
// (the Messages popup only for a channel) at the top of the frame's system
// menu. The popups stay window_menu's: the system menu only shows them. A
// desktop frame's detach item is checked.
void build_window_menu(CFrameWnd& frame, CMenu& window_menu, int type, bool desktop);
// Before the frame's window goes: the system menu, destroyed with the window,
// must not take window_menu's popups with it.
void remove_window_menu(CFrameWnd& frame, const CMenu& window_menu);
// WM_SYSCOMMAND of a chat frame: a window command, else the system's handling.
LRESULT window_menu_system_command(CFrameWnd& frame, WPARAM command, LPARAM lparam);
// WM_INITMENUPOPUP of a chat frame, for its system menu and the option
// popups: the system's handling (their items are enabled whatever the frame's
// command routing says), and the check marks. Nothing for any other popup.
std::optional<LRESULT> window_menu_popup_opening(CFrameWnd& frame, const CMenu& window_menu, WPARAM popup,
                                                 LPARAM lparam);

// Checks the commands in the popups of menu (not in menu itself) whose option
// is in the state the command produces; nothing when the frame has no document.
void update_window_menu_checks(CFrameWnd& frame, HMENU menu);
// Runs a command of the window menu for the frame's document; false when the
// frame has no document or the command is none of them.
bool run_window_command(CFrameWnd& frame, UINT command, LPARAM lparam);

// OnCmdMsg for the window commands' range, for the frame whose commands they
// are (null: none, the commands are not handled). Updates and handler queries
// are answered as handled, so that the items are never greyed. Nothing for an
// id outside the range.
std::optional<BOOL> route_window_command(CFrameWnd* frame, UINT id, int code, bool handler_query);
