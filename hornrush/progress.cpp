#include "hornrush/progress.h"

#include <cstdio>
#include <set>
#include <string>

#include "hornrush/achievements.h"
#include "hornrush/state.h"
#include "platform/bank.h"
#include "platform/stream.h"

namespace {

const char* const kFile = "db.dat";
constexpr int kRunFlag = 4;

// A short file holds fewer bytes than we use: what is missing counts as locked and clean.
int byteOr(const platform::TBank& bank, int offset, int missing) {
    return offset < bank.Size() ? bank.PeekByte(offset) : missing;
}

// Causes of failed saves told in this run: its start and its clean exit both save, and a
// cause is told once.
std::set<std::string> told;

void save(const platform::TBank& bank) {
    if (bank.Save(kFile) || !told.insert(platform::SaveError()).second) return;
    std::fprintf(stderr, "hornrush: cannot save \"%s\": %s\n", kFile, platform::SaveError().c_str());
}

}  // namespace

void c::wh(const platform::TBank& bank) {
    int bits = 0;
    for (int i = 0; i < gb; ++i) {
        if (i % 8 == 0) bits = byteOr(bank, i / 8, 0xFF);
        achievements[i]->qb = (bits >> (i % 8)) & 1;
    }
}

void c::li(platform::TBank& bank) {
    int bits = 0;
    for (int i = 0; i < gb; ++i) {
        bits |= achievements[i]->qb << (i % 8);
        if (i % 8 == 7) {
            if (i / 8 < bank.Size()) bank.PokeByte(i / 8, bits);
            bits = 0;
        }
    }
}

void loadProgress() {
    told.clear();
    if (platform::FileType(kFile) != platform::FILETYPE_FILE) return;
    auto bank = platform::TBank::Load(kFile);
    if (!bank) return;  // unreadable counts as missing
    c::wh(*bank);
    if (byteOr(*bank, kRunFlag, 0) != 0) c::g(19);  // the last run did not end cleanly
    if (kRunFlag < bank->Size()) bank->PokeByte(kRunFlag, 1);
    save(*bank);
}

void saveProgress() {
    platform::TBank bank(5);
    c::li(bank);
    bank.PokeByte(kRunFlag, 0);
    save(bank);
}
