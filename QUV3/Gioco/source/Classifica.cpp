/*
 * Keeps the drivers of a session in a linked list ordered by rank and works out lights, lap times,
 * infractions, penalties and positions. In an event step the lights are set first, then
 * aggiorna_passaggi records what happened to the drivers that are not remote, and where the
 * machine has authority direzione_gara turns those records into official results. The two steps
 * communicate through bits in each record's stato: cambiato_locale marks a fresh local change,
 * cambiato_direzione a decision. Drivers are the list nodes themselves, so sorting relinks them
 * and copies no records.
 */
#include "Classifica.h"

#include "CircuitoModello.h"
#include "DescrittoreEvento.h"
#include "RecordGara.h"
#include "VeicoloModello.h"

#include <cmath>

namespace {

using namespace stato_gara;

// A squared speed below this (1 km/h) counts as standing still.
constexpr float velocita2_ferma = 3.08642e-7f;
// 1 km/h in metres per step: the z velocity below minus this is moving forward before the start.
constexpr float un_kmh = 1.0f / 1800.0f;
constexpr float distanza_bandiera_blu = 32.0f;  // m
constexpr tempo_mondo fine_semaforo = 11000;    // ms

// Bits of the circuit's light byte: 0 and 2 lights active, 3 green, 4-6 red lamps; 4-7 start not given.
constexpr uint32_t luci_accese = 0x05;
constexpr uint32_t luce_verde = 0x08;
constexpr uint32_t luci_partenza_in_corso = 0xF0;

record_gara& gara(pilota* p) { return p->gara; }

corpo_rigido_dy& corpo(pilota* p) { return *p->modello; }

// The z velocity in the body's own axes, m per step; negative when moving forward.
float velocita_z(const corpo_rigido_dy& c) { return -c.velocita_avanti(); }
float velocita2(const corpo_rigido_dy& c)
{
    const float* v = c.cinematica->vel_lineare_ass;
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
}

// Flags of the body's segment; 0 for an index the circuit does not have.
uint32_t flag_segmento(const circuito_modello* c, uint32_t segmento)
{
    // The unsigned comparison also turns away a negative index converted to a huge value.
    return segmento < static_cast<uint32_t>(c->num_segmenti) ? c->segmenti[segmento].flag : 0u;
}

bool fuori(const record_gara& r) { return (r.stato & fuori_gara) != 0; }

// Sets an infraction bit once, marking the change for the host.
void infrazione(record_gara& r, uint32_t bit)
{
    // A bit already set raises no second change, so a lasting offence is reported once, until
    // direzione_gara trades the bit for a penalty.
    if ((r.stato & bit) == 0)
        r.stato |= bit | cambiato_locale;
}

// Fields primo to ultimo (1-based, in the record's order) set to 0.
void azzera_campi(record_gara& r, int primo, int ultimo = record_gara::numero_campi)
{
    // The record is handled as a run of 32-bit words, so callers' field numbers depend on its
    // declared order; inserting a field shifts them.
    int32_t* w = r.campi();
    for (int i = primo - 1; i < ultimo; ++i)
        w[i] = 0;
}

// Makes the times taken by aggiorna_passaggi official. At a crossing inizio_giro becomes the
// crossing time, so it also serves as the end of the last lap.
void copia_ufficiale(record_gara& r)
{
    r.ultimo_giro = r.tempo_giro;
    r.ultimo_intertempo1 = r.intertempo1;
    r.ultimo_intertempo2 = r.intertempo2;
    r.fine_ultimo_giro = r.inizio_giro;
}

// Whether y ranks behind x in the session's order.
bool dietro_a(int tipo, const record_gara& y, const record_gara& x)
{
    // On 10 laps each, a driver whose last lap ended at 601000 ranks behind one at 600000; a
    // driver with 11 laps is ahead of both.
    if (tipo == tipo_evento::gara)
        return y.giri_completati < x.giri_completati ||
               (y.giri_completati == x.giri_completati && y.fine_ultimo_giro > x.fine_ultimo_giro);
    // A best of 0 means no time yet. Two such drivers would each rank behind the other, so ordina
    // does not move a driver whose best is 0.
    return y.miglior_giro == 0 || x.miglior_giro < y.miglior_giro;
}

}  // namespace

