/*
 * Checks the program settings, the input snapshot and the main frame loop against the platform's
 * test drive. The drive supplies a scripted clock and events and records draw calls. The harness's
 * TestGame gives each test a game folder and sets up the globals. The tests pin down three things:
 * the values Load and Init leave behind, how presses between two Update calls are counted, and the
 * per-frame order of state, present and clear until Terminate ends Main.
 */
#include "mirrorpuzzle/game.h"

#include <gtest/gtest.h>

#include "harness.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/input.h"

namespace {

using harness::DrawCall;
using harness::Event;

// Load fills in fixed values and Init then opens a 1024x768 window with alpha blending, so
// WindowDepth must read 0 afterwards. The expected timer period of 16 is 1000 / 60 with the
// fraction dropped.
TEST(ProgSettings, FixedValuesAndTheWindowDepth) {
    // Constructing the TestGame starts the drive that Init's window and timer run on, and makes
    // the fixture folder the current directory.
    harness::TestGame game;
    TProgSettings settings;
    EXPECT_EQ(settings.WindowWidth, 0);
    EXPECT_FALSE(settings.Frametimer);
    settings.Load();
    EXPECT_EQ(settings.WindowWidth, 1024);
    EXPECT_EQ(settings.WindowHeight, 768);
    EXPECT_EQ(settings.WindowDepth, 32);
    EXPECT_EQ(settings.WindowFullscreen, 0);
    EXPECT_EQ(settings.WantedFPS, 60);
    EXPECT_EQ(settings.VSyncEnabled, 1);
    settings.Init();
    EXPECT_EQ(settings.WindowDepth, 0) << "a window, never full screen";
    ASSERT_TRUE(settings.Frametimer);
    EXPECT_EQ(settings.Frametimer->Period(), 16);
    EXPECT_EQ(platform::GraphicsWidth(), 1024);
    EXPECT_EQ(platform::GraphicsHeight(), 768);
    EXPECT_EQ(platform::GetBlend(), platform::Blend::Alpha);
}

// Every event of a case lies before the first Update, so one snapshot must count all of it. Counts
// keep only the low byte, so 257 clicks give 257 mod 256 = 1. A press of button 2 gives no
// left-click count.
TEST(ProgInput, SnapshotCountsLowByteOfPresses) {
    struct Case {
        const char* name;
        std::vector<Event> events;  // all before the first snapshot
        int mouse_hit, khr, kescape;
    };
    // Builds `times` down/up pairs of one code, all in frame 0.
    auto press = [](Event::Kind down, Event::Kind up, int code, int times) {
        std::vector<Event> events;
        for (int i = 0; i < times; ++i) {
            events.push_back({0, down, code});
            events.push_back({0, up, code});
        }
        return events;
    };
    const std::vector<Case> cases = {
        {"click pressed and released between snapshots", press(Event::ButtonDown, Event::ButtonUp, 1, 1), 1, 0, 0},
        {"two presses of R", press(Event::KeyDown, Event::KeyUp, platform::KEY_R, 2), 0, 2, 0},
        {"Escape once", press(Event::KeyDown, Event::KeyUp, platform::KEY_ESCAPE, 1), 0, 0, 1},
        {"257 clicks keep the low byte", press(Event::ButtonDown, Event::ButtonUp, 1, 257), 1, 0, 0},
        {"right button is not counted", press(Event::ButtonDown, Event::ButtonUp, 2, 1), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scripted clock starts at 5000 ms, which is the value the first snapshot must report.
        platform::drive::Start(c.events, 5000);
        TProgInput input;
        input.Update();
        EXPECT_EQ(input.MouseHitLeft, c.mouse_hit);
        EXPECT_EQ(input.KHR, c.khr);
        EXPECT_EQ(input.KHEscape, c.kescape);
        EXPECT_EQ(input.Milliseconds, 5000);
        // A second snapshot with no new events must report no presses, so counts start over at
        // each Update.
        input.Update();
        EXPECT_EQ(input.MouseHitLeft + input.KHR + input.KHEscape, 0) << "each press reaches one snapshot";
        platform::drive::Stop();
    }
}

// A KeyDown without a KeyUp counts once and then stays 0 while the key is held. The pointer
// position comes from the MouseMove event.
TEST(ProgInput, HeldKeyCountsOnceAndPointerIsRead) {
    platform::drive::Start({{0, Event::KeyDown, platform::KEY_R}, {0, Event::MouseMove, 0, 321, 123}}, -20);
    TProgInput input;
    input.Update();
    EXPECT_EQ(input.KHR, 1);
    EXPECT_EQ(input.MouseXPos, 321);
    EXPECT_EQ(input.MouseYPos, 123);
    EXPECT_EQ(input.Milliseconds, -20) << "the clock is a signed value";
    for (int i = 0; i < 3; ++i) {
        input.Update();
        EXPECT_EQ(input.KHR, 0);
    }
    platform::drive::Stop();
}

// A state that records what each frame saw and asks to end the loop in a given frame.
struct Probe : TGamestate {
    // With the default 0, the loop is never ended by the probe, because clock.size() is at least 1
    // after the push.
    int stop_in_frame = 0;
    std::vector<int> clock;
    std::vector<int> escapes;
    void Execute() override {
        clock.push_back(Game->Inputs->Milliseconds);
        escapes.push_back(Game->Inputs->KHEscape);
        // One Rect per frame lets the draw record show which frame each Flip and Cls follow.
        platform::DrawRect(0, 0, 1, 1);
        if (int(clock.size()) == stop_in_frame) Game->Terminate = 1;
    }
};

// The clock starts at 1000 and each frame adds the timer's 16 ms, giving 1000, 1016, 1032 and
// 1048. The Escape scripted for frame 2 shows up only in the third snapshot (index 2) and is gone
// again by the fourth.
TEST(Game, MainRunsSnapshotStateWaitPresentClearUntilTerminate) {
    harness::TestGame game({"engine"}, {{2, Event::KeyDown, platform::KEY_ESCAPE}}, 1000);
    game.Init();
    Probe probe;
    probe.stop_in_frame = 4;
    Game->ChangeGamestate(&probe);
    EXPECT_EQ(Game->ActiveGamestate, &probe);
    // Throws away Init's draw calls, so the later record holds only the four loop frames.
    game.Record();
    int status = -1;
    // Main ends by throwing ProgramExit, whose status is caught here.
    try {
        Game->Main();
    } catch (const platform::ProgramExit& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(probe.clock, (std::vector<int>{1000, 1016, 1032, 1048}));
    EXPECT_EQ(probe.escapes, (std::vector<int>{0, 0, 1, 0}));
    std::vector<DrawCall::Kind> kinds;
    int presents_without_vsync = 0;
    for (const DrawCall& call : game.Record()) {
        kinds.push_back(call.kind);
        presents_without_vsync += call.kind == DrawCall::Flip && !call.vsync;
    }
    EXPECT_EQ(presents_without_vsync, 0) << "every present waits for the vertical blank";
    std::vector<DrawCall::Kind> frame = {DrawCall::Rect, DrawCall::Flip, DrawCall::Cls};
    std::vector<DrawCall::Kind> want;
    for (int i = 0; i < 4; ++i) want.insert(want.end(), frame.begin(), frame.end());
    EXPECT_EQ(kinds, want) << "the frame that set Terminate is still presented and cleared";
}

// Runs the whole program twice, once leaving with an Escape key press and once with a window close
// request, both in frame 3. Either way the menu must stay active, every global must exist, the Lua
// script's AddAntimatter must be defined and the resources must be loaded.
TEST(Game, RunProgramStartsIntoTheMenuAndEndsWithStatusZero) {
    for (Event::Kind leave : {Event::KeyDown, Event::CloseRequest}) {
        SCOPED_TRACE(leave == Event::KeyDown ? "Escape" : "close request");
        harness::TestGame game({"engine"}, {{3, leave, platform::KEY_ESCAPE}});
        testing::internal::CaptureStdout();
        const int status = game.Run();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the game prints nothing";
        EXPECT_EQ(status, 0);
        EXPECT_EQ(platform::drive::Frame(), 4) << "frames 0 to 3 were presented";
        ASSERT_TRUE(Game && StateMenu && StateIngame && StateWin && LuaState);
        EXPECT_EQ(Game->ActiveGamestate, StateMenu.get());
        EXPECT_FALSE(StateIngame->Map) << "the in-game state is made but not initialised";
        // Pushes the global and pops it again, which keeps the Lua stack balanced.
        lua_getglobal(LuaState, "AddAntimatter");
        EXPECT_TRUE(lua_isfunction(LuaState, -1));
        lua_pop(LuaState, 1);
        EXPECT_EQ(Game->Terminate, 1);
        EXPECT_FALSE(Game->Ressources->FactList.IsEmpty());
    }
}

}  // namespace
