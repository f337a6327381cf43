#include "platform/system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "child.h"
#include "platform/drive.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Start, ProgramReadsDataBesideItselfFromAnyWorkingDirectory) {
    fs::path beside = fs::path(PROBE_PATH).parent_path() / "probe_start.txt";
    fs::path elsewhere = fs::path(TEST_BINARY_DIR) / "platform_system_files" / "elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(beside, std::ios::binary) << "beside the program\r\n";
    std::ofstream(elsewhere / "probe_start.txt", std::ios::binary) << "in the start folder\r\n";

    Child probe({PROBE_PATH, "start", "probe_start.txt"}, elsewhere.c_str());
    ASSERT_GT(probe.pid, 0);
    EXPECT_EQ(probe.Read(100), "beside the program\r\n");
    EXPECT_EQ(probe.Wait(), 0);
}

// The software driver takes a frame's scene memory and frees it once the frame is drawn; from
// Start on, that memory stays with the process instead of going back to the system each frame.
TEST(Start, AFramesFreedMemoryStaysOnTheHeap) {
    Child probe({PROBE_PATH, "heap"});
    ASSERT_GT(probe.pid, 0);
    EXPECT_EQ(probe.Read(100), "trimmed 0\r\n");
    EXPECT_EQ(probe.Wait(), 0);
}

// Started with standard input, output and error closed (`prog <&- >&- 2>&-`), a program's next
// file would take their numbers and receive what is printed.
TEST(Start, StandardDescriptorsClosedAtTheStartKeepPrintedTextOutOfTheNextFile) {
    const fs::path dir = fs::path(TEST_BINARY_DIR) / "platform_system_files";
    fs::create_directories(dir);
    const fs::path file = dir / "next_file.txt";
    std::ofstream(file, std::ios::binary) << "kept\n";
    Child probe({PROBE_PATH, "closed", file.string()});
    ASSERT_GT(probe.pid, 0);
    EXPECT_EQ(probe.Wait(), 0);
    EXPECT_EQ(Slurp(file), "kept\n");
}

// A second quit signal ends the process at once only once the first one has gone unlooked-at
// for a second: before that, or after a look, the program is taken to be answering it.
TEST(QuitSignal, ASecondOneEndsAtOnceOnlyAProgramThatHasNotLookedAtTheFirstForASecond) {
    struct Case {
        const char* look;
        const char* apart;  // ms
        int status;
        const char* printed;
    } cases[] = {
        {"blind", "2", 0, "answered\r\n"},
        {"look", "1100", 0, "answered\r\n"},
        {"blind", "1100", 128 + SIGTERM, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.look) + ", " + c.apart + " ms apart");
        Child probe({PROBE_PATH, "quit", c.look, c.apart});
        ASSERT_GT(probe.pid, 0);
        EXPECT_EQ(probe.Read(100), c.printed);
        EXPECT_EQ(probe.Wait(), c.status);
    }
}

TEST(RuntimeError, WritesTheMessageWithoutLineEndAndExitsWithMinusOne) {
    Child probe({PROBE_PATH, "fatal", "invalid name"});
    ASSERT_GT(probe.pid, 0);
    EXPECT_EQ(probe.Read(100), "invalid name");
    EXPECT_EQ(probe.Wait(), 255);
}

TEST(RuntimeError, AnUncaughtExceptionTakesTheSamePath) {
    Child probe({PROBE_PATH, "uncaught"});
    ASSERT_GT(probe.pid, 0);
    EXPECT_EQ(probe.Read(100), "TBank::PeekByte: offset outside the bank");
    EXPECT_EQ(probe.Wait(), 255) << "not an abort";
}

TEST(RuntimeError, UnderTheDriveThrowsProgramExit) {
    platform::drive::Start({});
    ::testing::internal::CaptureStderr();
    int status = 0;
    try {
        platform::RuntimeError("Unknown sample format");
    } catch (const platform::ProgramExit& e) {
        status = e.status;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unknown sample format");
    EXPECT_EQ(status, -1);
    platform::drive::Stop();
}

TEST(OpenURL, PassesTheAddressAsOneArgumentAndLeavesNoChildBehind) {
    // A stand-in opener found first on PATH notes its arguments.
    fs::path dir = fs::path(TEST_BINARY_DIR) / "platform_system_files" / "opener";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path record = dir / "args.txt";
    fs::path opener = dir / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" << record.string()
                          << ".part\"\nmv \"" << record.string() << ".part\" \"" << record.string()
                          << "\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    std::string path = dir.string() + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);

    std::string address = "http://example.invalid/a b;touch pwned'$(touch pwned)\"`touch pwned`";
    fs::current_path(dir);
    platform::OpenURL(address);

    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a child is left to reap";
    EXPECT_EQ(errno, ECHILD);
    for (int i = 0; i < 500 && !fs::exists(record); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Slurp(record), "1|" + address + "|");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
}

}  // namespace
