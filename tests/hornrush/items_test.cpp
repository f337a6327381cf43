// The pick-ups: what collecting each does, what it unlocks, and how it is drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fake_openal.h"
#include "harness.h"
#include "hornrush/achievements.h"
#include "hornrush/audio.h"
#include "hornrush/horn.h"
#include "hornrush/items.h"
#include "hornrush/round.h"
#include "hornrush/state.h"
#include "platform/clock.h"
#include "platform/drive.h"
#include "platform/input.h"
#include "platform/openal.h"
#include "tests/wav.h"

namespace {

// Runs during static initialisation, before any test binds OpenAL, so the library lookup finds the
// fake whose call log pitches() reads. SetUp asserts the result, so a failed setenv stops each
// test instead of letting it run against a real device.
const bool kFakeBound = [] { return setenv("OPENAL_LIBRARY", FAKE_OPENAL_PATH, 1) == 0; }();

using Indices = std::vector<int>;
using harness::operator+;

using harness::popups;

// Creates a default-constructed T, stores x in b and y in a, and appends it to the global
// itemList. It returns the shared pointer so the test still holds the item after the list drops
// it.
template <class T>
std::shared_ptr<T> place(float x, float y) {
    auto item = std::make_shared<T>();
    item->b = x;
    item->a = y;
    itemList.AddLast(item);
    return item;
}

// Raw pointers in list order, so tests can compare the contents of itemList with EXPECT_EQ without
// touching ownership.
std::vector<const ga*> items() {
    std::vector<const ga*> result;
    for (const auto& item : itemList) result.push_back(item.get());
    return result;
}

// The pitches given to one source, in order.
std::vector<double> pitches(unsigned source) {
    std::vector<double> result;
    for (const auto& call : fakeCalls()) {
        // Only alSourcef calls for this source that set AL_PITCH count. The enum is converted to
        // double so it can be compared with the recorded argument.
        if (call.name == "alSourcef" && call.args[0] == source && call.args[1] == double(platform::AL_PITCH)) {
            result.push_back(call.args[2]);
        }
    }
    return result;
}

class Items : public ::testing::Test {
protected:
    // Loop-driven tests call this again for each case, so every case starts from a fresh table,
    // sound off and an empty fake call log.
    void SetUp() override {
        ASSERT_TRUE(kFakeBound);
        harness::freshTable();
        soundEnabled = 0;
        fakeal_reset();
    }
    // place() appends to a global list that outlives each test, so the list is emptied here.
    void TearDown() override { itemList.Clear(); }
    // Runs body with the drive's clock, starting at 100000 ms.
    void timed(const std::function<void()>& body) {
        // body runs inside harness::drive with an empty input script. A set exitStatus means the
        // program exited inside body, and its standard error becomes the failure message.
        auto outcome = harness::drive({}, body);
        ASSERT_FALSE(outcome.exitStatus.has_value()) << outcome.standardError;
    }
};

TEST_F(Items, TwoClocksQuarterTimeAndHalveThePitch) {
    soundEnabled = 1;
    openAlInstalled = platform::OpenALBinding().installed ? 1 : 0;
    openAudio();
    auto first = place<cg>(10, 10);
    auto horn = u::f(400, 300, 0, 0);
    auto second = place<cg>(20, 10);
    // Clearing the log after the horn exists keeps its setup calls out of pitches(), so the
    // expected {1.0, 0.5} counts only what follows.
    fakeal_reset();
    timed([&] {
        first->kb();
        EXPECT_EQ(popups(), (Indices{6}));
        EXPECT_EQ(timeScale, 0.5f);
        // The second clock comes 1000 ms later, and its deadline is 4000 ms past that later time,
        // not past the first clock.
        platform::drive::AdvanceClock(1000);
        second->kb();
        EXPECT_EQ(clockUntil, platform::Millisecs() + 4000);
    });
    EXPECT_EQ(popups(), (Indices{6, 7}));
    EXPECT_EQ(timeScale, 0.25f);
    EXPECT_EQ(pitches(horn->aa), (std::vector<double>{1.0, 0.5}));
    // Both clocks have left itemList; the horn is the only item left.
    EXPECT_EQ(items(), (std::vector<const ga*>{horn.get()}));
}

TEST_F(Items, TwoLightsNineTimesTheLightAndTheLaterDeadline) {
    auto first = place<dg>(10, 10);
    auto second = place<dg>(20, 10);
    // The shoes stay on the field, so neither light is the last item; that is why 11 is missing
    // from the expected {9, 10}.
    place<eg>(30, 10);
    // Zeroing the radius lets radiusBefore prove that the first light raised it. lightAngle is
    // fixed because the radius depends on it.
    float radiusBefore = lightRadius = 0;
    lightAngle = 20.0f;
    timed([&] {
        first->kb();
        EXPECT_EQ(lightFactor, 3.0f);
        EXPECT_EQ(lightUntil, platform::Millisecs() + 10000);
        radiusBefore = lightRadius;
        platform::drive::AdvanceClock(2500);
        second->kb();
        // The later light moves the deadline to 10000 ms past its own time. lightFactor goes 1 → 3
        // → 9.
        EXPECT_EQ(lightUntil, platform::Millisecs() + 10000);
    });
    EXPECT_EQ(popups(), (Indices{9, 10}));
    EXPECT_EQ(lightFactor, 9.0f);
    EXPECT_GT(lightRadius, radiusBefore);  // the radius follows the factor
    EXPECT_GT(radiusBefore, 0.0f);
}

TEST_F(Items, ALightThatIsTheLastItemUnlocks11) {
    struct Case {
        const char* name;
        std::function<void()> others;  // what else lies on the field
        Indices popups;
    } cases[] = {
        {"nothing else", [] {}, {9, 11}},
        {"a horn left", [] { u::f(300, 300, 0, 0); }, {9}},
        {"a wind left", [] { place<fg>(300, 300); }, {9}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The fixture's SetUp runs once per test, so it is called again for each case to reset the
        // table and the fake.
        SetUp();
        auto light = place<dg>(10, 10);
        // 11 is expected only when nothing else lies on the field; a horn or a wind left behind
        // gives just {9}.
        tc.others();
        timed([&] { light->kb(); });
        EXPECT_EQ(popups(), tc.popups);
    }
}

TEST_F(Items, ShoesRaiseTheSpeedAndTheSecondPairUnlocks13) {
    auto first = place<eg>(10, 10);
    auto second = place<eg>(20, 10);
    first->kb();
    EXPECT_EQ(popups(), (Indices{12}));
    // The second pair multiplies the speed by 1.1: 1.32 × 1.1 = 1.452.
    EXPECT_FLOAT_EQ(playerSpeed, 1.32f);
    second->kb();
    EXPECT_EQ(popups(), (Indices{12, 13}));
    EXPECT_FLOAT_EQ(playerSpeed, 1.452f);
    EXPECT_TRUE(itemList.IsEmpty());
}

TEST_F(Items, WindBeforeTheFirstHornUnlocks17) {
    struct Case {
        int hornsCollected;
        Indices popups;
    } cases[] = {{0, {15, 17}}, {1, {15}}, {2, {15}}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.hornsCollected);
        SetUp();
        // 17 is expected only with hornsCollected 0. windUntil is 700 ms past the collecting time
        // in every case.
        hornsCollected = tc.hornsCollected;
        auto wind = place<fg>(10, 10);
        timed([&] {
            wind->kb();
            EXPECT_EQ(windUntil, platform::Millisecs() + 700);
        });
        EXPECT_EQ(popups(), tc.popups);
        EXPECT_EQ(windActive, 1);
        EXPECT_TRUE(itemList.IsEmpty());
    }
}

TEST_F(Items, OnDifficulty1TheEffectsApplyButNothingUnlocks) {
    difficulty = 1;
    // The same effects as at other difficulties: two clocks give 0.25, and three lights give 3 × 3
    // × 3 = 27. The light placed last is the last item, which elsewhere would unlock 11.
    auto clocks = std::vector{place<cg>(0, 0), place<cg>(0, 0)};
    auto lights = std::vector{place<dg>(0, 0), place<dg>(0, 0)};
    auto shoes = std::vector{place<eg>(0, 0), place<eg>(0, 0)};
    auto wind = place<fg>(0, 0);
    auto last = place<dg>(0, 0);
    timed([&] {
        for (auto& item : clocks) item->kb();
        for (auto& item : lights) item->kb();
        for (auto& item : shoes) item->kb();
        wind->kb();
        last->kb();
    });
    EXPECT_EQ(timeScale, 0.25f);
    EXPECT_EQ(lightFactor, 27.0f);
    EXPECT_FLOAT_EQ(playerSpeed, 1.452f);
    EXPECT_EQ(windActive, 1);
    EXPECT_TRUE(itemList.IsEmpty());
    EXPECT_EQ(popups(), Indices{});
    // Every achievement keeps qb 1, the value that unlocked() in the progress tests treats as
    // locked.
    for (int i = 0; i < c::gb; ++i) EXPECT_EQ(achievements[i]->qb, 1) << i;
}

TEST_F(Items, RemovingAPickUpLeavesTheOthersInOrder) {
    auto a = place<cg>(1, 1);
    auto b = place<dg>(2, 2);
    auto e = place<eg>(3, 3);
    b->ca();
    EXPECT_EQ(items(), (std::vector<const ga*>{a.get(), e.get()}));
    // A second ca on an item already removed leaves the list as it was.
    b->ca();  // not there any more: nothing happens
    EXPECT_EQ(items(), (std::vector<const ga*>{a.get(), e.get()}));
}

// Each pick-up draws its own image with the image's handle on its position plus the offset.
TEST_F(Items, PickUpsDrawTheirImageAtTheirPosition) {
    harness::ensureWindow();
    clockImage = platform::CreateImage(16, 16);
    lightImage = platform::CreateImage(16, 16);
    shoesImage = platform::CreateImage(16, 16);
    windImage = platform::CreateImage(16, 16);
    struct Case {
        std::shared_ptr<ga> item;
        const platform::TImage* image;
    } cases[] = {
        {place<cg>(10, 20), clockImage.get()},
        {place<dg>(30, 40), lightImage.get()},
        {place<eg>(50, 60), shoesImage.get()},
        {place<fg>(70, 80), windImage.get()},
    };
    // Recording runs between Start and Stop, so the record holds only the four calls to h. The
    // size assert guards the indexing below.
    platform::drive::Start({});
    platform::drive::StartRecording();
    // Offsets 3 and -4: for example, the clock at b 10, a 20 is expected at (13, 16).
    for (const auto& tc : cases) tc.item->h(3, -4);
    auto record = platform::drive::TakeRecord();
    platform::drive::Stop();
    ASSERT_EQ(record.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record[i].kind, harness::DrawCall::Image);
        EXPECT_EQ(record[i].image, cases[i].image);
        EXPECT_EQ(record[i].x, cases[i].item->b + 3);
        EXPECT_EQ(record[i].y, cases[i].item->a - 4);
    }
}

