/*
 * Holds the riders' lookup tables, with the animation enum and the animation names both generated
 * from one macro list. The list is expanded twice, each time with a different helper macro: once
 * to make enumerators and once to make strings. Entry order therefore fixes both the number and
 * the position of the name, and RiderAnimationName is the range-checked way from one to the other.
 * The model table is separate and is indexed directly by rider type.
 */
#pragma once
// The riders' constant tables: the model folder of each rider type and the rider's
// animation slots. The animation enum and the names come from one list, so an index and
// its name cannot drift apart; the rider's animation settings are named after them.

// Model folders by rider type 0..5.
inline constexpr int kRiderModelCount = 6;
// The index starts at 0 but the folder numbers start at 1, so rider type 0 uses "Male_1" and type
// 5 uses "Male_6". Indexing the array checks nothing, so a caller must keep the type within 0 to
// 5. When adding a model, raise kRiderModelCount with it: a surplus name does not compile, but a
// count larger than the list leaves null pointers at the end.
inline constexpr const char* kRiderModelNames[kRiderModelCount] = {"Male_1", "Male_2", "Male_3",
                                                                   "Male_4", "Male_5", "Male_6"};

// Each entry hands its name to the macro given as X, which supplies the comma, so entries have
// none of their own. Inserting or moving an entry renumbers those after it; anything that keeps an
// animation as a number depends on this order. Many actions come as plain, lean left, lean right
// (ANM_PUNCH_LEFT is 25, its leans 26 and 27), but the front gun shots put the plain one last (60
// and 61 lean, 62 is plain), so a lean cannot be found by adding a fixed offset. A line comment
// inside the list would swallow the entries after it, because the backslashes join the lines
// first.
#define VOSTEK_RIDER_ANIMATIONS(X)                                                                           \
    X(ANM_RIDE_NORMAL)                                                                                       \
    X(ANM_RIDE_FAST)                                                                                         \
    X(ANM_ACCELERATE)                                                                                        \
    X(ANM_BRAKE)                                                                                             \
    X(ANM_CHANGE_GEAR)                                                                                       \
    X(ANM_USE_NITRO)                                                                                         \
    X(ANM_LEAN_LEFT)                                                                                         \
    X(ANM_LEAN_RIGHT)                                                                                        \
    X(ANM_LOOK_LEFT)                                                                                         \
    X(ANM_LOOK_RIGHT)                                                                                        \
    X(ANM_LOOK_BACK_LEFT)                                                                                    \
    X(ANM_LOOK_BACK_RIGHT)                                                                                   \
    X(ANM_TUCK_IN)                                                                                           \
    X(ANM_WHEELIE)                                                                                           \
    X(ANM_DROP_WHEELIE)                                                                                      \
    X(ANM_STOPPIE)                                                                                           \
    X(ANM_TAKE_JUMP)                                                                                         \
    X(ANM_LAND_JUMP)                                                                                         \
    X(ANM_SLIDE_FULL_LEFT)                                                                                   \
    X(ANM_SLIDE_FULL_RIGHT)                                                                                  \
    X(ANM_RIDE_TO_STOP)                                                                                      \
    X(ANM_STOP_TO_RIDE)                                                                                      \
    X(ANM_WALK_BIKE_BACKWARDS_START)                                                                         \
    X(ANM_WALK_BIKE_BACKWARDS_STOP)                                                                          \
    X(ANM_WALK_BIKE_BACKWARDS)                                                                               \
    X(ANM_PUNCH_LEFT)                                                                                        \
    X(ANM_PUNCH_LEFT_LEAN_LEFT)                                                                              \
    X(ANM_PUNCH_LEFT_LEAN_RIGHT)                                                                             \
    X(ANM_PUNCH_RIGHT)                                                                                       \
    X(ANM_PUNCH_RIGHT_LEAN_LEFT)                                                                             \
    X(ANM_PUNCH_RIGHT_LEAN_RIGHT)                                                                            \
    X(ANM_HOLD_WEAPON_LEFT)                                                                                  \
    X(ANM_JACK_LEFT)                                                                                         \
    X(ANM_JACK_RIGHT)                                                                                        \
    X(ANM_WOOSY_LEAN_LEFT)                                                                                   \
    X(ANM_WOOSY_LEAN_RIGHT)                                                                                  \
    X(ANM_THROW_GRENADE)                                                                                     \
    X(ANM_THROW_GRENADE_LEAN_LEFT)                                                                           \
    X(ANM_THROW_GRENADE_LEAN_RIGHT)                                                                          \
    X(ANM_FALLOFF_LEFT_FROM_GRENADE)                                                                         \
    X(ANM_FALLOFF_RIGHT_FROM_GRENADE)                                                                        \
    X(ANM_FALLOFF_BACK_FROM_GRENADE)                                                                         \
    X(ANM_RESPOND_TO_FIRE)                                                                                   \
    X(ANM_FALL_OFF_LEFT)                                                                                     \
    X(ANM_FALL_OFF_RIGHT)                                                                                    \
    X(ANM_HIT_FROM_LEFT)                                                                                     \
    X(ANM_HIT_FROM_RIGHT)                                                                                    \
    X(ANM_THROWN_BY_EXPLOSION)                                                                               \
    X(ANM_SWING_CLUB_LEFT)                                                                                   \
    X(ANM_SWING_CLUB_LEFT_LEAN_LEFT)                                                                         \
    X(ANM_SWING_CLUB_LEFT_LEAN_RIGHT)                                                                        \
    X(ANM_SWING_CLUB_RIGHT)                                                                                  \
    X(ANM_SWING_CLUB_RIGHT_LEAN_LEFT)                                                                        \
    X(ANM_SWING_CLUB_RIGHT_LEAN_RIGHT)                                                                       \
    X(ANM_FINISHINGMOVE_LEFT)                                                                                \
    X(ANM_FINISHINGMOVE_LEFT_LEAN_LEFT)                                                                      \
    X(ANM_FINISHINGMOVE_LEFT_LEAN_RIGHT)                                                                     \
    X(ANM_FINISHINGMOVE_RIGHT)                                                                               \
    X(ANM_FINISHINGMOVE_RIGHT_LEAN_LEFT)                                                                     \
    X(ANM_FINISHINGMOVE_RIGHT_LEAN_RIGHT)                                                                    \
    X(ANM_LEAN_LEFT_SHOOT_GUN_FRONT)                                                                         \
    X(ANM_LEAN_RIGHT_SHOOT_GUN_FRONT)                                                                        \
    X(ANM_SHOOT_GUN_FRONT)                                                                                   \
    X(ANM_SHOTGUN_STRIKE_LEFT)                                                                               \
    X(ANM_SHOTGUN_STRIKE_LEFT_LEAN_LEFT)                                                                     \
    X(ANM_SHOTGUN_STRIKE_LEFT_LEAN_RIGHT)                                                                    \
    X(ANM_SHOTGUN_STRIKE_RIGHT)                                                                              \
    X(ANM_SHOTGUN_STRIKE_RIGHT_LEAN_LEFT)                                                                    \
    X(ANM_SHOTGUN_STRIKE_RIGHT_LEAN_RIGHT)                                                                   \
    X(ANM_TAZER_OUT_LEFT)                                                                                    \
    X(ANM_TAZER_OUT_LEFT_LEAN_LEFT)                                                                          \
    X(ANM_TAZER_OUT_LEFT_LEAN_RIGHT)                                                                         \
    X(ANM_TAZER_OUT_RIGHT)                                                                                   \
    X(ANM_TAZER_OUT_RIGHT_LEAN_LEFT)                                                                         \
    X(ANM_TAZER_OUT_RIGHT_LEAN_RIGHT)                                                                        \
    X(ANM_TAZER_LOOP_LEFT)                                                                                   \
    X(ANM_TAZER_LOOP_LEFT_LEAN_LEFT)                                                                         \
    X(ANM_TAZER_LOOP_LEFT_LEAN_RIGHT)                                                                        \
    X(ANM_TAZER_LOOP_RIGHT)                                                                                  \
    X(ANM_TAZER_LOOP_RIGHT_LEAN_LEFT)                                                                        \
    X(ANM_TAZER_LOOP_RIGHT_LEAN_RIGHT)                                                                       \
    X(ANM_BEGIN_RACE)                                                                                        \
    X(ANM_WIN_RACE1)                                                                                         \
    X(ANM_WIN_RACE2)                                                                                         \
    X(ANM_LOSE_RACE1)                                                                                        \
    X(ANM_LOSE_RACE2)                                                                                        \
    X(ANM_TPOSE)

