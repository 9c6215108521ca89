// The HUD's layout, the settings object of cast "hud": its text elements, rects and
// tunables, and per panel the colours of its materials. The keys and sections are the
// settings file's (data/common/settings/global/hud.txt); they never change.
#include "render/Hud.h"

#include "core/Serializer.h"
#include "core/StringUtil.h"

#include <initializer_list>

namespace {

// The label does more than name the panel: it starts the keys of the panel's material colours, so
// rewording one changes the keys those colours are stored under.
struct SegmentName {
    const char* file;
    const char* label;
};
// HudSegment values are cast straight to row numbers, so the rows must keep the order of that
// enum. SerializeMaterials splits the table at kHudOnePlayerSegments: the rows below it serve one
// player, the rest two. A row too many does not compile, but a missing one does, and leaves null
// pointers at the end.
constexpr SegmentName kSegmentNames[kHudSegments] = {
    {"BoostBar.dff", "Boost bar"},
    {"BoostIcon.dff", "Boost icon"},
    {"Bottom.dff", "bottom"},
    {"Centre.dff", "centre"},
    {"CentreCounter.dff", "centre counter"},
    {"CentreRight.dff", "centre right"},
    {"RadarCircle.dff", "radar circle"},
    {"RadarMarker.dff", "radar marker"},
    {"TopLeft.dff", "top left"},
    {"TopLeftSPLIT.dff", "top left split"},
    {"TopLeftTIMER.dff", "top left timer"},
    {"TopRight.dff", "top right"},
    {"TopRightLAP.dff", "top right lap"},
    {"DownArrow.dff", "Arrow Down"},
    {"UpArrow.dff", "Arrow Up"},
    {"ShiftPane.dff", "Gear shift"},
    {"mp_BoostBar.dff", "MP boost bar"},
    {"mp_BoostIcon.dff", "MP boost icon"},
    {"mp_Bottom.dff", "MP bottom"},
    {"mp_CentreCounter.dff", "MP center counter"},
    {"mp_DownArrow.dff", "MP arrow down"},
    {"mp_UpArrow.dff", "MP arrow up"},
    {"mp_ShiftPane.dff", "MP shift pane"},
    {"mp_FatalCounter.dff", "MP fatal counter"},
    {"mp_TopLeftTimer.dff", "MP top left timer"},
    {"mp_TopRight.dff", "MP top right"},
    {"mp_TopRightLap.dff", "MP top right lap"},
};

// The keys of the four values of a rect, for the rects whose keys are not
// "<prefix> x", "<prefix> y", "<prefix> w", "<prefix> h".
using RectKeys = const char* const[4];
// Shared by the recovery bar and the kill symbol; their sections keep the equal keys apart, and a
// change here changes both.
constexpr RectKeys kRecoveryBarKeys = {"Position X", "Position Y", "Width", "Height"};
constexpr RectKeys kMpRecoveryBarKeys = {"MP Position X", "MP Position Y", "MP Width", "MP Height"};
constexpr RectKeys kNitroMessageKeys = {"nitroMessageRectX", "nitroMessageRectY", "nitroMessageRectW",
                                        "nitroMessageRectH"};
constexpr RectKeys kNitroBarKeys = {"nitroBarPosX", "nitroBarPosY", "nitroBarPosWidth", "nitroBarPosHeight"};
constexpr RectKeys kMpNitroBarKeys = {"mp_nitroBarPosX", "mp_nitroBarPosY", "mp_nitroBarPosWidth",
                                      "mp_nitroBarPosHeight"};

// Builds each key from the prefix: "weapon rect" gives "weapon rect x" for rect[0] and so on to
// "weapon rect h" for rect[3]. The formatted string is a temporary that lives only until the call
// using it returns.
void SerializeRect(Serializer& s, const char* prefix, float rect[4]) {
    static const char* const kParts[] = {"x", "y", "w", "h"};
    for (int k = 0; k < 4; ++k)
        s.SerializeFloat(StringUtil::Format("%s %s", prefix, kParts[k]).c_str(), rect[k]);
}

// Takes the keys as they are, in the order x, y, width, height. The rect's element type chooses
// between this overload and the next, so retyping a field in Hud also changes how it is
// serialized.
void SerializeRect(Serializer& s, RectKeys keys, float rect[4]) {
    for (int k = 0; k < 4; ++k)
        s.SerializeFloat(keys[k], rect[k]);
}

void SerializeRect(Serializer& s, RectKeys keys, int rect[4]) {
    for (int k = 0; k < 4; ++k)
        s.SerializeInt(keys[k], rect[k]);
}

// Text elements of the layout by their keys.
struct NamedText {
    const char* key;
    Hud::TextElement Hud::*element;
};

// Works through the list in order, so the list's order is the file's. The address passed is that
// of the element inside hud, not of a copy, so loaded values land there.
void SerializeTexts(Serializer& s, Hud& hud, std::initializer_list<NamedText> texts) {
    for (const NamedText& text : texts)
        s.SerializeObject(text.key, &(hud.*text.element));
}

// Text elements numbered from 1 ("lapTime 1", "Gear 1", ...).
void SerializeNumbered(Serializer& s, const char* format, Hud::TextElement* elements, int count) {
    // The keys count from 1 and the array from 0: "bandanas %01d" with count 2 puts elements[0]
    // under "bandanas 1" and elements[1] under "bandanas 2".
    for (int k = 0; k < count; ++k)
        s.SerializeObject(StringUtil::Format(format, k + 1).c_str(), &elements[k]);
}

// [SECTION] The sections of the layout, in the file's order

void SerializePositionTexts(Serializer& s, const char* name, Hud& hud) {
    s.BeginSection("Segment 1", name);
    SerializeTexts(s, hud,
                   {{"positionNumber", &Hud::positionNumber},
                    {"positionPostfix", &Hud::positionPostfix},
                    {"positionText", &Hud::positionText},
                    {"positionSlash", &Hud::positionSlash},
                    {"positionTotal", &Hud::positionTotal}});
    s.EndSection();
}

void SerializeLapAndCounterTexts(Serializer& s, const char* name, Hud& hud) {
    s.BeginSection("Segment 2", name);
    SerializeTexts(s, hud,
                   {{"lapCurrent", &Hud::lapCurrent},
                    {"lapSlash", &Hud::lapSlash},
                    {"lapTotal", &Hud::lapTotal},
                    {"lapText", &Hud::lapText}});
    SerializeNumbered(s, "bandanas %01d", hud.bandanas, 2);
    SerializeTexts(s, hud,
                   {{"checkpoints", &Hud::checkpointsElement},
                    {"killCount", &Hud::killCountElement},
                    {"time", &Hud::time}});
    SerializeNumbered(s, "lapTime %01d", hud.lapTimeElements, Hud::kLapTimes);
    s.EndSection();
}

void SerializeIconRects(Serializer& s, const char* name, Hud& hud) {
    s.BeginSection("Segment 4", name);
    SerializeRect(s, "weapon rect", hud.weaponRect);
    // The two-player rect has a section nested in this one, so two EndSection calls follow: the
    // first closes the nested section, the second "Segment 4". The medals come after both and
    // belong to neither.
    s.BeginSection("MP weapon position", name);
    SerializeRect(s, "MP weapon rect", hud.mpWeaponRect);
    s.EndSection();
    s.EndSection();
    s.BeginSection("medals", name);
    SerializeRect(s, "gold rect", hud.goldRect);
    SerializeRect(s, "silver rect", hud.silverRect);
    s.EndSection();
}

void SerializeSpeedTexts(Serializer& s, const char* name, Hud& hud) {
    // A second section under the key "Segment 4", separate from the one SerializeIconRects writes,
    // with the medals between them. Joining the two would change the file's layout.
    s.BeginSection("Segment 4", name);
    SerializeTexts(s, hud, {{"speed", &Hud::speedElement}, {"speed unit", &Hud::speedUnitElement}});
    s.EndSection();
}

void SerializeMessageTexts(Serializer& s, const char* name, Hud& hud) {
    s.BeginSection("Segment 5", name);
    SerializeTexts(s, hud,
                   {{"missionInfo time", &Hud::missionInfoTime},
                    {"missionInfo distance", &Hud::missionInfoDistance},
                    {"missionInfo unit", &Hud::missionInfoUnit}});
    s.EndSection();
    s.BeginSection("Segment 6", name);
    SerializeTexts(s, hud,
                   {{"popupMessage", &Hud::popupMessage}, {"popupMessageRaceMP", &Hud::popupMessageRaceMP}});
    s.EndSection();
    // Both sections are closed by now, so these three texts lie directly in the "Hud" section that
    // Hud::Serialize holds open.
    SerializeTexts(s, hud,
                   {{"missionInfoLeft", &Hud::missionInfoLeft},
                    {"missionInfoRight", &Hud::missionInfoRight},
                    {"wrongWay", &Hud::wrongWayElement}});
}

void SerializeShakeAndRadar(Serializer& s, const char* name, Hud& hud) {
    s.BeginSection("Hud Shake", name);
    s.SerializeFloat("hudShakeAmount", hud.hudShakeAmount);
    // SetNitroActive copies this value into a player's shake timer when nitro comes on, so a new
    // value takes effect with the next shake, and 0 leaves the timer at zero.
    s.SerializeFloat("hudShakeTime", hud.hudShakeTime);
    s.SerializeFloat("hudShakeDelay", hud.hudShakeDelay);
    s.EndSection();
    s.BeginSection("Radar", name);
    s.SerializeFloat("maxRadarDistance", hud.maxRadarDistance);
    s.EndSection();
}

void SerializeSpeedAndPopupLooks(Serializer& s, Hud& hud) {
    s.SerializeFloat("speedMultiplicator", hud.speedMultiplicator);
    s.SerializeColor("popupGradientTop", hud.popupGradientTop);
    s.SerializeColor("popupGradientBottom", hud.popupGradientBottom);
}

void SerializeRecoveryBar(Serializer& s, const char* name, Hud& hud) {
    s.BeginSection("Woosy Recovery Bar", name);
    SerializeRect(s, kRecoveryBarKeys, hud.woosyRect);
    s.BeginSection("MP Woosy Recovery Bar", name);
    SerializeRect(s, kMpRecoveryBarKeys, hud.mpWoosyRect);
    s.SerializeInt("MP Player2 Y Offset", hud.mpWoosyPlayer2Offset);
    s.EndSection();
    s.EndSection();
}

void SerializeKillSymbol(Serializer& s, const char* name, Hud& hud) {
    s.BeginSection("Kill count symbol", name);
    SerializeRect(s, kRecoveryBarKeys, hud.killSymbolRect);
    s.EndSection();
}

// The gears, with the fatal counter and the two-player lap panel's offset inside.
void SerializeGearShift(Serializer& s, const char* name, Hud& hud) {
    s.BeginSection("Gear shift", name);
    SerializeNumbered(s, "Gear %d", hud.gearElements, Hud::kGears);
    s.SerializeFloat("Active gear scale", hud.activeGearScale);
    s.SerializeFloat("Active gear speed", hud.activeGearSpeed);
    s.SerializeFloat("Active gear x pos", hud.activeGearX);
    s.SerializeFloat("Active gear y pos", hud.activeGearY);
    s.SerializeColor("Active gear colour", hud.activeGearColour);
    s.BeginSection("Fatal counter", name);
    SerializeTexts(s, hud, {{"Fatal counter", &Hud::fatalCounterElement}});
    s.EndSection();
    s.BeginSection("Multiplayer clump", name);
    s.SerializeFloat("Offset top right lap", hud.offsetTopRightLap);
    s.EndSection();
    s.EndSection();
}

// Per panel of the player count, one colour per material it loaded ("<label> <n>").
void SerializeMaterialColours(Serializer& s, Hud& hud, int first, int end) {
    // The number of keys follows the size of each panel's vector, so the vectors must be filled,
    // one entry per material, before this runs; an empty one adds no key. With two colours, row 8
    // gives "top left 1" and "top left 2".
    for (int k = first; k < end; ++k) {
        std::vector<Color>& colours = hud.materialColours[k];
        for (size_t m = 0; m < colours.size(); ++m)
            s.SerializeColor(StringUtil::Format("%s %d", kSegmentNames[k].label, int(m) + 1).c_str(),
                             colours[m]);
    }
}

// The panels' colours (two players' in a section of their own), then the nitro
// message's and the nitro bars' places.
void SerializeMaterials(Serializer& s, const char* name, Hud& hud) {
    s.BeginSection("Materials", name);
    // The colours of the current player count are the only ones visited, so twoPlayers must be set
    // before the layout is serialized. The other mode's colours keep the values they had.
    if (hud.twoPlayers) {
        s.BeginSection("Multiplayer", name);
        SerializeMaterialColours(s, hud, kHudOnePlayerSegments, kHudSegments);
        s.EndSection();
    } else {
        SerializeMaterialColours(s, hud, 0, kHudOnePlayerSegments);
    }
    // From here on the player count plays no part: the one-player and the two-player nitro bar are
    // both serialized each time.
    SerializeRect(s, kNitroMessageKeys, hud.nitroMessageRect);
    s.SerializeFloat("nitroMessageDestX", hud.nitroMessageDest[0]);
    s.SerializeFloat("nitroMessageDestY", hud.nitroMessageDest[1]);
    SerializeRect(s, kNitroBarKeys, hud.nitroBarRect);
    SerializeRect(s, kMpNitroBarKeys, hud.mpNitroBarRect);
    s.EndSection();
}

} // namespace

