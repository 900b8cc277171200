// Fuel tank, power unit and combustion engine.
#include <cmath>
#include <cstdio>

#include "MeccanicaTrasmissioneDYX.h"
#include "QUV3base.h"
#include "UtilitaMeccanicaDYX.h"

using namespace meccanica_dy;

namespace {

// Longest torque table an engine file may state.
constexpr int32_t MAX_PUNTI_COPPIA = 4096;

}  // namespace

// ---------------------------------------------------------------------------------------------
// serbatoio_dy

serbatoio_dy::serbatoio_dy(const char* nome, const float cdm_base[3], float x, float y, float z)
    : massa_aggiuntiva_dy(nome), massa_carburante(0.0), carburante_salvato(0.0)
{
    file f(percorso_componente(nome), file_lettura_binaria);
    RICHIEDI_INTESTAZIONE_DYX(f, "SERBATOIO", "1.0", "File serbatoio non compatibile DYXM");
    lettore_dyx l(f);
    leggi_regolazione(l, dimensioni, "DIMENSIONI", 1.0f);
    // The recorded fuel level is a share of the maximum.
    if (!(dimensioni.massimo > 0.0f))
        ERRORE_DY("DIMENSIONI del serbatoio non valide");
    massa_carburante = meta(dimensioni);
    posizione[0] = x;
    posizione[1] = y;
    posizione[2] = z;
    // Offsets from the base centre of mass. The squared distances from the three axes are fixed
    // here, so aggiungi_inerzia has just to multiply by the fuel mass. Offsets of 1, 2 and 3 give
    // 13, 10 and 5.
    float dx = x - cdm_base[0], dy = y - cdm_base[1], dz = z - cdm_base[2];
    distanze_quadre[0] = dy * dy + dz * dz;
    distanze_quadre[1] = dz * dz + dx * dx;
    distanze_quadre[2] = dx * dx + dy * dy;
}

// Returns true once the tank is full and drops the excess: 45 plus 10 in a tank of 50 leaves 50.
bool serbatoio_dy::rifornisci(float quantita)
{
    massa_carburante += quantita;
    if (massa_carburante >= dimensioni.valore) {
        massa_carburante = dimensioni.valore;
        return true;
    }
    return false;
}

bool serbatoio_dy::consuma(double quantita)
{
    // During a replay the level comes from the recording, so nothing is burnt and the engine is
    // told that fuel is there.
    if (in_riproduzione())
        return true;
    massa_carburante -= quantita;
    // AI vehicles keep at least 0.01, so they do not stop for lack of fuel.
    if (flag & COMPONENTE_GUIDA_IA) {
        if (massa_carburante < 0.01)
            massa_carburante = 0.01;
        return true;
    }
    // False means that the request exceeded what was left: 0.003 minus 0.005 leaves 0 and returns
    // false. Ending exactly at 0 still returns true, but calcola_coppia then gives no engine
    // torque of its own.
    if (massa_carburante < 0.0) {
        massa_carburante = 0.0;
        return false;
    }
    return true;
}

// Mass-weighted mean of the two centres: 50 of fuel at 0 and 950 of vehicle at 1 give 0.95. Each
// axis reads just its own input, so the same array may serve as input and output. The total mass
// must not be zero.
void serbatoio_dy::combina_baricentro(const float cdm_in[3], float cdm_out[3], float& massa_out, float massa_in)
{
    float m = static_cast<float>(massa_carburante);
    float totale = massa_in + m;
    for (int i = 0; i < 3; i++)
        cdm_out[i] = (posizione[i] * m + cdm_in[i] * massa_in) / totale;
    massa_out = totale;
}

// The fuel counts as a point mass, so it adds mass times squared distance for each axis and no
// inertia of its own.
void serbatoio_dy::aggiungi_inerzia(const float inerzia_in[3], float inerzia_out[3])
{
    float m = static_cast<float>(massa_carburante);
    for (int i = 0; i < 3; i++)
        inerzia_out[i] = inerzia_in[i] + m * distanze_quadre[i];
}

void serbatoio_dy::azzera()
{
    componente_dy::azzera();
    // The chosen size goes back to the middle of its range first, because the tank is then filled
    // to that size.
    dimensioni.valore = meta(dimensioni);
    massa_carburante = dimensioni.valore;
}

