/*
 * Ties the traffic kinds' set-up to a level's run and counts the requests to rebuild the traffic.
 * Init fetches the message id before registering, so OnMessage has it to compare with.
 */
#include "elements/TrafficManager.h"

#include "core/MessageNames.h"
#include "core/MessageServer.h"
#include "core/Serializer.h"
#include "elements/TrafficVehicle.h"

void TrafficManager::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("TrafficManager", name);
    serializer.EndSection();
}

void TrafficManager::Init() {
    recreateTrafficId = messages::kRecreateTraffic.Id();
    Register();
    recreateCount = 0;
    TrafficVehicle::InitKinds();
}

void TrafficManager::Exit() {
    TrafficVehicle::ShutdownKinds();
    // Zeroing the id keeps a second Exit from unregistering again.
    if (listenerId > 0) {
        MessageServer::Instance()->UnregisterListener(this);
        listenerId = 0;
    }
    recreateTrafficId = -1;
    directionalLight = nullptr;
}

intptr_t TrafficManager::OnMessage(int messageId, void*) {
    if (messageId == recreateTrafficId && recreateTrafficId >= 0) {
        ++recreateCount;
    }
    return 0;
}
