#pragma once
// The save file of the profiles. Until it lands this stand-in keeps the live record in
// memory only: Read and Write change nothing on disk, say once in the log that
// profiles are not saved yet, and answer true so no menu waits on them.
#include "core/Singleton.h"

class SaveGamePC : public Singleton<SaveGamePC> {
public:
    static constexpr const char* kNotSavedYet = "SaveGamePC: profiles are not saved yet\n";

    bool Read();
    // quiet: no prompt for a write that went well.
    bool Write(bool quiet);

private:
    void SayNotSaved();
    bool said = false;
};
