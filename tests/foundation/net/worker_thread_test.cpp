// Worker threads and host-name lookups.

#include "foundation/net/host_lookup.h"
#include "foundation/net/socket_handle.h"
#include "foundation/net/worker_thread.h"

#include <gtest/gtest.h>

#include <winsock2.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "support/patience.h"

namespace {

using namespace std::chrono_literals;

// A stack no system can give, so the thread cannot be created.
constexpr std::size_t impossible_stack = std::size_t{1} << 46;

// Tests the condition before the clock, so it is checked at least once, and a condition that comes
// true during the last sleep still counts.
template <typename Condition>
bool wait_for(Condition condition, std::chrono::milliseconds timeout = test_support::patience)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// What a test job's thread does, watched from the test: it waits at a gate.
struct probe {
    // A manual-reset event, initially unset: once set, the gate stays open, and a job started
    // later walks straight through.
    probe() : gate(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~probe() { CloseHandle(gate); }
    HANDLE gate;
    std::atomic<bool> entered{false};
    std::atomic<bool> left{false};
};

// A job whose thread blocks at the probe's gate. With `agrees` it opens the gate when asked to
// stop; without it the request is refused and stop() has to give the thread up. The object keeps
// only a weak pointer to its work, so shared() expires as soon as the base class and the thread
// have both let go.
class gated_job : public worker_thread {
public:
    gated_job(std::shared_ptr<probe> p, bool agrees, std::size_t stack_size = 0)
        : gated_job(std::make_shared<work>(std::move(p)), agrees, stack_size)
    {
    }
    // Stops here and not in the base destructor: by then this part would be gone, and the virtual
    // calls to request_stop() and on_killed() would no longer reach it.
    ~gated_job() override { stop(); }

    std::weak_ptr<void> shared() const { return work_; }
    int killed = 0;

protected:
    bool request_stop() override
    {
        if (!agrees_) return false;
        SetEvent(probe_->gate);
        return true;
    }
    void on_killed() override { ++killed; }

private:
    // Holds the probe and nothing of the job, so run() can go on after the job object has been
    // destroyed.
    struct work : shared_part {
        explicit work(std::shared_ptr<probe> p) : watched(std::move(p)) {}
        void run() override
        {
            watched->entered = true;
            WaitForSingleObject(watched->gate, INFINITE);
            watched->left = true;
        }
        std::shared_ptr<probe> watched;
    };

    // Takes the finished work so that the base and the members can share the one object the public
    // constructor made.
    gated_job(std::shared_ptr<work> w, bool agrees, std::size_t stack_size)
        : worker_thread(w, stack_size), work_(w), probe_(w->watched), agrees_(agrees)
    {
    }

