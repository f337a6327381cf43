// Frames of the real games: every shipped map, two synthetic wall maps and a Hornrush round on
// each difficulty. For each: the median cost of a frame (input, update, drawing, present, then
// glFinish), its draw calls and vertices, fresh (the scene alone in a new process) and after
// every other scene of its game was played in the same process, beside the same frame replayed
// through bare OpenGL calls, and the frame played back to back without glFinish, each in wall
// and CPU time (all threads: the software driver draws on its own); then the resident memory of
// a long drive through the shipped packs, and each game's start-up.
// Each measurement runs in a child process of this program; the parent prints one table.
//
//   frame_bench [--frames N] [--chained N] [--after N] [--long N] [--starts N] [--start-of BUILD]
//               [--only TEXT]
//     --frames    measured frames per scene (default 200)
//     --chained   frames back to back before them (default: as --frames; 0: none, as older
//                 benchmarks, so the measured frames are the same ones)
//     --after     frames each scene is played before the measuring in the shared process
//                 (default 300)
//     --long      frames of the long drive, no vsync (default 36000; 0 skips it)
//     --starts    starts of each game's program for the start-up rows (default 5; 0 skips them)
//     --start-of  only the start-up rows, of the games built in BUILD (another build folder)
//     --only      only the scenes whose name contains TEXT
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hornrush/round.h"
#include "hornrush/shell.h"
#include "hornrush/state.h"
#include "mirrorpuzzle/game.h"
#include "mirrorpuzzle/map.h"
#include "mirrorpuzzle/mappack.h"
#include "mirrorpuzzle/menu.h"
#include "mirrorpuzzle/player.h"
#include "mirrorpuzzle/script.h"
#include "mirrorpuzzle/states.h"
#include "platform/atlas.h"
#include "platform/clock.h"
#include "platform/batch.h"
#include "platform/draw.h"
#include "platform/drive.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/system.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::drive::DrawCall;
using Clock = std::chrono::steady_clock;

int g_frames = 200;
int g_chained_frames = -1;  // -1: as g_frames
constexpr int kWarmFrames = 40;  // past the elephant's half second in the cage
int g_after_frames = 300;  // each scene's frames before the measured ones in the shared process

// ---------------------------------------------------------------- scenes

struct Scene {
    enum Game { Puzzle, Horn } game;
    std::string name;  // as printed
    std::string pack;  // puzzle: the pack whose map it is
    std::string map;   // puzzle: the map's name
    int difficulty = 0;  // horn
};

