#pragma once
// What race_sim records of the computer riders' fights, and the "combat" checks. Every
// command a computer controller queues is read before the riders carry it out, with the
// metres from the rider's bike to the nearest other bike; every combat is kept with its
// attacker, target, start, end and the largest combat time seen while it lasted.
//
// The checks of a race with a human: at least one combat starts, every combat targets
// a human, every melee command (9, 10, 22, 23) has another bike within the hit
// controller's reach of the attacker's (sqrt (2.8^2 + 1.1^2) = 3.008 m with the shipped
// values: a rider straight beside at 2.98 m with its bike 0.3 m higher scores and is
// struck, so 2.99 m is too tight on the hill), no rider queues two melee commands less
// than 2 s apart (the least hold-off of the shipped hit values), no combat time passes
// the race's limit by more than one frame's growth (40 frame times while the target
// boosts), and the fighting riders seldom touch their targets: a frame in which both
// bikes of a fight meet another bike counts as a touch, and there are at most 40 of them
// per minute of fighting (a fight that rides into its target touches it 25-110 times a
// minute, 75 in the default run; fights that keep clear of it 0-35). With the player
// under a computer controller no combat starts at all. No timing is checked.
#include "bench/RaceFigures.h"

#include <algorithm>
#include <vector>

namespace bench {

inline constexpr float kMinMeleeInterval = 2.0f;     // seconds
inline constexpr float kBoostingCombatClock = 40.0f; // the combat clock's rate while the target boosts
inline constexpr float kMaxTouchesPerFightMinute = 40.0f;

inline bool IsMeleeCommand(int command) {
    return command == 9 || command == 10 || command == 22 || command == 23;
}

struct QueuedCommand {
    int rider = 0;
    int command = 0;
    float time = 0.0f;    // seconds into the race
    float nearest = 0.0f; // metres to the nearest other bike
};

struct CombatRecord {
    int attacker = 0;
    int target = 0;
    float start = 0.0f;
    float end = -1.0f; // below 0 while it lasts
    float largestTime = 0.0f;
};

struct CombatFigures {
    std::vector<QueuedCommand> commands;
    std::vector<CombatRecord> combats;
    float fightSeconds = 0.0f; // summed over the fighting riders
    int targetTouches = 0;     // frames in which a fighting rider's bike and its target's met bikes

    // One frame of one rider's fight: whether its bike and its target's touched.
    void FightFrame(bool touched, float dt) {
        fightSeconds += dt;
        targetTouches += touched ? 1 : 0;
    }
    float TouchesPerFightMinute() const {
        return fightSeconds > 0.0f ? targetTouches * 60.0f / fightSeconds : 0.0f;
    }

    void Queued(int rider, int command, float time, float nearest) {
        commands.push_back({rider, command, time, nearest});
    }
    // One frame of a computer rider's fight state.
    void Sample(int attacker, bool inCombat, int target, float combatTime, float now) {
        CombatRecord* open = Open(attacker);
        if (open && (!inCombat || open->target != target)) {
            open->end = now;
            open = nullptr;
        }
        if (inCombat && !open) {
            combats.push_back({attacker, target, now, -1.0f, combatTime});
            open = &combats.back();
        }
        if (open)
            open->largestTime = std::max(open->largestTime, combatTime);
    }
    CombatRecord* Open(int attacker) {
        for (CombatRecord& combat : combats)
            if (combat.attacker == attacker && combat.end < 0.0f)
                return &combat;
        return nullptr;
    }

    // The group's rules; `isHuman` tells the human riders' ids.
    template <typename IsHuman>
    int Check(bool computerPlayer, float combatTimeLimit, float meleeReach, float dt, IsHuman isHuman) const {
        Checks checks;
        if (computerPlayer) {
            checks.Rule("no combat starts with the player under a computer controller", combats.empty(),
                        Figure("%.0f combats", double(combats.size())));
            return checks.Finish("combat");
        }
        int humanTargets = 0, meleeCommands = 0, farMelee = 0, quickMelee = 0;
        float largestTime = 0.0f, farthest = 0.0f, quickest = 1e9f;
        for (const CombatRecord& combat : combats) {
            humanTargets += isHuman(combat.target) ? 1 : 0;
            largestTime = std::max(largestTime, combat.largestTime);
        }
        for (size_t i = 0; i < commands.size(); ++i) {
            const QueuedCommand& each = commands[i];
            if (!IsMeleeCommand(each.command))
                continue;
            ++meleeCommands;
            farthest = std::max(farthest, each.nearest);
            farMelee += each.nearest > meleeReach ? 1 : 0;
            for (size_t j = i + 1; j < commands.size(); ++j)
                if (commands[j].rider == each.rider && IsMeleeCommand(commands[j].command)) {
                    const float gap = commands[j].time - each.time;
                    quickest = std::min(quickest, gap);
                    quickMelee += gap < kMinMeleeInterval ? 1 : 0;
                    break;
                }
        }
        std::printf("combats: %d, melee commands: %d\n", int(combats.size()), meleeCommands);
        std::printf("fights: %.1f s, touching the target in %d frames (%.1f per minute)\n", fightSeconds,
                    targetTouches, TouchesPerFightMinute());
        checks.Rule("at least one combat starts", !combats.empty(),
                    Figure("%.0f combats", double(combats.size())));
        checks.Rule("every combat targets a human", humanTargets == int(combats.size()),
                    Figure("%.0f others", double(int(combats.size()) - humanTargets)));
        checks.Rule("every melee command has another bike within reach", farMelee == 0,
                    Figure("farthest %.3f m", meleeCommands ? farthest : 0.0) +
                        Figure(" of %.3f m", meleeReach));
        checks.Rule("no rider queues two melee commands less than 2 s apart", quickMelee == 0,
                    Figure("quickest %.2f s", quickest < 1e9f ? quickest : 0.0));
        checks.Rule("no combat time passes the limit by more than one frame's growth",
                    largestTime <= combatTimeLimit + kBoostingCombatClock * dt,
                    Figure("largest %.2f s", largestTime));
        checks.Rule("fighting riders touch their targets at most 40 times per minute of fighting",
                    TouchesPerFightMinute() <= kMaxTouchesPerFightMinute,
                    Figure("%.1f per minute", TouchesPerFightMinute()));
        return checks.Finish("combat");
    }
};

} // namespace bench
