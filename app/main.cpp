#include "app/RegisterAllClasses.h"
#include "core/Debug.h"

int main() {
    RegisterAllClasses();
    Debug::Instance()->Init();
    Debug::Instance()->Message("Vostek started");
    return 0;
}
