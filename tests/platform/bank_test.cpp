/*
 * Tests TBank, a fixed-size byte store. New banks read as zero, PokeByte keeps only the low 8
 * bits, and offsets outside [0, Size()) throw. Save and Load carry the bytes through a file. Each
 * test runs in its own emptied directory.
 */
#include "platform/bank.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;
using platform::TBank;

namespace {

class BankTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(TEST_BINARY_DIR) / "platform_bank_files" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Removing what an earlier run left keeps the file checks from reading stale data.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Get(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path dir_;
};

TEST_F(BankTest, SaveAndLoadRoundTripEveryByte) {
    TBank bank(256);
    // Every byte gets its own value, so a shifted or swapped byte shows.
    for (int i = 0; i < 256; ++i) bank.PokeByte(i, 255 - i);
    ASSERT_TRUE(bank.Save(Path("db.dat")));
    auto loaded = TBank::Load(Path("db.dat"));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->Size(), 256);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(loaded->PeekByte(i), 255 - i) << "byte " << i;
}

TEST_F(BankTest, NewBankIsZeroAndPokeKeepsTheLowByte) {
    TBank bank(5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bank.PeekByte(i), 0);
    // 0x1F7 keeps 0xF7 and -1 keeps 0xFF, because only the low byte is stored.
    bank.PokeByte(0, 0x1F7);
    bank.PokeByte(1, -1);
    EXPECT_EQ(bank.PeekByte(0), 0xF7);
    EXPECT_EQ(bank.PeekByte(1), 0xFF);
}

TEST_F(BankTest, SaveReplacesALongerFileWithExactlyTheBank) {
    // A ten-byte file already exists here, so Save must truncate it to the bank's five bytes, not
    // write over its start.
    std::ofstream(Path("db.dat"), std::ios::binary) << "0123456789";
    TBank bank(5);
    bank.PokeByte(4, 1);
    ASSERT_TRUE(bank.Save(Path("db.dat")));
    EXPECT_EQ(Get("db.dat"), std::string("\0\0\0\0\1", 5));
}

TEST_F(BankTest, PeekAndPokeOutsideTheBankAreRefused) {
    TBank bank(5);
    for (int offset : {-1, 5, 6, 1 << 30}) {
        EXPECT_THROW(bank.PeekByte(offset), std::out_of_range) << offset;
        EXPECT_THROW(bank.PokeByte(offset, 1), std::out_of_range) << offset;
    }
    TBank empty(0);
    EXPECT_THROW(empty.PeekByte(0), std::out_of_range);
    // A size of zero is allowed, but a negative size is refused when the bank is constructed.
    EXPECT_THROW(TBank(-1), std::invalid_argument);
}

TEST_F(BankTest, LoadAndSaveFailWithoutAFile) {
    EXPECT_FALSE(TBank::Load(Path("missing.dat")));
    EXPECT_FALSE(TBank::Load(dir_.string()));
    EXPECT_FALSE(TBank(5).Save(Path("missing/db.dat")));
    // A directory standing where the file should be makes Save fail.
    fs::create_directories(dir_ / "db.dat");
    EXPECT_FALSE(TBank(5).Save(Path("db.dat")));

    // An empty file is not a failure: it loads as a bank of size 0.
    std::ofstream(Path("empty.dat"), std::ios::binary);
    auto empty = TBank::Load(Path("empty.dat"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Size(), 0);
}

}  // namespace
