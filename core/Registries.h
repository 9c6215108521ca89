#pragma once
// The eight registries of creatable classes, each built on the first call of its
// accessor. The family base classes live in their subsystems; a registry only needs
// their names.
#include "core/Factory.h"

class GameState;
class State;
class CameraControl;
class GameElement;
class MenuItem;
class ElementAction;
class RenderObject;
class PositionEditorProxy;

Factory<GameState>& GameStateRegistry();
Factory<State>& StateRegistry();
Factory<CameraControl>& CameraControlRegistry();
Factory<GameElement>& GameElementRegistry();
Factory<MenuItem>& MenuItemRegistry();
Factory<ElementAction>& ActionRegistry();
Factory<RenderObject>& RenderObjectRegistry();
Factory<PositionEditorProxy>& PositionEditorProxyRegistry();

// Registers core's creatable classes and builds its start-up tables; a second call
// changes nothing.
void RegisterCoreClasses();
