/*
 * Moves a cursor over a drawn grid of keys and keeps a current key for select to act on. Two
 * indices into the one key list carry the state: currentKey may be any key, cursor only a drawn
 * one. OnMessage sends directions to Move, which sets both to the same key, and typed characters
 * to Type, which goes through SelectKey and may set them apart. Render follows the cursor alone.
 * The order of the list is fixed by the index constants and by the row and column arithmetic, so
 * the drawn keys cannot be reordered on their own.
 */
#include "frontend/menu/MenuVirtualKeyboard.h"

#include "core/Debug.h"
#include "core/MessageNames.h"
#include "frontend/menu/Menu.h"
#include "frontend/menu/MenuLabel.h"
#include "frontend/menu/XmlNode.h"
#include "render/TextDisplay.h"

#include <vector>

namespace {

// Every key, in Windows-1252 bytes: the drawn ones first, then the ones only typing
// reaches (punctuation, then the accented letters).
constexpr const char* kKeyList = "1|2|3|4|5|6|7|8|9|0|A|B|C|D|E|F|G|H|I|J|K|L|M|N|O|P|Q|R|S|T|U|V|W|X|Y|Z|"
                                 "SPACE|BACKSPACE|OK|!|$|%|&|/|(|)|?|+|'|-|.|,|;|:|\"|"
                                 "\xE4|\xF6|\xFC|\xC4|\xD6|\xDC|\xDF|\xE5|\xC5|\xE9|\xE8|\xF4|\xE2|\x9C|\xE7|"
                                 "\xC9|\xCE|\xE0|\xEA|\xEB|\xEE|\xEF|\xF9|\xFB|\xFC|\xFF|\xF1|\xFA|\xED|\xF3|"
                                 "\xA1|\xB0|\xE1";
constexpr char kKeySeparator = '|';

constexpr const char* kSelectSound = "select";
constexpr const char* kToggleSound = "toggle";
constexpr char kTypedBackspace = 8, kTypedEnter = 13, kTypedSpace = 32;

constexpr int kColumns = 10;
constexpr int kLastRow = 3;
// The last row: U to Z in columns 0 to 5, then SPACE, BACKSPACE and OK.
constexpr int kColumnV = 1, kColumnW = 2, kColumnZ = 5, kColumnSpace = 6, kColumnBackspace = 7,
              kColumnOk = 8;
constexpr int kLastRowColumns = 9;
// Row 0: 1 to 0; the key 2 and the key 6.
constexpr int kColumnOf2 = 1, kColumnOf6 = 5;
constexpr int kColumnT = 9;
// Row 0's columns up to this one go up to SPACE, the rest to BACKSPACE.
constexpr int kLastColumnAboveSpace = 3;

// Places in virtual units from the keyboard's position.
constexpr float kKeyPitchX = 35.0f, kKeyPitchY = 38.0f, kRowShift = 10.0f, kGridLeft = 250.0f;
constexpr float kOkX = 32.0f, kOkY = 117.0f, kSpaceX = -240.0f, kBackspaceX = -105.0f, kBottomY = 160.0f;

constexpr MenuLabel::Rgb kKeyOrange = {255, 96, 0};
constexpr const char* kSmallOpen = "<scale 0.6>";
constexpr const char* kSmallClose = "</scale>";
constexpr const char* kKeyFontOpen = "<font normal>";
constexpr const char* kKeyFontClose = "</font>";

// Splits the list once, on the first call. It starts with one empty entry, characters extend the
// last entry and a separator opens the next, so a separator at the end of the list would add an
// empty key.
const std::vector<std::string>& Keys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> list(1);
        for (const char* c = kKeyList; *c; ++c) {
            if (*c == kKeySeparator) {
                list.emplace_back();
            } else {
                list.back() += *c;
            }
        }
        return list;
    }();
    return keys;
}

} // namespace

const std::string& MenuVirtualKeyboard::KeyAt(int index) {
    // The index is not checked: it must lie in 0 .. kKeyCount - 1, and kKeyCount must match the
    // number of entries in kKeyList.
    return Keys()[size_t(index)];
}

