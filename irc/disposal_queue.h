#pragma once
// Sessions and chat targets are often removed by code that they are running
// themselves: a socket event they handle, an observer they are notifying, a line
// typed into them. Their owner unlinks and announces them at once and retires them
// here; they are destroyed once no engine call is on the stack any more, the
// retired targets before the retired sessions.

#include <cstddef>
#include <deque>
#include <memory>

class chat_target;
class session;

class disposal_queue {
public:
    disposal_queue() = default;
    disposal_queue(const disposal_queue&) = delete;
    disposal_queue& operator=(const disposal_queue&) = delete;
    // Destroys whatever is still retired.
    ~disposal_queue();

    // Held by every engine call that may end in a removal. The last one to go
    // destroys what was retired meanwhile.
    class scope {
    public:
        explicit scope(disposal_queue& queue) : queue_(queue) { ++queue_.depth_; }
        scope(const scope&) = delete;
        scope& operator=(const scope&) = delete;
        ~scope()
        {
            if (--queue_.depth_ == 0) queue_.flush();
        }

    private:
        disposal_queue& queue_;
    };

    // Destroyed at once when no engine call is running, else when the last one returns.
    void retire(std::unique_ptr<chat_target> target);
    void retire(std::unique_ptr<session> s);

    // Destroys what was retired, unless an engine call is running.
    void flush();

    bool busy() const { return depth_ > 0; }
    std::size_t retired_count() const { return targets_.size() + sessions_.size(); }

private:

    int depth_ = 0;
    bool flushing_ = false;
    std::deque<std::unique_ptr<chat_target>> targets_;
    std::deque<std::unique_ptr<session>> sessions_;
};