// playClockRound calls this inside its GameFolder, before the game starts.
void writeHornWav() { testwav::WriteWav("horn.wav", 1, 8, 8000, std::vector<uint8_t>(400, 0x80)); }

// Two clocks at the start of a round; the round loop ends the effect 4000 ms after the second.
struct ClockRound {
    float timeScale;
    int clockUntil;
    std::vector<double> pitches;
};

// Input holds KEY_UP and presses Escape at escapeFrame, so escapeFrame decides how long the round
// runs. Two clocks at (0, 5) and a horn are placed after initGame, then the fake log is cleared
// and playRound(2) runs. The globals are copied out when the round returns.
ClockRound playClockRound(int escapeFrame) {
    harness::GameFolder folder;
    writeHornWav();
    ClockRound result{};
    auto outcome = harness::drive(harness::hold(1, 1000, platform::KEY_UP) + harness::press(escapeFrame, platform::KEY_ESCAPE),
                                  [&] {
                                      restoreStartValues();
                                      openAlInstalled = platform::OpenALBinding().installed ? 1 : 0;
                                      harness::ensureWindow();
                                      initGame();
                                      place<cg>(0, 5);
                                      place<cg>(0, 5);
                                      auto horn = u::f(700, 300, 0, 0);
                                      u::yc(2.0f);
                                      fakeal_reset();
                                      playRound(2);
                                      result = {timeScale, clockUntil, pitches(horn->aa)};
                                  });
    EXPECT_FALSE(outcome.exitStatus.has_value()) << outcome.standardError;
    EXPECT_FALSE(outcome.timedOut);
    // Both clock achievements, 6 and 7, end with qb 0.
    EXPECT_EQ(achievements[6]->qb, 0);
    EXPECT_EQ(achievements[7]->qb, 0);
    // Lets the test call this twice without the first round's items carrying over.
    itemList.Clear();
    return result;
}

TEST_F(Items, TheClockEffectEnds4000MsAfterTheSecondClock) {
    // Both clocks are collected in the first frame; frames are 16 ms apart, so the frame
    // 251 frames later is the first one whose clock is past the deadline.
    ClockRound slow = playClockRound(251);
    EXPECT_EQ(slow.timeScale, 0.25f);
    EXPECT_NE(slow.clockUntil, 0);
    EXPECT_EQ(slow.pitches, (std::vector<double>{1.0, 0.5}));

    // One frame more and the effect has ended: timeScale is back to 1, clockUntil is 0, and a
    // third pitch of 2.0 has been set.
    ClockRound restored = playClockRound(252);
    EXPECT_EQ(restored.timeScale, 1.0f);
    EXPECT_EQ(restored.clockUntil, 0);
    EXPECT_EQ(restored.pitches, (std::vector<double>{1.0, 0.5, 2.0}));
}

}  // namespace
