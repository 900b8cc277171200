// The description of one event: its names and its 1 to 12 sessions of practice, qualifying or race.
#pragma once
#include <cstdint>

class registratore;

// Reading the session type word.
namespace tipo_evento {
constexpr int prove = 0;
constexpr int qualifica = 1;
constexpr int gara = 2;
constexpr int nessuno = 3;  // none of the three: not scaled by the loader

constexpr int sotto_modo_riporta = 1;     // carry positions and best times into this qualifying
constexpr int sotto_modo_somma = 3;       // qualifying on the summed time of the laps
constexpr int sotto_modo_eliminazione = 4;  // knock-out qualifying

constexpr uint32_t rifornimento = 1u << 16;      // refuelling in the pit box
constexpr uint32_t cambio_gomme = 1u << 17;      // tyre changes in the pit box
constexpr uint32_t mantieni_posto = 1u << 19;    // a player taking a slot keeps its place and record
constexpr uint32_t semaforo_verde = 1u << 24;    // the start lights show green when they go out
constexpr uint32_t rossi_uno_a_uno = 1u << 25;   // the red lights come on one by one

inline int tipo(uint32_t t) { return static_cast<int>(t & 3u); }
inline int parte_qualifica(uint32_t t) { return static_cast<int>((t >> 4) & 15u); }
inline int sotto_modo(uint32_t t) { return static_cast<int>((t >> 8) & 15u); }
inline int eliminati_per_parte(uint32_t t) { return static_cast<int>((t >> 12) & 15u); }
inline int regola_aero_boost(uint32_t t) { return static_cast<int>((t >> 20) & 15u); }
}  // namespace tipo_evento

// km/h to metres per 2 ms step; replays and network checks depend on this exact float.
constexpr float kmh_in_metri_passo = 0.00055555557f;

// A plain record, copied by value. Entries past numero_sessioni carry no meaning.
struct descrittore_evento {
    static constexpr int massimo_sessioni = 12;
    static constexpr int regole_sessione = 6;
    static constexpr int lunghezza_nome = 31;

    char nome_evento[lunghezza_nome + 1];
    char nome_circuito[lunghezza_nome + 1];  // the folder under circuiti/
    int32_t indice_circuito;                 // the event screen's choice; the loader leaves it alone
    int32_t bit_simulazione;                 // flag_simulazione & SIMULAZIONE_DANNI when loaded
    int32_t opzione_simulazione;             // the options' second SIMULATION value when loaded
    int32_t numero_sessioni;                 // 1 to 12
    uint32_t tipo[massimo_sessioni];         // tipo_evento bits
    float giorno[massimo_sessioni];          // day of the year, for the sun
    float ora[massimo_sessioni];             // hour of the day at the start
    int32_t giri[massimo_sessioni];          // at least 2 after loading
    int32_t durata[massimo_sessioni];        // ms
    float limite_velocita[massimo_sessioni]; // pit lane, metres per step
    // Masks of race-record infraction bits: 0 drive-through, 1 stop-and-go, 2 the third penalty,
    // 3 unread, 4 and 5 the two disqualifications. A client's copy holds 0.
    uint32_t regole[massimo_sessioni][regole_sessione];

    // Fills the descriptor for the event on the circuit: from the circuit's event file, else from the
    // first vehicle's event list that has the circuit, else the defaults. 0, or on a client the refusal
    // code of the host's answer.
    int carica(const char* evento, const char* circuito);

    // The network form: names, index, simulation fields, sessions without their rule words.
    void scrivi_rete(registratore& r) const;
    // Reads the network form into this descriptor, rule words 0. A name longer than 31 characters, a
    // session count outside 1..12 or a short message is refused (level-2 line, false) and changes nothing.
    bool leggi_rete(registratore& r);

    // The defaults that stand for an event file that cannot be read: one practice session.
    void imposta_predefiniti();
};
