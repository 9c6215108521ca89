/*
 * Registers a listener and stores its id, which targeted broadcasts compare.
 */
#include "core/MessageListener.h"

#include "core/MessageServer.h"

int MessageListener::Register(int argument) {
    listenerId = MessageServer::Instance()->RegisterListener(this, argument);
    return listenerId;
}
