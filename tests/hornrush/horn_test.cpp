// The horn: its source, its pitch, near misses and the horn-time rules of collecting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fake_openal.h"
#include "harness.h"
#include "hornrush/achievements.h"
#include "hornrush/audio.h"
#include "hornrush/horn.h"
#include "hornrush/items.h"
#include "hornrush/state.h"
#include "platform/drive.h"
#include "platform/openal.h"

namespace {

// Set during static initialization, before any test runs, so the binding finds the fake at
// FAKE_OPENAL_PATH; SetUp fails every test if setenv failed.
const bool kFakeBound = [] { return setenv("OPENAL_LIBRARY", FAKE_OPENAL_PATH, 1) == 0; }();

using Names = std::vector<std::string>;
using Indices = std::vector<int>;

using harness::popups;

// Compares raw pointers, so it finds the very object, not an equal one.
bool inItemList(const ga* item) {
    for (const auto& entry : itemList) {
        if (entry.get() == item) return true;
    }
    return false;
}

// The size check stops the test on a mismatch, so the loop never indexes past either vector; the
// 1e-6 tolerance absorbs float-to-double widening of values such as 0.005f.
void expectArgs(const FakeCall& call, std::vector<double> expected) {
    ASSERT_EQ(call.args.size(), expected.size()) << call.name;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(call.args[i], expected[i], 1e-6) << call.name << " arg " << i;
}

class Horn : public ::testing::Test {
protected:
    // Each test starts from the start values with a new achievement table on difficulty 2, sound
    // off and an empty fake log; the case loops call it again for every case.
    void SetUp() override {
        ASSERT_TRUE(kFakeBound);
        harness::freshTable();
        soundEnabled = 0;
        fakeal_reset();
    }
    // Clearing the list drops its references, so items held only by the list go away before the
    // next test.
    void TearDown() override { itemList.Clear(); }
    // Sound on through the fake; the log starts empty.
    void withSound() {
        soundEnabled = 1;
        // The binding's installed flag is copied before openAudio; the assertion after it stops
        // the test if opening turned sound back off.
        openAlInstalled = platform::OpenALBinding().installed ? 1 : 0;
        openAudio();
        ASSERT_EQ(soundEnabled, 1);
        // Clearing after openAudio leaves only the calls the test itself causes.
        fakeal_reset();
    }
};

TEST_F(Horn, MakingAHornGivesItALoopingSourceThatPlaysFromItsPlace) {
    withSound();
    auto horn = u::f(300, 450, 0.5f, -1.0f);
    auto calls = fakeCalls();
    ASSERT_EQ(fakeCallNames(),
              (Names{"alGenSources", "alSourcei", "alSourcei", "alSource3f", "alSource3f", "alSourcePlay"}))
        << describe(calls);
    // The source name is read from the log rather than assumed, since the fake's counter keeps
    // rising across tests.
    const double source = calls[0].args[1];
    EXPECT_EQ(double(horn->aa), source);
    EXPECT_NE(horn->aa, 0u);
    expectArgs(calls[0], {1, source});
    expectArgs(calls[1], {source, platform::AL_BUFFER, double(hornBuffer)});
    expectArgs(calls[2], {source, platform::AL_LOOPING, 1});
    // Place and velocity both appear divided by 100: (300, 450) becomes (3, 0, 4.5) and (0.5, -1)
    // becomes (0.005, 0, -0.01), the second game coordinate going to the third axis.
    expectArgs(calls[3], {source, platform::AL_POSITION, 3, 0, 4.5});
    expectArgs(calls[4], {source, platform::AL_VELOCITY, 0.005, 0, -0.01});
    expectArgs(calls[5], {source});
    EXPECT_EQ(horn->b, 300);
    EXPECT_EQ(horn->a, 450);
    EXPECT_EQ(horn->s, 0.5f);
    EXPECT_EQ(horn->w, -1.0f);
    EXPECT_EQ(horn->sf, 0);
    EXPECT_EQ(itemList.ValueAtIndex(itemList.Count() - 1), horn);
}

TEST_F(Horn, PitchReachesEveryHornInListOrderAndFollowsTheClock) {
    withSound();
    auto clock = std::make_shared<cg>();
    itemList.AddLast(clock);
    auto first = u::f(100, 100, 0, 0);
    // The eg between the horns, like the cg before them, must get no pitch call, so exactly two
    // calls are expected.
    itemList.AddLast(std::make_shared<eg>());
    auto second = u::f(200, 200, 0, 0);
    fakeal_reset();

    u::yc(2.0f);
    auto calls = fakeCalls();
    ASSERT_EQ(calls.size(), 2u) << describe(calls);
    expectArgs(calls[0], {double(first->aa), platform::AL_PITCH, 2.0});
    expectArgs(calls[1], {double(second->aa), platform::AL_PITCH, 2.0});

    fakeal_reset();
    auto outcome = harness::drive({}, [&] { clock->kb(); });  // time at half speed: pitch 1.0
    ASSERT_FALSE(outcome.exitStatus.has_value());
    calls = fakeCalls();
    ASSERT_EQ(calls.size(), 2u) << describe(calls);
    expectArgs(calls[0], {double(first->aa), platform::AL_PITCH, 1.0});
    expectArgs(calls[1], {double(second->aa), platform::AL_PITCH, 1.0});
}

TEST_F(Horn, RemovingReleasesTheSourceOnce) {
    withSound();
    auto horn = u::f(100, 100, 0, 0);
    auto other = u::f(200, 100, 0, 0);
    const double source = horn->aa;
    const double otherSource = other->aa;
    fakeal_reset();

    horn->ca();
    auto calls = fakeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "alDeleteSources");
    expectArgs(calls[0], {1, source});
    EXPECT_EQ(horn->aa, 0u);
    EXPECT_FALSE(inItemList(horn.get()));