std::vector<std::string> Lines(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

const int kSyntheticWalls[] = {100, 1000};
std::string SyntheticMap(int walls) { return "Bench " + std::to_string(walls) + " walls"; }

std::vector<Scene> Scenes() {
    std::vector<Scene> scenes;
    std::vector<fs::path> packs;
    for (const auto& entry : fs::directory_iterator(fs::path(MIRRORPUZZLE_DIR) / "mappacks")) packs.push_back(entry.path());
    std::sort(packs.begin(), packs.end());
    for (const fs::path& pack : packs) {
        for (const std::string& map : Lines(pack)) {
            const std::string name = pack.filename().string();
            scenes.push_back({Scene::Puzzle, name + " / " + map, name, map});
        }
    }
    for (int walls : kSyntheticWalls) {
        scenes.push_back({Scene::Puzzle, std::to_string(walls) + " walls (synthetic)", "Grundkurs.txt", SyntheticMap(walls)});
    }
    for (int d = 1; d <= 3; ++d) {
        const char* names[] = {"einfach", "mittel", "schwer"};
        scenes.push_back({Scene::Horn, std::string("hornrush ") + names[d - 1], "", "", d});
    }
    return scenes;
}

// ---------------------------------------------------------------- game folders

fs::path g_folder;

// A game's built folder without the build's own files, and without its program unless asked.
void CopyGameFolder(const fs::path& from, const fs::path& to, bool program) {
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string file = entry.path().filename().string();
        if (file == "CMakeFiles" || entry.path().extension() == ".a" || entry.path().extension() == ".cmake") continue;
        const bool executable =
            entry.is_regular_file() && (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
        if (executable && !program) continue;
        fs::copy(entry.path(), to / file, fs::copy_options::recursive);
    }
}

void MakeFolder(const fs::path& from) {
    char name[] = "/tmp/frame-bench-XXXXXX";
    g_folder = mkdtemp(name);
    CopyGameFolder(from, g_folder, false);
    fs::current_path(g_folder);
}

void RemoveFolder() {
    std::error_code ec;
    fs::current_path("/", ec);
    if (!g_folder.empty()) fs::remove_all(g_folder, ec);
}

// A grid of one-mirror walls with the elephant and one atom clear of it.
void WriteSyntheticMap(int walls) {
    const int columns = walls >= 1000 ? 40 : 10;
    const int rows = walls / columns;
    const float dx = 960.0f / columns, dy = 600.0f / rows;
    std::string id = SyntheticMap(walls);
    std::replace(id.begin(), id.end(), ' ', '_');
    std::ostringstream lua;
    lua << "function " << id << "_init()\n  SetPlayerPosition(1000, 740)\n";
    for (int i = 0; i < walls; ++i) {
        lua << "  AddObject(\"wall\", " << i + 1 << ", 4, " << 16 + dx * (i % columns) << ", " << 60 + dy * (i / columns)
            << ", 1, " << (i * 37) % 180 << ")\n";
    }
    lua << "  AddAntimatter(1000, 40)\n  SetGoldTime(10000)\nend\n";
    std::ofstream(g_folder / "maps" / (id + ".lua")) << lua.str();
}

// ---------------------------------------------------------------- the bare OpenGL floor

// The recorded frame as the least that OpenGL must be asked for it: every call's geometry as
// triangles with colour and texture coordinates, in one static vertex buffer made once, and one
// draw call per run of calls that share texture and blend mode. Text becomes one untextured
// quad per character, a stand-in for glyphs.
struct FloorVertex {
    float x, y, u, v;
    GLubyte r, g, b, a;
};

struct FloorStep {
    enum Kind { Draw, Clear, Present } kind;
    unsigned texture = 0;
    platform::Blend blend = platform::Blend::Alpha;
    GLint first = 0;
    GLsizei count = 0;
};

struct FloorFrame {
    GLuint buffer = 0;
    std::vector<FloorStep> steps;
};

// Corners relative to (x, y), scaled and rotated as the call was.
struct Placement {
    float x, y, c, s, sx, sy;
    void Map(float px, float py, float& out_x, float& out_y) const {
        px *= sx;
        py *= sy;
        out_x = x + px * c - py * s;
        out_y = y + px * s + py * c;
    }
};

Placement PlacementOf(const DrawCall& call) {
    const double a = call.rotation * 3.14159265358979323846 / 180;
    return {call.x, call.y, float(std::cos(a)), float(std::sin(a)), call.scale_x, call.scale_y};
}

class FloorBuilder {
public:
    explicit FloorBuilder(const DrawCall& call)
        : colour_{GLubyte(call.r), GLubyte(call.g), GLubyte(call.b), GLubyte(std::clamp(call.alpha, 0.0f, 1.0f) * 255)},
          place_(PlacementOf(call)) {}
    std::vector<FloorVertex> vertices;

    void Triangle(const FloorVertex& a, const FloorVertex& b, const FloorVertex& c) { vertices.insert(vertices.end(), {a, b, c}); }
    FloorVertex At(float px, float py, float u = 0, float v = 0, bool placed = true) const {
        FloorVertex out{px, py, u, v, colour_[0], colour_[1], colour_[2], colour_[3]};
        if (placed) place_.Map(px, py, out.x, out.y);
        return out;
    }
    void Quad(float x0, float y0, float x1, float y1, bool placed = true) {
        const FloorVertex a = At(x0, y0, 0, 0, placed), b = At(x1, y0, 1, 0, placed), c = At(x1, y1, 1, 1, placed),
                          d = At(x0, y1, 0, 1, placed);
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    void Fan(const std::vector<FloorVertex>& fan) {
        for (size_t i = 2; i < fan.size(); ++i) Triangle(fan[0], fan[i - 1], fan[i]);
    }
    void Strip(const std::vector<FloorVertex>& strip) {
        for (size_t i = 2; i < strip.size(); ++i) Triangle(strip[i - 2], strip[i - 1], strip[i]);
    }

private:
    GLubyte colour_[4];
    Placement place_;
};

std::vector<FloorVertex> Geometry(const DrawCall& call) {
    FloorBuilder build(call);
    switch (call.kind) {
        case DrawCall::Image: {
            const platform::TImage& image = *call.image;
            build.Quad(-image.handle_x, -image.handle_y, float(image.width) - image.handle_x,
                       float(image.height) - image.handle_y);
            break;
        }
        case DrawCall::Tile: {
            const float w = float(call.image->width), h = float(call.image->height);
            for (float y = 0; y < float(platform::GraphicsHeight()); y += h) {
                for (float x = 0; x < float(platform::GraphicsWidth()); x += w) build.Quad(x, y, x + w, y + h, false);
            }
            break;
        }
        case DrawCall::Rect: build.Quad(0, 0, call.width, call.height); break;
        case DrawCall::Plot: build.Quad(call.x, call.y, call.x + 1, call.y + 1, false); break;
        case DrawCall::Oval: {
            const float rx = call.width / 2, ry = call.height / 2;
            const int segments =
                std::clamp(int((std::fabs(rx * call.scale_x) + std::fabs(ry * call.scale_y)) * 2), 12, 360);
            std::vector<FloorVertex> fan{build.At(rx, ry)};
            for (int i = 0; i <= segments; ++i) {
                const double a = 2 * 3.14159265358979323846 * i / segments;
                fan.push_back(build.At(rx + rx * float(std::cos(a)), ry + ry * float(std::sin(a))));
            }
            build.Fan(fan);
            break;
        }
        case DrawCall::Poly:
        case DrawCall::Primitive: {
            std::vector<FloorVertex> points;
            for (size_t i = 0; i + 1 < call.points.size(); i += 2) points.push_back(build.At(call.points[i], call.points[i + 1], 0, 0, false));
            if (call.kind == DrawCall::Primitive && call.primitive == platform::Primitive::TriangleStrip) {
                build.Strip(points);
            } else if (call.kind == DrawCall::Primitive && call.primitive == platform::Primitive::Quads) {
                for (size_t i = 0; i + 3 < points.size(); i += 4) build.Fan({points[i], points[i + 1], points[i + 2], points[i + 3]});
            } else {
                build.Fan(points);
            }
            break;
        }
        case DrawCall::Text:
            for (size_t i = 0; i < call.text.size(); ++i) build.Quad(8.0f * float(i), 0, 8.0f * float(i) + 7, 14);
            break;
        default: break;
    }
    return build.vertices;
}

FloorFrame BuildFloor(const std::vector<DrawCall>& calls) {
    FloorFrame frame;
    std::vector<FloorVertex> all;
    for (const DrawCall& call : calls) {
        if (call.kind == DrawCall::Cls || call.kind == DrawCall::Flip) {
            frame.steps.push_back({call.kind == DrawCall::Cls ? FloorStep::Clear : FloorStep::Present});
            continue;
        }
        const bool textured = call.kind == DrawCall::Image || call.kind == DrawCall::Tile;
        if (textured && !call.image) continue;
        const unsigned texture = textured ? platform::atlas::Place(*const_cast<platform::TImage*>(call.image), 0).texture : 0;
        std::vector<FloorVertex> geometry = Geometry(call);
        if (geometry.empty()) continue;
        FloorStep* last = frame.steps.empty() ? nullptr : &frame.steps.back();
        if (!last || last->kind != FloorStep::Draw || last->texture != texture || last->blend != call.blend) {
            frame.steps.push_back({FloorStep::Draw, texture, call.blend, GLint(all.size()), 0});
            last = &frame.steps.back();
        }
        last->count += GLsizei(geometry.size());
        all.insert(all.end(), geometry.begin(), geometry.end());
    }
    glGenBuffers(1, &frame.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, frame.buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(all.size() * sizeof(FloorVertex)), all.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return frame;
}

void FreeFloor(FloorFrame& frame) {
    glDeleteBuffers(1, &frame.buffer);
    frame.buffer = 0;
}

void BareBlend(platform::Blend blend) {
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    switch (blend) {
        case platform::Blend::Solid: glDisable(GL_BLEND); break;
        case platform::Blend::Alpha: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
        case platform::Blend::Light: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
        case platform::Blend::Shade:
            glBlendFunc(GL_DST_COLOR, GL_ZERO);
            glAlphaFunc(GL_GREATER, 0.0f);
            glEnable(GL_ALPHA_TEST);
            break;
    }
}

void DrawFloor(const FloorFrame& frame) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBindBuffer(GL_ARRAY_BUFFER, frame.buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    const auto offset = [](size_t bytes) { return reinterpret_cast<const void*>(bytes); };
    glVertexPointer(2, GL_FLOAT, sizeof(FloorVertex), offset(offsetof(FloorVertex, x)));
    glTexCoordPointer(2, GL_FLOAT, sizeof(FloorVertex), offset(offsetof(FloorVertex, u)));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(FloorVertex), offset(offsetof(FloorVertex, r)));
    for (const FloorStep& step : frame.steps) {
        if (step.kind == FloorStep::Clear) {
            glClear(GL_COLOR_BUFFER_BIT);
        } else if (step.kind == FloorStep::Present) {
            platform::Flip(false);
        } else {
            BareBlend(step.blend);
            if (step.texture) {
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, step.texture);
            } else {
                glDisable(GL_TEXTURE_2D);
            }
            glDrawArrays(GL_TRIANGLES, step.first, step.count);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_ALPHA_TEST);
    platform::draw::ResetGLState();  // the platform's idea of OpenGL's state is stale now
}

// ---------------------------------------------------------------- measuring

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double frame_ms = 0, floor_ms = 0, calls = 0, vertices = 0, chained_ms = 0, frame_cpu_ms = 0, chained_cpu_ms = 0;
};

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Times {
    double wall_ms = 0, cpu_ms = 0;
};

template <class Step>
Times Timed(Step step) {
    const double cpu = CpuMs();
    const auto start = Clock::now();
    step();
    glFinish();
    return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(), CpuMs() - cpu};
}

