#include "render/FullscreenEffects.h"
