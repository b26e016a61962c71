// The scheduled main loop against a plain one that ticks, waits and pumps one
// tick at a time, both on the fake platform's clock: for the same input at
// the same moments they must run the same ticks, hand each event over after
// the same tick, and show only what the plain loop's ticks assigned. Then
// what the schedule adds: the pace over many ticks, one present a refresh at
// the most, the picture on screen before a long pause, and a stalled process
// that resumes without a burst of ticks.

#include "core/main_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/pause.h"
#include "core/tick.h"
#include "tests/fake_platform.h"
#include "tests/plain_average.h"
#include "view/desktop_host.h"
#include "view/form1.h"

namespace {

using Arrival = FakePlatform::Arrival;

// What a loop did: the slot of every tick, when it fell due, and after how
// many ticks each event was handed to its handler.
struct Trace {
    std::vector<int> slots;
    std::vector<Micros> due;
    std::vector<std::uint64_t> handled_after;
};

// Running state as start-up leaves it, with the frame table filled.
struct Program {
    FakePlatform platform;
    ImageHolders holders{stored_records()};
    Form1 form{platform, platform.queue, holders};

    explicit Program(float k, std::int16_t n = command::forward_step) {
        for (int slot = 0; slot < frame_count; ++slot)
            form.frames[static_cast<std::size_t>(slot)] = &holders.picture(slot + 1);
        form.state.n = n;
        form.state.k = k;
        form.state.updo = 1;
    }
    int slot_of(const Picture& picture) const { return holders.number_of(picture) - 1; }
};

// The plain loop: tick; pause for the count as it stands; pump what arrived
// before the pause ended. Input arriving the moment a pause ends comes just
// after it, as on the fake platform.
Trace plain_loop(float k, const std::vector<Arrival>& arrivals, Micros start, Micros until,
                 std::int16_t n = command::forward_step) {
    Program p(k, n);
    Trace trace;
    std::size_t next = 0;
    for (Micros due = start; due < until;) {
        trace.slots.push_back(p.slot_of(tick(p.form.state, p.form.frames)));
        trace.due.push_back(due);
        due += pause_length(p.form.state.k);
        for (; next < arrivals.size() && arrivals[next].at < due; ++next) {
            trace.handled_after.push_back(trace.slots.size());
            p.form.handle(arrivals[next].event);
        }
    }
    return trace;
}

// Hands each event on to the window's handlers, noting how many ticks had run.
struct CountingHandlers final : EventHandlers {
    Form1& form;
    std::vector<std::uint64_t> handled_after;
    explicit CountingHandlers(Form1& form) : form(form) {}
    void handle(const WindowEvent& event) override {
        handled_after.push_back(form.counters.ticks);
        form.handle(event);
    }
};

struct LoopRun {
    FakePlatform platform;
    Trace trace;
    // Every present, those left out as showing what the one before did
    // included (as a copy of it).
    std::vector<FakePlatform::Call> presents;
    std::size_t unchanged = 0;  // presents left out
    std::uint64_t ticks = 0;
    std::size_t sleeps = 0;
};

// The scheduled loop from `start` until it would sleep past `until`; frame 0
// went on screen long before.
LoopRun scheduled_loop(float k, const std::vector<Arrival>& arrivals, Micros start, Micros until, Micros stall_at = -1,
                       Micros stall_for = 0, Micros refresh_period = 16'667, std::int16_t n = command::forward_step) {
    Program p(k, n);
    p.platform.refresh = refresh_period;
    p.platform.clock = start;
    p.platform.end_at = until;
    p.platform.counters = &p.form.counters;
    p.platform.arrivals.assign(arrivals.begin(), arrivals.end());
    p.platform.stall_at = stall_at;
    p.platform.stall_for = stall_for;
    CountingHandlers handlers(p.form);
    MainLoop loop(p.form.state, p.form.frames, p.platform, p.platform.queue, handlers, p.form.counters);
    loop.begin(0);
    // The desktop host's loop, with the counting handlers in the form's place.
    EXPECT_THROW(for (Micros wake; (wake = loop.step(p.platform.now())) != never;) p.platform.wait_for_input(wake),
                 ScriptEnded);
    LoopRun run;
    run.ticks = p.form.counters.ticks;
    run.trace.handled_after = handlers.handled_after;
    for (const auto& call : p.platform.calls) {
        if (call.kind == FakePlatform::Call::Kind::unchanged) {
            // Shows what the present before showed.
            EXPECT_FALSE(run.presents.empty()) << "the first present left out";
            if (run.presents.empty()) continue;
            FakePlatform::Call shown = run.presents.back();
            shown.at = call.at;
            shown.ticks = call.ticks;
            ++run.unchanged;
            run.presents.push_back(shown);
            run.trace.slots.push_back(run.trace.slots.back());
        }
        if (call.kind == FakePlatform::Call::Kind::present) {
            run.presents.push_back(call);
            run.trace.slots.push_back(call.picture != nullptr ? p.slot_of(*call.picture) : -1);
        }
        run.sleeps += call.kind == FakePlatform::Call::Kind::sleep;
    }
    return run;
}

const FrameTable& frame_table() {
    static ImageHolders holders{stored_records()};
    static const FrameTable table = [] {
        FrameTable t{};
        for (int slot = 0; slot < frame_count; ++slot) t[static_cast<std::size_t>(slot)] = &holders.picture(slot + 1);
        return t;
    }();
    return table;
}

// A present's picture as grey levels: a frame's pixels 0 or 255.
GreyPicture levels_of(const FakePlatform::Call& present, int slot) {
    if (present.grey) return *present.grey;
    return plain_average(frame_table(), std::vector<int>{slot});
}

// What each present must show of the plain loop's ticks since the one
// before: under 9 of them the latest one's frame, from 9 on the average of
// all their frames, held against the present before when that was grey.
// Checks the first `grey_checks` averages pixel by pixel.
void expect_presents_show_the_plain_ticks(const LoopRun& run, const Trace& plain, const std::string& name,
                                          std::size_t grey_checks = SIZE_MAX) {
    std::uint64_t before = 0;
    for (std::size_t i = 0; i < run.presents.size(); ++i) {
        const std::uint64_t ticks = run.presents[i].ticks;
        ASSERT_GT(ticks, before) << name << ": present " << i << " without a tick since the last";
        ASSERT_LE(ticks, plain.slots.size()) << name;
        const std::vector<int> since(plain.slots.begin() + static_cast<std::ptrdiff_t>(before),
                                     plain.slots.begin() + static_cast<std::ptrdiff_t>(ticks));
        if (since.size() < 9) {
            EXPECT_EQ(run.trace.slots[i], since.back())
                << name << ": present " << i << " after tick " << ticks << ", " << since.size() << " since the last";
        } else if (grey_checks > 0) {
            --grey_checks;
            const GreyPicture* held = i > 0 ? run.presents[i - 1].grey.get() : nullptr;
            EXPECT_EQ(first_difference(levels_of(run.presents[i], run.trace.slots[i]),
                                       plain_average(frame_table(), since, held)),
                      "")
                << name << ": present " << i << " after tick " << ticks << ", " << since.size() << " since the last";
        }
        before = ticks;
    }
}

// The scheduled loop must agree with the plain one on every tick it ran.
void expect_same_as_plain_loop(const LoopRun& run, const Trace& plain, const std::string& name,
                               std::size_t grey_checks = SIZE_MAX) {
    ASSERT_LE(run.ticks, plain.slots.size()) << name;
    std::vector<std::uint64_t> plain_handled;
    for (std::uint64_t after : plain.handled_after)
        if (after <= run.ticks) plain_handled.push_back(after);
    std::vector<std::uint64_t> run_handled;
    for (std::uint64_t after : run.trace.handled_after)
        if (after <= run.ticks) run_handled.push_back(after);
    EXPECT_EQ(run_handled, plain_handled) << name << ": the ticks after which the events were handled";
    expect_presents_show_the_plain_ticks(run, plain, name, grey_checks);
}

void expect_presents_a_refresh_apart(const LoopRun& run, Micros refresh, const std::string& name) {
    for (std::size_t i = 1; i < run.presents.size(); ++i)
        EXPECT_GE(run.presents[i].at - run.presents[i - 1].at, refresh) << name << ": present " << i;
}

constexpr Micros start = 10'000'000;
constexpr Micros refresh = 16'667;

struct PaceCase {
    std::string name;
    float k;
    Micros span;
};

class Paces : public testing::TestWithParam<PaceCase> {};

TEST_P(Paces, AgreeWithThePlainLoopAndKeepThePace) {
    const PaceCase& c = GetParam();
    // Input spread over the span, some of it at the very moments ticks fall
    // due: a step, a run back, a lift change, a click and back, a pointer
    // move that keeps the pace where it was.
    const float x = 1, y = c.k / 70;
    std::vector<Arrival> arrivals;
    const WindowEvent script[] = {key('*'), key('-'), key(' '), click_event(), click_event(), move(x, y), key('+')};
    Micros at = start + 3;
    for (const WindowEvent& e : script) {
        at += c.span / 9 + 1;
        arrivals.push_back({at, e});
    }
    const Trace plain = plain_loop(c.k, arrivals, start, start + c.span);
    const LoopRun run = scheduled_loop(c.k, arrivals, start, start + c.span);
    expect_same_as_plain_loop(run, plain, c.name);
    expect_presents_a_refresh_apart(run, refresh, c.name);
    EXPECT_EQ(run.trace.handled_after.size(), std::size(script)) << c.name;

    // The pace: as many ticks as pauses fit in the span (every pause here
    // lasts the same), give or take the refresh the loop may lag.
    const double nominal = static_cast<double>(c.span) / static_cast<double>(pause_length(c.k));
    EXPECT_NEAR(static_cast<double>(run.ticks), nominal,
                1 + static_cast<double>(refresh) / static_cast<double>(pause_length(c.k)))
        << c.name;
    // It sleeps about once a refresh, or once a tick when ticks are slower,
    // and once more for each event: never once for every fast tick.
    const double wakes_allowed = static_cast<double>(c.span) / static_cast<double>(refresh) +
                                 static_cast<double>(std::min<std::uint64_t>(run.ticks, c.span / refresh)) +
                                 3.0 * static_cast<double>(std::size(script)) + 3;
    EXPECT_LE(static_cast<double>(run.sleeps), wakes_allowed) << c.name;
}

INSTANTIATE_TEST_SUITE_P(MainLoop, Paces,
                         testing::Values(PaceCase{"k_minus_3_no_passes", -3, 300'000}, PaceCase{"k_0", 0, 300'000},
                                         PaceCase{"k_0_27", 0.27F, 300'000}, PaceCase{"k_100", 100, 500'000},
                                         PaceCase{"k_3032", 3032, 2'000'000}, PaceCase{"k_14108", 14108, 5'000'000},
                                         PaceCase{"k_80000", 80000, 10'000'000},
                                         PaceCase{"k_1000000", 1000000, 30'000'000}),
                         [](const testing::TestParamInfo<PaceCase>& info) { return info.param.name; });

// What the screen shows at each pace and refresh rate: ticks a refresh are
// refresh / (floor(k) + 1), so at 60 Hz k = 1850 makes 9 or 10 of them, 1851
// 8 or 9, 2083 7 or 8.
struct ChoiceCase {
    std::string name;
    float k;
    Micros refresh;
    std::int16_t n;                                 // 0: the animation stands still
    enum class Shows { frames, grey, both } shows;  // after the first present, which has one tick
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class PictureChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(PictureChoice, LatestFrameUnderNineTicksAndTheirAverageFromNine) {
    const ChoiceCase& c = GetParam();
    const Micros span = 300'000;
    const Trace plain = plain_loop(c.k, {}, start, start + span, c.n);
    const LoopRun run = scheduled_loop(c.k, {}, start, start + span, -1, 0, c.refresh, c.n);
    expect_same_as_plain_loop(run, plain, c.name);
    ASSERT_GE(run.presents.size(), 3U) << c.name;
    std::size_t grey = 0;
    for (std::size_t i = 1; i < run.presents.size(); ++i) grey += run.presents[i].grey != nullptr;
    const std::size_t later = run.presents.size() - 1;
    switch (c.shows) {
        case ChoiceCase::Shows::frames: EXPECT_EQ(grey, 0U) << c.name; break;
        case ChoiceCase::Shows::grey: EXPECT_EQ(grey, later) << c.name; break;
        case ChoiceCase::Shows::both:
            EXPECT_GT(grey, 0U) << c.name;
            EXPECT_LT(grey, later) << c.name;
            break;
    }
}

using Shows = ChoiceCase::Shows;
INSTANTIATE_TEST_SUITE_P(MainLoop, PictureChoice,
                         testing::Values(ChoiceCase{"full_speed_60_hz", 0, 16'667, 1, Shows::grey},
                                         ChoiceCase{"full_speed_144_hz", 0, 6'944, 1, Shows::grey},
                                         ChoiceCase{"full_speed_30_hz", 0.5F, 33'333, 1, Shows::grey},
                                         ChoiceCase{"k_1000_60_hz", 1000, 16'667, 1, Shows::grey},
                                         ChoiceCase{"k_1850_9_or_10_a_refresh", 1850, 16'667, 1, Shows::grey},
                                         ChoiceCase{"k_1851_8_or_9_a_refresh", 1851, 16'667, 1, Shows::both},
                                         ChoiceCase{"k_2083_7_or_8_a_refresh", 2083, 16'667, 1, Shows::frames},
                                         ChoiceCase{"k_770_144_hz_9_or_10", 770, 6'944, 1, Shows::grey},
                                         ChoiceCase{"k_771_144_hz_8_or_9", 771, 6'944, 1, Shows::both},
                                         ChoiceCase{"k_3500_30_hz", 3500, 33'333, 1, Shows::grey},
                                         ChoiceCase{"k_80000_a_tick_a_present", 80000, 16'667, 1, Shows::frames},
                                         ChoiceCase{"still_at_full_speed", 0, 16'667, 0, Shows::frames}),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

TEST(MainLoop, RandomPacesAndInputAgreeWithThePlainLoop) {
    const char* seed_text = std::getenv("QUILMORANT_SEED");
    const auto seed = seed_text != nullptr ? static_cast<std::uint32_t>(std::strtoul(seed_text, nullptr, 10))
                                           : std::random_device{}();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int round = 0; round < 40; ++round) {
        // Paces from the pointer, and mouse-drive mode's 80 ms, change as
        // the input comes; a few moves land far outside the area.
        std::vector<Arrival> arrivals;
        Micros at = start;
        const Micros span = 3'000'000;
        while (true) {
            at += 1 + static_cast<Micros>(std::exponential_distribution<double>(1.0 / 40'000)(rng));
            if (at >= start + span) break;
            const float r = unit(rng);
            WindowEvent e = r < 0.5F    ? move(14.88F * unit(rng), 13.6F * unit(rng))
                            : r < 0.55F ? move(-5 + 30 * unit(rng), -5 + 60 * unit(rng))
                            : r < 0.65F ? click_event()
                                        : key("-+,/*. x"[static_cast<int>(unit(rng) * 8) % 8]);
            arrivals.push_back({at, e});
        }
        const float k = unit(rng) < 0.5F ? 1000000 : 3000 * unit(rng);
        const std::string name = "seed " + std::to_string(seed) + " round " + std::to_string(round);
        const Trace plain = plain_loop(k, arrivals, start, start + span);
        const LoopRun run = scheduled_loop(k, arrivals, start, start + span);
        expect_same_as_plain_loop(run, plain, name, 2);
        expect_presents_a_refresh_apart(run, refresh, name);
        if (testing::Test::HasFailure()) {
            std::printf("repeat with QUILMORANT_SEED=%u\n", seed);
            return;
        }
    }
}

TEST(MainLoop, APictureThatChangesNothingIsNotHandedOn) {
    // Full speed, standing still at full speed, then running at about 14 ms
    // a tick: the blur settles and the still frame stays, and neither is
    // drawn again; each tick's new frame is.
    const std::vector<Arrival> arrivals = {
        {start + 300'000, key('.')}, {start + 600'000, move(14.7F, 13.6F)}, {start + 600'001, key('+')}};
    const Micros until = start + 900'000;
    const Trace plain = plain_loop(0, arrivals, start, until);
    const LoopRun run = scheduled_loop(0, arrivals, start, until);
    expect_same_as_plain_loop(run, plain, "settling");
    std::vector<std::size_t> handed(3), left_out(3);
    for (std::size_t i = 1; i < run.presents.size(); ++i) {
        const auto part = static_cast<std::size_t>((run.presents[i].at - start) / 300'000);
        const bool same = run.presents[i].grey != nullptr
                              ? run.presents[i - 1].grey != nullptr &&
                                    run.presents[i].grey->levels == run.presents[i - 1].grey->levels
                              : run.presents[i].picture == run.presents[i - 1].picture;
        ++(same ? left_out : handed)[part];
    }
    EXPECT_EQ(left_out[0] + left_out[1] + left_out[2], run.unchanged) << "only what changes nothing is left out";
    EXPECT_LE(handed[0], 3U) << "the blur settles at once";
    EXPECT_GE(left_out[0], 12U);
    EXPECT_LE(handed[1], 2U) << "standing still";
    EXPECT_GE(left_out[1], 15U);
    EXPECT_GE(handed[2], 15U) << "running";
    EXPECT_LE(left_out[2], 1U) << "but the refresh before the first tick of the run";
}

TEST(MainLoop, ThePictureIsOnScreenBeforeALongPause) {
    // Full speed, then a move to the lower right slows the pace to about
    // 14 ms, then mouse-drive mode's 80 ms: every tick that begins a pause
    // longer than a refresh is on screen within a refresh of falling due.
    const std::vector<Arrival> arrivals = {
        {start + 100'000, move(14.7F, 13.6F)}, {start + 300'000, click_event()}, {start + 300'001, move(3, 3)}};
    const Micros until = start + 1'000'000;
    const Trace plain = plain_loop(0, arrivals, start, until);
    const LoopRun run = scheduled_loop(0, arrivals, start, until);
    expect_same_as_plain_loop(run, plain, "slowing down");
    expect_presents_a_refresh_apart(run, refresh, "slowing down");
    int long_pauses = 0;
    for (std::size_t i = 0; i + 1 < plain.due.size() && i < run.ticks; ++i) {
        if (plain.due[i + 1] - plain.due[i] <= refresh) continue;
        ++long_pauses;
        bool shown = false;
        for (const auto& present : run.presents)
            shown = shown || (present.ticks == i + 1 && present.at <= plain.due[i] + refresh);
        EXPECT_TRUE(shown) << "tick " << i + 1 << ", due at " << plain.due[i] - start;
    }
    EXPECT_GT(long_pauses, 5);
}

TEST(MainLoop, AStallRestartsTheScheduleWithoutABurst) {
    // 80 ms a tick; the process is stopped for 10 s half way through.
    const Micros stall_at = start + 500'000, stall_for = 10'000'000;
    const LoopRun run = scheduled_loop(80000, {}, start, stall_at + stall_for + 400'000, stall_at, stall_for);
    std::vector<Micros> tick_times;
    for (const auto& present : run.presents) tick_times.push_back(present.at);
    ASSERT_GE(tick_times.size(), 8U);
    // Before the stall and after it, the ticks come a pause apart; across it,
    // one tick when the process resumes and none of the 125 it missed.
    int across = 0;
    for (std::size_t i = 1; i < tick_times.size(); ++i) {
        const Micros gap = tick_times[i] - tick_times[i - 1];
        if (gap > 1'000'000) {
            ++across;
            continue;
        }
        EXPECT_EQ(gap, 80001) << "present " << i;
    }
    EXPECT_EQ(across, 1);
    EXPECT_LE(run.ticks, 7U + 6U);
}

}  // namespace