    fakeal_reset();
    // A second ca must make no OpenAL call, so the source is deleted only once.
    horn->ca();
    EXPECT_EQ(fakeCallNames(), Names{});

    // A horn that leaves with the emptied list releases its source when it is destroyed.
    other.reset();
    // Clear drops the last reference to other, and the deletion that follows is the only call
    // logged.
    itemList.Clear();
    calls = fakeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "alDeleteSources");
    expectArgs(calls[0], {1, otherSource});
}

TEST_F(Horn, WithSoundOffHornsWorkWithoutOpenAL) {
    // With soundEnabled 0 from SetUp no source is made, and the fake log stays empty through
    // making, pitching, nearing and collecting.
    auto horn = u::f(100, 100, 0, 0);
    EXPECT_EQ(horn->aa, 0u);
    EXPECT_TRUE(inItemList(horn.get()));
    u::yc(1.0f);
    // (95, 95) is about 7 pixels from (100, 100), well inside 20, so sf is expected to become 1.
    playerX = 95;
    playerY = 95;
    horn->h(0, 0);
    EXPECT_EQ(horn->sf, 1);
    auto outcome = harness::drive({}, [&] { horn->kb(); });
    EXPECT_EQ(hornsCollected, 1);
    EXPECT_FALSE(inItemList(horn.get()));
    EXPECT_EQ(fakeCallNames(), Names{});
}