void serbatoio_dy::registra_stato(registratore& r, uint32_t& parola, int32_t& bit)
{
    // Six bits hold the level as a share of the largest size, not of the chosen one, so playback
    // needs no setup. With a maximum of 126, a mass of 60 is stored as 30 and comes back as 60.
    uint32_t livello = parte_intera(static_cast<float>(63.0 * massa_carburante / dimensioni.massimo), 0xFFFFFFu);
    r.scrivi_bit(parola, bit, livello & 63u, 6);
}

void serbatoio_dy::inizia_riproduzione(registratore& r)
{
    componente_dy::inizia_riproduzione(r);
    // Kept in full precision, since playback overwrites the mass with one of 64 levels.
    carburante_salvato = massa_carburante;
}

void serbatoio_dy::leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int, int)
{
    uint32_t livello = r.leggi_bit(parola, bit, 6);
    massa_carburante = static_cast<double>(livello) * dimensioni.massimo / 63.0;
}

void serbatoio_dy::termina_riproduzione()
{
    componente_dy::termina_riproduzione();
    massa_carburante = carburante_salvato;
}

// ---------------------------------------------------------------------------------------------
// unita_propulsiva_dy

unita_propulsiva_dy::unita_propulsiva_dy(const char* nome, componente_rotante_dy* c, float x, float y, float z,
                                         float ax, float ay, float az)
    : componente_rotante_dy(nome), rotazione_precedente(0.0f), coppia_trattenuta(0.0f), pilotato(0),
      condotto(nullptr)
{
    // A small non-zero inertia, because applica_coppia and calcola_dinamica divide by it. The
    // engine replaces it in its own reset.
    inerzia = 0.001f;
    velocita_rotazione = 0.0f;
    posizione[0] = x;
    posizione[1] = y;
    posizione[2] = z;
    asse[0] = ax;
    asse[1] = ay;
    asse[2] = az;
    // The driven element is held for the life of this unit and released by the destructor.
    oggetto::trattieni(c);
    condotto = c;
}

unita_propulsiva_dy::~unita_propulsiva_dy() { rilascia(condotto); }

void unita_propulsiva_dy::calcola_dinamica(float[3], float coppia_out[3])
{
    // In a replay the drivetrain is not driven and no reaction reaches the body.
    if (in_riproduzione()) {
        calcola_coppia();  // keeps the load indicator current
        return;
    }
    // Zero means that nothing upstream drives this unit, so it starts the solution itself.
    // Otherwise the upstream element calls risolvi_accoppiamento and applica_coppia, and just the
    // reaction is left to do here.
    if (pilotato == 0) {
        // Solving comes first, because the elements below store their held torque during it and
        // use it when the torque is applied. The driven inertia is subtracted since inerzia
        // already includes it.
        condotto->risolvi_accoppiamento(inerzia - condotto->inerzia);
        float t = calcola_coppia();
        condotto->applica_coppia(t / inerzia);
    }
    float propria = inerzia - condotto->inerzia;
    // A gain in speed pushes the body the opposite way. Going from 10 to 12 with an own inertia of
    // 0.2 gives -0.4 along the axis.
    float reazione = (rotazione_precedente - velocita_rotazione) * propria;
    for (int i = 0; i < 3; i++)
        coppia_out[i] += asse[i] * reazione;
}

void unita_propulsiva_dy::collega_motore(int f)
{
    // Kept here and passed on, so the whole chain below knows that something drives it.
    pilotato = f;
    condotto->collega_motore(f);
}

float unita_propulsiva_dy::rapporto_totale(float obiettivo) { return condotto->rapporto_totale(obiettivo); }

// Solves from the top down. This unit's torque is shared with the inertia above it; the part left
// over is held for applica_coppia, and the speed change found here is added to that of the
// elements below.
float unita_propulsiva_dy::risolvi_accoppiamento(float inerzia_sopra)
{
    float t = calcola_coppia();
    // With a torque of 10, an inertia of 3, a driven inertia of 1 and 2 above, d is 4, f is 2.5
    // and the held torque is 10 - 5 = 5.
    float d = inerzia + inerzia_sopra - condotto->inerzia;
    float f = t / d;
    coppia_trattenuta = t - inerzia_sopra * f;
    return condotto->risolvi_accoppiamento(d) + f;
}

