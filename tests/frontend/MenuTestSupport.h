/*
 * Lets a test write a screen as a line of XML and read back what the menu did with it. Screen
 * parses the text, and the menu builds the elements through MakeTestItem once a test has
 * registered it. Commands arrive at the owner as message ids and are turned back into names, so
 * the message server must be running first.
 */
#pragma once
// What the menu tests build screens with: an item class of their own ("TestItem", a
// button when "selectable" is 1, placed by "position"), an owner that records every
// command and answers what it is told, and a screen that records its sounds.
#include "core/MessageServer.h"
#include "core/Registries.h"
#include "frontend/menu/Menu.h"
#include "frontend/menu/MenuItem.h"
#include "frontend/menu/XmlNode.h"
#include "frontend/menu/XmlParser.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace menutest {

class TestItem : public MenuItem {
public:
    // Without "position" the item stays at 0,0. Only the exact text "1" makes it selectable.
    bool Create(const XmlNode& element) override {
        ReadCommonAttributes(element);
        if (element.HasAttribute("position")) {
            ReadFloatPair(element, "position", position);
        }
        selectable = element.GetAttribute("selectable") == "1";
        return true;
    }
    void Update(float dt) override {
        MenuItem::Update(dt);
        UpdateFade(dt);
    }
    void Render() override { ++renders; }
    MenuRect GetRect() const override { return {position[0], position[1], 10.0f, 10.0f}; }
    // Being hidden plays no part, so a hidden item can still be stepped onto.
    bool IsSelectable() const override { return selectable && IsEnabled(); }

    float FadeTimer() const { return fadeTimer; }
    int FadeMode() const { return fadeMode; }
    void SetFadeProgress(float progress) { fadeProgress = progress; }

    float position[2] = {0.0f, 0.0f};
    bool selectable = false;
    int renders = 0;
};

// Made with new and returned bare, so the receiver has to free it.
inline MenuItem* MakeTestItem() { return new TestItem(); }

// One command as the owner received it.
struct Sent {
    std::string command;
    std::string argument;
    MenuItem* sender;
    // Senders are compared by address, not by name.
    bool operator==(const Sent& other) const {
        return command == other.command && argument == other.argument && sender == other.sender;
    }
};

class RecordingOwner : public MessageListener {
public:
    // The data must point to a MenuCommand; the cast does not check. The strings are copied, so
    // the record may go afterwards.
    intptr_t OnMessage(int messageId, void* data) override {
        std::string command;
        MessageServer::Instance()->GetMessageName(messageId, command);
        const MenuCommand* record = static_cast<const MenuCommand*>(data);
        sent.push_back({command, record->argument, record->sender});
        auto answer = answers.find(command);
        return answer == answers.end() ? 0 : answer->second;
    }
    std::vector<std::string> Commands() const {
        std::vector<std::string> names;
        for (const Sent& one : sent) {
            names.push_back(one.command);
        }
        return names;
    }

    std::vector<Sent> sent;
    std::map<std::string, int> answers;
};

class RecordingMenu : public Menu {
public:
    void PlaySound(const char* sound) override { sounds.emplace_back(sound); }
    std::vector<std::string> sounds;
};

inline std::unique_ptr<XmlNode> Screen(const std::string& text) {
    return XmlParser::ParseText(text, "data\\common\\Menu\\Screens\\test.xml");
}

// Unchecked as well: the item must be a TestItem.
inline TestItem& ItemAt(Menu& menu, int index) { return static_cast<TestItem&>(menu.GetItemAt(index)); }

} // namespace menutest