// Collecting horns at these times after the first gives these popups, in this order.
TEST_F(Horn, HornTimeRules) {
    // times are milliseconds from the first collection; popups lists achievement indices in the
    // order the popup list holds them.
    struct Case {
        const char* name;
        std::vector<int> times;
        Indices popups;
    } cases[] = {
        {"second after 5999 ms", {0, 5999}, {0, 3, 1}},
        {"second after 6000 ms", {0, 6000}, {0, 1}},
        {"third 9999 ms after the first", {0, 6000, 9999}, {0, 1, 4, 3, 2}},
        {"third 10000 ms after the first, 4000 after the second", {0, 6000, 10000}, {0, 1, 3, 2}},
        {"third 10000 ms after the first, 6000 after the second", {0, 4000, 10000}, {0, 3, 1, 2}},
        {"third quickly when 3 came already", {0, 5000, 9999}, {0, 3, 1, 4, 2}},
        {"all slow", {0, 7000, 14000}, {0, 1, 2}},
    };
    // The cases put the limit for achievement 3 between 5999 and 6000 ms after the previous horn,
    // with 3 coming at most once, and show that 4 needs the third horn less than 10000 ms after
    // the first.
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // SetUp is called by hand so each case begins with a fresh table, no sound and an empty
        // log.
        SetUp();
        std::vector<std::shared_ptr<u>> horns;
        for (size_t i = 0; i < tc.times.size(); ++i) horns.push_back(u::f(100.0f * (i + 1), 100, 0, 0));
        harness::drive({}, [&] {
            int clock = 0;
            for (size_t i = 0; i < tc.times.size(); ++i) {
                // The clock moves by the gap from the previous collection, for {0, 6000, 9999} by
                // 0, 6000 and 3999, so each kb sees its listed time.
                platform::drive::AdvanceClock(tc.times[i] - clock);
                clock = tc.times[i];
                horns[i]->kb();
            }
        });
        EXPECT_EQ(popups(), tc.popups);
        EXPECT_EQ(hornsCollected, int(tc.times.size()));
    }
}

TEST_F(Horn, TheThirdHornStartsTheVictoryTextAfterItLeft) {
    withSound();
    auto horns = std::vector{u::f(100, 100, 0, 0), u::f(200, 100, 0, 0), u::f(300, 100, 0, 0)};
    const double lastSource = horns[2]->aa;
    harness::drive({}, [&] {
        horns[0]->kb();
        horns[1]->kb();
        // Before the third horn the countdown is still -1; clearing the log here leaves only what
        // the third collection does.
        EXPECT_EQ(victoryCountdown, -1);
        fakeal_reset();
        horns[2]->kb();
    });
    // The countdown is 250 once the last horn has left: the list is empty and the one logged call
    // deletes the third source.
    EXPECT_EQ(victoryCountdown, 250);
    EXPECT_TRUE(itemList.IsEmpty());
    auto calls = fakeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "alDeleteSources");
    expectArgs(calls[0], {1, lastSource});
}

TEST_F(Horn, AHornCollectedInSlowTimeUnlocks8) {
    struct Case {
        float timeScale;
        bool unlocks8;
    } cases[] = {{0.5f, true}, {0.25f, true}, {1.0f, false}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.timeScale);
        SetUp();
        timeScale = tc.timeScale;
        auto horn = u::f(100, 100, 0, 0);
        harness::drive({}, [&] { horn->kb(); });
        EXPECT_EQ(achievements[8]->qb == 0, tc.unlocks8);
    }
}

// The player walks past a horn at (100, 100); 20 pixels away (d² = 400) counts as away.
TEST_F(Horn, NearMisses) {
    // CreateImage needs the window, so it is opened first; the draw is later matched against this
    // hornImage.
    harness::ensureWindow();
    hornImage = platform::CreateImage(16, 16);
    auto horn = u::f(100, 100, 0, 0);
    struct Step {
        float x, y, speed;
        int sf;
        Indices popups;
    } steps[] = {
        {120, 100, 1.2f, 0, {}},         // d² = 400
        {112, 116, 1.2f, 0, {}},         // 144 + 256 = 400
        {119.9f, 100, 1.2f, 1, {}},      // nearer than 20 at the round's speed
        {100, 100, 1.2f, 1, {}},
        {120, 100, 1.2f, 1, {5}},        // away again: a near miss
        {100, 119.9f, 1.32f, 1, {5, 14}},  // near while faster than at the start
        {400, 400, 1.32f, 1, {5, 14}},
    };
    platform::drive::Start({});
    platform::drive::StartRecording();
    // The steps build on each other: sf stays 1 once the player came nearer than 20, achievement 5
    // comes only when the player is away again, and 14 comes on the next near pass at speed 1.32
    // against 1.2 before.
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.x) + ", " + std::to_string(step.y));
        playerX = step.x;
        playerY = step.y;
        playerSpeed = step.speed;
        horn->h(0, 0);
        EXPECT_EQ(horn->sf, step.sf);
        EXPECT_EQ(popups(), step.popups);
    }
    // Discards the draws of the steps, so only the draw with the offset is checked.
    platform::drive::TakeRecord();
    horn->h(5, -5);
    auto record = platform::drive::TakeRecord();
    platform::drive::Stop();
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].kind, harness::DrawCall::Image);
    EXPECT_EQ(record[0].image, hornImage.get());
    // The offset (5, -5) added to the horn at (100, 100) gives (105, 95).
    EXPECT_EQ(record[0].x, 105);
    EXPECT_EQ(record[0].y, 95);
}

