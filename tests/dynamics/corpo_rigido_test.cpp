/*
 * Exercises the rigid body: integration, speed limits, contacts with the ground and with other
 * bodies, rest detection and state loading. Helper components push with a fixed force or act as
 * springs, and a scripted shape supplies known contacts, so results can be worked out by hand. A
 * step is 2 ms and velocities are per step, which makes gravity 9.8 x 0.002 x 0.002 = 3.92e-5 m
 * per step squared. Linear and angular momentum are held in body axes, so comparisons between
 * bodies or over time first turn them into world axes. Within a step, ground contacts come first,
 * then forces, then integration.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CorpoRigidoDYX.h"
#include "dynamics/supporto_dy.h"
#include "dynamics/terreno_prova.h"
#include "foundation/cartella_temporanea.h"

namespace {

// A component on a frame of the body that pushes with a fixed force every step.
class spinta : public componente_dy {
public:
    // The component gets its own frame, a child of the body's. Setting the frame retains it, so
    // the constructor drops the reference it got from new and the component stays the owner.
    spinta(cinematica_dy* corpo, float fx, float fy, float fz) : componente_dy("SPIN")
    {
        cinematica_dy* c = new cinematica_dy();
        c->imposta_genitore(corpo);
        imposta_cinematica(c);
        rilascia(c);
        f_[0] = fx;
        f_[1] = fy;
        f_[2] = fz;
    }
    void calcola_forze(terreno_dy*, const ambiente_dy&, float F[3], float[3]) override
    {
        // Adds to F instead of assigning it, so whatever the caller has already summed there is
        // kept.
        for (int i = 0; i < 3; i++)
            F[i] += f_[i];
    }
    void aggiorna(int t) override
    {
        // The component's own frame is refreshed before the base update runs, so that update finds
        // it in line with the body's new pose.
        cinematica->aggiorna();
        componente_dy::aggiorna(t);
    }

private:
    float f_[3];
};

// A spring-damper contact: load = k depth + c approach, force along the normal.
class molla : public componente_dy {
public:
    // Takes over the caller's reference to the shape: adding the shape retains it and the release
    // drops the creator's share. A caller that goes on using the pointer relies on this component
    // staying alive.
    molla(cinematica_dy* corpo, sagoma_dy* s, float k, float c) : componente_dy("MOLL"), k_(k), c_(c)
    {
        cinematica_dy* f = new cinematica_dy();
        f->imposta_genitore(corpo);
        imposta_cinematica(f);
        rilascia(f);
        s->imposta_cinematica(f);
        aggiungi_sagoma(s);
        rilascia(s);
    }
    void fornisci_parametri_contatto(contatto_dy& ct) override
    {
        float l = ct.profondita * k_ + ct.velocita_avvicinamento * c_;
        // The load never goes below zero, so a contact that separates fast against the damper
        // cannot pull the surfaces together.
        ct.carico = l > 0 ? l : 0;
        // The copy is taken after the load is set, so tests see the contact with its final load.
        visti.push_back(ct);
    }
    void calcola_contatto(contatto_dy& ct, float F[3], float T[3]) override
    {
        float f[3], m[3];
        for (int i = 0; i < 3; i++)
            f[i] = ct.normale[i] * ct.carico;
        // The torque is point x force about the origin in which the point is given. With the point
        // at (0, -0.3, 0) and a force along y the two are parallel and the torque is zero.
        prodotto_vettoriale(ct.punto, f, m);
        for (int i = 0; i < 3; i++) {
            F[i] += f[i];
            T[i] += m[i];
        }
    }
    void aggiorna(int t) override
    {
        cinematica->aggiorna();
        componente_dy::aggiorna(t);
    }
    std::vector<contatto_dy> visti;

private:
    float k_, c_;
};

// A shape that hands back scripted contacts and remembers how it was asked.
class sagoma_copione : public sagoma_dy {
public:
    explicit sagoma_copione(int tipo_sagoma) : sagoma_dy(tipo_sagoma) {}
    // Ignores the terrain, which may therefore be null, and copies no more contacts than the
    // caller's array can hold.
    int contatto_terreno(terreno_dy*, contatto_dy* c, int capacita, int senza_muri) override
    {
        chiamate++;
        ultimo_senza_muri = senza_muri;
        int n = 0;
        for (const contatto_dy& k : copione)
            if (n < capacita)
                c[n++] = k;
        return n;
    }
    std::vector<contatto_dy> copione;
    int chiamate = 0;
    int ultimo_senza_muri = -1;
};

// Makes the body a ball of bound 1 with a soft sphere spring of radius 0.5 at its centre; returns the spring.
molla* palla(corpo_rigido_dy& b)
{
    // The bound of 1 is larger than the spring sphere of 0.5, so two such balls can be near each
    // other without contact: the springs touch only when the centres are less than 1 apart.
    b.sagoma->imposta_raggio(1);
    molla* m = new molla(b.cinematica, crea_sagoma(SAGOMA_SFERA, 0, 0, 0.5f), 0.5f, 0);
    b.aggiungi_componente(m);
    return m;
}

// Runs one 2 ms step. A null terrain skips the contact phase, leaving the body in free flight;
// contacts must precede the force sum and integration, which moves the body on.
void passo(corpo_rigido_dy& b, terreno_dy* t, int& tempo)
{
    static const ambiente_dy aria = {{0, 0, 0}, 20, 1};
    tempo += 2;
    if (t)
        b.calcola_contatto_terreno(t, tempo);
    b.calcola_forze(t, aria, tempo);
    b.integra(tempo);
}

void quantita_mondo(const corpo_rigido_dy& b, double out[3])
{
    const auto& m = b.cinematica->matrice_mondo;
    // Row convention: the body-axis vector is multiplied from the left, so row i of the matrix is
    // body axis i in world axes.
    for (int c = 0; c < 3; c++)
        out[c] = b.quantita_moto[0] * m[0][c] + b.quantita_moto[1] * m[1][c] + b.quantita_moto[2] * m[2][c];
}

}  // namespace

TEST(CorpoRigido, CadutaLiberaDiUnPasso)
{
    corpo_rigido_dy b("CORP");
    int t = 0;
    passo(b, nullptr, t);
    EXPECT_NEAR(b.quantita_moto[0], 0.0, 1e-12);
    // The mass is 1000, so one step of gravity adds 1000 x -3.92e-5 = -0.0392. The position moves
    // by the full new velocity, not by half of it, because velocity is updated first.
    EXPECT_NEAR(b.quantita_moto[1], -0.0392, 1e-7);
    EXPECT_NEAR(b.cinematica->vel_lineare_mondo[1], -3.92e-5f, 1e-10);
    EXPECT_NEAR(b.posizione[1], -3.92e-5, 1e-10);
    EXPECT_NEAR(b.accelerazione_lineare[1], -3.92e-5f, 1e-10);
}

TEST(CorpoRigido, RuotatoDiNovantaGradiSuZSenteLaGravitaLungoX)
{
    corpo_rigido_dy b("CORP");
    // The pose takes a position, an angle and an axis. After 90 degrees about z the body's x
    // points along world y, so gravity shows up as negative x momentum while the world position
    // still falls along y.
    b.imposta_posa(0, 0, 0, (float)M_PI / 2, 0, 0, 1);
    int t = 0;
    passo(b, nullptr, t);
    EXPECT_NEAR(b.quantita_moto[0], -0.0392, 1e-7);
    EXPECT_NEAR(b.quantita_moto[1], 0.0, 1e-8);
    EXPECT_NEAR(b.posizione[1], -3.92e-5, 1e-10);
}

TEST(CorpoRigido, LimitiDiVelocita)
{
    corpo_rigido_dy lin("LINE");
    // 0.6 m per step is over the limit of 0.5555556, which is 1000 km/h at 2 ms per step. The
    // clamp acts on the whole speed, so the y part gained from gravity counts in the norm.
    lin.quantita_moto[2] = 0.6 * 1000;
    int t = 0;
    passo(lin, nullptr, t);
    const double v = std::sqrt(lin.quantita_moto[1] * lin.quantita_moto[1] + lin.quantita_moto[2] * lin.quantita_moto[2]) / 1000;
    EXPECT_NEAR(v, 0.5555556, 1e-6);
    EXPECT_NEAR(lin.cinematica->vel_lineare_rel[2], 0.5555556f, 1e-5);

    corpo_rigido_dy ang("ANGO");
    ang.inerzia[1] = 800;
    ang.inerzia[3] = 100;  // the rebuilt momentum ignores the product of inertia
    // With an inertia of 500 about x this asks for 0.6 rad per step. The limit cuts it to
    // 0.5555556 and the momentum is rebuilt as 500 x 0.5555556, about 277.8.
    ang.momento_angolare[0] = 0.6 * 500;
    passo(ang, nullptr, t);
    EXPECT_NEAR(ang.cinematica->vel_angolare_rel[0], 0.5555556f, 1e-6);
    EXPECT_NEAR(ang.momento_angolare[0], 500 * 0.5555556, 1e-3);
}

// Three different moments of inertia make the body tumble, so its momentum in body axes changes
// all the time while the world vector should stay put. Gravity gives no torque about the centre,
// so it does not disturb the comparison.
TEST(CorpoRigido, RotazioneLiberaConservaIlMomentoAngolareNelMondo)
{
    corpo_rigido_dy b("SPIN");
    b.inerzia[0] = 400;
    b.inerzia[1] = 900;
    b.inerzia[2] = 1000;
    // About 0.5, 1 and 0.25 rad/s about x, y and z.
    b.momento_angolare[0] = 400 * 0.001;
    b.momento_angolare[1] = 900 * 0.002;
    b.momento_angolare[2] = 1000 * 0.0005;
    const auto mondo = [&](double L[3]) {
        const auto& m = b.cinematica->matrice_mondo;
        for (int c = 0; c < 3; c++)
            L[c] = b.momento_angolare[0] * m[0][c] + b.momento_angolare[1] * m[1][c] + b.momento_angolare[2] * m[2][c];
    };
    double L0[3];
    mondo(L0);
    const double modulo = std::sqrt(L0[0] * L0[0] + L0[1] * L0[1] + L0[2] * L0[2]);
    int t = 0;
    double deriva_massima = 0;
    for (int i = 0; i < 10000; i++) {
        passo(b, nullptr, t);
        double L[3];
        mondo(L);
        const double d = std::sqrt((L[0] - L0[0]) * (L[0] - L0[0]) + (L[1] - L0[1]) * (L[1] - L0[1]) +
                                   (L[2] - L0[2]) * (L[2] - L0[2]));
        deriva_massima = std::fmax(deriva_massima, d / modulo);
    }
    // The momentum rotation is first order: a small drift (about 1% here over 20 s and three turns),
    // not an exact invariant.
    EXPECT_LT(deriva_massima, 0.015) << deriva_massima;
    EXPECT_GT(deriva_massima, 0.0) << deriva_massima;
}

TEST(CorpoRigido, ForzaCostanteDaUnImpulsoPerPasso)
{
    corpo_rigido_dy b("CORP");
    spinta* s = new spinta(b.cinematica, 0.5f, 0, 0);
    b.aggiungi_componente(s);
    componente_dy* senza = new componente_dy("NULL");  // no frame: neither pushed nor summed
    b.aggiungi_componente(senza);
    EXPECT_EQ(b.componenti_dinamici.numero, 1);
    EXPECT_EQ(b.componenti.numero, 2);
    int t = 0;
    for (int i = 0; i < 100; i++)
        passo(b, nullptr, t);
    // 100 steps of 0.5 give 50, and gravity gives 100 x -0.0392 = -3.92.
    EXPECT_NEAR(b.quantita_moto[0], 50.0, 1e-4);
    EXPECT_NEAR(b.quantita_moto[1], -3.92, 1e-5);
    EXPECT_EQ(b.componente(1), senza);
    cartella_temporanea c;
    EXPECT_FATALE(b.componente(2), "n fuori range");
    rilascia(s);
    rilascia(senza);
}

TEST(CorpoRigido, PassaggioContattiTerreno)
{
    corpo_rigido_dy b("CORP");
    b.quantita_moto[1] = -1000 * 0.01;  // falling at 1 cm per step
    int t = 0;
    // This step carries the momentum into the frame's velocity, which the contact speeds are taken
    // from, and adds one step of gravity: hence 0.01 + 3.92e-5 below.
    passo(b, nullptr, t);
    sagoma_copione* ruota = new sagoma_copione(SAGOMA_RUOTA);
    sagoma_copione* scocca = new sagoma_copione(SAGOMA_CUBO);
    contatto_dy a = {}, c = {};
    a.profondita = 0.01f;
    a.normale[1] = 1;
    a.punto[1] = -0.3f;
    c = a;
    c.profondita = 0.02f;
    ruota->copione = {a, c};
    scocca->copione = {a};
    molla* m = new molla(b.cinematica, ruota, 1, 0);
    m->aggiungi_sagoma(scocca);
    b.aggiungi_componente(m);
    molla* distrutta = new molla(b.cinematica, new sagoma_copione(SAGOMA_SFERA), 1, 0);
    // A destroyed component stays in the collidable list, which still counts 2, but receives no
    // contacts.
    distrutta->flag |= COMPONENTE_DISTRUTTO;
    b.aggiungi_componente(distrutta);
    EXPECT_EQ(b.componenti_collidibili.numero, 2);

    b.calcola_contatto_terreno(nullptr, t);
    // Two contacts come from the wheel shape and one from the body shape.
    ASSERT_EQ(m->visti.size(), 3u);
    EXPECT_EQ(m->visti[0].profondita, 0.02f) << "contacts of a shape from the last to the first";
    for (const contatto_dy& k : m->visti) {
        // Still ground seen from a point falling at 1 cm per step: moving up.
        EXPECT_NEAR(k.velocita[1], 0.01f + 3.92e-5f, 1e-6);
        // The normal is (0, 1, 0), so the approach speed is just the y part of the velocity.
        EXPECT_NEAR(k.velocita_avvicinamento, k.velocita[1], 1e-7);
    }
    EXPECT_TRUE(distrutta->visti.empty());
    EXPECT_GT(m->forza[1], 0.0f);

    m->visti.clear();
    b.flag |= CORPO_SOLO_RUOTE;
    b.calcola_contatto_terreno(nullptr, t);
    EXPECT_EQ(m->visti.size(), 2u);
    EXPECT_EQ(ruota->ultimo_senza_muri, 1);
    EXPECT_EQ(scocca->chiamate, 1) << "wheels only: a body shape is not asked";
    // The wheel shape needs no release here because the spring's constructor already dropped the
    // creator's reference; this one was added separately and still has it.
    rilascia(scocca);
    rilascia(m);
    rilascia(distrutta);
}

TEST(CorpoRigido, DueCorpiSiScambianoQuantitaDiMotoUgualeEOpposta)
{
    corpo_rigido_dy a("AAAA"), b("BBBB");
    molla* ma = palla(a);
    molla* mb = palla(b);
    a.azzera();
    b.azzera();
    a.imposta_posa(0, 0, 0, 0, 0, 1, 0);
    // The spheres overlap by about 0.05 at the start, and the 0.02 offset in z tilts the contact
    // line so that momentum is exchanged along z too.
    b.imposta_posa(0.95f, 0.0f, 0.02f, 0, 0, 1, 0);
    a.quantita_moto[0] = 1000 * 0.002;
    // Both flags are set on purpose: the collision must wake the body and lift the wheels-only
    // restriction.
    a.flag |= CORPO_SOLO_RUOTE | CORPO_A_RIPOSO;
    double pa0[3], pb0[3];
    quantita_mondo(a, pa0);
    quantita_mondo(b, pb0);
    int t = 0;
    const int passi = 20;
    for (int i = 0; i < passi; i++) {
        t += 2;
        a.controlla_collisione(&b, t);
        a.integra(t);
        b.integra(t);
    }
    EXPECT_EQ(a.flag & (CORPO_SOLO_RUOTE | CORPO_A_RIPOSO), 0u);
    double pa[3], pb[3];
    quantita_mondo(a, pa);
    quantita_mondo(b, pb);
    // The loop never sums forces, yet each body still gains 1000 x 3.92e-5 downwards per step,
    // 0.784 over 20 steps. Adding that back leaves only what the contact exchanged.
    const double gravita = 1000 * 3.92e-5 * passi;
    EXPECT_GT(pb[0] - pb0[0], 0.1) << "B was pushed";
    EXPECT_NEAR(pa[0] - pa0[0], -(pb[0] - pb0[0]), 1e-5);
    EXPECT_NEAR(pa[1] - pa0[1] + gravita, -(pb[1] - pb0[1] + gravita), 1e-5);
    EXPECT_NEAR(pa[2] - pa0[2], -(pb[2] - pb0[2]), 1e-5);
    rilascia(ma);
    rilascia(mb);
}

TEST(CorpoRigido, UnCorpoCongelatoNonSiMuoveMai)
{
    corpo_rigido_dy a("AAAA"), fisso("FISS");
    molla* ma = palla(a);
    molla* mf = palla(fisso);
    fisso.flag = CORPO_CONGELATO;
    fisso.imposta_posa(0.95f, 0, 0, 0, 0, 1, 0);
    a.imposta_posa(0, 0, 0, 0, 0, 1, 0);
    a.quantita_moto[0] = 1000 * 0.002;
    int t = 0;
    for (int i = 0; i < 50; i++) {
        t += 2;
        // The frozen body is the one that runs the check, so the push must reach the other body
        // even when the caller itself cannot move.
        fisso.controlla_collisione(&a, t);
        a.integra(t);
        fisso.integra(t);
        EXPECT_TRUE(fisso.flag & CORPO_A_RIPOSO);
    }
    // Exact comparison: the pose was given as a float, so the expected value is 0.95f widened to
    // double, not 0.95.
    EXPECT_EQ(fisso.posizione[0], (double)0.95f);
    EXPECT_EQ(fisso.posizione[1], 0.0);
    EXPECT_LT(a.quantita_moto[0], 0.0) << "bounced off";
    registratore_prova r;
    fisso.registra_stato(r);
    EXPECT_EQ(r.numero, 0) << "a frozen body records nothing";
    rilascia(ma);
    rilascia(mf);
}

TEST(CorpoRigido, RilevamentoDelRiposo)
{
    corpo_rigido_dy b("OSTA");
    b.sagoma->imposta_raggio(1);
    // The upward push of 0.0392 per step cancels the weight, so the body hangs still without any
    // ground.
    spinta* sostegno = new spinta(b.cinematica, 0, 1000 * 3.92e-5f, 0);
    b.aggiungi_componente(sostegno);
    b.flag = CORPO_RILEVA_RIPOSO;
    b.azzera();
    b.contatore_riposo = 0;
    int t = 0;
    int passi = 0;
    while (!(b.flag & CORPO_A_RIPOSO) && passi < 1000) {
        passo(b, nullptr, t);
        passi++;
    }
    // 500 steps make exactly 1000 ms, which is not yet more than the limit; step 501 reaches 1002
    // ms.
    EXPECT_EQ(passi, 501) << "more than 1000 ms without moving";

    // leggi_stato: a body at rest takes a pose that differs; otherwise only the snapshot changes.
    registratore_prova r;
    const float posa[7] = {1, 0, 0, 1, 0, 0, 0};
    for (float v : posa)
        r.scrivi(v);
    r.riavvolgi();
    b.leggi_stato(r);
    EXPECT_EQ(b.posizione[0], 1.0);
    EXPECT_EQ(b.flag & CORPO_A_RIPOSO, 0u);
    EXPECT_EQ(b.contatore_riposo, 10000);

    corpo_rigido_dy sveglio("SVEG");
    sveglio.flag = CORPO_RILEVA_RIPOSO;
    // Rewinds to the same seven values. This body is awake, so its position stays at 0 and only
    // the rest snapshot takes the 1.
    r.posizione = 0;
    sveglio.leggi_stato(r);
    EXPECT_EQ(sveglio.posizione[0], 0.0);
    EXPECT_EQ(sveglio.posizione_riposo[0], 1.0);
    rilascia(sostegno);
}

TEST(CorpoRigido, CorpoLasciatoCadereSulTerrenoSiFerma)
{
    cartella_temporanea cartella;
    // The cube has sides of 1 m centred on the frame, so lying flat on ground at height 0 puts the
    // body's centre at 0.5.
    cartella_temporanea::scrivi("scocca.txt",
                                "SAGOME 1\n"
                                "CUBO -0.5 0.5 -0.5 0.5 -0.5 0.5\n"
                                "MODELLOATTRITO SEMPLICE\n"
                                "KBUMP 10000\nLBUMP 50000\nSENSITIVITY 100\nAREABUMP 1\n"
                                "MAXDEFORMAZ 1\nMAXVELDANN 50\nMAXVELDISTR 100\n");
    terreno_prova terreno;
    terreno.aggiungi_quad(-50, -50, 50, 50, 0.0f);
    terreno.costruisci();
    corpo_rigido_dy b("CASS");
    elemento_collassabile_dy* e = new elemento_collassabile_dy("SCOC", b.cinematica, 0, 0, 0);
    {
        file f("scocca.txt", file_lettura_binaria);
        e->carica(f);
    }
    b.aggiungi_componente(e);
    b.azzera();
    b.imposta_posa(0, 1.0f, 0, 0, 0, 1, 0);
    int t = 0;
    // Starts above the drop height of 1, so the first step already replaces it.
    float y_minima = 10;
    for (int i = 0; i < 3000; i++) {
        passo(b, &terreno, t);
        y_minima = std::fmin(y_minima, (float)b.posizione[1]);
    }
    EXPECT_LT(y_minima, 0.5f) << "it landed";
    EXPECT_GT(y_minima, 0.45f) << "and did not sink into the ground";
    EXPECT_NEAR(b.posizione[1], 0.5, 0.01);
    float v2 = prodotto_scalare(b.cinematica->vel_lineare_mondo, b.cinematica->vel_lineare_mondo);
    // A squared speed of 1e-10 is 1e-5 m per step, or 5 mm/s, after 3000 steps or 6 s.
    EXPECT_LT(v2, 1e-10f) << "at rest";
    EXPECT_NEAR(b.cinematica->matrice_mondo[1][1], 1.0f, 1e-3) << "flat on its face";
    rilascia(e);
}
