#pragma once
// The user's identities: what a session presents to a server. The list stays
// sorted by nick (byte order, stable for equal nicks) after every add and modify;
// after loading it holds the file's order until the next change.

#include <string>
#include <vector>

#include "irc/identity.h"
#include "model/list_format.h"
#include "model/stored_list.h"

class identity_list final : public stored_list<identity, identity_list_observer> {
public:
    // Never refuses: several identities may share a nick, or have none.
    identity& add(const identity& values);

private:
    void keep_order() override;
};

// The entries whose nick (the member nick_of gives) equals nick exactly.
template <typename List, typename NickOf>
std::vector<const typename List::entry_type*> entries_named(const List& list, const std::string& nick, NickOf nick_of)
{
    std::vector<const typename List::entry_type*> named;
    for (const auto& element : list.entries()) {
        const auto& entry = List::entry_of(element);
        if (nick_of(entry) == nick) named.push_back(&entry);
    }
    return named;
}

// For lists whose entries name an identity by its nick, as their answers to the
// identity list's changed and removed: a rename carries every entry of the old
// nick to the new one through the list's modify, a removal removes them; one
// event per entry. An observer may remove further entries meanwhile.
template <typename List, typename NickOf>
void follow_identity_rename(List& list, const identity& now, const identity& before, NickOf nick_of)
{
    if (now.nick == before.nick) return;
    for (const auto* entry : entries_named(list, before.nick, nick_of)) {
        if (!list.holds(entry)) continue;
        auto renamed = *entry;
        nick_of(renamed) = now.nick;
        list.modify(*entry, renamed);
    }
}

template <typename List, typename NickOf>
void follow_identity_removal(List& list, const identity& removed, NickOf nick_of)
{
    for (const auto* entry : entries_named(list, removed.nick, nick_of)) list.remove(entry);
}

// The base of a list whose entries name an identity in their member nick_name:
// it observes the identity list for its whole life and carries the entries
// along with the identity's renames and removal. Such a change reaches the list
// whatever it holds now: a list read only in part may hold more of the identity's.
// When the identity list goes back to what its file holds, this list goes back
// to its own file, not after the identities.
template <typename List>
class identity_follower : public identity_list_observer {
public:
    identity_follower(const identity_follower&) = delete;
    identity_follower& operator=(const identity_follower&) = delete;

    void changed(identity& now, const identity& before) override
    {
        if (identities_.restoring() || now.nick == before.nick) return;
        list().take_part();
        follow_identity_rename(list(), now, before, nick_of);
    }
    void removed(identity& gone) override
    {
        if (identities_.restoring()) return;
        list().take_part();
        follow_identity_removal(list(), gone, nick_of);
    }

protected:
    explicit identity_follower(identity_list& identities) : identities_(identities) { identities_.add_observer(this); }
    ~identity_follower() { identities_.remove_observer(this); }

private:
    static constexpr auto nick_of = [](auto& e) -> auto& { return e.nick_name; };
    List& list() { return static_cast<List&>(*this); }

    identity_list& identities_;
};

inline constexpr const char* identities_file_name = "identities.xml";

// The file form: root "identities", one "identity" per entry, then "default".
const list_format<identity>& identity_format();

// The whole list and the default identity's nick as a document.
xml_document identities_document(const identity_list& list, const std::string& default_nick);

// Appends the identities below root in document order and returns the value
// of the last "default" element in default_nick (unchanged when there is none).
void read_identities(const xml_element& root, identity_list& list, std::string& default_nick);

// The identity that start-up makes the default: the first whose nick equals the
// saved one exactly, else the first of the list (fell_back set), else none.
struct default_identity_pick {
    const identity* chosen = nullptr;
    bool fell_back = false;
};
default_identity_pick pick_default_identity(const identity_list& list, const std::string& saved_nick);
