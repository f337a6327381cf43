// The horn: an item that loops the horn sound from its place on the field.
#pragma once
#include <memory>

#include "hornrush/items.h"

class u : public ga {
public:
    unsigned aa = 0;  // OpenAL source; 0 = none
    float s = 0.0f;   // x velocity, pixels per frame
    float w = 0.0f;   // y velocity, pixels per frame
    float ad = 1.0f;
    int sf = 0;       // 1 once the player came nearer than 20 pixels

    // Use New or f: a horn belongs to itemList from its construction on.
    u() = default;
    ~u() override;  // releases the source like ca
    u(const u&) = delete;
    u& operator=(const u&) = delete;

    // Constructs a horn, appends it to itemList and, with sound on, gives it a looping source.
    static std::shared_ptr<u> New();
    // New, then oi, si and xc: the horn sounds from here on.
    static std::shared_ptr<u> f(float x, float y, float vx, float vy);
    // Pitch of every horn in itemList.
    static int yc(float pitch);
    // Empties itemList; the game itself never calls it.
    static int sk();
    // Draws every horn of itemList with the offset; the game itself never calls it.
    static int tk(float x, float y);

    int h(float x, float y) override;
    int kb() override;
    int ca() override;

    int oi(float x, float y);    // position
    int si(float vx, float vy);  // velocity
    int ri(float pitch);
    int xc();                    // play
};
