// The program's shell: start, the main menu, the game-over screen and the orderly end.
#pragma once
#include <string>
#include <vector>

[[noreturn]] void hornGameMain();  // after platform::Start; ends in shutdownGame or a fatal error
void initGame();
[[noreturn]] void runMenu();
int showGameOver();  // 1 on Escape, 0 when the window close was requested
// The menu's step after a round: a won one (1) unlocks 22, and 23 when it took under
// 20 s; 1 and 0 reset the round; -1 ends the program.
void finishRound(int result);
[[noreturn]] void shutdownGame();  // closes the audio, writes "db.dat", exits with status 0

// An argument is the quiet option when "--quiet" contains it (the empty one included).
bool isQuietOption(const std::string& argument);
// Examines the arguments in order, the program's path included; the first quiet one
// switches the sound off and ends the scan.
void scanQuietOption(const std::vector<std::string>& arguments);

enum class MenuAction { None, Play1, Play2, Play3, Achievements, OpenAlDownload };
// The first click region that holds (x, y); region 3 is live only while OpenAL is missing.
MenuAction menuAction(int x, int y, bool openAlMissing);

// The OpenAL installer's address: HORNRUSH_OPENAL_URL when set, else the vendor's archive.
std::string openAlInstallerAddress();
