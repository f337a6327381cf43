// The water that grows from the bottom-right corner.
#pragma once

void addWater(float delta);  // changes waterLevel and rebuilds waterOutline
void drawWater();
int isInWater(float x, float y);  // 1 strictly inside the outline, else 0