classifica::classifica()
    : lista<pilota>("classifica"), tipo_sessione(0), giri(1000), durata(3600000), limite_velocita(0.044444446f)
{
}

classifica::~classifica() = default;

// Clearing starts at field 3, so the first two fields keep their values. Linking before the list's
// own node makes the driver the last one.
void classifica::aggiungi_pilota(pilota* p)
{
    azzera_campi(gara(p), 3);
    collega_nodo_prima(this, p);
}

void classifica::rimuovi_pilota(pilota* p)
{
    scollega_nodo(p);
}

void classifica::inizia_sessione(circuito_modello* c, uint32_t tipo, int32_t g, int32_t d, float limite)
{
    tipo_sessione = tipo;
    giri = g;
    durata = d;
    limite_velocita = limite;
    for (pilota* p : *this) {
        azzera_campi(gara(p), 3);
        p->prepara_sessione(c, tipo, g, d, limite);
    }
}

void classifica::prosegui_sessione(circuito_modello* c, uint32_t tipo, int32_t g, int32_t d, float limite)
{
    tipo_sessione = tipo;
    giri = g;
    durata = d;
    limite_velocita = limite;
    const int t = tipo_evento::tipo(tipo);
    const int modo = tipo_evento::sotto_modo(tipo);
    for (pilota* p : *this) {
        record_gara& r = gara(p);
        azzera_campi(r, 3, 7);
        // Of the old state only squalifica_definitiva outlives the session. With the carried
        // results zeroed, the driver takes over position 0 below and is sorted behind those with a
        // place.
        if (r.stato & squalifica_definitiva) {
            r.stato = squalifica_definitiva;
            r.posizione_precedente = 0;
            r.miglior_giro_precedente = 0;
        } else {
            r.stato = 0;
        }
        azzera_campi(r, 9, 18);
        // This kind of qualifying carries both position and best time, so an earlier lap can still
        // stand; elimination parts and races take over the position alone.
        if (t == tipo_evento::qualifica && modo == tipo_evento::sotto_modo_riporta) {
            r.posizione = r.posizione_precedente;
            r.miglior_giro = r.miglior_giro_precedente;
        } else if ((t == tipo_evento::qualifica && modo == tipo_evento::sotto_modo_eliminazione) || t == tipo_evento::gara) {
            r.posizione = r.posizione_precedente;
        }
        p->prepara_sessione(c, tipo, g, d, limite);
    }
    ordina_posizioni();
    if (t == tipo_evento::qualifica && modo == tipo_evento::sotto_modo_eliminazione) {
        // With 5 eliminated per part, part 3 flags 5 * (3 - 1) = 10 drivers from the tail, and
        // part 1 flags none. The list must already be sorted by position.
        int eliminati = tipo_evento::eliminati_per_parte(tipo) * (tipo_evento::parte_qualifica(tipo) - 1);
        for (pilota* p = ultimo_elemento(); p != nullptr && eliminati > 0; p = prima(p), --eliminati)
            gara(p).stato |= bandiera_scacchi;
    } else if (t == tipo_evento::gara) {
        int i = 1;
        for (pilota* p : *this) {
            record_gara& r = gara(p);
            // Renumbering closes gaps: carried places 1, 2 and 5 become 1, 2 and 3.
            r.posizione = (r.stato & squalifica_definitiva) ? 0 : i;
            ++i;
        }
    }
}

// Rebuilds the light bits from the time alone, so it can run at every step. Outside a race, or
// from fine_semaforo on, they stay cleared.
void classifica::aggiorna_semaforo(circuito_modello* c, tempo_mondo t)
{
    if (vuota())
        return;
    c->stato &= ~stato_circuito_luci;
    if (tipo_evento::tipo(tipo_sessione) != tipo_evento::gara || t >= fine_semaforo)
        return;
    // With lamps lit one by one, t = 5500 gives (5500 - 3000) / 1000 = 2, so 0x85 | 0x20 = 0xA5.
    // The last second reaches 0xD5, the value otherwise shown from 3000 on. From 9000 the upper
    // four bits are zero, which means the start is given.
    uint32_t luci;
    if (t < 3000)
        luci = 0x85;
    else if (t < 9000)
        luci = (tipo_sessione & tipo_evento::rossi_uno_a_uno) ? 0x85u | (static_cast<uint32_t>(t - 3000) / 1000u) << 4 : 0xD5u;
    else
        luci = (tipo_sessione & tipo_evento::semaforo_verde) ? luci_accese | luce_verde : luci_accese;
    c->stato |= luci;
}

