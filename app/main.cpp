// vostek: registers every class, brings the game up and runs it until the window is
// closed. The exit code is 123 after an orderly close, 1 after a fatal error and 3
// when start-up aborts.
#include "app/RegisterAllClasses.h"
#include "core/MainApp.h"
#include "core/ShellServices.h"
#include "frontend/MenuVideoPlayer.h"

int main(int argc, char** argv) {
    RegisterAllClasses();
    MenuVideoPlayer videoPlayer; // tests run the game's states with the do-nothing player
    VideoPlayer::Install(&videoPlayer);
    int exitCode = 0;
    {
        LiveShellServices services;
        KitShellPlatform platform;
        CMainApp app(&services, &platform);
        exitCode = app.InitInstance(argc, argv) ? app.Run() : app.ExitCode();
    }
    VideoPlayer::Install(nullptr);
    return exitCode;
}