// The game's frames back to back as a player gets them, with no glFinish between them, so the
// driver's work of one frame overlaps the next as it does in play; then one glFinish, and the
// whole time over the frames: a driver that lets presents run ahead pays for them at the end.
// The thread is named for the phase, so a trace of system calls can be cut.
Times Chained(const std::function<void()>& frame) {
    const int frames = g_chained_frames < 0 ? g_frames : g_chained_frames;
    if (frames == 0) return {};
    prctl(PR_SET_NAME, "chained frames");
    const Times t = Timed([&] {
        for (int i = 0; i < frames; ++i) frame();
    });
    prctl(PR_SET_NAME, "paired frames");
    return {t.wall_ms / frames, t.cpu_ms / frames};
}

// Warms up, times chained frames, records one frame, then times game frames and replays of the
// recorded frame in turn, so both see the same machine load.
Figures Measure(const std::function<void()>& frame, int warm) {
    for (int i = 0; i < warm; ++i) frame();
    const Times chained = Chained(frame);
    platform::drive::StartRecording();
    frame();
    platform::drive::StopRecording();
    FloorFrame floor = BuildFloor(platform::drive::TakeRecord());
    glFinish();
    platform::draw::TakeStats();
    std::vector<double> frame_ms, frame_cpu_ms, floor_ms, calls, vertices;
    for (int i = 0; i < g_frames; ++i) {
        const Times t = Timed(frame);
        frame_ms.push_back(t.wall_ms);
        frame_cpu_ms.push_back(t.cpu_ms);
        const platform::draw::Stats stats = platform::draw::TakeStats();
        calls.push_back(double(stats.draw_calls));
        vertices.push_back(double(stats.vertices));
        floor_ms.push_back(Timed([&] { DrawFloor(floor); }).wall_ms);
        platform::draw::TakeStats();
    }
    FreeFloor(floor);
    return {Median(frame_ms), Median(floor_ms), Median(calls), Median(vertices), chained.wall_ms,
            Median(frame_cpu_ms), chained.cpu_ms};
}

