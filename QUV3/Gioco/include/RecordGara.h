// The race record every driver keeps for the standings: its own lap timing, then race control's copy.
#pragma once
#include <cstdint>

// Bits of record_gara::stato.
namespace stato_gara {
constexpr uint32_t eccesso_velocita_box = 1u << 0;   // speeding in the pit lane
constexpr uint32_t contromano = 1u << 1;             // driving the wrong way
constexpr uint32_t partenza_anticipata = 1u << 3;    // moving before the start
constexpr uint32_t giro_in_piu = 1u << 4;            // a line crossing past the session's laps
constexpr uint32_t penalita_passaggio = 1u << 8;     // drive-through, served in pit zone 1
constexpr uint32_t penalita_stop = 1u << 9;          // stop-and-go, served in pit zone 2
constexpr uint32_t penalita_terza = 1u << 10;        // kept until a new session
constexpr uint32_t squalifica = 1u << 12;            // cleared by a new session
constexpr uint32_t squalifica_definitiva = 1u << 13; // kept into later sessions
constexpr uint32_t bandiera_bianca = 1u << 16;
constexpr uint32_t bandiera_blu = 1u << 17;
constexpr uint32_t bandiera_gialla = 1u << 18;
constexpr uint32_t bandiera_rossa = 1u << 19;
constexpr uint32_t bandiera_scacchi = 1u << 20;
constexpr uint32_t no_aero_boost = 1u << 21;         // the driver may not use the aero boost
constexpr uint32_t cambiato_locale = 1u << 24;       // to be reported to the host
constexpr uint32_t cambiato_direzione = 1u << 25;    // changed by race control, to be sent to all
// Disqualified, red or chequered: out of the running for this session.
constexpr uint32_t fuori_gara = squalifica | squalifica_definitiva | bandiera_rossa | bandiera_scacchi;
}  // namespace stato_gara

// 20 words in this order; fields 1-8 (settore .. stato) are the driver's own timing, reported by the peer
// that drives it; fields 9-20 belong to race control. Times in ms of world time.
struct record_gara {
    int32_t settore;                  // 0, 1, 2; -1 counts as 2
    int32_t contatore_contromano;     // segments driven backwards, net
    int32_t tempo_giro;               // last completed lap
    int32_t intertempo1;              // lap start to the start of sector 2
    int32_t intertempo2;              // lap start to the start of sector 3
    int32_t inizio_giro;              // world time of the last crossing counted as a lap
    int32_t giri_passati;             // line crossings counted as laps
    uint32_t stato;                   // stato_gara bits
    int32_t ultimo_giro;              // official copy of tempo_giro
    int32_t ultimo_intertempo1;       // official copy of intertempo1
    int32_t ultimo_intertempo2;       // official copy of intertempo2
    int32_t fine_ultimo_giro;         // official copy of inizio_giro
    int32_t giri_completati;          // laps counted by race control
    int32_t miglior_giro;             // 0 when none; the summed time in summed-time qualifying
    int32_t miglior_intertempo1;
    int32_t miglior_intertempo2;
    int32_t tempo_totale;             // summed lap times, summed-time qualifying only
    int32_t posizione;                // 1 = first, 0 = none yet
    int32_t posizione_precedente;     // handed to the next session
    int32_t miglior_giro_precedente;  // handed to the next session

    static constexpr int numero_campi = 20;

    // Field i (0-based, in the order above) as a word, for the messages that carry the record.
    int32_t* campi() { return &settore; }
    const int32_t* campi() const { return &settore; }
};
static_assert(sizeof(record_gara) == record_gara::numero_campi * 4, "record_gara is 20 packed words");
