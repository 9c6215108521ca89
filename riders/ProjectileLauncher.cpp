// The default launcher: thrown weapons are not there, so a throw only warns, once.
#include "riders/ProjectileLauncher.h"

#include "core/Debug.h"

namespace {

ProjectileLauncher defaultLauncher;
ProjectileLauncher* installedLauncher = &defaultLauncher;
bool warned = false;

} // namespace

bool ProjectileLauncher::Throw(int kind, Character* /*thrower*/, const Vector3& /*position*/,
                               const Quaternion& /*rotation*/, const Vector3& /*spin*/) {
    if (!warned) {
        warned = true;
        DebugWarning(
            "ProjectileLauncher: no thrown weapons are installed, the throw of kind %d flies nowhere.\n",
            kind);
    }
    return false;
}

ProjectileLauncher* ProjectileLauncher::Get() { return installedLauncher; }

void ProjectileLauncher::Install(ProjectileLauncher* launcher) {
    installedLauncher = launcher ? launcher : &defaultLauncher;
}
