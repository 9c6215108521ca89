#include "riders/AStar.h"