bool MenuVirtualKeyboard::Create(const XmlNode& element) {
    ReadCommonAttributes(element);
    // Set after ReadCommonAttributes, so nothing read there can make the keyboard start visible.
    visible = false;
    position[0] = position[1] = 0.0f;
    if (element.HasAttribute("position")) {
        ReadFloatPair(element, "position", position);
    }
    text = element.GetAttribute("text");
    selectedText = element.HasAttribute("selectedText") ? element.GetAttribute("selectedText")
                                                        : "<font selected>" + text + "</font>";
    halignGiven = false;
    if (element.HasAttribute("halign")) {
        const std::string& word = element.GetAttribute("halign");
        if (MenuLabel::AlignmentOf(word, halign)) {
            halignGiven = true;
        } else {
            DebugWarning("MenuVirtualKeyboard::Create: Unknown halign parameter: %s\n", word.c_str());
        }
    }
    onOk = element.GetAttribute("OnOk");
    onSelect = element.GetAttribute("OnSelect");
    currentKey = cursor = kOkKey;
    return true;
}

void MenuVirtualKeyboard::Update(float dt) {
    MenuItem::Update(dt);
    UpdateFade(dt);
}

std::string MenuVirtualKeyboard::GetCurrentKey() const {
    return KeyAt(currentKey);
}

bool MenuVirtualKeyboard::SelectKey(const std::string& key) {
    for (int index = 0; index < kKeyCount; ++index) {
        if (KeyAt(index) == key) {
            currentKey = index;
            // The cursor has to stay below kDrawnKeys, as Render and Move know only the grid.
            // Typing "!" (index 39) sets the current key to 39 and the cursor to 10; a step right
            // then goes from A to B and makes B current.
            cursor = index < kDrawnKeys ? index : kKeyA;
            return true;
        }
    }
    // An unknown key leaves both current key and cursor as they were.
    return false;
}

intptr_t MenuVirtualKeyboard::OnMessage(int messageId, void* data) {
    // This also guards Move, which uses menu without asking again.
    if (!menu || GetFadeState() != kFadeStatic || !IsSelected()) {
        return 0;
    }
    if (messages::kMenuSelect.Is(messageId)) {
        menu->ExecuteCommand(this, currentKey == kOkKey ? onOk : onSelect);
        menu->PlaySound(kSelectSound);
    } else if (messages::kKeyPress.Is(messageId)) {
        Type(data);
    } else if (messages::kMenuLeft.Is(messageId) || messages::kMenuRight.Is(messageId) ||
               messages::kMenuUp.Is(messageId) || messages::kMenuDown.Is(messageId)) {
        Move(messageId);
    }
    return 0;
}

void MenuVirtualKeyboard::Type(const void* data) {
    if (!data) {
        return;
    }
    const char typed = *static_cast<const char*>(data);
    switch (typed) {
    case kTypedBackspace:
        SelectKey(KeyAt(kBackspaceKey));
        break;
    case kTypedEnter:
        SelectKey(KeyAt(kOkKey));
        break;
    case kTypedSpace:
        SelectKey(KeyAt(kSpaceKey));
        break;
    default:
        SelectKey(std::string(1, typed));
        break;
    }
}

