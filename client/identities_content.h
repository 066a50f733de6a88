#pragma once
// What memory holds of identities.xml: the identities, and the default identity
// that the file names by its nick. Both go back together, so the default never
// names an identity that a change taken back had made or removed.

#include "foundation/stored_files.h"
#include "irc/identity.h"
#include "model/identity_list.h"

class identities_content final : public file_content {
public:
    identities_content(identity_list& list, identity& default_identity, stored_files& files);
    ~identities_content();
    identities_content(const identities_content&) = delete;
    identities_content& operator=(const identities_content&) = delete;

    void remember_stored() override;
    void restore_stored() override;

private:
    identity_list& list_;
    identity& default_;
    stored_files& files_;
    identity_list::snapshot stored_;
    identity stored_default_;
};
