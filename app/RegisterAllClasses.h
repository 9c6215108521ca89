#pragma once
// Fills every name-to-creator registry. Each library has one registration function
// (RegisterCoreClasses, ...); this calls them all in folder order. main() and the
// tests call it once before anything is created by name; a second call changes
// nothing.
void RegisterAllClasses();
