#pragma once
// One screen of the menus: the items built from a screen file, the text variables and
// edit values its items show and change, the screen-wide slide in and out, and the
// interpreter of the command texts the file writes ("OnLoad", "OnBack", "OnUpdate",
// a group's "OnCreate", the items' own). Commands go to the screen's owner, the menu
// manager or a prompt, which carries them out; the screen only splits and sends them.
//
// Loading (Load). The root element is the screen; each child, in order, becomes:
// - an item of the class "Menu" + its name from MenuItemRegistry, attached and built;
// - for "Macro", the items of "<CP>\Menu\Screens\macro_<name>.xml", whose top elements'
//   attribute values that name an attribute of the Macro element are replaced by its
//   value (whole values only); a missing macro file is skipped without a word, a macro
//   that is already open (one including itself, directly or through others) and one
//   nested deeper than kMaxMacroDepth are skipped with a warning;
// - for "Group", when its "OnCreate" command answers 0 or more, its children in place;
// - any other name is skipped with one warning naming file, line and element.
// An element's "selected" selects that item once its children are loaded. The root's
// "OnLoad" runs once, after every item, groups and macros included, exists. A null
// screen (a file that did not parse) loads nothing and runs nothing.
//
// Commands (ExecuteCommand). A text is split at ";" (empty parts skipped, nothing
// trimmed); in each part the name is the text before the first blank and the argument
// the rest, without that blank. Each is sent in order to the owner as a MenuCommand
// under the message id of its name; a negative answer stops the chain. The result is the
// last answer, 0 for a text without a command.
//
// Transitions (StartTransition). Fading in, each item waits y x 0.0005 + 0.2 - x x 0.00025
// seconds from its rectangle's corner, fading out y x 0.0005 + x x 0.00025, both held to
// 0 .. 0.3, then slides for a third of a second (MenuItem.h). The transition ends at the
// first update at which no item still waits or moves: fading in the screen is then shown
// (every item static), fading out it is faded out and draws nothing. An empty screen ends
// its transition at its next update.
//
// Text variables (ReplaceTextVariables). "%<id>%" becomes the text table's text of that
// id (at most kMaxTextIdDigits digits), "%<name>%" the owner's variable of that key
// (textVariables, keys with their percent signs); inserted texts are expanded too, at
// most kMaxReplacements times a call (the rest stays as written, with one warning). A
// percent sign that opens no known placeholder stays as written ("100%", "%%"). A text
// id missing from the table shows the table's mark and is logged once per screen, not
// at every draw.
//
// Asking for a missing item by name (GetItem) answers null with one warning per name
// and screen; items that may be missing are asked with HasItem first.
#include "core/MessageListener.h"
#include "frontend/menu/MenuItem.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class XmlNode;

// The data of a command message: the item that sent it (or null) and its argument,
// valid during the call only.
struct MenuCommand {
    MenuItem* sender;
    const char* argument;
};

class Menu : public MessageListener {
public:
    enum TransitionState {
        kTransitionFadingIn = 0,
        kTransitionFadingOut = 1,
        kTransitionShown = 2,
        kTransitionFadedOut = 3,
    };
    static constexpr int kMaxMacroDepth = 8;
    static constexpr int kMaxReplacements = 64;
    static constexpr int kMaxTextIdDigits = 7;
    // From the 800 x 600 virtual screen to the camera's pixels: width x kScalePerWidth.
    static constexpr float kScalePerWidth = 0.00125f;
    static constexpr float kScalePerHeight = 0.0016666667f;

    Menu() = default;
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    // "menu back" runs the root's "OnBack" and plays "cancel"; 0 for every message.
    intptr_t OnMessage(int messageId, void* data) override;
    ~Menu() override;
    // Builds the screen's items (above); false, with nothing loaded, for a null screen.
    virtual bool Load(std::unique_ptr<XmlNode> screen);
    // Deletes every item and every kept tree.
    virtual bool Clear();
    // The root's "OnUpdate", every item's update, the end of a transition.
    virtual void Update(float dt);
    // Every item in load order, from the origin (0, 0); nothing once faded out. The text
    // display's print rectangle and alignments are put back as they were afterwards.
    virtual void Render();
    virtual void SetOwner(MessageListener* listener) { owner = listener; }
    virtual int ExecuteCommand(MenuItem* sender, const std::string& text);
    // The screen owns the item from then on.
    virtual void AddItem(std::unique_ptr<MenuItem> item);
    // Deletes the first item of that name, if any.
    virtual void RemoveItem(const std::string& name);
    // Whether the n-th item (from 0) of that name exists.
    virtual bool HasItem(const std::string& name, int n = 0) const;
    virtual MenuItem* GetItem(const std::string& name, int n = 0);
    // Null on a screen without items.
    virtual MenuItem* GetSelectedItem();
    // Empty on a screen without items.
    virtual std::string GetSelectedItemName() const;
    virtual void SetOrigin(float x, float y);
    virtual void GetOrigin(float& x, float& y) const;
    virtual void SetScale(float x, float y);
    virtual void ScaleXY(float& x, float& y) const;
    virtual float* ScalePoint(float point[2]) const;
    virtual MenuRect& ScaleRect(MenuRect& rect) const;
    // Straight to the first item of that name; 0 when there is none.
    virtual intptr_t SendToItem(const std::string& name, int messageId, void* data);
    // Deselects every item, then selects the first of that name (none for null).
    virtual void SelectItem(const char* name);
    // The previous or next selectable item, round the end; "toggle" when one is found.
    virtual void SelectPrevious();
    virtual void SelectNext();
    virtual void StartTransition(int type);
    virtual int GetTransitionState() const { return transitionState; }
    virtual std::string ReplaceTextVariables(const std::string& text);
    // Plays the menu sound event once ("select", "toggle", "cancel").
    virtual void PlaySound(const char* sound);

    // The first selected item's index; 0 when none is.
    int GetSelectedIndex() const;
    // Binds an edit value by name (again: the later binding).
    void RegisterVariable(const std::string& name, int* value) { editValues[name] = value; }
    int* FindEditValue(const std::string& name) const;
    int GetItemCount() const { return static_cast<int>(items.size()); }
    MenuItem& GetItemAt(int index) { return *items[static_cast<size_t>(index)]; }
    // The screen's root element, or null before a screen is loaded.
    const XmlNode* GetRoot() const { return xmlTrees.empty() ? nullptr : xmlTrees.front().get(); }

    // Display texts by key ("%name%"), written by the owner.
    std::map<std::string, std::string> textVariables;

private:
    // One element's children as items; `openMacros` the macros being loaded, lower-cased.
    void LoadChildren(const XmlNode& element, std::vector<std::string>& openMacros);
    void LoadMacro(const XmlNode& macro, std::vector<std::string>& openMacros);
    void LoadGroup(const XmlNode& group, std::vector<std::string>& openMacros);
    void StepSelection(int step);
    bool IsTransitionDone() const;
    // The root's command attribute run without a sender.
    int RunRootCommand(const char* attribute);
    // The text of a "%<id>%" placeholder; a missing one logged the first time.
    std::string TextOf(int id);

    std::vector<std::unique_ptr<MenuItem>> items;
    std::map<std::string, int*> editValues;
    std::vector<std::unique_ptr<XmlNode>> xmlTrees; // the screen's root first, then each macro's
    std::set<std::string> missingItemsReported;
    std::set<int> missingTextsReported;
    MessageListener* owner = nullptr;
    int transitionState = kTransitionFadingIn;
    float origin[2] = {0.0f, 0.0f};
    float scale[2] = {0.0f, 0.0f};
};
