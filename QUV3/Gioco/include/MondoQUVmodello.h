// The simulated world of one event: the circuit, every vehicle and obstacle as rigid bodies stepped in
// ticks of 2 ms, the order of the bodies along the track, the world clock with its time scale, and the
// replay recording with its playback and seek. It draws nothing; its 3D view follows it.
//
// Body lists: corpi holds every body (the vehicles in slot order, then the obstacles) and never changes;
// each body is in exactly one of corpi_attivi (awake), corpi_fermi (at rest) and corpi_sospesi (outside
// the track ring). All four are sized to the body count at construction, so a tick never allocates.
//
// The track ring is made of the bodies' own node links: successivo is the body behind, precedente the
// body ahead. Awake and resting bodies are in it, the others are not.
#pragma once

#include <cstdint>

#include "ContattoDYX.h"
#include "CorpoRigidoDYX.h"
#include "KQ_Elenchi.h"
#include "KQ_Log.h"
#include "KQ_Oggetti.h"
#include "KQ_Tempo.h"

class circuito_modello;
class mondoQUV3d;
class ostacolo_modello;
class registratore_memoria;
class veicolo_modello;

// Simulated time, ms.
using tempo_mondo = int32_t;

constexpr tempo_mondo passo_mondo_ms = 2;         // one tick
constexpr tempo_mondo periodo_fotogramma_ms = 100; // one keyframe every 100 ms of live time

// What each tick gives every awake body's force computation: the air velocity (the strongest wake at
// the body's segment, m/step), the ambient temperature (30; 20 on a wet track) and the density factor (1).
using record_ambiente = ambiente_dy;

class mondoQUV_modello : public oggetto {
public:
    mondoQUV3d* vista;               // built by ottieni_mondoQUV3d; not retained (the view empties it)
    registratore_memoria* memoria;   // retained
    circuito_modello* circuito;      // retained
    elenco<veicolo_modello> veicoli;
    elenco<ostacolo_modello> ostacoli;
    elenco<corpo_rigido_dy> corpi;
    elenco<corpo_rigido_dy> corpi_attivi;
    elenco<corpo_rigido_dy> corpi_fermi;
    elenco<corpo_rigido_dy> corpi_sospesi;
    float giorno;                    // day of the year for the sun; 127
    float ora;                       // hour of the day; 2
    crono_timer orologio;            // stopped at 0 until first started; then always runs
    int32_t scala_tempo;             // 1; negative divides real time (-2 half speed)
    int32_t offset_tempo;            // ms
    tempo_mondo tempo_live;
    tempo_mondo tempo_replay;
    int32_t indice_seguito;          // body the camera follows; 0
    int32_t indice_locale;           // the local driver's slot and vehicle index; -1 none
    int32_t indice_fotogramma;       // keyframe the playback reached last
    bool in_replay;

    // Retains the memory and the circuit; the vehicles, then the obstacles, go into corpi and
    // corpi_sospesi in list order; then azzera(0).
    mondoQUV_modello(registratore_memoria* memoria, circuito_modello* circuito, elenco<veicolo_modello>* veicoli,
                     elenco<ostacolo_modello>* ostacoli);
    ~mondoQUV_modello() override;

    // Session reset: the recording emptied (detail 2), the circuit and every body reset, live time t,
    // replay time 0, not replaying. The clock, the lists, the ring and the two indexes stay.
    void azzera(tempo_mondo t);
    void imposta_giorno_ora(float giorno, float ora);

    // Clock. The target is offset + e x scale (scale >= 0) or offset - e / scale (scale < 0), e the clock's
    // reading in ms; a change of scale re-bases the offset so the target does not jump.
    void imposta_scala_tempo(int32_t scala);
    void avvia_orologio(tempo_mondo t);
    // Starts the clock from t only when t is above the clock's reading.
    void anticipa_orologio(tempo_mondo t);
    tempo_mondo tempo() const { return in_replay ? tempo_replay : tempo_live; }
    tempo_mondo tempo_obiettivo() const
    {
        const int32_t e = orologio.tempo();
        return scala_tempo >= 0 ? offset_tempo + e * scala_tempo : offset_tempo - e / scala_tempo;
    }

    // One tick: in replay, plays the keyframe then steps the replay time; live, steps and records.
    void avanza();

    void registra_fotogramma(tempo_mondo t);
    void riproduci_fotogramma(tempo_mondo t);
    // Enters (or re-enters) the replay and plays up to one second of recording before the target, which is
    // clamped to the recording.
    void cerca_replay(tempo_mondo obiettivo);
    void termina_riproduzione();
    void esci_replay();  // termina_riproduzione only while replaying
    tempo_mondo tempo_primo_fotogramma();
    tempo_mondo tempo_ultimo_fotogramma();

    // Seed plus the circuit's content checksum.
    int32_t calcola_checksum(int32_t seme);

    // The 3D view (built on the first call, whose reference is the caller's; later calls retain it).
    mondoQUV3d* ottieni_mondoQUV3d();

    corpo_rigido_dy* corpo(int n) const
    {
        if (n < 0 || n >= corpi.numero)
            ERRORE_FATALE("n fuori range", n);
        return corpi.voci[n];
    }

    // Puts the body's track fields from its position.
    void aggiorna_posizione_pista(corpo_rigido_dy* c);

private:
    void passo(tempo_mondo t);
    void esci_da_anello(corpo_rigido_dy* c);
    void reinserisci(corpo_rigido_dy* p);
    void aggiorna_anello(corpo_rigido_dy* q);
    static void sposta(elenco<corpo_rigido_dy>& da, int i, elenco<corpo_rigido_dy>& a);
};
