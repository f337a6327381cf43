// The in-game and pack-completed screens, frame by frame under the test drive.
#include "harness.h"
#include "mirrorpuzzle/mappack.h"
#include "platform/font.h"
#include "platform/input.h"

namespace {

using harness::Event;
using harness::TextAt;

// Builds `times` press-and-release pairs of one code, down before up, so Escape(2) is four events:
// down, up, down, up, each with 0 in its first field.
std::vector<Event> Press(Event::Kind down, Event::Kind up, int code, int times = 1) {
    std::vector<Event> events;
    for (int i = 0; i < times; ++i) {
        events.push_back({0, down, code});
        events.push_back({0, up, code});
    }
    return events;
}
// Escape and Click use the key and the mouse-button event kinds; Close is a single close request
// that carries no code.
std::vector<Event> Escape(int times = 1) { return Press(Event::KeyDown, Event::KeyUp, platform::KEY_ESCAPE, times); }
std::vector<Event> Click(int times = 1) { return Press(Event::ButtonDown, Event::ButtonUp, platform::MOUSE_LEFT, times); }
std::vector<Event> Close() { return {{0, Event::CloseRequest}}; }
// Joins two event lists in order, so Escape() + Close() feeds the escape press before the close
// request within the same frame's input.
std::vector<Event> operator+(std::vector<Event> a, const std::vector<Event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each test starts from a fresh game whose only pack, P, lists map m; done exists as a map file
// but is not in P unless a test rewrites the pack.
class Screens : public ::testing::Test {
protected:
    Screens() : game({"engine"}) {
        // Removing the mappacks folder first leaves P as the only pack in the menu's list, which
        // is why PlayFromPack can pick index 0.
        game.folder.Remove("mappacks");
        game.folder.Write("mappacks/P", "m\n");
        // Map m puts the player at 200,300 and adds one object whose update adds 1 to the Lua
        // global ticks, so ticks counts how often the map was updated; done has no objects.
        game.folder.Write("maps/m.lua", "function m_init() SetPlayerPosition(200, 300) AddAntimatter(900, 700)\n"
                                        "AddObject('tick', 1, 0) end\n"
                                        "function tick_init(id) SetObjectUpdate(id, 1) end\n"
                                        "function tick_update(id) ticks = (ticks or 0) + 1 end\n");
        game.folder.Write("maps/done.lua", "function done_init() SetPlayerPosition(200, 300) end\n");
        game.Init();
        game.InitStates();
    }

    // The pack P chosen in the menu and map `name` played from it, its cage open.
    void PlayFromPack(const std::string& name) {
        // Sets the menu's choice directly, as choosing the first pack would, so the map played
        // counts as part of P.
        StateMenu->ChosenMappack = StateMenu->MappackList->ValueAtIndex(0);
        Game->Inputs->Update();  // the load time is this frame's clock
        game.PlayMap(name);
        // With the cage open, mouse moves reach the player at once.
        StateIngame->Player->Caged = 0;
        // Discards what loading drew, so a test's next Record holds only its own frames.
        game.Record();
    }

    TGamestate* Active() { return Game->ActiveGamestate; }
    const TProgRessources& gfx() { return *Game->Ressources; }

    harness::TestGame game;
};

// Escape leaves in the frame that reads it, yet that frame still moves the player to the mouse and
// updates the map once, drawing the HUD but no elephant; the menu is drawn only from the next
// frame, when ticks stops rising.
TEST_F(Screens, LeavingAMapStillUpdatesItButDrawsNoPlayer) {
    PlayFromPack("m");
    game.Input(Escape() + std::vector<Event>{{0, Event::MouseMove, 0, 400, 310}});
    game.Frame();
    EXPECT_EQ(Active(), StateMenu.get());
    EXPECT_EQ(StateMenu->ChosenMappack, nullptr);  // the pack list, not the pack's maps
    EXPECT_EQ(StateIngame->Player->Position.X, 400);
    EXPECT_EQ(harness::TestGame::LuaNumber("ticks"), 1);
    auto record = game.Record();
    EXPECT_TRUE(harness::Shows(record, "Zeit:"));
    EXPECT_TRUE(harness::DrawsOf(record, gfx().gfx_elephant).empty());
    EXPECT_FALSE(harness::Shows(record, "Mappackauswahl"));
    game.Frame();
    EXPECT_TRUE(harness::Shows(game.Record(), "Mappackauswahl"));
    EXPECT_EQ(harness::TestGame::LuaNumber("ticks"), 1);
}

TEST_F(Screens, LeaveTestAsksForTheCloseRequestOnlyWithoutEscape) {
    struct Case {
        const char* what;
        bool from_win;
        std::vector<Event> input;
        bool leaves;
        bool menu_then_ends;  // a close request left pending reaches the menu's pack list
    } cases[] = {
        {"in game, escape", false, Escape(), true, false},
        {"in game, close", false, Close(), true, false},
        {"in game, both", false, Escape() + Close(), true, true},
        {"in game, escape twice", false, Escape(2), false, false},
        {"won, escape", true, Escape(), true, false},
        {"won, close", true, Close(), true, false},
        {"won, both", true, Escape() + Close(), true, true},
        {"won, click", true, Click(), true, false},
        {"won, click twice", true, Click(2), false, false},
        {"won, escape twice", true, Escape(2), false, false},
    };
    for (const Case& c : cases) {
        PlayFromPack("m");
        // The win screen is entered by setting the active state directly, not by finishing a map.
        if (c.from_win) Game->ActiveGamestate = StateWin.get();
        TGamestate* before = Active();
        game.Input(c.input);
        game.Frame();
        // One escape, one close request or one click leaves; two escapes in one frame leave the
        // state as it was.
        EXPECT_EQ(Active(), c.leaves ? static_cast<TGamestate*>(StateMenu.get()) : before) << c.what;
        if (!c.leaves) continue;
        // A second frame, now in the menu, shows whether a close request outlived the leave: only
        // when escape came with it does the menu end the game.
        game.Frame();
        EXPECT_EQ(Game->Terminate, c.menu_then_ends ? 1 : 0) << c.what;
        // Terminate goes back to 0 so the next case's check starts from a running game.
        Game->Terminate = 0;
        platform::AppTerminate();
    }
}

// A caged player ignores the mouse, staying at x 200, and R does not restart the map; the map
// still updates once, and the frame draws the cage and the elephant once each.
TEST_F(Screens, CagedPlayerWaitsWhileTheMapRuns) {
    PlayFromPack("m");
    StateIngame->Player->Caged = 1;
    game.Input({{0, Event::MouseMove, 0, 400, 310}, {0, Event::KeyDown, platform::KEY_R}});
    game.Frame();
    EXPECT_EQ(StateIngame->Player->Position.X, 200);
    EXPECT_EQ(harness::TestGame::LuaNumber("ticks"), 1);  // R did not reload: the object lives on
    auto record = game.Record();
    EXPECT_EQ(harness::DrawsOf(record, gfx().gfx_cage).size(), 1u);
    EXPECT_EQ(harness::DrawsOf(record, gfx().gfx_elephant).size(), 1u);
}

// On map done a click switches to the win screen in that same frame, which draws the map's text
// but not the player; a second frame stays there, because the click that led in is not reused.
TEST_F(Screens, LastMapClickLeadsToThePackCompletedScreenWhichWantsANewClick) {
    PlayFromPack("done");
    game.Input(Click());
    game.Frame();
    EXPECT_EQ(Active(), StateWin.get());
    auto record = game.Record();
    EXPECT_TRUE(harness::Shows(record, "Mausklick!"));  // the map, without the player
    EXPECT_TRUE(harness::DrawsOf(record, gfx().gfx_elephant).empty());
    game.Frame();
    EXPECT_EQ(Active(), StateWin.get());

    auto texts = harness::Texts(game.Record());
    platform::SetImageFont(gfx().BigFont);
    const float x1 = 512 - platform::TextWidth("Mappack abgeschlossen.") / 2;
    platform::SetImageFont(gfx().MediumFont);
    const float x2 = 512 - platform::TextWidth("Mit Mausklick! gehts weiter.") / 2;
    EXPECT_EQ(texts, (std::vector<TextAt>{{"Mappack abgeschlossen.", x1, 150}, {"Mit Mausklick! gehts weiter.", x2, 250}}));
    game.Input(Click());
    game.Frame();
    EXPECT_EQ(Active(), StateMenu.get());
    EXPECT_EQ(StateMenu->ChosenMappack, nullptr);
}

// The pointer over each frame's picture along a whole pack: hidden from the click that starts
// a map, shown again by the menu and by the click that completes the pack's last map.
TEST_F(Screens, PointerIsHiddenWhileAMapIsPlayed) {
    // P now lists m and then done, so the pack's map list offers both and the second pick of the
    // pack can start done.
    game.folder.Write("mappacks/P", "m\ndone\n");
    // The pointer starts hidden, so the first check proves that the menu's Init is what shows it.
    platform::HideMouse();
    StateMenu->Init();
    EXPECT_TRUE(platform::drive::PointerShown()) << "the menu's Init shows it";
    game.Record();
    // Appends the move to x, y after any presses already in the list.
    auto at = [](int x, int y, std::vector<Event> presses = {}) {
        presses.push_back({0, Event::MouseMove, 0, x, y});
        return presses;
    };
    TGamestate* menu = StateMenu.get();
    TGamestate* ingame = StateIngame.get();
    TGamestate* win = StateWin.get();
    struct Step {
        const char* what;
        std::vector<Event> input;
        int frames;
        TGamestate* state;
        bool shown;
    } steps[] = {
        {"pack chosen", at(150, 250, Click()), 1, menu, true},
        {"map m started", at(150, 250, Click()), 1, ingame, false},
        {"m played", at(400, 400), 40, ingame, false},
        {"Escape", at(400, 400, Escape()), 1, menu, true},
        {"pack chosen again", at(150, 250, Click()), 1, menu, true},
        {"map done started", at(150, 300, Click()), 1, ingame, false},
        {"done finished, caged and then free", {}, 40, ingame, false},
        {"the last map's completion click", at(200, 300, Click()), 1, win, true},
        {"pack completed", {}, 2, win, true},
        {"click back to the menu", Click(), 1, menu, true},
    };
    // Each step feeds its input once, runs its frames and checks every Flip recorded since the
    // step before: exactly one per frame, each with the pointer state the step expects.
    for (const Step& step : steps) {
        game.Input(step.input);
        for (int i = 0; i < step.frames; ++i) game.Frame();
        EXPECT_EQ(Active(), step.state) << step.what;
        int presents = 0;
        for (const harness::DrawCall& call : game.Record()) {
            if (call.kind != harness::DrawCall::Flip) continue;
            ++presents;
            EXPECT_EQ(call.pointer_shown, step.shown) << step.what << ", frame " << presents;
        }
        EXPECT_EQ(presents, step.frames) << step.what;
    }
}

// The screen sets only its fonts: its lines take the state that the last frame of the map left.
TEST_F(Screens, PackCompletedLinesAreWhiteOpaqueUnrotatedAndUnscaled) {
    // Map decor adds an object with a segment and a text sprite, so draw settings that the map's
    // last frame leaves behind would reach the win screen's lines.
    game.folder.Write("maps/decor.lua",
                      "function decor_init() SetPlayerPosition(200, 300)\n"
                      "AddObject('deco', 1, 0) AddSegment(1, 1, 700, 600, 45)\n"
                      "AddTextSprite(1, 1, 'Ziel', 800, 600, 30) end\n");
    PlayFromPack("decor");
    game.Input({{0, Event::MouseMove, 0, 150, 320}});
    game.Frame();  // the figure turns and is drawn mirrored
    game.Input(Click());
    game.Frame();
    ASSERT_EQ(Active(), StateWin.get());
    // Discards the frame that switched to the win screen; the frame after it is the first one
    // drawn wholly by that screen.
    game.Record();
    game.Frame();
    int lines = 0;
    for (const harness::DrawCall& call : game.Record()) {
        if (call.kind != harness::DrawCall::Text) continue;
        ++lines;
        EXPECT_EQ((std::vector<int>{call.r, call.g, call.b}), (std::vector<int>{255, 255, 255})) << call.text;
        EXPECT_EQ(call.alpha, 1) << call.text;
        EXPECT_EQ(call.rotation, 0) << call.text;
        EXPECT_EQ((std::vector<float>{call.scale_x, call.scale_y}), (std::vector<float>{1, 1})) << call.text;
    }
    // The two lines of the pack-completed screen are its only text draws.
    EXPECT_EQ(lines, 2);
}

}  // namespace
