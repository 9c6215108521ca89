// The riders' content: the skinned model (capsule limbs over the 42-bone skeleton,
// joints weighted over two bones), the rider types' dictionaries, one table of
// per-bone key poses from which every slot's clip is made, and the slot table.
#include "tools/content/RiderContent.h"

#include "kit/gfx/hierarchy.h"
#include "kit/gfx/raster.h"
#include "kit/gfx/texture.h"
#include "tools/content/Content.h"
#include "tools/content/Meshes.h"
#include "tools/content/RagdollContent.h"
#include "tools/content/RiderSkeleton.h"
#include "tools/packer/packer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace content {
namespace {

namespace gfx = kit::gfx;

// [SECTION] The skeleton in the bind pose

gfx::V3 BindOffset(int bone) {
    const float* b = rider::kBones[size_t(bone)].bind;
    return {b[0], b[1], b[2]};
}

// Adds the offsets from the bone up to the root, whose negative parent ends the loop. A plain sum
// is enough because the bind pose has no rotations: MakeRiderClump places its bone frames by
// translation alone.
gfx::V3 BindPosition(int bone) {
    gfx::V3 p;
    for (int b = bone; b >= 0; b = rider::kBones[size_t(b)].parent)
        p = p + BindOffset(b);
    return p;
}

// [SECTION] Poses: a rotation per bone and the hips' offset

struct Pose {
    // Indexed by bone and relative to the parent bone; ClipFromKeys copies these into the keys
    // unchanged. A pose made with no turns serves as the bind pose, as Bind shows.
    std::array<gfx::Quat, rider::kBoneCount> turn{};
    gfx::V3 hips; // added to the hips' bind offset

