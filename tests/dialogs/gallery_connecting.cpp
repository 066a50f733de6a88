// The gallery's pictures of the identity, server and connect dialogs, over a
// few identities and a server list of three groups.

#include "dialog_gallery.h"
#include "dialogs/connect_dialog.h"
#include "dialogs/edit_identity_dialog.h"
#include "dialogs/edit_server_dialog.h"
#include "dialogs/manage_identities_dialog.h"
#include "dialogs/manage_servers_dialog.h"
#include "client/client_core.h"
#include "res/dialogs_ids.h"

namespace dialog_gallery {

namespace {

// Supplies the gallery with entries that open the connect, identity and server dialogs on fixed
// sample data. Each entry is a callback that first has sample_core rebuild the lists in the
// environment's core and then opens its dialog modelessly, so the data is made when the picture is
// taken, not when the entries are listed. The order matters because the dialogs are given pointers
// into those lists.
server sample_server(const char* group, const char* name, const char* host, std::vector<port_range> ports)
{
    server s;
    s.server_group = group;
    s.server_name = name;
    s.host = host;
    s.port_ranges = std::move(ports);
    return s;
}

identity sample_identity(const char* nick, const char* name, server_id last = {})
{
    identity i;
    i.nick = nick;
    i.name = name;
    i.email = std::string(nick) + "@example.net";
    i.last_server_used = std::move(last);
    return i;
}

// The same sample lists for every picture, whatever an earlier one left.
client_core& sample_core(dialog_test::environment& env)
{
    client_core& core = env.shell.core();
    // Assigning replaces the whole server list. A range with equal ends is a single port, while
    // 7000 to 7002 covers three, so Hub shows both kinds.
    core.servers() = {
        sample_server("Example Net", "Hub", "hub.example.net", {{6667, 6667}, {7000, 7002}}),
        sample_server("Example Net", "Leaf", "leaf.example.net", {{6667, 6667}}),
        sample_server("Quill Net", "Random server", "irc.quill.example", {{6660, 6669}}),
        sample_server("Tea Chat", "Kettle", "kettle.tea.example", {{6697, 6697}}),
    };
    identity_list& identities = core.identities();
    while (!identities.empty()) identities.remove(&identities.entries().front());
    // The reference is used again after two more identities are added, so the list must not move
    // its entries when it grows.
    identity& ann = identities.add(sample_identity("Ann", "Ann Example", {"Example Net", "Leaf"}));
    ann.alternate_nicks = {"Ann_", "AnnE"};
    identities.add(sample_identity("Bob", "Bob Example"));
    identities.add(sample_identity("cid", "Cid Example"));
    core.set_default_identity(ann);
    return core;
}

}  // namespace

std::vector<entry> connecting_entries()
{
    return {
        {IDD_CONNECT, "connect",
         [](dialog_test::environment& env) {
             sample_core(env);
             return open_modeless<CConnectDialog>(IDD_CONNECT, env, server_id{}, &env.main());
         }},
        {IDD_MANAGE_IDENTITIES, "identities",
         [](dialog_test::environment& env) {
             sample_core(env);
             return open_modeless<CManageIdentitiesDialog>(IDD_MANAGE_IDENTITIES, env, &env.main());
         }},
        {IDD_EDIT_IDENTITY, "edit",
         [](dialog_test::environment& env) {
             // Ann is the first entry. The pointer leads into the list itself, and the next call
             // of sample_core removes that entry, so it serves this picture only.
             const identity* ann = &sample_core(env).identities().entries().front();
             return open_modeless<CEditIdentityDialog>(IDD_EDIT_IDENTITY, env, ann, &env.main());
         }},
        {IDD_EDIT_IDENTITY, "new",
         [](dialog_test::environment& env) {
             sample_core(env);
             return open_modeless<CEditIdentityDialog>(IDD_EDIT_IDENTITY, env, nullptr, &env.main());
         }},
        {IDD_MANAGE_SERVERS, "servers",
         [](dialog_test::environment& env) {
             sample_core(env);
             return open_modeless<CManageServersDialog>(IDD_MANAGE_SERVERS, env, &env.main());
         }},
        {IDD_EDIT_SERVER, "edit",
         [](dialog_test::environment& env) {
             // Hub, the first sample, is the server with two port ranges, which gives the editor
             // more than one to show. As with Ann, the pointer lasts until the lists are rebuilt.
             const server* hub = &sample_core(env).servers().front();
             return open_modeless<CEditServerDialog>(IDD_EDIT_SERVER, env, hub, &env.main());
         }},
        {IDD_EDIT_SERVER, "new",
         [](dialog_test::environment& env) {
             sample_core(env);
             return open_modeless<CEditServerDialog>(IDD_EDIT_SERVER, env, nullptr, &env.main());
         }},
    };
}

}  // namespace dialog_gallery
