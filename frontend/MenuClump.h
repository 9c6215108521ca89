#pragma once
// The 3-D models shown inside menus. Stand-in until the front end lands.
class MenuClump {
public:
    static void StaticInit() { initialised = true; }
    static void StaticShutdown() { initialised = false; }

    static inline bool initialised = false;
};
