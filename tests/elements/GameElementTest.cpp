// The element base: its settings block, the run-time status and the group message.
#include "core/AsciiSerializer.h"
#include "core/FileSystem.h"
#include "core/Registries.h"
#include "elements/ElementClasses.h"
#include "elements/GeFastParticleSystem.h"
#include "elements/PriorityCheckElement.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

void Read(GameElement& element, const std::string& values) {
    testsupport::WriteFile("element.txt",
                           "class type: \"class PriorityCheckElement\"\n[GameElement] \"Probe\"\n{\n" +
                               values + "}\n");
    FileSystem* files = FileSystem::Instance();
    File* file = files->OpenRead("element.txt", false);
    ASSERT_NE(file, nullptr);
    {
        AsciiSerializer reader(file, false);
        reader.SerializeObject("XXX", &element);
    }
    files->Close(file);
}

TEST(GameElement, SettingsSetTheConfiguredAndTheRunTimeStatus) {
    PriorityCheckElement element;
    element.statusFlags = 0;
    Read(element, "    \"Enabled\" 0\n    \"Visible\" 1\n    \"group\" 3\n    \"priority\" -1\n");
    EXPECT_EQ(element.configuredStatus, 2);
    EXPECT_EQ(element.statusFlags, 2);
    EXPECT_EQ(element.group, 3);
    EXPECT_EQ(element.priority, -1);

    // The particle systems keep their run-time status when read.
    GeFastParticleSystem particles;
    particles.statusFlags = 0;
    Read(particles, "    \"Enabled\" 1\n    \"Visible\" 1\n");
    EXPECT_EQ(particles.statusFlags, 0);
}

TEST(GameElement, GroupMessageEnablesOnlyItsGroup) {
    struct Case {
        const char* text;
        int status;
    } cases[] = {{"3", 3}, {"4", 0}, {"three", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PriorityCheckElement element;
        element.group = 3;
        element.statusFlags = 0;
        char text[16];
        std::snprintf(text, sizeof text, "%s", c.text);
        EXPECT_EQ(element.OnMessage(GameElement::kMessageEnableGroup, text), 0);
        EXPECT_EQ(element.statusFlags, c.status);
    }
    PriorityCheckElement visible;
    visible.group = 3;
    visible.statusFlags = 2;
    char other[] = "3";
    visible.OnMessage(GameElement::kMessageReset, other);
    EXPECT_EQ(visible.statusFlags, 2); // other numbers change nothing
}

TEST(GameElement, RegistryMakesTheElementsAndNamesTheTransparentOnes) {
    RegisterElementsClasses();
    for (const char* name : {"PriorityCheckElement", "GeFastParticleSystem", "GeFastParticleTrailSystem",
                             "GeFastHeatHazeParticleSystem", "GeParticleSystem", "TutorialMessage"}) {
        std::unique_ptr<GameElement> element(GameElementRegistry().Create(name, false));
        ASSERT_NE(element, nullptr) << name;
        EXPECT_STREQ(element->GetClassName(), name);
    }
    EXPECT_TRUE(IsTransparentElementClass("GeFastParticleSystem"));
    EXPECT_TRUE(IsTransparentElementClass("Lensflares"));
    EXPECT_FALSE(IsTransparentElementClass("PriorityCheckElement"));
    EXPECT_FALSE(IsTransparentElementClass("geFastParticleSystem"));
}

} // namespace