void unita_propulsiva_dy::applica_coppia(float delta_velocita)
{
    // Uses the torque held by the last risolvi_accoppiamento, so that call must come first in the
    // same step.
    condotto->applica_coppia(coppia_trattenuta / inerzia + delta_velocita);
}

// ---------------------------------------------------------------------------------------------
// motore_dy

motore_dy::motore_dy(const char* nome, componente_rotante_dy* c, serbatoio_dy* s, float x, float y, float z,
                     float ax, float az)
    : unita_propulsiva_dy(nome, c, x, y, z, ax, 0.0f, az), stato_gas(0.0f), carico(0.0f), stato_turbo(0.0f),
      tempo_guasto(0), cursore(0), numero_punti(0), fattore_gas(1.0f), fattore_freno_motore(-1.0f),
      coppia_aggiuntiva(0.0f), inerzia_aggiuntiva(0.0f), potenza(0.0f), usura(0.0), vita(1.0),
      serbatoio(nullptr), rotazione_salvata(0.0f), gas_salvato(0.0f), rotazione_registrata(0.0f),
      velocita_registrata(0.0f), tempo_registrato(0)
{
    // A failure here unwinds the base, which releases the driven element; the tables free themselves.
    carica();
    // Marks the chain below as driven. The engine's own pilotato stays 0, which makes it the
    // element that starts the solution in calcola_dinamica.
    condotto->collega_motore(1);
    serbatoio = s;  // before the reset, which reads the tank
    azzera();
    // Taken as the last step: if something earlier fails, the engine's destructor does not run and
    // could not give the reference back.
    oggetto::trattieni(s);
}

motore_dy::~motore_dy() { rilascia(serbatoio); }

void motore_dy::carica()
{
    file f(percorso_componente(nome), file_lettura_binaria);
    RICHIEDI_INTESTAZIONE_DYX(f, "MOTORE", "4.2", "File motore non compatibile DYXM");
    lettore_dyx l(f);
    l.token();
    l.token();
    int32_t n = 0;
    l.token();
    // The count is checked before it sizes the tables. At least one point is needed, since
    // valuta_curve reads index 0 without a further test.
    if (!l.intero(n) || n < 1 || n > MAX_PUNTI_COPPIA)
        ERRORE_DY("NUMPUNTICOPPIA non valido");
    numero_punti = n;
    // The table is filled with zeros first, so an entry that cannot be read stays 0. The lookup
    // expects speeds in ascending order.
    velocita_punti.assign(n, 0.0f);
    l.token();
    for (int32_t i = 0; i < n; i++) {
        float v = 0.0f;
        if (l.numero(v))
            velocita_punti[i] = v * SCALA_RPM;
    }
    // Three curves share the speed points. In order, calcola_coppia uses them as the share of full
    // torque, the share of engine braking and the share of boost.
    for (auto& curva : curve) {
        curva.assign(n, 0.0f);
        l.token();
        for (int32_t i = 0; i < n; i++)
            l.numero(curva[i]);
    }
    leggi_parametro(l, minrotazione, "MINROTAZIONE", SCALA_RPM);
    leggi_parametro(l, maxrotazione, "MAXROTAZIONE", SCALA_RPM);
    leggi_parametro(l, limitatore, "LIMITATORE", SCALA_RPM);
    leggi_parametro(l, inerzia_motore, "INERZIA", 1.0f);
    leggi_parametro(l, coppia_max, "COPPIAMAX(KGM)", SCALA_KGM);
    leggi_parametro(l, freno_motore, "FRENOMOT(KGM)", SCALA_KGM);
    leggi_parametro(l, sovralimentazione, "SOVRALIM(KGM)", SCALA_KGM);
    leggi_parametro(l, max_carico_tiro, "MAXCARICTIRO", SCALA_KGM);
    leggi_parametro(l, max_carico_rilascio, "MAXCARICRILASC", SCALA_KGM);
    // Both scale the fuel consumption: a zero would make it infinite.
    if (!(limitatore.valore > 0.0f && coppia_max.valore > 0.0f))
        ERRORE_DY("LIMITATORE o COPPIAMAX(KGM) non validi");
    leggi_parametro(l, gas_lag, "GASLAG", 1.0f);
    leggi_parametro(l, turbo_lag, "TURBOLAG", 1.0f);
    // Relies on the limiter and the maximum torque read above. At a power equal to their product,
    // a stated 0.05 becomes 0.05 / 500 = 0.0001 burnt per update.
    leggi_parametro(l, consumo, "CONSUMO(KG/S)", 1.0f / (500.0f * limitatore.valore * coppia_max.valore));
    leggi_parametro_doppio(l, vita_media, "VITAMEDIA(MJ)", SCALA_MJ);
}

