/*
 * Calls the registration function of one editor part after another, so that a caller needs just
 * the one function declared in the header.
 */
#include "editor/EditorClasses.h"

#include "core/ObjectsBrowser.h"
#include "editor/CObjectSettingsDialog.h"
#include "editor/CurveGuideProxy.h"
#include "editor/DebugWindows.h"
#include "editor/EditorFrame.h"
#include "editor/RemoteEditor.h"

void RegisterEditorClasses() {
    RegisterEditorFrame();
    RegisterDebugWindows();
    InstallRemoteEditorSettings();
    ObjectsBrowserMaker::Install(CObjectSettingsDialog::Maker());
    RegisterPositionEditorProxies();
}
