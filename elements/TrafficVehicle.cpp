#include "elements/TrafficVehicle.h"

void TrafficVehicle::AddLight(int, const Vector3&, float, float) {}
