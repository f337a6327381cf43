// Contact tests between the player, the antimatter and the mirrors. Each gives 1 or 0.
#pragma once
#include "platform/vector.h"

int CirclesOverlap(const platform::TVector& a, int ra, const platform::TVector& b, int rb);
// Segment (x1, y1)-(x2, y2) against segment (x3, y3)-(x4, y4).
int LinesIntersect(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
// Segment from (x, y) with extent (dx, dy) against the circle of radius r around (cx, cy).
int LineIntersectsCircle(float x, float y, float dx, float dy, float cx, float cy, float r);
