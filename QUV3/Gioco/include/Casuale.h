// The game's one source of random integers. Every draw of the drivers goes through it, in a fixed order,
// so a seed gives the same plans, reaction times and mistakes again.
#pragma once

// A non-negative random integer: the C library's rand() unless a generator was given.
int numero_casuale();
// Seeds the C library generator (srand).
void semina_casuale(unsigned seme);
// Draws from this function instead of rand(); null gives rand() back. For tests.
void imposta_generatore_casuale(int (*generatore)());
