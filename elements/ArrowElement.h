#pragma once
// An obstacle guide board: an arrow model pointing left, right or both ways whose
// arrow texture flashes by jumping half its width twice a second. Settings (section
// "ArrowElement", after the element's block): "position", "rotation", "type" (0 left,
// 1 right, 2 both; another loads no model and draws nothing, warned). Each read loads
// the model of the type (kModelFiles, textures from "<PP>\items\<TP>") and gives its
// textured materials one shared UV transform. Within the display range the model
// stands at the element's placement and is drawn with an alpha test at kAlphaRef; the
// texture is at 0 for the first half of every second of total time, at half its
// width for the second half.
#include "elements/GameElement.h"

#include <memory>

namespace kit::gfx {
class UVTransform;
}
class Clump;

class ArrowElement : public GameElement {
public:
    enum Type { kLeft = 0, kRight = 1, kBoth = 2, kTypeCount = 3 };
    static constexpr const char* kModelFiles[kTypeCount] = {"<PP>\\items\\objects\\obstacleguide_left.dff",
                                                            "<PP>\\items\\objects\\obstacleguide_right.dff",
                                                            "<PP>\\items\\objects\\obstacleguide.dff"};
    static constexpr const char* kTextureFolder = "<PP>\\items\\<TP>";
    static constexpr int kLoadFlags = 2;
    static constexpr int kAlphaRef = 20;
    static constexpr float kJump = 0.5f; // of the texture's width

    ArrowElement();
    ~ArrowElement() override;
    const char* GetClassName() const override { return "ArrowElement"; }
    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override;
    void Update(float dt) override;

    // The texture's offset at `totalTime` seconds: 0 or kJump.
    static float TextureOffset(float totalTime);

    Clump* GetClump() const { return clump.get(); }
    const kit::gfx::UVTransform* GetUVTransform() const { return uvTransform; }

    int type = kLeft;

private:
    void Unload();
    void Load();

    std::unique_ptr<Clump> clump;
    kit::gfx::UVTransform* uvTransform = nullptr; // owned, shared by the textured materials
};
