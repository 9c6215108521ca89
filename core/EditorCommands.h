// The text commands the editor sends to whichever game state runs ("show objectsettings",
// "save settings", ...). The race and the menus answer the same names; each state adds
// the commands only it knows.
#pragma once

namespace EditorCommand {
constexpr const char* kShowObjectSettings = "show objectsettings";
constexpr const char* kLoadSettings = "load settings";
constexpr const char* kSaveSettings = "save settings";
constexpr const char* kReloadText = "reload text";
constexpr const char* kReset = "reset";
constexpr const char* kRenameObject = "rename object";
constexpr const char* kPasteSettings = "paste settings";
constexpr const char* kCopySettings = "copy settings";
constexpr const char* kSelectGameElement = "select gameelement";
constexpr const char* kObjectUpdated = "object updated";
constexpr const char* kCreateGameElement = "create game element";
constexpr const char* kDeleteObject = "delete object";
} // namespace EditorCommand

// Copy and paste of settings go through this file.
constexpr const char* kEditorClipboardFile = "__temp__.txt";
