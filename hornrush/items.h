// Things that lie on the field: the item base and the four pick-ups.
#pragma once

// Every item of the field; itemList owns them (shared_ptr).
class ga {
public:
    float b = 0.0f;  // x in window pixels
    float a = 0.0f;  // y in window pixels

    virtual ~ga() = default;
    virtual int h(float x, float y) = 0;  // draw at the position plus the offset
    virtual int kb() { return 0; }        // collect
    virtual int ca();                     // remove from the field: from itemList
};

// Removes this item from itemList; nothing happens when it is not there. The item stays
// alive until the call returns even when the list held its last owner.
void removeFromItemList(const ga* item);

// Clock: slows time.
class cg : public ga {
public:
    int h(float x, float y) override;
    int kb() override;
};

// Light: more light.
class dg : public ga {
public:
    int h(float x, float y) override;
    int kb() override;
};

// Shoes: faster walking.
class eg : public ga {
public:
    int h(float x, float y) override;
    int kb() override;
};

// Wind: pushes the water back.
class fg : public ga {
public:
    int h(float x, float y) override;
    int kb() override;
};
