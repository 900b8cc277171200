// The engine-noise generator: plays a recording of an engine cut into cycles, at the phase rate of the
// wanted engine speed, crossfading in every cycle period towards a cycle whose speed matches.
#pragma once
#include "SoundDevice.h"

#include <atomic>
#include <cstdint>

// One cycle of the recording: a stretch that covers giri_per_ciclo crankshaft revolutions.
struct ciclo_motore {
    int inizio;      // index of its first sample in the recording
    int lunghezza;   // samples, at least 1
    float giri;      // its engine speed, rpm (from the length: the recording is 44100 samples per second)
    float rms;       // RMS level of its samples
};

class generatore_rumore_motore {
public:
    generatore_rumore_motore();
    virtual ~generatore_rumore_motore();

    generatore_rumore_motore(const generatore_rumore_motore&) = delete;
    generatore_rumore_motore& operator=(const generatore_rumore_motore&) = delete;

    // Binds the recording (not owned); before carica_database, so that the levels can be computed and the
    // cycles checked against it.
    void imposta_campioni(const float* campioni, int numero);

    // The cycle database ("CONFIG: GENRUMOREMOTORE"). Both throw their error text after logging it.
    void carica_database(const char* percorso);
    void salva_database(const char* percorso);

    void calcola_cicli(int giri, int semicicli);
    void ridimensiona_cicli(int n);  // n uninitialised records
    void svuota_cicli();

    // Main thread, every frame: selects the matching cycle and the phase rate.
    void imposta_giri(float rpm);
    // Audio thread: the next output sample at the source's rate (1 at its own frequency without Doppler).
    float prossimo_campione(float rapporto);

    // Reads of a cycle at the current phase, faded into the stretch that follows it, and between two
    // cycles; nothing in the program calls them.
    float campione_ciclo(int ciclo);
    float campione_interpolato(double x);

    const float* registrazione;  // may be null
    int numero_campioni;
    ciclo_motore* cicli;         // owned; ascending engine speed expected
    int numero_cicli;
    float giri_per_ciclo;
    double lunghezza_dissolvenza;  // crossfade length, in cycle periods
    double inizio_dissolvenza;     // phase at which the crossfade starts
    std::atomic<int> indice_giri;  // the cycle that matches the wanted speed (main thread writes)
    int ciclo_a;                   // the cycle played first in this period
    int ciclo_b;                   // the cycle faded to
    double fase;                   // 0 <= fase < 1 inside the current period
    std::atomic<double> passo_fase;  // period fraction per output sample at rate 1 (main thread writes)
    uint32_t seme;                 // the generator's own random sequence

private:
    float valore_ciclo(int ciclo, double fase_lettura) const;
};

// The sound source of an engine: a positioned, looping source that plays the generator over a recording.
class rumore_motore : public suono {
public:
    // Retains the recording and loads its cycle database; throws what carica_database throws.
    rumore_motore(suono_buffer* registrazione, const char* percorso_database);
    ~rumore_motore() override;

    bool finito() override;
    float livello() override;
    void riavvolgi() override;
    float prossimo_campione() override;
    int genera(float* destinazione, int n) override;

    suono_buffer* buffer;  // retained
    generatore_rumore_motore generatore;
};
