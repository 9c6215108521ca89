/*
 * Builds one menu screen from parsed XML, then runs its commands, selection, slide and text
 * placeholders until it is cleared. Load keeps the parsed tree and walks it recursively:
 * LoadChildren, LoadMacro and LoadGroup call each other and share one stack of open macros. The
 * resulting item list serves the rest of the class, and its order decides updating, drawing,
 * stepping and which of several equal names is found first. SetOwner belongs before Load, because
 * group and root commands are already sent to the owner during it. StartTransition gives the items
 * their waits, and Update moves the screen on once they have finished.
 */
#include "frontend/menu/Menu.h"

#include "core/Debug.h"
#include "core/MessageNames.h"
#include "core/NumberText.h"
#include "core/Registries.h"
#include "core/RwAudio.h"
#include "core/StringUtil.h"
#include "frontend/menu/XmlParser.h"
#include "render/TextDisplay.h"
#include "render/TextManager.h"

#include <algorithm>
#include <cctype>

namespace {

// An element named "Clump" is looked up as the class "MenuClump".
constexpr const char* kItemClassPrefix = "Menu";
constexpr const char* kMacroElement = "Macro";
constexpr const char* kGroupElement = "Group";
constexpr const char* kMacroFilePrefix = "<CP>\\Menu\\Screens\\macro_";
constexpr const char* kScreenFileExtension = ".xml";

constexpr const char* kSoundCancel = "cancel";
constexpr const char* kSoundToggle = "toggle";

constexpr char kCommandSeparator = ';';
constexpr char kArgumentSeparator = ' ';
constexpr char kPlaceholderMark = '%';

// The slide's delay from an item's corner, held to 0 .. kMaxFadeDelay seconds.
constexpr float kFadeDelayPerY = 0.0005f;
constexpr float kFadeDelayPerX = 0.00025f;
// Across the 800 units of width x takes off up to 0.2 (800 x 0.00025), so fading in an item in the
// top right corner does not wait at all.
constexpr float kFadeInDelayAtLeft = 0.2f;
constexpr float kMaxFadeDelay = 0.3f;

std::string Lowered(std::string text) {
    StringUtil::ToLower(text);
    return text;
}

// A corner at (400, 300) gives 0.15 + 0.2 - 0.1 = 0.25 fading in and 0.15 + 0.1 = 0.25 fading out.
// At (0, 600) fading in comes to 0.5, which the clamp cuts to 0.3.
float FadeDelay(const MenuRect& corner, bool fadingIn) {
    const float delay = fadingIn
                            ? corner.y * kFadeDelayPerY + (kFadeInDelayAtLeft - corner.x * kFadeDelayPerX)
                            : corner.y * kFadeDelayPerY + corner.x * kFadeDelayPerX;
    return std::clamp(delay, 0.0f, kMaxFadeDelay);
}

// Every Macro parameter that a top element of the macro names as a whole value.
void ReplaceMacroParameters(const XmlNode& macro, XmlNode& macroRoot) {
    // Only direct children of the macro's root are visited; deeper attributes keep their text. A
    // Macro element at this level has its own attributes replaced too, which passes an outer
    // parameter on to an inner macro.
    for (int i = 0; i < macroRoot.GetChildCount(); ++i) {
        XmlNode& element = macroRoot.GetChild(i);
        for (int a = 0; a < element.GetAttributeCount(); ++a) {
            XmlAttribute& attribute = element.GetAttributeAt(a);
            if (const XmlAttribute* parameter = macro.FindAttribute(attribute.GetValue())) {
                attribute.SetValue(parameter->GetValue());
            }
        }
    }
}

} // namespace

// A virtual call from a destructor reaches this class's Clear, so an override in a derived class
// does not run here.
Menu::~Menu() { Clear(); }

