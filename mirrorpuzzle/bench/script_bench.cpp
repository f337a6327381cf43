// The map's per-frame script update (every object's <kind>_update with its UpdateSegment calls)
// for growing numbers of turning crosses, each of 4 mirrors, made by the shipped rotor kind.
// Prints the median frame of several rounds per size and its ratio to the smallest size.
// Usage: mirrorpuzzle_script_bench [rounds] [frames per round]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mirrorpuzzle/game.h"
#include "mirrorpuzzle/map.h"
#include "mirrorpuzzle/script.h"
#include "mirrorpuzzle/states.h"

namespace fs = std::filesystem;

namespace {

const int sizes[] = {100, 300, 1000, 3000};

// maps/bench<n>.lua: n rotors on a grid, all turning.
void WriteMap(const fs::path& dir, int n) {
    std::ofstream map(dir / "maps" / ("bench" + std::to_string(n) + ".lua"));
    map << "function bench" << n << "_init()\n"
        << "  for i = 1, " << n << " do\n"
        << "    AddObject('rotor', i, 7, 40 + (i * 37) % 940, 90 + (i * 53) % 640, 2, 2, 90 + i % 7, i % 360, 0)\n"
        << "  end\n"
        << "end\n";
}

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Mean frame of one round: the map loaded afresh, then `frames` updates 16 ms apart.
double Round(int n, int frames) {
    StateIngame->Map->LoadMap("bench" + std::to_string(n));
    for (int i = 0; i < 10; ++i) StateIngame->Map->Update();  // warm-up
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        Game->Inputs->Milliseconds += 16;
        StateIngame->Map->Update();
    }
    return Milliseconds(std::chrono::steady_clock::now() - start) / frames;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 20;

    const fs::path dir = fs::temp_directory_path() / ("mirrorpuzzle_script_bench." + std::to_string(::getpid()));
    fs::create_directories(dir / "maps");
    fs::copy(fs::path(MIRRORPUZZLE_DATA_DIR) / "mirrors", dir / "mirrors");
    fs::copy(fs::path(MIRRORPUZZLE_DATA_DIR) / "gfx", dir / "gfx");
    for (int n : sizes) WriteMap(dir, n);
    fs::current_path(dir);

    InitLua();
    Game = std::make_unique<TGame>();
    Game->Inputs = std::make_unique<TProgInput>();
    Game->Ressources = std::make_unique<TProgRessources>();
    StateIngame = std::make_unique<TStateIngame>();
    StateIngame->Init();

    // Sizes take turns in every round, so a busy moment of the machine hits them alike.
    std::vector<std::vector<double>> times(std::size(sizes));
    for (int r = 0; r < rounds; ++r) {
        for (size_t s = 0; s < std::size(sizes); ++s) times[s].push_back(Round(sizes[s], frames));
    }

    std::printf("Lua update of turning crosses (4 mirrors each), median of %d rounds of %d frames\n", rounds, frames);
    std::printf("%8s %12s %12s %14s %12s\n", "objects", "ms/frame", "min ms", "us/object", "x of 100");
    const double base = Median(times[0]);
    for (size_t s = 0; s < std::size(sizes); ++s) {
        const double median = Median(times[s]);
        std::printf("%8d %12.3f %12.3f %14.3f %12.2f\n", sizes[s], median,
                    *std::min_element(times[s].begin(), times[s].end()), median * 1000 / sizes[s], median / base);
    }

    StateIngame.reset();
    Game.reset();
    lua_close(LuaState);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return 0;
}
