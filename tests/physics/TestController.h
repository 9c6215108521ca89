#pragma once
// A bike controller that steers nothing: tests set its inputs and queue its commands.
#include "physics/BikeController.h"

namespace biketest {

class TestController : public BikeController {
public:
    void Prepare(float) override {}
    void UpdateEarly(float) override {}
    bool Attach() override { return true; }
    bool Detach() override { return true; }
};

} // namespace biketest
