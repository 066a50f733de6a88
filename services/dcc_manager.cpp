/*
 * Runs file transfers between two peers: an offer listens on a port and is announced through the
 * session, the peer that connects to it gets a send transfer, and a download connects out and
 * writes a partial file. The transfers list owns what runs, while the pending offers tie a
 * listening port to its path until a peer arrives. A finished or discarded transfer moves to the
 * removed list and is destroyed when the outermost hold ends, so callers further up the stack can
 * still use their references.
 */
#include "services/dcc_manager.h"

#include <algorithm>

#include "foundation/net/connection.h"
#include "foundation/net/socket_manager.h"
#include "foundation/windows_file_name.h"
#include "irc/client_core_services.h"
#include "irc/irc_message.h"
#include "irc/session.h"
#include "services/transfer_file.h"

namespace {

// The cast keeps UTF-8 bytes from 0x80 up out of the blanks; as signed chars they would be
// negative and match.
bool has_control_or_blank(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// The name goes on the wire as one word; a folder in it would show the user's folders.
bool is_offerable_name(const std::string& name)
{
    return !name.empty() && !has_control_or_blank(name) && name.find_first_of("/\\") == std::string::npos;
}

// The path with " (n)" before the extension of its last part; a leading dot
// starts no extension.
std::string numbered_path(const std::string& path, int n)
{
    const std::size_t name_at = path.find_last_of("/\\");
    const std::size_t name_start = name_at == std::string::npos ? 0 : name_at + 1;
    // Only the last dot counts: "a.tar.gz" becomes "a.tar (2).gz". In "C:\a.b\file" the dot at 4
    // lies before the name at 7, so the number goes to the end.
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= name_start) dot = path.size();
    return path.substr(0, dot) + " (" + std::to_string(n) + ")" + path.substr(dot);
}

std::string offer_text(const std::string& name, std::uint32_t address, std::uint16_t port, std::uint32_t size)
{
    // The literal is split after \x01 because D and C are hex digits and would be read as part of
    // the escape.
    return "\x01" "DCC SEND " + name + " " + std::to_string(address) + " " + std::to_string(port) + " " +
           std::to_string(size) + "\x01";
}

}  // namespace

dcc_manager::hold::~hold()
{
    // Only the outermost hold empties the list; a nested one just counts down.
    if (manager_.holds_ > 1) {
        --manager_.holds_;
        return;
    }
    // Still held while the removed transfers go: one may close a socket and notify,
    // and whatever that removes goes in the same loop.
    while (!manager_.removed_.empty()) {
        // Moved out and popped first, so the transfer dies at the end of the pass, when its
        // destructor may add to the list again.
        const std::unique_ptr<dcc_transfer> doomed = std::move(manager_.removed_.back());
        manager_.removed_.pop_back();
    }
    --manager_.holds_;
}

dcc_manager::dcc_manager(client_core_services& core, socket_manager& sockets, timer_list& timers)
    : core_(core), sockets_(sockets), timers_(timers)
{
    sockets_.add_observer(this);
}

dcc_manager::~dcc_manager()
{
    sockets_.remove_observer(this);
    // The member list is emptied before any transfer is destroyed, so a transfer_finished call
    // arriving meanwhile finds nothing to unlink and returns.
    std::list<std::unique_ptr<dcc_transfer>> left = std::move(transfers_);
    transfers_.clear();
    for (std::unique_ptr<dcc_transfer>& t : left) {
        announce(transfer_removed_event, *t);
        t.reset();
    }
}

void dcc_manager::notify_observer(dcc_manager_observer* o, int event, std::uintptr_t first, std::uintptr_t second)
{
    auto& t = *reinterpret_cast<dcc_transfer*>(first);
    switch (event) {
    case transfer_added_event: o->transfer_added(t); break;
    case transfer_removed_event: o->transfer_removed(t); break;
    // The failed event dereferences its second word, so it must be announced with a text.
    case transfer_failed_event: o->transfer_failed(t, *reinterpret_cast<const std::string*>(second)); break;
    default: break;
    }
}

void dcc_manager::announce(int event, dcc_transfer& t, const std::string* text)
{
    notify_observers(event, observer_word(&t), observer_word(text));
}

dcc_transfer& dcc_manager::create(dcc_transfer_kind kind)
{
    transfers_.push_back(std::make_unique<dcc_transfer>(kind, *this, sockets_, timers_));
    return *transfers_.back();
}

std::unique_ptr<dcc_transfer> dcc_manager::unlink(dcc_transfer& t)
{
    const auto it = std::find_if(transfers_.begin(), transfers_.end(),
                                 [&t](const std::unique_ptr<dcc_transfer>& owned) { return owned.get() == &t; });
    // Null tells transfer_finished that the transfer was already taken out.
    if (it == transfers_.end()) return nullptr;
    std::unique_ptr<dcc_transfer> owned = std::move(*it);
    transfers_.erase(it);
    return owned;
}

void dcc_manager::discard(dcc_transfer& t)
{
    // For a transfer no observer has heard of, so no event goes out. The caller has a hold in
    // force, which keeps the reference usable until it returns.
    removed_.push_back(unlink(t));
}

std::uint16_t dcc_manager::choose_port()
{
    // The new offer is already in the list when this runs, so a size of 1 means it is alone. With
    // base 5000 a lone offer gets 5000 and the next one beside it 5001; downloads count as running
    // too.
    if (!port_chosen_) {
        port_counter_ = base_port_;
        port_chosen_ = true;
    }
    // Numbering starts again whenever the new offer is all that runs; past the
    // last port it starts again too, as port 0 would let the system choose.
    if (transfers_.size() == 1 || port_counter_ == 0xFFFF)
        port_counter_ = base_port_;
    else
        ++port_counter_;
    return port_counter_;
}