intptr_t Menu::OnMessage(int messageId, void* /*data*/) {
    if (messages::kMenuBack.Is(messageId)) {
        RunRootCommand("OnBack");
        PlaySound(kSoundCancel);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Loading

bool Menu::Load(std::unique_ptr<XmlNode> screen) {
    if (!screen) {
        return false;
    }
    // GetRoot answers the first tree, so the screen must go in before any macro's. Call Clear
    // before loading another screen, or the root commands stay those of the first.
    xmlTrees.push_back(std::move(screen));
    // Refers to the node on the heap, not to the vector's slot, so it stays valid while macros
    // push further trees.
    const XmlNode& root = *xmlTrees.back();
    std::vector<std::string> openMacros;
    LoadChildren(root, openMacros);
    RunRootCommand("OnLoad");
    return true;
}

void Menu::LoadChildren(const XmlNode& element, std::vector<std::string>& openMacros) {
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const XmlNode& child = element.GetChild(i);
        // The registry is asked first, so a registered class "MenuMacro" or "MenuGroup" would take
        // the element before the branches below.
        if (MenuItem* made = MenuItemRegistry().Create(kItemClassPrefix + child.GetName(), false)) {
            std::unique_ptr<MenuItem> item(made);
            // The menu is set before Create so that the item can reach its screen while it reads
            // its element. It joins the list only afterwards, so a search by name during Create
            // does not find it yet.
            item->SetMenu(this);
            item->Create(child);
            AddItem(std::move(item));
        } else if (child.GetName() == kMacroElement) {
            LoadMacro(child, openMacros);
        } else if (child.GetName() == kGroupElement) {
            LoadGroup(child, openMacros);
        } else {
            DebugWarning("Menu::Load: %s line %d: no item class for the element \"%s\"; skipped\n",
                         child.GetFileName().c_str(), child.GetLine(), child.GetName().c_str());
        }
    }
    // Runs after the children because SelectItem finds only items already added. Nested macros and
    // groups finish before their parent, so when both name an item the outer element's choice
    // stands.
    if (element.HasAttribute("selected")) {
        SelectItem(element.GetAttribute("selected").c_str());
    }
}

void Menu::LoadMacro(const XmlNode& macro, std::vector<std::string>& openMacros) {
    const std::string& name = macro.GetAttribute("name");
    // Lower case makes "Header" and "header" the same key in the test for a macro that is already
    // open.
    const std::string key = Lowered(name);
    if (std::find(openMacros.begin(), openMacros.end(), key) != openMacros.end()) {
        DebugWarning("Menu::Load: %s line %d: the macro \"%s\" includes itself; skipped\n",
                     macro.GetFileName().c_str(), macro.GetLine(), name.c_str());
        return;
    }
    // Counts the macros open around this one: with 8 open, a ninth is refused. Macros side by side
    // do not add up, since each removes its key when done.
    if (int(openMacros.size()) >= kMaxMacroDepth) {
        DebugWarning("Menu::Load: %s line %d: the macro \"%s\" is nested more than %d deep; skipped\n",
                     macro.GetFileName().c_str(), macro.GetLine(), name.c_str(), kMaxMacroDepth);
        return;
    }
    std::unique_ptr<XmlNode> macroRoot =
        XmlParser::ParseGameFile(kMacroFilePrefix + name + kScreenFileExtension, false);
    if (!macroRoot) {
        return;
    }
    // Must come before LoadChildren, because items are built from these attributes there.
    ReplaceMacroParameters(macro, *macroRoot);
    xmlTrees.push_back(std::move(macroRoot));
    const XmlNode& loaded = *xmlTrees.back();
    // The key stays on the stack only while the macro's children load, so the same macro may be
    // used again further down the screen.
    openMacros.push_back(key);
    LoadChildren(loaded, openMacros);
    openMacros.pop_back();
}

void Menu::LoadGroup(const XmlNode& group, std::vector<std::string>& openMacros) {
    // An empty command text answers 0, so the group loads. The command runs in the middle of
    // loading, when only the items before the group exist.
    if (ExecuteCommand(nullptr, group.GetAttribute("OnCreate")) >= 0) {
        LoadChildren(group, openMacros);
    }
}

bool Menu::Clear() {
    // Items go before the trees, so the elements still exist while item destructors run.
    items.clear();
    xmlTrees.clear();
    return true;
}

int Menu::RunRootCommand(const char* attribute) {
    const XmlNode* root = GetRoot();
    return root ? ExecuteCommand(nullptr, root->GetAttribute(attribute)) : 0;
}

// ---------------------------------------------------------------------------------------
// Commands

int Menu::ExecuteCommand(MenuItem* sender, const std::string& text) {
    int result = 0;
    size_t start = 0;
    // "Goto main 2;Close" sends "Goto" with the argument "main 2", then "Close" with an empty
    // argument. A blank after the separator matters: "; Close" gives an empty command name and the
    // argument "Close".
    while (start < text.size()) {
        size_t end = text.find(kCommandSeparator, start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            const std::string part = text.substr(start, end - start);
            const size_t blank = part.find(kArgumentSeparator);
            const std::string command = part.substr(0, blank);
            const std::string argument = blank == std::string::npos ? std::string() : part.substr(blank + 1);
            MenuCommand record{sender, argument.c_str()};
            MessageServer* server = MessageServer::Instance();
            result = int(server->SendMessageTo(owner, server->GetMessageId(command), &record));
            if (result < 0) {
                break;
            }
        }
        // For the last part end is text.size(), so start moves past it and the loop stops.
        start = end + 1;
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Items

void Menu::AddItem(std::unique_ptr<MenuItem> item) {
    if (item) {
        items.push_back(std::move(item));
    }
}

void Menu::RemoveItem(const std::string& name) {
    auto found = std::find_if(items.begin(), items.end(),
                              [&](const std::unique_ptr<MenuItem>& item) { return item->GetName() == name; });
    if (found != items.end()) {
        // Destroys the item and moves the later ones down by one, so pointers to it and indexes
        // beyond it no longer hold.
        items.erase(found);
    }
}

bool Menu::HasItem(const std::string& name, int n) const {
    int seen = 0;
    for (const std::unique_ptr<MenuItem>& item : items) {
        // The count rises only on a name match, since && skips it otherwise. With items a, b, a,
        // asking for "a" with n = 1 finds the third.
        if (item->GetName() == name && seen++ == n) {
            return true;
        }
    }
    return false;
}

MenuItem* Menu::GetItem(const std::string& name, int n) {
    int seen = 0;
    for (const std::unique_ptr<MenuItem>& item : items) {
        if (item->GetName() == name && seen++ == n) {
            return item.get();
        }
    }
    // insert reports true only for a name new to the set, which keeps a lookup repeated at each
    // update from flooding the log.
    if (missingItemsReported.insert(name).second) {
        DebugWarning("Menu::GetItem not found (%s)\n", name.c_str());
    }
    return nullptr;
}

int Menu::GetSelectedIndex() const {
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]->IsSelected()) {
            return int(i);
        }
    }
    return 0;
}

