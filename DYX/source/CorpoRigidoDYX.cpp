/*
 * Moves a rigid body that carries components. In a step, the contact passes and calcola_forze add
 * forces to the components, then integra gathers them in body axes, advances momenta and pose,
 * refreshes the body frame and lets the components update and clear their forces. Velocities are
 * in metres per step, so no time factor appears. In playback the same integra follows a curve
 * through the last three recorded keys instead, and the state saved at the start is put back at
 * the end.
 */
#include "CorpoRigidoDYX.h"

#include <cmath>
#include <cstring>

#include "TerrenoDYX.h"

namespace {

// 1000 km/h in metres per step, and its square: the limit of both velocities.
constexpr double VELOCITA_MASSIMA = 0.5555556;
constexpr double VELOCITA_MASSIMA_2 = 0.308642;
// Smallest normal load of a body-to-body contact that counts.
constexpr float CARICO_MINIMO_COLLISIONE = 3.92e-5f;
constexpr uint32_t RIPRODUZIONE = RIPRODUZIONE_DY;

void azzera3(float v[3]) { v[0] = v[1] = v[2] = 0.0f; }
void azzera3(double v[3]) { v[0] = v[1] = v[2] = 0.0; }

// The result must not be the same array as an operand, since out[0] is written while a[0] and b[0]
// are still needed.
void vettoriale_d(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// One momentum brought into the moving body axes: V_i -= (w x V)_i + 0.5 V_i (|w|^2 - w_i^2).
void ruota_quantita(double V[3], const double w[3])
{
    double wxV[3];
    vettoriale_d(w, V, wxV);
    // The second-order term keeps the length nearly constant. With w = (0, 0.1, 0) and V = (1, 0,
    // 0) the result is (0.995, 0, 0.1), of length about 1.00001.
    const double w2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    double r[3];
    for (int i = 0; i < 3; i++)
        r[i] = V[i] - wxV[i] - 0.5 * V[i] * (w2 - w[i] * w[i]);
    memcpy(V, r, sizeof r);
}

}  // namespace

void tracciamento_pista_dy::azzera()
{
    triangolo_pista = nullptr;
    codice_pista = 0;
    frazione_pista = 0.0f;
    codice_precedente = 0;
    posizione_ultimo_aggiornamento[0] = posizione_ultimo_aggiornamento[1] = 0.0f;
    laterale_pista = 0.0f;
    distanza_pista = 0.0f;
    distacco = 1000.0f;
    fattore_pista = 1.0f;
}

// ---------------------------------------------------------------------------------------------
// Construction and the component lists.

corpo_rigido_dy::corpo_rigido_dy(const char* nome)
    : nodo(nome), flag(0), massa(1000.0f), cinematica(new cinematica_dy()), sagoma(nullptr),
      componenti_dinamici(16), componenti_collidibili(8), componenti(32), contatore_riposo(10000),
      suggerimento_terreno(nullptr)
{
    tracciamento.azzera();
    azzera_moto();
    inerzia[0] = inerzia[1] = inerzia[2] = 500.0f;
    // The fourth entry is the product of inertia between y and z, used by velocita_angolare.
    inerzia[3] = 0.0f;
    azzera3(baricentro);
    // The body always has a shape, so the sphere test and the rest test can use it before a real
    // one is set.
    sagoma = crea_sagoma(SAGOMA_VUOTA, 0, 0, 0.0f);
    sagoma->imposta_cinematica(cinematica);
    memset(&riproduzione, 0, sizeof riproduzione);
}

corpo_rigido_dy::~corpo_rigido_dy()
{
    rilascia(sagoma);
    rilascia(cinematica);
}

componente_dy* corpo_rigido_dy::componente(int i)
{
    if (i < 0 || i >= componenti.numero)
        scrivi_log(3, "n fuori range", i, __FILE__, __LINE__);
    return componenti.elemento(i);
}

// The lists are chosen once, here, so a component needs its frame and shapes before it is added.
// One without a frame takes no part in forces, and one without shapes is not tested for contact.
void corpo_rigido_dy::aggiungi_componente(componente_dy* c)
{
    if (c->cinematica) {
        componenti_dinamici.aggiungi(c);
        if (c->sagome.numero > 0)
            componenti_collidibili.aggiungi(c);
    }
    componenti.aggiungi(c);
}

// ---------------------------------------------------------------------------------------------
// Setup, reset and pose.

void corpo_rigido_dy::applica_setup()
{
    for (int i = componenti.numero - 1; i >= 0; i--)
        componenti.elemento(i)->applica_setup();
}

void corpo_rigido_dy::scrivi_setup(file& f)
{
    // Setup lines are not matched by key, so leggi_setup must visit the components in this same
    // order.
    for (int i = componenti.numero - 1; i >= 0; i--)
        componenti.elemento(i)->scrivi_setup(f);
}

void corpo_rigido_dy::leggi_setup(file& f)
{
    for (int i = componenti.numero - 1; i >= 0; i--)
        componenti.elemento(i)->leggi_setup(f);
}

uint32_t corpo_rigido_dy::calcola_checksum(uint32_t seme) { return seme; }

float corpo_rigido_dy::calcola_scia(const ambiente_dy&, float scia[3])
{
    azzera3(scia);
    return 1.0f;
}

// With the count at 0, interpolation waits for three new keys. The times also return to 0, so the
// next key must have a time above 0 to be accepted.
void corpo_rigido_dy::azzera_chiavi()
{
    memset(riproduzione.campione, 0, sizeof riproduzione.campione);
    memset(riproduzione.scarto, 0, sizeof riproduzione.scarto);
    memset(riproduzione.chiavi, 0, sizeof riproduzione.chiavi);
    memset(riproduzione.pesi, 0, sizeof riproduzione.pesi);
    memset(riproduzione.tempi, 0, sizeof riproduzione.tempi);
    riproduzione.numero_chiavi = 0;
}

void corpo_rigido_dy::azzera_moto()
{
    azzera3(somma_forze);
    azzera3(somma_coppie);
    azzera3(quantita_moto);
    azzera3(momento_angolare);
    azzera3(posizione);
    quaternione[0] = 1.0f;
    quaternione[1] = quaternione[2] = quaternione[3] = 0.0f;
    azzera3(accelerazione_lineare);
    azzera3(accelerazione_angolare);
    // The rest reference is copied from the pose, so it comes after the pose has been reset.
    memcpy(posizione_riposo, posizione, sizeof posizione_riposo);
    memcpy(quaternione_riposo, quaternione, sizeof quaternione_riposo);
}

void corpo_rigido_dy::azzera()
{
    flag &= 0xFFFF0000u;
    azzera_moto();
    tracciamento.azzera();
    cinematica->imposta_identita();
    // The body frame is refreshed before the components are reset, because their frames are
    // computed from it.
    cinematica->aggiorna();
    // Already above the limit of 1000 in integra, so with rest detection on, the next step marks
    // the body at rest without waiting.
    contatore_riposo = 10000;
    azzera_chiavi();
    for (int i = componenti.numero - 1; i >= 0; i--)
        componenti.elemento(i)->azzera();
}

// Only the local matrix is written; the caller still has to call cinematica->aggiorna for the
// world values.
void corpo_rigido_dy::aggiorna_cinematica_da_posa()
{
    quaternione_in_matrice(quaternione[0], quaternione[1], quaternione[2], quaternione[3], cinematica->matrice_locale);
    for (int i = 0; i < 3; i++)
        cinematica->matrice_locale[3][i] = (float)posizione[i];
}

// The axis must have unit length and the angle is in radians. A quarter turn about y gives the
// quaternion (0.7071, 0, 0.7071, 0). Momenta are left alone.
void corpo_rigido_dy::imposta_posa(float x, float y, float z, float angolo, float ax, float ay, float az)
{
    posizione[0] = x;
    posizione[1] = y;
    posizione[2] = z;
    const float s = std::sin(angolo * 0.5f);
    quaternione[0] = std::cos(angolo * 0.5f);
    quaternione[1] = ax * s;
    quaternione[2] = ay * s;
    quaternione[3] = az * s;
    // The stored position is put 1000 off on both axes, so it cannot pass for the place where the
    // body now stands.
    tracciamento.posizione_ultimo_aggiornamento[0] = x + 1000.0f;
    tracciamento.posizione_ultimo_aggiornamento[1] = z + 1000.0f;
    aggiorna_cinematica_da_posa();
    cinematica->aggiorna();
    // The component frames come after the body's, whose world matrix they read.
    for (int i = componenti_dinamici.numero - 1; i >= 0; i--)
        componenti_dinamici.elemento(i)->cinematica->aggiorna();
}

// Changes the position alone; the frame matrix follows when it is next rebuilt, as integra does.
void corpo_rigido_dy::trasla(float dx, float dy, float dz)
{
    posizione[0] += dx;
    posizione[1] += dy;
    posizione[2] += dz;
}

void corpo_rigido_dy::applica_rotazione(float angolo, float ax, float ay, float az)
{
    const float s = std::sin(angolo * 0.5f);
    const float r[4] = {std::cos(angolo * 0.5f), ax * s, ay * s, az * s};
    // The turn multiplies from the left, so its axis is in world axes, whereas integra multiplies
    // from the right for a spin in body axes. The output is also an operand, which
    // prodotto_quaternioni has to allow.
    prodotto_quaternioni(r, quaternione, quaternione);
}

// ---------------------------------------------------------------------------------------------
// Contact passes.

namespace {
// The contact records of one pass, filled and used within it: one set per stepping thread rather than
// 2.5 KB in every body. No allocation during a step.
thread_local contatto_dy contatti_a_[MAX_CONTATTI_DY];
thread_local contatto_dy contatti_b_[MAX_CONTATTI_DY];
}  // namespace

void corpo_rigido_dy::calcola_contatto_terreno(terreno_dy* terreno, int)
{
    const bool solo_ruote = (flag & CORPO_SOLO_RUOTE) != 0;
    for (int i = componenti_collidibili.numero - 1; i >= 0; i--) {
        componente_dy* c = componenti_collidibili.voci[i];
        if (c->distrutto() || c->sagome.numero == 0)
            continue;
        for (int s = 0; s < c->sagome.numero; s++) {
            sagoma_dy* sagoma_c = c->sagome.voci[s];
            // In wheels-only mode the other shapes are skipped until a collision clears the flag.
            if (solo_ruote && sagoma_c->tipo != SAGOMA_RUOTA)
                continue;
            int n = sagoma_c->contatto_terreno(terreno, contatti_a_, MAX_CONTATTI_DY, solo_ruote ? 1 : 0);
            // The reported count is limited to the size of the buffer before it is used as an
            // index.
            if (n > MAX_CONTATTI_DY)
                n = MAX_CONTATTI_DY;
            for (int k = n - 1; k >= 0; k--) {
                contatto_dy& ct = contatti_a_[k];
                c->cinematica->velocita_suolo_punto(ct.punto, ct.velocita);
                // The order matters: the approach speed needs the velocity,
                // fornisci_parametri_contatto turns speed and depth into a load, and
                // calcola_contatto turns the load into force.
                ct.velocita_avvicinamento = prodotto_scalare(ct.normale, ct.velocita);
                c->fornisci_parametri_contatto(ct);
                c->calcola_contatto(ct, c->forza, c->coppia);
            }
        }
    }
}

namespace {

// Accumulator of one side of a component pair: force and torque in its own frame axes.
struct somme_coppia_dy {
    float forza[3];
    float coppia[3];
};

// Subtracts from `dest` (on frame d) the reaction of `src` (on frame s): its force brought
// through world axes, its torque likewise plus the moment of the force about d's origin.
void sottrai_reazione(componente_dy* dest, const cinematica_dy* d, const somme_coppia_dy& src, const cinematica_dy* s)
{
    float f_mondo[3], t_mondo[3], braccio[3], momento[3], tmp[3];
    ruota_in_genitore(src.forza, s->matrice_mondo, f_mondo);
    ruota_in_genitore(src.coppia, s->matrice_mondo, t_mondo);
    // The torque of src is about the origin of s, so the force needs the arm from d to s. A force
    // (0,1,0) with s two units along x from d adds a moment (0,0,2).
    for (int i = 0; i < 3; i++)
        braccio[i] = s->matrice_mondo[3][i] - d->matrice_mondo[3][i];
    prodotto_vettoriale(braccio, f_mondo, momento);
    for (int i = 0; i < 3; i++)
        t_mondo[i] += momento[i];
    ruota_in_proprio(f_mondo, d->matrice_mondo, tmp);
    for (int i = 0; i < 3; i++)
        dest->forza[i] -= tmp[i];
    ruota_in_proprio(t_mondo, d->matrice_mondo, tmp);
    for (int i = 0; i < 3; i++)
        dest->coppia[i] -= tmp[i];
}

}  // namespace

void corpo_rigido_dy::controlla_collisione(corpo_rigido_dy* altro, int)
{
    // One sphere test on the whole bodies avoids the nested loops for bodies that are far apart.
    if (!altro || !sagoma || !altro->sagoma || !sagoma->sovrapposizione_sfere(altro->sagoma))
        return;
    const bool io_congelato = congelato(), altro_congelato = altro->congelato();
    bool contatto = false;
    for (int ir = altro->componenti_collidibili.numero - 1; ir >= 0; ir--) {
        componente_dy* R = altro->componenti_collidibili.elemento(ir);
        if (R->distrutto())
            continue;
        for (int ip = componenti_collidibili.numero - 1; ip >= 0; ip--) {
            componente_dy* P = componenti_collidibili.elemento(ip);
            if (P->distrutto())
                continue;
            bool toccato = false;
            // Fresh sums for each pair of components, because the reactions below are carried
            // between the frames of these two.
            somme_coppia_dy tp = {}, tr = {};
            for (int sr = 0; sr < R->sagome.numero; sr++) {
                sagoma_dy* forma_r = R->sagome.elemento(sr);
                for (int sp = 0; sp < P->sagome.numero; sp++) {
                    sagoma_dy* forma_p = P->sagome.elemento(sp);
                    if (!forma_p->sovrapposizione_sfere(forma_r))
                        continue;
                    int n = forma_p->collisione(forma_r, contatti_a_, contatti_b_, MAX_CONTATTI_DY);
                    if (n > MAX_CONTATTI_DY)
                        n = MAX_CONTATTI_DY;
                    for (int k = n - 1; k >= 0; k--) {
                        contatto_dy& a = contatti_a_[k];
                        contatto_dy& b = contatti_b_[k];
                        float w[3];
                        // For both records the velocity is that of the other body's point minus
                        // the body's own, in the axes of the component that owns the record.
                        R->cinematica->velocita_punto_mondo(b.punto, w);
                        P->cinematica->velocita_relativa_a(a.punto, w, a.velocita);
                        P->cinematica->velocita_punto_mondo(a.punto, w);
                        R->cinematica->velocita_relativa_a(b.punto, w, b.velocita);
                        a.velocita_avvicinamento = prodotto_scalare(a.normale, a.velocita);
                        b.velocita_avvicinamento = prodotto_scalare(b.normale, b.velocita);
                        contatto = true;
                        // A frozen body acts like fixed ground: the other side takes its whole
                        // load straight into its own totals, with no sharing and no reaction.
                        if (io_congelato) {
                            a.carico = 0.0f;
                            R->fornisci_parametri_contatto(b);
                            R->calcola_contatto(b, R->forza, R->coppia);
                            continue;
                        }
                        if (altro_congelato) {
                            P->fornisci_parametri_contatto(a);
                            P->calcola_contatto(a, P->forza, P->coppia);
                            b.carico = 0.0f;
                            continue;
                        }
                        // These first loads assume that each side takes up the full depth; they
                        // serve to divide it below.
                        P->fornisci_parametri_contatto(a);
                        R->fornisci_parametri_contatto(b);
                        const float l = a.carico, m = b.carico;
                        // Written as a negation so that a NaN load is dropped too. Passing it also
                        // keeps the divisors below above zero for positive masses.
                        if (!(l > CARICO_MINIMO_COLLISIONE && m > CARICO_MINIMO_COLLISIONE))
                            continue;
                        // The lighter body takes the larger part of the depth. With equal loads
                        // and masses of 1000 here and 3000 there, qa is 0.75 and qb 0.25; the two
                        // add up to 1.
                        const float c = altro->massa * m, d = massa * l;
                        const float qa = c / (c + d), qb = d / (c + d);
                        a.profondita *= qa;
                        a.velocita_avvicinamento *= qa;
                        b.profondita *= qb;
                        b.velocita_avvicinamento *= qb;
                        // Both loads act like springs in series, then are halved because each
                        // side's result also reaches the other as a reaction. Loads of 4 and 4
                        // give 2 in series, so 1 is used on each side.
                        a.carico = b.carico = 0.5f * l * m / (l + m);
                        P->calcola_contatto(a, tp.forza, tp.coppia);
                        R->calcola_contatto(b, tr.forza, tr.coppia);
                        toccato = true;
                    }
                }
            }
            if (!toccato)
                continue;
            for (int i = 0; i < 3; i++) {
                P->forza[i] += tp.forza[i];
                P->coppia[i] += tp.coppia[i];
                R->forza[i] += tr.forza[i];
                R->coppia[i] += tr.coppia[i];
            }
            // Each side gets the opposite of the other's contact force, which keeps the pair's
            // total momentum unchanged.
            sottrai_reazione(R, R->cinematica, tp, P->cinematica);
            sottrai_reazione(P, P->cinematica, tr, R->cinematica);
        }
    }
    if (!contatto)
        return;
    // A touch wakes the body and turns full ground contact back on. A frozen body keeps its flags.
    if (!io_congelato)
        flag &= ~(CORPO_SOLO_RUOTE | CORPO_A_RIPOSO);
    if (!altro_congelato)
        altro->flag &= ~(CORPO_SOLO_RUOTE | CORPO_A_RIPOSO);
}

void corpo_rigido_dy::calcola_forze(terreno_dy* terreno, const ambiente_dy& ambiente, int)
{
    for (int i = componenti_dinamici.numero - 1; i >= 0; i--) {
        componente_dy* c = componenti_dinamici.voci[i];
        c->calcola_forze(terreno, ambiente, c->forza, c->coppia);
    }
}

// ---------------------------------------------------------------------------------------------
// Integration.

void corpo_rigido_dy::velocita_angolare(const double L[3], double w[3]) const
{
    const double Ix = inerzia[0], Iy = inerzia[1], Iz = inerzia[2], Iyz = inerzia[3];
    const double det = Iy * Iz - Iyz * Iyz;
    w[0] = L[0] / Ix;
    w[1] = (Iz * L[1] - Iyz * L[2]) / det;
    w[2] = (Iy * L[2] - Iyz * L[1]) / det;
}

void corpo_rigido_dy::integra(int tempo)
{
    float vel_lin_prima[3], vel_ang_prima[3];
    // World velocities before the step are kept, since the accelerations are their change over it.
    memcpy(vel_lin_prima, cinematica->vel_lineare_mondo, sizeof vel_lin_prima);
    memcpy(vel_ang_prima, cinematica->vel_angolare_mondo, sizeof vel_ang_prima);

    // Frozen wins over playback: such a body is not moved and is simply marked at rest.
    if ((flag & RIPRODUZIONE) && !congelato()) {
        integra_riproduzione(tempo);
    } else if (congelato()) {
        contatore_riposo = 0;
        flag |= CORPO_A_RIPOSO;
    } else {
        // Component forces into body axes, with their moments about the body origin.
        for (int i = componenti_dinamici.numero - 1; i >= 0; i--) {
            componente_dy* c = componenti_dinamici.voci[i];
            const auto& m = c->cinematica->matrice_locale;
            float F[3], T[3], oxF[3];
            ruota_in_genitore(c->forza, m, F);
            ruota_in_genitore(c->coppia, m, T);
            // Row 3 is the component's origin in the body, so this is the moment its force has
            // about the body origin.
            prodotto_vettoriale(m[3], F, oxF);
            for (int k = 0; k < 3; k++) {
                somma_forze[k] += F[k];
                somma_coppie[k] += T[k] + oxF[k];
            }
        }

        // Gravity: the world vector (0, -m g, 0) in body axes, then the forces.
        const auto& R = cinematica->matrice_locale;
        // Gravity goes straight into the momentum and stays out of somma_forze: it acts at the
        // centre of mass and must not enter the moment correction below. For an upright body only
        // component 1 changes.
        const float peso = massa * GRAVITA_DY;
        for (int j = 0; j < 3; j++)
            quantita_moto[j] -= peso * R[j][1];
        for (int j = 0; j < 3; j++)
            quantita_moto[j] += somma_forze[j];

        // Torques were summed about the origin; subtracting baricentro x F moves them to the
        // centre of mass. A force acting exactly there has the torque c x F and so leaves no spin.
        float cxF[3];
        prodotto_vettoriale(baricentro, somma_forze, cxF);
        for (int j = 0; j < 3; j++)
            momento_angolare[j] += somma_coppie[j] - cxF[j];

        // This spin turns both momenta and later the orientation, so all three use the same
        // rotation. The velocity w is solved again afterwards because the momentum has changed
        // components.
        double w_passo[3];
        velocita_angolare(momento_angolare, w_passo);

        // Both momenta into the moving body axes.
        ruota_quantita(momento_angolare, w_passo);
        ruota_quantita(quantita_moto, w_passo);

        double v[3], w[3];
        for (int j = 0; j < 3; j++)
            v[j] = quantita_moto[j] / massa;
        velocita_angolare(momento_angolare, w);

        const double v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        // The momentum is cut along with the velocity, or the excess would return at the next
        // step.
        if (v2 > VELOCITA_MASSIMA_2) {
            const double f = VELOCITA_MASSIMA / std::sqrt(v2);
            for (int j = 0; j < 3; j++) {
                v[j] *= f;
                quantita_moto[j] = massa * v[j];
            }
        }
        const double w2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
        if (w2 > VELOCITA_MASSIMA_2) {
            const double f = VELOCITA_MASSIMA / std::sqrt(w2);
            for (int j = 0; j < 3; j++) {
                w[j] *= f;
                momento_angolare[j] = inerzia[j] * w[j];
            }
        }

        // Velocity of the origin, which carries the frame.
        const double c[3] = {baricentro[0], baricentro[1], baricentro[2]};
        // The momentum gives the speed of the centre of mass; taking off w x c gives that of the
        // origin, which is the point posizione tracks.
        double wxc[3];
        vettoriale_d(w, c, wxc);
        for (int j = 0; j < 3; j++) {
            v[j] -= wxc[j];
            cinematica->vel_lineare_rel[j] = (float)v[j];
            cinematica->vel_angolare_rel[j] = (float)w[j];
        }

        // Orientation with the spin of the step, then the position along the new axes.
        const float h[3] = {(float)(w_passo[0] * 0.5), (float)(w_passo[1] * 0.5), (float)(w_passo[2] * 0.5)};
        // The first entry approximates the cosine of the half angle: for a spin of 0.1, h is 0.05
        // and the entry 0.99875. Normalizing afterwards removes the small error in length.
        const float incremento[4] = {1.0f - (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) * 0.5f, h[0], h[1], h[2]};
        prodotto_quaternioni(quaternione, incremento, quaternione);
        normalizza_quaternione(quaternione);
        // R refers to this matrix, so rewriting it here makes the position step below use the new
        // axes.
        quaternione_in_matrice(quaternione[0], quaternione[1], quaternione[2], quaternione[3], cinematica->matrice_locale);
        for (int k = 0; k < 3; k++)
            posizione[k] += v[0] * R[0][k] + v[1] * R[1][k] + v[2] * R[2][k];
        for (int k = 0; k < 3; k++)
            cinematica->matrice_locale[3][k] = (float)posizione[k];

        if (flag & CORPO_RILEVA_RIPOSO) {
            if (flag & CORPO_A_RIPOSO) {
                contatore_riposo = 0;
            } else {
                contatore_riposo += 2;
                // The counter grows by 2 a step, so from 0 it takes 501 quiet steps to pass 1000
                // and mark the body at rest.
                if (contatore_riposo > 1000) {
                    contatore_riposo = 0;
                    flag |= CORPO_A_RIPOSO;
                }
                bool mosso = false;
                for (int k = 0; k < 3; k++)
                    mosso = mosso || std::fabs(posizione[k] - posizione_riposo[k]) > 0.01;
                // Multiplying by the radius turns a quaternion difference into a rough distance:
                // at radius 2, a change above 0.005 counts as movement.
                for (int k = 0; k < 4; k++)
                    mosso = mosso || std::fabs(quaternione[k] - quaternione_riposo[k]) * sagoma->raggio > 0.01f;
                if (mosso) {
                    // The reference moves halfway to the present pose, so a body that keeps
                    // drifting restarts the count while a small tremor settles.
                    for (int k = 0; k < 3; k++)
                        posizione_riposo[k] = (posizione_riposo[k] + posizione[k]) * 0.5;
                    for (int k = 0; k < 4; k++)
                        quaternione_riposo[k] = (quaternione_riposo[k] + quaternione[k]) * 0.5f;
                    contatore_riposo = 0;
                }
            }
        }
    }

    // Needed before the differences below, which read the new world velocities.
    cinematica->aggiorna();
    float d[3];
    for (int k = 0; k < 3; k++)
        d[k] = cinematica->vel_lineare_mondo[k] - vel_lin_prima[k];
    // The difference is taken in world axes and only then turned, since the body axes have moved
    // during the step. The result is a change per step.
    ruota_in_proprio(d, cinematica->matrice_mondo, accelerazione_lineare);
    for (int k = 0; k < 3; k++)
        d[k] = cinematica->vel_angolare_mondo[k] - vel_ang_prima[k];
    ruota_in_proprio(d, cinematica->matrice_mondo, accelerazione_angolare);

    // Cleared whichever branch ran, so no force is carried into the next step.
    azzera3(somma_forze);
    azzera3(somma_coppie);
    // Runs after the body frame is refreshed, so component frames see the new pose, and their
    // forces are cleared once they have been used.
    for (int i = componenti.numero - 1; i >= 0; i--)
        componenti.voci[i]->aggiorna(tempo);
}

// ---------------------------------------------------------------------------------------------
// Recording and playback.

void corpo_rigido_dy::registra_stato(registratore& r)
{
    // A frozen body writes no words, and leggi_stato_registrato takes none for it, so the stream
    // stays in step.
    if (congelato())
        return;
    r.scrivi(flag);
    for (int k = 0; k < 3; k++)
        r.scrivi((float)posizione[k]);
    for (int k = 0; k < 4; k++)
        r.scrivi(quaternione[k]);
    uint32_t parola = 0;
    int32_t bit = 0;
    // The components share one bit stream without markers, so playback must visit them in the same
    // order.
    for (int i = componenti.numero - 1; i >= 0; i--)
        componenti.elemento(i)->registra_stato(r, parola, bit);
    r.termina_scrittura_bit(parola, bit);
}

int corpo_rigido_dy::parole_stato_registrato(const registratore& r)
{
    if (congelato())
        return 0;
    // The components' fields have fixed widths, so the length does not depend on the values: write
    // the block once into a scratch recorder of the same detail and count.
    constexpr int PAROLE_MASSIME = 1024;
    int32_t prova[PAROLE_MASSIME];
    registratore conta;
    conta.buffer_scrittura = prova;
    conta.capacita = PAROLE_MASSIME;
    // Type and detail are copied because a component's registra_stato receives the recorder and
    // may write according to them.
    conta.tipo = r.tipo;
    conta.dettaglio = r.dettaglio;
    registra_stato(conta);
    return conta.numero;
}

void corpo_rigido_dy::salta_stato_registrato(registratore& r)
{
    const int n = parole_stato_registrato(r);
    // The length is compared with what is left in the stream, so the position cannot move past its
    // end.
    if (r.posizione < 0 || n > r.dimensione - r.posizione)
        ERRORE_FATALE("errore registratore", r.posizione);
    r.posizione += n;
}

void corpo_rigido_dy::inizia_riproduzione(registratore& r)
{
    riproduzione_corpo_dy& s = riproduzione;
    // Saved before the playback bits are added, so termina_riproduzione can bring back the low
    // half as it was.
    s.flag_salvati = flag;
    memcpy(s.quantita_moto, quantita_moto, sizeof s.quantita_moto);
    memcpy(s.momento_angolare, momento_angolare, sizeof s.momento_angolare);
    memcpy(s.posizione, posizione, sizeof s.posizione);
    memcpy(s.quaternione, quaternione, sizeof s.quaternione);
    s.massa = massa;
    memcpy(s.inerzia, inerzia, sizeof s.inerzia);
    s.codice_pista = tracciamento.codice_pista;
    // The body is held still until enough keys have arrived.
    flag |= ((r.tipo == tipo_registratore_rete) ? RIPRODUZIONE_RETE : RIPRODUZIONE_REPLAY) | CORPO_FERMO;
    azzera_chiavi();
    for (int i = componenti.numero - 1; i >= 0; i--)
        componenti.elemento(i)->inizia_riproduzione(r);
}

// Quadratic through three keys, with the constant divisors already in pesi. The slots may be in
// any time order. For times 0, 10, 20 and t = 10, a and c are 0 and b is 1, which returns key 1
// exactly.
void corpo_rigido_dy::interpola_chiavi(float t, float out[7]) const
{
    const riproduzione_corpo_dy& s = riproduzione;
    const float t0 = (float)s.tempi[0], t1 = (float)s.tempi[1], t2 = (float)s.tempi[2];
    const float a = s.pesi[0] * (t - t1) * (t - t2);
    const float b = s.pesi[1] * (t - t0) * (t - t2);
    const float c = s.pesi[2] * (t - t0) * (t - t1);
    for (int i = 0; i < 7; i++)
        out[i] = a * s.chiavi[0][i] + b * s.chiavi[1][i] + c * s.chiavi[2][i];
}

void corpo_rigido_dy::leggi_stato_registrato(registratore& r, int tempo_chiave, int tempo_attuale)
{
    if (congelato()) {
        flag &= ~CORPO_FERMO;
        return;
    }
    riproduzione_corpo_dy& s = riproduzione;
    // The remainder gives the slot of the newest key. Accepting only later times also keeps the
    // three times distinct, which the divisions for the weights need.
    if (tempo_chiave <= s.tempi[s.numero_chiavi % 3]) {
        // A key not newer than the last one: its block is skipped whole, so that the bodies recorded
        // after this one in the same stream read their own words.
        salta_stato_registrato(r);
        return;
    }

    const uint32_t registrato = r.leggi_u();
    flag = (flag & 0xFFFF0000u) | (registrato & 0xFFFFu);
    float p[3], q[4];
    for (float& x : p)
        x = r.leggi_f();
    for (float& x : q)
        x = r.leggi_f();
    // A key holds the quaternion first and the position from index 4, the reverse of the order in
    // the stream.
    memcpy(s.campione, q, sizeof q);
    memcpy(s.campione + 4, p, sizeof p);

    // The three slots are used as a ring: key 5 goes to slot 2 and replaces key 2.
    s.numero_chiavi++;
    const int slot = (int)(s.numero_chiavi % 3);
    memcpy(s.chiavi[slot], s.campione, sizeof s.campione);
    s.tempi[slot] = tempo_chiave;
    if (s.numero_chiavi > 2) {
        const float t0 = (float)s.tempi[0], t1 = (float)s.tempi[1], t2 = (float)s.tempi[2];
        s.pesi[0] = 1.0f / ((t0 - t1) * (t0 - t2));
        s.pesi[1] = 1.0f / ((t1 - t0) * (t1 - t2));
        s.pesi[2] = 1.0f / ((t2 - t0) * (t2 - t1));
    }
    // Set again because the low half of the flags was just taken from the recording.
    flag |= (r.tipo == tipo_registratore_rete) ? RIPRODUZIONE_RETE : RIPRODUZIONE_REPLAY;

    uint32_t parola;
    int32_t bit;
    r.inizia_lettura_bit(parola, bit);
    for (int i = componenti.numero - 1; i >= 0; i--)
        componenti.elemento(i)->leggi_stato_registrato(r, parola, bit, tempo_chiave, tempo_attuale);

    // The recording says that the body stood still, so the keys are dropped and interpolation
    // starts over with three new ones.
    if (flag & CORPO_FERMO) {
        azzera_chiavi();
        return;
    }
    if (s.numero_chiavi > 2) {
        interpola_chiavi((float)tempo_attuale, s.campione);
        // The new curve may not pass through the pose now shown. The gap is kept and faded out by
        // integra_riproduzione, so the body does not jump.
        for (int k = 0; k < 4; k++)
            s.scarto[k] = quaternione[k] - s.campione[k];
        for (int k = 0; k < 3; k++)
            s.scarto[4 + k] = (float)posizione[k] - s.campione[4 + k];
        const float d2 = s.scarto[4] * s.scarto[4] + s.scarto[5] * s.scarto[5] + s.scarto[6] * s.scarto[6];
        // A gap of more than 16 units is not smoothed; the body goes straight to the curve.
        if (d2 > 256.0f)
            memset(s.scarto, 0, sizeof s.scarto);
        return;
    }
    // With one or two keys there is no curve yet, so the recorded pose is applied directly and the
    // body held.
    flag |= CORPO_FERMO;
    memcpy(quaternione, s.campione, sizeof quaternione);
    for (int k = 0; k < 3; k++)
        posizione[k] = s.campione[4 + k];
    aggiorna_cinematica_da_posa();
    cinematica->aggiorna();
}

void corpo_rigido_dy::integra_riproduzione(int tempo)
{
    riproduzione_corpo_dy& s = riproduzione;
    if (s.numero_chiavi <= 2)
        return;
    interpola_chiavi((float)tempo, s.campione);
    for (int i = 0; i < 7; i++) {
        // The gap loses 1% a step, so about 37% of it is left after 100 steps.
        s.scarto[i] *= 0.99f;
        s.campione[i] += s.scarto[i];
    }
    // Neither the interpolation nor the added gap keeps unit length.
    normalizza_quaternione(s.campione);

    float* vl = cinematica->vel_lineare_rel;
    float* o = cinematica->matrice_locale[3];
    // The matrix still holds the previous position, so this difference is the velocity per step.
    // It must come before the position is overwritten.
    for (int k = 0; k < 3; k++)
        vl[k] = s.campione[4 + k] - o[k];
    // More than one unit in a step is treated as a jump, and the linear velocity becomes zero
    // rather than a huge value.
    if (vl[0] * vl[0] + vl[1] * vl[1] + vl[2] * vl[2] > 1.0f) {
        azzera3(vl);
    } else {
        // The product is the turn from the old orientation to the new one in body axes. Its vector
        // part is about half the angle, so doubling it gives the spin per step.
        const float coniugato[4] = {quaternione[0], -quaternione[1], -quaternione[2], -quaternione[3]};
        float dq[4];
        prodotto_quaternioni(coniugato, s.campione, dq);
        for (int k = 0; k < 3; k++)
            cinematica->vel_angolare_rel[k] = 2.0f * dq[k + 1];
    }
    for (int k = 0; k < 3; k++) {
        o[k] = s.campione[4 + k];
        posizione[k] = s.campione[4 + k];
    }
    memcpy(quaternione, s.campione, sizeof quaternione);
    quaternione_in_matrice(quaternione[0], quaternione[1], quaternione[2], quaternione[3], cinematica->matrice_locale);
    // A copy is used because vl is both source and result. The difference was in the parent's axes
    // and the velocity must be in the body's new ones.
    float v_mondo[3] = {vl[0], vl[1], vl[2]};
    ruota_in_proprio(v_mondo, cinematica->matrice_locale, vl);

    // If the newest key is more than 1000 time units old, the curve would run far beyond its data,
    // so the body is held and the keys dropped.
    if (tempo - s.tempi[s.numero_chiavi % 3] > 1000) {
        azzera_chiavi();
        flag |= CORPO_FERMO;
    }
}

void corpo_rigido_dy::termina_riproduzione()
{
    const riproduzione_corpo_dy& s = riproduzione;
    flag = (flag & 0xFFFF0000u) | (s.flag_salvati & 0xFFFFu);
    memcpy(quantita_moto, s.quantita_moto, sizeof quantita_moto);
    memcpy(momento_angolare, s.momento_angolare, sizeof momento_angolare);
    memcpy(posizione, s.posizione, sizeof posizione);
    memcpy(quaternione, s.quaternione, sizeof quaternione);
    massa = s.massa;
    memcpy(inerzia, s.inerzia, sizeof inerzia);
    tracciamento.codice_pista = s.codice_pista;
    azzera3(somma_forze);
    azzera3(somma_coppie);
    // The restored pose reaches the frame before the components leave playback, so they find the
    // body where it was.
    aggiorna_cinematica_da_posa();
    cinematica->aggiorna();
    tracciamento.posizione_ultimo_aggiornamento[0] = cinematica->matrice_locale[3][0] + 1000.0f;
    tracciamento.posizione_ultimo_aggiornamento[1] = cinematica->matrice_locale[3][2] + 1000.0f;
    for (int i = componenti.numero - 1; i >= 0; i--)
        componenti.elemento(i)->termina_riproduzione();
}

void corpo_rigido_dy::scrivi_stato(registratore& r)
{
    for (int k = 0; k < 3; k++)
        r.scrivi((float)posizione[k]);
    for (int k = 0; k < 4; k++)
        r.scrivi(quaternione[k]);
}

void corpo_rigido_dy::leggi_stato(registratore& r)
{
    // The seven words are read even when they will not be used, which keeps the stream aligned.
    // They also become the new rest reference.
    for (int k = 0; k < 3; k++)
        posizione_riposo[k] = r.leggi_f();
    for (int k = 0; k < 4; k++)
        quaternione_riposo[k] = r.leggi_f();
    // The pose is applied only to a body that detects rest, is at rest and is not frozen; a moving
    // one keeps its own.
    if ((flag & (CORPO_CONGELATO | CORPO_RILEVA_RIPOSO | CORPO_A_RIPOSO)) != (CORPO_RILEVA_RIPOSO | CORPO_A_RIPOSO))
        return;
    bool diverso = false;
    for (int k = 0; k < 3; k++)
        diverso = diverso || std::fabs(posizione_riposo[k] - posizione[k]) > 0.02;
    for (int k = 0; k < 4; k++)
        diverso = diverso || std::fabs(quaternione_riposo[k] - quaternione[k]) > 0.02f;
    if (!diverso)
        return;
    memcpy(posizione, posizione_riposo, sizeof posizione);
    memcpy(quaternione, quaternione_riposo, sizeof quaternione);
    // The moved body is woken, but the high counter lets the next step mark it at rest again.
    flag &= ~CORPO_A_RIPOSO;
    contatore_riposo = 10000;
    aggiorna_cinematica_da_posa();
    cinematica->aggiorna();
}