void motore_dy::imposta_fattore_gas(float x) { fattore_gas = limita(x, 0.0f, 1.0f); }

void motore_dy::imposta_fattore_freno_motore(float x) { fattore_freno_motore = -limita(-x, 0.0f, 1.0f); }

// Can only tighten the limit, so when several callers act in one step the strictest wins.
void motore_dy::limita_fattore_gas(float x) { imposta_fattore_gas(std::fmin(fattore_gas, x)); }

void motore_dy::limita_fattore_freno_motore(float x)
{
    // The larger of two negative values is the stricter one: after -0.6, a request for -0.8
    // changes nothing.
    imposta_fattore_freno_motore(std::fmax(fattore_freno_motore, x));
}

void motore_dy::libera_fattori()
{
    fattore_gas = 1.0f;
    fattore_freno_motore = -1.0f;
}

// Linear interpolation of the three curves at speed w. The search starts from the interval found
// last time, which is usually still right or next to it.
void motore_dy::valuta_curve(float w, float valori[3])
{
    int32_t i = 0;
    float peso = 0.0f;
    if (numero_punti >= 2) {
        i = cursore;
        if (i < 0)
            i = 0;
        // The last usable interval starts at the second-to-last point, so index i + 1 stays inside
        // the table.
        if (i > numero_punti - 2)
            i = numero_punti - 2;
        while (i > 0 && w < velocita_punti[i])
            i--;
        while (i < numero_punti - 2 && w >= velocita_punti[i + 1])
            i++;
        cursore = i;
        float passo = velocita_punti[i + 1] - velocita_punti[i];
        // Two equal speeds would divide by zero, so the weight stays 0. The limit holds the end
        // values outside the table: between 100 and 200, a speed of 150 weighs 0.5 and one of 250
        // weighs 1.
        if (passo != 0.0f)
            peso = limita((w - velocita_punti[i]) / passo, 0.0f, 1.0f);
    }
    // A table with one point uses it for both ends, which gives a constant curve.
    int32_t j = numero_punti >= 2 ? i + 1 : 0;
    for (int k = 0; k < 3; k++)
        valori[k] = curve[k][i] * (1.0f - peso) + curve[k][j] * peso;
}

float motore_dy::calcola_coppia()
{
    canale_comando_dy& gas_canale = canale(*this, CANALE_ACCELERATORE);
    float pedale = limita(gas_canale.valore, 0.0f, 1.0f);
    gas_canale.valore = pedale;

    // The throttle closes part of its gap to the pedal at each call; gas_lag is the part that
    // remains. With 0.9 and a full pedal it goes from 0 to 0.1, then to 0.19.
    float gas = (stato_gas - pedale) * gas_lag.valore + pedale;
    stato_gas = gas;
    float quota_freno;
    // Above the limiter the throttle state is cleared too, so power builds up again through the
    // lag, and engine braking acts in full meanwhile.
    if (velocita_rotazione > limitatore.valore) {
        stato_gas = 0.0f;
        gas = 0.0f;
        quota_freno = 1.0f;
    } else {
        quota_freno = 1.0f - gas;
    }

    float c[3];
    valuta_curve(velocita_rotazione, c);
    // The factor is a ceiling, not a multiplier: with 0.5, a curve value of 0.9 becomes 0.5 while
    // 0.4 passes unchanged. Engine braking is negative, so its ceiling uses the maximum.
    float c0 = std::fmin(c[0], fattore_gas);
    float c1 = std::fmax(c[1], fattore_freno_motore);
    // A maximum of 40 at share 0.5 and half throttle gives 10; engine braking of 10 at share -0.5
    // takes away 2.5, leaving 7.5.
    float a = c0 * coppia_max.valore * gas + c1 * freno_motore.valore * quota_freno;
    // Keeps the engine from stalling with a minimum torque that grows as speed falls: half the
    // maximum torque at half the idle speed, all of it at standstill. As aggiorna keeps the speed
    // from going negative, an idle speed of 0 does not reach the division.
    if (velocita_rotazione < minrotazione.valore)
        a = std::fmax(a, coppia_max.valore * (1.0f - velocita_rotazione / minrotazione.valore));
    // Without fuel or with damage, engine braking disappears as well. The boost is not cut at once
    // but decays through its lag below.
    if ((flag & COMPONENTE_DISTRUTTO) || serbatoio->massa_carburante <= 0.0) {
        stato_gas = 0.0f;
        gas = 0.0f;
        a = 0.0f;
    }

    // turbo_lag is the part of the old boost that is kept: with 0.95 and full demand it goes from
    // 0 to 0.05, then to 0.0975.
    stato_turbo = gas * c[2] * (1.0f - turbo_lag.valore) + turbo_lag.valore * stato_turbo;
    float t = stato_turbo * sovralimentazione.valore + a;
    // Pulling and coasting have separate load limits, so carico is positive or negative
    // accordingly. Coasting delivers no power, hence burns no fuel and causes no wear.
    if (t > 0.0f) {
        carico = t / max_carico_tiro.valore;
        potenza = velocita_rotazione * t;
        if (dati_guida_ia != nullptr) {
            float limite = dati_guida_ia->parola[IA_RISULTATO_FRENATA];
            // The AI limit lowers the power and the load, and through the power the consumption
            // and wear; the returned torque is not scaled.
            if (limite < 1.0f) {
                potenza *= limite;
                carico *= limite;
            }
        }
    } else {
        potenza = 0.0f;
        carico = t / max_carico_rilascio.valore;
    }
    // The additional torque joins at the end, so it does not count toward load, power or fuel.
    return t + coppia_aggiuntiva;
}

