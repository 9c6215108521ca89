#include "frontend/SaveGamePC.h"

#include "core/Debug.h"

bool SaveGamePC::Read() {
    SayNotSaved();
    return true;
}

bool SaveGamePC::Write(bool) {
    SayNotSaved();
    return true;
}

void SaveGamePC::SayNotSaved() {
    if (!said) {
        Debug::Instance()->WriteLog(kNotSavedYet);
        said = true;
    }
}