    // Turns a bone further: about z first, then x, then y (degrees).
    Pose& Turn(int bone, float x, float y, float z) {
        gfx::Quat q = gfx::QuatMultiply(
            gfx::QuatFromAxisAngle({0, 1, 0}, y),
            gfx::QuatMultiply(gfx::QuatFromAxisAngle({1, 0, 0}, x), gfx::QuatFromAxisAngle({0, 0, 1}, z)));
        // The new turn is multiplied on the right, so it acts in the axes of the bone as already
        // turned, and the order of chained calls counts. Turns about one axis simply add: Riding's
        // 25 degrees about x and Tucked's 22 make 47. Normalising keeps rounding errors from
        // building up over the calls.
        turn[size_t(bone)] = gfx::QuatNormalize(gfx::QuatMultiply(turn[size_t(bone)], q));
        return *this;
    }
    // A left bone and its right twin, mirrored.
    Pose& TurnBoth(int left, float x, float y, float z) {
        Turn(left, x, y, z);
        // Mirroring in the plane x = 0 keeps a turn about x and reverses those about y and z: 8
        // degrees about z on the left thigh become -8 on the right one.
        return Turn(rider::MirrorBone(left), x, -y, -z);
    }
    Pose& Move(gfx::V3 offset) {
        // Offsets add up, so a pose built on Riding counts from the seat: Falling's 0.25 upwards
        // on top of -0.2 leaves the hips 0.05 above their bind height.
        hips = hips + offset;
        return *this;
    }
};

Pose Bind() { return {}; }

// Seated on the bike: the root is the seat's foot point, hands on the bars.
Pose Riding() {
    // Most other poses start from this one and add turns to it, so a change here moves nearly
    // every clip.
    Pose p;
    p.Move({0, -0.2f, -0.3f});
    // The pitches of the leg almost cancel, -78 + 95 - 15 = 2, which leaves the foot about level
    // although thigh and calf are bent sharply.
    p.TurnBoth(rider::kLeftThigh, -78, 0, 8)
        .TurnBoth(rider::kLeftCalf, 95, 0, 0)
        .TurnBoth(rider::kLeftFoot, -15, 0, 0);
    // The neck gives back 25 of the spine's 35 degrees of forward pitch, so the rider looks ahead
    // and not at the tank.
    p.Turn(rider::kSpine0, 25, 0, 0).Turn(rider::kSpine1, 10, 0, 0).Turn(rider::kNeck, -25, 0, 0);
    // The spine's pitch turns the arms down: they rise against it to reach the bars.
    p.TurnBoth(rider::kLeftUpperArm, 0, -69, 12).TurnBoth(rider::kLeftForeArm, 0, -15, 0);
    return p;
}

Pose Tucked() {
    Pose p = Riding();
    // These come on top of Riding: the spine's pitch becomes 47 + 22 and the neck's -53, so the
    // head is pitched 16 degrees in all, little more than the 10 of the riding pose.
    p.Turn(rider::kSpine0, 22, 0, 0).Turn(rider::kSpine1, 12, 0, 0).Turn(rider::kNeck, -28, 0, 0);
    return p.TurnBoth(rider::kLeftForeArm, 0, -20, 0);
}

// Leaning into a left turn (the right one is its mirror).
Pose LeanLeft(Pose p = Riding()) {
    // A negative roll about z leans to the left. Hips and spine add up to -36 degrees, of which
    // the head takes back 10, and the left thigh is turned outwards. The pose to lean is a
    // parameter, so arm poses can be leaned as well.
    p.Turn(rider::kHips, 0, 0, -14).Turn(rider::kSpine0, 0, 0, -14).Turn(rider::kSpine1, 0, 0, -8);
    p.Turn(rider::kHead, 0, 0, 10).Turn(rider::kLeftThigh, 0, 0, 22);
    return p;
}

// The family clip's spine roll for its lean variants.
Pose Roll(Pose p, float degrees) { return p.Turn(rider::kSpine0, 0, 0, degrees); }

// Left arm poses (bone 17 is the hand that strikes and holds the weapon): the upper
// arm swung forward by -upperY and raised by upperZ, on top of what the riding
// spine's pitch takes away from an arm pointing forward.
Pose LeftArm(Pose p, float upperY, float upperZ, float foreY) {
    // Turn adds to what a bone already has, so the riding arm is cleared first; the angles below
    // then count from the bind pose. The right arm stays on the bar.
    p.turn[rider::kLeftUpperArm] = {};
    p.turn[rider::kLeftForeArm] = {};
    // How far the arm points forward, from 0 to 1: an upperY of -90 gives 1 and adds the full 35
    // degrees, the riding spine's 25 + 10; -30 gives 0.5 and adds 17.5; an arm swung backwards
    // gives 0 and adds nothing.
    const float forward = std::max(0.0f, -std::sin(upperY * float(M_PI) / 180.0f));
    return p.Turn(rider::kLeftUpperArm, 0, upperY, upperZ + 35 * forward)
        .Turn(rider::kLeftForeArm, 0, foreY, 0);
}

// [SECTION] Clips: key poses in time

struct KeyPose {
    float time;
    Pose pose;
};

// Turns the table round: the input lists poses with all their bones, the result lists bones with
// all their keys. The keys are passed on in the order given, so they must be listed by rising
// time. The caller owns the animation and releases it with AnimationDestroy.
gfx::Animation* ClipFromKeys(const std::vector<KeyPose>& keys) {
    std::vector<std::vector<gfx::KeyFrame>> nodes(rider::kBoneCount);
    for (int bone = 0; bone < rider::kBoneCount; ++bone) {
        for (const KeyPose& key : keys) {
            // The bones keep their bind offset at every key and move by rotation only; the hips
            // alone also take the pose's offset, which carries the whole body with them.
            gfx::V3 t = BindOffset(bone);
            if (bone == rider::kHips)
                t = t + key.pose.hips;
            nodes[size_t(bone)].push_back({-1, key.time, key.pose.turn[size_t(bone)], t});
        }
    }
    return gfx::AnimationCreateFromNodeKeys(0, nodes);
}

// Riding into the full pose (held at the end).
std::vector<KeyPose> Ramp(const Pose& full, float duration = 0.5f) {
    return {{0, Riding()}, {duration, full}};
}

// From riding through the poses and back to riding at the end.
std::vector<KeyPose> Action(float duration, std::vector<KeyPose> middle) {
    // Adds the riding keys at both ends, so the middle times must lie between 0 and the duration:
    // Action(0.5, {{0.25, gear}}) has keys at 0, 0.25 and 0.5. Starting and ending in the same
    // pose lets the clip join the riding loop without a jump.
    std::vector<KeyPose> keys{{0, Riding()}};
    keys.insert(keys.end(), middle.begin(), middle.end());
    keys.push_back({duration, Riding()});
    return keys;
}

// A loop ends where it starts.
std::vector<KeyPose> Loop(const Pose& a, const Pose& b, float duration = 2.0f) {
    return {{0, a}, {duration * 0.5f, b}, {duration, a}};
}

// Two equal keys give a still pose a length in time; a single key would have none.
std::vector<KeyPose> Hold(const Pose& pose, float duration) { return {{0, pose}, {duration, pose}}; }

// The actions of one weapon family on the left and the right side (the left hand
// holds the weapon: on the right side it swings across the body).
struct WeaponSwing {
    // The arm's two positions as LeftArm takes them, Y forward or back and Z up or down: first
    // drawn back to strike, then at the end of the blow.
    float duration;
    float raiseY, raiseZ, strikeY, strikeZ;
};

std::vector<KeyPose> Swing(const WeaponSwing& w, bool rightSide, float roll) {
    const float side = rightSide ? -1.0f : 1.0f;
    Pose raised = Roll(LeftArm(Riding(), w.raiseY, w.raiseZ, -30), roll);
    raised.Turn(rider::kSpine1, 0, 12 * side, 0);
    Pose strike = Roll(LeftArm(Riding(), w.strikeY, w.strikeZ, -5), roll);
    strike.Turn(rider::kSpine1, 0, -18 * side, 0);
    if (rightSide) {
        // On the right the arm must reach across the chest, so its forward angles are built round
        // -95 and -160 and the table's own values only shift them: the club's 10 and 20 become -98
        // and -154. The heights stay as in the table, and the upper spine turns the same way in
        // both poses, further for the strike.
        raised = Roll(LeftArm(Riding(), -95 - w.raiseY * 0.3f, w.raiseZ, -40), roll);
        raised.Turn(rider::kSpine1, 0, -15, 0);
        strike = Roll(LeftArm(Riding(), -160 + w.strikeY * 0.3f, w.strikeZ, -10), roll);
        strike.Turn(rider::kSpine1, 0, -30, 0);
    }
    // Drawn back at 35% of the time and struck at 60%: for the club's 0.8 that is 0.28 and 0.48,
    // so the blow itself is quicker than the raising before it or the return after it.
    return Action(w.duration, {{w.duration * 0.35f, raised}, {w.duration * 0.6f, strike}});
}

// The columns are duration, raiseY, raiseZ, strikeY and strikeZ. The club drops from 70 to -40
// degrees, while kStunLoop hardly moves between its two poses, so the arm stays held out.
constexpr WeaponSwing kClub{0.8f, 10, 70, 20, -40};
constexpr WeaponSwing kFinish{1.0f, -10, 85, 35, -55};
constexpr WeaponSwing kShotgun{0.8f, -60, 20, -20, -10};
constexpr WeaponSwing kStunOut{0.8f, -80, 10, -40, 0};
constexpr WeaponSwing kStunLoop{0.8f, -85, 5, -75, 5};

Pose Falling(float roll, float pitch) {
    Pose p = Riding();
    // The upper spine adds half of each angle again, so a pitch of -50 bends the trunk by 75
    // degrees in all.
    p.Turn(rider::kSpine0, pitch, 0, roll).Turn(rider::kSpine1, pitch * 0.5f, 0, roll * 0.5f);
    p.TurnBoth(rider::kLeftUpperArm, 0, 40, 70).TurnBoth(rider::kLeftThigh, 40, 0, 15);
    return p.Move({0, 0.25f, 0});
}

using ClipMap = std::map<std::string, std::vector<KeyPose>>;

// The upright, leaning-left and leaning-right variants of a clip: the suffix of its
// stem and the spine's roll.
struct LeanVariant {
    // Appended to the stem after the side, if there is one. It must match the lower-case ending of
    // the slot names, because that is how RiderAnimTable arrives at the same stem.
    const char* suffix;
    float roll;
};
constexpr LeanVariant kLeanVariants[] = {{"", 0.0f}, {"_lean_left", -15.0f}, {"_lean_right", 15.0f}};

// Riding along: cruising, speeding up, braking, leaning and looking round.
void AddRidingClips(ClipMap& clips) {
    // The keys of the map must equal the slot names without "ANM_" and in lower case. A slot whose
    // stem is missing makes MakeRiderClip return null, and BuildCharacterArchive then fails.
    // Right-hand clips are left out where kMirroredStems names a left one.
    Pose ride = Riding(), bob = Riding();
    // The head takes back the 3 degrees the spine adds, so the body bobs while the gaze stays
    // steady.
    bob.Turn(rider::kSpine0, 3, 0, 0).Turn(rider::kHead, -3, 0, 0).Move({0, -0.01f, 0});
    clips["ride_normal"] = Loop(ride, bob);
    Pose fast = Tucked(), fastBob = Tucked();
    fastBob.Turn(rider::kSpine1, 3, 0, 0);
    clips["ride_fast"] = Loop(fast, fastBob);
    Pose accelerate = Riding();
    accelerate.Turn(rider::kSpine0, 12, 0, 0).Move({0, 0, -0.03f});
    clips["accelerate"] = Action(0.5f, {{0.25f, accelerate}});
    Pose brake = Riding();
    brake.Turn(rider::kSpine0, -14, 0, 0).Move({0, 0, -0.06f}).TurnBoth(rider::kLeftForeArm, 0, 18, 0);
    clips["brake"] = Ramp(brake);
    Pose gear = Riding();
    gear.Turn(rider::kLeftFoot, 25, 0, 0);
    clips["change_gear"] = Action(0.5f, {{0.25f, gear}});
    // The same pose at 0.3 and 0.8 holds the tuck between them; the rider takes 0.3 to get down
    // and 0.2 to come back.
    clips["use_nitro"] = Action(1.0f, {{0.3f, Tucked()}, {0.8f, Tucked()}});
    clips["lean_left"] = Ramp(LeanLeft());
    Pose look = Riding();
    look.Turn(rider::kNeck, 0, 35, 0).Turn(rider::kHead, 0, 35, 0);
    clips["look_left"] = {{0, ride}, {0.5f, look}};
    Pose back = Riding();
    back.Turn(rider::kSpine1, 0, 30, 0).Turn(rider::kNeck, 0, 40, 0).Turn(rider::kHead, 0, 45, 0);
    clips["look_back_left"] = Ramp(back);
    clips["tuck_in"] = {{0, ride}, {0.5f, Tucked()}};
}

// Wheelies, stoppies, jumps and slides.
void AddStuntClips(ClipMap& clips) {
    Pose ride = Riding();
    Pose wheelie = Riding();
    wheelie.Turn(rider::kSpine0, -16, 0, 0).TurnBoth(rider::kLeftForeArm, 0, 20, 0);
    // The clip holds the raised pose and has no way in or out. drop_wheelie starts from this very
    // pose, so the two follow each other without a jump.
    clips["wheelie"] = Hold(wheelie, 1.0f);
    clips["drop_wheelie"] = {{0, wheelie}, {0.5f, ride}};
    Pose stoppie = Riding();
    stoppie.Move({0, 0.12f, 0.15f}).Turn(rider::kSpine0, 35, 0, 0);
    clips["stoppie"] = Ramp(stoppie);
    Pose up = Riding(), squat = Riding();
    // Thigh and calf turn against their riding angles, which straightens the knees (the calf's 95
    // drops to 55) and lifts the rider off the seat for the jump.
    up.Move({0, 0.14f, 0}).TurnBoth(rider::kLeftThigh, 30, 0, 0).TurnBoth(rider::kLeftCalf, -40, 0, 0);
    squat.Move({0, -0.05f, 0}).Turn(rider::kSpine0, 25, 0, 0);
    clips["take_jump"] = Action(0.5f, {{0.2f, up}});
    clips["land_jump"] = Action(0.5f, {{0.15f, squat}});
    Pose slide = LeanLeft();
    // Comes on top of LeanLeft's 22 degrees on the same thigh. The calf's bend falls from 95 to
    // 25, which stretches the inner leg out to the side.
    slide.Turn(rider::kLeftThigh, 0, 0, 40).Turn(rider::kLeftCalf, -70, 0, 0);
    clips["slide_full_left"] = Ramp(slide);
}

// Stopping with a foot down and walking the bike backwards.
void AddStandingClips(ClipMap& clips) {
    Pose ride = Riding();
    Pose footDown = Riding();
    // Straightens only the left leg, thigh from -78 to about -30 and calf from 95 to 25, so that
    // the foot reaches down; the right one stays on its peg.
    footDown.Turn(rider::kLeftThigh, 48, 0, 12)
        .Turn(rider::kLeftCalf, -70, 0, 0)
        .Turn(rider::kSpine0, -8, 0, 0);
    clips["ride_to_stop"] = {{0, ride}, {1.0f, footDown}};
    clips["stop_to_ride"] = {{0, footDown}, {1.0f, ride}};
    Pose walkA = footDown, walkB = footDown;
    // walkA ends the start clip, opens and closes the loop and begins the stop clip, so the three
    // join. In walkB the left thigh swings one way and the right one the other, which makes the
    // step.
    walkA.TurnBoth(rider::kLeftThigh, 20, 0, 0);
    walkB.Turn(rider::kLeftThigh, -25, 0, 0).Turn(rider::kRightThigh, 45, 0, 0);
    clips["walk_bike_backwards_start"] = {{0, ride}, {0.5f, walkA}};
    clips["walk_bike_backwards_stop"] = {{0, walkA}, {0.5f, ride}};
    clips["walk_bike_backwards"] = Loop(walkA, walkB);
    // The menus' showroom: standing off the bike, arms down, breathing and looking about.
    Pose standA = Bind(), standB = Bind();
    // Built on the bind pose, not on Riding, so the hips stay at standing height. The arms point
    // sideways there and are turned down by 75 degrees. AddMenuRiders fetches this clip by its
    // name.
    standA.TurnBoth(rider::kLeftUpperArm, 0, 0, -75).TurnBoth(rider::kLeftForeArm, 0, -10, 0);
    standB.TurnBoth(rider::kLeftUpperArm, 0, 0, -72).TurnBoth(rider::kLeftForeArm, 0, -14, 0);
    standB.Turn(rider::kSpine1, 2, 0, 0).Turn(rider::kHead, -3, 8, 0);
    clips[kMenuIdleClip] = Loop(standA, standB, 3.0f);
}

// Punches, holding a weapon, jacking a bike and throwing a grenade.
void AddFightClips(ClipMap& clips) {
    // The blow comes from the elbow: the forearm is folded by 100 degrees in the wind-up and
    // straight in the punch, while the upper arm swings only 20.
    Pose windUp = LeftArm(Riding(), -20, 10, -100), punch = LeftArm(Riding(), 0, 5, 0);
    punch.Turn(rider::kSpine0, 0, 0, -12);
    for (const LeanVariant& lean : kLeanVariants) {
        clips[std::string("punch_left") + lean.suffix] =
            Action(0.6f, {{0.15f, Roll(windUp, lean.roll)}, {0.3f, Roll(punch, lean.roll)}});
    }
    Pose hold = LeftArm(Riding(), -30, 20, -60), holdBob = hold;
    holdBob.Turn(rider::kLeftForeArm, 0, -8, 0);
    clips["hold_weapon_left"] = Loop(hold, holdBob);
    // LeanLeft is applied to the finished arm pose. It leaves both arms as they are and works on
    // hips, spine, head and left thigh, so the order of the two calls does not matter.
    Pose reach = LeanLeft(LeftArm(Riding(), 10, 10, 0)), pull = LeanLeft(LeftArm(Riding(), -10, 30, -70));
    reach.Turn(rider::kSpine0, 0, 0, -20);
    // The reach is held from 0.5 to 1.2 before the pull at 1.6; the rest of the 2.0 goes back to
    // riding.
    clips["jack_left"] = Action(2.0f, {{0.5f, reach}, {1.2f, reach}, {1.6f, pull}});
    Pose throwBack = LeftArm(Riding(), 40, 60, -80), throwOut = LeftArm(Riding(), -70, 45, -10);
    for (const LeanVariant& lean : kLeanVariants) {
        clips[std::string("throw_grenade") + lean.suffix] =
            Action(1.0f, {{0.4f, Roll(throwBack, lean.roll)}, {0.6f, Roll(throwOut, lean.roll)}});
    }
}

// Every weapon family's swing on either side, and the gun shot.
void AddWeaponClips(ClipMap& clips) {
    for (const LeanVariant& lean : kLeanVariants) {
        for (bool right : {false, true}) {
            // The side comes before the lean, as in "swing_club_left_lean_right". Five families,
            // two sides and three leans make 30 clips; the right-hand ones are posed for
            // themselves, since mirroring would put the weapon in the other hand.
            const std::string stemEnd = (right ? "_right" : "_left") + std::string(lean.suffix);
            clips["swing_club" + stemEnd] = Swing(kClub, right, lean.roll);
            clips["finishingmove" + stemEnd] = Swing(kFinish, right, lean.roll);
            clips["shotgun_strike" + stemEnd] = Swing(kShotgun, right, lean.roll);
            clips["tazer_out" + stemEnd] = Swing(kStunOut, right, lean.roll);
            clips["tazer_loop" + stemEnd] = Swing(kStunLoop, right, lean.roll);
        }
    }
    Pose aim = LeftArm(Riding(), -88, 8, 0), recoil = LeftArm(Riding(), -80, 25, -25);
    clips["shoot_gun_front"] = Action(1.0f, {{0.2f, aim}, {0.35f, recoil}, {0.7f, aim}});
    // These two carry the lean in front of the name, so the suffixes of kLeanVariants do not fit
    // and they are written out. The rolls of 15 degrees are the same as in that table.
    clips["lean_left_shoot_gun_front"] = Action(1.0f, {{0.2f, Roll(aim, -15)}, {0.35f, Roll(recoil, -15)}});
    clips["lean_right_shoot_gun_front"] = Action(1.0f, {{0.2f, Roll(aim, 15)}, {0.35f, Roll(recoil, 15)}});
}

// Being hit, dazed, thrown and falling off.
void AddHitClips(ClipMap& clips) {
    Pose ride = Riding();
    Pose woozy = LeanLeft();
    // The neck's 30 degrees more than undo its riding pitch of -25, so the head sinks forward
    // while it also rolls to the side.
    woozy.Turn(rider::kNeck, 30, 0, 0).Turn(rider::kHead, 0, 0, -25);
    clips["woosy_lean_left"] = Ramp(woozy);
    clips["falloff_left_from_grenade"] = Action(1.0f, {{0.4f, Falling(-55, 0)}});
    clips["falloff_back_from_grenade"] = Action(1.0f, {{0.4f, Falling(0, -50)}});
    Pose flinch = Riding();
    flinch.TurnBoth(rider::kLeftUpperArm, 0, 30, 60).Turn(rider::kSpine0, -15, 0, 0);
    clips["respond_to_fire"] = Action(1.0f, {{0.3f, flinch}});
    clips["fall_off_left"] = Action(1.0f, {{0.5f, Falling(-65, 10)}});
    Pose hit = Riding();
    hit.Turn(rider::kSpine0, 0, 0, 20).Turn(rider::kHead, 0, 0, 22);
    clips["hit_from_left"] = {{0, ride}, {0.15f, hit}, {0.5f, ride}};
    // The second pose is pitched further back than the first, so the body is still falling between
    // 0.3 and 0.7 and does not hang still.
    clips["thrown_by_explosion"] = Action(1.0f, {{0.3f, Falling(0, -40)}, {0.7f, Falling(0, -60)}});
}

// The start and the end of a race, and the bind pose.
void AddRaceClips(ClipMap& clips) {
    Pose ride = Riding();
    Pose nod = Riding();
    nod.Turn(rider::kNeck, 20, 0, 0);
    // Two nods, with the riding pose between them so that the head comes up again.
    clips["begin_race"] = Action(2.0f, {{0.6f, nod}, {1.2f, ride}, {1.6f, nod}});
    Pose fist = LeftArm(Riding(), 0, 75, -40), fistLow = LeftArm(Riding(), 0, 50, -60);
    clips["win_race1"] = Action(2.0f, {{0.4f, fist}, {0.8f, fistLow}, {1.2f, fist}, {1.6f, fistLow}});
    Pose both = Riding();
    both.TurnBoth(rider::kLeftUpperArm, 0, 62, 110).TurnBoth(rider::kLeftForeArm, 0, 25, 0);
    clips["win_race2"] = Action(2.0f, {{0.5f, both}, {1.5f, both}});
    Pose down = Riding(), shake = Riding();
    down.Turn(rider::kNeck, 35, 0, 0).Turn(rider::kSpine1, 10, 0, 0);
    shake.Turn(rider::kNeck, 30, 25, 0);
    clips["lose_race1"] = Action(2.0f, {{0.6f, down}, {1.4f, down}});
    clips["lose_race2"] = Action(2.0f, {{0.5f, shake}, {1.0f, down}, {1.5f, shake}});
    // The bind pose itself: the one slot clip that neither starts from Riding nor passes through
    // it.
    clips["tpose"] = Hold(Bind(), 1.0f);
}

// Every clip of the table by stem.
ClipMap ClipTable() {
    // The calls may stand in any order as long as no stem occurs twice; a second assignment would
    // silently replace the first.
    ClipMap clips;
    AddRidingClips(clips);
    AddStuntClips(clips);
    AddStandingClips(clips);
    AddFightClips(clips);
    AddWeaponClips(clips);
    AddHitClips(clips);
    AddRaceClips(clips);
    return clips;
}

// [SECTION] The slot table

constexpr const char* kSlotNames[kAnimationSlots] = {"ANM_RIDE_NORMAL",
                                                     "ANM_RIDE_FAST",
                                                     "ANM_ACCELERATE",
                                                     "ANM_BRAKE",
                                                     "ANM_CHANGE_GEAR",
                                                     "ANM_USE_NITRO",
                                                     "ANM_LEAN_LEFT",
                                                     "ANM_LEAN_RIGHT",
                                                     "ANM_LOOK_LEFT",
                                                     "ANM_LOOK_RIGHT",
                                                     "ANM_LOOK_BACK_LEFT",
                                                     "ANM_LOOK_BACK_RIGHT",
                                                     "ANM_TUCK_IN",
                                                     "ANM_WHEELIE",
                                                     "ANM_DROP_WHEELIE",
                                                     "ANM_STOPPIE",
                                                     "ANM_TAKE_JUMP",
                                                     "ANM_LAND_JUMP",
                                                     "ANM_SLIDE_FULL_LEFT",
                                                     "ANM_SLIDE_FULL_RIGHT",
                                                     "ANM_RIDE_TO_STOP",
                                                     "ANM_STOP_TO_RIDE",
                                                     "ANM_WALK_BIKE_BACKWARDS_START",
                                                     "ANM_WALK_BIKE_BACKWARDS_STOP",
                                                     "ANM_WALK_BIKE_BACKWARDS",
                                                     "ANM_PUNCH_LEFT",
                                                     "ANM_PUNCH_LEFT_LEAN_LEFT",
                                                     "ANM_PUNCH_LEFT_LEAN_RIGHT",
                                                     "ANM_PUNCH_RIGHT",
                                                     "ANM_PUNCH_RIGHT_LEAN_LEFT",
                                                     "ANM_PUNCH_RIGHT_LEAN_RIGHT",
                                                     "ANM_HOLD_WEAPON_LEFT",
                                                     "ANM_JACK_LEFT",
                                                     "ANM_JACK_RIGHT",
                                                     "ANM_WOOSY_LEAN_LEFT",
                                                     "ANM_WOOSY_LEAN_RIGHT",
                                                     "ANM_THROW_GRENADE",
                                                     "ANM_THROW_GRENADE_LEAN_LEFT",
                                                     "ANM_THROW_GRENADE_LEAN_RIGHT",
                                                     "ANM_FALLOFF_LEFT_FROM_GRENADE",
                                                     "ANM_FALLOFF_RIGHT_FROM_GRENADE",
                                                     "ANM_FALLOFF_BACK_FROM_GRENADE",
                                                     "ANM_RESPOND_TO_FIRE",
                                                     "ANM_FALL_OFF_LEFT",
                                                     "ANM_FALL_OFF_RIGHT",
                                                     "ANM_HIT_FROM_LEFT",
                                                     "ANM_HIT_FROM_RIGHT",
                                                     "ANM_THROWN_BY_EXPLOSION",
                                                     "ANM_SWING_CLUB_LEFT",
                                                     "ANM_SWING_CLUB_LEFT_LEAN_LEFT",
                                                     "ANM_SWING_CLUB_LEFT_LEAN_RIGHT",
                                                     "ANM_SWING_CLUB_RIGHT",
                                                     "ANM_SWING_CLUB_RIGHT_LEAN_LEFT",
                                                     "ANM_SWING_CLUB_RIGHT_LEAN_RIGHT",
                                                     "ANM_FINISHINGMOVE_LEFT",
                                                     "ANM_FINISHINGMOVE_LEFT_LEAN_LEFT",
                                                     "ANM_FINISHINGMOVE_LEFT_LEAN_RIGHT",
                                                     "ANM_FINISHINGMOVE_RIGHT",
                                                     "ANM_FINISHINGMOVE_RIGHT_LEAN_LEFT",
                                                     "ANM_FINISHINGMOVE_RIGHT_LEAN_RIGHT",
                                                     "ANM_LEAN_LEFT_SHOOT_GUN_FRONT",
                                                     "ANM_LEAN_RIGHT_SHOOT_GUN_FRONT",
                                                     "ANM_SHOOT_GUN_FRONT",
                                                     "ANM_SHOTGUN_STRIKE_LEFT",
                                                     "ANM_SHOTGUN_STRIKE_LEFT_LEAN_LEFT",
                                                     "ANM_SHOTGUN_STRIKE_LEFT_LEAN_RIGHT",
                                                     "ANM_SHOTGUN_STRIKE_RIGHT",
                                                     "ANM_SHOTGUN_STRIKE_RIGHT_LEAN_LEFT",
                                                     "ANM_SHOTGUN_STRIKE_RIGHT_LEAN_RIGHT",
                                                     "ANM_TAZER_OUT_LEFT",
                                                     "ANM_TAZER_OUT_LEFT_LEAN_LEFT",
                                                     "ANM_TAZER_OUT_LEFT_LEAN_RIGHT",
                                                     "ANM_TAZER_OUT_RIGHT",
                                                     "ANM_TAZER_OUT_RIGHT_LEAN_LEFT",
                                                     "ANM_TAZER_OUT_RIGHT_LEAN_RIGHT",
                                                     "ANM_TAZER_LOOP_LEFT",
                                                     "ANM_TAZER_LOOP_LEFT_LEAN_LEFT",
                                                     "ANM_TAZER_LOOP_LEFT_LEAN_RIGHT",
                                                     "ANM_TAZER_LOOP_RIGHT",
                                                     "ANM_TAZER_LOOP_RIGHT_LEAN_LEFT",
                                                     "ANM_TAZER_LOOP_RIGHT_LEAN_RIGHT",
                                                     "ANM_BEGIN_RACE",
                                                     "ANM_WIN_RACE1",
                                                     "ANM_WIN_RACE2",
                                                     "ANM_LOSE_RACE1",
                                                     "ANM_LOSE_RACE2",
                                                     "ANM_TPOSE"};

// The right-hand slots of the weaponless families: the left clip, mirrored.
const std::map<std::string, std::string> kMirroredStems = {
    {"lean_right", "lean_left"},
    {"look_right", "look_left"},
    {"look_back_right", "look_back_left"},
    {"slide_full_right", "slide_full_left"},
    {"punch_right", "punch_left"},
    {"punch_right_lean_left", "punch_left_lean_right"},
    {"punch_right_lean_right", "punch_left_lean_left"},
    {"jack_right", "jack_left"},
    {"woosy_lean_right", "woosy_lean_left"},
    {"falloff_right_from_grenade", "falloff_left_from_grenade"},
    {"fall_off_right", "fall_off_left"},
    {"hit_from_right", "hit_from_left"},
};

// Positions in kSlotNames, counted from 0: looking left and right, tucking in and being hit from
// the left and the right. Inserting or moving a slot name above them means changing these numbers
// too.
const int kDeltaSlots[] = {8, 9, 12, 45, 46};

std::string Lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const char* kAnimsFolder = "<PP>\\Characters\\Anims\\";

} // namespace

