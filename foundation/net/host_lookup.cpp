/*
 * Resolves host names with the blocking gethostbyname on worker threads, so the polling thread
 * need not wait for the resolver. A thread writes only to its shared resolution, which the poll
 * reads once the state is finished. The list keeps jobs in start order, hands out the finished
 * ones and drops those whose connection goes away.
 */
#include "foundation/net/host_lookup.h"

#include <winsock2.h>

#include <algorithm>

host_lookup::host_lookup(connection* target, const std::string& host, std::size_t stack_size)
    : worker_thread(std::make_shared<resolution>(host), stack_size), target_(target), host_(host)
{
}

host_lookup::~host_lookup()
{
    stop();
}

void host_lookup::resolution::run()
{
    // Winsock answers an empty name with the local machine's address; here it ends unresolved with
    // error 0 instead.
    if (host.empty()) return;
    const hostent* entry = gethostbyname(host.c_str());
    if (!entry) {
        error = WSAGetLastError();
        return;
    }
    if (entry->h_addrtype != AF_INET || entry->h_length != 4 || !entry->h_addr_list[0]) {
        error = WSANO_DATA;
        return;
    }
    in_addr first;
    std::copy_n(entry->h_addr_list[0], sizeof first, reinterpret_cast<char*>(&first));
    address = ntohl(first.s_addr);
}

const host_lookup::resolution* host_lookup::result() const
{
    // The thread writes the result before it marks the job finished under the
    // lock, and state() reads under that lock.
    if (state() != finished) return nullptr;
    return static_cast<const resolution*>(part());
}

bool host_lookup::done() const
{
    const int s = state();
    return s == finished || s == start_failed;
}

std::uint32_t host_lookup::address() const
{
    const resolution* r = result();
    return r ? r->address : unresolved;
}

int host_lookup::error() const
{
    // A failed start without a system code still yields a nonzero error.
    if (state() == start_failed) return start_error() != 0 ? static_cast<int>(start_error()) : WSASYSCALLFAILURE;
    const resolution* r = result();
    return r ? r->error : 0;
}

host_lookup_list::~host_lookup_list()
{
    for (host_lookup& job : jobs_) job.stop();
    jobs_.clear();
}

void host_lookup_list::start(connection* target, const std::string& host)
{
    // A failed start needs no handling here: done() counts it, so take_finished() delivers it with
    // its error.
    jobs_.emplace_back(target, host).start();
}

bool host_lookup_list::has_finished() const
{
    return std::any_of(jobs_.begin(), jobs_.end(), [](const host_lookup& job) { return job.done(); });
}

bool host_lookup_list::take_finished(finished_lookup& out)
{
    const auto job = std::find_if(jobs_.begin(), jobs_.end(), [](const host_lookup& job) { return job.done(); });
    if (job == jobs_.end()) return false;
    // Copied out before the erase, which destroys the job.
    out.target = job->target();
    out.host = job->host();
    out.address = job->address();
    out.error = job->error();
    jobs_.erase(job);
    return true;
}

void host_lookup_list::cancel(connection* target)
{
    // A job left behind could make take_finished() hand out a pointer to a destroyed connection.
    jobs_.remove_if([target](host_lookup& job) {
        if (job.target() != target) return false;
        job.stop();
        return true;
    });
}
