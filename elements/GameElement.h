#pragma once
// The base of every object placed in a level: a render object that also listens to
// messages, with an enabled/visible status kept twice (as configured in the settings
// and as in force at run time), a group, a priority and a display distance. Elements
// are made by class name through GameElementRegistry and read their values from the
// level's settings files.
//
// Placement. An element that takes its placement from a model frame records it as its
// world transform (hasWorldTransform); the others are where their own position and
// rotation say. A parented element follows the element named by "parent name": its
// world position is the parent's world position plus the parent's rotation applied to
// its own position, its rotation the parent's times its own. The parent is asked of the
// current game state by the message "find game element" and kept until the settings
// are read again or the state forgets it (deletion). A name that finds nothing is
// looked up again at every use, so a parent made later is found; the error line is
// written once per element until the parent is found or the settings are read again.
// A parent updated later in the frame than its child is one frame behind.
//
// Display range. Beyond its display distance from the camera (0: the game settings'
// "Game element display distance") an element skips its work; with more than one
// player every element is in range.
#include "core/MessageListener.h"
#include "core/MessageServer.h"
#include "core/RenderObject.h"

#include <string>

class GameElement : public RenderObject, public MessageListener {
public:
    // Fixed message numbers answered by elements (the data is the message's argument).
    static constexpr int kMessageReset = 256;
    static constexpr int kMessageEnableGroup = kMessageGroupEnable; // data: a decimal group
    static constexpr int kMessageTakeStartPlacement = 258;
    static constexpr int kMessageWakeBody = 259;

    static constexpr int kEnabled = 1;
    static constexpr int kVisible = 2;

    // Priorities, the settings' "priority".
    static constexpr int kPriorityLow = 0;
    static constexpr int kPriorityMed = 1;
    static constexpr int kPriorityHigh = 2;

    GameElement() = default;
    const char* GetClassName() const override { return "GameElement"; }

    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override {}
    void Update(float) override {}
    virtual void ResetStatus() { statusFlags = configuredStatus; }
    // The recorded world transform when there is one, else the own placement.
    virtual Vector3 GetWorldPosition();
    virtual Quaternion GetWorldRotation();
    // The parent's world placement; the origin and the identity without a parent.
    virtual Vector3 GetParentPosition();
    virtual Quaternion GetParentRotation();
    virtual bool IsInDisplayRange();
    // The run-time status alone (section "GameElement", "statusFlags").
    virtual void SerializeState(Serializer& serializer, const char* name);
    intptr_t OnMessage(int messageId, void* data) override;

    int configuredStatus = kEnabled | kVisible;
    int statusFlags = kEnabled | kVisible;
    int group = 0;
    int priority = kPriorityHigh;
    int displayDistance = 0; // metres; 0: the game settings' distance
    bool hasWorldTransform = false;
    Vector3 worldPosition;
    Quaternion worldRotation;
    bool isParented = false;
    std::string parentName;
    GameElement* cachedParent = nullptr; // not owned

protected:
    // The parent, looked up when not known yet; null when it is not found.
    GameElement* FindParent();
    // Own placement carried by the parent: where a parented element stands this frame.
    Vector3 ParentedPosition();
    Quaternion ParentedRotation();
    // Records the world transform.
    void SetWorldTransform(const Vector3& newPosition, const Quaternion& newRotation);

private:
    bool missingParentReported = false;
};
