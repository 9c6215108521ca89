#include "render/ScreenFlash.h"
