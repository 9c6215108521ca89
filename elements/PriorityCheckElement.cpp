#include "elements/PriorityCheckElement.h"
