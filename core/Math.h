#pragma once
// All math types of the game in one include.
#include "core/Color.h"
#include "core/Line2.h"
#include "core/MathUtil.h"
#include "core/Matrix3.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
