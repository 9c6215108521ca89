#include "elements/RoadFireExplosion.h"
