#pragma once
// The shell's graphics calls on RwGraphics and the primary camera: the configured
// screen, the render window, the black paint while no game state runs, the window
// size, the textures readied while the frame steps do not draw, and the shut-down.
#include "core/ShellServices.h"

class RwShellGraphics : public ShellGraphics {
public:
    void SetScreen(const ScreenSettings& screen) override;
    void SetSoftwareVertexProcessing(bool on) override;
    void SetWindow(void* nativeWindow) override;
    void PaintBlack() override;
    void Exit() override;
    void SetCameraRasterSize(int width, int height) override;
    void PrepareGraphics(double budgetMs) override;
};

// Installs RwShellGraphics as the shell's graphics (called by RegisterAllClasses).
void RegisterRenderClasses();