// Compares each body's place on the track with its record and notes sectors, laps, flags and
// infractions. Remote drivers are skipped; the infraction checks further down apply to the local
// driver alone.
void classifica::aggiorna_passaggi(circuito_modello* c, tempo_mondo t)
{
    const int tipo = tipo_evento::tipo(tipo_sessione);
    const bool controlli = t % 1000 == 0;
    const bool boost = tipo == tipo_evento::gara && tipo_evento::regola_aero_boost(tipo_sessione) == 1;
    for (pilota* p : *this) {
        if (p->tipo == pilota_remoto)
            continue;
        record_gara& r = gara(p);
        corpo_rigido_dy& v = corpo(p);
        const codice_posizione codice = static_cast<codice_posizione>(v.tracciamento.codice_pista);
        const uint32_t seg = segmento_di(codice);
        const uint32_t zona = zona_di(codice);
        const uint32_t flag = flag_segmento(c, seg);

        // Sectors and laps.
        if (seg >= static_cast<uint32_t>(c->settore1)) {
            const int e = seg >= static_cast<uint32_t>(c->settore2) ? 2 : 1;
            // Sectors must be entered in order: a car that reaches sector 2 without sector 1 gets
            // no split, and its lap will not count. Splits run from the start of the lap, not from
            // the previous sector.
            if (e == r.settore + 1) {
                r.settore = e;
                (e == 1 ? r.intertempo1 : r.intertempo2) = t - r.inizio_giro;
                r.stato |= cambiato_locale;
            }
        } else if (r.settore == 2 || r.settore == -1) {
            // For a lap begun at 20000 and ended at 110000 the time is 90000. It must be taken
            // before inizio_giro is overwritten. A settore of -1 also counts a lap on reaching the
            // first sector.
            r.tempo_giro = t - r.inizio_giro;
            ++r.giri_passati;
            r.settore = 0;
            r.inizio_giro = t;
            r.stato |= cambiato_locale;
        }

        if (controlli) {
            // The flag is withdrawn and judged afresh once per second of session time. It does not
            // set cambiato_locale, so it triggers no decision.
            r.stato &= ~bandiera_blu;
            if (!fuori(r) && velocita2(v) > velocita2_ferma && tipo != tipo_evento::qualifica) {
                // The car behind, when a driver ahead of this one in the standings drives it.
                const nodo* dietro = v.successivo;
                for (pilota* q = primo_elemento(); q != nullptr && q != p; q = dopo(q)) {
                    corpo_rigido_dy& w = corpo(q);
                    if (&w != dietro)
                        continue;
                    // In a race the flag is for a driver about to be lapped, in practice for one
                    // with a worse position than the car behind.
                    if (w.tracciamento.distacco < distanza_bandiera_blu && velocita2(w) > velocita2_ferma) {
                        const record_gara& s = gara(q);
                        if ((tipo == tipo_evento::gara && r.giri_completati < s.giri_completati) ||
                            (tipo == tipo_evento::prove && r.posizione > s.posizione))
                            r.stato |= bandiera_blu;
                    }
                    break;
                }
            }
            if (boost) {
                const corpo_rigido_dy& davanti = *static_cast<const corpo_rigido_dy*>(v.precedente);
                // The speed is in metres per 2 ms step, so 500 steps are one second of travel: at
                // 0.1 m per step (180 km/h) the gap may be 50 m at most. If the car ahead stands
                // still, the bit stays as it was.
                if (v.tracciamento.distacco > std::fabs(velocita_z(v)) * 500.0f || !(flag & flag_segmento_spinta_aero))
                    r.stato |= no_aero_boost;
                else if (velocita2(davanti) > velocita2_ferma)
                    r.stato &= ~no_aero_boost;
                if (r.giri_completati <= 1 || fuori(r))
                    r.stato |= no_aero_boost;
            }
        }

        if (p->tipo != pilota_locale)
            continue;
        const bool in_corsia = zona == zona_corsia_box || zona == zona_area_box;
        if ((flag & flag_segmento_box_presente) && in_corsia && std::fabs(velocita_z(v)) > limite_velocita)
            infrazione(r, eccesso_velocita_box);
        const uint32_t precedente = segmento_di(static_cast<codice_posizione>(v.tracciamento.codice_precedente));
        // The previous segment being one ahead means the car went backwards. Forward moves pay the
        // count back one at a time, so a short spin is forgiven. The wrap between last and first
        // segment matches neither test.
        if (precedente == seg + 1) {
            ++r.contatore_contromano;
            // The comparison below is strict, so the 4th count in the pit area or the 26th
            // elsewhere is the infraction.
            const int32_t limite = (flag & flag_segmento_area_box) && in_corsia ? 3 : 25;
            if (r.contatore_contromano > limite) {
                r.contatore_contromano = 0;
                infrazione(r, contromano);
            }
        } else if (precedente + 1 == seg && r.contatore_contromano > 0) {
            --r.contatore_contromano;
        }
        // Forward motion is negative z, hence the sign. The lights must have been set by
        // aggiorna_semaforo earlier in the step.
        if ((c->stato & luci_partenza_in_corso) && velocita_z(v) < -un_kmh)
            infrazione(r, partenza_anticipata);
        if (r.giri_passati > giri)
            infrazione(r, giro_in_piu);
    }
}

