// A stand-in for the OpenAL runtime: records every call and returns queued error codes.
// Its entry points have the types that the platform's binding calls them through, so a
// sanitizer that checks the type of every call through a pointer finds them matching.
#include <cstdint>
#include <string>
#include <vector>

#include "fake_openal.h"
#include "platform/openal.h"

namespace {

// One entry of the log: the entry point's name and its arguments widened to double, with pointers
// reduced to 0 or 1 by handle.
struct Call {
    std::string name;
    std::vector<double> args;
};

// The log in call order; fakeal_reset clears it, and the fakeal_call_* readers index it with at,
// so an index past the end throws std::out_of_range.
std::vector<Call> calls;
// Error codes queued for the next alGetError and alcGetError; each is handed out once and then
// goes back to 0.
int alError = 0;
int alcError = 0;
bool failDevice = false;
bool failContext = false;
// Names from alGenBuffers and alGenSources start at 1 and rise by one per name; fakeal_reset does
// not restart them, so the names keep rising across tests.
unsigned nextBuffer = 1;
unsigned nextSource = 1;
char device = 0;   // the one device and context handed out; their addresses are the handles
char context = 0;

// Args is taken by value and moved into the log, so callers can pass a braced list.
void record(const char* name, std::vector<double> args = {}) { calls.push_back({name, std::move(args)}); }

// Only whether a pointer is null is logged, so the log does not depend on where the handles live.
double handle(const void* pointer) { return pointer ? 1.0 : 0.0; }

}  // namespace

using platform::ALCcontext;
using platform::ALCdevice;

extern "C" {

void fakeal_reset() {
    calls.clear();
    alError = alcError = 0;
    failDevice = failContext = false;
}
void fakeal_queue_al_error(int code) { alError = code; }
void fakeal_queue_alc_error(int code) { alcError = code; }
// Any nonzero value turns the failure on; 0 turns it off.
void fakeal_fail_open_device(int fail) { failDevice = fail != 0; }
void fakeal_fail_create_context(int fail) { failContext = fail != 0; }
int fakeal_call_count() { return static_cast<int>(calls.size()); }
const char* fakeal_call_name(int index) { return calls.at(index).name.c_str(); }
int fakeal_call_argc(int index) { return static_cast<int>(calls.at(index).args.size()); }
double fakeal_call_arg(int index, int arg) { return calls.at(index).args.at(arg); }

ALCdevice* alcOpenDevice(const char* name) {
    record("alcOpenDevice", {handle(name)});
    // With failDevice set the open returns null, which lets tests reach the path where no device
    // opens; otherwise every open returns the address of the same static byte.
    return failDevice ? nullptr : reinterpret_cast<ALCdevice*>(&device);
}
ALCcontext* alcCreateContext(ALCdevice* dev, const int* attributes) {
    record("alcCreateContext", {handle(dev), handle(attributes)});
    return failContext ? nullptr : reinterpret_cast<ALCcontext*>(&context);
}
char alcMakeContextCurrent(ALCcontext* ctx) {
    record("alcMakeContextCurrent", {handle(ctx)});
    return 1;
}
void alcDestroyContext(ALCcontext* ctx) { record("alcDestroyContext", {handle(ctx)}); }
char alcCloseDevice(ALCdevice* dev) {
    record("alcCloseDevice", {handle(dev)});
    return 1;
}
// The device argument is logged but not used: one queued code serves every device.
int alcGetError(ALCdevice* dev) {
    record("alcGetError", {handle(dev)});
    int code = alcError;
    alcError = 0;
    return code;
}
int alGetError() {
    record("alGetError");
    int code = alError;
    alError = 0;
    return code;
}
void alListener3f(int param, float x, float y, float z) { record("alListener3f", {double(param), x, y, z}); }
void alListenerfv(int param, const float* values) {
    // Six floats are read from values and logged whatever param is.
    record("alListenerfv", {double(param), values[0], values[1], values[2], values[3], values[4], values[5]});
}
void alGenBuffers(int n, unsigned* names) {
    for (int i = 0; i < n; ++i) names[i] = nextBuffer++;
    // Only the count and the first generated name are logged; with n of 2 the second name is the
    // logged one plus one.
    record("alGenBuffers", {double(n), double(names[0])});
}
// Besides the size, the first four bytes show what was uploaded.
void alBufferData(unsigned buffer, int format, const void* data, int size, int frequency) {
    // The data pointer is not logged; the size is, and after it up to four leading bytes.
    std::vector<double> args = {double(buffer), double(format), double(size), double(frequency)};
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The i < size bound keeps a short upload, say of size 2, to its two bytes.
    for (int i = 0; i < 4 && i < size; ++i) args.push_back(bytes[i]);
    record("alBufferData", args);
}
void alGenSources(int n, unsigned* names) {
    for (int i = 0; i < n; ++i) names[i] = nextSource++;
    record("alGenSources", {double(n), double(names[0])});
}
// As with the generators, only n and the first name are logged.
void alDeleteSources(int n, const unsigned* names) { record("alDeleteSources", {double(n), double(names[0])}); }
void alSourcei(unsigned source, int param, int value) { record("alSourcei", {double(source), double(param), double(value)}); }
void alSourcef(unsigned source, int param, float value) { record("alSourcef", {double(source), double(param), value}); }
void alSource3f(unsigned source, int param, float x, float y, float z) {
    record("alSource3f", {double(source), double(param), x, y, z});
}
void alSourcePlay(unsigned source) { record("alSourcePlay", {double(source)}); }

}  // extern "C"