const std::vector<RiderAnimRow>& RiderAnimTable() {
    // Built on the first call and kept for the whole run, so the reference stays valid and callers
    // need no copy.
    static const std::vector<RiderAnimRow> table = [] {
        std::vector<RiderAnimRow> rows;
        for (int slot = 0; slot < kAnimationSlots; ++slot) {
            RiderAnimRow row;
            row.slot = kSlotNames[slot];
            // Drops the four characters of "ANM_". "ANM_LEAN_RIGHT" becomes "lean_right", which is
            // found in kMirroredStems, so the row gets the file of "lean_left" and its mirror
            // flag; "ANM_BRAKE" keeps its own stem, "brake".
            std::string stem = Lower(std::string(kSlotNames[slot]).substr(4));
            auto mirrored = kMirroredStems.find(stem);
            if (mirrored != kMirroredStems.end()) {
                stem = mirrored->second;
                row.mirror = true;
            }
            row.file = kAnimsFolder + stem + ".anm";
            for (int delta : kDeltaSlots)
                row.delta = row.delta || delta == slot;
            rows.push_back(row);
        }
        return rows;
    }();
    return table;
}

std::string RiderClipStem(const std::string& file) {
    size_t from = file.rfind('\\');
    from = from == std::string::npos ? 0 : from + 1;
    size_t dot = file.rfind('.');
    // A dot before the last backslash belongs to a folder and does not count as an extension.
    // "<PP>\Characters\Anims\brake.anm" gives "brake"; a name without folder or extension comes
    // back whole.
    return file.substr(from, dot == std::string::npos || dot < from ? std::string::npos : dot - from);
}

