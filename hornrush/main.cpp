/*
 * Starts the platform with the command line, then runs the game, which never returns.
 */
#include "hornrush/shell.h"
#include "platform/system.h"

int main(int argc, char** argv) {
    platform::Start(argc, argv);
    hornGameMain();
}