// Indexes the table without a range check, so the value must be a real panel: kHudSegments or more
// would read past the last row.
const char* HudSegmentFile(HudSegment segment) { return kSegmentNames[static_cast<int>(segment)].file; }
const char* HudSegmentLabel(HudSegment segment) { return kSegmentNames[static_cast<int>(segment)].label; }

// [SECTION] Settings

void Hud::TextElement::ClearCaches() const {
    // The remembered text, the flag and the cache of a player are reset together, so that none of
    // them stands for a state the others have lost.
    for (int p = 0; p < kPlayers; ++p) {
        lastText[p].clear();
        cached[p] = false;
        caches[p].clear();
    }
}

// Position and scale have a second set of values for two players, in a nested section; colour,
// alignment, font and display rect are shared by both modes.
void Hud::TextElement::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Text Element", name);
    s.SerializeFloat("position x", x);
    s.SerializeFloat("position y", y);
    s.SerializeFloat("scale", scale);
    s.SerializeColor("color", colour);
    s.Hint("combobox [left][right][center]", nullptr);
    s.SerializeInt("alignment", alignment);
    s.SerializeString("font", font);
    s.SerializeBool("proportional numbers", proportionalNumbers);
    s.SerializeFloat("display rect x", rect[0]);
    s.SerializeFloat("display rect y", rect[1]);
    s.SerializeFloat("display rect w", rect[2]);
    s.SerializeFloat("display rect h", rect[3]);
    s.BeginSection("Multiplayer", name);
    s.SerializeFloat("MP position x", mpX);
    s.SerializeFloat("MP position y", mpY);
    s.SerializeFloat("MP scale", mpScale);
    s.EndSection();
    s.EndSection();
    // What was cached may rest on the old font, scale or place, so without this a loaded layout
    // could go on showing text made for the earlier one.
    ClearCaches();
}

