// Clutch, gearbox and differential: the elements of the chain between the engine and the wheels.
#include <cmath>
#include <cstdio>

#include "MeccanicaTrasmissioneDYX.h"
#include "QUV3base.h"
#include "UtilitaMeccanicaDYX.h"

using namespace meccanica_dy;

namespace {

// Efficiency applied so that losses always take energy: a change that speeds the shaft the way it
// already turns is reduced, any other change is enlarged.
inline float con_efficienza(float rotazione, float delta, float efficienza)
{
    // With an efficiency of 0.9 on a shaft turning forwards, a change of +2 becomes 1.8 and a
    // change of -2 becomes about -2.22. The divisor must not be zero, which is why the gearbox and
    // differential loaders reject an efficiency that is not positive.
    return rotazione * delta > 0.0f ? delta * efficienza : delta / efficienza;
}

constexpr float MARGINE_SCALATA = 0.20933335f;  // 1000 rpm below the up-shift speed, in rad/step
// Fastest the input may be made to turn against the engine by a gear: 500 rpm, about walking pace
// in reverse or first with ordinary gearing.
constexpr float MAX_VEL_CONTRARIA = 0.10466668f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// accoppiamento_dy

accoppiamento_dy::accoppiamento_dy(const char* nome, componente_rotante_dy* c)
    : componente_rotante_dy(nome), inerzia_sopra(0.001f), variazione_trattenuta(0.0f), antistallo_attivo(1),
      condotto(nullptr)
{
    inerzia = 1.0f;
    {
        file f(percorso_componente(nome), file_lettura_binaria);
        RICHIEDI_INTESTAZIONE_DYX(f, "ACCOPPIAMENTO", "1.0", "File accoppiamento non compatibile DYXM");
        lettore_dyx l(f);
        leggi_parametro_intero(l, tipo, "TIPOACCOPPIAMENTO", 1);
        leggi_parametro(l, coppia_max, "COPPIAMAXTRASF(KGM)", SCALA_KGM);
        leggi_parametro(l, inerzia_propria, "INERZIA", 1.0f);
        leggi_parametro_doppio(l, stacco, "STACCOFRIZIONE", 1.0f);
        leggi_parametro_doppio(l, antistallo_soglie, "SOGLIEANTISTALLO(RPM)", SCALA_RPM);
        leggi_parametro_doppio(l, vita_media, "VITAMEDIA(MJ)", SCALA_MJ);
    }
    // The reset may run before the driven part is set because it reads only the loaded parameters;
    // the gearbox and the differential must do it the other way round.
    azzera();
    oggetto::trattieni(c);
    condotto = c;
}

accoppiamento_dy::~accoppiamento_dy() { rilascia(condotto); }

// Returns the engaged share of the clutch without clamping it, so a pedal outside the two release
// points gives a result above 1 or below 0. The caller must bound it, as applica_coppia does.
float accoppiamento_dy::innesto(float pedale, float rotazione) const
{
    // Equal thresholds act as a step instead of dividing by zero.
    float s1 = stacco.valore, s2 = stacco.valore2;
    // With release points 0.2 and 0.6, a pedal at 0.2 gives 1, at 0.4 gives 0.5 and at 0.6 gives
    // 0.
    float e = s2 != s1 ? 1.0f - (pedale - s1) / (s2 - s1) : (pedale <= s1 ? 1.0f : 0.0f);
    if (antistallo_attivo) {
        float a1 = antistallo_soglie.valore, a2 = antistallo_soglie.valore2;
        // Engagement rises from 0 at the first threshold to 1 at the second. With 800 and 1200
        // rpm, a clutch turning at 1000 rpm is held to 0.5 even with the pedal fully up, because
        // the smaller of the two values wins.
        float a = a2 != a1 ? (rotazione - a1) / (a2 - a1) : (rotazione > a1 ? 1.0f : 0.0f);
        e = std::fmin(e, a);
    }
    return e;
}

uint32_t accoppiamento_dy::calcola_checksum(uint32_t seme)
{
    uint32_t s = somma_checksum(seme, tipo.valore);
    s = somma_checksum(s, coppia_max.valore);
    s = somma_checksum(s, coppia_max.valore);
    for (const parametro_dy* p : {&stacco, &antistallo_soglie, &vita_media}) {
        s = somma_checksum(s, p->valore);
        s = somma_checksum(s, p->valore2);
    }
    return s;
}

void accoppiamento_dy::azzera()
{
    componente_dy::azzera();
    canale_comando_dy& frizione = canale(*this, CANALE_FRIZIONE);
    frizione.valore = 0.0f;
    frizione.flag = 0;
    // The floor keeps the inertia above zero, since applica_coppia divides by sums that contain
    // it.
    inerzia = std::fmax(inerzia_propria.valore, 0.001f);
    inerzia_sopra = inerzia;
    // One rpm in internal units, so the shaft starts almost at rest but not at exactly zero.
    velocita_rotazione = SCALA_RPM;
    variazione_trattenuta = 0.0f;
}

void accoppiamento_dy::aggiorna(int tempo)
{
    componente_dy::aggiorna(tempo);
    // The solving passes leave the clutch speed untouched and only store its change; it takes
    // effect here, once, and is cleared so that it can't be added twice.
    velocita_rotazione += variazione_trattenuta;
    variazione_trattenuta = 0.0f;
}

void accoppiamento_dy::collega_motore(int f) { condotto->collega_motore(f); }

float accoppiamento_dy::rapporto_totale(float obiettivo) { return condotto->rapporto_totale(obiettivo); }

// First pass of a step: it must run before applica_coppia, which uses both values stored here. A
// slipping clutch is no rigid link, so the driven side is solved with no inertia above it and the
// engine side is told of no change.
float accoppiamento_dy::risolvi_accoppiamento(float sopra)
{
    // The engine side turns with the clutch's own inertia too: the engine drives both with its torque
    // divided by their sum, so a locked clutch passes the whole impulse on.
    inerzia_sopra = std::fmax(sopra, 0.001f) + inerzia;
    // Until applica_coppia runs, this holds the change the driven side would make on its own;
    // after that it holds the clutch's own change, ready for aggiorna.
    variazione_trattenuta = condotto->risolvi_accoppiamento(0.0f);
    return 0.0f;
}

// Second pass: takes the speed change the engine side would have if free, finds the impulse that
// would end the slip, and transmits as much of it as the clutch can hold.
void accoppiamento_dy::applica_coppia(float a)
{
    float e = innesto(canale(*this, CANALE_FRIZIONE).valore, velocita_rotazione);
    // Bounds the raw engagement: with a maximum of 300, an engagement of 1.5 gives 300 and one of
    // -0.2 gives 0.
    float capacita = std::fmin(coppia_max.valore, std::fmax(0.0f, e * coppia_max.valore));
    float ju = inerzia_sopra, jd = condotto->inerzia;
    // Impulse that brings both sides to one speed by the end of the step. With a slip of 3, an
    // upper inertia of 2 and a lower one of 1 it is 3 * 2 * 1 / 3 = 2: the driven side gains 2,
    // the engine side loses 1, and they meet. If the limit below cuts it, the clutch keeps
    // slipping.
    float necessaria =
        (velocita_rotazione + a - condotto->velocita_rotazione - variazione_trattenuta) * ju * jd / (ju + jd);
    float t = limita(necessaria, -capacita, capacita);
    // The parts hand each other speed changes, not torques, so the impulse is divided by the
    // inertia of the side that receives it.
    condotto->applica_coppia(t / jd);
    variazione_trattenuta = a - t / ju;
}

// ---------------------------------------------------------------------------------------------
// scatola_cambio_dy

scatola_cambio_dy::scatola_cambio_dy(const char* nome, componente_rotante_dy* c)
    : componente_rotante_dy(nome), marcia_obiettivo(0), marcia_inserita(0), condotto(nullptr), modo_(1),
      timer_cambiata(0), sincro_ingresso(0.0f), sincro_uscita(0.0f), energia(0.0f), obiettivo_salvato(0),
      inserita_salvata(0), timer_salvato(0), rotazione_salvata(0.0f)
{
    for (auto& m : marce)
        m.passi = 1;
    for (int i = 0; i < MAX_MARCE_DY; i++) {
        rapporto_inverso[i] = rapporto_quadro[i] = 0.0f;
        usura[i] = 0.0;
        vita[i] = 1.0;
    }
    inerzia = 1.0f;
    // Loading comes before the reset, which needs the gear count, the neutral index and the
    // ratios.
    carica();
    oggetto::trattieni(c);
    condotto = c;  // the reset reads the driven inertia
    azzera();
}

scatola_cambio_dy::~scatola_cambio_dy() { rilascia(condotto); }

void scatola_cambio_dy::carica()
{
    file f(percorso_componente(nome), file_lettura_binaria);
    RICHIEDI_INTESTAZIONE_DYX(f, "SCATOLACAMBIO", "2.0", "File scatola cambio non compatibile DYXM");
    lettore_dyx l(f);
    // Two tokens stand ahead of MARCE and are read only to step over them; without both calls the
    // following entries would be read out of place.
    l.token();
    l.token();
    leggi_parametro_intero(l, numero_marce, "MARCE", 1);
    leggi_parametro_intero(l, folle, "FOLLE", 1);
    const int32_t n = numero_marce.valore, nf = folle.valore;
    // The tables hold 16 gears and neutral must be one of them.
    if (n < 1 || n > MAX_MARCE_DY)
        ERRORE_DY("MARCE fuori range");
    if (nf < 0 || nf >= n)
        ERRORE_DY("FOLLE fuori range");
    for (int32_t i = 0; i < n; i++) {
        regolazione_dy& m = marce[i];
        leggi_regolazione(l, m, "MARCIA", 1.0f);
        // Spreads the forward gears evenly over their own ranges, the first at its minimum and the
        // last at its maximum. With 7 entries and neutral at 1, gears 2, 4 and 6 get fractions
        // 0/4, 2/4 and 4/4. With a single forward gear the divisor would be zero, so it is left as
        // read.
        if (i > nf && nf + 2 < n)
            m.valore = m.minimo + (m.massimo - m.minimo) * static_cast<float>(i - nf - 1) / static_cast<float>(n - nf - 2);
        // Every gear but neutral is divided by in the chain.
        if (i != nf && intervallo_con_zero(m))
            ERRORE_DY("Rapporto marcia nullo");
    }
    leggi_parametro(l, min_vel_tiro, "MINVELTIRO", SCALA_RPM);
    leggi_parametro(l, max_vel_salita, "MAXVELSALITA", SCALA_RPM);
    leggi_parametro(l, max_vel_scalata, "MAXVELSCALATA", SCALA_RPM);
    leggi_parametro(l, min_vel_scalata, "MINVELSCALATA", SCALA_RPM);
    leggi_parametro(l, inerzia_propria, "INERZIA", 1.0f);
    leggi_parametro(l, efficienza, "EFFICIENZA", 1.0f);
    leggi_parametro_intero(l, ms_salita, "MS_SALITA", 1);
    leggi_parametro_intero(l, ms_scalata, "MS_SCALATA", 1);
    leggi_parametro(l, molt_strappo, "MOLTSTRAPPO", 1.0f);
    leggi_parametro_doppio(l, vita_media, "VITAMEDIA(MJ)", SCALA_MJ);
    // Written as a negated comparison so that a NaN is rejected as well as zero and negative
    // values.
    if (!(efficienza.valore > 0.0f))
        ERRORE_DY("EFFICIENZA del cambio non valida");
    // In neutral the box alone is what the clutch drives.
    if (!(inerzia_propria.valore > 0.0f))
        ERRORE_DY("INERZIA del cambio non valida");
}

char scatola_cambio_dy::lettera_marcia() const
{
    if (marcia_inserita == 0)
        return 'R';
    if (marcia_inserita == folle.valore)
        return 'N';
    // With neutral at 1, index 2 gives 49, the character '1'. An index between reverse and neutral
    // is not shifted by the neutral slot, so it gets one more: with neutral at 2, index 1 is '1'
    // and index 3 is '2'.
    int c = marcia_inserita + 47;
    if (marcia_inserita < folle.valore)
        c++;
    return static_cast<char>(c);
}

// Changes only the ratio values; the inverse and squared tables stay old until applica_setup is
// called, as rapporto_totale does straight afterwards.
void scatola_cambio_dy::imposta_rapporto_finale(float x)
{
    const int32_t prima = folle.valore + 1, ultima = numero_marce.valore - 1;
    if (prima > ultima)
        return;
    marce[prima].valore = marce[prima].minimo;
    // When there is just one forward gear it is both first and last, and this assignment replaces
    // the one above.
    marce[ultima].valore = limita_tra(x, marce[ultima].minimo, marce[ultima].massimo);
    const int32_t avanti = ultima - prima + 1;
    if (avanti > 2) {
        // Even steps between the two ends: five forward gears from 0.3 to 0.9 have a step of 0.15,
        // giving 0.45, 0.60 and 0.75 in between.
        float passo = (marce[ultima].valore - marce[prima].valore) / static_cast<float>(avanti - 1);
        for (int32_t i = prima + 1; i < ultima; i++)
            marce[i].valore = marce[i - 1].valore + passo;
    }
}

// A box carrying COMPONENTE_GUASTO counts as uncoupled even with a gear in, so both solving passes
// and aggiorna take their neutral path.
bool scatola_cambio_dy::accoppiato() const
{
    return marcia_inserita != folle.valore && (flag & COMPONENTE_GUASTO) == 0;
}

int32_t scatola_cambio_dy::limita_marcia(int32_t g) const
{
    if (g < 0)
        return 0;
    return g < numero_marce.valore ? g : numero_marce.valore - 1;
}

uint32_t scatola_cambio_dy::calcola_checksum(uint32_t seme)
{
    uint32_t s = seme;
    for (int32_t i = 0; i < numero_marce.valore; i++)
        s = somma_intervallo(s, marce[i]);
    s = somma_checksum(s, numero_marce.valore);
    s = somma_checksum(s, folle.valore);
    for (const parametro_dy* p : {&min_vel_tiro, &max_vel_salita, &max_vel_scalata, &min_vel_scalata,
                                  &inerzia_propria, &efficienza})
        s = somma_checksum(s, p->valore);
    s = somma_checksum(s, ms_salita.valore);
    s = somma_checksum(s, ms_scalata.valore);
    s = somma_checksum(s, molt_strappo.valore);
    s = somma_checksum(s, vita_media.valore);
    return somma_checksum(s, vita_media.valore2);
}

void scatola_cambio_dy::scrivi_setup(file& f)
{
    // Neutral is written too, in index order; leggi_setup reads back by position, so the two loops
    // must stay alike.
    for (int32_t i = 0; i < numero_marce.valore; i++)
        scrivi_regolazione_setup(f, marce[i]);
    std::fprintf(f.flusso, "%d\n", modo_ - 1);
}

void scatola_cambio_dy::leggi_setup(file& f)
{
    lettore_dyx l(f);
    // Only the ratio values change here; applica_setup must follow before the tables used by the
    // dynamics match them.
    for (int32_t i = 0; i < numero_marce.valore; i++)
        leggi_regolazione_setup(l, marce[i]);
    // The file holds the mode less one; a number that is no mode (a hand-edited file) is ignored.
    int32_t m = 0;
    if (l.intero(m) && m >= -1 && m <= (CAMBIO_SENZA_FRIZIONE | CAMBIO_AUTOMATICO) - 1)
        modo_ = m + 1;
}

// A ratio is output speed over input speed. At 0.4, an output turning at 10 means an input at 25,
// and a driven inertia of 5 weighs 5 * 0.16 = 0.8 on the input.
void scatola_cambio_dy::applica_setup()
{
    for (int i = 0; i < MAX_MARCE_DY; i++) {
        float r = marce[i].valore;
        // Zero stands for "no ratio" and avoids a division by zero; aggiorna tests for it during a
        // replay.
        rapporto_inverso[i] = r != 0.0f ? 1.0f / r : 0.0f;
        rapporto_quadro[i] = r * r;
    }
}

void scatola_cambio_dy::azzera()
{
    componente_dy::azzera();
    // Must come before the inertia below, which reads the squared ratios.
    applica_setup();
    const int32_t prima = limita_marcia(folle.valore + 1);
    inerzia = condotto->inerzia * rapporto_quadro[prima] + inerzia_propria.valore;
    velocita_rotazione = 0.0f;
    // Drops a gear command left from before the reset, which calcola_dinamica would otherwise
    // carry out.
    canale(*this, CANALE_MARCIA).flag &= ~FLAG_COMANDO_SCRITTO;
    int32_t partenza;
    // A computer driver starts in the first forward gear with automatic shifting on; any other
    // driver starts in neutral with it off, whatever mode was set earlier.
    if (flag & COMPONENTE_GUIDA_IA) {
        modo_ |= CAMBIO_AUTOMATICO;
        partenza = prima;
    } else {
        modo_ &= ~CAMBIO_AUTOMATICO;
        partenza = folle.valore;
    }
    marcia_obiettivo = marcia_inserita = partenza;
    timer_cambiata = 0;
    sincro_ingresso = sincro_uscita = energia = 0.0f;
    // Each gear is given the mean of the two life values as its energy budget.
    double v = (static_cast<double>(vita_media.valore) + vita_media.valore2) * 0.5;
    for (int i = 0; i < MAX_MARCE_DY; i++) {
        usura[i] = 0.0;
        vita[i] = v;
    }
}

// Turns a gear command into a target only; the gear itself moves in aggiorna. A refused command is
// not queued, because aggiorna clears the written flag at the end of the step.
void scatola_cambio_dy::calcola_dinamica(float[3], float[3])
{
    const canale_comando_dy& comando = canale(*this, CANALE_MARCIA);
    if (!(comando.flag & FLAG_COMANDO_SCRITTO))
        return;
    const int32_t nf = folle.valore;
    // Wide enough that adding any 32-bit relative command to the current gear can't overflow
    // before the range is limited.
    int64_t g;
    if (comando.flag & FLAG_COMANDO_RELATIVO) {
        g = static_cast<int64_t>(marcia_inserita) + comando.intero;
        if (g < 0)
            g = 0;
    } else {
        int64_t v = comando.intero;
        // Absolute commands use the numbers shown by lettera_marcia: negative is reverse, 0 is
        // neutral, and the index skips the neutral slot. With neutral at 1, command 1 becomes
        // index 2; with neutral at 2, command 1 stays 1 and command 2 becomes 3.
        g = v < 0 ? 0 : v == 0 ? nf : (v >= nf ? v + 1 : v);
    }
    if (g > numero_marce.valore - 1)
        g = numero_marce.valore - 1;
    const int32_t richiesta = static_cast<int32_t>(g);

    // No new target is taken during a shift, so the synchronisation under way always works towards
    // one fixed gear.
    if (timer_cambiata > 0 || richiesta == marcia_obiettivo)
        return;
    // Neutral is accepted at any speed and without the clutch, ahead of the checks below, which
    // need a real ratio.
    if (richiesta == nf) {
        marcia_obiettivo = richiesta;
        return;
    }
    // In automatic mode changes between forward gears belong to aggiorna; the driver's commands
    // still select reverse and neutral, or leave them.
    if (richiesta > nf && marcia_inserita > nf && (modo_ & CAMBIO_AUTOMATICO))
        return;
    // Over-rev guard, and its mirror: no gear that would drive the engine backwards, such as reverse
    // while rolling forwards or a forward gear while rolling back. In mode 0 the clutch must be pressed.
    const float ingresso = condotto->velocita_rotazione * rapporto_inverso[richiesta];
    // A reverse ratio of -0.3 with the output at 0.06 gives an input of -0.2 and is refused; at
    // 0.03 it gives -0.09 and is allowed.
    if (ingresso < max_vel_scalata.valore && ingresso > -MAX_VEL_CONTRARIA) {
        if ((modo_ & (CAMBIO_SENZA_FRIZIONE | CAMBIO_AUTOMATICO)) || canale(*this, CANALE_FRIZIONE).valore > 0.75f)
            marcia_obiettivo = richiesta;
    }
}

void scatola_cambio_dy::aggiorna(int tempo)
{
    componente_dy::aggiorna(tempo);
    const int32_t nf = folle.valore, n = numero_marce.valore;

    // In a replay the gear comes from the record, so nothing is chosen, timed or worn here; only
    // the inertia and speed that follow from that gear are rebuilt.
    if (in_riproduzione()) {
        inerzia = condotto->inerzia * rapporto_quadro[marcia_inserita] + inerzia_propria.valore;
        // In neutral the input keeps its speed, as it does live: there is no ratio to follow.
        if (rapporto_inverso[marcia_inserita] != 0.0f)
            velocita_rotazione = condotto->velocita_rotazione * rapporto_inverso[marcia_inserita];
    } else {
        if (timer_cambiata <= 0) {
            if ((modo_ & CAMBIO_AUTOMATICO) && marcia_inserita > nf) {
                const float s = velocita_rotazione;
                const int32_t d = marcia_inserita;
                // Above this speed the box shifts up whatever the throttle, which protects the
                // engine when coasting downhill too.
                if (s > max_vel_scalata.valore && d < n - 1) {
                    marcia_obiettivo = d + 1;
                } else if (canale(*this, CANALE_ACCELERATORE).valore > 0.1f) {
                    // Under throttle the box goes down only if the lower gear would leave the
                    // input clearly under the up-shift speed. With that speed at 1.4, a lower gear
                    // giving 1.1 is taken, but one giving 1.25 is not, as it would soon be shifted
                    // up again.
                    if (s > max_vel_salita.valore && d < n - 1)
                        marcia_obiettivo = d + 1;
                    else if (s < min_vel_tiro.valore && nf + 1 < d &&
                             condotto->velocita_rotazione * rapporto_inverso[d - 1] < max_vel_salita.valore - MARGINE_SCALATA)
                        marcia_obiettivo = d - 1;
                } else if (nf + 1 < d && condotto->velocita_rotazione * rapporto_inverso[d - 1] < min_vel_scalata.valore) {
                    // Off the throttle the test looks at the input speed the lower gear would
                    // give, not at the present one.
                    marcia_obiettivo = d - 1;
                }
            }
            // Every change passes through neutral. The timer counts updates, each standing for 2
            // ms, hence the halving: a shift of 200 ms lasts 100 updates. A change to neutral
            // needs no wait.
            if (marcia_obiettivo != marcia_inserita) {
                if (marcia_obiettivo == nf)
                    timer_cambiata = 0;
                else
                    timer_cambiata = marcia_obiettivo < marcia_inserita ? ms_scalata.valore / 2 : ms_salita.valore / 2;
                marcia_inserita = nf;
            }
        }

        // Wear is a fraction of the gear's life, so 1 means it is used up. Neutral is never
        // charged, so its wear stays 0 and selecting it takes the other branch, which clears
        // COMPONENTE_GUASTO.
        if (usura[marcia_obiettivo] >= 1.0) {
            timer_cambiata = 0;
            flag |= COMPONENTE_DISTRUTTO;
        } else {
            flag &= ~COMPONENTE_GUASTO;
            if (marcia_obiettivo != nf && (flag_simulazione & SIMULAZIONE_DANNI) && vita[marcia_obiettivo] > 0.0)
                usura[marcia_obiettivo] += energia / vita[marcia_obiettivo];
        }

        if (!accoppiato()) {
            inerzia = inerzia_propria.valore;
            // Outside a gear the input has a speed of its own, and this applies the change
            // prepared by the solving passes.
            velocita_rotazione += sincro_ingresso;
            sincro_ingresso = sincro_uscita = 0.0f;
            timer_cambiata -= 1;
            if (timer_cambiata <= 0) {
                timer_cambiata = 0;
                // The last count engages the target, or confirms neutral if that is the target.
                // The speed starts to follow the ratio from the next update.
                marcia_inserita = marcia_obiettivo;
            }
        } else {
            inerzia = inerzia_propria.valore + condotto->inerzia * rapporto_quadro[marcia_inserita];
            // In gear the speed is not integrated but derived from the driven part, so the two
            // can't drift apart.
            velocita_rotazione = condotto->velocita_rotazione * rapporto_inverso[marcia_inserita];
        }
    }
    energia = 0.0f;
    // A command lasts for one update; the controls must write it again to ask for another change.
    canale(*this, CANALE_MARCIA).flag &= ~FLAG_COMANDO_SCRITTO;
}

// First pass: receives the inertia above the box and returns the input's speed change caused by
// the driven side. Out of gear it also prepares the synchronisation that applica_coppia and
// aggiorna complete.
float scatola_cambio_dy::risolvi_accoppiamento(float u)
{
    const int32_t g = marcia_inserita, t = marcia_obiettivo;
    if (accoppiato()) {
        // Moves the inertia above to the output side by dividing by the squared ratio: 0.1 through
        // a ratio of 0.5 is felt as 0.4.
        float r = condotto->risolvi_accoppiamento((u + inerzia_propria.valore) / rapporto_quadro[g]);
        float rr = r * rapporto_inverso[g];
        energia += std::fabs(u * rr * velocita_rotazione);
        return con_efficienza(velocita_rotazione, rr, efficienza.valore);
    }
    float r = condotto->risolvi_accoppiamento(0.0f);
    sincro_ingresso = sincro_uscita = 0.0f;
    if (timer_cambiata <= 0)
        return 0.0f;
    const float jt = condotto->inerzia * rapporto_quadro[t];
    // Gap between the present input speed and the one the target gear will require, counting the
    // change the driven side is already making.
    float bisogno = velocita_rotazione - rapporto_inverso[t] * (r + condotto->velocita_rotazione);
    // Closes one part in timer_cambiata of the gap per step, so it is gone when the timer ends.
    // With a gap of 8, a driven inertia of 3, an input inertia of 1 and 2 steps left, delta is 1:
    // the input changes by -3 and the output by +1, closing 4. The two impulses are equal and
    // opposite.
    float delta = bisogno / (jt + u + inerzia) / static_cast<float>(timer_cambiata);
    sincro_ingresso = -delta * jt;
    sincro_uscita = delta * (u + inerzia);
    energia += std::fabs((u + inerzia) * sincro_ingresso * condotto->velocita_rotazione);
    return sincro_ingresso;
}

void scatola_cambio_dy::applica_coppia(float a)
{
    const int32_t t = marcia_obiettivo;
    if (accoppiato()) {
        float aa = con_efficienza(velocita_rotazione, a, efficienza.valore);
        energia += std::fabs(inerzia * aa * velocita_rotazione);
        // The ratio turns an input speed change into an output one, the reverse of the inverse
        // ratio used in the first pass.
        condotto->applica_coppia(aa * marce[t].valore);
        return;
    }
    // For a computer driver the change from above is dropped and the car feels no reaction from
    // the shift.
    if (flag & COMPONENTE_GUIDA_IA) {
        sincro_uscita = 0.0f;
        a = 0.0f;
    }
    sincro_ingresso += a;
    if (timer_cambiata <= 0) {
        // Still called with zero, because the driven part finishes its own step in this call; a
        // differential works out its locking there.
        condotto->applica_coppia(0.0f);
    } else if (modo_ & (CAMBIO_SENZA_FRIZIONE | CAMBIO_AUTOMATICO)) {
        // With assisted or automatic shifting the input is still synchronised, but the driven side
        // is spared the jolt; only the manual mode below passes it on.
        sincro_uscita = 0.0f;
        condotto->applica_coppia(0.0f);
    } else {
        condotto->applica_coppia(sincro_uscita * marce[t].valore);
    }
}

void scatola_cambio_dy::collega_motore(int f) { condotto->collega_motore(f); }

float scatola_cambio_dy::rapporto_totale(float obiettivo)
{
    // The driven part adjusts itself towards the target first, and the top gear is asked for what
    // remains: a target of 0.12 with 0.25 below asks for 0.48. Limits can prevent an exact match,
    // so the ratio really reached is returned.
    float r = condotto->rapporto_totale(obiettivo);
    if (obiettivo > 0.0f) {
        imposta_rapporto_finale(obiettivo / r);
        applica_setup();
    }
    return r * marce[numero_marce.valore - 1].valore;
}

void scatola_cambio_dy::registra_stato(registratore& r, uint32_t& parola, int32_t& bit)
{
    // Two bits of damage, then four of gear; leggi_stato_registrato must read the same widths in
    // the same order. Four bits cover the 16 table entries.
    r.scrivi_bit(parola, bit, flag & COMPONENTE_DISTRUTTO, 2);
    r.scrivi_bit(parola, bit, static_cast<uint32_t>(marcia_inserita) & 15u, 4);
}

void scatola_cambio_dy::inizia_riproduzione(registratore& r)
{
    componente_dy::inizia_riproduzione(r);
    // Reading the record overwrites these live values, and termina_riproduzione puts them back.
    // Wear needs no copy because aggiorna leaves it alone during a replay.
    obiettivo_salvato = marcia_obiettivo;
    inserita_salvata = marcia_inserita;
    rotazione_salvata = velocita_rotazione;
    timer_salvato = timer_cambiata;
}

void scatola_cambio_dy::leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int, int)
{
    uint32_t danni = r.leggi_bit(parola, bit, 2);
    flag = (flag & ~COMPONENTE_DISTRUTTO) | danni;
    // A replay or a peer may name a gear this box does not have.
    marcia_inserita = marcia_obiettivo = limita_marcia(static_cast<int32_t>(r.leggi_bit(parola, bit, 4)));
}

