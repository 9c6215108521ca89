#include "riders/Weapon.h"
