/*
 * Makes the editor frame from the installed creator or the default, and links its life to the game
 * window and the application's shut-down.
 */
#include "core/MainFrame.h"

#include "core/RenderWindow.h"

namespace {
CMainFrame::Creator creator = nullptr;
} // namespace

void CMainFrame::SetCreator(Creator newCreator) { creator = newCreator; }

CMainFrame* CMainFrame::Make() { return creator ? creator() : new CMainFrame; }

bool CMainFrame::LoadFrame(RenderWindow* gameWindow) { return gameWindow && gameWindow->Create(this); }

void CMainFrame::OnDestroy() { WindowOwner::Get().ExitApplication(); }