// The index falls back to 0, so with nothing selected this answers the first item; a non-null
// result does not prove a selection.
MenuItem* Menu::GetSelectedItem() {
    return items.empty() ? nullptr : items[size_t(GetSelectedIndex())].get();
}

std::string Menu::GetSelectedItemName() const {
    return items.empty() ? std::string() : items[size_t(GetSelectedIndex())]->GetName();
}

intptr_t Menu::SendToItem(const std::string& name, int messageId, void* data) {
    MenuItem* item = GetItem(name, 0);
    return item ? MessageServer::Instance()->SendMessageTo(item, messageId, data) : 0;
}

void Menu::SelectItem(const char* name) {
    for (const std::unique_ptr<MenuItem>& item : items) {
        item->Deselect();
    }
    // A std::string must not be built from null, hence the test. A name that is not found leaves
    // the screen without a selection.
    if (name) {
        if (MenuItem* item = GetItem(name, 0)) {
            item->Select();
        }
    }
}

void Menu::SelectPrevious() { StepSelection(-1); }

void Menu::SelectNext() { StepSelection(1); }

void Menu::StepSelection(int step) {
    const int count = int(items.size());
    if (count == 0) {
        return;
    }
    const int start = GetSelectedIndex();
    // Adding count keeps the remainder from going negative: from item 0 of 4, a step of -1 gives
    // (0 - 1 + 4) % 4 = 3. The loop ends on return to start, so when no other item is selectable
    // the selection stays and no sound plays.
    for (int index = (start + step + count) % count; index != start; index = (index + step + count) % count) {
        if (items[size_t(index)]->IsSelectable()) {
            for (const std::unique_ptr<MenuItem>& item : items) {
                item->Deselect();
            }
            items[size_t(index)]->Select();
            PlaySound(kSoundToggle);
            return;
        }
    }
}

