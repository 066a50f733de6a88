#pragma once
// A job that runs one operation on a thread of its own and is polled by the GUI
// thread, which never waits for it during normal work.

#include <windows.h>

#include <cstddef>
#include <memory>
#include <mutex>

class worker_thread {
public:
    enum job_state : int { idle = 0, running = 1, finished = 2, stopped = 3, start_failed = 4 };

    worker_thread(const worker_thread&) = delete;
    worker_thread& operator=(const worker_thread&) = delete;
    // Lets go of a job that is still running without waiting for it: the owner
    // stops a job before destroying it when it wants the job's own stop rules.
    virtual ~worker_thread();

    // Starts the thread. A job that is running, or was abandoned, is not started again.
    void start();
    // Ends a running job: waits for it when it agrees to stop, and otherwise
    // abandons it at once, its result dropped.
    void stop();

    int state() const;
    // The system's error code when the thread could not be started, otherwise 0.
    unsigned long start_error() const { return start_error_; }

protected:
    // Everything the thread touches. The thread holds a count of its own on it,
    // so an abandoned job can be destroyed while its thread still runs: the
    // thread then ends on this part alone.
    class shared_part {
    public:
        shared_part() = default;
        shared_part(const shared_part&) = delete;
        shared_part& operator=(const shared_part&) = delete;
        virtual ~shared_part() = default;

        // The work, on the worker thread.
        virtual void run() = 0;

        // Guards the job's state; derived parts may use it for fields of their own.
        void lock() { mutex_.lock(); }
        void unlock() { mutex_.unlock(); }

    private:
        friend class worker_thread;
        std::recursive_mutex mutex_;
        int state_ = idle;
        HANDLE thread_ = nullptr;  // closed by the thread itself when it finishes
        DWORD thread_id_ = 0;
    };

    // `stack_size` 0 gives the default stack.
    explicit worker_thread(std::shared_ptr<shared_part> part, std::size_t stack_size = 0);

    // Asked, under the job's lock, while the job runs: true when the job has been
    // told to end and will return from its work soon; false when it cannot be interrupted.
    virtual bool request_stop() = 0;
    // Called when a job that did not agree to stop has been abandoned.
    virtual void on_killed() {}

    // The shared part, or null once the job has been abandoned.
    shared_part* part() const { return part_.get(); }

private:
    static DWORD WINAPI thread_main(void* param);

    std::shared_ptr<shared_part> part_;
    std::size_t stack_size_;
    unsigned long start_error_ = 0;
};
