/*
 * Holds the menus' display settings in function-local statics, built on first use and handed out
 * by pointer, so callers share and can change the same values. The Serialize methods pass each
 * field to the serializer under a fixed key inside nested sections. Numbers go through them
 * unchecked, so GetNeighbour tests the movement table's values when it reads them.
 */
#include "frontend/MenuDisplayInfo.h"

#include "core/Serializer.h"
#include "core/StringUtil.h"

namespace {

// Indexed by the Direction enum, as are the columns of `movement`, so the order here must stay
// that of kUp, kDown, kLeft, kRight.
constexpr const char* kDirectionKeys[TrackSelectionDisplayInfo::kDirections] = {"Up", "Down", "Left", "Right"};

} // namespace

CharacterDisplayInfo* CharacterDisplayInfo::Get(int index) {
    static CharacterDisplayInfo infos[kCount];
    // The test runs before the address is taken, so -1 and 10 give null; callers with an unchecked
    // index must test the result.
    return index >= 0 && index < kCount ? &infos[index] : nullptr;
}

void CharacterDisplayInfo::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Display Info", name);
    s.SerializeVector3("idle position", idlePosition);
    s.SerializeQuaternion("idle rotation", idleRotation);
    s.SerializeFloat("view X", viewX);
    s.SerializeFloat("view Y", viewY);
    s.SerializeQuaternion("light rotation", lightRotation);
    s.EndSection();
}

TrackSelectionDisplayInfo* TrackSelectionDisplayInfo::Instance() {
    static TrackSelectionDisplayInfo info;
    return &info;
}

// Every BeginSection has its own EndSection, and the outer section stays open around the six inner
// ones. A missing or extra end would put the following values at the wrong depth.
void TrackSelectionDisplayInfo::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Display Info", name);
    s.BeginSection("Main Parameters", name);
    s.SerializeVector3("Camera Basic Offset (0,0,0)", cameraBasicOffset);
    s.SerializeVector3("Camera End Offset (1,1,1)", cameraEndOffset);
    s.SerializeVector3("Minimum Treshold", minimumThreshold);
    s.SerializeVector3("Maximum Treshold", maximumThreshold);
    s.EndSection();
    s.BeginSection("Track Positions", name);
    for (int location = 0; location < kLocations; ++location) {
        // Keys count from 1 and the array from 0: trackPositions[0] goes under "Track 1 Position".
        s.SerializeVector3(StringUtil::Format("Track %d Position", location + 1).c_str(), trackPositions[location]);
    }
    s.EndSection();
    s.BeginSection("Scroll Settings", name);
    s.SerializeFloat("Minimum Stepsize", minimumStepsize);
    s.SerializeFloat("Maximum Stepsize", maximumStepsize);
    s.SerializeFloat("Minimum Stepsize Distance", minimumStepsizeDistance);
    s.SerializeFloat("Maximum Stepsize Distance", maximumStepsizeDistance);
    s.EndSection();
    s.BeginSection("Reticle Settings", name);
    s.SerializeFloat("Rotation Basic Speed", rotationBasicSpeed);
    s.SerializeFloat("Rotation Speed Addition", rotationSpeedAddition);
    s.SerializeFloat("Scalation Basic Size", scalationBasicSize);
    s.SerializeFloat("Scalation Size Addition", scalationSizeAddition);
    s.SerializeFloat("Swapping Speed (Vudiruro)", swappingSpeed);
    s.EndSection();
    s.BeginSection("Map Navigation", name);
    for (int location = 0; location < kLocations; ++location) {
        s.BeginSection(StringUtil::Format("Track %d Movement", location + 1).c_str(), name);
        for (int direction = 0; direction < kDirections; ++direction) {
            // The enclosing section tells the tracks apart, since the four direction keys repeat
            // for each. movement[2][1] is "Down" inside "Track 3 Movement".
            s.SerializeInt(kDirectionKeys[direction], movement[location][direction]);
        }
        s.EndSection();
    }
    s.EndSection();
    s.BeginSection("Routes", name);
    for (int route = 0; route < kRoutes; ++route) {
        s.BeginSection(StringUtil::Format("Route %d Course", route + 1).c_str(), name);
        // Origin and destination hold location numbers counted from 1, not array indices, while
        // the route's own index is shifted by one only in its section name.
        s.SerializeInt("Origin", routeOrigin[route]);
        s.SerializeInt("Destination", routeDestination[route]);
        s.EndSection();
    }
    s.EndSection();
    s.EndSection();
}

int TrackSelectionDisplayInfo::GetNeighbour(int location, Direction direction) const {
    // kDirections is itself a value of the enum, so it is refused along with anything beyond it
    // before the table is indexed.
    if (location < 1 || location > kLocations || direction < 0 || direction >= kDirections) {
        return 0;
    }
    // Rows count from 0: location 3 with kLeft reads movement[2][2]. A stored 5 is returned as it
    // is, while a stored 9 or -1 becomes 0, so a nonzero result less one is a valid row.
    const int neighbour = movement[location - 1][direction];
    return neighbour >= 1 && neighbour <= kLocations ? neighbour : 0;
}