bool dcc_manager::send_file(session& s, const std::string& nick, const std::string& path, const std::string& name)
{
    if (!is_offerable_name(name) || nick.empty() || has_control_or_blank(nick)) return false;
    const connection* server = s.server_connection();
    if (!server || !s.is_connected()) return false;
    const std::string& file = path;
    const auto length = transfer_file_length(file);
    if (!length || *length >= size_limit) return false;

    const hold busy(*this);
    dcc_transfer& offer = create(dcc_transfer_kind::offer);
    if (!offer.listen(choose_port())) {
        discard(offer);
        return false;
    }
    // Listed before anyone hears of the offer, so whatever ends it also drops this.
    pending_offers_.push_back({offer.port(), file});
    announce(transfer_added_event, offer);
    // An observer may have ended the offer while hearing of it; then nothing is sent to the peer.
    // The hold keeps the object readable here.
    if (offer.finished()) return false;

    irc_message message(static_cast<std::uint32_t>(s.next_message_id()), message_origin::local);
    message.kind = message_kinds::privmsg;
    message.params.push_back(nick);
    message.text = offer_text(name, server->local_address(), offer.port(), static_cast<std::uint32_t>(*length));
    s.send(message);
    return true;
}

bool dcc_manager::receive_file(std::uint32_t address, std::uint16_t port, const std::string& path, std::uint32_t size,
                               dcc_replacing replacing)
{
    if (!is_plain_file_path(path) || is_downloading_to(path)) return false;
    if (!replacing.final_file && transfer_file_exists(path)) return false;

    const hold busy(*this);
    dcc_transfer& receive = create(dcc_transfer_kind::receive);
    if (!receive.open_partial_file(path, replacing)) {
        discard(receive);
        return false;
    }
    if (!receive.connect(address, port)) {
        // The partial file was created before connecting, so a failed connect has to drop it as
        // well.
        receive.drop_partial_file();
        discard(receive);
        return false;
    }
    announce(transfer_added_event, receive);
    receive.set_file(path, size);
    return true;
}

bool dcc_manager::is_downloading_to(const std::string& path) const
{
    return std::any_of(transfers_.begin(), transfers_.end(), [&path](const std::unique_ptr<dcc_transfer>& t) {
        return t->kind() == dcc_transfer_kind::receive && !t->finished() && same_transfer_path(t->path(), path);
    });
}

dcc_download_conflict dcc_manager::download_conflict(const std::string& path) const
{
    // The running case is tested first, since a download in progress also has its partial file on
    // disk and would pass for a leftover.
    const std::string partial = path + ".part";
    if (is_downloading_to(path) || is_transfer_file_busy(partial)) return dcc_download_conflict::running;
    if (transfer_file_exists(partial)) return dcc_download_conflict::partial_file;
    if (transfer_file_exists(path)) return dcc_download_conflict::final_file;
    return dcc_download_conflict::none;
}

std::string dcc_manager::free_download_path(const std::string& path) const
{
    // Tries "a (2).txt" to "a (999).txt", skipping a number whose final or partial file exists; an
    // empty result means none was free.
    constexpr int last_number = 999;
    for (int n = 2; n <= last_number; ++n) {
        std::string numbered = numbered_path(path, n);
        if (is_plain_file_path(numbered) && download_conflict(numbered) == dcc_download_conflict::none) return numbered;
    }
    return {};
}

void dcc_manager::added(connection* c, bool is_listener)
{
    // Only a connection accepted by a listener can belong to an offer.
    if (is_listener || !c || !c->accepted_by()) return;
    const hold busy(*this);
    const auto offer = std::find_if(transfers_.begin(), transfers_.end(), [c](const std::unique_ptr<dcc_transfer>& t) {
        return t->kind() == dcc_transfer_kind::offer && t->uses(c->accepted_by());
    });
    if (offer == transfers_.end()) {
        c->close();  // nobody waits for this peer
        return;
    }
    dcc_transfer& waiting = **offer;
    const auto pending = std::find_if(pending_offers_.begin(), pending_offers_.end(),
                                      [&waiting](const pending_offer& p) { return p.port == waiting.port(); });
    if (pending == pending_offers_.end()) {
        c->close();
    } else {
        // Copied because the erase destroys the entry that holds it.
        const std::string path = pending->path;
        pending_offers_.erase(pending);
        dcc_transfer& send = create(dcc_transfer_kind::send);
        send.adopt(*c);
        announce(transfer_added_event, send);
        send.start_sending(path);
    }
    // One offer serves one peer.
    waiting.close();
}

void dcc_manager::transfer_finished(dcc_transfer& t)
{
    // Unlinking first makes a second call for the same transfer return early, and observers no
    // longer find it among the running ones.
    std::unique_ptr<dcc_transfer> owned = unlink(t);
    if (!owned) return;  // already removed, or being destroyed
    if (t.error_code() != 0) {
        const std::string text = core_.format_network_error(t.error_code(), t.error_text());
        announce(transfer_failed_event, t, &text);
    }
    announce(transfer_removed_event, t);
    if (t.kind() == dcc_transfer_kind::offer)
        std::erase_if(pending_offers_, [&t](const pending_offer& p) { return p.port == t.port(); });
    // Not destroyed here, as the caller may still be using the transfer. With no hold in force it
    // waits until the next one ends.
    removed_.push_back(std::move(owned));
}
