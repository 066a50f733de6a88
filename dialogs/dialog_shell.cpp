/*
 * Keeps one unowned pointer to the registered shell; each scope restores the pointer it replaced,
 * so nested scopes must end in reverse order.
 */
#include "dialogs/dialog_shell.h"

#include <stdexcept>
#include <utility>

namespace {

dialog_shell* registered = nullptr;

}  // namespace

dialog_shell& get_dialog_shell()
{
    if (!registered) throw std::logic_error("no application shell for the dialogs");
    return *registered;
}

scoped_dialog_shell::scoped_dialog_shell(dialog_shell& shell) : previous_(std::exchange(registered, &shell)) {}

scoped_dialog_shell::~scoped_dialog_shell()
{
    registered = previous_;
}
