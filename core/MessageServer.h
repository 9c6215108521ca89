#pragma once
// Message names, listeners and synchronous delivery. Each game state's Init starts the
// server and its Exit shuts it down; both empty the tables. The counters behind message
// ids and listener ids start at 4096 and only grow, so a name gets a new id in each game
// state and an id is valid only while that state runs. Ids below 4096 are fixed message
// ids (kMessageGroupEnable, kMessageContactAdded, kMessageContactRemoved).
//
// Delivery is re-entrant: a receiver may send, register and unregister from inside
// OnMessage. A broadcast reaches listeners appended during it, and never calls one that
// was unregistered before the walk got to it, nor passes over any other.
//
// Outside a game state (before the first Init, after Shutdown) every operation that uses
// the tables logs an error naming itself and works on the empty tables.
#include "core/MessageListener.h"
#include "core/Singleton.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

inline constexpr int kMessageGroupEnable = 257;
inline constexpr int kMessageContactAdded = 272;
inline constexpr int kMessageContactRemoved = 273;
inline constexpr int kFirstMessageId = 4096;
inline constexpr int kFirstListenerId = 4096;

class MessageServer : public Singleton<MessageServer> {
public:
    bool Init();
    bool Shutdown();
    bool IsRunning() const { return running; }
    // Counts the Init calls: a message id belongs to the run that gave it (MessageNames.h).
    unsigned GetRun() const { return run; }

    // The name's id; a new name gets the next id.
    int GetMessageId(const std::string& name);
    // The name of an id, or "<unknown message>" and false.
    bool GetMessageName(int messageId, std::string& name);

    // Appends the listener (a listener registered twice stands twice and keeps the later
    // id); the second argument is not used.
    int RegisterListener(MessageListener* listener, int argument = 0);
    // Removes every occurrence of the listener; always true.
    bool UnregisterListener(MessageListener* listener, int argument = 0);

    // To every listener in registration order when target is 0, otherwise to the
    // listeners whose listenerId is target. Results are ignored; returns 0.
    int SendMessage(int target, int messageId, void* data);
    // Straight to the listener (registered or not); its result.
    intptr_t SendMessageTo(MessageListener* listener, int messageId, void* data);

    // Listeners in registration order (for tests and the editor).
    std::vector<MessageListener*> GetListeners() const;

private:
    friend class Singleton<MessageServer>;
    MessageServer() = default;

    void CheckRunning(const char* operation) const;
    bool FindMessageName(int messageId, std::string& name) const;
    void Compact();

    std::map<std::string, int> messageIds;
    std::map<MessageListener*, int> listenerIds;
    std::vector<MessageListener*> listeners; // null: removed during a broadcast
    int nextMessageId = kFirstMessageId;
    int nextListenerId = kFirstListenerId;
    int walkDepth = 0;
    bool holesLeft = false;
    bool running = false;
    unsigned run = 0;
};