// Keeps one "Hud" section open around all the others. Some of the calls write keys straight into
// it, so they depend on the calls before them having closed every section they opened.
void Hud::Serialize(Serializer& s, const char* name) {
    s.BeginSection("Hud", name);
    SerializePositionTexts(s, name, *this);
    SerializeLapAndCounterTexts(s, name, *this);
    SerializeIconRects(s, name, *this);
    SerializeSpeedTexts(s, name, *this);
    SerializeMessageTexts(s, name, *this);
    SerializeShakeAndRadar(s, name, *this);
    SerializeSpeedAndPopupLooks(s, *this);
    SerializeRecoveryBar(s, name, *this);
    SerializeKillSymbol(s, name, *this);
    SerializeGearShift(s, name, *this);
    SerializeMaterials(s, name, *this);
    s.EndSection();
}

// [SECTION] The texts' caches

void Hud::ClearAllCaches() {
    // This list is kept by hand: a text element added to Hud has to be added here too, or it keeps
    // its caches when the others lose theirs. The lap times and gears are arrays with loops of
    // their own below.
    TextElement* elements[] = {&positionNumber,
                               &positionPostfix,
                               &positionText,
                               &positionSlash,
                               &positionTotal,
                               &lapCurrent,
                               &lapSlash,
                               &lapTotal,
                               &lapText,
                               &bandanas[0],
                               &bandanas[1],
                               &checkpointsElement,
                               &killCountElement,
                               &time,
                               &speedElement,
                               &speedUnitElement,
                               &missionInfoTime,
                               &missionInfoDistance,
                               &missionInfoUnit,
                               &popupMessage,
                               &popupMessageRaceMP,
                               &missionInfoLeft,
                               &missionInfoRight,
                               &wrongWayElement,
                               &unusedElement,
                               &fatalCounterElement};
    for (TextElement* element : elements)
        element->ClearCaches();
    for (TextElement& element : lapTimeElements)
        element.ClearCaches();
    for (TextElement& element : gearElements)
        element.ClearCaches();
}