void scatola_cambio_dy::termina_riproduzione()
{
    componente_dy::termina_riproduzione();
    marcia_obiettivo = obiettivo_salvato;
    marcia_inserita = inserita_salvata;
    velocita_rotazione = rotazione_salvata;
    timer_cambiata = timer_salvato;
}

// ---------------------------------------------------------------------------------------------
// differenziale_dy

differenziale_dy::differenziale_dy(const char* nome, componente_rotante_dy* u1, componente_rotante_dy* u2)
    : componente_rotante_dy(nome), uscita1(nullptr), uscita2(nullptr), inerzia_riflessa(0.0f), j1_riflessa(0.0f),
      j2_riflessa(0.0f), k1(0.0f), k2(0.0f), k1_quadro(0.0f), k2_quadro(0.0f), c1(0.0f), c2(0.0f),
      reazione_a(0.0f), reazione_b(0.0f), differenza_soluzione(0.0f), coppia_ingresso(0.0f),
      differenza_filtrata(0.0f)
{
    for (regolazione_dy* r : {&rapporto_ponte, &ripartizione, &tiro_lo, &rilascio_lo, &tiro_hi, &rilascio_hi,
                              &soglia, &precarica})
        r->passi = 1;
    inerzia = 1.0f;
    carica();
    oggetto::trattieni(u1);
    uscita1 = u1;
    oggetto::trattieni(u2);
    uscita2 = u2;
    // The reset comes last because it reads the inertia of both outputs.
    azzera();
}

