// One whole run of the program: a pack played from the menu to its completion and back.
#include <algorithm>

#include "harness.h"
#include "platform/input.h"

namespace {

using harness::DrawCall;
using harness::Event;

using harness::Click;
using harness::Escape;
using harness::Move;
using harness::Shows;

TEST(PackPlay, WholePackFromMenuToMenu) {
    // Frame f's snapshot clock is 100000 + 16 f. A map loaded in frame f opens its cage in the
    // first frame more than 500 ms later (f + 32) and puts the pointer on the start (200, 300).
    std::vector<Event> script;
    Move(script, 1, 150, 250);
    Click(script, 1);  // the pack "Play Pack"
    Click(script, 3);  // its map "one", loaded in frame 3, cage open in frame 35
    Move(script, 38, 210, 300);  // the clock starts
    Move(script, 42, 600, 300);  // one sweep over both antimatter: 64 ms
    Click(script, 45);           // "two words", loaded in frame 45, cage open in frame 77
    Move(script, 80, 210, 300);
    Move(script, 84, 600, 300);
    Click(script, 87);  // after the last map: the pack-completed screen
    Click(script, 89);  // back to the menu
    Move(script, 91, 150, 250);
    Click(script, 91);  // the pack's map list again, with the medal won
    Escape(script, 94);  // to the pack list
    Escape(script, 96);  // the end

    harness::TestGame game({"engine"}, script);
    game.folder.Remove("mappacks");
    game.folder.Remove("maps");
    std::filesystem::copy(harness::FixturePath("play"), game.folder.Path(), std::filesystem::copy_options::recursive);
    game.folder.Write("maps/times/.keep", "");

    ::testing::internal::CaptureStdout();
    const int status = game.Run();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "one\r\ntwo words\r\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(platform::drive::Frame(), 97);

    EXPECT_EQ(game.folder.Read("maps/times/one.txt"), "64\r\n1\r\n");
    EXPECT_EQ(game.folder.Read("maps/times/two_words.txt"), "64\r\n0\r\n");

    const auto frames = platform::drive::SplitFrames(game.Record());
    ASSERT_GE(frames.size(), 97u);
    const TProgRessources& gfx = *Game->Ressources;
    EXPECT_TRUE(Shows(frames[2], "Mapauswahl"));
    EXPECT_TRUE(Shows(frames[34], "Zeit:"));
    EXPECT_EQ(harness::DrawsOf(frames[34], gfx.gfx_cage).size(), 1u);
    EXPECT_TRUE(harness::DrawsOf(frames[35], gfx.gfx_cage).empty());
    EXPECT_TRUE(Shows(frames[44], "Gold-Medaille!"));
    EXPECT_TRUE(Shows(frames[44], "Bestzeit!"));
    EXPECT_TRUE(Shows(frames[86], "Bestzeit!"));
    EXPECT_FALSE(Shows(frames[86], "Gold-Medaille!"));
    EXPECT_TRUE(Shows(frames[88], "Mappack abgeschlossen."));
    EXPECT_TRUE(Shows(frames[90], "Mappackauswahl"));
    EXPECT_TRUE(harness::DrawsOf(frames[90], gfx.gfx_medal).empty());  // "two words" has no gold
    EXPECT_TRUE(Shows(frames[92], "Mapauswahl"));
    const auto medals = harness::DrawsOf(frames[92], gfx.gfx_medal);
    ASSERT_EQ(medals.size(), 1u);
    EXPECT_EQ(medals[0].x, 100);
    EXPECT_EQ(medals[0].y, 250);  // the row of "one"
}

}  // namespace