gfx::Animation* MakeRiderClip(const std::string& stem) {
    // The pose table is made once, but each call builds a new animation that the caller must
    // destroy. An unknown stem gives null, which callers have to check before writing.
    static const ClipMap clips = ClipTable();
    auto found = clips.find(stem);
    return found == clips.end() ? nullptr : ClipFromKeys(found->second);
}

std::string RiderAnimsText() {
    std::string text = "# ------------------------------------------------ Game Animations\nOBJECT START\n"
                       "class type: \"class CharacterAnims\"\n[Male Animations] \"Game Animations\"\n{\n";
    // Four lines for each slot, in the table's order. A mirrored slot names the left clip's file
    // and differs from the left slot by its "Mirror" line.
    for (const RiderAnimRow& row : RiderAnimTable()) {
        char scale[32];
        std::snprintf(scale, sizeof scale, "%g", double(row.timeScale));
        text += std::string("    \"") + row.slot + "\" \"" + row.file + "\"\n";
        text += std::string("    \"Mirror\" ") + (row.mirror ? "1" : "0") + "\n";
        text += std::string("    \"Delta Anim\" ") + (row.delta ? "1" : "0") + "\n";
        text += std::string("    \"Time Scale\" ") + scale + "\n";
    }
    return text + "}\n\n";
}

