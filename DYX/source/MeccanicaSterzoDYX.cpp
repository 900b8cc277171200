// The steering box.
#include <cmath>
#include <cstdio>

#include "MeccanicaSterzoDYX.h"
#include "MeccanicaTrasmissioneDYX.h"
#include "UtilitaMeccanicaDYX.h"

using namespace meccanica_dy;

namespace {
constexpr float SCALA_GRADI = 0.0175f;
}

scatola_sterzo_dy::scatola_sterzo_dy(const char* nome)
    : componente_dinamico_dy(nome), sterzo(0.0f), tabella_ruote(nullptr), sterzo_richiesto(0.0f), ruote(2),
      sterzo_salvato(0.0f), angolo_registrato(0.0f), velocita_registrata(0.0f), tempo_registrato(0)
{
    {
        file f(percorso_componente(nome), file_lettura_binaria);
        RICHIEDI_INTESTAZIONE_DYX(f, "SCATOLASTERZO", "1.0", "File scatola sterzo non compatibile DYXM");
        lettore_dyx l(f);
        leggi_parametro(l, inerzia_sterzo, "INERZIA", 1.0f);
        leggi_parametro(l, angolo_max, "MAXANGOLOBASE", SCALA_GRADI);
        leggi_regolazione(l, rapporto_base, "RAPPBASE", 1.0f);
        leggi_regolazione(l, non_linearita, "NONLINEARITA", 1.0f);
        leggi_parametro(l, coppia_max_ff, "MAXCOPPIAFF", SCALA_KGM);
        leggi_parametro_intero(l, numero_ruote, "NUMRUOTE", 1);
        // The per-wheel records hold 16 wheels.
        if (numero_ruote.valore < 0 || numero_ruote.valore > MAX_RUOTE_STERZANTI_DY)
            ERRORE_DY("NUMRUOTE dello sterzo fuori range");
        // The lock angle, the base ratio and the feedback scale are divided by.
        if (!(angolo_max.valore > 0.0f))
            ERRORE_DY("MAXANGOLOBASE non valido");
        // The negated form also rejects NaN, which a plain "<= 0" test would let through.
        if (!(rapporto_base.minimo > 0.0f && rapporto_base.massimo > 0.0f))
            ERRORE_DY("RAPPBASE non valido");
        if (!(coppia_max_ff.valore > 0.0f))
            ERRORE_DY("MAXCOPPIAFF non valida");
        // Two entries per wheel: wheel i has its ACKERMAN at 2i and its RAPPORTO at 2i + 1, so
        // wheel 1 uses entries 2 and 3.
        tabella_parametri_dy* letta = new tabella_parametri_dy(2 * numero_ruote.valore);
        for (int32_t i = 0; i < numero_ruote.valore; i++) {
            leggi_parametro(l, letta->voci[2 * i], "ACKERMAN", 1.0f);
            leggi_parametro(l, letta->voci[2 * i + 1], "RAPPORTO", 1.0f);
        }
        // Keep the returned pointer, not letta: it is the one the destructor hands to rilascia().
        tabella_ruote = condividi_parametri(percorso_componente(nome), letta);
    }
    azzera();
}

scatola_sterzo_dy::~scatola_sterzo_dy() { rilascia(const_cast<tabella_parametri_dy*>(tabella_ruote)); }

// Wheels take their table entries by order of addition, so the first one added uses record 0. The
// limit keeps later loops over ruote inside the table.
void scatola_sterzo_dy::aggiungi_ruota(ruota_dy* r)
{
    if (ruote.numero >= numero_ruote.valore)
        ERRORE_DY("Troppe ruote sterzanti!");
    ruote.aggiungi(r);
}

// The ratio grows linearly from k * (1 - n) at the centre to k at x = angolo_max / k. With k =
// 0.1, n = 0.5 and a lock of 0.6 it is 0.05 at x = 0, 0.075 at x = 3 and 0.1 at x = 6. Full lock
// thus falls at the same input whatever n is, which the clamp in imposta_sterzo() relies on.
float scatola_sterzo_dy::rapporto_effettivo(float x) const
{
    const float k = rapporto_base.valore, n = non_linearita.valore;
    return k * (1.0f + n * (std::fabs(x * k / angolo_max.valore) - 1.0f));
}

float scatola_sterzo_dy::angolo_scatola(float d) const { return rapporto_effettivo(d) * d; }

// The signed angle in the divisor makes the two directions differ. With RAPPORTO 1 and ACKERMAN
// 0.2, an angle of 0.5 gives 0.909 and -0.5 gives 1.111.
float scatola_sterzo_dy::rapporto_ruota(int i, float angolo) const
{
    return rapporto(i).valore / (angolo * rapporto(i).valore * ackerman(i).valore + 1.0f);
}

float scatola_sterzo_dy::calcola_angolo_ruote() const { return angolo_scatola(sterzo); }

void scatola_sterzo_dy::imposta_sterzo(float d)
{
    const float a = angolo_max.valore, k = rapporto_base.valore;
    // Stays unclamped; calcola_coppia_volante() needs the excess over sterzo.
    sterzo_richiesto = d;
    sterzo = d;
    float theta = angolo_scatola(d);
    if (theta > a) {
        sterzo = a / k;
        theta = a;
    } else if (theta < -a) {
        sterzo = -a / k;
        theta = -a;
    }
    for (int32_t i = 0; i < ruote.numero; i++)
        ruote.voci[i]->imposta_sterzata(rapporto_ruota(i, theta) * theta);
}