    std::weak_ptr<work> work_;
    std::shared_ptr<probe> probe_;
    bool agrees_;
};

TEST(WorkerThread, StopLeavesJobsThatDoNotRunAlone)
{
    // These jobs refuse to stop, so a stop() that did not look at the state first would abandon
    // them and change it.
    auto p = std::make_shared<probe>();
    gated_job idle(p, false);
    idle.stop();
    EXPECT_EQ(idle.state(), worker_thread::idle);

    gated_job failed(p, false, impossible_stack);
    failed.start();
    EXPECT_EQ(failed.state(), worker_thread::start_failed);
    EXPECT_NE(failed.start_error(), 0u);
    failed.stop();
    EXPECT_EQ(failed.state(), worker_thread::start_failed);

    // Opened before the start, so this job runs to its end by itself.
    SetEvent(p->gate);
    gated_job finished(p, false);
    finished.start();
    ASSERT_TRUE(wait_for([&] { return finished.state() == worker_thread::finished; }));
    finished.stop();
    EXPECT_EQ(finished.state(), worker_thread::finished);
    EXPECT_EQ(finished.killed, 0);
}

TEST(WorkerThread, CooperativeStopWaitsUntilTheWorkHasReturned)
{
    auto p = std::make_shared<probe>();
    gated_job job(p, true);
    job.start();
    EXPECT_EQ(job.state(), worker_thread::running);
    ASSERT_TRUE(wait_for([&] { return p->entered.load(); }));

    job.stop();
    // Checked without waiting: stop() may return only after run() has set the flag.
    EXPECT_TRUE(p->left);
    EXPECT_EQ(job.state(), worker_thread::finished);
    EXPECT_EQ(job.killed, 0);
}

TEST(WorkerThread, AbandonedJobIsNeverTouchedByItsThread)
{
    auto p = std::make_shared<probe>();
    std::weak_ptr<void> shared;
    {
        gated_job job(p, false);
        shared = job.shared();
        job.start();
        ASSERT_TRUE(wait_for([&] { return p->entered.load(); }));

        const auto before = std::chrono::steady_clock::now();
        job.stop();
        // The gate is still closed, so a stop() that waited for the thread would not come back in
        // time.
        EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
        EXPECT_EQ(job.state(), worker_thread::stopped);
        EXPECT_EQ(job.killed, 1);
    }  // destroyed while its thread is still blocked

    EXPECT_FALSE(shared.expired());  // the thread still holds its part
    SetEvent(p->gate);
    // Opening the gate lets the orphaned thread finish and release the last reference. That the
    // flag is then set shows the thread ended by itself.
    ASSERT_TRUE(wait_for([&] { return shared.expired(); }));
    EXPECT_TRUE(p->left);
}

TEST(HostLookup, ResolvesLocalhost)
{
    const winsock_session winsock;
    host_lookup lookup(nullptr, "localhost");
    lookup.start();
    ASSERT_TRUE(wait_for([&] { return lookup.done(); }));
    EXPECT_EQ(lookup.address(), INADDR_LOOPBACK);
    EXPECT_EQ(lookup.error(), 0);
}

TEST(HostLookup, EmptyNameFinishesUnresolvedWithoutError)
{
    // No winsock_session is opened here, unlike in the test above: an empty name has to finish
    // with error 0 all the same.
    host_lookup lookup(nullptr, "");
    lookup.start();
    ASSERT_TRUE(wait_for([&] { return lookup.done(); }));
    EXPECT_EQ(lookup.address(), host_lookup::unresolved);
    EXPECT_EQ(lookup.error(), 0);
}

TEST(HostLookup, ThreadThatCannotStartFinishesUnresolvedWithAnError)
{
    host_lookup lookup(nullptr, "localhost", impossible_stack);
    lookup.start();
    // No waiting: when the thread cannot be created, start() itself finishes the lookup, so nobody
    // waits for an answer that cannot come.
    EXPECT_TRUE(lookup.done());
    EXPECT_EQ(lookup.address(), host_lookup::unresolved);
    EXPECT_NE(lookup.error(), 0);
}

TEST(HostLookupList, OlderFinishedLookupIsTakenFirst)
{
    const winsock_session winsock;
    host_lookup_list lookups;
    // Made-up addresses that serve as keys only. The list must store and compare them but never
    // follow them.
    auto* first = reinterpret_cast<connection*>(std::uintptr_t{0x10});
    auto* second = reinterpret_cast<connection*>(std::uintptr_t{0x20});
    lookups.start(first, "localhost");
    lookups.start(second, "127.0.0.1");
    host_lookup_list::finished_lookup out;

    // Both answer from the hosts file within milliseconds; give them ample time.
    std::this_thread::sleep_for(1s);
    // Both lookups are done by now, so the order in which they are taken depends on when they were
    // started and not on which answered first.
    ASSERT_TRUE(lookups.take_finished(out));
    EXPECT_EQ(out.target, first);
    EXPECT_EQ(out.host, "localhost");
    EXPECT_EQ(out.address, INADDR_LOOPBACK);
    ASSERT_TRUE(lookups.take_finished(out));
    EXPECT_EQ(out.target, second);
    EXPECT_EQ(lookups.size(), 0u);
    EXPECT_FALSE(lookups.has_finished());
    EXPECT_FALSE(lookups.take_finished(out));
}

TEST(HostLookupList, CancelAndDestroyWhileResolving)
{
    const winsock_session winsock;
    auto* target = reinterpret_cast<connection*>(std::uintptr_t{0x10});
    {
        host_lookup_list lookups;
        lookups.start(target, "localhost");
        // The same target twice: one cancel has to take both lookups.
        lookups.start(target, "localhost");
        lookups.cancel(target);
        EXPECT_EQ(lookups.size(), 0u);
        // Left uncancelled, so that the list's destructor meets a lookup in progress.
        lookups.start(target, "localhost");
    }  // destroyed with a lookup that may still run
    SUCCEED();
}

}  // namespace
