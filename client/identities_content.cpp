#include "client/identities_content.h"

identities_content::identities_content(identity_list& list, identity& default_identity, stored_files& files)
    : list_(list), default_(default_identity), files_(files)
{
    list_.keep_in(&files_, identities_file_name);
    files_.attach(identities_file_name, *this);
}

identities_content::~identities_content()
{
    files_.detach(identities_file_name);
    list_.keep_in(nullptr, {});
}

void identities_content::remember_stored()
{
    stored_ = list_.take_snapshot();
    stored_default_ = default_;
}

void identities_content::restore_stored()
{
    // The default first: those who hear of an identity coming back may ask for it.
    default_ = stored_default_;
    list_.restore(stored_);
}