int* Menu::FindEditValue(const std::string& name) const {
    // Unlike operator[], find adds no null entry for an unknown name. The int belongs to whoever
    // registered it and must outlive its use here.
    auto found = editValues.find(name);
    return found == editValues.end() ? nullptr : found->second;
}

// ---------------------------------------------------------------------------------------
// Frames and transitions

void Menu::StartTransition(int type) {
    for (const std::unique_ptr<MenuItem>& item : items) {
        switch (type) {
        case kTransitionFadingIn:
        case kTransitionFadingOut: {
            const bool fadingIn = type == kTransitionFadingIn;
            item->SetFadeState(fadingIn ? MenuItem::kFadeWaitingIn : MenuItem::kFadeWaitingOut);
            item->StartFade(FadeDelay(item->GetRect(), fadingIn));
            break;
        }
        case kTransitionShown:
            item->SetFadeState(MenuItem::kFadeStatic);
            break;
        // kTransitionFadedOut lands here: the items keep their states, and only transitionState
        // changes, which is what Render tests.
        default:
            break;
        }
    }
    transitionState = type;
}

bool Menu::IsTransitionDone() const {
    const bool fadingIn = transitionState == kTransitionFadingIn;
    for (const std::unique_ptr<MenuItem>& item : items) {
        const int state = item->GetFadeState();
        // Whatever is not fading in is judged as fading out, so the answer has a meaning only
        // during a fade, which Update checks before asking.
        if (fadingIn ? (state == MenuItem::kFadeWaitingIn || state == MenuItem::kFadeComingIn)
                     : (state == MenuItem::kFadeWaitingOut || state == MenuItem::kFadeGoingOut)) {
            return false;
        }
    }
    return true;
}

void Menu::Update(float dt) {
    RunRootCommand("OnUpdate");
    // An index with the size read again each time still works when an update appends items, which
    // can invalidate a vector's iterators.
    for (size_t i = 0; i < items.size(); ++i) {
        items[i]->Update(dt);
    }
    // Tested after the items have moved, so a slide that finishes in this update also ends the
    // transition in it.
    if ((transitionState == kTransitionFadingIn || transitionState == kTransitionFadingOut) &&
        IsTransitionDone()) {
        StartTransition(transitionState == kTransitionFadingIn ? kTransitionShown : kTransitionFadedOut);
    }
}

void Menu::Render() {
    if (transitionState == kTransitionFadedOut) {
        return;
    }
    // A TextArea's print rectangle and a label's alignment hold for this screen only.
    TextDisplay* display = TextDisplay::Instance();
    float printRect[4];
    display->GetPrintRect(printRect);
    const int horizontal = display->defaultHorizontalAlignment, vertical = display->defaultVerticalAlignment;
    // Each draw starts from the same origin, whatever the last one left behind.
    SetOrigin(0.0f, 0.0f);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i]->Render();
    }
    display->SetPrintRect(printRect[0], printRect[1], printRect[2], printRect[3]);
    display->defaultHorizontalAlignment = horizontal;
    display->defaultVerticalAlignment = vertical;
}

