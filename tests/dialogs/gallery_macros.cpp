// The gallery's pictures of the macro manager, filled with a disabled macro
// among others, and of the macro editor on a macro of several lines.

#include <windows.h>
#include <commctrl.h>

#include "dialog_gallery.h"
#include "dialogs/macro_dialogs.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"

namespace dialog_gallery {

namespace {

// Supplies the macro manager and the macro editor with one shared set of four macros from the
// core. Each entry calls it before opening its dialog, and whichever comes first does the filling;
// a list that already holds something is returned as it is, so repeated calls add no duplicates.
// The manager then has its first row selected, while the editor opens on a stored macro or on
// none.
macro_list& filled(dialog_test::environment& env)
{
    macro_list& macros = env.shell.core().macros();
    if (!macros.empty()) return macros;
    // The body holds two commands separated by CR LF, which gives the editor picture its several
    // lines.
    macros.add("/greet", "Welcomes someone to the channel", "/me waves at %1\r\n/say Welcome to %C%, %1!", true);
    macros.add("/op", "Gives operator status", "/mode %C% +o %1", true);
    macros.add("/away", "Marks you away with a reason", "/raw AWAY :%*", false);
    macros.add("/slap", "", "/me slaps %1 around a bit with a large trout", true);
    return macros;
}

}  // namespace

std::vector<entry> macro_entries()
{
    using env_t = dialog_test::environment;
    return {
        {IDD_MANAGE_MACROS, "manage-macros",
         [](env_t& env) {
             shot opened = open_modeless<CManageMacrosDialog>(IDD_MANAGE_MACROS, env, filled(env), &env.main());
             if (opened.window)
                 ListView_SetItemState(GetDlgItem(opened.window, IDC_MACRO_LIST), 0, LVIS_SELECTED | LVIS_FOCUSED,
                                       LVIS_SELECTED | LVIS_FOCUSED);
             return opened;
         }},
        {IDD_EDIT_MACRO, "edit-macro",
         [](env_t& env) {
             // The list must be filled before the lookup, or "/greet" would not be there to find.
             macro_list& macros = filled(env);
             return open_modeless<CEditMacroDialog>(IDD_EDIT_MACRO, env, macros, macros.find("/greet"), &env.main());
         }},
        {IDD_EDIT_MACRO, "new-macro",
         [](env_t& env) {
             // The null macro is what sets this picture apart from the one above: the editor has
             // no stored macro to show.
             return open_modeless<CEditMacroDialog>(IDD_EDIT_MACRO, env, filled(env), nullptr, &env.main());
         }},
    };
}

}  // namespace dialog_gallery
