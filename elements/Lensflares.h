#pragma once
// A light in the scene (the sun) that throws a row of flares across the view: while the
// light is in front of the camera, each entry draws its texture as a screen sprite on
// the line from the light through the centre of the view ("Distance" 0 on the light, 1
// on the centre, 2 mirrored beyond it), moved sideways by "Offset". The flares fade as
// the light leaves the centre (at most half their colour's alpha, gone 0.5 of the view
// from it), may turn with the line ("Do Rotate") and may grow towards the centre ("Do
// Scale": the size over the light's distance from the centre, never below 0.05 of the
// view, so a light on the centre does not blow a flare up without bound). Nothing tests
// whether the scene hides the light.
//
// The element's position is the light's ("Light Position"). "count" sets the number of
// entries (0 .. kMaxEntries; outside that it is read clamped, with a warning): a new
// entry has size 10, white, blend source alpha / one. An entry's texture is looked up
// by its file name when the settings are read (a name that finds none is logged); an
// entry without one draws nothing.
#include "core/Color.h"
#include "elements/GameElement.h"

#include <string>
#include <vector>

class Texture;

class Lensflares : public GameElement {
public:
    static constexpr int kMaxEntries = 64;

    struct Entry {
        float distance = 0.0f; // share of the way from the light to the view's centre
        float size = 10.0f;    // pixels
        float offset = 0.0f;   // share of the view, sideways from the line
        float rotation = 0.0f; // radians
        bool doRotate = false;
        bool doScale = false;
        Color colour = Color::FromRGBA(1.0f, 1.0f, 1.0f, 1.0f);
        int blendSource;
        int blendDestination;
        std::string textureName;
        Texture* texture = nullptr; // the texture manager's
        Entry();
    };

    // One flare as drawn: centre and side in pixels, the angle about its centre in
    // radians and its faded colour.
    struct Sprite {
        float x = 0.0f, y = 0.0f, size = 0.0f, angle = 0.0f;
        Color colour;
    };

    const char* GetClassName() const override { return "Lensflares"; }
    // Section "Lensflares": the GameElement part, "Light Position", "count", then per
    // entry "Texture", "Distance", "Size", "Offset", "Rotation", "Do Rotate", "Do
    // Scale", "Color", "Blend Src", "Blend Dest".
    void Serialize(Serializer& serializer, const char* name) override;
    // Within the display range and with the light in front of the current camera, every
    // entry with a texture as its sprite, in the entry's blend, over the scene (no depth
    // test or write, no fog).
    void Render() override;

    // The entry's sprite for a light at view fractions (x, y) on a view of width x
    // height pixels.
    static Sprite Place(const Entry& entry, float x, float y, float width, float height);

    std::vector<Entry> entries;
};
