// The driver: kind, session preparation with box and grid placement, the human controls, force feedback,
// the per-step pit-box rules and the two network records.
#include "Pilota.h"

#include "Casuale.h"
#include "CircuitoModello.h"
#include "InfoCircuitoIA.h"
#include "InputDevice.h"
#include "MotionDevice.h"
#include "PilotaIA.h"
#include "VeicoloModello.h"

#include <cmath>
#include <cstring>

float ultima_forza = 0.0f;

namespace {

// One km/h is 0.2778 m/s, and over a step of 2 ms that makes 1/1800 metre. It agrees with the
// clocks below, which advance by 2 at each step.
constexpr float kmh = 1.0f / 1800.0f;          // 1 km/h in metres per step
constexpr float velocita_minima_2 = 3.08642e-7f;  // squared speed of 1 km/h
constexpr float mezza_frenata = 0.5f;          // the brake that holds a stopped car
// This mask and the next share no bit and together cover all 32, so a received word can be merged
// by masking each side.
constexpr uint32_t bit_locali_stato = 0xFC000000u;  // stato bits 26-31 stay with each copy
constexpr uint32_t bit_rete_stato = 0x3FFFFFFu;

// Key bindings of the options that the driver reads.
enum tasto_opzioni {
    // The values index opzioni.tasti. The gear keys must stay consecutive from reverse to last
    // gear, because guida_locale computes the gear as index minus tasto_folle: 30 gives -1, 31
    // gives 0 and 37 gives 6.
    tasto_sinistra = 0, tasto_destra = 1, tasto_gas = 2, tasto_freno = 3, tasto_marcia_su = 4, tasto_marcia_giu = 5,
    tasto_abs = 22, tasto_trazione = 23, tasto_bilancio_avanti = 24, tasto_bilancio_indietro = 25, tasto_kers = 26,
    tasto_spinta_aero = 27, tasto_freno_mano = 29, tasto_retromarcia = 30, tasto_folle = 31, tasto_ultima_marcia = 37,
};

// The key taken at the previous read: one local driver for the whole program.
codice_tasto ultimo_tasto_letto = 0;

void scrivi_canale(veicolo_dy* v, int canale, float valore)
{
    v->comandi.canale[canale].valore = valore;
    v->comandi.canale[canale].flag = FLAG_COMANDO_SCRITTO;
}

// With relativo set the value is a change, such as one gear up; without it the value is the gear
// itself.
void scrivi_canale_intero(veicolo_dy* v, int canale, int32_t valore, bool relativo)
{
    v->comandi.canale[canale].intero = valore;
    v->comandi.canale[canale].flag = FLAG_COMANDO_SCRITTO | (relativo ? FLAG_COMANDO_RELATIVO : 0u);
}

// Cuts a tenth off both ends of pedal travel and stretches the rest: 0.3 becomes 0.2 / 0.8 = 0.25.
// Negative input gives 0.
float zona_morta(float v)
{
    if (v > 0.9f)
        return 1.0f;
    if (v > 0.1f)
        return (v - 0.1f) / 0.8f;
    return 0.0f;
}

// The segment of box i, or of grid slot i; negative when it lies before the lap's first segment.
int64_t segmento_box(const circuito_modello* c, int32_t i)
{
    // Computed in 64 bits so that a large index goes negative instead of overflowing. With 1000
    // segments, a lead of 50 and a spacing of 10, box 3 lies at 920.
    return static_cast<int64_t>(c->num_segmenti) - c->anticipo_box - static_cast<int64_t>(i) * c->spazio_box;
}
int64_t segmento_griglia(const circuito_modello* c, int32_t i)
{
    return static_cast<int64_t>(c->num_segmenti) - c->anticipo_griglia - static_cast<int64_t>(i) * c->spazio_partenza;
}

}  // namespace

pilota::pilota(int32_t numero_, veicolo_modello* modello_, int32_t codice_, const float parametri_[6])
    : nodo("PILOTA"),
      gara(),
      diagnostica{0.0f, 0.0f, 0.0f, 0.0f},
      tipo(pilota_ia),
      numero(numero_),
      codice(codice_),
      proprietario(0),
      modello(nullptr),
      info_ia(nullptr),
      regole(0),
      giri(0),
      durata(0),
      limite_velocita(0.0f),
      flag(0),
      tempo_fermo(0),
      tempo_box(0),
      riservato{}
{
    // The driver keeps its own reference to the vehicle, which the destructor gives back.
    oggetto::trattieni(modello_);
    modello = modello_;
    for (int i = 0; i < 6; ++i)
        parametri[i] = parametri_ != nullptr ? parametri_[i] : 0.0f;
    azzera_stato_ia();
    // Comes after azzera_stato_ia, which sets this field to 1000.
    tempo_sosta = 0;
    azzera_comandi();
    tempo_obiettivi = 0;
    tasto_marcia = -1;
}

pilota::~pilota()
{
    rilascia(modello);
    rilascia(info_ia);
}

