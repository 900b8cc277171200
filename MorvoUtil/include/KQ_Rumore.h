// One-dimensional value noise over fixed tables.
#pragma once

// Linear interpolation between entries floor(x) and floor(x) + 1 of a table holding each of k / 128,
// k = 0..127, once; indices wrap modulo 128 (negative x too). Values in 0 .. 0.9921875.
float rumore_interpolato(float x);

// The same over one of two smooth random profiles of 1024 values in about 0.12 .. 1.0 (tabella 0 or 1).
// With derivata above 0 the result is the difference of the two entries instead.
float rumore_profilo(int derivata, int tabella, float x);