void PrintRow(const Scene& scene, const Figures& f) {
    std::printf("ROW\t%s\t%.4f\t%.4f\t%.0f\t%.0f\t%.4f\t%.4f\t%.4f\n", scene.name.c_str(), f.frame_ms, f.floor_ms,
                f.calls, f.vertices, f.chained_ms, f.frame_cpu_ms, f.chained_cpu_ms);
    std::fflush(stdout);
}

// ---------------------------------------------------------------- the puzzle game

void OpenPuzzle() {
    MakeFolder(MIRRORPUZZLE_DIR);
    for (int walls : kSyntheticWalls) WriteSyntheticMap(walls);
    platform::drive::Start({}, 100000, INT_MAX);
    StartProgram();
}

// What a click on the map's row does.
void PlayMap(const Scene& scene) {
    for (const auto& pack : *StateMenu->MappackList) {
        if (pack->Name == scene.pack) StateMenu->ChosenMappack = pack;
    }
    StartMap(scene.map, 0);
}

// One pass of the game's frame loop.
void PuzzleFrame() { Game->Frame(); }

// ---------------------------------------------------------------- the horn game

void OpenHorn() {
    MakeFolder(HORNRUSH_DIR);
    platform::drive::Start({}, 100000, INT_MAX);
    restoreStartValues();
    soundEnabled = 0;
    if (!platform::Graphics(800, 600, 0, 60, 0)) std::exit(1);
    platform::SetClsColor(0, 0, 0);
    initGame();
}