differenziale_dy::~differenziale_dy()
{
    rilascia(uscita2);
    rilascia(uscita1);
}

void differenziale_dy::carica()
{
    file f(percorso_componente(nome), file_lettura_binaria);
    RICHIEDI_INTESTAZIONE_DYX(f, "DIFFERENZIALE", "4.0", "File differenziale non compatibile DYXM");
    lettore_dyx l(f);
    leggi_parametro(l, efficienza, "EFFICIENZA", 1.0f);
    leggi_parametro(l, efficienza_interna, "EFFICINTERNA", 1.0f);
    leggi_parametro(l, inerzia_propria, "INERZIA", 1.0f);
    leggi_regolazione(l, rapporto_ponte, "RAPPORTOPONTE", 1.0f);
    leggi_regolazione(l, ripartizione, "RIPARTIZIONE", 1.0f);
    leggi_parametro_intero(l, tipo_blocco_reazione, "TIPOBLOCCOREAZ", 1);
    leggi_regolazione(l, tiro_lo, "TIROLO", 1.0f);
    leggi_regolazione(l, rilascio_lo, "RILASCIOLO", 1.0f);
    // Labels and scale are set by hand because these three entries are read only when the locking
    // law blends with speed.
    tiro_hi.etichetta = "TIROHI";
    rilascio_hi.etichetta = "RILASCIOHI";
    soglia.etichetta = "SOGLIA";
    soglia.scala = 0.002f;
    if (fonde_velocita()) {
        leggi_regolazione(l, tiro_hi, "TIROHI", 1.0f);
        leggi_regolazione(l, rilascio_hi, "RILASCIOHI", 1.0f);
        leggi_regolazione(l, soglia, "SOGLIA", 0.002f);
    }
    leggi_parametro_intero(l, tipo_blocco_slittamento, "TIPOBLOCCOSLIT", 1);
    leggi_regolazione(l, precarica, "PRECARICA(KGM)", SCALA_KGM);
    leggi_parametro(l, esponente, "ESPONENTE", 1.0f);
    leggi_parametro(l, lag_slittamento, "LAGSLITT", 1.0f);
    // Turns the lag into the fraction of the gap closed at each update: 0 gives 1, which follows
    // at once, and 50 gives about 0.90. The file value is lost, so this must run just once per
    // load.
    lag_slittamento.valore = std::exp(-lag_slittamento.valore / 500.0f);
    leggi_parametro_doppio(l, vita_media, "VITAMEDIA(MJ)", SCALA_MJ);
    // The speed weights (1 - s) / R and s / R are divided by in every step.
    if (intervallo_con_zero(rapporto_ponte))
        ERRORE_DY("RAPPORTOPONTE non valido");
    if (!(ripartizione.minimo > 0.0f && ripartizione.minimo < 1.0f && ripartizione.massimo > 0.0f &&
          ripartizione.massimo < 1.0f))
        ERRORE_DY("RIPARTIZIONE non valida");
    if (!(efficienza.valore > 0.0f))
        ERRORE_DY("EFFICIENZA del differenziale non valida");
}

