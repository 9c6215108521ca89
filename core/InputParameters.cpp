#include "core/InputParameters.h"

namespace {

class DefaultInputParameters : public InputParameters {
public:
    bool IsTwoPlayer() const override { return false; }
};

DefaultInputParameters defaultSource;
InputParameters* installed = nullptr;

} // namespace

InputParameters* InputParameters::Get() { return installed ? installed : &defaultSource; }

void InputParameters::Install(InputParameters* source) { installed = source; }
