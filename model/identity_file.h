#pragma once
// identities.xml in the data folder (a path ending in a separator).

#include <string>

#include "model/identity_list.h"
#include "model/list_file.h"

// Empties the list without events and reads the file into it, in file order.
// default_nick comes in as the nick of the current default identity (written
// when a damaged file is replaced) and goes out as the file's "default" value;
// it is left as it was when the file names none.
list_load_result load_identities(identity_list& list, const std::string& data_folder, std::string& default_nick,
                                 const question_callback& ask, unsigned question);

// Every identity and the default identity's nick; false, with the old file
// intact, when the file could not be written.
bool save_identities(const identity_list& list, const std::string& default_nick, const std::string& data_folder);

// The start-up choice after load_identities: the identity named by saved_nick
// becomes default_identity; when none has that nick, the first identity does,
// and the result is true: the file is to name it (the caller writes it, by the
// rule of the stored files). An empty list leaves default_identity alone.
bool choose_default_identity(const identity_list& list, const std::string& saved_nick, identity& default_identity);