// [SECTION] The model

namespace {

// Texture names of the parts A to N (one dictionary per rider type colours them).
constexpr const char* kPartTextures[kRiderParts] = {
    "rider_helmet",       "rider_cap",      "rider_bandana", "rider_jacket", "rider_jacket2",
    "rider_body",         "rider_gloves",   "rider_boots",   "rider_vest",   "rider_kneepads",
    "rider_shoulderpads", "rider_backpack", "rider_scarf",   "rider_belt"};

// Sides round a capsule and sections along it, from the finest level to the coarsest. With two cap
// rings and two poles a capsule has (4 + 3) * 10 + 2 = 72 vertices at level 0, 44 at level 1 and
// 27 at level 2.
constexpr int kSides[kRiderLevels] = {10, 7, 5};
constexpr int kRings[kRiderLevels] = {4, 3, 2};

// A limb piece from one joint to the next: the bone it moves with, the bone its far
// end blends into (-1: none) and the one its near end blends into (-1: none).
struct Capsule {
    int bone, toBone, fromBone;
    gfx::V3 a, b;
    float radius;
    bool striped; // the left limbs show the texture's stripe
};

// The first five arrays run in parallel, one entry for each vertex, and only Vertex appends to
// them. Triangles hold 16-bit indices, so one part must stay within 65536 vertices.
struct MeshBuilder {
    std::vector<gfx::V3> positions, normals;
    std::vector<gfx::TexCoords> uvs;
    std::vector<std::array<uint8_t, 4>> indices;
    std::vector<std::array<float, 4>> weights;
    std::vector<gfx::Triangle> triangles;

    void Vertex(gfx::V3 p, gfx::V3 n, gfx::TexCoords uv, const Capsule& c, float s) {
        positions.push_back(p);
        normals.push_back(gfx::Normalize(n));
        uvs.push_back(uv);
        // Joints over two bones: the ends share their weight with the next bone.
        float w = 1, far = 0, near = 0;
        // The share rises from 0 at 70% of the length to one half at the end: s = 0.85 gives 0.25.
        // The next limb gives the same half at its near end, so both surfaces follow the joint
        // alike and the skin does not tear when it bends.
        if (c.toBone >= 0 && s > 0.7f)
            far = (s - 0.7f) / 0.3f * 0.5f;
        if (c.fromBone >= 0 && s < 0.3f)
            near = (0.3f - s) / 0.3f * 0.5f;
        // The two blends lie at opposite ends and cannot both apply, so the own bone keeps at
        // least one half and the weights add up to 1.
        w = 1 - far - near;
        // Without a neighbour the own bone stands in with weight 0. A -1 cast to uint8_t would
        // become 255, which is not a bone.
        indices.push_back({uint8_t(c.bone), uint8_t(c.toBone >= 0 ? c.toBone : c.bone),
                           uint8_t(c.fromBone >= 0 ? c.fromBone : c.bone), 0});
        weights.push_back({w, far, near, 0});
    }