uint32_t motore_dy::calcola_checksum(uint32_t seme)
{
    uint32_t s = seme;
    for (float v : velocita_punti)
        s = somma_checksum(s, v);
    for (const auto& curva : curve)
        for (float v : curva)
            s = somma_checksum(s, v);
    for (const parametro_dy* p : {&minrotazione, &maxrotazione, &limitatore, &inerzia_motore, &coppia_max,
                                  &freno_motore, &sovralimentazione, &gas_lag, &turbo_lag, &consumo})
        s = somma_checksum(s, p->valore);
    s = somma_checksum(s, vita_media.valore);
    return somma_checksum(s, vita_media.valore2);
}

void motore_dy::azzera()
{
    componente_dy::azzera();
    canale_comando_dy& gas_canale = canale(*this, CANALE_ACCELERATORE);
    gas_canale.valore = 0.0f;
    gas_canale.flag = 0;
    // Includes the driven inertia, so the driven element must already have its own when the engine
    // is reset.
    inerzia = condotto->inerzia + inerzia_motore.valore;
    coppia_trattenuta = 0.0f;
    libera_fattori();
    stato_gas = 0.0f;
    carico = 0.0f;
    stato_turbo = 0.0f;
    tempo_guasto = 0;
    // Both speeds start at idle, so the first reaction torque on the body is zero.
    velocita_rotazione = minrotazione.valore;
    rotazione_precedente = minrotazione.valore;
    coppia_aggiuntiva = 0.0f;
    inerzia_aggiuntiva = 0.0f;
    potenza = 0.0f;
    usura = 0.0;
    vita = (static_cast<double>(vita_media.valore) + vita_media.valore2) * 0.5;
}

