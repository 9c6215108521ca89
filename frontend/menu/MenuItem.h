#pragma once
// The base of every item of a menu screen (Menu.h): a picture, a text, a model or a
// button, made by class name ("Menu" + the element's name) from MenuItemRegistry, which
// RegisterFrontendClasses fills. An item keeps what all items have: its screen, its
// name, the element it was made from, a command text run every frame, the enabled,
// visible, selected and alter flags, the offsets at which the value buttons place their
// arrows beside it, and the slide of the screen's transitions.
//
// Life: made by the registry, attached (SetMenu), built from its element (Create, which
// begins with ReadCommonAttributes), then updated and drawn once a frame by the screen,
// which owns and deletes it. A class's Update calls MenuItem::Update and UpdateFade.
//
// The slide. While the screen fades in, every item waits for its delay (state 0, the
// screen computes the delay from the item's place), then comes in (1) until it stands in
// place (2); fading out, it waits in place (3), goes out (4) and is gone (5). Static (6)
// is in place without a slide. GetFadeOffset is the x offset, in the 800 x 600 virtual
// screen, that the item adds while drawing: with f = (1 - progress) squared, -1000 f for
// "scroll right" (in from the left, the default), +1000 f for "scroll left", 0 for
// "none", and 0 while static.
//
// Number attributes ("x,y" pairs, "x,y,z" triples, integers, "r,g,b[,a]" byte colours)
// are read with ReadFloatPair, ReadFloatTriple, ReadInt and ReadByteColour: a malformed
// or non-finite number keeps the value it had, with one warning naming file, line and
// attribute.
#include "core/MessageListener.h"

#include <string>

class Menu;
class XmlNode;

// A rectangle of the screen (x, y its top-left corner).
struct MenuRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

class MenuItem : public MessageListener {
public:
    enum FadeMode { kFadeNone = 0, kFadeScrollRight = 1, kFadeScrollLeft = 2 };
    enum FadeState {
        kFadeWaitingIn = 0,
        kFadeComingIn = 1,
        kFadeInPlace = 2,
        kFadeWaitingOut = 3,
        kFadeGoingOut = 4,
        kFadeGone = 5,
        kFadeStatic = 6,
    };
    static constexpr float kDefaultFadeSpeed = 3.0f; // of the slide's progress per second
    static constexpr float kFadeDistance = 1000.0f;  // virtual units, beyond the screen's 800

    // The input messages each class answers (its own); the base answers none.
    intptr_t OnMessage(int messageId, void* data) override;
    ~MenuItem() override = default;
    // Runs the per-frame command (OnUpdate) with this item as its sender.
    virtual void Update(float dt);
    // Reads the element's attributes; the base reads the common ones.
    virtual bool Create(const XmlNode& element);
    virtual const XmlNode* GetNode() const { return node; }
    virtual void Render() {}
    virtual void SetName(const std::string& text) { name = text; }
    virtual void SetMenu(Menu* owner) { menu = owner; }
    virtual const std::string& GetName() const { return name; }
    // Pictures give virtual units, texts and buttons the screen pixels of their last
    // drawn label; the base has no place.
    virtual MenuRect GetRect() const { return {}; }
    virtual void SetFadeMode(int mode) { fadeMode = mode; }
    virtual void Enable() { enabled = true; }
    virtual void Disable() { enabled = false; }
    virtual bool IsEnabled() const { return enabled; }
    virtual void Show() { visible = true; }
    virtual void Hide() { visible = false; }
    virtual bool IsVisible() const { return visible; }
    virtual void SetAlter(bool flag) { alter = flag; }
    virtual void Select() { selected = true; }
    virtual void Deselect() { selected = false; }
    virtual bool IsSelected() const { return selected; }
    // Buttons answer IsEnabled; nothing else can be selected.
    virtual bool IsSelectable() const { return false; }
    virtual void SetFadeState(int state) { fadeState = state; }
    virtual int GetFadeState() const { return fadeState; }
    virtual float GetTargetLOffsetX() const { return targetLOffset[0]; }
    virtual float GetTargetLOffsetY() const { return targetLOffset[1]; }
    virtual float GetTargetROffsetX() const { return targetROffset[0]; }
    virtual float GetTargetROffsetY() const { return targetROffset[1]; }
    // The delay before the slide moves; a fade-out starts from in place.
    virtual void StartFade(float delay);
    virtual void UpdateFade(float dt);
    virtual float GetFadeOffset() const;

    // "name", "fademode" ("none", "scroll left", "scroll right"), "targetLOffset" and
    // "targetROffset" ("x,y"), "OnUpdate"; each only when present.
    void ReadCommonAttributes(const XmlNode& element);

    float GetFadeProgress() const { return fadeProgress; }
    bool IsAlter() const { return alter; }

    // "x,y" into the pair, or the pair as it was and one warning.
    static bool ReadFloatPair(const XmlNode& element, const char* attribute, float pair[2]);
    // A whole integer into the value, or the value as it was and one warning.
    static bool ReadInt(const XmlNode& element, const char* attribute, int& value);
    // "x,y,z" into the triple, or the triple as it was and one warning.
    static bool ReadFloatTriple(const XmlNode& element, const char* attribute, float triple[3]);
    // "r,g,b" or "r,g,b,a", integers 0 .. 255 (alpha 255 when left out), into the
    // colour, or the colour as it was and one warning.
    static bool ReadByteColour(const XmlNode& element, const char* attribute, int rgba[4]);

protected:
    Menu* menu = nullptr;
    std::string name;
    const XmlNode* node = nullptr;
    std::string onUpdate;
    bool enabled = true;
    bool visible = true;
    bool selected = false;
    bool alter = false;
    int fadeMode = kFadeScrollRight;
    int fadeState = kFadeStatic;
    float fadeTimer = 0.0f;
    float fadeProgress = 0.0f;
    float fadeSpeed = kDefaultFadeSpeed;
    float targetLOffset[2] = {0.0f, 0.0f};
    float targetROffset[2] = {0.0f, 0.0f};
};
