#include "app/RegisterAllClasses.h"

void RegisterAllClasses() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
}