uint32_t differenziale_dy::calcola_checksum(uint32_t seme)
{
    uint32_t s = somma_checksum(seme, tipo_blocco_reazione.valore);
    s = somma_checksum(s, tipo_blocco_slittamento.valore);
    s = somma_checksum(s, efficienza.valore);
    s = somma_checksum(s, efficienza_interna.valore);
    s = somma_checksum(s, inerzia_propria.valore);
    // Only the limits are summed, so two setups inside the same ranges give the same checksum.
    for (const regolazione_dy* r : {&rapporto_ponte, &ripartizione, &tiro_lo, &rilascio_lo, &tiro_hi, &rilascio_hi,
                                    &soglia, &precarica}) {
        s = somma_checksum(s, r->minimo);
        s = somma_checksum(s, r->massimo);
    }
    s = somma_checksum(s, vita_media.valore);
    s = somma_checksum(s, vita_media.valore2);
    s = somma_checksum(s, esponente.valore);
    return somma_checksum(s, lag_slittamento.valore);
}

void differenziale_dy::scrivi_setup(file& f)
{
    scrivi_regolazione_setup(f, rapporto_ponte);
    scrivi_regolazione_setup(f, ripartizione);
    scrivi_regolazione_setup(f, tiro_lo);
    scrivi_regolazione_setup(f, rilascio_lo);
    if (fonde_velocita()) {
        scrivi_regolazione_setup(f, tiro_hi);
        scrivi_regolazione_setup(f, rilascio_hi);
        scrivi_regolazione_setup(f, soglia);
    }
    scrivi_regolazione_setup(f, precarica);
}

