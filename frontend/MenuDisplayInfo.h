#pragma once
// How the front end's showroom riders stand and how its track-selection map is laid out.
//
// CharacterDisplayInfo: where one rider stands in the showroom, seen by the rider
// display; ten exist from start-up, the first six tuned by the level's settings file of
// the menus ("Menu Display Rider 1" to "6" in the cast "level"), saved as the section
// "Display Info" with "idle position", "idle rotation", "view X", "view Y" (the view
// window) and "light rotation" (the showroom's directional light), in this order.
//
// TrackSelectionDisplayInfo: the front end's track-selection map is laid out: one settings object, tuned by the
// level's settings file of the menus ("Track Selection Display" in the cast "level"),
// saved as the section "Display Info" with, in this order:
// - "Main Parameters": the camera's basic and end offsets and the thresholds between
//   which it moves;
// - "Track Positions": where each of the eight locations stands on the map;
// - "Scroll Settings" and "Reticle Settings": how the map scrolls and the reticle turns
//   and grows;
// - "Map Navigation": per location ("Track %d Movement") the location reached by "Up",
//   "Down", "Left" and "Right" (0: none);
// - "Routes": per route ("Route %d Course") its "Origin" and "Destination" locations.
// Each inner section passes the object's name through. A value the file does not give
// keeps its default.
#include "core/Vector.h"
#include "core/Object.h"
#include "core/Quaternion.h"

class CharacterDisplayInfo : public Object {
public:
    static constexpr int kCount = 10;
    // The riders the menus show and register.
    static constexpr int kMenuRiders = 6;

    // One of the ten (0 to 9); null outside.
    static CharacterDisplayInfo* Get(int index);

    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "CharacterDisplayInfo"; }

    Vector3 idlePosition = {0.0f, 1.5f, -1.8f};
    Quaternion idleRotation;
    float viewX = 0.2f;
    float viewY = 0.17f;
    Quaternion lightRotation;
};

class TrackSelectionDisplayInfo : public Object {
public:
    static constexpr int kLocations = 8;
    static constexpr int kRoutes = 13;
    enum Direction { kUp = 0, kDown = 1, kLeft = 2, kRight = 3, kDirections = 4 };

    // The one object of the game.
    static TrackSelectionDisplayInfo* Instance();

    void Serialize(Serializer& serializer, const char* name) override;
    const char* GetClassName() const override { return "TrackSelectionDisplayInfo"; }

    // The location (1 to 8) reached from `location` in that direction; 0 for none, for a
    // location outside 1 to 8 and for a value outside 1 to 8 in the file.
    int GetNeighbour(int location, Direction direction) const;

    Vector3 cameraBasicOffset = {0.5f, 0.3f, -1.0f};
    Vector3 cameraEndOffset = {2.105f, 1.37f, -1.0f};
    Vector3 minimumThreshold = {0.0f, 0.0f, 0.0f};
    Vector3 maximumThreshold = {1.0f, 1.0f, 1.0f};
    Vector3 trackPositions[kLocations] = {};
    float minimumStepsize = 0.03f;
    float maximumStepsize = 1.0f;
    float minimumStepsizeDistance = 0.1f;
    float maximumStepsizeDistance = 0.7f;
    float rotationBasicSpeed = 0.5f;
    float rotationSpeedAddition = 5.0f;
    float scalationBasicSize = 1.3f;
    float scalationSizeAddition = 10.0f;
    float swappingSpeed = 0.005f;
    int movement[kLocations][kDirections] = {};
    int routeOrigin[kRoutes] = {};
    int routeDestination[kRoutes] = {};
};
