// The computer driver: its car and stint at the session start, and its 2 ms step: the shared racing-line
// search, the target speed from the braking points, the steering to a point ahead on the line shifted for
// the pit lane, the bands and the traffic, the pedals and boosts, the stops and what it learns lap by lap.
#include "PilotaIA.h"

#include "Casuale.h"
#include "CircuitoModello.h"
#include "InfoCircuitoIA.h"
#include "Pilota.h"
#include "VeicoloModello.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// One step lasts 2 ms, so 1 km/h = 0.27778 m/s = 0.00055556 m per step. Speeds in this code use
// that unit: multiply by 1800 to read them in km/h.
constexpr float kmh = 1.0f / 1800.0f;              // 1 km/h in metres per step
constexpr float g_passo = 3.92e-5f;                // 1 g in metres per step squared
constexpr float velocita_nessuna = 0.4f;           // 720 km/h: no target
constexpr float velocita_minima_2 = 3.08642e-7f;   // squared speed of 1 km/h
constexpr float curvatura_minima = 1e-6f;          // a straight braking point still has a finite speed
constexpr uint32_t luci_partenza = 0xF0u;          // start procedure running (bits 4-7 of the light byte)

// Value and flag are written together, so a channel driven from here always carries the mark that
// it was written.
void scrivi_canale(veicolo_dy* v, int canale, float valore)
{
    v->comandi.canale[canale].valore = valore;
    v->comandi.canale[canale].flag = FLAG_COMANDO_SCRITTO;
}

// The step's hold: wheels straight, no throttle, half brake.
void tieni(veicolo_dy* v)
{
    if (v->sterzi.numero > 0)
        v->sterzo(0)->imposta_sterzo(0.0f);
    scrivi_canale(v, CANALE_ACCELERATORE, 0.0f);
    scrivi_canale(v, CANALE_FRENO, 0.5f);
}

// The second modulo brings negative indices back into range, since % keeps the sign in C++: i = -1
// with n = 10 gives (-1 + 10) % 10 = 9. n must be above 0.
int avvolgi(int i, int n) { return ((i % n) + n) % n; }

// Linear interpolation between section j and the one after it; the last section joins the first. j
// itself must already lie in 0..n-1, as only its neighbour is wrapped.
float linea(const std::vector<float>& a, int j, float g, int n)
{
    const float x = a[static_cast<size_t>(j)];
    return x + g * (a[static_cast<size_t>(avvolgi(j + 1, n))] - x);
}

// The worst wheel decides, not the average; a vehicle without wheels gives 0.
float usura_massima(veicolo_dy* v)
{
    float m = 0.0f;
    for (int i = 0; i < v->ruote.numero; ++i)
        m = std::max(m, v->ruota(i)->usura());
    return m;
}

float capacita_serbatoio(veicolo_dy* v)
{
    if (v->serbatoi.numero == 0)
        return 0.0f;
    const regolazione_dy& d = v->serbatoio(0)->dimensioni;
    // The limits of a setting may be stored in either order, so the larger one is taken as the
    // capacity.
    return std::max(d.minimo, d.massimo);
}

}  // namespace

bool distanza_sosta_box(const circuito_modello& c, int32_t box, float& d)
{
    // Boxes are counted backwards from the end of the lap: with 1000 segments, anticipo_box 50 and
    // spazio_box 4, box 3 stands on segment 1000 - 50 - 12 = 938. The 64-bit arithmetic keeps a
    // large box number from overflowing before the range test. On failure d is left untouched.
    const int64_t segmento = static_cast<int64_t>(c.num_segmenti) - c.anticipo_box - static_cast<int64_t>(box) * c.spazio_box;
    if (box < 0 || segmento < 0 || segmento >= c.num_segmenti)
        return false;
    // Measured as the world measures a car standing on the box point.
    float punto[3];
    c.posizione_box(box, punto);
    const codice_posizione codice = crea_codice_posizione(zona_area_box, static_cast<uint32_t>(segmento));
    const segmento_circuito& s = c.segmenti[segmento];
    d = s.lunghezza * c.frazione_segmento(punto, codice) + s.distanza_inizio;
    return true;
}

// Chooses the laps per stint and the stop time from the session type, the learned consumption and
// wear, and random draws, so two calls with the same input can differ. The stint it returns is at
// least 1 lap.
piano_stint pianifica_stint(const info_circuito_ia& k, uint32_t regole, int32_t giri, int32_t durata, int32_t numero,
                            float capacita)
{
    const parametri_ia& p = k.parametri;
    // One lap more than the session has, so a stint of this length never asks for a stop.
    const int32_t tutti = giri + 1;
    piano_stint r{tutti, 1000};
    switch (regole & regole_sessione::tipo) {
    case regole_sessione::prove:
        // While the car is still learning, runs are as long as 75% of the tank or 80% of the tyre
        // allows, whichever ends first. Capacity 100 at 2.5 a lap gives 30 laps; wear of 0.03 a
        // lap gives 26, so the stint is 26.
        if (k.giri_effettuati < p.giri_ricerca) {
            // A learned consumption of 0 or less gives no fuel limit.
            r.giri_stint = k.consumo_giro > 0.0f ? static_cast<int32_t>(0.75f * capacita / k.consumo_giro) : tutti;
            if (k.usura_giro > 0.0f) {
                const int32_t gomme = static_cast<int32_t>(0.8f / k.usura_giro);
                if (gomme < r.giri_stint)
                    r.giri_stint = gomme;
            }
            r.tempo_sosta = numero * 10000 + 3000;
        } else {
            r.giri_stint = 4 + numero_casuale() % 3;
            const int32_t parti = 4 + numero_casuale() % 5;
            r.tempo_sosta = durata / parti + numero * 5000;
        }
        break;
    case regole_sessione::qualifica: {
        // Short runs of 3 or 4 laps; the stop time is a random share of the session, shortened by
        // a random amount but held at 10000 or more.
        r.giri_stint = 3 + numero_casuale() % 2;
        const int32_t parti = 3 + numero_casuale() % 3;
        r.tempo_sosta = std::max(durata / parti - numero_casuale() % 60000, 10000);
        break;
    }
    default: {
        r.tempo_sosta = 4000 + numero_casuale() % 1000;
        // Tyres shorten the stint only if they would not last the whole distance. With 51 laps at
        // 0.03 the wear would be 1.53, so the stint becomes 26 laps, give or take one.
        if ((regole & regole_sessione::cambio_gomme) && k.usura_giro > 0.0f &&
            static_cast<float>(r.giri_stint) * k.usura_giro > 1.0f)
            r.giri_stint = static_cast<int32_t>(0.8f / k.usura_giro) + numero_casuale() % 3 - 1;
        if (regole & regole_sessione::rifornimento) {
            // The fewest stops whose stints fit the tank; a tank too small for one lap stops every lap.
            const float massimo = capacita * p.max_carburante_g;
            int32_t q = 1;
            for (int32_t n = 1; n <= tutti; ++n) {
                // n is the number of stints tried, and each carries fuel for giri / n + 1 laps
                // plus 1 unit of reserve. For 50 laps at 2.5 and a limit of 100, n = 1 needs 128.5
                // and fails, n = 2 needs 26 * 2.5 + 1 = 66 and gives q = 26.
                if (k.consumo_giro * static_cast<float>(giri / n + 1) + 1.0f <= massimo) {
                    q = giri / n + 1;
                    // Half the time one more stint is tried, so that cars with equal data don't
                    // stop together. It is taken only if the smaller load stays above the
                    // min_carburante_g share of the tank: in the example above 50 / 3 = 16, so q
                    // becomes 17.
                    if (numero_casuale() % 2 == 0) {
                        const int32_t q2 = giri / (n + 1);
                        if (k.consumo_giro * static_cast<float>(q2) + 1.0f > capacita * p.min_carburante_g)
                            q = q2 + 1;
                    }
                    break;
                }
            }
            // The tyre limit found before still holds: the shorter of the two stints wins.
            r.giri_stint = std::min(r.giri_stint, q);
        }
        break;
    }
    }
    // Heavy wear can bring the tyre formula to 0 or below: wear 0.9 gives 0 laps, less 1 with an
    // unlucky draw.
    r.giri_stint = std::max(r.giri_stint, 1);
    return r;
}