void differenziale_dy::leggi_setup(file& f)
{
    lettore_dyx l(f);
    leggi_regolazione_setup(l, rapporto_ponte);
    leggi_regolazione_setup(l, ripartizione);
    leggi_regolazione_setup(l, tiro_lo);
    leggi_regolazione_setup(l, rilascio_lo);
    if (fonde_velocita()) {
        leggi_regolazione_setup(l, tiro_hi);
        leggi_regolazione_setup(l, rilascio_hi);
        leggi_regolazione_setup(l, soglia);
    }
    leggi_regolazione_setup(l, precarica);
}

// The weights satisfy input speed = k1 * output 1 + k2 * output 2. With a ratio of 0.25 and an
// even split both are 2, so outputs at 10 give an input of 40. Call this after any change of ratio
// or split.
void differenziale_dy::applica_setup()
{
    const float r = rapporto_ponte.valore, s = ripartizione.valore;
    k2 = s / r;
    k2_quadro = k2 * k2;
    k1 = (1.0f - s) / r;
    k1_quadro = k1 * k1;
}

void differenziale_dy::aggiorna_inerzia()
{
    j2_riflessa = uscita2->inerzia / k2_quadro;
    j1_riflessa = uscita1->inerzia / k1_quadro;
    inerzia_riflessa = inerzia_propria.valore * rapporto_ponte.valore * rapporto_ponte.valore;
    // The outputs can move independently, so their inertias combine like parallel resistors: 2 and
    // 2 felt at the input give 1, to which the differential's own part is added.
    inerzia = j1_riflessa * j2_riflessa / (j1_riflessa + j2_riflessa) + inerzia_riflessa;
}

