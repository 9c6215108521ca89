#pragma once
// Draws every shown objects browser (editor/CObjectSettingsDialog.h) and its create
// dialog with Dear ImGui: the window's menu bar, the tree with its icons, drag and drop,
// auto-scroll, context menu and label edit. What a gesture changes is decided by the
// models; the tree is changed only after it has been drawn.
class CObjectSettingsDialog;

void DrawObjectsBrowser(CObjectSettingsDialog& browser);
// Every live browser (CObjectSettingsDialog::LiveBrowsers).
void DrawObjectsBrowsers();
