// Scene objects: scripted obstacles made of 32-pixel mirror segments and decorating sprites.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mirrorpuzzle/idlist.h"
#include "platform/image.h"
#include "platform/vector.h"

struct lua_State;

class TSegment {
public:
    int ID = 0;
    platform::TVector P1;  // derived from MP and Rotation
    platform::TVector P2;
    std::shared_ptr<platform::TVector> MP;
    float Rotation = 0;

    void Init(int id, std::shared_ptr<platform::TVector> pos, float rot);
    void ChangePosRot(std::shared_ptr<platform::TVector> pos, float rot);
    void Render();
    void RenderShadow();
    void UpdateLineCoordinates();
};

class TSprite {
public:
    int ID = 0;
    std::shared_ptr<platform::TVector> Position;
    float Rotation = 0;
    platform::Image Img;  // may be null when the script's image could not be made

    void Init(int id, platform::Image img, std::shared_ptr<platform::TVector> pos, float rot);
    void ChangePosRot(std::shared_ptr<platform::TVector> pos, float rot);
    void Render();
};

class TObject {
public:
    int ID = 0;  // in a map's list, changed only through the list's SetID
    std::string Name;  // the kind: names mirrors\<kind>.lua, <kind>_init and <kind>_update
    IDList<TSegment> SegmentList;
    IDList<TSprite> SpriteList;
    std::vector<int> Tags;
    uint8_t UpdateFlag = 0;
    uint8_t Visible = 1;

    void Update();
    void UpdateTags(lua_State* L);  // from arguments 2.. of the running script function
    void Render();
};

// What the kind's functions are called with: the object's ID, then its tags in order.
std::vector<int> ScriptArguments(const TObject& object);
