#pragma once
// The element classes made by name (GameElementRegistry), and what each class is on
// creation: whether its elements go into the world's transparent render list and the
// cast they join. One table answers both, for every class of the game, built or not.

// Registers every element class of this library and installs the riders' launcher of
// thrown weapons.
void RegisterElementsClasses();

// True when elements of the class are drawn with the transparent objects (the name
// matched exactly).
bool IsTransparentElementClass(const char* className);

// The cast elements of the class join on creation; "objects" for a class the table
// does not list.
const char* CastOfElementClass(const char* className);
