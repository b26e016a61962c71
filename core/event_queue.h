#pragma once
// The program's one event queue. A platform posts each event as it arrives;
// the event pump takes them all, oldest first, and hands them to their
// handlers. The exit sequence closes it: nothing waiting is handed out, and
// nothing posted later is kept, so no handler runs after it.

#include <cstddef>
#include <span>
#include <vector>

#include "core/window_event.h"

class EventQueue {
public:
    void post(const WindowEvent& event) {
        if (!closed_) waiting_.push_back(event);
    }

    // Everything posted since the last take, oldest first. Valid until the
    // next take.
    std::span<const WindowEvent> take() {
        handed_.clear();
        handed_.swap(waiting_);
        return handed_;
    }

    void close() {
        closed_ = true;
        waiting_.clear();
    }
    bool closed() const { return closed_; }

    // The events waiting, for whoever posts them to look at.
    bool empty() const { return waiting_.empty(); }
    std::size_t size() const { return waiting_.size(); }
    const WindowEvent& operator[](std::size_t i) const { return waiting_[i]; }
    auto begin() const { return waiting_.begin(); }
    auto end() const { return waiting_.end(); }

private:
    std::vector<WindowEvent> waiting_;
    std::vector<WindowEvent> handed_;  // what the last take handed out
    bool closed_ = false;
};
