#include "render/Font.h"
