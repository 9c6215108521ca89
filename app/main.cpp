// vostek: registers every class, brings the game up and runs it until the window is
// closed. The exit code is 123 after an orderly close, 1 after a fatal error and 3
// when start-up aborts.
#include "app/RegisterAllClasses.h"
#include "core/MainApp.h"
#include "core/ShellServices.h"

int main(int argc, char** argv) {
    RegisterAllClasses();
    LiveShellServices services;
    KitShellPlatform platform;
    CMainApp app(&services, &platform);
    if (!app.InitInstance(argc, argv)) {
        return app.ExitCode();
    }
    return app.Run();
}