// Scaled by the largest ratio, so x = 1 reaches full lock only when the current ratio equals that
// maximum.
void scatola_sterzo_dy::imposta_sterzo_relativo(float x)
{
    imposta_sterzo(x * angolo_max.valore / rapporto_base.massimo);
}

// With non-linearity at zero the effective ratio is constant, so dividing by it gives exactly the
// requested angle, up to the lock. Both settings stay changed until azzera() or another write to
// them.
void scatola_sterzo_dy::imposta_angolo_ruote(float angolo)
{
    rapporto_base.valore = rapporto_base.massimo;
    non_linearita.valore = 0.0f;
    imposta_sterzo(angolo / rapporto_base.valore);
}

void scatola_sterzo_dy::calcola_coppia_volante(float& coppia, float& secondo, float& terzo, bool usa_rapporto) const
{
    const float c = usa_rapporto ? rapporto_effettivo(sterzo) : 1.0f;
    float somma = 0.0f;
    for (int32_t i = 0; i < ruote.numero; i++)
        somma += rapporto_ruota(i, c) * ruote.voci[i]->momento_asse_sterzo;
    // The last term is zero until the input passes the lock, then pushes back: a request of 7
    // against a stop at 6 adds -1.
    coppia = somma / coppia_max_ff.valore * c - (sterzo_richiesto - sterzo);
    secondo = 0.0f;
    terzo = 0.0f;
}

uint32_t scatola_sterzo_dy::calcola_checksum(uint32_t seme)
{
    uint32_t s = somma_checksum(seme, angolo_max.valore);
    s = somma_checksum(s, inerzia_sterzo.valore);
    s = somma_intervallo(s, rapporto_base);
    s = somma_intervallo(s, non_linearita);
    s = somma_checksum(s, numero_ruote.valore);
    for (int32_t i = 0; i < numero_ruote.valore; i++) {
        s = somma_checksum(s, ackerman(i).valore);
        s = somma_checksum(s, rapporto(i).valore);
    }
    return s;
}

void scatola_sterzo_dy::scrivi_setup(file& f)
{
    scrivi_regolazione_setup(f, rapporto_base);
    scrivi_regolazione_setup(f, non_linearita);
}

void scatola_sterzo_dy::leggi_setup(file& f)
{
    lettore_dyx l(f);
    leggi_regolazione_setup(l, rapporto_base);
    leggi_regolazione_setup(l, non_linearita);
}

// The settings must be in place before imposta_sterzo(), which divides by the ratio.
void scatola_sterzo_dy::azzera()
{
    componente_dy::azzera();
    rapporto_base.valore = meta(rapporto_base);
    non_linearita.valore = non_linearita.minimo;
    imposta_sterzo(0.0f);
}

void scatola_sterzo_dy::aggiorna(int tempo)
{
    componente_dy::aggiorna(tempo);
    if (in_riproduzione()) {
        // The line through the last key works on both sides of it: with 0.3 at time 200 and slope
        // 0.002, time 150 gives 0.2 and time 210 gives 0.32.
        const float angolo = static_cast<float>(tempo - tempo_registrato) * velocita_registrata + angolo_registrato;
        imposta_sterzo(angolo / rapporto_base.valore);
    }
}

void scatola_sterzo_dy::registra_stato(registratore& r, uint32_t& parola, int32_t& bit)
{
    // Square-root companding: fine steps near the centre, where the driver steers most.
    const float x = sterzo * rapporto_base.valore;
    const uint32_t m = parte_intera(std::sqrt(std::fabs(x)) * 127.0f, 127u);
    // 128 means centred, with the sign carried by the side of 128.
    const uint32_t byte = x > 0.0f ? 128u + m : 128u - m;
    r.scrivi_bit(parola, bit, byte & 0xFFu, 8);
}

void scatola_sterzo_dy::inizia_riproduzione(registratore& r)
{
    componente_dy::inizia_riproduzione(r);
    sterzo_salvato = sterzo;
    angolo_registrato = 0.0f;
    velocita_registrata = 0.0f;
    tempo_registrato = 0;
}

void scatola_sterzo_dy::leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int tempo_chiave, int)
{
    const float f = static_cast<float>(static_cast<int32_t>(r.leggi_bit(parola, bit, 8)) - 128);
    // Undoes the square root and keeps the sign; 16129 is 127 squared. Byte 191 gives 63, hence
    // about 0.246.
    const float valore = f * std::fabs(f) / 16129.0f;
    // Repeated or older keys are ignored, which also keeps the divisor above zero.
    if (tempo_chiave > tempo_registrato) {
        velocita_registrata = (valore - angolo_registrato) / static_cast<float>(tempo_chiave - tempo_registrato);
        angolo_registrato = valore;
        tempo_registrato = tempo_chiave;
    }
}

// Setting both fields alike leaves no end-stop term in the wheel torque.
void scatola_sterzo_dy::termina_riproduzione()
{
    componente_dy::termina_riproduzione();
    sterzo = sterzo_salvato;
    sterzo_richiesto = sterzo_salvato;
}