void MenuVirtualKeyboard::Move(int messageId) {
    // BACKSPACE, index 37, is row 3, column 7.
    int row = cursor / kColumns, column = cursor % kColumns;
    const bool lastRow = row == kLastRow;
    if (messages::kMenuLeft.Is(messageId)) {
        if (!lastRow) {
            // Adding the row length first keeps the sum from going negative: column 0 gives 9 % 10
            // = 9.
            column = (column + kColumns - 1) % kColumns;
        } else if (column == kColumnOk) {
            // SPACE and BACKSPACE are left out of the ring of U to Z and OK, so OK has to skip
            // over them to Z. From U the general case gives (0 + 8) % 9 = 8, which is OK.
            column = kColumnZ;
        } else if (column == kColumnSpace) {
            column = kColumnBackspace;
        } else {
            column = (column + kLastRowColumns - 1) % kLastRowColumns;
        }
    } else if (messages::kMenuRight.Is(messageId)) {
        if (!lastRow) {
            column = (column + 1) % kColumns;
        } else if (column == kColumnZ) {
            column = kColumnOk;
        } else if (column == kColumnBackspace) {
            column = kColumnSpace;
        } else {
            column = (column + 1) % kLastRowColumns;
        }
    } else if (messages::kMenuUp.Is(messageId)) {
        if (row == 0) {
            row = kLastRow;
            // The keys 1 to 4 lead to SPACE, 5 to 0 to BACKSPACE.
            column = column <= kLastColumnAboveSpace ? kColumnSpace : kColumnBackspace;
        } else if (!lastRow) {
            --row;
        } else if (column == kColumnSpace) {
            // Goes by place on the screen, not by column number: SPACE is drawn at x -240 and V
            // above it at -245, while Z and BACKSPACE share x -105.
            column = kColumnV;
        } else if (column == kColumnBackspace) {
            column = kColumnZ;
        } else if (column == kColumnOk) {
            // OK is drawn at (32, 117), just below T at (45, 76).
            row = kLastRow - 1;
            column = kColumnT;
        } else {
            row = kLastRow - 1;
        }
    } else { // down
        if (row < kLastRow - 1) {
            ++row;
        } else if (row == kLastRow - 1) {
            row = kLastRow;
            // K to P go straight down to U to Z. Nothing stands in the grid below the rest, so Q
            // and R go to Z, S and T to OK.
            column = column <= kColumnZ ? column : column <= kColumnBackspace ? kColumnZ : kColumnOk;
        } else if (column == kColumnSpace) {
            row = 0;
            column = kColumnOf2;
        } else if (column == kColumnBackspace) {
            row = 0;
            column = kColumnOf6;
        } else {
            // U, V and W go to SPACE; X, Y, Z and also OK go to BACKSPACE.
            column = column <= kColumnW ? kColumnSpace : kColumnBackspace;
        }
    }
    menu->PlaySound(kToggleSound);
    // The last row never yields a column above 8, so the index is at most 38 and always a drawn
    // key.
    cursor = currentKey = kColumns * row + column;
}

std::string MenuVirtualKeyboard::KeyLabel(int index) const {
    std::string label = KeyAt(index);
    if (index == kSpaceKey || index == kBackspaceKey) {
        label = kSmallOpen + label + kSmallClose;
    }
    if (index != kOkKey) {
        label = kKeyFontOpen + label + kKeyFontClose;
    }
    // Compared with the cursor, not the current key: after typing a key that is not drawn, A is
    // the one without the orange.
    if (index != cursor) {
        label = MenuLabel::WrapInColour(label, kKeyOrange);
    }
    return label;
}

void MenuVirtualKeyboard::KeyPlace(int index, float& x, float& y) const {
    const float px = position[0], py = position[1];
    switch (index) {
    case kOkKey:
        x = px + kOkX;
        y = py + kOkY;
        return;
    case kSpaceKey:
        x = px + kSpaceX;
        y = py + kBottomY;
        return;
    case kBackspaceKey:
        x = px + kBackspaceX;
        y = py + kBottomY;
        return;
    default: {
        const int row = index / kColumns, column = index % kColumns;
        // Each row starts 10 units further left than the one above. C, index 12, is row 1, column
        // 2: x = 70 - 250 - 10 = -190 and y = 38 from the position.
        x = px + kKeyPitchX * float(column) - kGridLeft - kRowShift * float(row);
        y = py + kKeyPitchY * float(row);
    }
    }
}

void MenuVirtualKeyboard::Render() {
    if (!IsVisible() || !menu) {
        return;
    }
    TextDisplay* display = TextDisplay::Instance();
    const int screenAlignment = display->defaultHorizontalAlignment;
    display->defaultHorizontalAlignment = TextDisplay::kAlignCenter;
    for (int index = 0; index < kDrawnKeys; ++index) {
        float x = 0.0f, y = 0.0f;
        KeyPlace(index, x, y);
        x += GetFadeOffset();
        menu->ScaleXY(x, y);
        display->PrintOffset(KeyLabel(index), x, y);
    }
    display->defaultHorizontalAlignment = screenAlignment;
}
