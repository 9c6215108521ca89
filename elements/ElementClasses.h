#pragma once
// The element classes made by name (GameElementRegistry), and the classes whose
// elements go into the world's transparent render list.

// Registers every element class of this library and installs the riders' launcher of
// thrown weapons.
void RegisterElementsClasses();

// True when elements of the class are drawn with the transparent objects.
bool IsTransparentElementClass(const char* className);
