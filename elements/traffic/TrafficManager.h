#pragma once
// The owner of the level's road traffic, a settings object ("Traffic Manager" in cast
// "traffic"): it knows the level's routes (TrafficRoute.h; not owned), holds the light
// layout of every vehicle kind and the driving tunables, builds the vehicles from the
// routes' scripts and drives them every frame.
//
// Life. Init at the level's start reads the vehicle kinds, makes the five vehicle
// infos and answers the riders' traffic zones (riders/TrafficZones.h); Exit at the
// level's end gives all of it back. "recreate traffic" (the level's load, a restart, a
// route the editor changed) deletes the vehicles and builds them again; RemoveRoute
// takes a route off and deletes every vehicle until the next "recreate traffic".
//
// Building (CreateTraffic), per route: its script's blank-separated tokens are read
// from the end backwards (forwards on a route driven backwards), cyclically: a letter
// 'A'.. names the kind of the next vehicle, a number the gap after it (else the
// route's "Distance between cars"). Vehicles stand every gap along the route from its
// start, each led by the one ahead of it, the route's vehicles a ring. A kind outside
// the kind table places no vehicle (one warning per route); a gap that is not a number
// above 0 ends the route (a warning naming route and token); a level holds at most
// kMaxVehicles (one warning). A game of more than one player has no traffic.
//
// Frame: Update runs its passes over all vehicles in order (speed control, advance,
// track place and box, wheel spin, the vehicle's update); Render draws each vehicle
// under the scene's lights tinted by the ground's shade at it, and puts the lights
// back.
#include "core/Color.h"
#include "core/MessageListener.h"
#include "core/Object.h"
#include "core/Singleton.h"
#include "core/Vector.h"
#include "riders/TrafficZones.h"

#include <memory>
#include <string>
#include <vector>

class GameElement;
class Light;
class TrafficRoute;
class TrafficVehicle;

// The light layout of a vehicle kind, in its model's space: one light of each pair at
// the position, the other mirrored in x.
struct VehicleInfo {
    std::string name;
    Vector3 frontLightPosition;
    float frontLightSize = 1.0f;
    Vector3 rearLightPosition;
    float rearLightSize = 1.0f;
    Vector3 brakeLightPosition;
    float brakeLightSize = 1.0f;
};

class TrafficManager : public Singleton<TrafficManager>,
                       public Object,
                       public MessageListener,
                       public TrafficZones {
public:
    static constexpr int kMaxVehicles = 128;
    // The width of a vehicle's box: 3 m of the route's mean road width (the widest
    // vehicle and a little room either side; the jack bike mode's 5 m), half the road
    // on a route without a width.
    static constexpr float kObstacleMetresWide = 3.0f;
    static constexpr float kJackObstacleMetres = 5.0f;
    static constexpr float kObstacleWidth = 0.5f;
    // Metres: where the first vehicle stands past the route's start, and the box's length.
    static constexpr float kStartOffset = 5.0f;
    static constexpr float kObstacleMetres = 10.0f;

    TrafficManager();
    ~TrafficManager() override;
    const char* GetClassName() const override { return "TrafficManager"; }
    void Serialize(Serializer& serializer, const char* name) override;
    // "recreate traffic" builds the traffic again.
    intptr_t OnMessage(int messageId, void* data) override;

    void Init();
    void Exit();
    void Update(float dt);
    void Render();
    // The bikes' ambient light and the directional light the vehicles are drawn under
    // (not owned; null: drawn as they are).
    void SetLights(Light* bikeAmbient, Light* directional);

    // A route joins once; one already in changes nothing (the vehicles come with the
    // next "recreate traffic"). Anything but a TrafficRoute is refused.
    void AddRoute(GameElement* route);
    // The route leaves and every vehicle is deleted until the next "recreate traffic".
    void RemoveRoute(GameElement* route);
    bool HasRoute(const GameElement* route) const;
    void CreateTraffic();
    void DeleteVehicles();

    // TrafficZones: some route covers the lap fraction.
    bool IsInTrafficZone(float lapFraction) const override;

    const std::vector<std::unique_ptr<TrafficVehicle>>& GetVehicles() const { return vehicles; }
    const std::vector<TrafficRoute*>& GetRoutes() const { return routes; }
    const VehicleInfo* GetVehicleInfo(int kind) const;

    // The benches' timing hook: called as Update starts (false) and as it ends (true).
    static inline void (*updateObserver)(bool done) = nullptr;

    float curvatureSlowdownMultiplier = 3.0f;
    float curvatureSlowdownLimit = 0.2f;
    float curvatureSlowdownLookAhead = 1.0f; // s
    float excessLengthOfAiObstacle = 10.0f;  // m
    std::vector<VehicleInfo> vehicleInfos;
    int variantCounter = 0;

private:
    // The colour variant of the next vehicle of the kind (counts those that have one).
    int NextVariant(int kind);
    void CreateRouteTraffic(TrafficRoute& route);
    void RenderVehicle(TrafficVehicle& vehicle, const Color& ambient);

    std::vector<std::unique_ptr<TrafficVehicle>> vehicles;
    std::vector<TrafficRoute*> routes; // not owned
    Light* bikeAmbientLight = nullptr; // not owned
    Light* directionalLight = nullptr; // not owned
    bool limitReported = false;
};
