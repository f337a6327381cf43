// A round on the field: its frame loop, the reset between rounds and the placing of items.
#pragma once

// Plays one round at difficulty 1, 2 or 3: 1 won and left, 0 left or lost, -1 window closed.
int playRound(int d);
// The picture of one round frame, from after the clear to before the present.
void drawRound();
// What playRound sets before its first frame: the difficulty, its water rate, the start time.
void beginRound(int d);
// One frame of playRound: drawn and presented, then input and update; a result of playRound,
// or kRoundGoesOn.
constexpr int kRoundGoesOn = -2;
int roundFrame();
void resetRound();
void spawnItems();  // five pick-ups, then three horns
void randomItemPosition(float& x, float& y);
void spawnPickup();
void spawnHorn();
