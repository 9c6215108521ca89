#include "render/TextManager.h"

#include "core/Debug.h"

bool TextManager::LoadTexts(const char* newLocale) {
    locale = newLocale ? newLocale : "";
    return true;
}

void TextManager::Clear() { locale.clear(); }

std::string TextManager::GetText(int id, int line) {
    DebugError("Could not find Text #%d, line %d\n", id, line);
    return "**TEXT*NOT*FOUND***(#" + std::to_string(id) + ")";
}