    void Add(const Capsule& c, int level) {
        const int sides = kSides[level], rings = kRings[level];
        gfx::V3 axis = c.b - c.a;
        float length = gfx::Length(axis);
        // Two equal end points would mean a division by zero; the piece then stands upright and
        // becomes little more than its caps.
        gfx::V3 dir = length > 0 ? axis * (1 / length) : gfx::V3{0, 1, 0};
        // The cross product vanishes when its two vectors are parallel, so a limb that is nearly
        // vertical is crossed with x instead of y.
        gfx::V3 side = std::fabs(dir.y) < 0.9f ? gfx::Cross(dir, {0, 1, 0}) : gfx::Cross(dir, {1, 0, 0});
        side = gfx::Normalize(side);
        gfx::V3 other = gfx::Cross(dir, side);
        // The centre of the texture half to use. Vertex gets u within 0.2 of it, 0.55 to 0.95 or
        // 0.05 to 0.45, so a limb does not reach into the other half.
        const float u = c.striped ? 0.75f : 0.25f;
        // Several capsules share one mesh, so the triangles below count from here.
        const uint16_t first = uint16_t(positions.size());
        // Rings from the near cap's rim over the length to the far cap's rim; the caps
        // are a shrunken ring and a pole each.
        struct Ring {
            float s, along, scale;
        };
        // At 0.9 of the radius a sphere has sqrt(1 - 0.81), about 0.44, of its width left, so the
        // cap ring at 0.45 lies almost on a round end. Its s is that of the joint, which gives the
        // cap the joint's weights.
        std::vector<Ring> ringList{{0, -c.radius * 0.9f, 0.45f}};
        // The loop includes both ends, so there is one more ring than sections: 4 sections put
        // rings at 0, 0.25, 0.5, 0.75 and 1.
        for (int r = 0; r <= rings; ++r) {
            float s = float(r) / float(rings);
            ringList.push_back({s, length * s, 1});
        }
        ringList.push_back({1, length + c.radius * 0.9f, 0.45f});
        for (const Ring& ring : ringList) {
            for (int k = 0; k < sides; ++k) {
                float angle = 2.0f * float(M_PI) * float(k) / float(sides);
                gfx::V3 radial = side * std::cos(angle) + other * std::sin(angle);
                gfx::V3 p = c.a + dir * ring.along + radial * (c.radius * ring.scale);
                // On a cap ring the normal leans halfway towards the end of the limb, and Vertex
                // brings it back to length 1.
                gfx::V3 n = ring.scale < 1 ? radial + dir * (ring.along < 0 ? -1.0f : 1.0f) : radial;
                // The cosine makes u return to its starting value after a full turn, so the last
                // side can share the first side's vertices and no doubled seam is needed.
                Vertex(p, n, {u + 0.2f * std::cos(angle), ring.s * 2.0f}, c, ring.s);
            }
        }
        // Taken after the last ring: this index is the near pole and the next one the far pole.
        const uint16_t poles = uint16_t(positions.size());
        Vertex(c.a - dir * c.radius, dir * -1.0f, {u, 0}, c, 0);
        Vertex(c.b + dir * c.radius, dir, {u, 2}, c, 1);
        const int ringCount = int(ringList.size());
        for (int r = 0; r + 1 < ringCount; ++r) {
            for (int k = 0; k < sides; ++k) {
                // The modulo joins the last side to the first. Adding the number of sides to an
                // index gives the same place on the next ring, which is why the loop stops one
                // ring early.
                uint16_t a = uint16_t(first + r * sides + k),
                         b = uint16_t(first + r * sides + (k + 1) % sides);
                uint16_t c2 = uint16_t(a + sides), d = uint16_t(b + sides);
                triangles.push_back({{a, c2, b}, 0});
                triangles.push_back({{b, c2, d}, 0});
            }
        }
        for (int k = 0; k < sides; ++k) {
            uint16_t a = uint16_t(first + k), b = uint16_t(first + (k + 1) % sides);
            triangles.push_back({{poles, a, b}, 0});
            uint16_t la = uint16_t(first + (ringCount - 1) * sides + k);
            uint16_t lb = uint16_t(first + (ringCount - 1) * sides + (k + 1) % sides);
            // The far rim is listed in the opposite order to the near one because it is seen from
            // the other side; that keeps all faces wound the same way.
            triangles.push_back({{uint16_t(poles + 1), lb, la}, 0});
        }
    }
};

// The capsule along a bone to its child joint (or a given far point).
Capsule Limb(int bone, int child, float radius, int blendTo = -1, int blendFrom = -1, bool striped = false) {
    return {bone, blendTo, blendFrom, BindPosition(bone), BindPosition(child), radius, striped};
}

void AddBothSides(std::vector<Capsule>& out, const Capsule& left) {
    out.push_back(left);
    // The end points are mirrored, not finished vertices, so Add builds the right limb afresh and
    // its triangles keep their winding.
    Capsule right = left;
    right.bone = rider::MirrorBone(left.bone);
    // A -1 means no bone to blend with and must pass through unchanged, as MirrorBone expects a
    // bone.
    right.toBone = left.toBone >= 0 ? rider::MirrorBone(left.toBone) : -1;
    right.fromBone = left.fromBone >= 0 ? rider::MirrorBone(left.fromBone) : -1;
    right.a = {-left.a.x, left.a.y, left.a.z};
    right.b = {-left.b.x, left.b.y, left.b.z};
    right.striped = false;
    out.push_back(right);
}

gfx::V3 Up(gfx::V3 p, float dy) { return {p.x, p.y + dy, p.z}; }

// A short upright piece round a centre, moved by one bone without blending. The caps add the
// radius above and below the given height.
Capsule Ring(int bone, gfx::V3 centre, float radius, float height) {
    return {bone, -1, -1, Up(centre, -height * 0.5f), Up(centre, height * 0.5f), radius, false};
}

// The parts A to N by their letter index.
enum RiderPart {
    // The values index kPartTextures and select the shapes in PartCapsules; MakeRiderDictionary
    // also tests some of them as plain numbers. All of these must change together.
    kPartHelmet,
    kPartCap,
    kPartBandana,
    kPartJacket,
    kPartShortJacket,
    kPartBody,
    kPartGloves,
    kPartBoots,
    kPartVest,
    kPartKneePads,
    kPartShoulderPads,
    kPartBackpack,
    kPartScarf,
    kPartBelt,
};

// The pelvis and the spine up to the neck; `grow` thickens clothes.
void AddTorso(std::vector<Capsule>& c, float grow) {
    using namespace rider;
    // Each piece blends into the next one and, from the second on, back into the one before, so
    // the trunk bends as one surface. The pelvis piece has no near blend as the chain begins
    // there.
    c.push_back(Limb(kPelvis, kSpine0, 0.15f + grow, kSpine0));
    c.push_back(Limb(kSpine0, kSpine1, 0.15f + grow, kSpine1, kPelvis));
    c.push_back(Limb(kSpine1, kSpine2, 0.16f + grow, kSpine2, kSpine0));
    c.push_back(Limb(kSpine2, kNeck, 0.17f + grow, kNeck, kSpine1));
}

void AddArms(std::vector<Capsule>& c, float grow, bool forearms) {
    using namespace rider;
    AddBothSides(c, Limb(kLeftClavicle, kLeftUpperArm, 0.05f + grow, kLeftUpperArm));
    AddBothSides(c, Limb(kLeftUpperArm, kLeftForeArm, 0.055f + grow, kLeftForeArm, kLeftClavicle, true));
    // Without forearms the sleeves end at the elbow, which is how the short jacket differs from
    // the long one.
    if (forearms)
        AddBothSides(c, Limb(kLeftForeArm, kLeftHand, 0.045f + grow, kLeftHand, kLeftUpperArm, true));
}

// The whole body under the clothes, head to toes.
void AddBareBody(std::vector<Capsule>& c) {
    using namespace rider;
    const gfx::V3 head = BindPosition(kHead);
    AddTorso(c, 0);
    c.push_back(Limb(kNeck, kHead, 0.055f, kHead, kSpine2));
    // Given by hand because the head has no further joint to run to. With its caps the piece
    // reaches from 0.07 below the head joint to 0.25 above it.
    c.push_back({kHead, -1, -1, Up(head, 0.04f), Up(head, 0.14f), 0.11f, false});
    AddArms(c, 0, true);
    // The fingers are covered by one piece that points at the third bone after kLeftFinger0. It
    // blends back into the forearm but into no finger bone, so the hand does not change shape when
    // fingers turn.
    AddBothSides(c, Limb(kLeftHand, kLeftFinger0 + 3, 0.04f, -1, kLeftForeArm));
    AddBothSides(c, Limb(kLeftThigh, kLeftCalf, 0.085f, kLeftCalf, kPelvis, true));
    AddBothSides(c, Limb(kLeftCalf, kLeftFoot, 0.06f, kLeftFoot, kLeftThigh, true));
    AddBothSides(c, Limb(kLeftFoot, kLeftToe, 0.045f, kLeftToe, kLeftCalf));
}

// The pieces of the part with the given letter index (past M: the belt).
std::vector<Capsule> PartCapsules(int part) {
    using namespace rider;
    std::vector<Capsule> c;
    const gfx::V3 head = BindPosition(kHead);
    switch (part) {
    case kPartHelmet:
        // Wider than the head piece (0.135 against 0.11), so it encloses it. Clothes in general
        // need a larger radius than the body under them, or the skin would show through.
        c.push_back({kHead, -1, -1, Up(head, 0.06f), Up(head, 0.14f), 0.135f, false});
        break;
    case kPartCap:
        c.push_back({kHead, -1, -1, Up(head, 0.13f), Up(head, 0.16f), 0.12f, false});
        break;
    case kPartBandana:
        c.push_back(Ring(kHead, Up(head, 0.1f), 0.115f, 0.04f));
        break;
    case kPartJacket:
        AddTorso(c, 0.02f);
        AddArms(c, 0.015f, true);
        break;
    case kPartShortJacket:
        AddTorso(c, 0.025f);
        AddArms(c, 0.02f, false);
        break;
    case kPartBody:
        AddBareBody(c);
        break;
    case kPartGloves:
        AddBothSides(c, Limb(kLeftHand, kLeftFinger0 + 3, 0.05f, -1, kLeftForeArm));
        break;
    case kPartBoots:
        // Only the lowest 0.2 of the shin, from above the ankle down to it, at 0.07 round the
        // calf's 0.06.
        AddBothSides(c, {kLeftCalf, kLeftFoot, -1, Up(BindPosition(kLeftFoot), 0.2f), BindPosition(kLeftFoot),
                         0.07f, true});
        AddBothSides(c, Limb(kLeftFoot, kLeftToe, 0.055f, kLeftToe, kLeftCalf));
        break;
    case kPartVest:
        c.push_back(Limb(kSpine0, kSpine1, 0.175f, kSpine1, kPelvis));
        c.push_back(Limb(kSpine1, kSpine2, 0.185f, kSpine2, kSpine0));
        c.push_back(Limb(kSpine2, kNeck, 0.19f, kNeck, kSpine1));
        break;
    case kPartKneePads:
        // Centred on the knee. It moves with the calf and shares its upper end with the thigh, so
        // that it stays on the joint when the leg bends.
        AddBothSides(c, {kLeftCalf, -1, kLeftThigh, Up(BindPosition(kLeftCalf), -0.05f),
                         Up(BindPosition(kLeftCalf), 0.05f), 0.095f, false});
        break;
    case kPartShoulderPads:
        AddBothSides(c, {kLeftUpperArm, -1, kLeftClavicle, BindPosition(kLeftUpperArm),
                         BindPosition(kLeftUpperArm) + gfx::V3{0.06f, 0, 0}, 0.08f, false});
        break;
    case kPartBackpack: {
        gfx::V3 back{0, 0, -0.2f};
        c.push_back(
            {kSpine1, kSpine2, -1, BindPosition(kSpine1) + back, BindPosition(kSpine2) + back, 0.12f, false});
        break;
    }
    case kPartScarf:
        c.push_back(Ring(kNeck, BindPosition(kNeck), 0.08f, 0.06f));
        break;
    // Also catches every index not named above, so a part added to the enum without a case would
    // come out as a second belt.
    default: // kPartBelt
        c.push_back(Ring(kPelvis, Up(BindPosition(kPelvis), 0.04f), 0.165f, 0.05f));
        break;
    }
    return c;
}

gfx::Atomic* PartAtomic(int part, int level, gfx::Frame* root) {
    MeshBuilder mesh;
    for (const Capsule& capsule : PartCapsules(part))
        mesh.Add(capsule, level);
    const int count = int(mesh.positions.size());
    gfx::Geometry* g =
        gfx::GeometryCreate(count, int(mesh.triangles.size()),
                            gfx::kGeometryPositions | gfx::kGeometryNormals | gfx::kGeometryTextured |
                                gfx::kGeometryLight | gfx::kGeometryModulateMaterialColour);
    // The arrays must have the lengths passed to GeometryCreate; MeshBuilder's parallel arrays see
    // to that.
    g->positions = mesh.positions;
    g->normals = mesh.normals;
    g->uvs[0] = mesh.uvs;
    g->triangles = mesh.triangles;
    gfx::Material* material = gfx::MaterialCreate();
    gfx::Texture* texture = NamedTexture(kPartTextures[part]);
    gfx::MaterialSetTexture(material, texture);
    // The texture is released only after the material has it, and the material only after the
    // geometry has it; from then on the local pointers are not used again.
    gfx::TextureDestroy(texture);
    gfx::GeometryAddMaterial(g, material);
    gfx::MaterialDestroy(material);
    gfx::GeometryCalculateBoundingSphere(g);
    gfx::Skin* skin = gfx::SkinCreate(rider::kBoneCount, count);
    // The inverse of each bone's bind matrix, which takes a vertex from model space into the
    // bone's space. Without rotations it is just the negated position. Bones at their bind places
    // thus leave the mesh as it was built.
    for (int bone = 0; bone < rider::kBoneCount; ++bone)
        skin->skinToBone[size_t(bone)] = gfx::TranslationMatrix(BindPosition(bone) * -1.0f);
    skin->indices = mesh.indices;
    skin->weights = mesh.weights;
    // Comes after indices and weights have been filled in, and before the geometry takes over the
    // skin.
    gfx::SkinFinish(skin, g);
    gfx::GeometrySetSkin(g, skin);
    gfx::Atomic* atomic = gfx::AtomicCreate();
    gfx::AtomicSetGeometry(atomic, g);
    gfx::GeometryDestroy(g);
    atomic->frame = root;
    return atomic;
}

} // namespace

