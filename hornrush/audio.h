// The game's OpenAL device, context, horn buffer and listener.
// One OpenAL unit is 100 window pixels; window x is OpenAL x, window y is OpenAL z.
#pragma once

void openAudio();
void loadHornSound();
void closeAudio();
void checkAlErrors();  // the first nonzero error code ends the program

void setListenerPosition(float x, float y);
void setListenerVelocity(float vx, float vy);
void setListenerOrientation(float degrees);

// True between openAudio with sound on and closeAudio: OpenAL may be called.
bool audioLive();
