#pragma once
// Fades a drawn model: every material of every atomic of the clump gets alpha x 255 as
// its colour's alpha, and each geometry modulates by its material colour. The rider's
// puppet fades near the camera with it; the ragdolls draw through it too.
class Clump;

void SetClumpAlpha(Clump* clump, float alpha);
