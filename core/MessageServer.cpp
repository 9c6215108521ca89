/*
 * Hands out message and listener ids and delivers messages by calling the listeners directly,
 * before the send returns. A broadcast walks the listener list by index while receivers may change
 * it, so removal during a walk only nulls the slot, and Compact closes the gaps once walkDepth is
 * back at 0. Init and Shutdown empty the tables but leave the id counters alone, so an id from an
 * earlier run is not given out again.
 */
#include "core/MessageServer.h"

#include "core/Debug.h"

#include <algorithm>

bool MessageServer::Init() {
    messageIds.clear();
    listenerIds.clear();
    listeners.clear();
    // walkDepth is not reset here or in Shutdown: a receiver may call either during a broadcast,
    // and that walk still has to count itself out.
    holesLeft = false;
    running = true;
    ++run;
    return true;
}

bool MessageServer::Shutdown() {
    messageIds.clear();
    listenerIds.clear();
    listeners.clear();
    holesLeft = false;
    running = false;
    return true;
}

void MessageServer::CheckRunning(const char* operation) const {
    if (!running) {
        DebugError("MessageServer::%s - called while the server is shut down\n", operation);
    }
}

int MessageServer::GetMessageId(const std::string& name) {
    CheckRunning("GetMessageId");
    // The counter moves on only for a new name: the first gets 4096, the second 4097, and asking
    // for the first again still gives 4096.
    auto [entry, added] = messageIds.try_emplace(name, nextMessageId);
    if (added) {
        ++nextMessageId;
    }
    return entry->second;
}

bool MessageServer::GetMessageName(int messageId, std::string& name) {
    CheckRunning("GetMessageName");
    return FindMessageName(messageId, name);
}

bool MessageServer::FindMessageName(int messageId, std::string& name) const {
    for (const auto& [text, id] : messageIds) {
        if (id == messageId) {
            name = text;
            return true;
        }
    }
    name = "<unknown message>";
    return false;
}

int MessageServer::RegisterListener(MessageListener* listener, int) {
    CheckRunning("RegisterListener");
    int id = nextListenerId++;
    listeners.push_back(listener);
    listenerIds[listener] = id;
    return id;
}

bool MessageServer::UnregisterListener(MessageListener* listener, int) {
    CheckRunning("UnregisterListener");
    bool found = false;
    for (MessageListener*& slot : listeners) {
        // The null test keeps a null argument from matching the holes that earlier removals left.
        if (slot == listener && listener) {
            slot = nullptr;
            found = true;
        }
    }
    if (!found) {
        DebugError("MessageServer::UnregisterListener - listener not found\n");
    } else {
        holesLeft = true;
        // Erasing during a walk would shift later listeners down one index, and the walk would
        // skip one of them.
        if (walkDepth == 0) {
            Compact();
        }
    }
    if (listenerIds.erase(listener) == 0) {
        DebugError("MessageServer::UnregisterListener - listener id not found\n");
    }
    return true;
}

void MessageServer::Compact() {
    listeners.erase(std::remove(listeners.begin(), listeners.end(), nullptr), listeners.end());
    holesLeft = false;
}

int MessageServer::SendMessage(int target, int messageId, void* data) {
    CheckRunning("SendMessage");
    std::string name;
    FindMessageName(messageId, name);
    DebugTrace("MessageServer::SendMessage %s\n", name.c_str());

    // By index over the live list, re-reading its length at every step: appended
    // listeners are reached; removed ones leave a null slot until the outermost walk ends.
    ++walkDepth;
    for (size_t i = 0; i < listeners.size(); ++i) {
        MessageListener* listener = listeners[i];
        if (listener && (target == 0 || listener->listenerId == target)) {
            listener->OnMessage(messageId, data);
        }
    }
    // Only the outermost broadcast compacts; a nested one returns into a loop that still holds an
    // index into the list.
    if (--walkDepth == 0 && holesLeft) {
        Compact();
    }
    return 0;
}

// Uses none of the tables, so it also works while the server is shut down.
intptr_t MessageServer::SendMessageTo(MessageListener* listener, int messageId, void* data) {
    return listener ? listener->OnMessage(messageId, data) : 0;
}

std::vector<MessageListener*> MessageServer::GetListeners() const {
    std::vector<MessageListener*> live;
    for (MessageListener* listener : listeners) {
        if (listener) {
            live.push_back(listener);
        }
    }
    return live;
}