void differenziale_dy::azzera()
{
    componente_dy::azzera();
    // The axle ratio is not in this list, so a value chosen through rapporto_totale survives the
    // reset.
    for (regolazione_dy* r : {&ripartizione, &tiro_lo, &rilascio_lo, &tiro_hi, &rilascio_hi, &soglia})
        r->valore = meta(*r);
    precarica.valore = precarica.minimo;
    // The weights must be fresh before aggiorna_inerzia divides by their squares.
    applica_setup();
    velocita_rotazione = 0.0f;
    aggiorna_inerzia();
    c1 = c2 = differenza_soluzione = reazione_a = reazione_b = coppia_ingresso = differenza_filtrata = 0.0f;
}

void differenziale_dy::aggiorna(int tempo)
{
    componente_dy::aggiorna(tempo);
    velocita_rotazione = uscita1->velocita_rotazione * k1 + uscita2->velocita_rotazione * k2;
    aggiorna_inerzia();
    // Smoothed speed difference between the outputs, used by limite_blocco for the progressive
    // preload.
    differenza_filtrata +=
        (uscita2->velocita_rotazione - uscita1->velocita_rotazione - differenza_filtrata) * lag_slittamento.valore;
}

void differenziale_dy::collega_motore(int f)
{
    uscita2->collega_motore(f);
    uscita1->collega_motore(f);
}

