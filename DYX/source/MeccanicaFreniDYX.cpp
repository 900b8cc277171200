// Wheel brakes, brake pump and handbrake.
#include <cmath>
#include <cstdio>

#include "MeccanicaDYX.h"
#include "MeccanicaFreniDYX.h"
#include "MeccanicaTrasmissioneDYX.h"
#include "QUV3base.h"
#include "UtilitaMeccanicaDYX.h"

using namespace meccanica_dy;

namespace {

// Air-cooling law of the disc: conductance per unit area at air speed v (m/step).
constexpr float RAFFREDDAMENTO_VELOCITA = 1.48e-5f;
// Still-air term, added so that the disc goes on losing heat when no air moves past it. The two
// terms are equal at about 0.0032 m/step, so above that speed the airflow term dominates.
constexpr float RAFFREDDAMENTO_FERMO = 4.72e-8f;

// Turns a balance written as a percentage into a fraction: 40 becomes 0.4, and pressione_anteriore
// and pressione_posteriore rely on that range when they split the force.
constexpr float SCALA_PERCENTUALE = 0.01f;

// "%s %f %f": the values at the two ends of the range.
void leggi_interpolato(lettore_dyx& l, parametro_interpolato_dy& p, const char* etichetta, float scala)
{
    parametro_dy estremi;
    leggi_parametro_doppio(l, estremi, etichetta, scala);
    p.etichetta = etichetta;
    p.scala = scala;
    p.base = estremi.valore;
    // Signed difference, so the second end may be the smaller one. Ends of 100 and 140 give base
    // 100, delta 40 and a starting value of 120.
    p.delta = estremi.valore2 - p.base;
    // The midpoint is more than a placeholder: applica_setup skips the interpolation when the
    // governing setting has no range, and this value then stays in force.
    p.valore = p.base + p.delta / 2.0f;
}

// Gives 0 at the minimum and 1 at the maximum: a value of 3 between 2 and 6 gives 0.25. An empty
// range would divide by zero, so callers compare the two limits first.
float posizione_in_intervallo(const regolazione_dy& r) { return (r.valore - r.minimo) / (r.massimo - r.minimo); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// freno_ruota_dy

freno_ruota_dy::freno_ruota_dy(const char* nome, ruota_dy* r, sospensione_dy* s)
    : componente_dinamico_dy(nome), fattore_abs(1.0f), fattore_pressione(0.0f), fattore_manuale(0.0f), usura(0.0),
      vita(1.0), temperatura(0.0f), calore(0.0f), ruota(nullptr), supporto(nullptr), temperatura_salvata(0.0f)
{
    {
        // The inner block ends the life of the reader and the file before any reference is taken.
        // A rejected file therefore leaves no wheel or suspension to release.
        file f(percorso_componente(nome), file_lettura_binaria);
        RICHIEDI_INTESTAZIONE_DYX(f, "FRENORUOTA", "1.0", "File freno ruota non compatibile DYXM");
        lettore_dyx l(f);
        leggi_parametro_intero(l, tipo, "TIPOFRENO:", 1);
        leggi_regolazione(l, dimensioni, "DIMENSIONI", 1.0f);
        leggi_regolazione(l, pastiglie, "PASTIGLIE", 1.0f);
        leggi_regolazione(l, ventilazione, "RAPPVENTILVROT", 1.0f);
        // The entries labelled D1 follow the disc size setting and those labelled P1 the pad
        // setting, except the two life limits, which applica_setup moves with the pads.
        leggi_interpolato(l, massa, "MASSAD1", 1.0f);
        leggi_interpolato(l, inerzia_disco, "INERZIAD1", 1.0f);
        leggi_interpolato(l, raggio, "RAGGIOFRENOD1", 1.0f);
        leggi_interpolato(l, area_raffreddamento, "ARAFFREDAMD1", 1.0f);
        leggi_interpolato(l, capacita_termica, "CAPACTERMICAD1", 4e-6f);
        leggi_interpolato(l, attrito, "ATTRITOP1", 1.0f);
        leggi_interpolato(l, temperatura_ottima, "TEMPOTTIMAP1", 1.0f);
        leggi_interpolato(l, semi_ampiezza, "TEMPDIMEZP1", 1.0f);
        leggi_interpolato(l, area_pompante, "AREAPOMPANTIP1", 1.0f);
        leggi_interpolato(l, vita_minima, "VITAMIND1(MJ)", SCALA_MJ);
        leggi_interpolato(l, vita_massima, "VITAMAXD1(MJ)", SCALA_MJ);
        // The heat is divided by the capacity every step, and a zero width makes the fade 0 / 0: the
        // width follows the pad setting between its two ends, so both ends share one sign.
        const float fine_capacita = capacita_termica.base + capacita_termica.delta;
        const float fine_ampiezza = semi_ampiezza.base + semi_ampiezza.delta;
        // Written as a negated comparison so that a NaN is refused as well. Interpolation is
        // linear, so two positive ends keep each value between them positive.
        if (!(capacita_termica.base > 0.0f && fine_capacita > 0.0f))
            ERRORE_DY("CAPACTERMICAD1 non valida");
        const bool ampiezza_positiva = semi_ampiezza.base > 0.0f && fine_ampiezza > 0.0f;
        const bool ampiezza_negativa = semi_ampiezza.base < 0.0f && fine_ampiezza < 0.0f;
        // Testing the far end covers both ends: an infinite base makes base + delta a NaN, which
        // has already failed the sign tests.
        if (!(ampiezza_positiva || ampiezza_negativa) || !std::isfinite(fine_ampiezza))
            ERRORE_DY("TEMPDIMEZP1 non valida");
    }
    // The brake shares the wheel's kinematics, from which calcola_forze takes the speed for the
    // cooling air. The wheel must not be null, while the suspension may be.
    imposta_cinematica(r->cinematica);
    oggetto::trattieni(r);
    ruota = r;
    if (s != nullptr) {
        oggetto::trattieni(s);
        supporto = s;
    }
    // Must stay last: the reset applies the setup, which writes into the wheel and the suspension
    // through the pointers set just above.
    azzera();
}

freno_ruota_dy::~freno_ruota_dy()
{
    rilascia(supporto);
    rilascia(ruota);
}

// At 0 the pedal torque vanishes and at 1 it is whole. The handbrake part in frena is not scaled
// by it, and AI vehicles ignore it.
void freno_ruota_dy::imposta_fattore_abs(float x) { fattore_abs = limita(x, 0.0f, 1.0f); }

float freno_ruota_dy::fattore_temperatura() const
{
    // The width enters squared, so its sign has no effect; this is why the constructor accepts two
    // negative ends.
    const float w2 = semi_ampiezza.valore * semi_ampiezza.valore;
    const float d = temperatura - temperatura_ottima.valore;
    return w2 / (d * d + w2);
}

// Takes a pressure p from the pump and a force h from the handbrake. Each caller passes zero for
// the other, so one wheel may be braked twice in a step, and the heat and wear of both calls add
// up.
void freno_ruota_dy::frena(float p, float h)
{
    const float s = std::fabs(ruota->velocita_rotazione);
    const float r = ruota->velocita_relativa();
    float t;
    // AI vehicles brake with neither fade nor ABS factor, so their braking does not depend on disc
    // temperature.
    if (flag & COMPONENTE_GUIDA_IA)
        t = fattore_pressione * p + fattore_manuale * h;
    else
        t = (fattore_pressione * p * fattore_abs + fattore_manuale * h) * fattore_temperatura();
    const float e = s * t;
    // Wear grows outside replays and with damage enabled. It is a share of the life: with a life
    // of 1000, a call that dissipates 2 adds 0.002. From 1 on the brake is marked failed and gives
    // no torque until azzera clears the wear.
    if (!in_riproduzione() && (flag_simulazione & SIMULAZIONE_DANNI)) {
        if (usura < 1.0) {
            if (vita > 0.0)
                usura += e / vita;
        } else {
            flag |= COMPONENTE_GUASTO;
            t = 0.0f;
        }
    }
    calore += e;
    // The correction has the sign of the relative speed and is capped at t, so the brake can stop
    // the wheel but not push it backwards. With t = 2, a speed of 3 gives 2 and a speed of 0.5
    // gives 0.5.
    ruota->aggiungi_velocita(supporto != nullptr, limita(r, -t, t));
}

uint32_t freno_ruota_dy::calcola_checksum(uint32_t seme)
{
    uint32_t s = somma_checksum(seme, tipo.valore);
    // The limits are summed, not the chosen value, so a different setup leaves the checksum alone
    // while a different data file changes it. The interpolated values below follow the same rule
    // through base and delta.
    for (const regolazione_dy* r : {&dimensioni, &pastiglie, &ventilazione}) {
        s = somma_checksum(s, r->minimo);
        s = somma_checksum(s, r->massimo);
    }
    for (const parametro_interpolato_dy* p : {&massa, &inerzia_disco, &raggio, &area_raffreddamento, &capacita_termica,
                                              &attrito, &temperatura_ottima, &semi_ampiezza, &area_pompante,
                                              &vita_minima, &vita_massima}) {
        s = somma_checksum(s, p->base);
        s = somma_checksum(s, p->delta);
    }
    return s;
}

void freno_ruota_dy::scrivi_setup(file& f)
{
    scrivi_regolazione_setup(f, dimensioni);
    scrivi_regolazione_setup(f, pastiglie);
    scrivi_regolazione_setup(f, ventilazione);
}

// Reads in the order used by scrivi_setup; change both together. The derived torques and masses do
// not follow until applica_setup runs.
void freno_ruota_dy::leggi_setup(file& f)
{
    lettore_dyx l(f);
    leggi_regolazione_setup(l, dimensioni);
    leggi_regolazione_setup(l, pastiglie);
    leggi_regolazione_setup(l, ventilazione);
}

void freno_ruota_dy::applica_setup()
{
    // Equal limits mean a fixed size. Skipping the block avoids 0 / 0 and keeps the midpoints set
    // while loading.
    if (dimensioni.minimo != dimensioni.massimo) {
        const float a = posizione_in_intervallo(dimensioni);
        for (parametro_interpolato_dy* p : {&massa, &inerzia_disco, &raggio, &area_raffreddamento, &capacita_termica})
            p->interpola(a);
    }
    if (pastiglie.minimo != pastiglie.massimo) {
        const float a = posizione_in_intervallo(pastiglie);
        for (parametro_interpolato_dy* p :
             {&attrito, &temperatura_ottima, &semi_ampiezza, &area_pompante, &vita_minima, &vita_massima})
            p->interpola(a);
    }
    // Torque per unit of handbrake force. The pressure factor below also needs the piston area,
    // since the pump delivers a pressure and the handbrake a force.
    fattore_manuale = attrito.valore * raggio.valore;
    fattore_pressione = area_pompante.valore * attrito.valore * raggio.valore;
    // Added on every application: the wheel's and the suspension's own applications, which come
    // first in a vehicle, recompute these fields.
    if (supporto != nullptr)
        supporto->massa += massa.valore;
    ruota->inerzia += inerzia_disco.valore;
}

void freno_ruota_dy::azzera()
{
    componente_dy::azzera();
    fattore_abs = 1.0f;
    calore = 0.0f;
    // Starts halfway between 30 degrees and the optimum: an optimum of 400 gives 215, so the first
    // braking is already affected by fade.
    temperatura = (30.0f + temperatura_ottima.valore) * 0.5f;
    // The size is centred before the setup is applied, because mass, inertia, radius and cooling
    // are interpolated from it.
    dimensioni.valore = meta(dimensioni);
    applica_setup();
    usura = 0.0;
    // Comes after applica_setup, which may have moved both life limits. The expected life is their
    // mean.
    vita = (static_cast<double>(vita_minima.valore) + vita_massima.valore) * 0.5;
}

// Adds no force to the vehicle: it puts the heat exchanged with the air into calore, where frena
// puts the braking heat.
void freno_ruota_dy::calcola_forze(terreno_dy*, const ambiente_dy& ambiente, float[3], float[3])
{
    float v = 0.0f;
    if (cinematica != nullptr) {
        float d[3];
        for (int i = 0; i < 3; i++)
            d[i] = ambiente.vento[i] - cinematica->vel_lineare_mondo[i];
        v = lunghezza(d);
    }
    // The stronger of the two air flows counts, not their sum. An air speed of 0.02 against a
    // rotation of 0.05 with ratio 0.5 gives 0.025, so a wheel spinning on the spot is still
    // cooled.
    const float aria = std::fmax(v, std::fabs(ruota->velocita_rotazione * ventilazione.valore));
    const float k = aria * RAFFREDDAMENTO_VELOCITA + RAFFREDDAMENTO_FERMO;
    // Negative while the disc is hotter than the air, and positive when it is colder, so the disc
    // drifts toward the ambient temperature from either side.
    calore += (ambiente.temperatura - temperatura) * k * area_raffreddamento.valore;
}

void freno_ruota_dy::aggiorna(int tempo)
{
    componente_dy::aggiorna(tempo);
    // All the heat gathered since the last update becomes a temperature change here: 6 units over
    // a capacity of 2 raise it by 3. Clearing calore afterwards keeps the same heat from counting
    // twice.
    temperatura += calore / capacita_termica.valore;
    calore = 0.0f;
}

void freno_ruota_dy::inizia_riproduzione(registratore& r)
{
    componente_dy::inizia_riproduzione(r);
    // Braking and cooling go on changing the temperature during a replay, whereas wear is frozen
    // by frena, so the temperature is what has to be put back.
    temperatura_salvata = temperatura;
}

void freno_ruota_dy::termina_riproduzione()
{
    componente_dy::termina_riproduzione();
    temperatura = temperatura_salvata;
}

// ---------------------------------------------------------------------------------------------
// pompa_freno_dy

pompa_freno_dy::pompa_freno_dy(const char* nome) : componente_dinamico_dy(nome), freni(16), pedale_salvato(0.0f)
{
    {
        file f(percorso_componente(nome), file_lettura_binaria);
        RICHIEDI_INTESTAZIONE_DYX(f, "POMPAFRENI", "2.0", "File pompa freni non compatibile DYXM");
        lettore_dyx l(f);
        leggi_parametro_intero(l, tipo, "TIPOIMPFRENI", 1);
        leggi_parametro_intero(l, modifica_in_corsa, "MODIFINCORSA", 1);
        leggi_regolazione(l, frenata_max, "FRENATAMAX", SCALA_KGM);
        leggi_regolazione(l, ripartizione, "RIPARTIZIONE", SCALA_PERCENTUALE);
        leggi_parametro(l, area_anteriore, "AREACILINANT", 1.0f);
        leggi_parametro(l, area_posteriore, "AREACILINPOS", 1.0f);
        // This count splits the brake list: indices below it get the front pressure and the rest
        // the rear one, so front brakes must be added first.
        leggi_parametro_intero(l, ruote_anteriori, "NUMRUOTEANT", 1);
        leggi_parametro_intero(l, ruote_posteriori, "NUMRUOTEPOS", 1);
        // The pressures are divided by the cylinder areas.
        if (!(area_anteriore.valore > 0.0f && area_posteriore.valore > 0.0f))
            ERRORE_DY("AREACILIN non valida");
    }
    azzera();
}

// ripartizione is the rear share, and the front gets the remainder. A maximum of 1000, a share of
// 0.4, half pedal and areas of 2 give 150 in front and 100 behind.
float pompa_freno_dy::pressione_anteriore(float pedale) const
{
    const float f = frenata_max.valore;
    return (f - ripartizione.valore * f) * pedale / area_anteriore.valore;
}

float pompa_freno_dy::pressione_posteriore(float pedale) const
{
    return ripartizione.valore * frenata_max.valore * pedale / area_posteriore.valore;
}

uint32_t pompa_freno_dy::calcola_checksum(uint32_t seme)
{
    uint32_t s = somma_checksum(seme, tipo.valore);
    s = somma_checksum(s, modifica_in_corsa.valore);
    s = somma_checksum(s, ruote_anteriori.valore);
    s = somma_checksum(s, ruote_posteriori.valore);
    for (const regolazione_dy* r : {&frenata_max, &ripartizione}) {
        s = somma_checksum(s, r->minimo);
        s = somma_checksum(s, r->massimo);
    }
    s = somma_checksum(s, area_anteriore.valore);
    return somma_checksum(s, area_posteriore.valore);
}

void pompa_freno_dy::scrivi_setup(file& f)
{
    scrivi_regolazione_setup(f, frenata_max);
    scrivi_regolazione_setup(f, ripartizione);
}

void pompa_freno_dy::leggi_setup(file& f)
{
    lettore_dyx l(f);
    leggi_regolazione_setup(l, frenata_max);
    leggi_regolazione_setup(l, ripartizione);
}

void pompa_freno_dy::azzera()
{
    componente_dy::azzera();
    // The flags are cleared together with the values, so a balance command issued before the reset
    // is not carried out after it.
    for (int c : {CANALE_FRENO, CANALE_RIPARTIZIONE}) {
        canale(*this, c).valore = 0.0f;
        canale(*this, c).flag = 0;
    }
    ripartizione.valore = meta(ripartizione);
    // AI vehicles get the full force, others the middle of the range. The flag is read here, so
    // changing it later does not by itself alter the force.
    frenata_max.valore = (flag & COMPONENTE_GUIDA_IA) ? frenata_max.massimo : meta(frenata_max);
}

void pompa_freno_dy::calcola_dinamica(float[3], float[3])
{
    canale_comando_dy& pedale_canale = canale(*this, CANALE_FRENO);
    // The pedal may exceed 1, up to one and a half times frenata_max. The limited value goes back
    // into the channel, where recording and update find it.
    const float b = limita(pedale_canale.valore, 0.0f, 1.5f);
    pedale_canale.valore = b;

    const canale_comando_dy& bilancio = canale(*this, CANALE_RIPARTIZIONE);
    // A balance command needs both the permission from the file and a freshly written channel;
    // aggiorna removes the written mark.
    if (modifica_in_corsa.valore != 0 && (bilancio.flag & FLAG_COMANDO_SCRITTO)) {
        regolazione_dy& r = ripartizione;
        if (bilancio.flag & FLAG_COMANDO_RELATIVO) {
            // One command moves the balance by one notch: a range of 0.3 to 0.7 with 8 steps gives
            // 0.05. Without steps the notch is zero and the balance stays put.
            const float passo = r.passi > 0 ? (r.massimo - r.minimo) / static_cast<float>(r.passi) : 0.0f;
            if (bilancio.intero > 0)
                r.valore = limita_tra(r.valore + passo, r.minimo, r.massimo);
            else if (bilancio.intero < 0)
                r.valore = limita_tra(r.valore - passo, r.minimo, r.massimo);
        } else {
            r.valore = limita_tra(bilancio.valore, r.minimo, r.massimo);
        }
    }

    // AI trim: move the balance toward the axle whose wheels slip less.
    if (b > 0.1f && (flag & (COMPONENTE_GUIDA_IA | RIPRODUZIONE_DY)) == COMPONENTE_GUIDA_IA) {
        // Starting at 0.2 caps the measure: each axle keeps its lowest slip, and larger slips
        // count as 0.2. An axle without brakes also stays at 0.2.
        float anteriore = 0.2f, posteriore = 0.2f;
        for (int32_t i = 0; i < freni.numero; i++) {
            const float w = std::fabs(freni.voci[i]->ruota->slittamento_longitudinale);
            if (i < ruote_anteriori.valore)
                anteriore = std::fmin(anteriore, w);
            else
                posteriore = std::fmin(posteriore, w);
        }
        // With 0.12 in front and 0.05 behind, the rear share grows by 0.001. Equal values move it
        // forward, so it keeps hunting in small steps rather than settling.
        ripartizione.valore += anteriore > posteriore ? 0.001f : -0.001f;
        ripartizione.valore = limita(ripartizione.valore, 0.0f, 1.0f);
    }

    // Computed after the balance changes, so a command or trim acts in this same step.
    const float pa = pressione_anteriore(b), pp = pressione_posteriore(b);
    for (int32_t i = freni.numero - 1; i >= 0; i--)
        freni.voci[i]->frena(i < ruote_anteriori.valore ? pa : pp, 0.0f);
}

void pompa_freno_dy::aggiorna(int tempo)
{
    componente_dy::aggiorna(tempo);
    if (in_riproduzione())
        return;
    if (dati_guida_ia != nullptr) {
        float& pedale = canale(*this, CANALE_FRENO).valore;
        // The grip limit can lower the pedal but not raise it. Replays return earlier, which
        // leaves the recorded pedal untouched.
        pedale = std::fmin(pedale, dati_guida_ia->parola[IA_ADERENZA_LONGITUDINALE]);
    }
    // Consumes the command; otherwise a relative one would move the balance by another notch at
    // each step.
    canale(*this, CANALE_RIPARTIZIONE).flag &= ~FLAG_COMANDO_SCRITTO;
}

void pompa_freno_dy::registra_stato(registratore& r, uint32_t& parola, int32_t& bit)
{
    // Four bits hold 0 to 15 for a pedal of 0 to 1, so anything above 1 is recorded as 1. A pedal
    // of 0.6 is stored as 9 and read back as 9 / 15.
    const float pedale = std::fmin(canale(*this, CANALE_FRENO).valore, 1.0f);
    r.scrivi_bit(parola, bit, parte_intera(15.0f * pedale, 15u) & 15u, 4);
}

void pompa_freno_dy::inizia_riproduzione(registratore& r)
{
    componente_dy::inizia_riproduzione(r);
    pedale_salvato = canale(*this, CANALE_FRENO).valore;
}

void pompa_freno_dy::leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int, int)
{
    canale(*this, CANALE_FRENO).valore = static_cast<float>(r.leggi_bit(parola, bit, 4)) / 15.0f;
}

void pompa_freno_dy::termina_riproduzione()
{
    componente_dy::termina_riproduzione();
    // Puts back the live pedal over the coarse recorded one, after the base class has ended the
    // replay.
    canale(*this, CANALE_FRENO).valore = pedale_salvato;
}

// ---------------------------------------------------------------------------------------------
// freno_stazionamento_dy

freno_stazionamento_dy::freno_stazionamento_dy(const char* nome) : componente_dinamico_dy(nome), freni(4)
{
    {
        file f(percorso_componente(nome), file_lettura_binaria);
        RICHIEDI_INTESTAZIONE_DYX(f, "FRENOSTAZIONAMENTO", "1.0", "File freno stazionamento non compatibile DYXM");
        lettore_dyx l(f);
        leggi_parametro_intero(l, tipo, "TIPOIMPFRENI", 1);
        leggi_regolazione(l, frenata_max, "FRENATAMAX", SCALA_KGM);
        leggi_parametro(l, area_totale, "AREATOTCIL", 1.0f);
        leggi_parametro_intero(l, numero_ruote, "NUMRUOTE", 1);
    }
    azzera();
}

uint32_t freno_stazionamento_dy::calcola_checksum(uint32_t seme)
{
    uint32_t s = somma_checksum(seme, tipo.valore);
    s = somma_checksum(s, numero_ruote.valore);
    s = somma_intervallo(s, frenata_max);
    return somma_checksum(s, area_totale.valore);
}

void freno_stazionamento_dy::scrivi_setup(file& f) { scrivi_regolazione_setup(f, frenata_max); }

void freno_stazionamento_dy::leggi_setup(file& f)
{
    lettore_dyx l(f);
    leggi_regolazione_setup(l, frenata_max);
}

void freno_stazionamento_dy::azzera()
{
    componente_dy::azzera();
    frenata_max.valore = (flag & COMPONENTE_GUIDA_IA) ? frenata_max.massimo : meta(frenata_max);
    canale(*this, CANALE_FRENO_MANO).valore = 0.0f;
}

// Every brake in the list receives the whole lever force, not a share: a lever at 0.5 with a
// maximum of 300 passes 150 to each. It goes in as h, so ABS does not reduce it.
void freno_stazionamento_dy::calcola_dinamica(float[3], float[3])
{
    float& leva = canale(*this, CANALE_FRENO_MANO).valore;
    // Works through a reference, so the channel itself keeps the limited value. Unlike the pedal,
    // the lever cannot exceed 1.
    leva = limita(leva, 0.0f, 1.0f);
    for (int32_t i = freni.numero - 1; i >= 0; i--)
        freni.voci[i]->frena(0.0f, leva * frenata_max.valore);
}
