#include "app/RegisterAllClasses.h"
#include "core/Debug.h"
#include "core/MemTrack.h"

int main() {
    RegisterAllClasses();
    Debug::Instance()->Init();
    Debug::Instance()->Message("Vostek started");
    MemTrack::Instance();
    return 0;
}
