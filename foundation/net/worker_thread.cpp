#include "foundation/net/worker_thread.h"

worker_thread::worker_thread(std::shared_ptr<shared_part> part, std::size_t stack_size)
    : part_(std::move(part)), stack_size_(stack_size)
{
}

worker_thread::~worker_thread() = default;

int worker_thread::state() const
{
    if (!part_) return stopped;
    const std::lock_guard guard(part_->mutex_);
    return part_->state_;
}

void worker_thread::start()
{
    if (!part_) return;
    shared_part& part = *part_;
    {
        const std::lock_guard guard(part.mutex_);
        if (part.state_ == running) return;
    }

    start_error_ = 0;
    auto param = std::make_unique<std::shared_ptr<shared_part>>(part_);
    DWORD id = 0;
    const HANDLE thread = CreateThread(nullptr, stack_size_, thread_main, param.get(), CREATE_SUSPENDED, &id);
    if (!thread) {
        start_error_ = GetLastError();
        const std::lock_guard guard(part.mutex_);
        part.state_ = start_failed;
        return;
    }

    // The state says running before the thread can run, so it can never finish first.
    {
        const std::lock_guard guard(part.mutex_);
        part.thread_ = thread;
        part.thread_id_ = id;
        part.state_ = running;
    }
    if (ResumeThread(thread) == static_cast<DWORD>(-1)) {
        start_error_ = GetLastError();
        // The thread never ran, so its parameter is still ours to free.
        TerminateThread(thread, 1);
        const std::lock_guard guard(part.mutex_);
        CloseHandle(part.thread_);
        part.thread_ = nullptr;
        part.thread_id_ = 0;
        part.state_ = start_failed;
        return;
    }
    param.release();  // the thread frees it
}

void worker_thread::stop()
{
    if (!part_) return;
    std::unique_lock guard(part_->mutex_);
    if (part_->state_ != running) return;

    if (request_stop()) {
        part_->state_ = stopped;
        HANDLE own = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), part_->thread_, GetCurrentProcess(), &own, SYNCHRONIZE, FALSE, 0))
            own = nullptr;
        guard.unlock();
        if (own) {
            WaitForSingleObject(own, INFINITE);
            CloseHandle(own);
            return;
        }
        // No handle to wait on: watch for the finish step instead.
        for (;;) {
            Sleep(1);
            const std::lock_guard again(part_->mutex_);
            if (part_->state_ == finished) return;
        }
    }

    part_->state_ = stopped;
    on_killed();
    guard.unlock();
    part_.reset();
}

DWORD WINAPI worker_thread::thread_main(void* param)
{
    const std::unique_ptr<std::shared_ptr<shared_part>> holder(static_cast<std::shared_ptr<shared_part>*>(param));
    shared_part& part = **holder;
    try {
        part.run();
    } catch (...) {
        // Nothing may leave the thread; the job just ends without its result.
    }
    const std::lock_guard guard(part.mutex_);
    CloseHandle(part.thread_);
    part.thread_ = nullptr;
    part.thread_id_ = 0;
    part.state_ = finished;
    return 0;
}