float differenziale_dy::rapporto_totale(float obiettivo)
{
    float r1 = uscita1->rapporto_totale(obiettivo);
    float r2 = uscita2->rapporto_totale(obiettivo);
    float u = (r1 + r2) * 0.5f;
    if (obiettivo > 0.0f) {
        // Both outputs have already taken their share of the target, so this ratio covers the
        // rest, within its limits: 0.1 over an average of 0.3 asks for about 0.33.
        rapporto_ponte.valore = limita_tra(obiettivo / u, rapporto_ponte.minimo, rapporto_ponte.massimo);
        applica_setup();
    }
    return u * rapporto_ponte.valore;
}

// First pass: solves each output as if the other were free, then adds the two effects. The stored
// reactions, shares and difference are completed by applica_coppia, so the order of the two calls
// matters.
float differenziale_dy::risolvi_accoppiamento(float u)
{
    const float uu = u + inerzia_riflessa;
    const float f1 = uu / (uu + j2_riflessa);
    // Inertia that output 1 feels through the gears: the input side and output 2 combined, brought
    // to output 1 by its squared weight. With uu and j2_riflessa both 2 and k1 equal to 2, it is 4
    // * 2 * 0.5 = 4.
    const float x1 = k1_quadro * j2_riflessa * f1;
    const float r1 = uscita1->risolvi_accoppiamento(x1);
    reazione_a = (x1 + uscita1->inerzia) * r1;
    const float f2 = uu / (uu + j1_riflessa);
    const float x2 = k2_quadro * j1_riflessa * f2;
    const float r2 = uscita2->risolvi_accoppiamento(x2);
    reazione_b = (x2 + uscita2->inerzia) * r2;
    differenza_soluzione = r1 - r2;
    // Change of output 2, on the input's scale, caused by output 1. In the same example, a change
    // of 1 on output 1 gives -1 here, so the input moves by 2 - 1 = 1. The next line is its
    // mirror.
    c2 = -f1 * k1 * r1;
    c1 = -f2 * k2 * r2;
    const float q = c1 + k1 * r1 + k2 * r2 + c2;
    coppia_ingresso = uu * q;
    return con_efficienza(velocita_rotazione, q, efficienza.valore);
}

