#include "editor/CObjectSettingsDialog.h"
