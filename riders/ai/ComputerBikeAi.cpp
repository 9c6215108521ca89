#include "riders/ai/ComputerBikeAi.h"

bool ComputerBikeAi::Update(float) { return false; }

bool ComputerBikeAi::Replan(float) { return true; }
