/*
 * Checks the class registries that RegisterAllClasses fills. A template walks the names of one
 * registry, has an object made for each and, where the family has GetClassName, compares its
 * answer with the registered name. Counts takes the sizes of the registries in a fixed order, so
 * two snapshots around a repeated registration can be compared as a whole.
 */
#include "app/RegisterAllClasses.h"
#include "core/GameState.h"
#include "core/Registries.h"
#include "core/RenderObject.h"
#include "editor/PositionEditorProxy.h"
#include "elements/GameElement.h"
#include "ingame/State.h"
#include "render/CameraControl.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The requires test lets a family without GetClassName through with the creation check alone. A
// null object is compared as "", so it fails under its name instead of crashing.
template <class T> void ExpectEveryNameCreatable(const Factory<T>& registry) {
    for (const std::string& name : registry.GetNames()) {
        std::unique_ptr<T> made(registry.Create(name, true));
        EXPECT_NE(made, nullptr) << name;
        if constexpr (requires(const T& object) { object.GetClassName(); }) {
            EXPECT_STREQ(made ? made->GetClassName() : "", name.c_str());
        }
    }
}

std::vector<size_t> Counts() {
    return {GameStateRegistry().GetCount(),     StateRegistry().GetCount(),
            CameraControlRegistry().GetCount(), GameElementRegistry().GetCount(),
            MenuItemRegistry().GetCount(),      ActionRegistry().GetCount(),
            RenderObjectRegistry().GetCount(),  PositionEditorProxyRegistry().GetCount()};
}

} // namespace

TEST(RegisterAllClasses, EveryRegisteredNameIsCreatableUnderItsClassName) {
    RegisterAllClasses();
    // One line per family once its base class exists (include its header above).
    ExpectEveryNameCreatable(GameStateRegistry());
    ExpectEveryNameCreatable(StateRegistry());
    ExpectEveryNameCreatable(CameraControlRegistry());
    ExpectEveryNameCreatable(GameElementRegistry());
    ExpectEveryNameCreatable(RenderObjectRegistry());
    ExpectEveryNameCreatable(PositionEditorProxyRegistry());
    // Creating the objects must not have raised a message box either.
    EXPECT_TRUE(testsupport::RecordedBoxes().empty());
}

TEST(RegisterAllClasses, ASecondCallChangesNothing) {
    RegisterAllClasses();
    std::vector<size_t> before = Counts();
    RegisterAllClasses();
    RegisterCoreClasses();
    EXPECT_EQ(Counts(), before);
}
