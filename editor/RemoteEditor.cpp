/*
 * Describes the remote editing settings to a serializer and hands the shared instance to
 * RemoteEditorSettings.
 */
#include "editor/RemoteEditor.h"

#include "core/RemoteEditorSettings.h"
#include "core/Serializer.h"

void RemoteEditor::Serialize(Serializer& serializer, const char* name) {
    serializer.BeginSection("RemoteEditor", name);
    serializer.BeginSection("General", "");
    std::string message;
    serializer.SerializeString("message", message);
    serializer.SerializeBool("override camera", overrideCamera);
    // Sections nest, so "General" must close before "RemoteEditor".
    serializer.EndSection();
    serializer.EndSection();
}

void InstallRemoteEditorSettings() { RemoteEditorSettings::Install(RemoteEditor::Instance()); }