gfx::Clump* MakeRiderClump(int level) {
    gfx::Clump* clump = gfx::ClumpCreate();
    clump->frame = gfx::FrameCreate();
    gfx::FrameSetName(clump->frame, "rider");
    std::vector<gfx::Frame*> bones;
    for (int bone = 0; bone < rider::kBoneCount; ++bone) {
        gfx::Frame* frame = gfx::FrameCreate();
        gfx::FrameSetName(frame, rider::kBones[size_t(bone)].name);
        gfx::FrameSetBoneId(frame, bone);
        gfx::FrameTranslate(frame, BindOffset(bone), gfx::kCombineReplace);
        const int parent = rider::kBones[size_t(bone)].parent;
        // The parent is looked up among the frames made so far, so the skeleton table must list
        // each parent before its children. The root, with a negative parent, hangs on the clump's
        // own frame.
        gfx::FrameAddChild(parent < 0 ? clump->frame : bones[size_t(parent)], frame);
        bones.push_back(frame);
    }
    std::array<int, rider::kBoneCount> ids{};
    // The ids equal the bones' places in the table, the numbers given to the frames above. The
    // clips' nodes and the skin's matrices use that order too, so renumbering one would break the
    // others.
    for (int bone = 0; bone < rider::kBoneCount; ++bone)
        ids[size_t(bone)] = bone;
    const std::array<int, rider::kBoneCount> flags = rider::NodeFlags();
    gfx::Hierarchy* hierarchy = gfx::HierarchyCreate(rider::kBoneCount, ids.data(), flags.data(), 0);
    // Done once the whole chain of frames stands, so that attaching can find a frame for each id.
    // The hierarchy belongs to the root bone, not to the clump's frame.
    gfx::FrameSetHierarchy(bones[0], hierarchy);
    gfx::HierarchyAttach(hierarchy);
    for (int part = 0; part < kRiderParts; ++part)
        gfx::ClumpAddAtomic(clump, PartAtomic(part, level, clump->frame));
    return clump;
}

// [SECTION] Dictionaries and the archive

