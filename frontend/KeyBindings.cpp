#include "frontend/KeyBindings.h"

void InitKeyBindings() {}

std::string ReplaceKeyPlaceholders(const std::string& text) { return text; }