void Menu::SetOrigin(float x, float y) {
    origin[0] = x;
    origin[1] = y;
}

void Menu::GetOrigin(float& x, float& y) const {
    x = origin[0];
    y = origin[1];
}

// For a 1280 x 720 camera the factors are 1280 x 0.00125 = 1.6 and 720 x 0.0016666667 = 1.2, which
// take (800, 600) to (1280, 720). Both start at 0, so scaled coordinates are 0 until this is
// called.
void Menu::SetScale(float x, float y) {
    scale[0] = x;
    scale[1] = y;
}

void Menu::ScaleXY(float& x, float& y) const {
    x *= scale[0];
    y *= scale[1];
}

float* Menu::ScalePoint(float point[2]) const {
    ScaleXY(point[0], point[1]);
    return point;
}

// Changes the caller's rectangle in place, so scaling the same one twice multiplies it twice.
MenuRect& Menu::ScaleRect(MenuRect& rect) const {
    rect.x *= scale[0];
    rect.width *= scale[0];
    rect.y *= scale[1];
    rect.height *= scale[1];
    return rect;
}

void Menu::PlaySound(const char* sound) { PlaySoundEvent(sound); }

// ---------------------------------------------------------------------------------------
// Text variables

std::string Menu::TextOf(int id) {
    TextManager* texts = TextManager::Instance();
    // HasText comes first, so an id that exists never enters the set. A missing id reaches GetText
    // once and gets only the mark after that.
    if (texts->HasText(id) || missingTextsReported.insert(id).second) {
        return texts->GetText(id);
    }
    return TextManager::MissingTextMark(id);
}

std::string Menu::ReplaceTextVariables(const std::string& text) {
    std::string result = text;
    int replacements = 0;
    size_t p = result.find(kPlaceholderMark);
    while (p != std::string::npos) {
        size_t digits = 0;
        // The cast is needed because std::isdigit is undefined for negative char values, which
        // accented letters can have.
        while (p + 1 + digits < result.size() &&
               std::isdigit(static_cast<unsigned char>(result[p + 1 + digits]))) {
            ++digits;
        }
        size_t close = std::string::npos;
        std::string value;
        bool known = false;
        if (digits > 0) {
            const size_t after = p + 1 + digits;
            // In "%12%" p is 0, digits is 2 and the closing mark is at 3, so four characters are
            // replaced. Seven digits at most keep the id within an int. A mark followed by a digit
            // is not looked up as a variable, so "%1st%" stays.
            if (digits <= size_t(kMaxTextIdDigits) && after < result.size() &&
                result[after] == kPlaceholderMark) {
                int id = 0;
                ReadIntToken(std::string_view(result).substr(p + 1, digits), id);
                close = after;
                value = TextOf(id);
                known = true;
            }
        } else {
            close = result.find(kPlaceholderMark, p + 1);
            if (close == std::string::npos) {
                break;
            }
            auto found = textVariables.find(result.substr(p, close - p + 1));
            if (found != textVariables.end()) {
                value = found->second;
                known = true;
            }
        }
        if (!known) {
            // Goes on from the very next mark, because the one that closed a failed match may open
            // a real placeholder: in "5% of %name%" the key "% of %" is unknown, then "%name%" is
            // found.
            p = result.find(kPlaceholderMark, p + 1);
            continue;
        }
        // Stops a variable whose text contains its own key from expanding forever: 64 replacements
        // are made and the next is refused.
        if (replacements == kMaxReplacements) {
            DebugWarning("Menu::ReplaceTextVariables: more than %d replacements in \"%s\"; the rest stays as "
                         "written\n",
                         kMaxReplacements, text.c_str());
            break;
        }
        ++replacements;
        result.replace(p, close - p + 1, value);
        // Searches from p itself, not past the inserted value, so placeholders inside that value
        // are expanded as well.
        p = result.find(kPlaceholderMark, p);
    }
    return result;
}
