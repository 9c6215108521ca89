#pragma once
// A static model placed in a level, with its own blending, culling, alpha test and
// depth writes, and an optional tint of all its materials. Settings (section
// "ClumpElement", after the element's block):
//   "alpha clip" 0-255      draws only pixels of at least that alpha (0: no test)
//   "z-write" bool          off: the model writes no depth
//   "override blend mode"   with "Blend Src" and "Blend Dest", each the index 0-10 of
//                           [Zero][One][Source Color][Inv. Source Color][Source Alpha]
//                           [Inv. Source Alpha][Dest Alpha][Inv. Dest Alpha][Dest Color]
//                           [Inv. Dest Color][Source Alpha Sat.] (held as the blend
//                           function, the index + 1); outside 0-10 keeps the value
//   "cull mode" 0-3         Default (the state as it is), Backface, Frontface, None
//   "modify color", "color" tints every material (see Tint)
//   "clump"                 the model's own settings (files, placement, scale)
//   then the element actions (ElementAction.h).
// Drawing and the update happen only in display range; every render state changed for
// the draw is back as it was afterwards. A ClumpElement does not follow a parent.
//
// Tint: each material's colour bytes are the colour's channels x 255 turned one channel
// on: red from the colour's alpha, green from its red, blue from its green, alpha from
// its blue (so (1, 0, 0, 1) gives 255, 255, 0, 0); the geometry is flagged to modulate by
// the material colour.
#include "core/Color.h"
#include "elements/ModelElement.h"

#include <memory>

class ClumpElement : public ModelElement {
public:
    static constexpr int kCullDefault = 0;
    static constexpr int kCullBackface = 1;
    static constexpr int kCullFrontface = 2;
    static constexpr int kCullNone = 3;

    ClumpElement();
    ~ClumpElement() override;
    const char* GetClassName() const override { return "ClumpElement"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override;
    void Update(float dt) override;
    Clump& GetModel() override { return *clump; }

    bool zWrite = true;
    bool overrideBlendMode = false;
    int blendSource;      // blend function 1-11
    int blendDestination; // blend function 1-11
    int cullMode = kCullDefault;
    bool modifyColor = false;
    Color color = Color::FromRGBA(1, 1, 1, 1);

private:
    void Tint();
    std::unique_ptr<Clump> clump;
};

// Shared with the billboards: the blend setting of `key` in its index form, and the
// combobox it shows.
void SerializeBlendFunction(Serializer& serializer, const char* key, int& blendFunction);
