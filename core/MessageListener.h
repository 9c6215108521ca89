#pragma once
// Anything that receives messages from the MessageServer: game elements, bikes, riders,
// menus and the game states. A message is an id and an untyped data pointer whose meaning
// its sender and receivers agree on; the result is pointer-sized, 0 meaning not handled.
#include <cstdint>

class MessageListener {
public:
    virtual ~MessageListener() = default;

    virtual intptr_t OnMessage(int messageId, void* data) = 0;

    // Registers with the server and keeps the id it hands out.
    int Register(int argument = 0);

    int listenerId = 0;
};
