/*
 * Steps a bound integer until its owner accepts the result, and keeps integers inside a range. Run
 * knows nothing of ranges: the step callback it is given has to apply them, for which Jumped and
 * Walked offer two ways of wrapping.
 */
#include "frontend/menu/MenuValueStep.h"

#include "core/Debug.h"
#include "frontend/menu/MenuItem.h"
#include "frontend/menu/XmlNode.h"

#include <algorithm>
#include <limits>

namespace MenuValueStep {

Outcome Run(int& value, const std::function<void(int&)>& step, const std::function<int()>& change) {
    const int start = value;
    Outcome outcome;
    while (outcome.attempts < kMaxAttempts) {
        ++outcome.attempts;
        // The value changes in place before the command runs, so the owner already reads the new
        // one when it answers.
        step(value);
        const int answer = change();
        if (answer == kRestore) {
            value = start;
            outcome.restored = true;
            return outcome;
        }
        if (answer != kStepAgain) {
            return outcome;
        }
    }
    value = start;
    outcome.restored = true;
    return outcome;
}

int Held(long long value) {
    return int(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int Jumped(int value, int minValue, int maxValue, bool wrap) {
    // With 0 .. 4, both 5 and 7 give 0 and -1 gives 4: the overshoot is dropped, where Walked
    // would turn 7 into 2.
    if (wrap) {
        return value < minValue ? maxValue : value > maxValue ? minValue : value;
    }
    return std::clamp(value, minValue, std::max(minValue, maxValue));
}

int Walked(int value, int minValue, int maxValue, bool wrap) {
    // An inverted range must not reach the modulo: a maximum one below the minimum would make the
    // length 0.
    if (!wrap || maxValue < minValue) {
        return std::clamp(value, minValue, std::max(minValue, maxValue));
    }
    // Whole turns at once: the same as adding the length until the value is in range.
    const long long length = (long long)maxValue - minValue + 1;
    // The remainder keeps the sign of the dividend. For -1 in 0 .. 4 it is -1, and adding the
    // length 5 gives 4.
    long long offset = ((long long)value - minValue) % length;
    if (offset < 0) {
        offset += length;
    }
    return int(minValue + offset);
}

bool ReadRange(const XmlNode& element, const char* minAttribute, const char* maxAttribute, int& minValue,
               int& maxValue) {
    if (element.HasAttribute(minAttribute)) {
        MenuItem::ReadInt(element, minAttribute, minValue);
    }
    if (element.HasAttribute(maxAttribute)) {
        MenuItem::ReadInt(element, maxAttribute, maxValue);
    }
    if (maxValue >= minValue) {
        return true;
    }
    DebugWarning("%s line %d: %s=\"%d\" is below %s=\"%d\"; the range is %d only\n", element.GetFileName().c_str(),
                 element.GetLine(), maxAttribute, maxValue, minAttribute, minValue, minValue);
    maxValue = minValue;
    return false;
}

} // namespace MenuValueStep
