// The floating-point mode the program runs in: subnormal results flush to zero and subnormal inputs count
// as zero. Replays and network races rest on every copy stepping with it, so the entry sets it first, and
// so does every test and bench main. Threads started afterwards inherit it.
#pragma once

// Switches flush-to-zero and denormals-are-zero on for the calling thread.
void imposta_virgola_mobile();
// Whether the calling thread runs with flush-to-zero.
bool virgola_mobile_impostata();
