#pragma once
// The path search of the computer riders' navigation. Stand-in until the computer
// riders land: the node pool holds nothing.
class AStar {
public:
    static void InitNodePool() {}
};
