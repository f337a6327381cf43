// A point or offset of two Floats.
#pragma once

namespace platform {

struct TVector {
    float X = 0;
    float Y = 0;
    TVector& Init(float x, float y) {
        X = x;
        Y = y;
        return *this;
    }
};

}  // namespace platform