namespace {

struct Colours {
    uint8_t skin[3], cloth[3], trim[3];
};

constexpr Colours kTypeColours[kRiderTypes] = {
    {{214, 170, 140}, {40, 44, 52}, {200, 40, 30}},    {{180, 130, 100}, {30, 70, 150}, {230, 200, 40}},
    {{230, 190, 160}, {110, 30, 30}, {240, 240, 240}}, {{150, 105, 80}, {40, 110, 50}, {240, 140, 20}},
    {{200, 150, 120}, {90, 90, 96}, {40, 160, 220}},   {{170, 120, 90}, {140, 60, 150}, {250, 250, 250}},
};

constexpr int kTextureSize = 32;

// The left half in `base`, the right half (the left limbs' stripe) banded with `stripe`.
gfx::Texture* PartTexture(const char* name, const uint8_t base[3], const uint8_t stripe[3]) {
    gfx::Raster* raster =
        gfx::RasterCreate(kTextureSize, kTextureSize, 32, gfx::kRasterTexture | gfx::kFormat8888);
    uint8_t* pixels = gfx::RasterLock(raster, 0, gfx::kLockWrite);
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            // Counts on rows lying close together, 32 texels of 4 bytes, with the top level of the
            // raster locked.
            uint8_t* p = pixels + (y * kTextureSize + x) * 4;
            // Stripes four rows high: rows 0 to 3, 8 to 11, 16 to 19 and 24 to 27 of the right
            // half take the stripe's colour.
            const bool band = x >= kTextureSize / 2 && (y / 4) % 2 == 0;
            for (int k = 0; k < 3; ++k)
                p[k] = band ? stripe[k] : base[k];
            p[3] = 255;
        }
    }
    gfx::RasterUnlock(raster);
    return gfx::TextureSetName(gfx::TextureCreate(raster), name);
}

} // namespace

gfx::TexDictionary* MakeRiderDictionary(int type) {
    // The type is used as an index without a check and must lie between 0 and kRiderTypes - 1.
    const Colours& c = kTypeColours[type];
    gfx::TexDictionary* dictionary = gfx::TexDictionaryCreate();
    for (int part = 0; part < kRiderParts; ++part) {
        // Part 5 is the body, in the skin's colour; 6, 7 and 13 are gloves, boots and belt, in the
        // trim's colour. Their stripe has that colour as well, so it does not show. The other
        // parts take the cloth's colour.
        const uint8_t* base = part == 5 ? c.skin : (part == 6 || part == 7 || part == 13) ? c.trim : c.cloth;
        // The names are the ones PartAtomic gives its materials, so any type's dictionary fits the
        // one model.
        gfx::TexDictionaryAddTexture(dictionary, PartTexture(kPartTextures[part], base, c.trim));
    }
    return dictionary;
}

namespace {

bool TypeDictionary(int type, std::vector<uint8_t>& bytes) {
    gfx::TexDictionary* dictionary = MakeRiderDictionary(type);
    const bool ok = gfx::TexDictionaryWrite(dictionary, bytes);
    gfx::TexDictionaryDestroy(dictionary);
    return ok;
}

// "<PP>\..." as an archive entry name.
std::string EntryName(const std::string& gamePath) {
    std::string name = gamePath;
    const std::string alias = "<PP>\\";
    // "<PP>\Characters\Anims\brake.anm" becomes "data\pc\Characters\Anims\brake.anm"; a path
    // without the alias at its very start stays as it is.
    if (name.compare(0, alias.size(), alias) == 0)
        name = "data\\pc\\" + name.substr(alias.size());
    return name;
}

// The menus' riders, one per type n (1 to 6) in "Menu\Objects\Riders\male_n\": the
// model "male_0n.dff" and its standing clip "idle_0n.anm" (common files), and the type's
// dictionary beside its folder, "male_n.dict".
bool AddMenuRiders(std::vector<packer::Entry>& entries) {
    for (int type = 0; type < kRiderTypes; ++type) {
        const std::string n = std::to_string(type + 1);
        const std::string common = "data\\common\\Menu\\Objects\\Riders\\male_" + n + "\\";
        packer::Entry model{common + "male_0" + n + ".dff", {}};
        // Built anew for each type although the model is the same; it has the finest level, and
        // only the dictionary gives the riders their different looks.
        gfx::Clump* clump = MakeRiderClump(0);
        const bool written = gfx::ClumpWrite(clump, model.bytes);
        gfx::ClumpDestroy(clump);
        packer::Entry idle{common + "idle_0" + n + ".anm", {}};
        gfx::Animation* clip = MakeRiderClip(kMenuIdleClip);
        const bool clipWritten = clip && gfx::AnimationWrite(clip, idle.bytes);
        gfx::AnimationDestroy(clip);
        packer::Entry dictionary{"data\\pc\\Menu\\Objects\\Riders\\male_" + n + ".dict", {}};
        // The dictionary is made only when model and clip have succeeded. The first failure ends
        // the whole build, as the caller passes the false on.
        if (!written || !clipWritten || !TypeDictionary(type, dictionary.bytes)) {
            std::fprintf(stderr, "vostek-content: cannot write the menu rider %s\n", n.c_str());
            return false;
        }
        entries.push_back(std::move(model));
        entries.push_back(std::move(idle));
        entries.push_back(std::move(dictionary));
    }
    return true;
}

} // namespace

bool BuildCharacterArchive(std::vector<uint8_t>& archive) {
    std::vector<packer::Entry> entries;
    for (int level = 0; level < kRiderLevels; ++level) {
        packer::Entry entry;
        // The levels become charA, charB and so on, finest first. They are stored once, under
        // Male_1, while the dictionaries below have one entry for each type.
        entry.name = std::string("data\\pc\\Characters\\Male_1\\char") + char('A' + level) + ".dff";
        gfx::Clump* clump = MakeRiderClump(level);
        const bool ok = gfx::ClumpWrite(clump, entry.bytes);
        // Destroyed before the result is tested, so the early return leaks nothing. The clips
        // below follow the same order.
        gfx::ClumpDestroy(clump);
        if (!ok)
            return false;
        entries.push_back(std::move(entry));
    }
    for (int type = 0; type < kRiderTypes; ++type) {
        packer::Entry entry;
        entry.name = "data\\pc\\Characters\\Male_" + std::to_string(type + 1) + ".dict";
        if (!TypeDictionary(type, entry.bytes))
            return false;
        entries.push_back(std::move(entry));
    }
    std::vector<std::string> written;
    for (const RiderAnimRow& row : RiderAnimTable()) {
        // A mirrored slot shares its file with the left slot, so "lean_left.anm" turns up twice in
        // the table but must go into the archive only once.
        if (std::find(written.begin(), written.end(), row.file) != written.end())
            continue;
        written.push_back(row.file);
        // Looked up by the file's stem and not by the slot's name, so the first slot to name a
        // file gets the right clip even if it is a mirrored one.
        gfx::Animation* clip = MakeRiderClip(RiderClipStem(row.file));
        packer::Entry entry;
        entry.name = EntryName(row.file);
        const bool ok = clip && gfx::AnimationWrite(clip, entry.bytes);
        gfx::AnimationDestroy(clip);
        if (!ok) {
            std::fprintf(stderr, "vostek-content: cannot write the clip %s\n", row.file.c_str());
            return false;
        }
        entries.push_back(std::move(entry));
    }
    if (!AddMenuRiders(entries)) {
        return false;
    }
    for (bool male : {true, false}) {
        packer::Entry entry;
        entry.name = RagdollEntryName(male);
        const std::string text = MakeRagdollFile(male);
        // Copies the characters without a terminating zero.
        entry.bytes.assign(text.begin(), text.end());
        entries.push_back(std::move(entry));
    }
    std::string error;
    // The entries are moved into the packer and must not be used afterwards. On failure the
    // packer's own message is printed and the caller gets false.
    if (!packer::PackEntries(std::move(entries), false, archive, error)) {
        std::fprintf(stderr, "vostek-content: characters.dat: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace content
