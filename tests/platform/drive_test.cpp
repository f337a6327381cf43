/*
 * Tests drive mode, where scripted events keyed by frame are applied as TTimer::Wait advances
 * frames. The clock moves by a fixed step on each wait, and Exit throws ProgramExit instead of
 * ending the process. A recording collects draw calls, Flips and MoveMouse calls together with the
 * state at each. Tests that change the pointer or the draw state put it back for the tests that
 * follow.
 */
#include "platform/drive.h"

#include <gtest/gtest.h>

#include "fixtures/gfx/window.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "platform/timer.h"

namespace {
using namespace platform;
using drive::DrawCall;
using drive::Event;

TEST(Drive, ScriptedEventsApplyAfterTheirFrameOfWaits) {
    gfxtest::ResetDrawState();
    // The first field is the frame an event belongs to, not a delay. The list is out of order, yet
    // frame 1's button press lands after the first Wait and frame 2's key presses after the
    // second.
    drive::Start({
        {0, Event::MouseMove, 0, 100, 200},
        {2, Event::KeyDown, KEY_R},
        {2, Event::KeyUp, KEY_R},
        {2, Event::KeyDown, KEY_R},
        {2, Event::KeyUp, KEY_R},
        {1, Event::ButtonDown, MOUSE_LEFT},
        {3, Event::ButtonUp, MOUSE_LEFT},
        {3, Event::CloseRequest},
    });
    TTimer timer(60);
    EXPECT_EQ(MouseX(), 100) << "frame 0 applies at Start";
    EXPECT_EQ(MouseY(), 200);
    EXPECT_FALSE(MouseDown(MOUSE_LEFT));
    timer.Wait();
    EXPECT_TRUE(MouseDown(MOUSE_LEFT));
    EXPECT_EQ(MouseHit(MOUSE_LEFT), 1);
    EXPECT_EQ(KeyHit(KEY_R), 0);
    timer.Wait();
    // Both down-up pairs count even though R ends the frame released.
    EXPECT_EQ(KeyHit(KEY_R), 2) << "two presses within one frame";
    EXPECT_EQ(AppTerminate(), 0);
    timer.Wait();
    EXPECT_FALSE(MouseDown(MOUSE_LEFT));
    EXPECT_EQ(MouseHit(MOUSE_LEFT), 0);
    // The close request reads as 1 once, and the next call gives 0 again.
    EXPECT_EQ(AppTerminate(), 1);
    EXPECT_EQ(AppTerminate(), 0);
    drive::Stop();
}

TEST(Drive, HeldKeyCountsOnceThenNothing) {
    drive::Start({{0, Event::KeyDown, KEY_UP}, {4, Event::KeyUp, KEY_UP}});
    TTimer timer(60);
    std::vector<int> hits;
    std::vector<bool> down;
    for (int frame = 0; frame < 6; ++frame) {
        hits.push_back(KeyHit(KEY_UP));
        down.push_back(KeyDown(KEY_UP));
        timer.Wait();
    }
    // KeyHit reports the press only in frame 0, while KeyDown stays true until the release in
    // frame 4.
    EXPECT_EQ(hits, (std::vector<int>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(down, (std::vector<bool>{true, true, true, true, false, false}));
    drive::Stop();
}

TEST(Drive, ClockFramesAndTimeout) {
    // The clock starts at 1000 ms, and the run allows 3 frames.
    drive::Start({}, 1000, 3);
    TTimer timer(30);
    EXPECT_EQ(Millisecs(), 1000);
    timer.Wait();
    drive::AdvanceClock(500);
    // One wait at 30 Hz adds 33 ms, so 1000 + 33 + 500 = 1533, and two more waits give 1599.
    EXPECT_EQ(Millisecs(), 1533);
    timer.Wait();
    timer.Wait();
    EXPECT_EQ(drive::Frame(), 3);
    EXPECT_EQ(Millisecs(), 1599);
    // Once frame 3 is reached, the next Wait throws DriveTimeout.
    EXPECT_THROW(timer.Wait(), drive::DriveTimeout);
    drive::Stop();
    EXPECT_FALSE(drive::Active());
}

TEST(Drive, AddedEventsForThePastApplyAtOnce) {
    drive::Start({});
    TTimer timer(60);
    timer.Wait();
    timer.Wait();
    // At frame 2, the event for frame 1 applies at once, while the one for frame 3 waits for the
    // next Wait.
    drive::AddEvents({{1, Event::KeyDown, KEY_SPACE}, {3, Event::KeyDown, KEY_ESCAPE}});
    EXPECT_TRUE(KeyDown(KEY_SPACE));
    EXPECT_FALSE(KeyDown(KEY_ESCAPE));
    timer.Wait();
    EXPECT_TRUE(KeyDown(KEY_ESCAPE));
    drive::Stop();
}

TEST(Drive, ExitThrowsInsteadOfEndingTheProcess) {
    drive::Start({});
    try {
        // Exit unwinds with the status inside ProgramExit, so the test process keeps running.
        Exit(3);
        FAIL() << "Exit returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 3);
    }
    drive::Stop();
}

TEST(Drive, RecordsThePointerAndEachPresentsVsync) {
    gfxtest::OpenWindow(64, 64);
    drive::Start({{1, Event::MouseMove, 0, 5, 6}});
    drive::StartRecording();
    TTimer timer(60);
    HideMouse();
    EXPECT_FALSE(drive::PointerShown());
    // Each Flip is recorded with its vsync flag and whether the pointer was shown at that moment.
    Flip(true);
    MoveMouse(10, 20);
    timer.Wait();
    MoveMouse(30, 40);
    EXPECT_EQ(MouseX(), 30) << "a driven move still reaches the input";
    EXPECT_EQ(MouseY(), 40);
    ShowMouse();
    Flip(false);

    std::vector<DrawCall> calls = drive::TakeRecord();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].vsync);
    EXPECT_FALSE(calls[0].pointer_shown);
    EXPECT_FALSE(calls[1].vsync);
    EXPECT_TRUE(calls[1].pointer_shown);
    // Only MoveMouse calls are kept, each with the frame it came in, so the script's move to (5,
    // 6) is absent.
    std::vector<std::vector<int>> moves;
    for (const drive::PointerMove& m : drive::TakePointerMoves()) moves.push_back({m.frame, m.x, m.y});
    EXPECT_EQ(moves, (std::vector<std::vector<int>>{{0, 10, 20}, {1, 30, 40}})) << "the script's move is no MoveMouse";
    EXPECT_TRUE(drive::TakePointerMoves().empty()) << "a take empties the moves";

    // A new drive forgets the moves; a hidden pointer stays hidden, as the real one would.
    HideMouse();
    MoveMouse(1, 1);
    drive::Start({});
    EXPECT_TRUE(drive::TakePointerMoves().empty());
    drive::Stop();
    EXPECT_FALSE(drive::PointerShown());
    ShowMouse();
}

TEST(Drive, RecordsEveryDrawCallWithItsState) {
    gfxtest::OpenWindow(64, 64);
    Image image = CreateImage(4, 4);
    drive::StartRecording();
    DrawImage(image, 5, 6);
    DrawText("Hallo", 7, 8);
    DrawOval(1, 1, 2, 2);
    DrawPoly({0, 0, 5, 0, 5, 5});
    Plot(3, 4);
    SetBlend(Blend::Shade);
    BeginPrimitive(Primitive::TriangleFan);
    Vertex(1, 2);
    Vertex(3, 4);
    Vertex(5, 6);
    EndPrimitive();
    TileImage(image);
    Cls();
    Flip(false);
    std::vector<DrawCall> calls = drive::TakeRecord();
    // SetBlend adds no entry, and the three Vertex calls collapse into one Primitive entry holding
    // a flat x, y list.
    ASSERT_EQ(calls.size(), 9u);
    const std::vector<DrawCall::Kind> kinds = {DrawCall::Image, DrawCall::Text,      DrawCall::Oval,
                                               DrawCall::Poly,  DrawCall::Plot,      DrawCall::Primitive,
                                               DrawCall::Tile,  DrawCall::Cls,       DrawCall::Flip};
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(calls[i].kind, kinds[i]) << "call " << i;
    EXPECT_EQ(calls[0].image, image.get());
    EXPECT_EQ(calls[0].x, 5);
    EXPECT_EQ(calls[0].y, 6);
    EXPECT_EQ(calls[1].text, "Hallo");
    EXPECT_EQ(calls[1].width, TextWidth("Hallo"));
    EXPECT_EQ(calls[3].points, (std::vector<float>{0, 0, 5, 0, 5, 5}));
    EXPECT_EQ(calls[5].primitive, Primitive::TriangleFan);
    EXPECT_EQ(calls[5].points, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(calls[5].blend, Blend::Shade);
    EXPECT_TRUE(drive::TakeRecord().empty()) << "a take empties the record";

    // Every setter below must show up in the rect's own entry, captured when the rect is drawn.
    drive::StartRecording();
    SetColor(10, 20, 30);
    SetAlpha(0.5f);
    SetBlend(Blend::Light);
    SetRotation(45);
    SetScale(2, 3);
    DrawRect(1, 2, 3, 4);
    calls = drive::TakeRecord();
    ASSERT_EQ(calls.size(), 1u);
    const DrawCall& rect = calls[0];
    EXPECT_EQ(rect.kind, DrawCall::Rect);
    EXPECT_EQ((std::vector<float>{rect.x, rect.y, rect.width, rect.height}), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ((std::vector<int>{rect.r, rect.g, rect.b}), (std::vector<int>{10, 20, 30}));
    EXPECT_FLOAT_EQ(rect.alpha, 0.5f);
    EXPECT_EQ(rect.blend, Blend::Light);
    EXPECT_FLOAT_EQ(rect.rotation, 45);
    EXPECT_FLOAT_EQ(rect.scale_x, 2);
    EXPECT_FLOAT_EQ(rect.scale_y, 3);
    // Resetting keeps the rotation, scale and Light blend from leaking into later tests.
    gfxtest::ResetDrawState();
}

}  // namespace
