#pragma once
// The editor's start-up registration (app/ calls it once): the frame windowed mode
// makes, the hidden message and watches windows with the log's hooks, the remote
// editor settings, the objects browser's maker the game states below the editor reach
// and the editing proxies ("CurveGuideProxy").
void RegisterEditorClasses();
