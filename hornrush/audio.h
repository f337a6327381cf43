// The game's OpenAL device, context, horn buffer and listener.
#pragma once
#include "platform/audio_sample.h"

// One OpenAL unit is 100 window pixels; window x is OpenAL x, window y is OpenAL z. Positions
// and velocities of the listener and of every horn go through this one scale.
constexpr float kAlUnitsPerPixel = 0.01f;

void openAudio();
void loadHornSound();  // "horn.wav" into the horn buffer, through bufferHornSample
// Takes the sample as hornSample, converted where OpenAL needs it, and fills the horn buffer;
// a format other than 1-6 is fatal.
void bufferHornSample(platform::AudioSample sample);
void closeAudio();
void checkAlErrors();  // the first nonzero error code ends the program

void setListenerPosition(float x, float y);
void setListenerVelocity(float vx, float vy);
void setListenerOrientation(float degrees);

// True between openAudio with sound on and closeAudio: OpenAL may be called.
bool audioLive();
