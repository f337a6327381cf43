/*
 * Tests the program around the rounds: the quiet option, the menu's hit regions and download
 * address, and whole runs of the program through harness::runProgram that check each frame's
 * screens, the exit status and the progress file. With OPENAL_LIBRARY pointing at a missing
 * library, the menu shows its download line. Input scripts name frames, and screens() sorts each
 * presented frame into menu, round or achievements, so tests can check how input carries from one
 * screen to the next. The last tests call finishRound directly to check which achievements a
 * finished round unlocks.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "harness.h"
#include "hornrush/achievements.h"
#include "hornrush/shell.h"
#include "hornrush/state.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace {

using harness::click;
using harness::DrawCall;
using harness::Event;
using harness::press;
using harness::operator+;

// This program runs as on a machine without OpenAL, so the menu offers the download.
const bool kWithoutOpenAl = [] { return setenv("OPENAL_LIBRARY", "/nonexistent/libopenal.so.1", 1) == 0; }();

// Every substring of "--quiet" counts, the empty string included, and the match is case-sensitive;
// "---quiet" and "--quiet!" are longer than the option and fail.
TEST(QuietOption, ArgumentsThatTheOptionContains) {
    struct Case {
        const char* argument;
        bool quiet;
    } cases[] = {
        {"--quiet", true}, {"-quiet", true},  {"quiet", true},    {"-q", true},      {"q", true},
        {"--", true},      {"", true},        {"uie", true},      {"--QUIET", false}, {"-Q", false},
        {"--quiet!", false}, {"---quiet", false}, {"/usr/games/hornrush", false}, {"-v", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isQuietOption(c.argument), c.quiet) << '"' << c.argument << '"';
    }
}

// Any matching argument, argv[0] included, sets soundEnabled to 0; without a match the value is
// left as it was.
TEST(QuietOption, ScanIncludesTheProgramPath) {
    struct Case {
        std::vector<std::string> arguments;
        int soundEnabled;
    } cases[] = {
        {{"/opt/hornrush"}, 1},
        {{"/opt/hornrush", "--QUIET", "--quiet!"}, 1},
        {{"/opt/hornrush", "--fullscreen", "-q"}, 0},
        {{"q"}, 0},  // the program's own path counts
        {{"/opt/hornrush", ""}, 0},
    };
    for (const Case& c : cases) {
        soundEnabled = 1;
        scanQuietOption(c.arguments);
        EXPECT_EQ(soundEnabled, c.soundEnabled) << "first extra argument: "
                                                << (c.arguments.size() > 1 ? c.arguments[1] : "none");
    }
    // soundEnabled is global, so it is set back for the tests after this one.
    soundEnabled = 1;
}

TEST(Menu, ClickRegionsInTheirOrder) {
    using A = MenuAction;
    // Above y 19, x 151 to 349 plays einfach, 350 to 549 mittel and 550 to 799 schwer, while x up
    // to 150 belongs to the achievements. From y 19 to 38 every x opens the achievements. From y
    // 50 to 69 there is the download, but only while OpenAL is missing.
    struct Case {
        int x, y;
        bool openAlMissing;
        MenuAction action;
    } cases[] = {
        {150, 10, false, A::Achievements},  // "Spielen:" belongs to the achievements line
        {151, 10, false, A::Play1},
        {349, 18, false, A::Play1},
        {350, 10, false, A::Play2},
        {549, 0, false, A::Play2},
        {550, 10, false, A::Play3},
        {799, 10, false, A::Play3},
        {300, 19, false, A::Achievements},
        {300, 38, false, A::Achievements},
        {300, 39, false, A::None},
        {10, 49, true, A::None},
        {10, 50, true, A::OpenAlDownload},
        {10, 69, true, A::OpenAlDownload},
        {10, 70, true, A::None},
        {10, 60, false, A::None},  // with OpenAL present the download line is not there
        {300, 10, true, A::Play1},
        {10, 30, true, A::Achievements},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menuAction(c.x, c.y, c.openAlMissing), c.action)
            << "(" << c.x << ", " << c.y << ") OpenAL missing " << c.openAlMissing;
    }
}

TEST(Menu, InstallerAddressIsASetting) {
    unsetenv("HORNRUSH_OPENAL_URL");
    const std::string fallback = openAlInstallerAddress();
    EXPECT_EQ(fallback.rfind("http", 0), 0u) << fallback;
    EXPECT_NE(fallback.find("/openal/Downloads/oalinst.zip"), std::string::npos) << fallback;
    // The value comes back unchanged, shell characters and all; how it is opened is checked in
    // DownloadLineOpensTheAddressAsOneArgument.
    setenv("HORNRUSH_OPENAL_URL", "file:///tmp/oal; rm -rf /", 1);
    EXPECT_EQ(openAlInstallerAddress(), "file:///tmp/oal; rm -rf /");
    unsetenv("HORNRUSH_OPENAL_URL");
}

}  // namespace

namespace {

TEST(MenuScreen, DrawsItsTextsAndEscapeEndsTheProgramWritingTheProgress) {
    ASSERT_TRUE(kWithoutOpenAl);
    harness::GameFolder folder;
    auto outcome = harness::runProgram(press(2, platform::KEY_ESCAPE));
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.standardError;
    // The Escape in frame 2 ends the program after two frames.
    EXPECT_EQ(outcome.frames, 2);
    EXPECT_EQ(openAlInstalled, 0);
    struct Text {
        const char* text;
        float x, y;
    } texts[] = {{"Spielen:", 0, 0}, {"einfach", 200, 0},          {"mittel", 400, 0},       {"schwer", 600, 0},
                 {"Errungenschaften", 0, 20}, {"OpenAL download", 0, 50}};
    const auto frame = harness::frameOf(outcome.record, 0);
    // The first frame is the clear followed by the six menu texts in order, each drawn white at
    // its position.
    ASSERT_EQ(frame.size(), 7u);  // the clear and the six texts
    EXPECT_EQ(frame[0].kind, DrawCall::Cls);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(frame[i + 1].kind, DrawCall::Text);
        EXPECT_EQ(frame[i + 1].text, texts[i].text);
        EXPECT_EQ(frame[i + 1].x, texts[i].x) << texts[i].text;
        EXPECT_EQ(frame[i + 1].y, texts[i].y) << texts[i].text;
        EXPECT_EQ(frame[i + 1].r + frame[i + 1].g + frame[i + 1].b, 3 * 255) << texts[i].text;
    }
    const auto progress = folder.read("db.dat");
    // The progress file is written on exit, five bytes long.
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_EQ(progress[0], 0xFF);
    EXPECT_EQ(progress[4], 0);
}

TEST(MenuScreen, CloseRequestEndsTheProgram) {
    harness::GameFolder folder;
    auto outcome = harness::runProgram(harness::closeRequest(3));
    // The close request in frame 3 ends the program with status 0 and the progress file still
    // written.
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.frames, 3);
    EXPECT_TRUE(folder.exists("db.dat"));
}

TEST(MenuScreen, ClicksStartRoundsOrOpenTheAchievements) {
    struct Case {
        int x, y;
        int difficulty;  // after the run; -1 when no round ran
        int frames;      // when the program ended
    } cases[] = {
        {151, 10, 1, 7}, {350, 10, 2, 7}, {550, 10, 3, 7},
        {150, 10, -1, 7},  // the achievements screen, left with the first Escape
        {300, 39, -1, 4},  // nothing: the first Escape ends the program
    };
    for (const Case& c : cases) {
        harness::GameFolder folder;
        // After the click in frame 1, the Escape in frame 4 leaves the round or the achievements
        // screen, and the one in frame 7 ends the program. With nothing clicked, frame 4's Escape
        // already ends it.
        auto outcome = harness::runProgram(click(1, c.x, c.y) + press(4, platform::KEY_ESCAPE) +
                                           press(7, platform::KEY_ESCAPE));
        EXPECT_EQ(outcome.exitStatus, 0) << c.x << ", " << c.y;
        EXPECT_EQ(difficulty, c.difficulty) << c.x << ", " << c.y;
        EXPECT_EQ(outcome.frames, c.frames) << c.x << ", " << c.y;
        bool roundDrawn = false;
        // Only a round draws the tiled background, so a Tile call shows that a round ran.
        for (const DrawCall& call : outcome.record) roundDrawn = roundDrawn || call.kind == DrawCall::Tile;
        EXPECT_EQ(roundDrawn, c.difficulty != -1) << c.x << ", " << c.y;
    }
}

// What each presented frame of a run showed.
std::vector<std::string> screens(const std::vector<DrawCall>& record) {
    auto frames = platform::drive::SplitFrames(record);
    // The trailing calls were never presented, so they do not count as a screen.
    frames.pop_back();  // what came after the last present
    std::vector<std::string> shown;
    for (const auto& frame : frames) {
        auto has = [&](DrawCall::Kind kind) {
            for (const DrawCall& call : frame) {
                if (call.kind == kind) return true;
            }
            return false;
        };
        // The order matters: the menu is known by its text first, and a round by its tile before
        // the rectangles of the achievements are looked for.
        if (harness::drewText(frame, "Spielen:")) {
            shown.push_back("menu");
        } else if (has(DrawCall::Tile)) {
            shown.push_back("round");
        } else if (has(DrawCall::Rect)) {
            shown.push_back("achievements");
        } else {
            shown.push_back("other");
        }
    }
    return shown;
}

// Presses and clicks wait for the screen that asks for them, whichever screen they came in.
TEST(MenuScreen, InputCarriesOverBetweenScreens) {
    using Screens = std::vector<std::string>;
    // Input a screen does not use stays pending. In the second case the click of frame 3 goes
    // unused by the round, and the menu after it acts on the pointer moved to (10, 30) in frame 4,
    // so the achievements open. In the third, the menu takes the click first and the new round
    // then takes the Escape.
    struct Case {
        const char* what;
        std::vector<Event> script;
        Screens shown;
    } cases[] = {
        {"Space in the menu opens the achievements in the round's first frame",
         press(1, platform::KEY_SPACE) + click(2, 400, 5) + press(5, platform::KEY_ESCAPE) +
             press(7, platform::KEY_ESCAPE) + press(9, platform::KEY_ESCAPE),
         {"menu", "menu", "round", "achievements", "achievements", "round", "round", "menu", "menu"}},
        {"a click in the round acts in the menu after it, where the pointer is then",
         click(1, 400, 5) + click(3, 500, 300) + std::vector<Event>{{4, Event::MouseMove, 0, 10, 30}} +
             press(5, platform::KEY_ESCAPE) + press(8, platform::KEY_ESCAPE) + press(10, platform::KEY_ESCAPE),
         {"menu", "round", "round", "round", "round", "menu", "achievements", "achievements", "menu", "menu"}},
        {"a click and an Escape in one menu frame: the click starts a round, which takes the Escape",
         click(1, 400, 5) + press(1, platform::KEY_ESCAPE) + press(4, platform::KEY_ESCAPE),
         {"menu", "round", "menu", "menu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        harness::GameFolder folder;
        auto outcome = harness::runProgram(c.script);
        EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
        EXPECT_EQ(screens(outcome.record), c.shown);
        int waited = 0;
        // Counts presents that asked to wait for the vertical blank.
        for (const DrawCall& call : outcome.record) waited += call.kind == DrawCall::Flip && call.vsync;
        EXPECT_EQ(waited, 0) << "no screen waits for the vertical blank";
    }
}

TEST(MenuScreen, CloseDuringARoundEndsWithoutTheReset) {
    harness::GameFolder folder;
    // The click at (250, 5) starts an einfach round, up is held for four frames and the close
    // comes while the round is running.
    auto outcome = harness::runProgram(click(1, 250, 5) + harness::hold(2, 6, platform::KEY_UP) +
                                       harness::closeRequest(6));
    EXPECT_EQ(outcome.exitStatus, 0);
    // A moved player and the full list of 8 items show resetRound did not run, yet the progress
    // file was still written.
    EXPECT_GT(playerY, 0);
    EXPECT_EQ(itemList.Count(), 8);
    EXPECT_TRUE(folder.exists("db.dat"));
}

TEST(MenuScreen, DownloadLineOpensTheAddressAsOneArgument) {
    harness::GameFolder folder;
    const auto opener = folder.path / "bin" / "xdg-open";
    harness::fs::create_directories(opener.parent_path());
    // The fake opener writes the argument count and the arguments to a temporary file, then
    // renames it, so "opened" exists only once its content is complete.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << (folder.path / "opened.tmp").string()
                          << "\"\nmv \"" << (folder.path / "opened.tmp").string() << "\" \""
                          << (folder.path / "opened").string() << "\"\n";
    harness::fs::permissions(opener, harness::fs::perms::owner_all);
    const std::string path = std::getenv("PATH");
    setenv("PATH", (opener.parent_path().string() + ":" + path).c_str(), 1);
    // The address contains a space and a semicolon; it passes only if it arrives as a single
    // argument and no shell ever runs the text after the semicolon.
    setenv("HORNRUSH_OPENAL_URL", "http://example.invalid/oal inst.zip;touch pwned", 1);
    auto outcome = harness::runProgram(click(1, 10, 60) + press(3, platform::KEY_ESCAPE));
    // PATH and the address are restored before the checks, so a failing check cannot leave them
    // changed.
    setenv("PATH", path.c_str(), 1);
    unsetenv("HORNRUSH_OPENAL_URL");
    EXPECT_EQ(outcome.exitStatus, 0);
    // The opener may still be running after the program exits, so this waits up to 100 times 50 ms
    // for the file.
    for (int i = 0; i < 100 && !folder.exists("opened"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto opened = folder.read("opened");
    EXPECT_EQ(std::string(opened.begin(), opened.end()), "1\nhttp://example.invalid/oal inst.zip;touch pwned\n");
    EXPECT_FALSE(folder.exists("pwned"));
}

TEST(MenuScreen, MissingImageStopsTheStartNamingTheFileAndTheCause) {
    for (const std::string& image : harness::kImageFiles) {
        harness::GameFolder folder;
        // Without any one of the images, the program stops before its first frame with status 1
        // and a message naming the file and the system's reason.
        folder.remove(image);
        auto outcome = harness::runProgram({});
        EXPECT_EQ(outcome.exitStatus, 1) << image;
        EXPECT_EQ(outcome.frames, 0) << image;
        EXPECT_NE(outcome.standardError.find("hornrush: cannot load the image \"" + image +
                                             "\": No such file or directory\n"),
                  std::string::npos)
            << image << ": " << outcome.standardError;
    }
    harness::GameFolder folder;
    // A file that exists but is not a PNG fails with its own cause.
    folder.write("bg.png", {'b', 'g', '\n'});
    auto outcome = harness::runProgram({});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.standardError.find("hornrush: cannot load the image \"bg.png\": not a PNG file\n"),
              std::string::npos)
        << outcome.standardError;
}

TEST(MenuScreen, WonRoundUnlocks22AndUnder20SecondsAlso23WithoutPopups) {
    struct Case {
        int d;
        int elapsedMs;
        bool u22, u23;
    } cases[] = {{2, 20000, true, false}, {2, 19999, true, true}, {3, 5000, true, true}, {1, 5000, false, false}};
    for (const Case& c : cases) {
        harness::GameFolder folder;
        harness::drive({}, [&] {
            harness::startGame();
            difficulty = c.d;
            // Backdating the start by elapsedMs makes the round seem to have lasted that long when
            // it ends.
            roundStartTime = platform::Millisecs() - c.elapsedMs;
            finishRound(1);
        });
        EXPECT_EQ(achievements[22]->qb == 0, c.u22) << "difficulty " << c.d << " after " << c.elapsedMs << " ms";
        EXPECT_EQ(achievements[23]->qb == 0, c.u23) << "difficulty " << c.d << " after " << c.elapsedMs << " ms";
        EXPECT_TRUE(popupList.IsEmpty());
    }
}

TEST(MenuScreen, LostRoundOnlyResets) {
    harness::GameFolder folder;
    harness::drive({}, [] {
        harness::startGame();
        difficulty = 2;
        roundStartTime = platform::Millisecs();
        playerX = 40;
        finishRound(0);
    });
    // A loss leaves 22 locked and resets the round, so playerX set to 40 goes back to 0.
    EXPECT_EQ(achievements[22]->qb, 1);
    EXPECT_EQ(playerX, 0);
}

}  // namespace
