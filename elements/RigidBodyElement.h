#pragma once
// A loose physics item placed in the level (boxes, barrels, signs, trash bags, cones):
// a model the physics world moves once a bike hits it, back at its start placement on
// the level's reset.
//
// The item table "<CP>\Items\items.txt", read by Init when a level loads and freed by
// Shutdown: one item a line, "name file mass item-type shape ...", the shape "sphere
// <radius>", "box <x> <y> <z>" or "hull" (its shape from "<CP>\items\physics\<file>.xml").
// A line starting with "#" and a line of three words or fewer are skipped. A damaged
// line (no shape word, an unknown one, a missing radius or box size) logs an error
// naming the file, the line and the reason and still takes its place in the table, so
// later items keep their indices; its item has a model and no body. An element names
// its item by index ("type"); -1 is none.
//
// Sharing: the elements of one item share its model ("<PP>\items\objects\<file>.dff",
// each element drawing a clone) and its hull shape, each counted per element; the last
// element of an item frees them. The model count and the shape count rise and fall
// together.
//
// The body carries kPropertyDynamicElement = item type + 1 (the bike's collision plays
// the item's sound from it). A hull item without its shape file has no body: it draws
// its model at its start placement, with one warning per item naming the file.
//
// Messages (ignored while the type is -1): kMessageReset puts the item back at its
// start placement, at rest; kMessageTakeStartPlacement makes where it lies now its
// start placement first; kMessageWakeBody wakes the body.
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "elements/GameElement.h"

#include <memory>
#include <string>
#include <vector>

class Clump;
class RigidBody;
namespace kit::phys {
class Shape;
}

class RigidBodyElement : public GameElement {
public:
    static constexpr const char* kItemFile = "<CP>\\Items\\items.txt";
    static constexpr int kNoType = -1;
    enum ShapeKind { kNoShape = -1, kSphere = 0, kBox = 1, kHull = 2 };
    // The radius of the sphere tested against the camera's frustum.
    static constexpr float kCullRadius = 1.0f;

    struct Item {
        std::string name;
        std::string file; // the model's base name
        float mass = 0.0f;
        int itemType = 0;
        int shape = kNoShape; // kNoShape: a damaged line, no body
        float radius = 0.0f;
        Vector3 boxSize;
    };

    // The table's line `number` of `file` into `item`; false for a comment or a line
    // of three words or fewer. A damaged line logs its error and gives an item
    // without a shape.
    static bool ParseItemLine(const std::string& line, const char* file, int number, Item& item);
    static void Init();
    static void Shutdown();
    static const std::vector<Item>& GetItems();
    // How many elements hold item `type`'s model and its shape (0 outside the table).
    static int GetModelCount(int type);
    static int GetShapeCount(int type);
    static bool HasSharedModel(int type);
    static kit::phys::Shape* GetSharedShape(int type);

    RigidBodyElement();
    ~RigidBodyElement() override;
    RigidBodyElement(const RigidBodyElement&) = delete;
    RigidBodyElement& operator=(const RigidBodyElement&) = delete;

    const char* GetClassName() const override { return "RigidBodyElement"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void SetPosition(const Vector3& newPosition) override;
    void SetRotation(const Quaternion& newRotation) override;
    void Render() override;
    void Update(float dt) override;
    void ResetStatus() override;
    intptr_t OnMessage(int messageId, void* data) override;

    // Gives the element item `newType` (its model and body), as the settings read does.
    void SetType(int newType);
    int GetType() const { return type; }
    RigidBody* GetBody() const { return body.get(); }
    Clump* GetModel() const { return clump.get(); }
    const Vector3& GetStartPosition() const { return startPosition; }
    const Quaternion& GetStartRotation() const { return startRotation; }

private:
    void Create();
    void Destroy();
    void CreateModel(const Item& item);
    void CreateBody(const Item& item);
    void DestroyBody();
    void DestroyModel();
    void PlaceAtRest(const Vector3& at, const Quaternion& turn);

    Vector3 startPosition;
    Quaternion startRotation;
    int type = kNoType;
    std::unique_ptr<Clump> clump;
    std::unique_ptr<RigidBody> body;
};