// Brings the AI's working values back to their start, for drivers of all kinds. Callers that want
// other values, such as the lap counts in prepara_sessione, must set them afterwards.
void pilota::azzera_stato_ia()
{
    conto_partenza = 0;
    tempo_sosta = 1000;
    abilita = 1.0f;
    spostamento = 0.0f;
    velocita_obiettivo = 0.4f;
    velocita_intermedia = 0.0f;
    fattore_traffico = -500.0f;
    sbandata_filtrata = 0.0f;
    giri_motore_filtrati = 0.0f;
    carburante_inizio_giro = 0.0f;
    usura_inizio_giro = 0.0f;
    giri_visti = 0;
    giri_stint = 100000;
    giri_sessione = 100000;
    staccata_corrente = 0;
    staccata_frenata = 0;
    velocita_controllo = 0.4f;
}

void pilota::azzera_comandi()
{
    tasto_premuto = 0;
    for (float& u : uscite)
        u = 0.0f;
    coppia_volante = 0.0f;
    orologio = 0;
    // Targets and slopes are cleared together, so the next read ramps up from zero.
    for (int i = 0; i < 4; ++i)
        obiettivi[i] = pendenze[i] = 0.0f;
    forza_precedente = 0.0f;
    pendenza_forza = 0.0f;
    tempo_forza = 0;
}

// Reverses the sign of velocita_avanti. Uses in this file take the absolute value or the square,
// so here the sign has no effect.
float pilota::velocita_longitudinale() const { return -modello->velocita_avanti(); }

// Changes who drives and starts the race record afresh. For an AI driver with a circuit it also
// finds the learned data for this circuit and vehicle: its own if the name still matches, then
// another driver's, and a new object as the last resort.
void pilota::imposta_tipo(int32_t tipo_, circuito_modello* circuito, elenco<pilota>* piloti)
{
    tipo = tipo_;
    gara = record_gara();
    modello->imposta_guida_ia(tipo == pilota_ia);
    if (tipo == pilota_ia && circuito != nullptr) {
        char nome_info[nodo::lunghezza_nome + 1];
        info_circuito_ia::componi_nome(nome_info, circuito, modello);
        if (info_ia != nullptr && std::strcmp(info_ia->nome, nome_info) != 0) {
            rilascia(info_ia);
            // Cleared at once, so the search below runs and nothing dangles if creating the new
            // object throws.
            info_ia = nullptr;
        }
        if (info_ia == nullptr && piloti != nullptr) {
            for (int32_t i = 0; i < piloti->numero; ++i) {
                info_circuito_ia* altra = piloti->voci[i]->info_ia;
                if (altra != nullptr && std::strcmp(altra->nome, nome_info) == 0) {
                    // Drivers share one object per name, and each must hold a reference because
                    // each destructor releases its own.
                    oggetto::trattieni(altra);
                    info_ia = altra;
                    break;
                }
            }
        }
        if (info_ia == nullptr)
            info_ia = new info_circuito_ia(modello, circuito);
    }
    azzera_stato_ia();
    azzera_comandi();
    diagnostica[3] = 100.0f;
}

void pilota::imposta_in_menu(bool si)
{
    // The call has no effect on a remote driver.
    if (tipo == pilota_remoto)
        return;
    flag = si ? flag | flag_pilota::in_menu : flag & ~flag_pilota::in_menu;
}

void pilota::imposta_sospeso(bool si)
{
    if (tipo == pilota_remoto)
        return;
    // Suspending also ends the wait for the grid, so passo will not place this driver there later.
    if (si)
        flag = (flag | flag_pilota::sospeso) & ~flag_pilota::attesa_griglia;
    else
        flag &= ~flag_pilota::sospeso;
}

// Draws a skill from the qualifying pair, parameters 0 and 2, or from the pair for other sessions,
// 1 and 3. A base of 1.0, a spread of 0.05 and r = 500 give 0.975, which is then scaled by
// forza_ia.
float pilota::calcola_abilita()
{
    const bool qualifica = (regole & regole_sessione::tipo) == regole_sessione::qualifica;
    const float base = parametri[qualifica ? 0 : 1];
    const float dispersione = parametri[qualifica ? 2 : 3];
    const int r = numero_casuale() % 1000;
    return (base - static_cast<float>(r) * dispersione / 1000.0f) * opzioni_correnti.forza_ia;
}

void pilota::posa_a_terra(circuito_modello* circuito, const float punto[3], float angolo)
{
    // A local copy keeps the caller's point unchanged whatever calcola_altezza does with its
    // argument. The car is then set 0.1 above the returned height.
    float p[3] = {punto[0], punto[1], punto[2]};
    const float y = circuito->calcola_altezza(p);
    // Turned by the heading, the car drives along (sin, cos) of it, the lap's direction.
    modello->imposta_posa(p[0], y + 0.1f, p[2], angolo, 0.0f, 1.0f, 0.0f);
}