void motore_dy::aggiorna(int tempo)
{
    componente_dy::aggiorna(tempo);
    // Built anew at each update, because the driven element's inertia and the additional one may
    // have changed.
    inerzia = inerzia_motore.valore + inerzia_aggiuntiva + condotto->inerzia;
    // Saved before the speed changes below, so calcola_dinamica sees the change made by this
    // update.
    rotazione_precedente = velocita_rotazione;
    // The electronics (a higher priority, so updated after the engine) set them again for the next step.
    libera_fattori();

    bool fermo;
    if (in_riproduzione()) {
        // Continues in a straight line from the last recorded key: a speed of 500 at time 100 with
        // slope 2 gives 520 at time 110.
        velocita_rotazione = static_cast<float>(tempo - tempo_registrato) * velocita_registrata + rotazione_registrata;
        fermo = (flag & COMPONENTE_DISTRUTTO) != 0;
    } else {
        canale_comando_dy& gas_canale = canale(*this, CANALE_ACCELERATORE);
        if (dati_guida_ia != nullptr)
            gas_canale.valore = std::fmin(gas_canale.valore, dati_guida_ia->parola[IA_RISULTATO_FRENATA]);
        // The damage bits are cleared and judged again from the wear and the tank at each step.
        flag &= ~COMPONENTE_DISTRUTTO;
        // The solution acted on the driven element, so the engine takes its speed from there.
        velocita_rotazione = condotto->velocita_rotazione;
        fermo = false;
        if (usura >= 1.0) {
            flag |= COMPONENTE_DANNEGGIATO;
            // A worn-out engine burns nothing, since the tank is asked in the other branch.
            fermo = true;
        } else if (!serbatoio->consuma(static_cast<double>(potenza) * static_cast<double>(consumo.valore))) {
            flag |= COMPONENTE_GUASTO;
            fermo = true;
        }
        // Wear is the power over the expected life, counted while the engine runs and damage is
        // enabled. A life of zero turns wear off instead of dividing by it.
        if (!fermo && (flag_simulazione & SIMULAZIONE_DANNI) && usura < 1.0 && vita > 0.0)
            usura += potenza / vita;
    }

    // The negated comparison also turns a NaN into a standstill.
    if (fermo || !(velocita_rotazione >= 0.0f))
        velocita_rotazione = 0.0f;
    if (velocita_rotazione > maxrotazione.valore)
        velocita_rotazione = maxrotazione.valore;
    if (flag & COMPONENTE_DANNEGGIATO) {
        // Keeps the time of the first damaged step; 0 stands for no damage, and the value returns
        // to 0 when the bit is cleared.
        if (tempo_guasto == 0)
            tempo_guasto = tempo;
    } else {
        tempo_guasto = 0;
    }
    // calcola_coppia may leave a load beyond its limits, as boost adds to the torque.
    carico = limita(carico, -1.0f, 1.0f);
}

void motore_dy::registra_stato(registratore& r, uint32_t& parola, int32_t& bit)
{
    r.scrivi_bit(parola, bit, flag & COMPONENTE_DISTRUTTO, 2);
    // Stored in whole revolutions per minute, in 16 bits. The fields here take 2, 16 and 4 bits,
    // and leggi_stato_registrato must read them with the same widths and order.
    r.scrivi_bit(parola, bit, parte_intera(velocita_rotazione / SCALA_RPM, 0xFFFFFFu) & 0xFFFFu, 16);
    r.scrivi_bit(parola, bit, parte_intera(15.0f * canale(*this, CANALE_ACCELERATORE).valore, 15u) & 15u, 4);
}

void motore_dy::inizia_riproduzione(registratore& r)
{
    componente_dy::inizia_riproduzione(r);
    rotazione_salvata = velocita_rotazione;
    gas_salvato = canale(*this, CANALE_ACCELERATORE).valore;
    rotazione_registrata = 0.0f;
    velocita_registrata = 0.0f;
    tempo_registrato = 0;
}

void motore_dy::leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int tempo_chiave, int)
{
    uint32_t danni = r.leggi_bit(parola, bit, 2);
    // Just the damage bits are replaced; the other flags keep their live state.
    flag = (flag & ~COMPONENTE_DISTRUTTO) | danni;
    float rotazione = static_cast<float>(r.leggi_bit(parola, bit, 16)) * SCALA_RPM;
    canale(*this, CANALE_ACCELERATORE).valore = static_cast<float>(r.leggi_bit(parola, bit, 4)) / 15.0f;
    // A key that is not newer would give a zero or negative interval, so its speed is ignored
    // while its damage and pedal still apply. Keys of 300 at time 100 and 320 at time 110 give a
    // slope of 2. The first key is measured from speed 0 at time 0.
    if (tempo_chiave > tempo_registrato) {
        velocita_registrata = (rotazione - rotazione_registrata) / static_cast<float>(tempo_chiave - tempo_registrato);
        tempo_registrato = tempo_chiave;
        rotazione_registrata = rotazione;
    }
}

void motore_dy::termina_riproduzione()
{
    componente_dy::termina_riproduzione();
    // Speed and pedal return to their live values, which the recorded ones had overwritten.
    velocita_rotazione = rotazione_salvata;
    canale(*this, CANALE_ACCELERATORE).valore = gas_salvato;
}
