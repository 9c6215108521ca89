#pragma once
// The base of every object placed in a level: a render object that also listens to
// messages, with an enabled/visible status kept twice (as configured in the settings
// and as in force at run time), a group, a priority and a display distance. Elements
// are made by class name through GameElementRegistry and read their values from the
// level's settings files. The parent lookup and the display range come with the
// elements; this is a stand-in until the elements land.
#include "core/MessageListener.h"
#include "core/RenderObject.h"

#include <string>

class GameElement : public RenderObject, public MessageListener {
public:
    // Fixed message numbers answered by elements.
    static constexpr int kMessageReset = 256;
    static constexpr int kMessageEnableGroup = 257;

    static constexpr int kEnabled = 1;
    static constexpr int kVisible = 2;

    GameElement() = default;
    const char* GetClassName() const override { return "GameElement"; }

    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override {}
    void Update(float) override {}
    virtual void ResetStatus() { statusFlags = configuredStatus; }
    intptr_t OnMessage(int messageId, void* data) override;

    int configuredStatus = kEnabled | kVisible;
    int statusFlags = kEnabled | kVisible;
    int group = 0;
    int priority = 2; // 0 Low, 1 Med, 2 High
    int displayDistance = 0;
    bool isParented = false;
    std::string parentName;
    GameElement* cachedParent = nullptr; // not owned
};
