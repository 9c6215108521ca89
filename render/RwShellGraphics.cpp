/*
 * Passes the shell's graphics calls on to the RwGraphics singleton, its primary camera and the
 * kit's engine, keeping no state of its own. The two calls that need the camera do nothing while
 * there is none. RegisterRenderClasses installs one object for the shell and then registers the
 * render objects and the camera controls.
 */
#include "render/RwShellGraphics.h"

#include "core/Color.h"
#include "kit/gfx/engine.h"
#include "render/Camera.h"
#include "render/DriverCameraControl2.h"
#include "render/RenderClasses.h"
#include "render/RwGraphics.h"

void RwShellGraphics::SetScreen(const ScreenSettings& screen) {
    RwGraphics::Instance()->SetScreenSize(screen.width, screen.height);
    RwGraphics::Instance()->SetFullScreen(screen.fullscreen);
}

void RwShellGraphics::SetSoftwareVertexProcessing(bool on) {
    RwGraphics::Instance()->SetSoftwareVertices(on);
}

void RwShellGraphics::SetWindow(void* nativeWindow) { RwGraphics::Instance()->SetWindow(nativeWindow, -1); }

void RwShellGraphics::PaintBlack() {
    RwGraphics* graphics = RwGraphics::Instance();
    PrimaryCamera* camera = graphics->GetPrimaryCamera();
    // Tested before BeginPaint, so that no paint is begun without its EndPaint.
    if (!camera) {
        return;
    }
    graphics->BeginPaint();
    camera->Clear(Color::FromRGBA(0, 0, 0, 1), 3);
    graphics->EndPaint(true);
}

void RwShellGraphics::Exit() { RwGraphics::Instance()->Exit(); }

void RwShellGraphics::SetCameraRasterSize(int width, int height) {
    if (PrimaryCamera* camera = RwGraphics::Instance()->GetPrimaryCamera()) {
        camera->SetRasterSize(width, height);
    }
}

void RwShellGraphics::PrepareGraphics(double budgetMs) { kit::gfx::EnginePrepareGraphics(budgetMs); }

void RegisterRenderClasses() {
    // Static, so that the address handed over stays valid after this function returns.
    static RwShellGraphics graphics;
    SetShellGraphics(&graphics);
    RegisterRenderObjects();
    RegisterCameraControls();
}
