#pragma once
// The owner of the level's traffic routes and vehicles, a settings object ("Traffic
// Manager" in cast "traffic") that rebuilds the traffic on "recreate traffic".
// Stand-in until the elements land: there are no vehicles yet; it keeps the routes
// handed to it (pointers, never dereferenced) and counts the rebuilds asked of it.
#include "core/MessageListener.h"
#include "core/Object.h"
#include "core/Singleton.h"

#include <vector>

class DirectionalLight;
class GameElement;

class TrafficManager : public Singleton<TrafficManager>, public Object, public MessageListener {
public:
    const char* GetClassName() const override { return "TrafficManager"; }
    void Serialize(Serializer& serializer, const char* name) override;
    intptr_t OnMessage(int messageId, void* data) override;

    // Registers with the message server (message ids live from one state's Init to
    // its Exit); Exit drops the registration and the tables.
    void Init();
    void Update(float) {}
    void Render() {}
    void Exit();
    // A route joins once (and leaves) with a rebuild of the traffic; one already in
    // (or not in) the list changes nothing.
    void AddRoute(GameElement* route);
    void RemoveRoute(GameElement* route);
    bool HasRoute(const GameElement* route) const;
    void SetDirectionalLight(DirectionalLight* light) { directionalLight = light; }

    int recreateCount = 0;
    int routeRebuildCount = 0;                    // asked by AddRoute and RemoveRoute
    std::vector<GameElement*> routes;             // not owned
    DirectionalLight* directionalLight = nullptr; // not owned

private:
    int recreateTrafficId = -1;
};
