#include "elements/TutorialMessage.h"

#include <vector>

namespace {
std::vector<int>& ShownMessages() {
    static std::vector<int> shown;
    return shown;
}
} // namespace

void TutorialMessage::ResetShownMessages() { ShownMessages().clear(); }

void TutorialMessage::ClearShownMessages() { std::vector<int>().swap(ShownMessages()); }

int TutorialMessage::GetShownCount() { return static_cast<int>(ShownMessages().size()); }
