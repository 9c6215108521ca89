#pragma once
// Registers game's classes and installs the game parameters where the lower layers
// ask for them: the input code's parameter source and the main program's volume keys.
// A second call changes nothing.
void RegisterGameClasses();
