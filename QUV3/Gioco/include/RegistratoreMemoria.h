// The replay recording of the current session: one fixed block of words used as a ring of equal-sized
// keyframes. The world writes a keyframe every 100 ms of live time and reads them back for the replay
// and its seek; when the ring is full the oldest keyframes are overwritten.
//
// Keyframe layout (every word 32 bits): word 0 the world time in ms, word 1 the circuit's state word,
// then each body of the world in order, as corpo_rigido_dy::registra_stato writes it (a fixed body adds
// nothing). Replays made on one build and read on another depend on this layout.
//
// The recorder's fields take these roles: numero is the write count within the current lap of the ring,
// posizione the read position, lunghezza_blocco the keyframe length (0 until the second keyframe begins),
// tipo the playback mode (0: replay playback), dettaglio the recording detail set by azzera.
#pragma once

#include <cstdint>

#include "KQ_Registratore.h"

class registratore_memoria : public registratore {
public:
    bool giro_completo;  // set once the ring has wrapped around
    int32_t* parole;     // owned: the block of capacita words (may be null when the capacity is 0)

    // A block of capacita words, all 0. A negative capacity is logged and taken as 0; the second
    // argument is not used.
    registratore_memoria(int32_t capacita_parole, int32_t non_usato);
    ~registratore_memoria() override;

    // Empties the memory: counts, positions and keyframe length 0, not wrapped, every word 0, the
    // detail word d. The playback mode keeps its value.
    void azzera(int32_t d);
    // Places the write side for a new keyframe (fixes the keyframe length at the second keyframe, wraps
    // to word 0 when the next keyframe would not fit).
    void inizia_fotogramma();
    // Complete keyframes held; 0 while the memory holds a single one.
    int32_t numero_fotogrammi() const;
    // Read position on the n-th oldest keyframe; an index out of range selects the oldest.
    void vai_a_fotogramma(int32_t n);
    // Read position on the newest keyframe.
    void fotogramma_precedente();
};
