/*
 * Starts the platform with the command line, then runs the game.
 */
#include "mirrorpuzzle/game.h"
#include "platform/system.h"

int main(int argc, char** argv) {
    platform::Start(argc, argv);
    RunProgram();
}