float differenziale_dy::valore_blocco(bool tiro) const
{
    const regolazione_dy& lo = tiro ? tiro_lo : rilascio_lo;
    if (!fonde_velocita())
        return lo.valore;
    const regolazione_dy& hi = tiro ? tiro_hi : rilascio_hi;
    const float w = std::fabs(velocita_rotazione), s = soglia.valore;
    if (s + w == 0.0f)
        return lo.valore;
    // Blends from the low value at rest to the high one at speed, halfway when the speed equals
    // the threshold. With 2 and 4, a threshold of 1 and a speed of 3, the result is (2 + 12) / 4 =
    // 3.5.
    return (lo.valore * s + hi.valore * w) / (s + w);
}

float differenziale_dy::limite_blocco(float l) const
{
    const float s = ripartizione.valore;
    float limite;
    switch (tipo_blocco_reazione.valore & 3) {
    case BLOCCO_REAZIONE: {
        // Reactions of opposite sign give no locking from this law.
        float x = reazione_a * reazione_b >= 0.0f
                      ? (l - 1.0f) * std::fmin(std::fabs(s * reazione_a), std::fabs((1.0f - s) * reazione_b))
                      : 0.0f;
        // Never moves more than the imbalance between the sides. With an even split, reactions 100
        // and 40 and a locking value of 3, the law gives 2 * 20 = 40, but the imbalance is 50 - 20
        // = 30, so 30 is used.
        limite = std::fmin(x, std::fabs(s * (reazione_a + reazione_b) - reazione_b));
        break;
    }
    case BLOCCO_BIAS:
        // A bias of 3 gives 2 / 4, half of the input share; a bias of 1 gives nothing.
        limite = (l - 1.0f) / (l + 1.0f) * std::fabs(coppia_ingresso * 0.5f);
        break;
    default:
        limite = l * std::fabs(coppia_ingresso * 0.5f);
        break;
    }
    // A locking value below 1 on a bias law, or below 0, locks nothing.
    if (!(limite >= 0.0f))
        limite = 0.0f;
    float p = precarica.valore;
    // The preload grows with the smoothed slip: at a difference of 250 and an exponent of 2 it is
    // a quarter of the set value.
    if (tipo_blocco_slittamento.valore & PRECARICO_PROGRESSIVO)
        p = precarica.valore * std::pow(std::fabs(differenza_filtrata) / 500.0f, esponente.valore);
    if (tipo_blocco_slittamento.valore & PRECARICO_SOMMATO)
        return limite + p;
    return std::fmax(limite, p);
}

void differenziale_dy::applica_coppia(float a)
{
    const float aa = con_efficienza(velocita_rotazione, a, efficienza.valore);
    // Must use the value left by the first pass before it is overwritten; the division by the axle
    // ratio brings it to the output side for limite_blocco.
    coppia_ingresso = ((inerzia - inerzia_riflessa) * aa - coppia_ingresso) / rapporto_ponte.valore;
    // The lighter output takes the larger part. With reflected inertias 1 and 3 and an input
    // change of 4, this is 1, and the outputs get 3 and 1, which add up to 4 again.
    const float a2 = aa / (j1_riflessa + j2_riflessa);
    c1 = (j2_riflessa * a2 + c1) / k1;
    c2 = (j1_riflessa * a2 + c2) / k2;

    const float limite = limite_blocco(valore_blocco(a2 > 0.0f));
    const float j1 = uscita1->inerzia, j2 = uscita2->inerzia;
    // Impulse that would leave both outputs at the same speed, counting the changes of both
    // passes. A difference of 4 between inertias of 2 and 2 needs 4, which slows one by 2 and
    // speeds the other by 2; beyond the locking limit they keep slipping.
    const float necessaria = (differenza_soluzione + c1 + uscita1->velocita_rotazione - c2 - uscita2->velocita_rotazione) *
                             j1 * j2 / (j1 + j2);
    const float t = limita(necessaria, -limite, limite);
    uscita1->applica_coppia(c1 - t / j1);
    uscita2->applica_coppia(c2 + t / j2);
}