// A plain enum, so its values convert to int without a cast and can index the name table directly;
// its enumerators are also visible without a prefix wherever this header is included. No entry
// sets a value of its own, so the numbers run from 0 without gaps, which the range check in
// RiderAnimationName and the size of the name table rely on.
enum RiderAnimation {
// Turns an entry into an enumerator with its comma: X(ANM_BRAKE) becomes `ANM_BRAKE,` and, as the
// fourth entry, has the value 3. The helper is undefined right after use, while the list macro
// stays defined and can be expanded again for another table in the same order.
#define VOSTEK_ANIMATION_ENUM(name) name,
    // The list ends with ANM_TPOSE at 86, so ANM_COUNT, which follows the expansion, becomes 87 by
    // itself. It has to stay last and outside the list: inside, it would get a name string and
    // count itself as an animation.
    VOSTEK_RIDER_ANIMATIONS(VOSTEK_ANIMATION_ENUM)
#undef VOSTEK_ANIMATION_ENUM
        ANM_COUNT
};

// The # operator makes a string of the entry's spelling, so slot 3 holds "ANM_BRAKE", prefix
// included. Renaming an entry thus also changes the text that the settings are looked up by, not
// just an identifier in the code. Sizing the array by ANM_COUNT ties it to the enum: with both
// made from the same list, every slot is filled and none is null.
inline constexpr const char* kRiderAnimationNames[ANM_COUNT] = {
#define VOSTEK_ANIMATION_NAME(name) #name,
    VOSTEK_RIDER_ANIMATIONS(VOSTEK_ANIMATION_NAME)
#undef VOSTEK_ANIMATION_NAME
};

// The name of animation index 0..86; null for any other index.
inline const char* RiderAnimationName(int index) {
    // Both bounds are tested before the table is read, so -1, a usual mark for no animation, gives
    // null instead of reading before the array, and so does ANM_COUNT itself. Callers must test
    // for null before using the result as text. The string is a literal that lives for the whole
    // run, so it can be kept and must not be freed.
    return index >= 0 && index < ANM_COUNT ? kRiderAnimationNames[index] : nullptr;
}
