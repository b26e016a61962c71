// What the blend costs: per tick counted, and per present, for batches the
// main loop makes at 60 presents a second. No display needed.
//
// Each row runs the same batch many times and prints the median and the
// slowest present, and what that median costs at 60 presents a second as a
// share of one core. At a steady pace every present blends the same frames,
// and what they agree on is worked out once; the last row blends other
// frames every time. The count row is the price the batch pays per tick.

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/tick_blend.h"
#include "frames/image_holders.h"
#include "frames/stored_records.h"

namespace {

// Processor time, so that other work on a busy machine does not count.
double seconds_now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Batch {
    const char* name;
    std::vector<int> slots;     // one a tick, in order
    bool lift_changes = false;  // every other present in the next lift: no frame blended twice running
    // The running animation as a steady pace gives it: each present's ticks
    // go on from the phase where the last present's ended, 16,666 and 16,667
    // of them in turn (`slots` unused).
    bool runs_on = false;
};

// `ticks` ticks running forward through `lifts` lift groups from slot 0,
// the next lift after every `per_lift` ticks.
Batch running(const char* name, int ticks, int lifts = 1, int per_lift = 1 << 30) {
    Batch b{name, {}};
    for (int i = 0; i < ticks; ++i) b.slots.push_back(18 * ((i / per_lift) % lifts) + i % 18);
    return b;
}

// Keeps the optimiser from dropping the work.
volatile unsigned sink = 0;

}  // namespace

int main() {
    ImageHolders holders(stored_records());
    FrameTable frames{};
    for (int slot = 0; slot < frame_count; ++slot) frames[static_cast<std::size_t>(slot)] = &holders.picture(slot + 1);

    const Batch batches[] = {
        running("5 ticks (pure)", 5),
        running("9 ticks", 9),
        running("18 ticks, a turn", 18),
        running("925 ticks", 925),
        running("16667 ticks, full speed", 16667),
        running("16667 ticks, 54 slots", 16667, 3, 18),
        {"16667 ticks, lift changing", running("", 16667).slots, true},
        {"16666/7 ticks, running on", {}, false, true},
    };

    std::printf("%-26s %10s %12s %12s %12s\n", "batch", "presents", "median_us", "max_us", "core_at_60Hz");
    for (const Batch& batch : batches) {
        TickBlend blend;
        const int presents = 2000;
        std::vector<double> took;
        took.reserve(presents);
        int phase = 0;
        for (int i = 0; i < presents; ++i) {
            const int lift = batch.lift_changes ? 18 * (i % 2) : 0;
            for (const int slot : batch.slots) blend.count(slot + lift);
            if (batch.runs_on)
                for (int tick = 0; tick < 16666 + i % 2; ++tick, phase = (phase + 1) % 18) blend.count(phase);
            const double start = seconds_now();
            const ScreenPicture shown = blend.take_picture(frames);
            took.push_back((seconds_now() - start) * 1e6);
            sink = sink + (shown.grey() != nullptr ? shown.grey()->levels[7000] : 1U);
        }
        std::sort(took.begin(), took.end());
        const double median = took[took.size() / 2];
        std::printf("%-26s %10d %12.2f %12.2f %11.3f%%\n", batch.name, presents, median, took.back(),
                    median * 60 / 1e6 * 100);
    }

    // The per-tick price: the same slots counted as the batch counts them.
    TickBlend blend;
    const Batch full = running("", 1'000'000);
    const double start = seconds_now();
    for (const int slot : full.slots) blend.count(slot);
    const double per_tick_ns = (seconds_now() - start) * 1e9 / static_cast<double>(full.slots.size());
    sink = sink + (blend.take_picture(frames).grey() != nullptr);
    std::printf("counting a tick: %.2f ns (a million ticks a second: %.2f%% of a core)\n", per_tick_ns,
                per_tick_ns * 1e6 / 1e9 * 100);
}
