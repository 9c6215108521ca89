#include "frontend/MenuClump.h"