void pilota::metti_in_box(circuito_modello* circuito)
{
    // The check comes first so that posizione_box is not asked for a box before the lap's first
    // segment; the car then stays where it is.
    if (segmento_box(circuito, numero) < 0) {
        LOG_QUV(2, "box del pilota fuori dal circuito", numero);
        return;
    }
    float p[3];
    const float angolo = circuito->posizione_box(numero, p);
    posa_a_terra(circuito, p, angolo);
}

void pilota::metti_in_griglia(circuito_modello* circuito)
{
    // Positions count from 1 and slots from 0, so position 1 takes slot 0. passo calls this with a
    // positive position.
    const int32_t posto = gara.posizione - 1;
    if (segmento_griglia(circuito, posto) < 0) {
        // A position from the network that the grid does not have: the car stays where it is.
        LOG_QUV(2, "posizione in griglia fuori dal circuito", gara.posizione);
        return;
    }
    float p[3];
    const float angolo = circuito->posizione_griglia(posto, p);
    posa_a_terra(circuito, p, angolo);
}

// Runs once per session, after imposta_tipo has chosen the kind. The resets apply to all drivers;
// box placement, body flags, setup and fuel are for those driven here, so a remote driver leaves
// half way.
void pilota::prepara_sessione(circuito_modello* circuito, uint32_t regole_, int32_t giri_, int32_t durata_,
                              float limite_velocita_)
{
    giri = giri_;
    regole = regole_;
    durata = durata_;
    limite_velocita = limite_velocita_;
    // Keeps the flags listed in conservati and drops the rest, including an old wait for the grid.
    flag &= flag_pilota::conservati;
    gara.settore = 0;
    gara.contatore_contromano = 0;
    tempo_fermo = 0;
    tempo_box = 0;
    azzera_stato_ia();
    // Set after azzera_stato_ia, which would otherwise put 100000 back. One more than the
    // session's laps means the count is not reached within them.
    giri_stint = giri_sessione = giri_ + 1;
    azzera_comandi();
    tasto_marcia = -1;
    if (tipo == pilota_remoto)
        return;

    metti_in_box(circuito);
    // In a race the car is held in its box until passo sees a grid position; in other sessions it
    // is free at once.
    if ((regole & regole_sessione::tipo) == regole_sessione::gara) {
        flag |= flag_pilota::attesa_griglia;
        modello->flag |= CORPO_FERMO;
    } else {
        modello->flag &= ~CORPO_FERMO;
    }
    modello->flag |= CORPO_GIOCO;

    if (tipo == pilota_locale) {
        int32_t qualifica = 0, gara_scelta = 0;
        // A missing or unreadable choice is not an error: whatever was not filled in stays 0.
        try {
            modello->carica_scelta_setup(circuito, qualifica, gara_scelta);
        } catch (...) {
        }
        const int32_t scelta = (regole & regole_sessione::tipo) == regole_sessione::gara ? gara_scelta : qualifica;
        // Slot 0 is loaded first and the chosen one over it, so a choice of 2 loads slots 0 and 3.
        // Each load has its own try, so a missing choice still leaves slot 0 in effect.
        for (int32_t slot : {0, scelta + 1}) {
            try {
                modello->carica_setup(circuito, slot);
            } catch (...) {
            }
        }
    } else if (tipo == pilota_ia) {
        inizia_sessione_ia(circuito);
    }

    if (modello->serbatoi.numero > 0) {
        serbatoio_dy* s = modello->serbatoio(0);
        // Asks for the tank's full size, enough to fill it from any level.
        s->rifornisci(s->dimensioni.valore);
    } else {
        // Static, so the warning is logged once per program run and not again for other vehicles.
        static bool segnalato = false;
        if (!segnalato)
            LOG_QUV(1, "veicolo senza serbatoio: nessun rifornimento", numero);
        segnalato = true;
    }
}

