// Every reader of the platform takes regular files only, and refuses anything else at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include "platform/audio_sample.h"
#include "platform/bank.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/stream.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// A font from the system's fonts folder, so the font reader's acceptance check needs that font
// installed.
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Fixture files are found relative to the test sources.
const std::string kPng = std::string(TEST_SOURCE_DIR) + "/fixtures/gfx/rgb.png";
const std::string kWav = std::string(TEST_SOURCE_DIR) + "/../../hornrush/data/horn.wav";

// Wraps one reader as a predicate over a path, together with a file of the kind it parses, which
// it must accept.
struct Reader {
    const char* name;
    std::function<bool(const std::string&)> reads;  // true when it took the path as its file
    std::string good_file;
};

const Reader kReaders[] = {
    {"ReadStream", [](const std::string& p) { return ReadStream(p) != nullptr; }, kPng},
    {"ReadWholeFile", [](const std::string& p) { return ReadWholeFile(p).has_value(); }, kPng},
    {"TBank::Load", [](const std::string& p) { return TBank::Load(p) != nullptr; }, kPng},
    {"LoadImage", [](const std::string& p) { return LoadImage(p) != nullptr; }, kPng},
    {"LoadImageFont", [](const std::string& p) { return LoadImageFont(p, 14) != nullptr; }, kFont},
    {"LoadAudioSample", [](const std::string& p) { return LoadAudioSample(p) != nullptr; }, kWav},
};

// Runs the reader; should it wait in open() for a FIFO's writer, the test fails and the FIFO
// gets a writer for a moment so that the reader comes back.
bool ReadsWithoutWaiting(const Reader& reader, const std::string& path, bool is_fifo) {
    // The reader runs on its own thread, so a reader stuck in open() costs at most five seconds
    // instead of hanging the whole run.
    auto result = std::async(std::launch::async, reader.reads, path);
    if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << reader.name << " waits on " << path;
        if (is_fifo) {
            // Opening the write end without blocking lets a reader that waits in open() return,
            // and closing it at once gives that reader end of file.
            int fd = ::open(NativePath(path).c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
    }
    return result.get();
}

class NonRegularFiles : public ::testing::Test {
protected:
    // Each test gets a fresh folder, named after the test, that holds an empty subfolder and a
    // FIFO.
    void SetUp() override {
        dir_ = fs::path(TEST_BINARY_DIR) / "platform_nonregular_files" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "folder");
        ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    }
    fs::path dir_;
};

TEST_F(NonRegularFiles, ReadersRefuseFifosDevicesAndFoldersWithoutWaiting) {
    struct Path {
        std::string path;
        bool is_fifo;
    };
    const Path refused[] = {
        {(dir_ / "fifo").string(), true},
        {dir_.string() + "\\fifo", true},
        {"/dev/null", false},
        {(dir_ / "folder").string(), false},
        {(dir_ / "missing").string(), false},
    };
    // Every reader is tried on every refused path: a FIFO, a character device, a folder and a
    // missing file.
    for (const Reader& reader : kReaders) {
        for (const Path& p : refused) {
            EXPECT_FALSE(ReadsWithoutWaiting(reader, p.path, p.is_fifo)) << reader.name << " took " << p.path;
        }
    }
}

TEST_F(NonRegularFiles, ReadersStillTakeRegularFilesAndLinksToThem) {
    for (const Reader& reader : kReaders) {
        fs::path link = dir_ / (std::string(reader.name) + ".link");
        // A link to the good file checks that the regular-file test follows links.
        fs::create_symlink(reader.good_file, link);
        EXPECT_TRUE(reader.reads(reader.good_file)) << reader.name;
        EXPECT_TRUE(reader.reads(link.string())) << reader.name << " through a link";
    }
    // There is no line feed after B: the last line still ends at the end of the file, and Eof
    // follows.
    std::ofstream(dir_ / "lines.txt") << "A\nB";
    auto in = ReadStream((dir_ / "lines.txt").string());
    ASSERT_TRUE(in);
    EXPECT_EQ(in->ReadLine(), "A");
    EXPECT_EQ(in->ReadLine(), "B");
    EXPECT_TRUE(in->Eof());
}

}  // namespace
