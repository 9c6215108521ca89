#include "editor/EditorClasses.h"

#include "editor/DebugWindows.h"
#include "editor/EditorFrame.h"
#include "editor/RemoteEditor.h"

void RegisterEditorClasses() {
    RegisterEditorFrame();
    RegisterDebugWindows();
    InstallRemoteEditorSettings();
}