// A fresh round as the menu starts it, the player walking wide circles round (200, 150),
// clear of the water for thousands of frames.
void StartRound(int d) {
    resetRound();
    platform::SeedRnd(1);
    spawnItems();
    playerX = 200;
    playerY = 150;
    beginRound(d);
    const int now = platform::drive::Frame();
    std::vector<platform::drive::Event> keys = {{now, platform::drive::Event::KeyDown, platform::KEY_UP}};
    for (int f = 0; f < 20000; f += 30) {
        keys.push_back({now + f, platform::drive::Event::KeyDown, platform::KEY_LEFT});
        keys.push_back({now + f + 10, platform::drive::Event::KeyUp, platform::KEY_LEFT});
    }
    platform::drive::AddEvents(keys);
}

void EndRound() {
    platform::drive::AddEvents({{platform::drive::Frame(), platform::drive::Event::KeyUp, platform::KEY_UP},
                                {platform::drive::Frame(), platform::drive::Event::KeyUp, platform::KEY_LEFT}});
    platform::input::ResetState();
}

// playRound's frame: draw and present, then input and update.
void HornFrame() {
    if (roundFrame() != kRoundGoesOn) {
        std::fprintf(stderr, "frame_bench: the round ended\n");
        std::exit(1);
    }
}

// ---------------------------------------------------------------- child modes

bool Selected(const Scene& scene, const std::string& only) { return scene.name.find(only) != std::string::npos; }

int RunFresh(const Scene& scene) {
    if (scene.game == Scene::Puzzle) {
        OpenPuzzle();
        PlayMap(scene);
        PrintRow(scene, Measure(PuzzleFrame, kWarmFrames));
    } else {
        OpenHorn();
        StartRound(scene.difficulty);
        PrintRow(scene, Measure(HornFrame, kWarmFrames));
    }
    return 0;
}

