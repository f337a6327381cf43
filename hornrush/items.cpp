/*
 * The clock, light, shoes and wind pickups. Each kb unlocks its achievement, changes a shared game
 * value and then leaves itemList through ca, which finds the item by its address. The clock halves
 * timeScale for 4000 ms, the light triples lightFactor for 10000 ms, the shoes raise playerSpeed
 * by a tenth, and the wind sets windActive for 700 ms. The end times go through msAfter so they
 * stay right across the clock's wrap.
 */
#include "hornrush/items.h"

#include <memory>

#include "hornrush/achievements.h"
#include "hornrush/clocktime.h"
#include "hornrush/horn.h"
#include "hornrush/light.h"
#include "hornrush/state.h"
#include "platform/clock.h"
#include "platform/image.h"

int ga::ca() {
    removeFromItemList(this);
    return 0;
}

void removeFromItemList(const ga* item) {
    for (const auto& entry : itemList) {
        if (entry.get() == item) {
            std::shared_ptr<ga> keep = entry;  // Remove may drop the list's last owner
            itemList.Remove(keep);
            return;
        }
    }
}

int cg::h(float x, float y) {
    platform::DrawImage(clockImage, b + x, a + y, 0);
    return 0;
}

int cg::kb() {
    c::g(6);
    if (timeScale < 1.0f) c::g(7);  // another clock still works
    timeScale = timeScale * 0.5f;
    clockUntil = msAfter(platform::Millisecs(), 4000);
    // Horn pitch is twice the new scale, so 1 after the first clock and 0.5 after a second.
    u::yc(timeScale * 2.0f);
    return ca();
}

int dg::h(float x, float y) {
    platform::DrawImage(lightImage, b + x, a + y, 0);
    return 0;
}

int dg::kb() {
    c::g(9);
    if (lightFactor > 1.0f) c::g(10);  // another light still works
    lightFactor = static_cast<float>(lightFactor * 3.0);
    lightUntil = msAfter(platform::Millisecs(), 10000);
    updateLightRadius();
    ca();
    if (itemList.IsEmpty()) c::g(11);
    return 0;
}

int eg::h(float x, float y) {
    platform::DrawImage(shoesImage, b + x, a + y, 0);
    return 0;
}

int eg::kb() {
    c::g(12);
    if (playerSpeed > 1.201) c::g(13);  // raised before in this round
    playerSpeed = static_cast<float>(playerSpeed * 1.1);
    return ca();
}

int fg::h(float x, float y) {
    platform::DrawImage(windImage, b + x, a + y, 0);
    return 0;
}

int fg::kb() {
    c::g(15);
    if (hornsCollected == 0) c::g(17);
    windActive = 1;
    windUntil = msAfter(platform::Millisecs(), 700);
    return ca();
}