// Turns local changes into decisions. Each entry of regole is a mask of stato bits: 0 to 2 lead to
// the three penalties, 4 to squalifica and 5 to squalifica_definitiva; entry 3 is not read.
void classifica::direzione_gara(circuito_modello* c, tempo_mondo t, const uint32_t regole[6])
{
    const int tipo = tipo_evento::tipo(tipo_sessione);
    const bool somma = tipo == tipo_evento::qualifica && tipo_evento::sotto_modo(tipo_sessione) == tipo_evento::sotto_modo_somma;
    static constexpr uint32_t penalita[3] = {penalita_passaggio, penalita_stop, penalita_terza};
    for (pilota* p : *this) {
        record_gara& r = gara(p);
        // Consuming the local mark here means a change is judged once.
        if (r.stato & cambiato_locale) {
            r.stato = (r.stato & ~cambiato_locale) | cambiato_direzione;
            bool nuova_squalifica = false;
            if ((r.stato & regole[5]) && !(r.stato & squalifica_definitiva)) {
                // The infraction bit is traded for its sanction, so it does not count again under
                // a later rule.
                r.stato = (r.stato & ~regole[5]) | squalifica_definitiva;
                azzera_campi(r, 9);
            }
            if ((r.stato & regole[4]) && !(r.stato & squalifica)) {
                r.stato = (r.stato & ~regole[4]) | squalifica;
                azzera_campi(r, 9);
                nuova_squalifica = true;
            }
            const bool giro = r.giri_passati > r.giri_completati || (nuova_squalifica && r.giri_passati > 0);
            if (giro)
                for (int k = 2; k >= 0; --k)
                    if ((r.stato & regole[k]) && !(r.stato & penalita[k]))
                        r.stato = (r.stato & ~regole[k]) | penalita[k];
            if (fuori(r))
                break;
            copia_ufficiale(r);
            if (giro) {
                r.giri_completati = r.giri_passati;
                if (somma) {
                    // The first crossing is left out of the sum. Once the set number of laps is
                    // reached, miglior_giro holds this total rather than a single lap, so ordina
                    // needs no special case.
                    if (r.giri_passati > 1)
                        r.tempo_totale += r.tempo_giro;
                    if (r.giri_completati == giri && (r.miglior_giro == 0 || r.tempo_totale < r.miglior_giro)) {
                        r.miglior_giro = r.tempo_totale;
                        r.miglior_intertempo1 = r.intertempo1;
                        r.miglior_intertempo2 = r.intertempo2;
                    }
                } else if (r.miglior_giro == 0 || r.tempo_giro < r.miglior_giro) {
                    r.miglior_giro = r.tempo_giro;
                    r.miglior_intertempo1 = r.intertempo1;
                    r.miglior_intertempo2 = r.intertempo2;
                }
                // A lap that ends after the time limit is the driver's last, even with laps to go.
                if (r.giri_completati == giri || durata < r.inizio_giro) {
                    r.stato |= bandiera_scacchi;
                    // The first finisher pulls the limit down to its own finishing time. If it
                    // ends at 3000000, a lapped car crossing at 3040000 is past the limit and gets
                    // the flag too.
                    if (tipo == tipo_evento::gara && durata > r.inizio_giro)
                        durata = r.inizio_giro;
                }
            }
        }
        const uint32_t zona = zona_di(static_cast<codice_posizione>(corpo(p).tracciamento.codice_pista));
        // A penalty counts as served when the body's zone matches, and the change is marked again.
        if ((r.stato & penalita_stop) && zona == zona_area_box)
            r.stato = (r.stato & ~penalita_stop) | cambiato_direzione;
        if ((r.stato & penalita_passaggio) && zona == zona_corsia_box)
            r.stato = (r.stato & ~penalita_passaggio) | cambiato_direzione;
        if (t > durata && zona == zona_area_box && !fuori(r))
            r.stato |= bandiera_scacchi | cambiato_direzione;
    }
    ordina();
    assegna_posizioni();
}

