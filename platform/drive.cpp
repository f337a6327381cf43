/*
 * Keeps the test drive's state: a virtual clock and a frame counter, a queue of scripted input
 * events fed to the input module when their frame comes, a record of draw calls, and the pointer's
 * shown flag and moves. Start resets input and applies the frame-0 events at once. Each TimerWait
 * advances clock and frame, throws DriveTimeout past the limit, then applies the events now due.
 * Stop clears the queue, the record and the moves, but leaves the shown flag.
 */
#include "platform/drive_hooks.h"

#include <algorithm>
#include <utility>

#include "platform/input.h"

namespace platform::drive {

namespace {
bool g_active = false;
bool g_recording = false;
int g_now = 0;
int g_frame = 0;
int g_max_frames = 0;
std::vector<Event> g_pending;  // in script order; applied in that order within a frame
std::vector<DrawCall> g_record;
bool g_pointer_shown = true;  // a new window shows its pointer
std::vector<PointerMove> g_pointer_moves;

void Apply(const Event& e) {
    switch (e.kind) {
        case Event::KeyDown: input::FeedKey(e.code, true); break;
        case Event::KeyUp: input::FeedKey(e.code, false); break;
        case Event::ButtonDown: input::FeedButton(e.code, true); break;
        case Event::ButtonUp: input::FeedButton(e.code, false); break;
        case Event::MouseMove: input::FeedPointer(e.x, e.y); break;
        case Event::CloseRequest: input::FeedCloseRequest(); break;
    }
}

void ApplyDue() {
    // Due events come out in script order; the stable sort then puts earlier frames first, so one
    // added late for a past frame still precedes a later one. Ties keep script order.
    auto due = std::stable_partition(g_pending.begin(), g_pending.end(),
                                     [](const Event& e) { return e.frame <= g_frame; });
    std::vector<Event> now(g_pending.begin(), due);
    g_pending.erase(g_pending.begin(), due);
    std::stable_sort(now.begin(), now.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    for (const Event& e : now) Apply(e);
}
}  // namespace

void Start(std::vector<Event> script, int start_ms, int max_frames) {
    input::ResetState();
    g_active = true;
    g_now = start_ms;
    g_frame = 0;
    g_max_frames = max_frames;
    g_pending = std::move(script);
    g_pointer_moves.clear();
    ApplyDue();
}

void Stop() {
    g_active = false;
    g_recording = false;
    g_pending.clear();
    g_record.clear();
    g_pointer_moves.clear();
    input::ResetState();
}

bool Active() { return g_active; }
int Frame() { return g_frame; }
int Now() { return g_now; }

void AddEvents(std::vector<Event> events) {
    g_pending.insert(g_pending.end(), events.begin(), events.end());
    ApplyDue();
}

// The sum is done unsigned so a long run wraps the clock around instead of overflowing a signed
// int.
void AdvanceClock(int ms) { g_now = int(unsigned(g_now) + unsigned(ms)); }

void TimerWait(int period_ms) {
    AdvanceClock(period_ms);
    ++g_frame;
    // The frame counts before the check: with max_frames 3, the fourth wait throws and applies
    // none of its events.
    if (g_frame > g_max_frames) throw DriveTimeout{};
    ApplyDue();
}

void StartRecording() {
    g_recording = true;
    g_record.clear();
}

void StopRecording() { g_recording = false; }

std::vector<DrawCall> TakeRecord() { return std::exchange(g_record, {}); }

void Record(const DrawCall& call) {
    if (g_recording) g_record.push_back(call);
}

bool Recording() { return g_recording; }

bool PointerShown() { return g_pointer_shown; }
void NotePointerShown(bool shown) { g_pointer_shown = shown; }

std::vector<PointerMove> TakePointerMoves() { return std::exchange(g_pointer_moves, {}); }
void NotePointerMove(int x, int y) {
    // Only driven runs collect moves.
    if (g_active) g_pointer_moves.push_back({g_frame, x, y});
}

std::vector<std::vector<DrawCall>> SplitFrames(const std::vector<DrawCall>& record) {
    // Begins with one empty frame, so Rect, Flip splits into {Rect} and an empty last part.
    std::vector<std::vector<DrawCall>> frames(1);
    for (const DrawCall& call : record) {
        if (call.kind == DrawCall::Flip) {
            frames.emplace_back();
        } else {
            frames.back().push_back(call);
        }
    }
    return frames;
}

}  // namespace platform::drive
