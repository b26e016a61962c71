#pragma once
// An in-memory desktop platform with a clock of its own: time passes only
// when the program waits, and input arrives at the moments a test gives. It
// records what the program asks of it. The program's endless loop ends in a
// test either through the exit sequence (ProcessEnded; or, with
// `end_returns`, by returning from end_process as a page's host does) or
// when it would wait past `end_at` or after `end_after_presents` presents
// (ScriptEnded).

#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "core/main_loop.h"
#include "core/platform.h"
#include "frames/image_holders.h"
#include "frames/stored_records.h"
#include "view/desktop_host.h"

struct ProcessEnded {};
struct ScriptEnded {};

class FakePlatform final : public DesktopPlatform {
public:
    struct Call {
        // unchanged: the loop brought the screen up to date without a
        // present, the screen already showing its picture (seen in the
        // loop's count of presents, when `counters` is set).
        enum class Kind { present, unchanged, sleep, take, clear, end } kind;
        Micros at = 0;                                      // the clock when the call was made
        const Picture* picture = nullptr;                   // present: the frame presented, or nullptr for grey levels
        std::shared_ptr<const GreyPicture> grey = nullptr;  // present: a copy of the grey levels presented
        std::uint64_t ticks = 0;  // present, unchanged: how many ticks had run, when `counters` is set
    };
    struct Arrival {
        Micros at;
        WindowEvent event;
    };

    EventQueue queue;  // where the input goes, as on a real platform
    Micros clock = 1'000'000;
    Micros refresh = 16'667;
    Micros end_at = std::numeric_limits<Micros>::max();
    std::size_t end_after_presents = std::numeric_limits<std::size_t>::max();
    const LoopCounters* counters = nullptr;
    // The process is stopped for `stall_for` at the first sleep from
    // `stall_at` on (the machine slept, SIGSTOP).
    Micros stall_at = -1;
    Micros stall_for = 0;
    std::vector<Call> calls;

    // What each call of read_input posts, in turn, while any are left
    // (start-up's loading pumps); after that, what has arrived by then.
    std::deque<std::vector<WindowEvent>> pumps;
    // Input and the moments it arrives, in time order. Input arriving at the
    // very moment a tick falls due comes just after that tick.
    std::deque<Arrival> arrivals;
    // Input that arrives the moment the n-th present is made or left out
    // (frame 0 is the first; left out ones are seen with `counters` set).
    std::map<std::size_t, std::vector<WindowEvent>> after_present;
    // end_process returns instead of ending the process, as on a page.
    bool end_returns = false;

    Micros now() override { return clock; }
    Micros refresh_period() override { return refresh; }

    void present(const ScreenPicture& picture) override {
        calls.push_back({Call::Kind::present, clock, picture.frame(),
                         picture.grey() != nullptr ? std::make_shared<const GreyPicture>(*picture.grey()) : nullptr,
                         counters != nullptr ? counters->ticks : 0});
        arrive_after_present();
    }

    void arrive_after_present() {
        const auto then = after_present.find(presents());
        if (then == after_present.end()) return;
        std::deque<Arrival> arriving;
        for (const WindowEvent& e : then->second) arriving.push_back({clock, e});
        arrivals.insert(arrivals.begin(), arriving.begin(), arriving.end());
    }

    void wait_for_input(Micros deadline) override {
        note_unchanged();
        calls.push_back({Call::Kind::sleep, clock});
        if (presents() >= end_after_presents) throw ScriptEnded{};
        if (stall_at >= 0 && clock >= stall_at) {
            clock += stall_for;
            stall_at = -1;
        }
        if (!queue.empty()) return;
        if (!arrivals.empty() && arrivals.front().at < deadline) {
            clock = std::max(clock, arrivals.front().at);
            post_arrived();
            return;
        }
        if (deadline >= end_at) throw ScriptEnded{};
        clock = std::max(clock, deadline);
    }

    void read_input() override {
        calls.push_back({Call::Kind::take, clock});
        if (!pumps.empty()) {
            for (const WindowEvent& e : pumps.front()) queue.post(e);
            pumps.pop_front();
            return;
        }
        post_arrived();
    }

    void clear_window() override { calls.push_back({Call::Kind::clear, clock}); }
    void end_process() override {
        calls.push_back({Call::Kind::end, clock});
        if (!end_returns) throw ProcessEnded{};
    }

    // The presents made and those left out.
    std::size_t presents() const {
        std::size_t count = 0;
        for (const Call& call : calls) count += call.kind == Call::Kind::present || call.kind == Call::Kind::unchanged;
        return count;
    }

    // The slots presented, in order (holder number - 1; -1 for grey levels),
    // a present left out as the one before it.
    std::vector<int> presented_slots(const ImageHolders& holders) const {
        std::vector<int> slots;
        for (const Call& call : calls) {
            if (call.kind == Call::Kind::unchanged && !slots.empty()) slots.push_back(slots.back());
            if (call.kind == Call::Kind::present)
                slots.push_back(call.picture != nullptr ? holders.number_of(*call.picture) - 1 : -1);
        }
        return slots;
    }

private:
    // A step presents at most once, and the host waits after every step: a
    // present counted since the last wait without a call was left out.
    void note_unchanged() {
        if (counters == nullptr) return;
        std::size_t calls_since = 0;
        for (std::size_t i = calls_seen_; i < calls.size(); ++i) calls_since += calls[i].kind == Call::Kind::present;
        const bool left_out = counters->presents - presents_seen_ > calls_since;
        presents_seen_ = counters->presents;
        if (left_out) calls.push_back({Call::Kind::unchanged, clock, nullptr, nullptr, counters->ticks});
        calls_seen_ = calls.size();
        if (left_out) arrive_after_present();
    }
    std::uint64_t presents_seen_ = 0;
    std::size_t calls_seen_ = 0;

    void post_arrived() {
        while (!arrivals.empty() && arrivals.front().at <= clock) {
            queue.post(arrivals.front().event);
            arrivals.pop_front();
        }
    }
};

// Events as the platform delivers them.
inline WindowEvent key(char c) { return {WindowEvent::Kind::key_press, static_cast<std::int16_t>(c)}; }
inline WindowEvent esc() { return {WindowEvent::Kind::key_press, 27}; }
inline WindowEvent click_event() { return {WindowEvent::Kind::click}; }
inline WindowEvent dbl_click_event() { return {WindowEvent::Kind::dbl_click}; }
inline WindowEvent close_event() { return {WindowEvent::Kind::close_request}; }
inline WindowEvent move(float x, float y) { return {WindowEvent::Kind::mouse_move, 0, x, y}; }