// Every scene of the game played once, then each measured again.
int RunAfter(Scene::Game game, const std::string& only) {
    std::vector<Scene> scenes;
    for (const Scene& scene : Scenes()) {
        if (scene.game == game) scenes.push_back(scene);
    }
    game == Scene::Puzzle ? OpenPuzzle() : OpenHorn();
    auto play = [&](const Scene& scene, int frames) {
        if (game == Scene::Puzzle) {
            PlayMap(scene);
            for (int i = 0; i < frames; ++i) PuzzleFrame();
        } else {
            StartRound(scene.difficulty);
            for (int i = 0; i < frames; ++i) HornFrame();
            EndRound();
        }
    };
    for (const Scene& scene : scenes) play(scene, g_after_frames);
    for (const Scene& scene : scenes) {
        if (!Selected(scene, only)) continue;
        if (game == Scene::Puzzle) {
            PlayMap(scene);
            PrintRow(scene, Measure(PuzzleFrame, kWarmFrames));
        } else {
            StartRound(scene.difficulty);
            PrintRow(scene, Measure(HornFrame, kWarmFrames));
            EndRound();
        }
    }
    return 0;
}

long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The shipped maps in turn, an equal share of the frames each, without vsync.
int RunLong(int frames) {
    std::vector<Scene> maps;
    for (const Scene& scene : Scenes()) {
        if (scene.game == Scene::Puzzle && scene.name.find("synthetic") == std::string::npos) maps.push_back(scene);
    }
    OpenPuzzle();
    const int share = std::max(1, frames / int(maps.size()));
    PlayMap(maps[0]);
    for (int i = 0; i < kWarmFrames; ++i) PuzzleFrame();
    const long start_kb = ResidentKb();
    const auto start = Clock::now();
    int played = kWarmFrames;
    for (size_t m = 0; played < frames; m = (m + 1) % maps.size()) {
        if (m != 0 || played > kWarmFrames) PlayMap(maps[m]);
        for (int i = 0; i < share && played < frames; ++i, ++played) PuzzleFrame();
    }
    glFinish();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("LONG\t%d\t%ld\t%ld\t%ld\t%.1f\n", played, start_kb, PeakKb(), ResidentKb(), seconds);
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------- start-up

// Each game started as a program from a fresh copy of its folder, a library preloaded that ends
// it at its first present: wall and CPU time to that present and the peak resident memory. The
// programs may be another build's, whose benchmark has no such rows.
int g_starts = 5;
std::string g_programs;  // a build folder whose games are started; empty: this build's

struct Start {
    double wall_ms = 0, cpu_ms = 0, peak_kb = 0;
};

Start StartOnce(const fs::path& program, const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return {};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(std::string("LD_PRELOAD=") + FIRST_PRESENT_LIBRARY);
    env.push_back("FIRST_PRESENT_FD=" + std::to_string(out[1]));
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp, envp;
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    env.push_back("FIRST_PRESENT_SINCE=" + std::to_string(now.tv_sec * 1000000000LL + now.tv_nsec));
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; spawned && (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(out[0]);
    if (spawned) waitpid(pid, nullptr, 0);
    Start start;
    if (std::sscanf(text.c_str(), "FIRST_PRESENT\t%lf\t%lf\t%lf", &start.wall_ms, &start.cpu_ms, &start.peak_kb) != 3) {
        std::fprintf(stderr, "frame_bench: %s reported no first present\n", program.c_str());
    }
    return start;
}

// One warm-up, then g_starts starts; the medians.
int RunStart(const std::string& game) {
    const bool puzzle = game == "puzzle";
    const fs::path from = g_programs.empty() ? fs::path(puzzle ? MIRRORPUZZLE_DIR : HORNRUSH_DIR)
                                             : fs::path(g_programs) / (puzzle ? "mirrorpuzzle" : "hornrush");
    char name[] = "/tmp/frame-bench-start-XXXXXX";
    const fs::path folder = mkdtemp(name);
    std::vector<double> wall, cpu, peak;
    for (int i = 0; i <= g_starts; ++i) {
        // A fresh copy each time: an ended start must not leave a save behind that the next reads.
        std::error_code ec;
        fs::remove_all(folder / "game", ec);
        fs::create_directories(folder / "game");
        CopyGameFolder(from, folder / "game", true);
        const Start start = StartOnce(folder / "game" / (puzzle ? "mirrorpuzzle" : "hornrush"),
                                      puzzle ? std::vector<std::string>{} : std::vector<std::string>{"--quiet"});
        if (i == 0) continue;
        wall.push_back(start.wall_ms);
        cpu.push_back(start.cpu_ms);
        peak.push_back(start.peak_kb);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    std::printf("START\t%s\t%.3f\t%.3f\t%.0f\n", puzzle ? "Trunkwell" : "Hornrush", Median(wall), Median(cpu), Median(peak));
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------- the parent

std::string g_self;

std::vector<std::vector<std::string>> Child(const std::string& arguments) {
    std::string command = "'" + g_self + "' --frames " + std::to_string(g_frames) + " --chained " +
                          std::to_string(g_chained_frames) + " --after " +
                          std::to_string(g_after_frames) + " --starts " + std::to_string(g_starts) + " ";
    if (!g_programs.empty()) command += "--start-of '" + g_programs + "' ";
    command += arguments;
    std::vector<std::vector<std::string>> rows;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return rows;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        std::vector<std::string> fields;
        std::stringstream split(text);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        if (!fields.empty() && (fields[0] == "ROW" || fields[0] == "LONG" || fields[0] == "START")) rows.push_back(fields);
    }
    if (pclose(pipe) != 0) std::fprintf(stderr, "frame_bench: %s failed\n", command.c_str());
    return rows;
}

void PrintStarts() {
    std::vector<std::vector<std::string>> rows;
    for (const char* game : {"puzzle", "horn"}) {
        for (const auto& row : Child(std::string("--child start ") + game)) rows.push_back(row);
    }
    std::printf("start-up: each game's program to its first present, median of %d starts%s\n", g_starts,
                g_programs.empty() ? "" : (" of " + g_programs).c_str());
    std::printf("%-38s %9s %9s %9s\n", "game", "wall ms", "cpu ms", "peak MiB");
    for (const auto& row : rows) {
        if (row.size() < 5) continue;
        std::printf("%-38s %9.1f %9.1f %9.1f\n", row[1].c_str(), std::atof(row[2].c_str()), std::atof(row[3].c_str()),
                    std::atof(row[4].c_str()) / 1024);
    }
}

int RunParent(int long_frames, const std::string& only) {
    if (!g_programs.empty()) {  // another build's games: only what needs no code of that build
        if (g_starts > 0) PrintStarts();
        return 0;
    }
    const std::vector<Scene> scenes = Scenes();
    std::map<std::string, Figures> fresh, after;
    auto parse = [](const std::vector<std::string>& row) {
        return Figures{std::atof(row[2].c_str()), std::atof(row[3].c_str()), std::atof(row[4].c_str()),
                       std::atof(row[5].c_str()), std::atof(row[6].c_str()), std::atof(row[7].c_str()),
                       std::atof(row[8].c_str())};
    };
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (!Selected(scenes[i], only)) continue;
        for (const auto& row : Child("--child fresh " + std::to_string(i))) fresh[row[1]] = parse(row);
    }
    const std::string quoted_only = " '" + only + "'";
    for (const char* game : {"puzzle", "horn"}) {
        for (const auto& row : Child(std::string("--child after ") + game + quoted_only)) after[row[1]] = parse(row);
    }
    std::vector<std::string> long_row;
    if (long_frames > 0) {
        auto rows = Child("--child long " + std::to_string(long_frames));
        if (!rows.empty()) long_row = rows[0];
    }

    std::printf("frame = input + update + drawing + present + glFinish; median of %d frames; "
                "floor = the same frame replayed through bare OpenGL; chained = the mean of %d frames "
                "back to back, no glFinish until the last; cpu = of all threads\n",
                g_frames, g_chained_frames < 0 ? g_frames : g_chained_frames);
    std::printf("%-38s %9s %9s %7s %9s %7s %7s %9s %7s %9s %9s %9s %9s %9s %9s %9s\n", "scene", "fresh ms", "floor ms",
                "/floor", "after ms", "/fresh", "calls", "vertices", "calls", "vertices", "chained", "chained", "cpu ms",
                "cpu ms", "chained", "chained");
    std::printf("%-38s %9s %9s %7s %9s %7s %7s %9s %7s %9s %9s %9s %9s %9s %9s %9s\n", "", "", "", "", "", "", "fresh",
                "fresh", "after", "after", "fresh ms", "after ms", "fresh", "after", "cpu fresh", "cpu after");
    for (const Scene& scene : scenes) {
        if (!Selected(scene, only)) continue;
        const Figures f = fresh.count(scene.name) ? fresh[scene.name] : Figures{};
        const Figures a = after.count(scene.name) ? after[scene.name] : Figures{};
        std::printf("%-38s %9.3f %9.3f %7.2f %9.3f %7.2f %7.0f %9.0f %7.0f %9.0f %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f\n",
                    scene.name.c_str(), f.frame_ms, f.floor_ms, f.floor_ms > 0 ? f.frame_ms / f.floor_ms : 0,
                    a.frame_ms, f.frame_ms > 0 ? a.frame_ms / f.frame_ms : 0, f.calls, f.vertices, a.calls,
                    a.vertices, f.chained_ms, a.chained_ms, f.frame_cpu_ms, a.frame_cpu_ms, f.chained_cpu_ms,
                    a.chained_cpu_ms);
    }
    if (long_row.size() >= 6) {
        const double start = std::atof(long_row[2].c_str()) / 1024, peak = std::atof(long_row[3].c_str()) / 1024,
                     end = std::atof(long_row[4].c_str()) / 1024;
        std::printf("long drive: %s frames through the shipped maps in %s s; RSS %.1f MB at the start, %.1f MB at the "
                    "end (+%.1f MB), peak %.1f MB\n",
                    long_row[1].c_str(), long_row[5].c_str(), start, end, end - start, peak);
    }
    if (g_starts > 0) PrintStarts();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    g_self = fs::canonical("/proc/self/exe").string();
    int long_frames = 36000;
    std::string only;
    std::vector<std::string> child;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) {
            g_frames = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--chained" && i + 1 < argc) {
            g_chained_frames = std::max(-1, std::atoi(argv[++i]));
        } else if (arg == "--after" && i + 1 < argc) {
            g_after_frames = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--long" && i + 1 < argc) {
            long_frames = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--starts" && i + 1 < argc) {
            g_starts = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--start-of" && i + 1 < argc) {
            g_programs = fs::absolute(argv[++i]).string();
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--child") {
            child.assign(argv + i + 1, argv + argc);
            break;
        } else {
            std::fprintf(stderr,
                         "usage: frame_bench [--frames N] [--chained N] [--after N] [--long N] [--starts N] "
                         "[--start-of BUILD] [--only TEXT]\n");
            return 2;
        }
    }
    // Offscreen by default: the software renderer of the tests, no window on a desktop.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (child.empty()) return RunParent(long_frames, only);
    platform::KeepHeap();  // as the games' start does

    std::atexit(RemoveFolder);
    const std::string mode = child[0];
    if (mode == "fresh" && child.size() > 1) return RunFresh(Scenes().at(std::stoul(child[1])));
    if (mode == "after" && child.size() > 1) {
        return RunAfter(child[1] == "puzzle" ? Scene::Puzzle : Scene::Horn, child.size() > 2 ? child[2] : "");
    }
    if (mode == "long" && child.size() > 1) return RunLong(std::atoi(child[1].c_str()));
    if (mode == "start" && child.size() > 1) return RunStart(child[1]);
    return 2;
}
