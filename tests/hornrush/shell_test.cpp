#include <gtest/gtest.h>

#include <cstdlib>

#include "hornrush/shell.h"
#include "hornrush/state.h"

namespace {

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
    soundEnabled = 1;
}

TEST(Menu, ClickRegionsInTheirOrder) {
    using A = MenuAction;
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
    setenv("HORNRUSH_OPENAL_URL", "file:///tmp/oal; rm -rf /", 1);
    EXPECT_EQ(openAlInstallerAddress(), "file:///tmp/oal; rm -rf /");
    unsetenv("HORNRUSH_OPENAL_URL");
}

}  // namespace
