#pragma once
// The remote editor's settings object, which lives in editor/, for the game states below
// it that register it in cast "misc" (the menu state). The editor installs its instance at
// start-up; until then, and after Install(nullptr), Get answers null.
class Object;

namespace RemoteEditorSettings {

void Install(Object* settings);
Object* Get();

} // namespace RemoteEditorSettings
