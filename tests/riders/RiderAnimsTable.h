#pragma once
// The riders' animation table for tests that play clips: "anims.txt" as the content
// tool writes it and the game reads it, read into the shared table, and the table
// emptied again.
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "riders/CharacterAnims.h"
#include "tools/content/RiderContent.h"

#include <cstring>
#include <string>

namespace ridertest {

inline void ReadShippedAnims() {
    std::string text = content::RiderAnimsText();
    for (int line = 0; line < 2; ++line) // the file's two heading lines
        text.erase(0, text.find('\n') + 1);
    MemFile file;
    char* block = new char[text.size() + 1];
    std::memcpy(block, text.data(), text.size());
    file.SetBuffer(block, int(text.size()), true);
    AsciiSerializer reader(&file, false, "anims.txt");
    reader.SerializeObject("Game Animations", CharacterAnims::Instance());
}

inline void ClearAnims() {
    for (int slot = 0; slot < CharacterAnims::kSlots; ++slot)
        *CharacterAnims::Instance()->GetSlot(slot) = AnimSlot();
}

} // namespace ridertest
