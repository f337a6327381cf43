// Any bytes as hornrush's "db.dat": loaded at start, saved at the clean exit, loaded again.
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "hornrush/achievements.h"
#include "hornrush/progress.h"
#include "hornrush/state.h"
#include "input_file.h"
#include "platform/stream.h"

namespace {
std::vector<uint8_t> Saved() {
    auto bytes = platform::ReadWholeFile("db.dat");
    fuzz::Check(bytes.has_value());
    return *bytes;
}

void FreshRun() {
    for (auto& achievement : achievements) achievement->qb = 1;
    popupList.Clear();
    loadProgress();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        if (::chdir(fuzz::Folder().c_str()) != 0) std::abort();
        createAchievements();
        return true;
    }();
    (void)ready;
    fuzz::Put("db.dat", data, size);
    FreshRun();
    std::vector<uint8_t> started = Saved();
    fuzz::Check(started.size() == size);  // written back whole, run flag set where there is one
    if (size > 4) fuzz::Check(started[4] == 1);
    saveProgress();
    std::vector<uint8_t> saved = Saved();
    fuzz::Check(saved.size() == 5 && saved[4] == 0);
    FreshRun();  // a clean file: nothing new unlocks, and saving again changes nothing
    fuzz::Check(popupList.Count() == 0);
    saveProgress();
    fuzz::Check(Saved() == saved);
    return 0;
}
