// The five scenes of one repetition of the show, in the order they run (scene_table.h).
#pragma once

namespace crescent {

struct Machine;

// Palette ramps, the wait message, the scrolling bars and the gradient backdrop.
void opening(Machine& machine);
// The fan of 29,970 colour-drifting lines, then the black square that wipes the screen.
void fanAndWipe(Machine& machine);
// Three pictures of random lines and circles, each mirrored onto the right half.
void mirrorPictures(Machine& machine);
// The crescent moon with its craters, smoothed, under random stars.
void nightSky(Machine& machine);
// Twenty groups of cricket chirps. Returns when they are over or a key restarts the show.
void cricketChirps(Machine& machine);

}  // namespace crescent