TEST_F(Horn, TkDrawsEveryHornWithTheOffsetAndSkEmptiesTheList) {
    harness::ensureWindow();
    hornImage = platform::CreateImage(16, 16);
    clockImage = platform::CreateImage(16, 16);
    withSound();
    auto clock = std::make_shared<cg>();
    itemList.AddLast(clock);
    auto first = u::f(100, 100, 0, 0);
    itemList.AddLast(std::make_shared<cg>());
    auto second = u::f(200, 50, 0, 0);
    playerX = playerY = 500;

    const auto record = harness::drive({}, [] { EXPECT_EQ(u::tk(5, -5), 0); }).record;
    // Exactly two images must be recorded although the list also holds two cg entries; clockImage
    // exists so that any clock draw would show in the record.
    ASSERT_EQ(record.size(), 2u) << "the horns only";
    EXPECT_EQ(record[0].image, hornImage.get());
    EXPECT_EQ((std::vector<float>{record[0].x, record[0].y}), (std::vector<float>{105, 95}));
    EXPECT_EQ(record[1].image, hornImage.get());
    EXPECT_EQ((std::vector<float>{record[1].x, record[1].y}), (std::vector<float>{205, 45}));
    EXPECT_EQ(itemList.Count(), 4);

    // With nothing else holding them, the horns leave with the list and give up their sources.
    const std::vector<double> sources = {double(first->aa), double(second->aa)};
    first.reset();
    second.reset();
    fakeal_reset();
    // sk returns 0 and empties the list; the two deletions come in list order, first horn then
    // second.
    EXPECT_EQ(u::sk(), 0);
    EXPECT_TRUE(itemList.IsEmpty());
    auto calls = fakeCalls();
    ASSERT_EQ(calls.size(), 2u) << describe(calls);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(calls[i].name, "alDeleteSources");
        expectArgs(calls[i], {1, sources[i]});
    }
}

TEST_F(Horn, OnDifficulty1HornsUnlockNothing) {
    difficulty = 1;
    auto horns = std::vector{u::f(100, 100, 0, 0), u::f(200, 100, 0, 0), u::f(300, 100, 0, 0)};
    playerSpeed = 2.0f;
    playerX = playerY = 100;
    // A near pass at speed 2.0, then moving 200 pixels away, and collecting all three quickly at
    // half speed would give popups on difficulty 2.
    horns[0]->h(0, 0);
    playerX = 300;
    horns[0]->h(0, 0);
    timeScale = 0.5f;
    harness::drive({}, [&] {
        for (auto& horn : horns) horn->kb();
    });
    EXPECT_EQ(hornsCollected, 3);
    // Collecting still counts and the victory countdown still starts; only the achievements stay
    // as they were, every qb keeping 1.
    EXPECT_EQ(victoryCountdown, 250);
    EXPECT_EQ(popups(), Indices{});
    for (int i = 0; i < c::gb; ++i) EXPECT_EQ(achievements[i]->qb, 1) << i;
}

}  // namespace