// Samples the devices and turns the result into targets and slopes; guida_locale then evaluates
// these at its own steps. t_obiettivo is the time at which the new targets are to be reached,
// t_corrente the time from which the steps count.
void pilota::leggi_comandi_locali(int32_t t_obiettivo, int32_t t_corrente)
{
    const opzioni& o = opzioni_correnti;
    const codice_tasto k = dispositivo_input.ultimo_tasto();
    // Compares with the previous read, so holding a key triggers its action once. Zero stands for
    // no key.
    if (k == ultimo_tasto_letto) {
        tasto_premuto = 0;
    } else {
        ultimo_tasto_letto = k;
        tasto_premuto = k;
    }

    float nuovi[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool senza_frizione = true;
    if (o.modo_controllo == 1) {
        // Clamped to the four entries of valori. Axes that are not read stay at 0, so with three
        // axes the clutch is 0.
        const int assi = o.numero_assi < 0 ? 0 : (o.numero_assi > 4 ? 4 : o.numero_assi);
        float valori[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        dispositivo_input.leggi_controlli(assi, valori, o.noautocalibrationhack == 0);
        nuovi[controllo_sterzo] = valori[0];
        if (assi == 2) {
            // One combined pedal: above the middle throttle, below it brake.
            const float v = valori[1];
            // A reading of 0.75 gives throttle 0.5 and 0.2 gives brake 0.6; the dead zone below is
            // applied afterwards.
            if (v > 0.5f)
                nuovi[controllo_acceleratore] = (v - 0.5f) * 2.0f;
            else
                nuovi[controllo_freno] = (0.5f - v) * 2.0f;
        } else {
            nuovi[controllo_acceleratore] = valori[1];
            nuovi[controllo_freno] = valori[2];
            nuovi[controllo_frizione] = valori[3];
        }
        // Steering is left out, since the dead zone would cut off its negative half. The loop
        // needs throttle, brake and clutch to have consecutive indices.
        for (int i = controllo_acceleratore; i <= controllo_frizione; ++i)
            nuovi[i] = zona_morta(nuovi[i]);
        senza_frizione = assi <= 3;
    } else {
        if (o.modo_controllo == 0) {
            float x = 0.5f, y = 0.5f;
            dispositivo_input.posizione_mouse(x, y);
            // Maps 0..1 across the screen to -1..1, so x = 0.75 steers 0.5. The starting value of
            // 0.5 means straight ahead.
            nuovi[controllo_sterzo] = (x - 0.5f) * 2.0f;
        } else if (dispositivo_input.stato_tasto(o.tasti[tasto_sinistra])) {
            nuovi[controllo_sterzo] = -1.0f;
        } else if (dispositivo_input.stato_tasto(o.tasti[tasto_destra])) {
            nuovi[controllo_sterzo] = 1.0f;
        }
        if (dispositivo_input.stato_tasto(o.tasti[tasto_gas]))
            nuovi[controllo_acceleratore] = 1.0f;
        else if (dispositivo_input.stato_tasto(o.tasti[tasto_freno]))
            nuovi[controllo_freno] = 1.0f;
    }
    // Without a clutch axis, bit 0 of the gearbox mode is switched on and its other bits are kept.
    if (senza_frizione && modello->cambi.numero > 0) {
        scatola_cambio_dy* c = modello->cambio(0);
        c->imposta_modo(c->modo() | 1);
    }

    // A gear key acts like a gate lever: once it is released the pending gear becomes neutral,
    // which guida_locale carries out. The range test comes first because -1 stands for no key
    // held.
    if (tasto_marcia >= 0 && tasto_marcia < opzioni::numero_tasti && !dispositivo_input.stato_tasto(o.tasti[tasto_marcia]))
        tasto_marcia = tasto_folle;

    orologio = t_corrente;
    // Reading again for the same target time changes nothing, which also keeps the interval above
    // zero for the division.
    if (tempo_obiettivi < t_obiettivo) {
        const float intervallo = static_cast<float>(t_obiettivo - tempo_obiettivi);
        for (int i = 0; i < 4; ++i) {
            // From 0.2 to 0.6 over 20 time units the slope is 0.02. Ten units before the target
            // time, guida_locale then gets 0.6 - 0.2 = 0.4, half way.
            pendenze[i] = (nuovi[i] - obiettivi[i]) / intervallo;
            obiettivi[i] = nuovi[i];
        }
        tempo_obiettivi = t_obiettivo;
    }
    uscite[uscita_freno_mano] = dispositivo_input.stato_tasto(o.tasti[tasto_freno_mano]) ? 1.0f : 0.0f;
    uscite[uscita_spinta_aero] = dispositivo_input.stato_tasto(o.tasti[tasto_spinta_aero]) ? 1.0f : 0.0f;
}

// Turns the targets into this step's outputs, carries out the pressed key once, and writes the
// vehicle's command channels last. It relies on leggi_comandi_locali for targets, slopes, clock
// and key.
void pilota::guida_locale()
{
    const opzioni& o = opzioni_correnti;
    veicolo_modello* v = modello;
    const float u = velocita_longitudinale();
    scatola_sterzo_dy* sterzo = v->sterzi.numero > 0 ? v->sterzo(0) : nullptr;

    diagnostica[0] = static_cast<float>(v->tracciamento.codice_pista);
    diagnostica[1] = 10.0f * static_cast<float>(v->posizione[2]);
    diagnostica[2] = 10.0f * v->tracciamento.frazione_pista;

    if (o.modo_controllo == 1) {
        // Negative while the target time is still ahead, so the sum moves between the old and new
        // targets. anticipo_sterzo shifts the reading forward, for the pedals as well as the
        // wheel.
        const float t = static_cast<float>(orologio + o.anticipo_sterzo - tempo_obiettivi);
        for (int i = 0; i < 4; ++i)
            uscite[i] = obiettivi[i] + pendenze[i] * t;
        if (sterzo != nullptr) {
            float coppia = 0.0f, b = 0.0f, c = 0.0f;
            sterzo->calcola_coppia_volante(coppia, b, c, true);
            const float a = o.filtro_forza;
            // A low-pass filter: with a = 0.9 a tenth of the new torque enters at each step.
            // aggiorna_ritorno_forza picks up the result.
            coppia_volante = a * coppia_volante + (1.0f - a) * coppia;
        }
    } else {
        if (o.modo_controllo == 2) {
            // Progressive keyboard steering, slower at speed.
            float f = 2.0f * o.comandi[0].risposta[0] / 500.0f;
            const float su2 = o.comandi[0].risposta[1] * u * u;
            if (sterzo != nullptr && su2 >= velocita_minima_2) {
                // The steering rate falls as squared speed times the steering ratio grows; at x =
                // 3.136e-4 it is halved. Testing x > 0 avoids a division by zero and ignores a
                // negative ratio.
                const float x = su2 * sterzo->rapporto_base.valore;
                if (x > 0.0f)
                    f *= std::fmin(1.0f, 1.568e-4f / x);
            }
            float& s = uscite[uscita_sterzo];
            // The wheel returns by half of f at each step and stops at centre. A held key adds 1.5
            // f, so turning further out gains f, coming back across gains 2 f, and letting go
            // loses 0.5 f.
            if (s > 0.0f)
                s = std::fmax(0.0f, s - 0.5f * f);
            else if (s < 0.0f)
                s = std::fmin(0.0f, s + 0.5f * f);
            // The steering box's torque of this step: no further lock while the wheels push back.
            const float resistenza = sterzo != nullptr ? sterzo->coppia[1] : 0.0f;
            if (obiettivi[controllo_sterzo] > 0.5f && resistenza < 3.92e-5f)
                s = std::fmin(1.0f, s + 1.5f * f);
            else if (obiettivi[controllo_sterzo] < -0.5f && resistenza > -3.92e-5f)
                s = std::fmax(-1.0f, s - 1.5f * f);
        } else {
            // Mouse steering follows the target line directly, without the gradual build-up of the
            // keys.
            uscite[uscita_sterzo] =
                obiettivi[controllo_sterzo] + pendenze[controllo_sterzo] * static_cast<float>(orologio - tempo_obiettivi);
        }
        // Pedal ramps: less throttle and brake with more lock, and a gentle start from rest.
        const float s = std::fabs(uscite[uscita_sterzo]);
        // Relies on controllo_ and uscita_ indices being the same for throttle and brake, since k
        // indexes both arrays.
        for (int k = controllo_acceleratore; k <= controllo_freno; ++k) {
            const float* r = o.comandi[k].risposta;
            // With r[0] = 0.25 and full lock the pedal is limited to 0.5.
            float limite = 1.0f - 2.0f * r[0] * s;
            const float q = r[1] * 0.1f + std::fabs(u);
            // At rest with r[1] = 0.5, q is 0.05 and the limit becomes 0.5; it is lifted as the
            // speed rises.
            if (q < 0.1f)
                limite = std::fmin(limite, q / 0.1f);
            // The floor of 0.1 comes before the cap by the target, so lock and low speed cannot
            // take the pedal away entirely, yet a released pedal still goes to 0.
            limite = std::fmax(limite, 0.1f);
            limite = std::fmin(limite, obiettivi[k]);
            float& uscita = uscite[k];
            // The pedal rises gradually and drops at once. r[2] = 0 adds about 0.002 per step,
            // while r[2] = 1 adds 1, the full travel in one step; the 1.002 keeps the divisor
            // above zero there.
            if (limite > uscita)
                uscita += 0.002f / (1.002f - r[2]);
            if (uscita > limite)
                uscita = limite;
        }
        uscite[uscita_frizione] = 0.0f;
    }

    const codice_tasto t = tasto_premuto;
    // Zero is no key, so a binding that holds 0 cannot match.
    if (t != 0) {
        if (t == o.tasti[tasto_abs]) {
            float valore = 0.0f;
            if (v->controlli_abs.numero > 0) {
                controllo_abs_dy* a = v->abs(0);
                a->attiva(!a->attivo());
                valore = a->attivo() ? 1.0f : 0.0f;
            }
            // The message is shown even without ABS, with the value 0.
            v->imposta_info(info_abs, orologio, valore, 0.0f);
        }
        if (t == o.tasti[tasto_trazione]) {
            // One key serves three cases: it switches traction control if fitted, otherwise steps
            // the engine map, otherwise reports 0.
            if (v->controlli_asr.numero > 0) {
                controllo_asr_dy* a = v->asr(0);
                a->attiva(!a->attivo());
                v->imposta_info(info_controllo_trazione, orologio, a->attivo() ? 1.0f : 0.0f, 0.0f);
            } else if (v->mappature.numero > 0) {
                controllo_mappatura_dy* m = v->mappatura(0);
                m->seleziona_programma(m->programma + 1);
                // Read after the selection, so the message shows the programme really in use,
                // counted from 1.
                v->imposta_info(info_mappa_motore, orologio, static_cast<float>(m->programma + 1), 0.0f);
            } else {
                v->imposta_info(info_controllo_trazione, orologio, 0.0f, 0.0f);
            }
        }
        if (t == o.tasti[tasto_kers]) {
            float valore = 0.0f;
            if (v->kers.numero > 0) {
                kers_dy* k = v->unita_kers(0);
                k->imposta_erogazione(!k->erogazione_richiesta());
                valore = k->erogazione_richiesta() ? 1.0f : 0.0f;
            }
            v->imposta_info(info_kers, orologio, valore, 0.0f);
        }
        if (t == o.tasti[tasto_bilancio_avanti] || t == o.tasti[tasto_bilancio_indietro]) {
            scrivi_canale_intero(v, CANALE_RIPARTIZIONE, t == o.tasti[tasto_bilancio_avanti] ? 1 : -1, true);
            v->imposta_info(info_bilanciamento_freni, orologio, 0.0f, 0.0f);
        }
        if (t == o.tasti[tasto_marcia_su])
            scrivi_canale_intero(v, CANALE_MARCIA, 1, true);
        if (t == o.tasti[tasto_marcia_giu])
            scrivi_canale_intero(v, CANALE_MARCIA, -1, true);
        for (int b = tasto_retromarcia; b <= tasto_ultima_marcia; ++b) {
            if (t == o.tasti[b]) {
                // An absolute gear. Recording b lets the next read notice when this key is let go.
                scrivi_canale_intero(v, CANALE_MARCIA, b - tasto_folle, false);
                tasto_marcia = b;
            }
        }
    }
    // Comes after the key handling, so a gear key pressed in the same read as another's release
    // replaces the pending neutral.
    if (tasto_marcia == tasto_folle) {
        // A held gear key was released, or the neutral key pressed.
        scrivi_canale_intero(v, CANALE_MARCIA, 0, false);
        tasto_marcia = -1;
    }

    orologio += 2;
    // Cleared so that several steps between two reads do not repeat the key's action.
    tasto_premuto = 0;

    if (sterzo != nullptr) {
        // Above 1, angolo_sterzo gives an absolute steering angle at full input; otherwise the box
        // receives a share of its own range. Both calls take the opposite sign to the output.
        if (o.modo_controllo == 1 && o.angolo_sterzo > 1.0f)
            sterzo->imposta_sterzo(-uscite[uscita_sterzo] * o.angolo_sterzo);
        else
            sterzo->imposta_sterzo_relativo(-uscite[uscita_sterzo]);
    }
    scrivi_canale(v, CANALE_ACCELERATORE, uscite[uscita_acceleratore]);
    scrivi_canale(v, CANALE_FRENO, uscite[uscita_freno]);
    scrivi_canale(v, CANALE_FRIZIONE, uscite[uscita_frizione]);
    scrivi_canale(v, CANALE_FRENO_MANO, uscite[uscita_freno_mano]);
    // The output itself is left alone; just the channel is held at 0 while the race state forbids
    // the boost.
    scrivi_canale(v, CANALE_SPINTA_AERO, (gara.stato & stato_gara::no_aero_boost) ? 0.0f : uscite[uscita_spinta_aero]);
}

// Sends steering force, for the axis control mode alone, and then the motion data. Both depend on
// CORPO_GIOCO, which trattieni_ferma clears, so a held car gives no force and a still platform.
void pilota::aggiorna_ritorno_forza(int32_t t)
{
    const opzioni& o = opzioni_correnti;
    veicolo_modello* v = modello;
    const bool guidato = (v->flag & CORPO_GIOCO) != 0;
    if (o.modo_controllo == 1) {
        if (guidato) {
            // Guards the division and keeps the old slope when called twice for the same time.
            if (t > tempo_forza) {
                pendenza_forza = (coppia_volante - forza_precedente) / static_cast<float>(t - tempo_forza);
                forza_precedente = coppia_volante;
                tempo_forza = t;
            }
            // Looks ahead by ritardo_forza along the slope: torque going from 2 to 3 in 10 units,
            // with a delay of 5, gives 3.5 before the gain.
            float f = (forza_precedente + pendenza_forza * static_cast<float>(o.ritardo_forza + t - tempo_forza)) *
                      o.guadagno_forza;
            // Stored before the shaping below, so it is not the value that reaches the device.
            ultima_forza = f;
            const float s = o.forma_forza;
            // A shape of 1 leaves the force unchanged. A shape of 0 gives f / (|f| + 0.5), which
            // stays below 1: 0.5 stays 0.5 and 4.5 becomes 0.9.
            f *= s + (1.0f - s) / (std::fabs(f) + 0.5f);
            dispositivo_input.imposta_forza(f);
        } else {
            dispositivo_input.imposta_forza(0.0f);
        }
    }

    // Motion outputs: the driver's seat moves with the body.
    const cinematica_dy* k = v->cinematica;
    const float* w = v->posizione_pilota.valore;
    const float* a = k->vel_angolare_mondo;
    float m[3];
    // Rotation crossed with the seat's offset gives the extra velocity of that point, to which the
    // body's linear velocity is added.
    prodotto_vettoriale(a, w, m);
    for (int i = 0; i < 3; ++i)
        m[i] += k->vel_lineare_mondo[i];
    if (guidato) {
        dispositivo_moto.chiudi();
        if (v->motori.numero > 0) {
            const motore_dy* e = v->motore(0);
            dispositivo_moto.invia_motore(e->velocita_rotazione, e->carico, e->stato_gas);
        }
        dispositivo_moto.aggiorna();
        dispositivo_moto.invia_moto(m, a, t);
        if (v->motori.numero > 0)
            dispositivo_moto.invia_dato_motore(v->motore(0)->stato_turbo);
    } else {
        dispositivo_moto.invia_fermo();
    }
}

// Centres the steering, closes the throttle and half applies the brake. passo calls it at each
// step while the driver is in the menu, suspended or waiting for the grid.
void pilota::trattieni_ferma()
{
    veicolo_modello* v = modello;
    v->flag &= ~CORPO_GIOCO;
    if (v->sterzi.numero > 0)
        v->sterzo(0)->imposta_sterzo(0.0f);
    scrivi_canale(v, CANALE_ACCELERATORE, 0.0f);
    scrivi_canale(v, CANALE_FRENO, mezza_frenata);
    coppia_volante = 0.0f;
}

// One step for one driver: first the in-box flag, then control or holding, then the standing-time
// rules. The flag comes first because sosta_ferma depends on it, and it is worked out for remote
// drivers too.
void pilota::passo(circuito_modello* circuito)
{
    veicolo_modello* v = modello;
    const tracciamento_pista_dy& tr = v->tracciamento;
    // Measured from where a car stands on its box point, past the box segment's start.
    float sosta = 0.0f;
    const bool box_valido = distanza_sosta_box(*circuito, numero, sosta);
    // All must hold: the car is in the box area, not suspended, has a valid box, and is less than
    // 2 from its stopping point along the track.
    if (zona_di(static_cast<codice_posizione>(tr.codice_pista)) == zona_area_box && !(flag & flag_pilota::sospeso) &&
        box_valido && std::fabs(tr.distanza_pista - sosta) < 2.0f)
        flag |= flag_pilota::in_box;
    else
        flag &= ~flag_pilota::in_box;
    if (tipo == pilota_remoto)
        return;

    if (flag & (flag_pilota::in_menu | flag_pilota::sospeso | flag_pilota::attesa_griglia)) {
        trattieni_ferma();
        if (flag & flag_pilota::attesa_griglia) {
            v->flag |= CORPO_FERMO;
            // With one of these bits set the driver waits until it has a position and is then
            // placed on the grid; with none set the wait ends and the car stays where it is.
            // Either way the body is released at a later step.
            if (circuito->stato & 0xF0u) {
                if (gara.posizione > 0) {
                    flag &= ~flag_pilota::attesa_griglia;
                    metti_in_griglia(circuito);
                }
            } else {
                flag &= ~flag_pilota::attesa_griglia;
            }
        } else if (flag & flag_pilota::sospeso) {
            v->flag |= CORPO_FERMO;
        } else {
            // In the menu the body is not frozen, so it goes on being simulated with the brake
            // applied.
            v->flag &= ~CORPO_FERMO;
        }
    } else {
        v->flag = (v->flag & ~CORPO_FERMO) | CORPO_GIOCO;
        if (tipo == pilota_locale)
            guida_locale();
        else if (tipo == pilota_ia)
            guida_ia(circuito);
    }

    // At 1 km/h or more both standing timers start again and the pit rules are skipped.
    if (std::fabs(velocita_longitudinale()) >= kmh) {
        tempo_fermo = 0;
        tempo_box = 0;
        return;
    }
    if (flag & flag_pilota::in_box) {
        sosta_ferma(circuito);
    } else {
        tempo_box = 0;
        // Standing time does not count when the body has both flags; with either one missing it
        // does.
        if ((v->flag & (CORPO_GIOCO | CORPO_SOLO_RUOTE)) != (CORPO_GIOCO | CORPO_SOLO_RUOTE))
            tempo_fermo += 2;
    }
    // Runs after the driver's own commands, so it can overrule them: a standing car keeps half
    // brake until the throttle reaches 0.1.
    if (v->comandi.canale[CANALE_ACCELERATORE].valore < 0.1f && v->comandi.canale[CANALE_FRENO].valore < mezza_frenata)
        scrivi_canale(v, CANALE_FRENO, mezza_frenata);
}

// Called once per step while the car stands in its box: it counts the stop, refuels, changes tyres
// and moves the car towards the exact box point.
void pilota::sosta_ferma(circuito_modello* circuito)
{
    veicolo_modello* v = modello;
    tempo_box += 2;
    tempo_fermo = 0;
    if ((regole & regole_sessione::rifornimento) && v->serbatoi.numero > 0) {
        const bool pieno = v->serbatoio(0)->rifornisci(0.02f);
        // Until the tank is full the timer is held just short of the stop time. With 1000 it goes
        // from 998 to 1000 and back to 998, so the stop cannot end early.
        if (!pieno && tempo_box >= tempo_sosta)
            tempo_box = tempo_sosta - 2;
    }
    const uint32_t sessione = regole & regole_sessione::tipo;
    // In other sessions just the AI gets new tyres here. The wear test on the first wheel keeps a
    // fresh set from being changed again at the next step.
    if ((regole & regole_sessione::cambio_gomme) &&
        (sessione == regole_sessione::qualifica || sessione == regole_sessione::gara || tipo == pilota_ia) &&
        v->ruote.numero > 0 && v->ruota(0)->usura() > 0.001f)
        v->cambia_gomme(-1);
    // Creep to the box.
    float p[3];
    circuito->posizione_box(numero, p);
    float passo[3] = {0.0f, 0.0f, 0.0f};
    for (int i : {0, 2}) {
        // The two horizontal axes move separately by 0.001 per step. The band of 0.1 stops the car
        // from swinging about the point: from 0.5 away it takes about 400 steps.
        const float d = p[i] - static_cast<float>(v->posizione[i]);
        if (d > 0.1f)
            passo[i] = 0.001f;
        else if (d < -0.1f)
            passo[i] = -0.001f;
    }
    v->trasla(passo[0], 0.0f, passo[2]);
}

// The fields must keep the order of leggi_stato_locale, since the record holds bare values without
// names. Bits 26 to 31 of the state are masked off before sending.
void pilota::scrivi_stato_locale(registratore& r) const
{
    r.scrivi(gara.settore);
    r.scrivi(gara.tempo_giro);
    r.scrivi(gara.intertempo1);
    r.scrivi(gara.intertempo2);
    r.scrivi(gara.inizio_giro);
    r.scrivi(gara.giri_passati);
    r.scrivi(gara.stato & bit_rete_stato);
}

void pilota::leggi_stato_locale(registratore& r)
{
    gara.settore = r.leggi();
    gara.tempo_giro = r.leggi();
    gara.intertempo1 = r.leggi();
    gara.intertempo2 = r.leggi();
    gara.inizio_giro = r.leggi();
    gara.giri_passati = r.leggi();
    // Takes the low 26 bits from the record and keeps this copy's own upper six.
    gara.stato = (gara.stato & bit_locali_stato) | (r.leggi_u() & bit_rete_stato);
}

// The standings record; here the state word comes first, and leggi_stato_classifica reads in the
// same order.
void pilota::scrivi_stato_classifica(registratore& r) const
{
    r.scrivi(gara.stato & bit_rete_stato);
    r.scrivi(gara.ultimo_giro);
    r.scrivi(gara.ultimo_intertempo1);
    r.scrivi(gara.ultimo_intertempo2);
    r.scrivi(gara.fine_ultimo_giro);
    r.scrivi(gara.giri_completati);
    r.scrivi(gara.miglior_giro);
    r.scrivi(gara.miglior_intertempo1);
    r.scrivi(gara.miglior_intertempo2);
    r.scrivi(gara.tempo_totale);
    r.scrivi(gara.posizione);
}

void pilota::leggi_stato_classifica(registratore& r)
{
    gara.stato = (gara.stato & bit_locali_stato) | (r.leggi_u() & bit_rete_stato);
    gara.ultimo_giro = r.leggi();
    gara.ultimo_intertempo1 = r.leggi();
    gara.ultimo_intertempo2 = r.leggi();
    gara.fine_ultimo_giro = r.leggi();
    gara.giri_completati = r.leggi();
    gara.miglior_giro = r.leggi();
    gara.miglior_intertempo1 = r.leggi();
    gara.miglior_intertempo2 = r.leggi();
    gara.tempo_totale = r.leggi();
    // This position comes from outside, which is why metti_in_griglia checks that the slot exists
    // before using it.
    gara.posizione = r.leggi();
}

// Sets all adjustments of fairings and wings to the same fraction of their own range, with 0 for
// minimo and 1 for massimo.
void imposta_regolazioni_aero(veicolo_dy* veicolo, float frazione)
{
    auto imposta = [frazione](elemento_aerodinamico_dy* e) {
        for (int32_t i = 0; i < e->num_regolazioni.valore && e->regolazioni != nullptr; ++i) {
            regolazione_dy& r = e->regolazioni[i];
            // A range may run backwards, so its ends are sorted for the clamp. From 10 to 2, a
            // fraction of 0.25 gives 8, and 1.5 would give -2 but is held at 2.
            const float basso = std::fmin(r.minimo, r.massimo), alto = std::fmax(r.minimo, r.massimo);
            r.valore = std::fmin(std::fmax(r.minimo + (r.massimo - r.minimo) * frazione, basso), alto);
        }
    };
    for (int32_t i = 0; i < veicolo->carenature.numero; ++i)
        imposta(veicolo->carenatura(i));
    for (int32_t i = 0; i < veicolo->alettoni.numero; ++i)
        imposta(veicolo->alettone(i));
}
