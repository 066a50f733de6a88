// The gallery's pictures of the favourite and folder editors, the folder
// picker and the favourites manager, over a few servers, identities, folders
// and favourites.

#include <memory>

#include "dialog_gallery.h"
#include "dialogs/favourite_dialogs.h"
#include "dialogs/manage_favourites_dialog.h"
#include "irc/channel.h"
#include "irc/session.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"

namespace dialog_gallery {

namespace {

void fill_once(dialog_test::environment& env)
{
    using dialog_test::add_server;
    client_core& core = env.shell.core();
    favourite_list& favourites = env.shell.favourites();
    // Other families of the gallery may have filled the servers and
    // identities already; the favourites are this family's own.
    if (!favourites.root().children().empty()) return;
    add_server(core, "Quakenet", "Amsterdam");
    add_server(core, "Quakenet", "Oslo");
    add_server(core, "Libera", "Europe");
    if (core.identities().empty()) {
        identity ann;
        ann.nick = "Ann";
        ann.last_server_used = {"Quakenet", "Oslo"};
        core.identities().add(ann);
        identity bob;
        bob.nick = "Bob";
        core.identities().add(bob);
        core.set_default_identity(ann);
    }

    favourite_folder& music = favourites.add_folder(favourites.root(), "Music");
    favourite_folder& jazz = favourites.add_folder(music, "Jazz");
    favourites.add_favourite(jazz, {"Quakenet", "*"}, "Ann", "#bebop", 0);
    favourites.add_folder(music, "Folk");
    favourites.add_favourite(music, {"Libera", "Europe"}, "Bob", "#ballads", 0);
    favourites.add_favourite(favourites.root(), {"Quakenet", "*"}, "Ann", "#tea", 0);
    favourite_folder& films = favourites.add_folder(favourites.root(), "Films");
    favourites.add_favourite(films, {"Quakenet", "Oslo"}, "Ann", "#premieres", 0);
}

shot select_folder(dialog_test::environment& env)
{
    fill_once(env);
    // A channel of its own: the picker only needs something to be bound to.
    auto context = std::make_shared<session>(env.shell.core());
    auto target = std::make_shared<channel>(env.shell.core(), *context, "#tea");
    shot opened = open_modeless<CSelectFolderDialog>(IDD_SELECT_FOLDER, env, *target, &env.main());
    const auto close = opened.close;
    opened.close = [close, context, target]() mutable {
        if (close) close();
        target.reset();
        context.reset();
    };
    return opened;
}

}  // namespace

std::vector<entry> favourite_entries()
{
    return {
        {IDD_EDIT_FAVOURITE, "new",
         [](dialog_test::environment& env) {
             fill_once(env);
             return open_modeless<CEditFavouriteDialog>(IDD_EDIT_FAVOURITE, env, nullptr, &env.main());
         }},
        {IDD_EDIT_FOLDER, "new",
         [](dialog_test::environment& env) {
             return open_modeless<CEditFolderDialog>(IDD_EDIT_FOLDER, env, nullptr, &env.main());
         }},
        {IDD_SELECT_FOLDER, "folders", select_folder},
        {IDD_MANAGE_FAVOURITES, "tree",
         [](dialog_test::environment& env) {
             fill_once(env);
             return open_modeless<CManageFavouritesDialog>(IDD_MANAGE_FAVOURITES, env, &env.main());
         }},
    };
}

}  // namespace dialog_gallery