// Insertion sort on the linked list: each driver moves forward past those ranking behind it. Ties
// keep their order, so equal drivers do not swap from step to step.
void classifica::ordina()
{
    const int tipo = tipo_evento::tipo(tipo_sessione);
    for (pilota* p = primo_elemento(); p != nullptr;) {
        // The successor is taken first because p may be relinked elsewhere.
        pilota* prossimo = dopo(p);
        const record_gara& r = gara(p);
        if (tipo == tipo_evento::gara || r.miglior_giro != 0) {
            nodo* ancora = p->precedente;
            while (ancora != this && dietro_a(tipo, gara(static_cast<pilota*>(ancora)), r))
                ancora = ancora->precedente;
            if (ancora != p->precedente)
                inserisci_dopo(ancora, p);
        }
        p = prossimo;
    }
}

// Numbers the list after ordina has sorted it. Drivers with neither a place nor a lap keep 0 but
// still use up a number. Qualifying and race results are also saved for prosegui_sessione.
void classifica::assegna_posizioni()
{
    const int tipo = tipo_evento::tipo(tipo_sessione);
    const bool riporta = tipo == tipo_evento::qualifica || tipo == tipo_evento::gara;
    int32_t i = 1;
    for (pilota* p : *this) {
        record_gara& r = gara(p);
        if (r.posizione != 0 || r.giri_completati != 0) {
            if (r.posizione != i) {
                r.posizione = i;
                r.stato |= cambiato_direzione;
            }
            if (riporta) {
                r.posizione_precedente = r.posizione;
                r.miglior_giro_precedente = r.miglior_giro;
            }
        }
        ++i;
    }
}

// Sorts by the stored positions, with unplaced drivers moving behind the placed ones. It also
// drops both change marks, so in a step it must come after direzione_gara and the sending of
// changes.
void classifica::ordina_posizioni()
{
    for (pilota* p : *this)
        gara(p).stato &= ~(cambiato_locale | cambiato_direzione);
    for (pilota* p = primo_elemento(); p != nullptr;) {
        pilota* prossimo = dopo(p);
        const int32_t pos = gara(p).posizione;
        if (pos != 0) {
            nodo* ancora = p->precedente;
            while (ancora != this) {
                const int32_t q = gara(static_cast<pilota*>(ancora)).posizione;
                if (q != 0 && q <= pos)
                    break;
                ancora = ancora->precedente;
            }
            if (ancora != p->precedente)
                inserisci_dopo(ancora, p);
        }
        p = prossimo;
    }
}
