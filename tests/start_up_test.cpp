// Start-up through the fake platform: the loading order, what handlers that
// run during loading leave behind, the exits, and a bad record.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/fake_platform.h"
#include "view/form1.h"

namespace {

using Kind = FakePlatform::Call::Kind;

struct Harness {
    FakePlatform platform;
    ImageHolders holders{stored_records()};
    Form1 form{platform, platform.queue, holders};

    Harness() {
        platform.pumps.resize(53);  // the loading pumps
        platform.end_after_presents = 4;
        platform.counters = &form.counters;  // a still frame is not presented again
    }
    void loading_pump(int number, std::vector<WindowEvent> events) {
        platform.pumps[static_cast<std::size_t>(number - 1)] = std::move(events);
    }
    template <typename Ending>
    void run() {
        EXPECT_THROW(run_on_desktop(platform, form), Ending);
    }
};

TEST(StartUp, ShowsFrame0FirstThenLoadsWithAPumpAfterEachFrame) {
    Harness h;
    const Micros start = h.platform.clock;
    h.run<ScriptEnded>();
    const auto& calls = h.platform.calls;
    ASSERT_GE(calls.size(), 1U + 53 + 3);
    EXPECT_EQ(calls[0].kind, Kind::present);
    EXPECT_EQ(h.holders.number_of(*calls[0].picture), 1);
    for (std::size_t i = 1; i <= 53; ++i) EXPECT_EQ(calls[i].kind, Kind::take) << "call " << i;
    // Every slot refers to its own holder's picture: slot s to Image s+1.
    for (int slot = 0; slot < frame_count; ++slot)
        EXPECT_EQ(h.holders.number_of(*h.form.frames[static_cast<std::size_t>(slot)]), slot + 1);
    // Then the loop at the start-up pace: tick 1 at once, on screen one
    // refresh after frame 0; ticks 2 and 3 a pause apart, each on screen the
    // moment it falls due.
    EXPECT_EQ(h.platform.presented_slots(h.holders), (std::vector<int>{0, 1, 2, 3}));
    std::vector<Micros> presented_at;
    for (const auto& call : calls)
        if (call.kind == Kind::present) presented_at.push_back(call.at - start);
    EXPECT_EQ(presented_at, (std::vector<Micros>{0, h.platform.refresh, 1000001, 2000002}));
}

TEST(StartUp, SetsTheStartingFourAndKeepsWhatLoadingLeftInTheRest) {
    Harness h;
    // During loading: a run command, a lift change, a pace, and a click that
    // turns mouse-drive mode on and saves the motion.
    h.loading_pump(5, {key('-'), key(' ')});
    h.loading_pump(9, {move(10, 10)});
    h.loading_pump(30, {click_event(), move(1, 3)});
    h.run<ScriptEnded>();
    const AnimationState& s = h.form.state;
    EXPECT_EQ(s.n, 1);
    EXPECT_EQ(s.k, 1000000);
    EXPECT_EQ(s.hl, 0);
    EXPECT_EQ(s.updo, 1);
    EXPECT_EQ(s.nm, 1) << "the click during loading leaves mouse-drive mode on";
    EXPECT_EQ(s.n1, -1) << "and its saved copy of the command";
    EXPECT_EQ(s.yyy, 3);
    EXPECT_EQ(s.m, 0);
}

TEST(StartUp, EscDuringLoadingEndsBeforeTheLoop) {
    Harness h;
    h.loading_pump(12, {esc(), key('*')});
    h.run<ProcessEnded>();
    const auto& calls = h.platform.calls;
    ASSERT_EQ(calls.size(), 1U + 12 + 2);
    EXPECT_EQ(calls[13].kind, Kind::clear);
    EXPECT_EQ(calls[14].kind, Kind::end);
    EXPECT_EQ(h.form.state.n, 0) << "nothing after Esc ran";
    EXPECT_EQ(h.platform.presented_slots(h.holders), std::vector<int>{0});
}

TEST(StartUp, DoubleClickAndCloseRequestEndTheProgramToo) {
    for (const WindowEvent ending : {dbl_click_event(), close_event()}) {
        Harness h;
        h.platform.after_present[2] = {click_event(), ending, key('-')};
        h.run<ProcessEnded>();
        const auto& calls = h.platform.calls;
        EXPECT_EQ(calls[calls.size() - 2].kind, Kind::clear);
        EXPECT_EQ(calls.back().kind, Kind::end);
        EXPECT_EQ(h.form.state.nm, 1) << "the click before it ran";
        EXPECT_EQ(h.form.state.n, 1) << "the key after it did not";
    }
}

// A host whose process outlives the exit sequence (a page): the exit still
// stops everything at once, during loading and in the loop alike. No
// handler runs after it, no frame loads, no tick runs, nothing is presented,
// and the host's loop comes to its end.
TEST(StartUp, AnExitOnAHostThatCannotEndItsProcessStopsEverything) {
    struct Case {
        const char* name;
        bool during_loading;
    };
    for (const Case c : {Case{"during loading", true}, Case{"in the loop", false}}) {
        Harness h;
        h.platform.end_returns = true;
        if (c.during_loading)
            h.loading_pump(12, {esc(), key('*')});
        else
            h.platform.after_present[2] = {key(' '), esc(), key('*')};
        h.platform.end_at = h.platform.clock + 10'000'000;
        h.platform.end_after_presents = 100;
        run_on_desktop(h.platform, h.form);  // returns: no ScriptEnded, no ProcessEnded
        const auto& calls = h.platform.calls;
        ASSERT_GE(calls.size(), 2U) << c.name;
        EXPECT_EQ(calls[calls.size() - 2].kind, Kind::clear) << c.name;
        EXPECT_EQ(calls.back().kind, Kind::end) << c.name << ": nothing after the exit";
        EXPECT_EQ(h.form.step(h.platform.clock + 5'000'000), never) << c.name;
        EXPECT_EQ(calls.back().kind, Kind::end) << c.name << ": a later step does nothing";
        EXPECT_NE(h.form.state.n, 2) << c.name << ": the key after Esc was not handled";
        const std::vector<int> shown = c.during_loading ? std::vector<int>{0} : std::vector<int>{0, 1};
        EXPECT_EQ(h.platform.presented_slots(h.holders), shown) << c.name;
        if (c.during_loading) {
            EXPECT_EQ(h.form.frames[13], nullptr) << "no frame loaded after the exit";
        } else {
            EXPECT_EQ(h.form.state.hl, 1) << "the key before Esc was handled";
        }
    }
}

TEST(StartUp, ABadRecordStopsStartUpNamingItsHolder) {
    std::vector<StoredRecord> records(stored_records().begin(), stored_records().end());
    std::array<std::uint8_t, 7070> broken{};
    for (StoredRecord& record : records)
        if (record.holder == "Image12") {
            std::copy(record.bytes.begin(), record.bytes.end(), broken.begin());
            broken[4] = 0x58;  // stated length 7000
            broken[5] = 0x1B;
            record.bytes = broken;
        }
    FakePlatform platform;
    ImageHolders holders(records);
    Form1 form(platform, platform.queue, holders);
    platform.pumps.resize(53);
    try {
        form.activate();
        FAIL() << "no error";
    } catch (const HolderError& e) {
        EXPECT_STREQ(e.what(), "Image12: bitmap length 7000, expected 7062");
    }
    EXPECT_EQ(platform.calls.size(), 1U + 10) << "frame 0 and the ten pumps before holder 12";
}

TEST(StartUp, AMissingHolderIsNamed) {
    std::vector<StoredRecord> records;
    for (const StoredRecord& record : stored_records())
        if (record.holder != "Image54") records.push_back(record);
    FakePlatform platform;
    ImageHolders holders(records);
    Form1 form(platform, platform.queue, holders);
    platform.pumps.resize(53);
    EXPECT_THROW(
        {
            try {
                form.activate();
            } catch (const HolderError& e) {
                EXPECT_STREQ(e.what(), "Image54: no stored record");
                throw;
            }
        },
        HolderError);
}

}  // namespace
