// ABS, traction control, engine maps and the energy-recovery unit.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CorpoRigidoDYX.h"
#include "ElettronicaDYX.h"
#include "UtilitaMeccanicaDYX.h"

using namespace meccanica_dy;

namespace {

// Percentages in the data files become fractions: 15 is kept as 0.15.
constexpr float SCALA_PERCENTUALE = 0.01f;
// The speed, power and energy scales agree on a 2 ms step: 1 km/h is 1/3.6 m/s, and times 0.002 s
// that gives 1/1800 m per step. Changing the step length means changing them together.
constexpr float SCALA_KMH = 1.0f / 1800.0f;
// Power carries the inverse cube of time, so the factor is 0.002 cubed. Energy carries the inverse
// square, hence 4e-6 on the next line; 1 kWh is 3.6e6 J, and 3.6e6 * 4e-6 = 14.4.
constexpr float SCALA_WATT = 8e-9f;    // W to energy per step
constexpr float SCALA_JOULE = 4e-6f;   // J to energy units
constexpr float SCALA_KWH = 14.4f;     // kWh to energy units
constexpr float VELOCITA_MINIMA_AIUTI = 0.0027777778f;  // 5 km/h in m/step

// Bit 8 of the time: the indicator blinks every 256 ms while an aid intervenes.
inline int32_t lampeggio(int tempo) { return (tempo >> 8) & 1; }

// Forward speed of a frame (the car's forward axis is the frame's -z; only its size is used here).
inline float velocita_avanti(const cinematica_dy* c) { return c != nullptr ? -c->vel_lineare_ass[2] : 0.0f; }

// Replaces a counted reference held in a field. Passing null just drops the old object.
template <class T>
void sostituisci(T*& campo, T* nuovo)
{
    // The new object is retained before the old one is released. In the other order, setting the
    // same object again could destroy it while the field still points to it.
    if (nuovo != nullptr)
        oggetto::trattieni(nuovo);
    T* vecchio = campo;
    campo = nuovo;
    rilascia(vecchio);
}

// Folds both 32-bit halves of the double into the sum, which wraps modulo 2^32. The bit pattern is
// what counts, so 0.0 and -0.0 give different sums.
uint32_t somma_doppio(uint32_t s, double v)
{
    uint64_t bit;
    std::memcpy(&bit, &v, sizeof bit);
    return s + static_cast<uint32_t>(bit) + static_cast<uint32_t>(bit >> 32);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// controllo_abs_dy

controllo_abs_dy::controllo_abs_dy(const char* nome)
    : componente_dinamico_dy(nome), indicatore(0), freni(16), pompa(nullptr), attivo_(1)
{
    file f(percorso_componente(nome), file_lettura_binaria);
    RICHIEDI_INTESTAZIONE_DYX(f, "ABS", "1.0", "File abs non compatibile DYXM");
    lettore_dyx l(f);
    // Both values of an axle are slip fractions: INIT is where the release starts, TOT is how much
    // further slip must grow for a full release. TOT is a width, not an end point.
    leggi_regolazione(l, sblocco_inizio_ant, "SBLOCCOINITANT", SCALA_PERCENTUALE);
    leggi_regolazione(l, sblocco_totale_ant, "SBLOCCOTOTANT", SCALA_PERCENTUALE);
    leggi_regolazione(l, sblocco_inizio_post, "SBLOCCOINITPOS", SCALA_PERCENTUALE);
    leggi_regolazione(l, sblocco_totale_post, "SBLOCCOTOTPOS", SCALA_PERCENTUALE);
    leggi_parametro_intero(l, ruote_anteriori, "NUMRUOTEANT", 1);
    leggi_parametro_intero(l, ruote_posteriori, "NUMRUOTEPOS", 1);
}

controllo_abs_dy::~controllo_abs_dy() { rilascia(pompa); }

// The pump is held by a counted reference, which the destructor gives back.
void controllo_abs_dy::imposta_pompa(pompa_freno_dy* p) { sostituisci(pompa, p); }

// Switching off also overwrites the pump's ripartizione with meta, and switching on again does not
// bring the former value back. leggi_setup writes attivo_ directly, so loading a setup does not
// have this effect.
void controllo_abs_dy::attiva(bool acceso)
{
    attivo_ = acceso ? 1 : 0;
    if (!acceso && pompa != nullptr)
        pompa->ripartizione.valore = meta(pompa->ripartizione);
}

// Linear release: with inizio 0.10 and ampiezza 0.20, a slip of 0.15 gives 1 - 0.05 / 0.20 = 0.75,
// and from 0.30 upwards the result is 0.
float controllo_abs_dy::fattore_rilascio(float slittamento, float inizio, float ampiezza)
{
    return limita(1.0f - (slittamento - inizio) / ampiezza, 0.0f, 1.0f);
}

// The on/off switch is left out of the sum, so two cars that differ just in attivo_ get the same
// checksum.
uint32_t controllo_abs_dy::calcola_checksum(uint32_t seme)
{
    uint32_t s = seme;
    for (const regolazione_dy* r : {&sblocco_inizio_ant, &sblocco_totale_ant, &sblocco_inizio_post, &sblocco_totale_post})
        s = somma_intervallo(s, *r);
    s = somma_checksum(s, ruote_anteriori.valore);
    return somma_checksum(s, ruote_posteriori.valore);
}

// The values are written without labels of their own here, so leggi_setup must go through the same
// four settings in the same order, with the switch last.
void controllo_abs_dy::scrivi_setup(file& f)
{
    for (const regolazione_dy* r : {&sblocco_inizio_ant, &sblocco_totale_ant, &sblocco_inizio_post, &sblocco_totale_post})
        scrivi_regolazione_setup(f, *r);
    std::fprintf(f.flusso, "%d\n", attivo_);
}

void controllo_abs_dy::leggi_setup(file& f)
{
    lettore_dyx l(f);
    for (regolazione_dy* r : {&sblocco_inizio_ant, &sblocco_totale_ant, &sblocco_inizio_post, &sblocco_totale_post})
        leggi_regolazione_setup(l, *r);
    // Starts from the current state, so a setup that ends before the switch leaves the aid as it
    // was.
    int32_t acceso = attivo_;
    if (l.intero(acceso))
        attivo_ = acceso;
}

void controllo_abs_dy::aggiorna(int tempo)
{
    componente_dy::aggiorna(tempo);
    const uint32_t fuori = flag & (COMPONENTE_GUIDA_IA | RIPRODUZIONE_DY);
    if (fuori != 0 || !attivo()) {
        // Under AI driving or replay the indicator stays lit without blinking; it goes dark when
        // the player has switched the aid off.
        indicatore = fuori != 0 ? 1 : 0;
        // The factor has to be put back to 1 here: a brake released in an earlier update would
        // otherwise keep its reduced factor after the aid drops out.
        for (int32_t i = 0; i < freni.numero; i++)
            freni.voci[i]->imposta_fattore_abs(1.0f);
        return;
    }
    indicatore = 1;
    const float pedale = canale(*this, CANALE_FRENO).valore;
    for (int32_t i = freni.numero - 1; i >= 0; i--) {
        freno_ruota_dy* freno = freni.voci[i];
        // The position in the list decides the axle, so the front brakes must be added to freni
        // before the rear ones. With ruote_anteriori at 1, entry 0 is front and entry 1 is rear.
        const bool anteriore = i < ruote_anteriori.valore;
        const float inizio = anteriore ? sblocco_inizio_ant.valore : sblocco_inizio_post.valore;
        const float ampiezza = anteriore ? sblocco_totale_ant.valore : sblocco_totale_post.valore;
        float fattore = 1.0f;
        const float v = velocita_avanti(freno->cinematica);
        // Below 5 km/h the slip ratio would divide by a speed near zero, so the brake keeps factor
        // 1. A brake without a frame reads as speed 0 and ends up here too.
        if (std::fabs(v) > VELOCITA_MINIMA_AIUTI) {
            // Slip speed over forward speed: at 90 km/h (0.05 m per step) a slip of 0.01 m per
            // step gives 0.2. Absolute values make it work the same in reverse.
            const float slittamento = std::fabs(freno->ruota->slittamento_longitudinale / v);
            if (slittamento > inizio && pedale > 0.1f) {
                // One slipping wheel is enough to make the shared indicator blink; the wheels that
                // grip do not set it back to steady.
                indicatore = lampeggio(tempo);
                fattore = fattore_rilascio(slittamento, inizio, ampiezza);
            }
        }
        // Written for each brake on each active update, so full braking returns as soon as the
        // slip drops back under the threshold.
        freno->imposta_fattore_abs(fattore);
    }
}

// ---------------------------------------------------------------------------------------------
// controllo_asr_dy

controllo_asr_dy::controllo_asr_dy(const char* nome)
    : componente_dinamico_dy(nome), indicatore(0), ruote(16), motore(nullptr), attivo_(1)
{
    file f(percorso_componente(nome), file_lettura_binaria);
    RICHIEDI_INTESTAZIONE_DYX(f, "ASR", "1.0", "File asr non compatibile DYXM");
    lettore_dyx l(f);
    // LO and HI are two sets of start and width. The update blends them by wheel speed, with
    // SOGLIA setting how fast the blend moves away from LO.
    leggi_regolazione(l, inizio_lo, "STARTLO", SCALA_PERCENTUALE);
    leggi_regolazione(l, taglio_lo, "CUTOFFLO", SCALA_PERCENTUALE);
    leggi_regolazione(l, inizio_hi, "STARTHI", SCALA_PERCENTUALE);
    leggi_regolazione(l, taglio_hi, "CUTOFFHI", SCALA_PERCENTUALE);
    // SOGLIA is added to wheel rotation speeds in the update, so it must share their unit; 0.002
    // is the step length in seconds.
    leggi_regolazione(l, soglia, "SOGLIA", 0.002f);
    leggi_parametro_intero(l, numero_ruote, "NUMRUOTE", 1);
}

controllo_asr_dy::~controllo_asr_dy() { rilascia(motore); }

void controllo_asr_dy::imposta_motore(motore_dy* m) { sostituisci(motore, m); }

uint32_t controllo_asr_dy::calcola_checksum(uint32_t seme)
{
    uint32_t s = seme;
    for (const regolazione_dy* r : {&inizio_lo, &taglio_lo, &inizio_hi, &taglio_hi, &soglia})
        s = somma_intervallo(s, *r);
    return somma_checksum(s, numero_ruote.valore);
}

void controllo_asr_dy::scrivi_setup(file& f)
{
    for (const regolazione_dy* r : {&inizio_lo, &taglio_lo, &inizio_hi, &taglio_hi, &soglia})
        scrivi_regolazione_setup(f, *r);
    std::fprintf(f.flusso, "%d\n", attivo_);
}

void controllo_asr_dy::leggi_setup(file& f)
{
    lettore_dyx l(f);
    for (regolazione_dy* r : {&inizio_lo, &taglio_lo, &inizio_hi, &taglio_hi, &soglia})
        leggi_regolazione_setup(l, *r);
    int32_t acceso = attivo_;
    if (l.intero(acceso))
        attivo_ = acceso;
}

void controllo_asr_dy::aggiorna(int tempo)
{
    componente_dy::aggiorna(tempo);
    const uint32_t fuori = flag & (COMPONENTE_GUIDA_IA | RIPRODUZIONE_DY);
    const int32_t n = ruote.numero;
    // An empty wheel list has to leave here, because the weight below divides by n. The indicator
    // then stays lit as long as the aid is switched on.
    if (fuori != 0 || !attivo() || n == 0) {
        indicatore = fuori != 0 ? 1 : (attivo() ? 1 : 0);
        return;  // the throttle is left as the engine and the other aids leave it
    }
    float somma = 0.0f;
    for (int32_t i = 0; i < n; i++)
        somma += std::fabs(ruote.voci[i]->velocita_rotazione);
    // The weight is 0 with the wheels at rest and grows towards 1/n. With two wheels, soglia 0.2
    // and a sum of 0.6 it is 0.6 / (0.8 * 2) = 0.375.
    const float peso = somma / ((soglia.valore + somma) * static_cast<float>(n));
    // With a weight of 0.375, a LO start of 0.10 and a HI start of 0.20 give 0.10 + 0.10 * 0.375 =
    // 0.1375.
    const float inizio = inizio_lo.valore + (inizio_hi.valore - inizio_lo.valore) * peso;
    const float ampiezza = taglio_lo.valore + (taglio_hi.valore - taglio_lo.valore) * peso;
    indicatore = 1;
    float eccesso = 0.0f;
    const float gas = canale(*this, CANALE_ACCELERATORE).valore;
    for (int32_t i = n - 1; i >= 0; i--) {
        const ruota_dy* r = ruote.voci[i];
        // Unlike the ABS, the slip itself is part of the divisor, which keeps the ratio between 0
        // and 1 and lets the aid work from a standstill: speed 0 with a slip of 0.01 gives a ratio
        // of 1.
        const float m = std::fabs(velocita_avanti(r->cinematica)) + std::fabs(r->slittamento_longitudinale);
        if (m > VELOCITA_MINIMA_AIUTI) {
            const float slittamento = std::fabs(r->slittamento_longitudinale / m);
            if (slittamento > inizio && gas > 0.1f) {
                indicatore = lampeggio(tempo);
                // The worst wheel decides the cut. An excess of 1 means slip has passed the start
                // by the whole width.
                eccesso = std::fmax(eccesso, (slittamento - inizio) / ampiezza);
            }
        }
    }
    // An excess of 0.25 asks for a throttle factor of 0.75, and any excess of 1 or more for 0.
    // Without an engine only the indicator is updated.
    if (motore != nullptr)
        motore->limita_fattore_gas(std::fmax(0.0f, 1.0f - eccesso));
}

// ---------------------------------------------------------------------------------------------
// controllo_mappatura_dy

controllo_mappatura_dy::controllo_mappatura_dy(const char* nome)
    : componente_dinamico_dy(nome), programma(0), mappa_gas(nullptr), mappa_freno(nullptr), predefiniti(nullptr),
      motore(nullptr), cambio(nullptr), righe_(0)
{
    {
        file f(percorso_componente(nome), file_lettura_binaria);
        RICHIEDI_INTESTAZIONE_DYX(f, "MAPPAMOTORE", "1.0", "File mappa motore non compatibile DYXM");
        lettore_dyx l(f);
        leggi_parametro_intero(l, tipo, "TIPOMAPPATURA", 1);
        leggi_parametro_intero(l, numero_programmi, "NUMPROGRAMMI", 1);
        parametro_dy estremi;
        leggi_parametro_doppio(l, estremi, "NUMRAPPORTI", 1.0f);
        rapporti.etichetta = "NUMRAPPORTI";
        // The clamp comes before the cast because converting a float outside the int range is
        // undefined. An absurd value becomes -1 or 1000000, which the range checks below still
        // reject.
        rapporti.valore = static_cast<int32_t>(limita(estremi.valore, -1.0f, 1e6f));
        rapporti.valore2 = static_cast<int32_t>(limita(estremi.valore2, -1.0f, 1e6f));
        // The maps hold 16 programs of 16 gears.
        if (numero_programmi.valore < 0 || numero_programmi.valore > MAX_PROGRAMMI_DY)
            ERRORE_DY("NUMPROGRAMMI fuori range");
        // The gears form a half-open range: 0 and 7 mean gears 0 to 6. The upper bound may equal
        // MAX_MARCE_DY, since the loops stop before it.
        if (rapporti.valore < 0 || rapporti.valore2 < rapporti.valore || rapporti.valore2 > MAX_MARCE_DY)
            ERRORE_DY("NUMRAPPORTI fuori range");
        regolazione_dy gas, freno;
        leggi_regolazione(l, gas, "MAPPAGAS", SCALA_PERCENTUALE);
        leggi_regolazione(l, freno, "MAPPAFRENO", SCALA_PERCENTUALE);
        // At least one row is allocated even with zero programs, because calcola_checksum reads
        // cell [0][0].
        righe_ = numero_programmi.valore > 0 ? numero_programmi.valore : 1;
        mappa_gas = new regolazione_dy[righe_][MAX_MARCE_DY];
        mappa_freno = new regolazione_dy[righe_][MAX_MARCE_DY];
        for (int p = 0; p < righe_; p++)
            for (int g = 0; g < MAX_MARCE_DY; g++) {
                // The file holds one entry per map. Each cell gets its own copy, so that a setup
                // can then adjust every program and gear separately.
                mappa_gas[p][g] = gas;
                mappa_freno[p][g] = freno;
            }
        // Only the gears in the range have a DEFAULT entry in the file. The table is indexed by
        // gear, not by reading order, so it needs the full MAX_MARCE_DY size.
        tabella_parametri_dy* letti = new tabella_parametri_dy(MAX_MARCE_DY);
        for (int32_t g = rapporti.valore; g < rapporti.valore2; g++)
            leggi_parametro_doppio(l, letti->voci[g], "DEFAULT", SCALA_PERCENTUALE);
        predefiniti = condividi_parametri(percorso_componente(nome), letti);
    }
    // Must follow the allocation, as it walks righe_ rows of both maps.
    azzera();
}

controllo_mappatura_dy::~controllo_mappatura_dy()
{
    // The defaults come from condividi_parametri and are therefore released, while the two maps
    // belong to this object alone and are deleted. The cast is there because the member points to
    // const.
    rilascia(const_cast<tabella_parametri_dy*>(predefiniti));
    delete[] mappa_freno;
    delete[] mappa_gas;
    rilascia(cambio);
    rilascia(motore);
}

void controllo_mappatura_dy::imposta_motore(motore_dy* m) { sostituisci(motore, m); }

void controllo_mappatura_dy::imposta_cambio(scatola_cambio_dy* c) { sostituisci(cambio, c); }

// Accepts steps past either end, so callers can cycle by adding or subtracting one. With 3
// programs, -1 selects 2 and 3 selects 0. With no programs the result is 0.
void controllo_mappatura_dy::seleziona_programma(int p)
{
    if (p < 0)
        p = numero_programmi.valore - 1;
    if (p < 0 || p >= numero_programmi.valore)
        p = 0;
    programma = p;
}

uint32_t controllo_mappatura_dy::calcola_checksum(uint32_t seme)
{
    uint32_t s = somma_checksum(seme, rapporti.valore);
    s = somma_checksum(s, rapporti.valore2);
    s = somma_checksum(s, numero_programmi.valore);
    s = somma_checksum(s, tipo.valore);
    // The cells were all filled from the same file entry, so the first one stands for the range of
    // the whole map.
    s = somma_intervallo(s, mappa_gas[0][0]);
    return somma_intervallo(s, mappa_freno[0][0]);
}

void controllo_mappatura_dy::scrivi_setup(file& f)
{
    // Neither the number of programs nor the gear range is written, so a setup can be read back
    // correctly only with a component file that has the same counts. Throttle and engine brake
    // alternate for each gear.
    for (int32_t p = 0; p < numero_programmi.valore; p++)
        for (int32_t g = rapporti.valore; g < rapporti.valore2; g++) {
            scrivi_regolazione_setup(f, mappa_gas[p][g]);
            scrivi_regolazione_setup(f, mappa_freno[p][g]);
        }
    std::fprintf(f.flusso, "%d\n", programma);
}

void controllo_mappatura_dy::leggi_setup(file& f)
{
    lettore_dyx l(f);
    for (int32_t p = 0; p < numero_programmi.valore; p++)
        for (int32_t g = rapporti.valore; g < rapporti.valore2; g++) {
            leggi_regolazione_setup(l, mappa_gas[p][g]);
            leggi_regolazione_setup(l, mappa_freno[p][g]);
        }
    // A hand-edited setup must not index past the maps.
    int32_t p = programma;
    if (l.intero(p))
        seleziona_programma(p);
}

// A value of 1 means no limit. The loops cover all allocated rows and gears, including those that
// the file does not use.
void controllo_mappatura_dy::azzera()
{
    componente_dy::azzera();
    programma = 0;
    for (int p = 0; p < righe_; p++)
        for (int g = 0; g < MAX_MARCE_DY; g++) {
            mappa_gas[p][g].valore = 1.0f;
            mappa_freno[p][g].valore = 1.0f;
        }
}

void controllo_mappatura_dy::aggiorna(int tempo)
{
    componente_dy::aggiorna(tempo);
    if (motore == nullptr)
        return;
    if (in_guida_ia_o_riproduzione(*this))
        return;  // full throttle and engine brake, as the engine's update left them
    // Without a gearbox the row for gear 0 applies.
    const int32_t g = cambio != nullptr ? cambio->marcia_inserita : 0;
    // A program the file does not have limits nothing, as an unused program of the reset.
    const bool in_mappa = programma >= 0 && programma < righe_ && g >= 0 && g < MAX_MARCE_DY;
    motore->limita_fattore_gas(in_mappa ? mappa_gas[programma][g].valore : 1.0f);
    // The maps store engine braking as a positive fraction, while the engine takes it negative:
    // 0.6 is passed as -0.6, and -1 leaves the full engine brake.
    motore->limita_fattore_freno_motore(in_mappa ? -mappa_freno[programma][g].valore : -1.0f);
}

// ---------------------------------------------------------------------------------------------
// kers_dy

kers_dy::kers_dy(const char* nome, motore_dy* m, corpo_rigido_dy* c)
    : componente_dinamico_dy(nome), carica(1.0f), livello_obiettivo(0.0f), livello(0.0f), erogazione(0),
      motore(nullptr), corpo(nullptr), carica_salvata(0.0f), erogazione_salvata(0), tempo_precedente(0),
      tempo_ultimo(0), carica_precedente(0.0f), carica_obiettivo(0.0f)
{
    {
        file f(percorso_componente(nome, ".quvm"), file_lettura_binaria);
        controlla_intestazione_quvm(f, "KERS");
        lettore_dyx l(f);
        leggi_parametro_intero(l, tipo, "TIPOKERS", 1);
        leggi_parametro(l, inerzia_kers, "INERZIA", 1.0f);
        leggi_parametro(l, efficienza_carica, "EFFICIENZACAR", 1.0f);
        leggi_parametro(l, efficienza_potenza, "EFFICIENZAPOT", 1.0f);
        // Power and store end up in matching units: 60000 W becomes 4.8e-4 per step and 400000 J
        // becomes 1.6, so filling takes about 3333 steps of 2 ms, or 6.7 s before efficiency.
        leggi_parametro(l, max_carica, "MAXCARICA", SCALA_WATT);
        leggi_parametro(l, max_potenza, "MAXPOTENZA", SCALA_WATT);
        leggi_parametro(l, max_accumulo, "MAXACCUMULO", SCALA_JOULE);
        leggi_parametro(l, lag_polarita, "LAGPOLARITA", 1.0f);
        leggi_regolazione(l, inizio_carica, "STARTCARICA", SCALA_KMH);
        leggi_regolazione(l, taglio_carica, "CUTOFFCARICA", SCALA_KMH);
        leggi_regolazione(l, inizio_potenza, "STARTPOTENZA", SCALA_KMH);
        leggi_regolazione(l, taglio_potenza, "CUTOFFPOTENZA", SCALA_KMH);
        leggi_regolazione(l, max_coppia_carica, "MAXCOPPIACAR", SCALA_KGM);
        leggi_regolazione(l, max_coppia_potenza, "MAXCOPPIAPOT", SCALA_KGM);
        regolazione_dy vita;
        leggi_regolazione(l, vita, "VITAMEDIA(KWH)", SCALA_KWH);
        // vita_media works in double precision, so the fields are copied one by one from the
        // setting that was read, and the value is set to the middle of the range.
        vita_media.minimo = vita.minimo;
        vita_media.massimo = vita.massimo;
        vita_media.valore = (vita_media.minimo + vita_media.massimo) * 0.5;
        vita_media.passi = vita.passi;
        vita_media.etichetta = vita.etichetta;
        vita_media.scala = vita.scala;
        // The charge bookkeeping divides by the store and the efficiencies.
        if (!(max_accumulo.valore > 0.0f && efficienza_carica.valore > 0.0f && efficienza_potenza.valore > 0.0f &&
              max_carica.valore > 0.0f && max_potenza.valore > 0.0f))
            ERRORE_DY("Parametri KERS non validi");
    }
    azzera();
    // calcola_erogazione uses both the engine and the body without a null check, so the caller
    // must supply them. Each is retained here and released in the destructor.
    oggetto::trattieni(m);
    motore = m;
    oggetto::trattieni(c);
    corpo = c;
}

kers_dy::~kers_dy()
{
    rilascia(corpo);
    rilascia(motore);
}

// The request shares one signed number with the recharge: positive delivers, negative recharges.
// This call overwrites a pending recharge request, so it has to come before
// imposta_livello_ricarica.
void kers_dy::imposta_livello_erogazione(float x) { livello_obiettivo = limita(x, 0.0f, 1.0f); }

void kers_dy::imposta_livello_ricarica(float x)
{
    // Delivery wins: with a request of 0.5 standing, a recharge call is ignored. Below 0.1 it is
    // accepted, and 0.8 is stored as -0.8.
    if (livello_obiettivo < 0.1f)
        livello_obiettivo = -limita(x, 0.0f, 1.0f);
}

void kers_dy::calcola_erogazione()
{
    // In replay the charge comes from the recorded keys through aggiorna, so integrating it here
    // as well would overwrite them.
    if (in_riproduzione())
        return;
    const float v = -corpo->cinematica->vel_lineare_ass[2];
    const float w = motore->velocita_rotazione;
    float l;
    if (flag & COMPONENTE_DISTRUTTO) {
        livello = 0.0f;
        l = 0.0f;
    } else {
        // First-order lag towards the request: with lag_polarita 0.9, a level of 0 and a request
        // of 1, the level goes 0.1, 0.19, 0.271. The closer the lag is to 1, the slower the
        // change.
        l = livello * lag_polarita.valore + livello_obiettivo * (1.0f - lag_polarita.valore);
        livello = l;
    }

    if (l > 0.0f) {
        const float coppia_max = max_coppia_potenza.valore;
        // Torque is capped by power: with a limit of 4.8e-4, w at 0.3 and a maximum torque of
        // 0.002, the product 6e-4 is too much, so 4.8e-4 / 0.3 = 0.0016 is used. At w = 0 the
        // first branch is taken, which avoids the division.
        float t = l * (max_potenza.valore > w * coppia_max ? coppia_max : max_potenza.valore / w);
        if (v > inizio_potenza.valore && erogazione) {
            // Torque fades in above the start speed: starting at 100 km/h with a width of 20, it
            // is halved at 110 and full from 120.
            const float f = (v - inizio_potenza.valore) / taglio_potenza.valore;
            if (f < 1.0f)
                t *= f;
        } else {
            t = 0.0f;
        }
        // The charge is a fraction of the store, and losses make delivery cost more than reaches
        // the engine: work of 4.8e-4 with a store of 1.6 and efficiency 0.8 takes 4.8e-4 / 1.28 =
        // 3.75e-4.
        carica -= w * t / (max_accumulo.valore * efficienza_potenza.valore);
        if (carica < 0.0f) {
            carica = 0.0f;
            // Running empty drops this step's torque and clears the switch, so delivery does not
            // resume by itself once some charge is recovered.
            erogazione = 0;
            motore->imposta_coppia_aggiuntiva(0.0f);
        } else {
            motore->imposta_coppia_aggiuntiva(t);
        }
        return;
    }

    // The level is zero or negative from here on, so t brakes the engine. Because of the lag,
    // going from 1 to a request of -1 with lag 0.9 takes seven steps to get here. A destroyed unit
    // also arrives here, with level 0 and thus zero torque.
    const float coppia_max = max_coppia_carica.valore;
    float t = l * (max_carica.valore > w * coppia_max ? coppia_max : max_carica.valore / w);
    if (v > inizio_carica.valore) {
        const float f = (v - inizio_carica.valore) / taglio_carica.valore;
        if (f < 1.0f)
            t *= f;
    } else {
        t = 0.0f;
    }
    // Charging stores the braking energy times its efficiency (t is negative while recharging).
    carica -= w * t * efficienza_carica.valore / max_accumulo.valore;
    // A full store takes no more energy, so the braking torque is removed along with the surplus.
    if (carica > 1.0f) {
        carica = 1.0f;
        motore->imposta_coppia_aggiuntiva(0.0f);
    } else {
        motore->imposta_coppia_aggiuntiva(t);
    }
}

uint32_t kers_dy::calcola_checksum(uint32_t seme)
{
    uint32_t s = somma_checksum(seme, tipo.valore);
    for (const parametro_dy* p : {&inerzia_kers, &efficienza_carica, &efficienza_potenza, &max_carica, &max_potenza,
                                  &max_accumulo, &lag_polarita})
        s = somma_checksum(s, p->valore);
    for (const regolazione_dy* r : {&inizio_carica, &taglio_carica, &inizio_potenza, &taglio_potenza,
                                    &max_coppia_carica, &max_coppia_potenza})
        s = somma_intervallo(s, *r);
    // The life range is held in doubles, so both halves of each limit go into the sum instead of a
    // value rounded to float.
    s = somma_doppio(s, vita_media.minimo);
    return somma_doppio(s, vita_media.massimo);
}

// Only the six adjustable settings are saved. Charge, level and the delivery switch are running
// state and do not belong to a setup.
void kers_dy::scrivi_setup(file& f)
{
    for (const regolazione_dy* r : {&inizio_carica, &taglio_carica, &inizio_potenza, &taglio_potenza,
                                    &max_coppia_carica, &max_coppia_potenza})
        scrivi_regolazione_setup(f, *r);
}

void kers_dy::leggi_setup(file& f)
{
    lettore_dyx l(f);
    for (regolazione_dy* r : {&inizio_carica, &taglio_carica, &inizio_potenza, &taglio_potenza, &max_coppia_carica,
                              &max_coppia_potenza})
        leggi_regolazione_setup(l, *r);
}

void kers_dy::azzera()
{
    componente_dy::azzera();
    carica = 1.0f;
    // The AI gets the lowest recharge start, the narrowest fade-in and the highest torques. Its
    // two delivery speed settings keep the values they have.
    if (flag & COMPONENTE_GUIDA_IA) {
        inizio_carica.valore = inizio_carica.minimo;
        taglio_carica.valore = taglio_carica.minimo;
        max_coppia_carica.valore = max_coppia_carica.massimo;
        max_coppia_potenza.valore = max_coppia_potenza.massimo;
    } else {
        for (regolazione_dy* r : {&inizio_carica, &taglio_carica, &inizio_potenza, &taglio_potenza,
                                  &max_coppia_carica, &max_coppia_potenza})
            r->valore = meta(*r);
    }
    livello_obiettivo = 0.0f;
    erogazione = 0;
}

void kers_dy::aggiorna(int tempo)
{
    componente_dy::aggiorna(tempo);
    // Interpolates between the two recorded keys: from 0.8 at 1000 ms to 0.6 at 1500 ms, time 1250
    // gives 0.7. The comparison also prevents a division by zero while both times are still 0 at
    // the start of a replay.
    if (in_riproduzione() && tempo_precedente < tempo_ultimo)
        carica = carica_precedente + static_cast<float>(tempo - tempo_precedente) * (carica_obiettivo - carica_precedente) /
                                         static_cast<float>(tempo_ultimo - tempo_precedente);
}

void kers_dy::registra_stato(registratore& r, uint32_t& parola, int32_t& bit)
{
    // The damage bits are written unshifted in two bits and put back the same way on reading, so
    // COMPONENTE_DISTRUTTO must fit in the two lowest bits of flag.
    r.scrivi_bit(parola, bit, flag & COMPONENTE_DISTRUTTO, 2);
    if (r.dettaglio == dettaglio_registratore_completo) {
        const uint32_t h = parte_intera(100.0f * carica, 127u);
        // The top bit holds the delivery switch and the lower seven the charge in percent: half
        // charge while delivering is 0x80 + 50 = 178.
        r.scrivi_bit(parola, bit, (erogazione ? 0x80u : 0u) | (h & 0x7Fu), 8);
    }
}

void kers_dy::inizia_riproduzione(registratore& r)
{
    componente_dy::inizia_riproduzione(r);
    tempo_precedente = tempo_ultimo = 0;
    carica_precedente = carica_obiettivo = 0.0f;
    // The live charge and switch are set aside because the replay overwrites both;
    // termina_riproduzione puts them back.
    carica_salvata = carica;
    erogazione_salvata = erogazione;
}

void kers_dy::leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int tempo_chiave, int)
{
    const uint32_t danni = r.leggi_bit(parola, bit, 2);
    flag = (flag & ~COMPONENTE_DISTRUTTO) | danni;
    // Must match the condition in registra_stato: reading eight bits that were not written would
    // shift everything that follows in the stream.
    if (r.dettaglio != dettaglio_registratore_completo)
        return;
    const uint32_t b = r.leggi_bit(parola, bit, 8);
    erogazione = (b & 0x80u) ? 1 : 0;
    const float h = static_cast<float>(b & 0x7Fu) / 100.0f;
    // A key later than the window moves it forward, and the old end becomes the new start. The
    // delivery switch above takes effect at once, without interpolation.
    if (tempo_chiave > tempo_ultimo) {
        tempo_precedente = tempo_ultimo;
        carica_precedente = carica_obiettivo;
        carica_obiettivo = h;
        tempo_ultimo = tempo_chiave;
    } else if (tempo_chiave > tempo_precedente) {
        // A key inside the window moves its start: with keys at 1000 and 1500, one at 1200 leaves
        // 1200 to 1500. Keys at or before the start do not change the window.
        tempo_precedente = tempo_chiave;
        carica_precedente = h;
    }
}

void kers_dy::termina_riproduzione()
{
    componente_dy::termina_riproduzione();
    carica = carica_salvata;
    erogazione = erogazione_salvata;
}
