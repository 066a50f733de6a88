/*
 * Connects the identity list to its file and picks the default identity at start-up.
 */
#include "model/identity_file.h"

list_load_result load_identities(identity_list& list, const std::string& data_folder, std::string& default_nick,
                                 const question_callback& ask, unsigned question)
{
    // Emptied before the file is opened, so old entries never mix with loaded ones; the second
    // discard_all below lets the loader drop a partial read.
    list.discard_all();
    return load_list_file(
        data_folder + identities_file_name, ask, question,
        [&](const xml_document& document) { read_identities(document.root, list, default_nick); },
        [&] { list.discard_all(); }, [&] { return save_identities(list, default_nick, data_folder); });
}

bool save_identities(const identity_list& list, const std::string& default_nick, const std::string& data_folder)
{
    xml_document document = identities_document(list, default_nick);
    return save_xml_file(data_folder + identities_file_name, document);
}

bool choose_default_identity(const identity_list& list, const std::string& saved_nick, identity& default_identity)
{
    const default_identity_pick pick = pick_default_identity(list, saved_nick);
    // An empty list also gives false, so the result alone does not tell whether an identity was
    // found.
    if (!pick.chosen) return false;
    // A copy, so later edits to the list entry do not reach default_identity.
    default_identity = *pick.chosen;
    return pick.fell_back;
}
