// Without a sound device: the real OpenAL Soft, made to find none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "harness.h"
#include "hornrush/audio.h"
#include "hornrush/state.h"
#include "platform/openal.h"

namespace {

namespace fs = std::filesystem;

// Before anything binds OpenAL: OpenAL Soft may try ALSA only, and ALSA knows no device at
// all, whatever the machine has. The folder goes when the test ends.
const fs::path kConfig = [] {
    fs::path dir = fs::temp_directory_path() / ("hornrush-nosound-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers=alsa\n";
    std::ofstream(dir / "asound.conf") << "";
    setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
    setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
    unsetenv("ALSOFT_LOGLEVEL");
    unsetenv("OPENAL_LIBRARY");
    return dir;
}();

TEST(NoSoundDevice, TheGameSaysOnceThatItPlaysWithoutSoundAndTheLibrariesSayNothing) {
    restoreStartValues();
    openAlInstalled = platform::OpenALBinding().installed ? 1 : 0;
    ASSERT_EQ(openAlInstalled, 1) << "OpenAL Soft (libopenal1) is not installed";
    std::string said;
    {
        harness::StderrCapture capture;
        openAudio();
        loadHornSound();  // nothing to load without sound
        closeAudio();
        said = capture.text();
    }
    EXPECT_EQ(said, "hornrush: no sound device found, playing without sound\n");
    EXPECT_EQ(soundEnabled, 0);
    EXPECT_FALSE(audioLive());
    fs::remove_all(kConfig);
}

}  // namespace