// Turns target and speed into one number, positive for throttle and negative for brake. u is
// negative when the car runs forward, so adding it to the target gives the missing speed. The
// result is not limited here; guida_ia clamps it.
float legge_pedale_ia(float obiettivo, float u)
{
    if (obiettivo < 0.0f)
        return -1.0f;
    // For very low targets the balance point is 5 km/h, whatever the target: full throttle at
    // standstill, 0 at 5 km/h, full brake at 10 km/h.
    if (obiettivo < 5.0f * kmh)
        return (u + 5.0f * kmh) / (5.0f * kmh);
    const float e = obiettivo + u - kmh;  // the speed still missing, less 1 km/h
    // Throttle is steep and braking is gentle, scaled by the target. For a target of 100 km/h, 97
    // km/h gives 2 / 2 = full throttle, 100 km/h gives -1 / 20 = 5% brake, and 119 km/h gives full
    // brake.
    return e > 0.0f ? e / (2.0f * kmh) : e / (0.2f * obiettivo);
}

// Measures how twisty the found line is and maps it to a level from 0 to 1 between the dry or wet
// limits. The limits may run in either direction, since the slope simply changes sign.
float livello_alettoni_ia(const info_circuito_ia& k, const circuito_modello& c)
{
    const int n = k.numero_sezioni;
    double a = 0.0, b = 0.0;
    // The first and last sections are skipped because their neighbours would lie across the start
    // of the lap, and the codes passed here are not wrapped.
    for (int i = 1; i < n - 1; ++i) {
        float P[3] = {0.0f, 0.0f, 0.0f}, Q[3] = {0.0f, 0.0f, 0.0f};
        const float o = k.offset[static_cast<size_t>(i)];
        c.vettore_tra_punti(static_cast<codice_posizione>(i - 1), static_cast<codice_posizione>(i), P,
                            k.offset[static_cast<size_t>(i - 1)], o);
        c.vettore_tra_punti(static_cast<codice_posizione>(i + 1), static_cast<codice_posizione>(i), Q,
                            k.offset[static_cast<size_t>(i + 1)], o);
        // F is the mean squared distance to the two neighbours, and the cross product over F is
        // close to the bend angle at this section.
        const float F = (P[0] * P[0] + P[2] * P[2] + Q[0] * Q[0] + Q[2] * Q[2]) * 0.5f;
        const float croce = P[2] * Q[0] - P[0] * Q[2];
        float curva, l;
        // Points closer than about 1 cm would make the division blow up, so the length is held at
        // that minimum.
        if (F >= 0.0001f) {
            curva = croce / F;
            l = std::sqrt(F);
        } else {
            curva = croce / 0.0001f;
            l = 0.01f;
        }
        // Adds the root of the curvature weighted by length. On a circle of radius 100 with points
        // 5 m apart the angle is 0.05, so a grows by sqrt(0.05 * 5) = 0.5 and b by 5; the mean 0.1
        // squared gives 0.01 = 1 / 100, the curvature.
        a += std::sqrt(std::fabs(curva) * l);
        b += l;
    }
    const int w = c.pista_bagnata ? 1 : 0;
    const float minimo = k.parametri.min_curv_alettoni[w], massimo = k.parametri.max_curv_alettoni[w];
    // Equal limits (a bad parameter file) give no slope: the middle level.
    if (!(std::fabs(massimo - minimo) > 0.0f) || b <= 0.0)
        return 0.5f;
    const float media = static_cast<float>(a / b);
    const float x = (media * media - minimo) / (massimo - minimo);
    return std::min(std::max(x, 0.0f), 1.0f);
}

// From v * v * curvature = acceleration, then raised by the aerodynamic load factor at that speed.
// The stored acceleration is therefore the one without that factor: code that goes back from a
// speed to an acceleration must divide by the factor first. 2 g on a 100 m radius gives 0.0885 m
// per step, about 159 km/h, before the factor.
float velocita_curva_ia(veicolo_dy* v, float accelerazione, float curvatura)
{
    const float c = std::max(std::fabs(curvatura), curvatura_minima);
    const float x = std::sqrt(std::max(accelerazione, 0.0f) / c);
    return x * v->calcola_fattore_carico_aero(x);
}

// Loads what the shared info has learned into the car and then plans the first stint. Without info
// the car keeps its own setup.
void pilota::inizia_sessione_ia(circuito_modello*)
{
    info_circuito_ia* k = info_ia;
    if (k == nullptr)
        return;
    veicolo_modello* v = modello;
    const parametri_ia& p = k->parametri;

    imposta_regolazioni_aero(v, k->inclinazione_alettoni);
    for (int i = 0; i < v->cambi.numero; ++i)
        v->cambio(i)->rapporto_totale(k->rapporto_massimo);
    for (int i = 0; i < v->ruote.numero; ++i) {
        ruota_dy* r = v->ruota(i);
        // The number of compounds comes from the setting's range, or from the tyre itself when it
        // is a ruota_ttm_dy. The chosen compound is then held inside it, at 0 if the count is 0 or
        // less.
        int32_t mescole = r->mescola.massimo + 1;
        if (auto* t = dynamic_cast<ruota_ttm_dy*>(r))
            mescole = t->numero_mescole();
        r->mescola.valore = std::min(std::max(k->mescola, 0), std::max(mescole - 1, 0));
    }
    for (int i = 0; i < v->kers.numero; ++i) {
        // Full deployment from VELMINUSOBOOST on: the ramp starts its own width below it.
        kers_dy* e = v->unita_kers(i);
        const float larghezza = e->taglio_potenza.valore - e->inizio_potenza.valore;
        regolazione_dy& r = e->inizio_potenza;
        // Sorted first, because a setting's limits may be stored in reverse and the clamp below
        // needs the lower one first.
        const float basso = std::min(r.minimo, r.massimo), alto = std::max(r.minimo, r.massimo);
        r.valore = std::min(std::max(-p.vel_min_uso_boost - larghezza, basso), alto);
    }
    v->applica_setup();
    abilita = calcola_abilita();
    v->dati_guida_ia.parola[IA_ADERENZA_LATERALE] = abilita;

    const piano_stint piano = pianifica_stint(*k, regole, giri, durata, numero, capacita_serbatoio(v));
    giri_stint = piano.giri_stint;
    tempo_sosta = piano.tempo_sosta;
    if (v->serbatoi.numero > 0) {
        regolazione_dy& d = v->serbatoio(0)->dimensioni;
        const float basso = std::min(d.minimo, d.massimo), alto = std::max(d.minimo, d.massimo);
        // Fuel for the stint at the learned consumption plus 1 unit of reserve, within the tank's
        // limits.
        d.valore = std::min(std::max(k->consumo_giro * static_cast<float>(giri_stint) + 1.0f, basso), alto);
    }
    // Outside the race the car starts as if it were already making a stop, so the pit code in
    // guida_ia keeps it until tempo_box exceeds tempo_sosta.
    if ((regole & regole_sessione::tipo) != regole_sessione::gara)
        flag |= flag_pilota::sosta_richiesta | flag_pilota::in_corsia_box;
    fattore_traffico = p.succ_mult_fact;
    v->flag |= CORPO_SOLO_RUOTE;
}

