// The GL context of the engine benchmarks.
#pragma once

// One hidden 640 x 480 window with a GL 2.1 context (24-bit depth, 8-bit stencil) for the whole program,
// made current at the first call; false without a display.
bool contesto_bench();
