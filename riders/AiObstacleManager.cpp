#include "riders/AiObstacleManager.h"
