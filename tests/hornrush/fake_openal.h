// Control side of the fake OpenAL library that the hornrush tests bind by name.
#pragma once
#include <string>
#include <vector>

extern "C" {
void fakeal_reset();                  // forget the calls, the queued errors and the failures
void fakeal_queue_al_error(int code);   // returned by the next alGetError
void fakeal_queue_alc_error(int code);  // returned by the next alcGetError
void fakeal_fail_open_device(int fail);
void fakeal_fail_create_context(int fail);
int fakeal_call_count();
const char* fakeal_call_name(int index);
int fakeal_call_argc(int index);
double fakeal_call_arg(int index, int arg);
}

// One recorded call: its entry point and its arguments as numbers (pointers as 0 or 1).
struct FakeCall {
    std::string name;
    std::vector<double> args;
};

inline std::vector<FakeCall> fakeCalls() {
    std::vector<FakeCall> calls;
    for (int i = 0; i < fakeal_call_count(); ++i) {
        FakeCall call{fakeal_call_name(i), {}};
        for (int k = 0; k < fakeal_call_argc(i); ++k) call.args.push_back(fakeal_call_arg(i, k));
        calls.push_back(call);
    }
    return calls;
}

inline std::vector<std::string> fakeCallNames() {
    std::vector<std::string> names;
    for (const auto& call : fakeCalls()) names.push_back(call.name);
    return names;
}

inline std::string describe(const std::vector<FakeCall>& calls) {
    std::string text;
    for (const auto& call : calls) {
        text += call.name;
        for (double arg : call.args) text += " " + std::to_string(arg);
        text += "\n";
    }
    return text;
}