// Runs once per step, and the order of the sections matters: later ones lower the speed target,
// the pedal cap c and the sideways target sigma left by earlier ones, and only the end writes
// steering and pedals. Early returns call tieni, except for a car stuck too long, which just gets
// its flag.
void pilota::guida_ia(circuito_modello* circuito)
{
    info_circuito_ia* k = info_ia;
    veicolo_modello* v = modello;
    if (k == nullptr || circuito == nullptr) {
        tieni(v);
        return;
    }
    const parametri_ia& p = k->parametri;
    const int n = k->numero_sezioni;

    // 1. The shared search.
    diagnostica[1] = static_cast<float>(k->passate);
    // These search values stay visible only if the step returns while waiting for the line;
    // further down the same slots are overwritten with driving data.
    diagnostica[2] = static_cast<float>(k->livello);
    diagnostica[3] = k->variazione_ultima_passata * 100000.0f;
    // The count is copied before the loop, so a pass that changes forza does not alter how many
    // passes this step makes.
    for (int32_t i = k->forza; i > 0; --i)
        k->passo_ricerca(circuito);

    // 2. Waiting for the line.
    if (!(flag & flag_pilota::attesa_traiettoria)) {
        // Entering and leaving the wait use different tests: it starts when the search is coarse
        // or hurried, and ends only when the search reports itself complete.
        if (k->livello > 1 || k->forza > 1)
            flag |= flag_pilota::attesa_traiettoria;
    } else if (k->completa()) {
        flag &= ~flag_pilota::attesa_traiettoria;
        // Before a first valid lap has been learned, the wing level is computed from the finished
        // line and stored in the shared info, then applied to this car.
        if (k->giri_effettuati < 1) {
            const float w = livello_alettoni_ia(*k, *circuito);
            k->inclinazione_alettoni = w;
            imposta_regolazioni_aero(v, w);
            v->applica_setup();
        }
    }
    // This comes after the flag was cleared above, so it can set it again. The braking logic works
    // with the point before and after the current one, and with fewer than two points these would
    // be the same.
    if (k->numero_staccate < 2)
        flag |= flag_pilota::attesa_traiettoria;
    if (k->forza > 1) {
        char* t = v->testo_info(0, 20);
        t[0] = 'R';
        t[1] = static_cast<char>('0' + k->livello);
        t[2] = '\0';
    }
    if (flag & flag_pilota::attesa_traiettoria) {
        // Time spent waiting must not count towards the pit stop.
        if (tempo_box > 0)
            tempo_box = 0;
        tieni(v);
        return;
    }

    const int N = k->numero_staccate;
    const int32_t* S = k->sezione_staccata;
    const float* C = k->curvatura_staccata;
    // D and A point into the shared info and are written below: what this driver learns is kept
    // there and not in the driver.
    float* D = k->distanza_staccata;
    float* A = k->accelerazione_staccata;
    const float L = circuito->lunghezza_totale;
    const tracciamento_pista_dy& tr = v->tracciamento;
    const codice_posizione codice = static_cast<codice_posizione>(tr.codice_pista);
    const int s = avvolgi(static_cast<int>(segmento_di(codice)), n);
    const uint32_t zona = zona_di(codice);
    const float f = tr.frazione_pista;
    const float d = tr.distanza_pista;
    // Negative while the car runs forward. Comparisons such as u < p.vel_minima and sums such as
    // target + u depend on that sign; au is the plain speed.
    const float u = velocita_longitudinale();
    const float au = std::fabs(u);
    // Braking distances scale with massa / massa_vuota. Without an empty mass the ratio becomes 1
    // instead of dividing by zero.
    const float massa = v->massa, massa_vuota = v->massa_a_vuoto.valore > 0.0f ? v->massa_a_vuoto.valore : v->massa;
    const auto curva = [&](int j) { return velocita_curva_ia(v, A[j], C[j]); };
    const auto distanza_punto = [&](int j) { return circuito->segmenti[avvolgi(S[j], circuito->num_segmenti)].distanza_inizio; };
    const auto fattore = [&](float y) { return v->calcola_fattore_carico_aero(y); };
    // Judging the grip of point j after its corner.
    const auto giudica = [&](int j) {
        // The inverse of velocita_curva_ia: speed over load factor, squared, times curvature is
        // the acceleration a corner needs.
        const float c = std::max(std::fabs(C[j]), curvatura_minima);
        if (flag & flag_pilota::sbandata) {
            // After a slide the value drops by one step, but not once it is below what a 20 km/h
            // passage needs, so repeated slides cannot bring the corner to a standstill.
            const float y = 20.0f * kmh;
            const float q = y / fattore(y);
            if (A[j] > q * q * c)
                A[j] -= p.riduz_velocita;
        } else {
            // Without a slide it rises only while it is below what the present speed plus 5 km/h
            // needs. The learned corner speed can't run far ahead of what the car has really
            // driven.
            const float y = au + 5.0f * kmh;
            const float q = y / fattore(y);
            if (A[j] < q * q * c)
                A[j] += p.riduz_velocita;
        }
    };

    // 3.
    if (staccata_corrente >= N || staccata_corrente < 0) {
        // The number of points can change with the search, so an index out of range restarts from
        // the last point with no target and no braking under observation.
        velocita_obiettivo = velocita_nessuna;
        staccata_corrente = N - 1;
        flag &= ~flag_pilota::frenata;
    }
    if (staccata_frenata >= N || staccata_frenata < 0)
        staccata_frenata = 0;

    // 4. Slide filter.
    {
        // Exponential average where a is the weight of the new sample. Positive values are read as
        // a slide further down.
        const float a = p.filtro_sbandata;
        const float x = v->dati_guida_ia.parola[IA_RISULTATO_ECCESSO];
        sbandata_filtrata = (1.0f - a) * sbandata_filtrata + a * x;
        // When the raw value turns negative the slide is over at once; waiting for the average to
        // decay would blame the slide on the next corner.
        if (x < 0.0f && sbandata_filtrata > 0.0f)
            sbandata_filtrata = -g_passo;
    }

    // 5. Top gear: lengthened while the engine runs past its limit in it.
    if (v->cambi.numero > 0) {
        // Off the line by more than 1 m, in the CORPO_IN_SCIA state or without CORPO_SOLO_RUOTE,
        // the engine speed says nothing about the right gearing, and the lap is not counted as
        // learned.
        if (!(v->flag & CORPO_SOLO_RUOTE) || (v->flag & CORPO_IN_SCIA) || std::fabs(spostamento) > 1.0f) {
            flag |= flag_pilota::giro_non_valido;
            giri_motore_filtrati = 0.0f;
        } else {
            scatola_cambio_dy* c = v->cambio(0);
            if (c->marcia_inserita == c->numero_marce.valore - 1 && u < p.vel_minima) {
                // With a weight of 0.005 per step the average follows in about 200 steps, or 0.4
                // s, so a short peak does not change the gearing.
                giri_motore_filtrati = 0.995f * giri_motore_filtrati + 0.005f * c->velocita_rotazione;
                if (giri_motore_filtrati > p.giri_motore_max) {
                    flag |= flag_pilota::giro_non_valido;
                    giri_motore_filtrati = 0.0f;
                    // An argument of -1 reads the ratio; the outer call sets it 0.5% higher. The
                    // average was reset first, so it must build up again before another change.
                    c->rapporto_totale(c->rapporto_totale(-1.0f) * 1.005f);
                    c->applica_setup();
                }
            } else {
                giri_motore_filtrati = 0.0f;
            }
        }
    }

    // 6. Lap end.
    if (giri_visti != gara.giri_passati) {
        giri_visti = gara.giri_passati;
        const bool serbatoio = v->serbatoi.numero > 0;
        if (k->giri_effettuati < p.giri_ricerca) {
            if (serbatoio) {
                const float x = v->serbatoio(0)->carburante();
                // A lap with refuelling ends with more fuel than it began and gives no sample. The
                // weight is about 1/64: 2.5 learned and 3.14 burned give 2.51.
                if (x < carburante_inizio_giro)
                    k->consumo_giro = 0.0156f * (carburante_inizio_giro - x) + 0.9844f * k->consumo_giro;
            }
            const float m = usura_massima(v);
            if (m > usura_inizio_giro)
                k->usura_giro = 0.0156f * (m - usura_inizio_giro) + 0.9844f * k->usura_giro;
            if (v->cambi.numero > 0)
                k->rapporto_massimo = 0.0156f * v->cambio(0)->rapporto_totale(-1.0f) + 0.9844f * k->rapporto_massimo;
            // Race and qualifying laps still refine the averages above, but only valid practice
            // laps move the learning phase towards its end.
            if ((regole & regole_sessione::tipo) == regole_sessione::prove && !(flag & flag_pilota::giro_non_valido))
                ++k->giri_effettuati;
        }
        const int32_t stint = std::max(giri_stint, 1);
        const int32_t sessione = std::max(giri_sessione, 1);
        if (serbatoio) {
            serbatoio_dy* t = v->serbatoio(0);
            const int32_t q = (regole & regole_sessione::rifornimento) ? stint : sessione;
            // Fuel is set each lap to what the rest of the stint needs, up or down. With a stint
            // of 10, lap 23 and 2.5 a lap, 7 laps remain and the target is 7 * 2.5 + 1 = 18.5.
            const float obiettivo = static_cast<float>(q - giri_visti % q) * k->consumo_giro + 1.0f;
            t->rifornisci(obiettivo - t->carburante());
        }
        const int32_t q = (regole & regole_sessione::cambio_gomme) ? stint : sessione;
        v->limita_usura_gomme(static_cast<float>(giri_visti % q) * k->usura_giro);
        // Taken after the fuel and wear corrections, so that the next lap's consumption is
        // measured without them.
        carburante_inizio_giro = serbatoio ? v->serbatoio(0)->carburante() : 0.0f;
        usura_inizio_giro = usura_massima(v);
        // Raised at the start of the stint's last lap, so with a stint of 10 after laps 9, 19 and
        // so on; the car comes in at the end of that lap.
        if (giri_visti % stint == stint - 1)
            flag |= flag_pilota::sosta_richiesta;
        abilita = calcola_abilita();
        if ((regole & regole_sessione::tipo) == regole_sessione::qualifica)
            v->azzera_degrado_gomme();
        // Cleared only now, since the learning above had to read it for the lap just finished.
        flag &= ~flag_pilota::giro_non_valido;
    }

    // 7. Braking points.
    {
        // Points are stored against the driving direction, so the next one has the lower index.
        // With S = {900, 500, 200}, a car at 510 moves from index 1 to 0.
        int i = staccata_corrente;
        if (s < S[i]) {
            // A nearer point is still ahead, as after crossing the start of the lap or when the
            // car was moved back. One index per step is enough to catch up.
            if (i < N - 1 && s < S[i + 1]) {
                ++i;
                flag &= ~flag_pilota::frenata;
                velocita_controllo = au + 2.0f * kmh;
            }
        } else {
            const int pp = (i - 1 + N) % N;
            // Either the next point is still ahead, or the list wraps: at 905 index 0 moves to 2,
            // the point at 200 of the next lap. After that, S[2] > S[1] is false and the index
            // waits for the new lap.
            if (S[pp] > s || S[i] > S[pp]) {
                // Point i is behind the car.
                if (flag & (flag_pilota::affiancato | flag_pilota::errore | flag_pilota::prudenza)) {
                    flag &= ~(flag_pilota::frenata | flag_pilota::errore);
                } else if (flag & flag_pilota::frenata) {
                    // D is the braking distance per unit of squared speed. Arriving late or too
                    // fast lengthens it by the share r, otherwise it shrinks by the same share,
                    // down to a floor.
                    const float r = p.riduz_staccata;
                    if ((flag & flag_pilota::frenata_tardiva) || au > velocita_obiettivo)
                        D[i] += r * D[i];
                    else if (D[i] > p.f_dist_base * r)
                        D[i] -= r * D[i];
                    // A corner entered too fast says nothing about its grip, so its observation
                    // ends here.
                    if (au > velocita_obiettivo)
                        flag &= ~flag_pilota::frenata;
                }
                i = pp;
                velocita_controllo = au + 2.0f * kmh;
                // No corner speed above what still slows to the next one in time.
                const int q = (pp - 1 + N) % N;
                float e = distanza_punto(q) - distanza_punto(pp);
                if (e < 0.0f)
                    e += L;
                const float vq = curva(q);
                // The braking formula solved for the entry speed, with 2 m in hand. With equal
                // masses, 52 m between the points, 90 km/h at the next one and D = 3189, the limit
                // is sqrt(0.0025 + 50 / 3189) = 0.135, about 243 km/h.
                const float vmax = std::fmin(
                    velocita_nessuna, std::sqrt(std::max(vq * vq + massa_vuota * (e - 2.0f) / (massa * D[q]), 0.0f)));
                if (curva(pp) > vmax) {
                    // The limit is stored by lowering the point's acceleration, so later calls of
                    // curva(pp) return it directly.
                    const float x = vmax / fattore(vmax);
                    A[pp] = x * x * std::max(std::fabs(C[pp]), curvatura_minima);
                }
                // Drawn once for each point passed. A parametri[4] of 0.98 lets 199 of 10000
                // draws, about 2%, end in a mistake.
                if (static_cast<float>(numero_casuale() % 10000) > parametri[4] * 10000.0f)
                    flag |= flag_pilota::errore;
                float degrado = 0.0f;
                for (int w = 0; w < v->ruote.numero; ++w)
                    degrado += v->ruota(w)->degrado();
                if (v->ruote.numero > 0)
                    degrado /= static_cast<float>(v->ruote.numero);
                // Grip follows the driver's skill, reduced by the mean tyre degradation; it is
                // refreshed at each new point, not in every step.
                v->dati_guida_ia.parola[IA_ADERENZA_LATERALE] = abilita * (1.0f - degrado);
            }
        }
        staccata_corrente = i;
    }
    const int i = staccata_corrente;
    // velocita_controllo works as a lock: it is set to velocita_nessuna when braking begins and
    // gets a real value once the point is passed. Until then the corner's target stays, even if
    // the car is already slower.
    if (au < velocita_obiettivo && velocita_controllo < velocita_nessuna)
        velocita_obiettivo = velocita_nessuna;
    const float vi = curva(i);
    float delta = distanza_punto(i) - d;
    if (delta < 0.0f)
        delta += L;
    delta -= 2.0f;
    if (flag & flag_pilota::errore) {
        // The distance is stretched or shortened to shift the braking moment: a mistake brakes
        // late, a car alongside makes it 5% earlier, caution 30% earlier. These cases are not used
        // for learning.
        delta *= 1.1f;
        if (sbandata_filtrata > 0.0f)
            v->flag &= ~CORPO_SOLO_RUOTE;
    } else if (flag & flag_pilota::affiancato) {
        delta *= 0.95f;
    } else if (flag & flag_pilota::prudenza) {
        delta *= 0.7f;
    } else if (flag & flag_pilota::frenata) {
        if (au <= velocita_obiettivo) {
            if (sbandata_filtrata > 0.0f)
                flag |= flag_pilota::sbandata;
            // The car is accelerating out again, 2 km/h above its speed when the point was passed,
            // so the corner is over and can be judged. Late braking without a slide is left out,
            // as it tells nothing about grip.
            if (au > velocita_controllo) {
                if (!((flag & flag_pilota::frenata_tardiva) && !(flag & flag_pilota::sbandata)))
                    giudica(staccata_frenata);
                flag &= ~flag_pilota::frenata;
            }
        } else {
            // velocita_intermedia is reached once a quarter of the speed to lose is gone: 250 km/h
            // when braking from 300 to 100. A slide below it inside the braking zone counts as
            // braking too late.
            if (sbandata_filtrata > 0.0f && (k->marcatori[static_cast<size_t>(s)] & info_circuito_ia::marcatore_zona_frenata) &&
                au < velocita_intermedia)
                flag |= flag_pilota::frenata_tardiva;
            if (delta < 0.0f)
                flag |= flag_pilota::frenata_tardiva;
        }
    }
    {
        // Distance needed to slow from the present speed to the corner speed, longer with a
        // heavier car and 0 if the car is already slow enough.
        const float b = std::max(0.0f, (u * u - vi * vi) * D[i] * massa / massa_vuota);
        // The 5 km/h margin keeps the same point from starting its braking again in each step,
        // since the target already equals its speed.
        if (delta < b && vi < velocita_obiettivo - 5.0f * kmh) {
            if ((flag & flag_pilota::frenata) && !((flag & flag_pilota::frenata_tardiva) && !(flag & flag_pilota::sbandata)))
                giudica(staccata_frenata);
            velocita_controllo = velocita_nessuna;
            velocita_obiettivo = vi;
            // Remembered separately because staccata_corrente moves on at the corner, while the
            // grip is judged only after it.
            staccata_frenata = i;
            flag &= ~(flag_pilota::frenata | flag_pilota::sbandata | flag_pilota::frenata_tardiva);
            velocita_intermedia = vi + 0.75f * (au - vi);
            // Braking is observed for learning only on the line, within 1 m, and without caution.
            if (std::fabs(spostamento) < 1.0f && !(flag & flag_pilota::prudenza))
                flag |= flag_pilota::frenata;
            if (vi < au)
                flag &= ~flag_pilota::prudenza;
        }
    }

    // 8.
    diagnostica[0] = static_cast<float>(staccata_corrente);
    diagnostica[1] = static_cast<float>(s);
    diagnostica[2] = (flag & flag_pilota::frenata) ? 1.0f : 0.0f;
    diagnostica[3] = (flag & flag_pilota::prudenza) ? 1.0f : 0.0f;

    // 9. The start: hold until the lights go out, then a reaction time.
    if (circuito->stato & luci_partenza) {
        // The grid place is taken as a displacement from the line, so the car starts straight
        // ahead from where it stands.
        spostamento = tr.laterale_pista - k->offset[static_cast<size_t>(s)];
        fattore_traffico = p.succ_mult_precauz;
        // The part above 4001 is the reaction time. A draw of 100 at posizione 5 gives 4221, which
        // at 2 per step takes 110 steps, or 0.22 s, to fall to 4001.
        if (conto_partenza <= 0)
            conto_partenza = 4001 + numero_casuale() % 300 + 24 * gara.posizione;
        flag &= ~flag_pilota::frenata;
        tieni(v);
        return;
    }
    if (conto_partenza > 0) {
        conto_partenza -= 2;
        if (conto_partenza > 4001) {
            flag &= ~flag_pilota::frenata;
            tieni(v);
            return;
        }
        // After the reaction the value stays at 2 or more as a sign of the start phase, and goes
        // to -2 when the first braking point gets closer than twice max_dist_cambio_tra.
        conto_partenza = delta >= 2.0f * p.max_dist_cambio_tra ? std::max(conto_partenza, 2) : -2;
        // The target keeps its place across the track while the line moves under it.
        const float o0 = linea(k->offset, s, f, n);
        // Looks one step of travel ahead and moves the displacement by the change of the line's
        // offset there: if the offset falls from 2.0 to 1.9, the displacement grows by 0.1 and the
        // absolute position stays.
        float r = au;
        int j = s;
        float g = f + r / std::max(k->distanza[static_cast<size_t>(s)], 0.01f);
        if (g > 1.0f) {
            r -= k->distanza[static_cast<size_t>(s)] * (1.0f - f);
            j = avvolgi(s + 1, n);
            for (int giri_ricerca = 0; r > k->distanza[static_cast<size_t>(j)] && giri_ricerca < n; ++giri_ricerca) {
                r -= k->distanza[static_cast<size_t>(j)];
                j = avvolgi(j + 1, n);
            }
            g = r / std::max(k->distanza[static_cast<size_t>(j)], 0.01f);
        }
        spostamento += o0 - linea(k->offset, j, g, n);
    }

    // 10. Stuck or overturned.
    if (tempo_fermo > 16000) {
        flag = (flag | flag_pilota::sospeso) & ~flag_pilota::attesa_griglia;
        return;
    }
    // Element [1][1] is the upward part of the car's own vertical axis; below 0.5 the car leans
    // more than 60 degrees.
    if (v->cinematica->matrice_mondo[1][1] < 0.5f) {
        v->flag &= ~CORPO_SOLO_RUOTE;
        flag &= ~flag_pilota::frenata;
        if (au < kmh)
            v->flag &= ~CORPO_GIOCO;
        tieni(v);
        return;
    }

    // 11. Pedal cap.
    float c = 1.0f;
    // A cap below 0 forces braking whatever the target is: gentle while the car is faster than
    // vel_minima, half brake once it is slower.
    if (v->riepilogo_danni & p.danni_ritiro) {
        flag &= ~flag_pilota::frenata;
        c = u <= p.vel_minima ? -0.11f : -0.5f;
        if (au < kmh)
            v->flag &= ~CORPO_GIOCO;
    }
    if (gara.stato & stato_gara::bandiera_blu) {
        if (k->distanza_incrocio[static_cast<size_t>(s)] > p.max_dist_cambio_tra && c > 0.6f) {
            flag |= flag_pilota::prudenza;
            c = 0.6f;
        }
        flag &= ~flag_pilota::frenata;
    }
    if ((gara.stato & (stato_gara::bandiera_rossa | stato_gara::bandiera_scacchi)) || (v->riepilogo_danni & p.danni_rientro_box)) {
        c = std::min(c, 0.6f);
        // So long a stop time keeps the test against tempo_box from sending the car out again.
        tempo_sosta = 36000000;
        flag = (flag & ~flag_pilota::frenata) | flag_pilota::sosta_richiesta | flag_pilota::prudenza;
    }

    // 12. Look-ahead point.
    int sL = s;
    float gL;
    {
        // The distance to the steering point grows with speed. With 12 m, sections of 5 m and the
        // car at 0.4, 3 m are left here, 5 are used by the next section and 4 remain: section s +
        // 2 at 0.8.
        const float lambda = 2.0f * (std::fabs(p.anticipo_vel_tra * u) + p.anticipo_base_tra);
        const float ds = std::max(k->distanza[static_cast<size_t>(s)], 0.01f);
        gL = f + lambda / ds;
        if (gL > 1.0f) {
            float r = lambda - ds * (1.0f - f);
            sL = avvolgi(s + 1, n);
            for (int volte = 0; r > k->distanza[static_cast<size_t>(sL)] && volte < n; ++volte) {
                r -= k->distanza[static_cast<size_t>(sL)];
                sL = avvolgi(sL + 1, n);
            }
            gL = r / std::max(k->distanza[static_cast<size_t>(sL)], 0.01f);
        }
    }
    const size_t iL = static_cast<size_t>(sL);
    const float oL = linea(k->offset, sL, gL, n);

    // 13. Lateral target.
    float h = p.vel_spostamento;
    float sigma;
    {
        const bool finestra = d > k->inizio_lato_box && d < circuito->distanza_ingresso_box;
        const bool zona_box = zona == zona_corsia_box || zona == zona_area_box;
        const auto avvicinamento = [&]() {
            // One extra km/h for each metre left before the pit area: 50 m ahead the car may still
            // run 50 km/h over the limit.
            const float resto = circuito->distanza_area_box - d;
            if (resto > 0.0f)
                velocita_obiettivo = std::min(velocita_obiettivo, limite_velocita + resto / 1800.0f);
        };
        bool corsia = false;
        if (finestra) {
            if (flag & flag_pilota::sosta_richiesta) {
                flag |= flag_pilota::in_corsia_box;
                avvicinamento();
                corsia = true;
            } else {
                // Without a request the car follows the pit line here only if it was already on
                // it.
                corsia = (flag & flag_pilota::in_corsia_box) != 0;
            }
        } else if (zona_box) {
            flag |= flag_pilota::in_corsia_box;
            if (flag & flag_pilota::sosta_richiesta)
                avvicinamento();
            corsia = true;
        } else {
            if (flag & flag_pilota::in_corsia_box) {
                velocita_obiettivo = velocita_nessuna;
                flag &= ~flag_pilota::in_corsia_box;
            }
            if (flag & flag_pilota::sosta_richiesta)
                avvicinamento();
        }
        if (corsia) {
            // Starts again from no target, so the minimums below decide alone and an old corner
            // target does not hold the car back.
            velocita_obiettivo = velocita_nessuna;
            const int ns = circuito->num_segmenti;
            // The tightest pit-line radius from here to the look-ahead segment: a single point there would
            // let the car speed up inside a corner as soon as that point reaches the corner's exit.
            const int avanti = std::min(static_cast<int>(au * p.anticipo_curv_box), ns - 1);
            float raggio = std::numeric_limits<float>::max();
            for (int j = 0; j <= avanti; ++j) {
                const int s2 = avvolgi(s + j, ns);
                const float R0 = circuito->segmenti[s2].raggio;
                // The sign of the radius tells the side of the bend, so the lane's lateral
                // position widens or tightens it: R0 = -60 with 4 gives 56. Never less than 5 m.
                const float c0 =
                    R0 + circuito->laterale_corsia_box(crea_codice_posizione(zona, static_cast<uint32_t>(s2)), 0.0f);
                raggio = std::min(raggio, R0 > 0.0f ? std::max(5.0f, c0) : std::max(5.0f, -c0));
            }
            // With fatt_curv_box at 1, a 50 m radius gives 0.0443 m per step, about 80 km/h.
            velocita_obiettivo = std::min(velocita_obiettivo, std::sqrt(raggio * p.fatt_curv_box * g_passo));
            avvicinamento();
            if ((circuito->segmenti[avvolgi(s, ns)].flag & flag_segmento_box_presente) && zona_box)
                velocita_obiettivo = std::min(velocita_obiettivo, limite_velocita);
            const codice_posizione cL = static_cast<codice_posizione>(sL);
            float y = circuito->laterale_corsia_box(cL, gL);
            flag = (flag & ~flag_pilota::frenata) | flag_pilota::prudenza;
            if (flag & flag_pilota::sosta_richiesta) {
                float b0 = 0.0f, b1 = 0.0f;
                // box + 1 lies before this car's own box, so the car turns in only 1 m after
                // passing it and does not cut across the neighbour. If there is none, a place 1000
                // m back lets it turn in at once.
                if (distanza_sosta_box(*circuito, numero, b0)) {
                    if (!distanza_sosta_box(*circuito, numero + 1, b1))
                        b1 = b0 - 1000.0f;
                    if (d > b1 + 1.0f)
                        y = circuito->laterale_box(cL, gL);
                    // 2 km/h for each metre to go, but at least 15 km/h so the car does not crawl.
                    // Past the point the value is negative, which the pedal law turns into full
                    // brake.
                    float vb = (b0 - d) * 0.0011111111f;
                    if (vb > 0.0f)
                        vb = std::max(vb, 0.008333334f);
                    velocita_obiettivo = std::min(velocita_obiettivo, vb);
                    if (flag & flag_pilota::in_box) {
                        if (tempo_sosta - tempo_box > 5000)
                            v->flag &= ~CORPO_GIOCO;
                        if (tempo_sosta < tempo_box)
                            flag &= ~flag_pilota::sosta_richiesta;
                    } else if (vb < 0.0f) {
                        // The box was passed without stopping in it, so the request ends and the
                        // car drives on.
                        flag &= ~flag_pilota::sosta_richiesta;
                    }
                } else {
                    // No box of its own on this circuit: the stop is given up.
                    flag &= ~flag_pilota::sosta_richiesta;
                }
            }
            h = p.vel_spostamento * 0.5f;
            sigma = y - oL;
        } else {
            float t = spostamento + oL;
            // At low speed or during the start the wide corridor applies. If the target still lies
            // outside after one push, the start adds a further, smaller one.
            if (u > p.vel_minima || conto_partenza > 0) {
                if (t > k->corridoio_max[iL]) {
                    t -= h;
                    h *= 0.5f;
                    if (t > k->corridoio_max[iL] && conto_partenza > 0)
                        t -= h * 0.5f;
                }
                if (t < k->corridoio_min[iL]) {
                    t += h;
                    h *= 0.5f;
                    if (t < k->corridoio_min[iL] && conto_partenza > 0)
                        t += h * 0.5f;
                }
            } else {
                // At racing speed only a displacement towards that side is corrected, never the
                // line itself. If one push is not enough the throttle is lifted as well.
                if (spostamento > 0.0f && t > k->banda_max[iL]) {
                    t -= h;
                    h *= 0.5f;
                    if (t > k->banda_max[iL] && c > 0.0f) {
                        c = 0.0f;
                        t -= h * 0.5f;
                    }
                }
                if (spostamento < 0.0f && t < k->banda_min[iL]) {
                    t += h;
                    h *= 0.5f;
                    if (t < k->banda_min[iL] && c > 0.0f) {
                        c = 0.0f;
                        t += h * 0.5f;
                    }
                }
            }
            sigma = t - oL;
        }
    }

    // 14. Traffic.
    flag &= ~flag_pilota::affiancato;
    {
        const auto conta = [&](const corpo_rigido_dy* o) {
            return std::fabs(o->tracciamento.laterale_pista - tr.laterale_pista) < p.dist_oggetto_ignorabile &&
                   o->massa > p.max_massa_ignorabile && !o->congelato();
        };
        // Where this car would pass the other one: its line at the other's place plus the target
        // displacement, less the other's position. The sign tells the side, the size the
        // clearance.
        const auto scarto = [&](const corpo_rigido_dy* o) {
            const int so = avvolgi(static_cast<int>(segmento_di(static_cast<codice_posizione>(o->tracciamento.codice_pista))), n);
            return linea(k->offset, so, o->tracciamento.frazione_pista, n) + sigma - o->tracciamento.laterale_pista;
        };
        const float incrocio = k->distanza_incrocio[static_cast<size_t>(s)];
        const auto frena_dietro = [&](float varco) {
            // The cap falls by 1 for each 0.2 m missing: at the minimum gap it is 1, at 0.2 m less
            // it is 0, at 0.4 m less it is -1.
            c = std::max(-1.2f, std::min(c, (varco - p.min_dist_oggetto_prec) / 0.2f + 1.0f));
        };

        // Behind.
        float Dt = 0.0f;
        for (corpo_rigido_dy* o = static_cast<corpo_rigido_dy*>(v->successivo); o != v;
             o = static_cast<corpo_rigido_dy*>(o->successivo)) {
            // The cars form a ring, and distacco is a car's gap to the one ahead of it; adding
            // them up gives the distance to each car behind.
            Dt += o->tracciamento.distacco;
            if (!(Dt < p.min_dist_oggetto_prec))
                break;
            if (!conta(o))
                continue;
            const float e = scarto(o);
            if (std::fabs(e) > 1.0f && -o->velocita_avanti() < u)
                flag |= flag_pilota::affiancato;
            flag &= ~flag_pilota::frenata;
            if (std::fabs(e) < p.max_dist_oggetto_lato) {
                if (e > 0.5f)
                    sigma += h;
                else if (e < 0.5f)
                    sigma -= h;
            }
            h *= 0.5f;
            // Only the nearest car that counts is considered behind.
            break;
        }

        // Ahead.
        const float* Z = v->cinematica->matrice_mondo[2];
        float Da = tr.distacco;
        for (corpo_rigido_dy* o = static_cast<corpo_rigido_dy*>(v->precedente);
             o != v && Da < u * fattore_traffico + p.min_dist_oggetto_succ; o = static_cast<corpo_rigido_dy*>(o->precedente)) {
            if (conta(o)) {
                const float uo = -o->velocita_avanti();
                // The gap that will be lost to a slower car ahead; the factor sets how early the
                // driver reacts.
                float m = (u - uo) * fattore_traffico;
                if (incrocio < p.max_dist_cambio_tra)
                    m += 1.0f;
                m = std::max(m, 0.0f);
                if (Da < 20.0f) {
                    const double* a = v->posizione;
                    const double* b = o->posizione;
                    // Below 20 m the gap along the track is replaced by the real distance along
                    // the car's axis. The minus sign is there because forward is -Z. Gaps of cars
                    // further on are added to this value.
                    Da = -static_cast<float>((b[0] - a[0]) * Z[0] + (b[1] - a[1]) * Z[1] + (b[2] - a[2]) * Z[2]);
                }
                const float varco = Da - m;
                if (varco < p.min_dist_oggetto_succ) {
                    const float e = scarto(o);
                    if (std::fabs(e) < p.max_dist_oggetto_lato) {
                        flag &= ~flag_pilota::frenata;
                        if (Da <= p.min_dist_oggetto_prec) {
                            sigma += e > 0.0f ? h : -h;
                            // Already level with the other car: it moves aside, and brakes only if
                            // the sideways clearance is too small as well.
                            if (std::fabs(e) < p.min_dist_oggetto_lato)
                                frena_dietro(varco);
                        } else {
                            // Passing is tried if the other car runs at less than half this car's
                            // speed or is slower than vel_minima, if there is clearance already,
                            // or if the crossing point is far; otherwise the car just lifts.
                            if (2.0f * uo > u || uo > p.vel_minima || std::fabs(e) > 0.9f || incrocio > p.max_dist_cambio_tra) {
                                const int so = avvolgi(
                                    static_cast<int>(segmento_di(static_cast<codice_posizione>(o->tracciamento.codice_pista))), n);
                                const float lo = o->tracciamento.laterale_pista;
                                // Goes to the side with more room: in a corridor from -4 to 4 with
                                // the other car at 1, there are 5 m below and 3 above, so the
                                // target moves down.
                                if (lo - k->corridoio_min[static_cast<size_t>(so)] > k->corridoio_max[static_cast<size_t>(so)] - lo)
                                    sigma -= h;
                                else
                                    sigma += h;
                            } else {
                                c = std::min(c, 0.0f);
                            }
                            if (varco < p.min_dist_oggetto_prec)
                                frena_dietro(varco);
                        }
                    }
                    h *= 0.5f;
                }
            }
            Da += o->tracciamento.distacco;
        }
    }

    // 15. Boosts.
    {
        const float presa = v->dati_guida_ia.parola[IA_RISULTATO_FRENATA];
        float a = v->comandi.canale[CANALE_SPINTA_AERO].valore;
        // Switching on needs more grip than grip_min_uso_boost, staying on needs 1, so the boost
        // doesn't flicker around a single threshold.
        if (a > 0.5f)
            a = presa >= 1.0f ? a : 0.0f;
        else if (presa > p.grip_min_uso_boost)
            a = 1.0f;
        if (gara.stato & stato_gara::no_aero_boost)
            a = 0.0f;
        scrivi_canale(v, CANALE_SPINTA_AERO, a);
        if (v->kers.numero > 0) {
            kers_dy* e = v->unita_kers(0);
            const float E = e->carica;
            bool eroga = false;
            if (E > p.riserva_boost_sorp) {
                const bool candidato =
                    std::fabs(sigma) > 0.5f ||
                    (E > p.riserva_boost_base && (E > 1.0f - delta / p.min_dist_uso_boost || E > p.liv_max_uso_boost));
                eroga = candidato && presa >= (e->erogazione_richiesta() ? 1.0f : p.grip_min_uso_boost);
            }
            e->imposta_erogazione(eroga);
        }
    }

    // 16. Back towards the line when nothing pushed the target aside.
    if (h > 0.99f * p.vel_spostamento && conto_partenza < 3) {
        // The limit at 0 stops the return exactly on the line instead of swinging past it.
        if (sigma > 0.0f)
            sigma = std::max(0.0f, sigma - h * 0.5f);
        else if (sigma < 0.0f)
            sigma = std::min(0.0f, sigma + h * 0.5f);
    }
    // Kept for the next step, where it is the starting point of the target and decides whether
    // laps and braking count for learning.
    spostamento = sigma;

    // 17. Steering.
    {
        const float y = sigma + oL;
        const codice_posizione cL = static_cast<codice_posizione>(sL);
        float P[3];
        if (zona == zona_corsia_box)
            circuito->punto_locale(cL, P, y, circuito->longitudinale_corsia_box(cL, gL), gL);
        else if (zona == zona_area_box)
            circuito->punto_locale(cL, P, y, circuito->longitudinale_box(cL, gL), gL);
        else
            circuito->punto_laterale(cL, P, y, gL);
        const float* Z = v->cinematica->matrice_mondo[2];
        const float x = static_cast<float>(v->posizione[0]), z = static_cast<float>(v->posizione[2]);
        // Both angles are taken from reversed directions, towards the back, so their difference is
        // the heading error and 0 means straight at the point.
        float eps = std::atan2(-(P[0] - x), -(P[2] - z)) - std::atan2(Z[0], Z[2]);
        // The difference of two atan2 results stays within one turn either way, so a single
        // correction brings it back to half a turn.
        if (eps > 3.141593f)
            eps -= 6.283186f;
        else if (eps < -3.141593f)
            eps += 6.283186f;
        // Takes out a share that grows with curvature and squared speed, read at the look-ahead
        // point.
        eps -= linea(k->curvatura, sL, gL, n) * p.sterzo_vel_imbard * u * u;
        scatola_sterzo_dy* sterzo = v->sterzi.numero > 0 ? v->sterzo(0) : nullptr;
        if (u <= 0.0f) {
            // The simpler contact state returns only when the car points roughly along the line,
            // is not sliding and hardly moves up or down.
            if (!(v->flag & CORPO_SOLO_RUOTE) && std::fabs(eps) < 0.5f &&
                v->dati_guida_ia.parola[IA_RISULTATO_ECCESSO] < 0.0f && std::fabs(v->cinematica->vel_lineare_mondo[1]) < kmh)
                v->flag |= CORPO_SOLO_RUOTE;
            if (sterzo != nullptr)
                sterzo->imposta_angolo_ruote(eps);
        } else {
            // Rolling backwards the wheels return to the centre by 1% per step.
            if (sterzo != nullptr)
                sterzo->imposta_angolo_ruote(sterzo->calcola_angolo_ruote() * 0.99f);
            if (u > 0.5f * kmh) {
                v->flag &= ~CORPO_SOLO_RUOTE;
                // The brake builds on its last value, 0.01 + 0.99 * brake, and reaches about 63%
                // after 100 steps, or 0.2 s.
                c = -0.01f - 0.99f * v->comandi.canale[CANALE_FRENO].valore;
            }
        }
        const float* w = v->cinematica->vel_lineare_mondo;
        // Wheels cannot turn a car that stands almost still, so the body is rotated a little
        // towards the target in each step.
        if (w[0] * w[0] + w[1] * w[1] + w[2] * w[2] < velocita_minima_2 && std::fabs(eps) > kmh)
            v->applica_rotazione(eps > 0.0f ? 0.00027777778f : -0.00027777778f, 0.0f, 1.0f, 0.0f);
    }

    // 18. Pedals.
    {
        float T = velocita_obiettivo;
        // Off the track the target is at most the minimum speed, with the sign changed because
        // vel_minima follows the sign of u.
        if (zona == zona_fuori_pista)
            T = std::min(T, -p.vel_minima);
        // The cap comes last, so it also wins over full brake: a cap below 0 always brakes.
        const float P = std::min(std::max(legge_pedale_ia(T, u), -1.0f), c);
        if (P > 0.0f) {
            scrivi_canale(v, CANALE_ACCELERATORE, P);
            scrivi_canale(v, CANALE_FRENO, 0.0f);
        } else {
            scrivi_canale(v, CANALE_ACCELERATORE, 0.0f);
            scrivi_canale(v, CANALE_FRENO, -P);
        }
        // Overrules the boost choice made above, which did not yet know the pedal.
        if (P < 0.9f) {
            if (v->kers.numero > 0)
                v->unita_kers(0)->imposta_erogazione(false);
            scrivi_canale(v, CANALE_SPINTA_AERO, 0.0f);
        }
    }

    // 19. Headway: from cautious at the start to the usual over about a lap.
    if (L > 0.0f) {
        // w is the share of the lap covered in this step. The weights add up so that after one lap
        // about 37% of the starting difference is left.
        const float w = au / L;
        fattore_traffico = fattore_traffico * (1.0f - w) + p.succ_mult_fact * w;
    }
}
