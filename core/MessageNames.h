#pragma once
// The messages the game sends and answers, one named constant each: a sender passes
// `messages::kBikeCrash.Id()`, a listener compares the id it was handed with it, so a
// mistyped name is a compile error instead of a new message nobody hears. The text is
// the message's name in the message server (the name tests, logs and the editor see).
//
// A message id is valid only while the game state that gave it runs (MessageServer.h):
// a name looks its id up once per game state, the first time it is asked for it, and
// keeps it until the server starts or stops again. Outside a game state every lookup
// goes to the server, which logs it.
//
// A message a new subsystem sends or answers joins this header.
#include "core/MessageServer.h"

class MessageName {
public:
    explicit constexpr MessageName(const char* text) : text(text) {}
    MessageName(const MessageName&) = delete;
    MessageName& operator=(const MessageName&) = delete;

    const char* Text() const { return text; }
    // The id in the running game state.
    int Id() const {
        MessageServer* server = MessageServer::Instance();
        if (!server->IsRunning() || cachedRun != server->GetRun()) {
            id = server->GetMessageId(text);
            cachedRun = server->IsRunning() ? server->GetRun() : 0;
        }
        return id;
    }
    bool Is(int messageId) const { return messageId == Id(); }

private:
    const char* text;
    mutable int id = 0;
    mutable unsigned cachedRun = 0; // the server's run the id belongs to; 0: none
};

namespace messages {

// The race and the bikes on it.
inline constinit const MessageName kRaceStart{"race start"};
inline constinit const MessageName kInitBike{"init bike"};
inline constinit const MessageName kReset{"reset"};
inline constinit const MessageName kResetBike{"reset bike"};
inline constinit const MessageName kWrongWayReset{"wrong way reset"};
inline constinit const MessageName kBikeResetToTrack{"bike reset to track"};

// Crashes.
inline constinit const MessageName kBikeCrash{"bike crash"};
inline constinit const MessageName kFinishingMoveBikeCrash{"finishing move bike crash"};
inline constinit const MessageName kActivateCrashingBike{"activate crashing bike"};
inline constinit const MessageName kActivateFinalCrashingBike{"activate final crashing bike"};
inline constinit const MessageName kActivateInvisibleCrash{"activate invisible crash"};
inline constinit const MessageName kDeactivateCrashingBike{"deactivate crashing bike"};
inline constinit const MessageName kAccident{"accident"};

// Pick-ups.
inline constinit const MessageName kPickedUpHealthpack{"picked up healthpack"};
inline constinit const MessageName kPickedUpWeapon{"picked up weapon"};
inline constinit const MessageName kPickedUpBoost{"picked up boost"};
// Every weapon crate registers its place with the computer riders' obstacle registry.
inline constinit const MessageName kCrateReportPosition{"crate report position"};

// The rider's animations.
inline constinit const MessageName kAnimJump{"anim jump"};
inline constinit const MessageName kAnimDropWheelie{"anim drop wheelie"};
inline constinit const MessageName kAnimLanding{"anim landing"};
inline constinit const MessageName kAnimChangeGear{"anim change gear"};

// The level.
inline constinit const MessageName kRecreateTraffic{"recreate traffic"};
inline constinit const MessageName kDeleteAllAirborneProjectiles{"delete all airborne projectiles"};
inline constinit const MessageName kResetAllTutorials{"reset all tutorials"};
// What the game state answers: an element queued for deletion at the frame's end, the
// last element of a name, a tutorial text shown behind a pause; the menu state reads and
// writes the save game.
inline constinit const MessageName kDeleteGameElement{"delete game element"};
inline constinit const MessageName kFindGameElement{"find game element"};
inline constinit const MessageName kDisplayTutorialMessage{"display tutorial message"};
inline constinit const MessageName kReadGameData{"read game data"};
inline constinit const MessageName kWriteGameData{"write game data"};

// The menus' input, sent by the menu manager to the screen and its selected item; "key
// press" carries the typed character.
inline constinit const MessageName kMenuBack{"menu back"};
inline constinit const MessageName kMenuUp{"menu up"};
inline constinit const MessageName kMenuDown{"menu down"};
inline constinit const MessageName kMenuLeft{"menu left"};
inline constinit const MessageName kMenuRight{"menu right"};
inline constinit const MessageName kMenuSelect{"menu select"};
inline constinit const MessageName kKeyPress{"key press"};
// The menu manager asks the menu state for the intro video (a profile that has completed
// no track opens the track selection).
inline constinit const MessageName kPlayIntroVideo{"play intro video"};

} // namespace messages
