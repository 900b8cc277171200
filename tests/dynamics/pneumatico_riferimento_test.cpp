// Reference points of the tyre's contact step, worked out by hand from the force model for the demo
// front tyre (compound 0 at the middle of its pressure range, fresh from the reset): one contact from
// zero relaxation states, so every term of the chain from the load to the force and moments shows.
//
// The compound, in internal units: radial stiffness ky = 0.9996; load terms G0 0.8, P0 0.32; peak at
// log10 speed -5 at 0 C, halving 10 decades away; pressure law e1 = ln(0.56/0.8)/ln(0.4) = 0.38926,
// c1 = 0.56/0.00784^e1; contact-pressure law e2 = ln(0.48/0.72)/ln(0.4) = 0.44251, c2 = 0.48/0.00784^e2;
// carcass Kx 0.5488, Kz 1.0388; tread kx 15.68, kz 23.52 (times 8 R d); saturation load 0.006468;
// trail factor 0.15; lateral camber stiffness 0.44928; radial damping 0.00392; R 0.31, width 0.225.
//
// The common point: depth 10 mm (load N = 0.009996, a little over 255 kgf), rolling at 20 m/s
// (0.04 m/step, spin 0.04 / 0.30), tread at the reference 72 C, hot pressure 0.68, dry asphalt of the
// test plane. Then, for example at 3 degrees of slip (lateral slip speed 0.04 tan 3 = 0.0020964):
//   contact area N^(1 - e2) / c2, pressure deviation f = (c1 N^e1 - 0.68) / 0.68, zone weights
//   w(x) = x / (|x| + 1) + 1, spread f^2 + 1; effective area 0.85 A / ((0.04 / 0.27778)^2 + spread);
//   x = (4 + log10(500 x 0.0020964) + 5 - 72 / 8) / 10; D = (0.8 N + 0.32 A') / (x^2 + 1) = 0.012937;
//   exponent n = (0.006468 + N) 3 / N = 4.941; ux = kx / (kx + Kx) with kx = 15.68 x 8 x 0.31 x 0.01;
//   demand yl = Kx ux sl, 2.22 times ux vm el: the curved part of the saturation; relaxation length
//   Z = (u Kx + 3.14 R kx) / (kx + Kx) x m with u = sqrt(8 R d); lateral force
//   h = Ll / (Z + 0.6 vm) = 0.00090977; trail u 0.15 X1, aligning moment 2.1178e-5;
//   axle moment 0.00392 x 2 R d; contact-point moments about the wheel centre, p = (0, -0.30, 0).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pneumatico_prova.h"

namespace {

constexpr float GRADI = 3.14159265f / 180.0f;

class PneumaticoRiferimento : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    void SetUp() override { prepara_modelli_demo(); }
};

struct punto_riferimento {
    const char* nome;
    float profondita;
    float normale[3];
    float velocita[3];         // ground velocity at the contact point seen from the wheel, m/step
    float centro[3];           // the wheel centre's velocity, m/step
    float rotazione;           // spin, rad/step
    float temperature[3];      // tread zones
    float pressione;           // hot pressure
    float degrado;
    uint32_t superficie;       // kind and wet bits
    float acqua, resistenza;   // wet ground's water term and drag factor
    float forza[3], coppia[3];  // expected accumulators
    float laterale;            // expected lateral force state
    float livello, potenza;    // expected surface effect level and friction power
};

const float V = 0.04f, SPIN = 0.04f / 0.30f, SLIP3 = 0.0020963574f;  // 0.04 tan 3 deg
const float NX2 = -0.034899497f, NY2 = 0.99939083f;                  // normal of a 2 deg lean towards +x

// The rows, in order: the common point at 3 degrees; the same leaning 2 degrees towards +x with the
// tread at 70 / 100 / 140 C, the hot pressure at 0.4 and 10 % degradation (the camber splits the zone
// weights, so the temperature mix and the pressure deviation's sign move the effective temperature,
// 108.8 C, which the surface effect level shows, and with the degradation the limit D, 0.0081010); the lean alone without slip (camber thrust towards the lean, 3.88e-5, and
// the normal force's own tilt); 12 degrees, past the peak; 5 % drive slip at 12 mm (longitudinal force
// and axle moment); 3 degrees rolling backwards on wet ground (water 0.002, drag 1: a drag of
// 0.04 x 1 x 0.225 x 0.002 per m/step against the centre's motion, and the aligning moment turned
// round with the spin).
const punto_riferimento PUNTI[] = {
    {"3 gradi", 0.01f, {0, 1, 0}, {SLIP3, 0, 0}, {-SLIP3, 0, -V}, SPIN, {72, 72, 72}, 0.68f, 0.0f, 0x200, 0, 0,
     {0.00090976901f, 0.009996f, 0}, {2.4304e-05f, 2.1177979e-05f, 0.0002729307f}, 0.00090976901f,
     0.00087277095f, 3.944908e-07f},
    {"piega, temperature, pressione, degrado", 0.01f, {NX2, NY2, 0}, {SLIP3, 0, 0}, {-SLIP3, 0, -V}, SPIN,
     {70, 100, 140}, 0.4f, 0.1f, 0x200, 0, 0,
     {0.00057915257f, 0.010018013f, 0}, {2.4304e-05f, 2.0930933e-05f, 0.00017374577f}, 0.00092898929f,
     0.0041887565f, 7.8397255e-07f},
    {"piega", 0.01f, {NX2, NY2, 0}, {0, 0, 0}, {0, 0, -V}, SPIN, {72, 72, 72}, 0.68f, 0.0f, 0x200, 0, 0,
     {-0.00031009334f, 0.0099912643f, 0}, {2.4304e-05f, 9.1675405e-07f, -9.3028003e-05f}, 3.8809294e-05f, 0, 0},
    {"12 gradi", 0.01f, {0, 1, 0}, {0.0085022624f, 0, 0}, {0, 0, -V}, SPIN, {72, 72, 72}, 0.68f, 0.0f, 0x200, 0, 0,
     {0.0033024351f, 0.009996f, 0}, {2.4304e-05f, 6.3343177e-05f, 0.00099073054f}, 0.0033024351f,
     0.011280851f, 2.0599034e-05f},
    {"trazione 5%", 0.012f, {0, 1, 0}, {0, 0, -0.002f}, {0, 0, -V}, 1.05f * 0.04f / 0.298f, {80, 80, 80}, 0.68f,
     0.0f, 0x200, 0, 0, {0, 0.0119952f, -0.0015482481f}, {0.00049054274f, 0, 0}, 0, 0.0021301639f, 9.5523982e-07f},
    {"bagnato in retromarcia", 0.01f, {0, 1, 0}, {SLIP3, 0, 0}, {-SLIP3, 0, V}, -SPIN, {72, 72, 72}, 0.68f, 0.0f,
     0x600, 0.002f, 1.0f,
     {0.00090980668f, 0.009996f, -7.2098809e-07f}, {-2.4304e-05f, -2.1177972e-05f, 0.000272942f}, 0.00090976889f,
     -0.0288f, 3.9449641e-07f},
};

// Float arithmetic against the worked figures: a tenth of a percent (outputs that are a difference
// from 1 of a scale factor at 1 are noise near 0).
void vicino(float atteso, float valore, const char* cosa, const char* punto, float assoluto = 1e-10f)
{
    EXPECT_NEAR(valore, atteso, 1e-3f * std::fabs(atteso) + assoluto) << cosa << " at " << punto;
}

}  // namespace

TEST_F(PneumaticoRiferimento, ForzeEMomentiDiUnContattoAiPuntiCalcolati)
{
    for (const punto_riferimento& p : PUNTI) {
        banco_pneumatico b;
        ruota_ttm_dy& g = *b.gomma;
        for (int i = 0; i < 3; i++) {
            b.corpo->vel_lineare_rel[i] = p.centro[i];
            g.temperature[i] = p.temperature[i];
        }
        b.corpo->aggiorna();
        g.cinematica->aggiorna();
        g.velocita_rotazione = p.rotazione;
        g.momento = -static_cast<double>(g.inerzia) * p.rotazione;
        g.pressione_calda = p.pressione;
        g.degrado_termico = p.degrado;

        contatto_dy c{};
        c.superficie = asfalto_prova();
        c.superficie.flag = p.superficie;
        c.superficie.affondamento = p.acqua;
        c.superficie.resistenza = p.resistenza;
        c.profondita = p.profondita;
        c.punto[1] = -(g.raggio.valore - p.profondita);
        for (int i = 0; i < 3; i++) {
            c.normale[i] = p.normale[i];
            c.velocita[i] = p.velocita[i];
        }
        c.velocita_avvicinamento = prodotto_scalare(c.normale, c.velocita);
        float forza[3] = {0, 0, 0}, coppia[3] = {0, 0, 0};
        g.fornisci_parametri_contatto(c);
        g.calcola_contatto(c, forza, coppia);

        const char* asse[3] = {"x", "y", "z"};
        for (int i = 0; i < 3; i++) {
            vicino(p.forza[i], forza[i], (std::string("force ") + asse[i]).c_str(), p.nome);
            vicino(p.coppia[i], coppia[i], (std::string("moment ") + asse[i]).c_str(), p.nome);
        }
        vicino(p.laterale, static_cast<float>(g.stato_laterale), "lateral state", p.nome);
        vicino(p.livello, g.livello_superficie, "surface effect level", p.nome, 1e-8f);
        vicino(p.potenza, g.potenza_attrito, "friction power", p.nome, 1e-12f);
    }
}

TEST_F(PneumaticoRiferimento, SegniDiCampanaturaEMomentoAllineante)
{
    // A wheel leaning towards +x pushes towards +x, and the mirror towards -x. The slip of the common
    // point has the ground passing towards +x: the wheel travels yawed towards +y from its heading, and
    // the aligning moment turns it that way (positive about y), less and less of the force past the peak.
    for (float lato : {1.0f, -1.0f}) {
        banco_pneumatico b;
        ruota_ttm_dy& g = *b.gomma;
        b.imposta_velocita(V);
        g.velocita_rotazione = SPIN;
        g.momento = -static_cast<double>(g.inerzia) * SPIN;
        contatto_dy c{};
        c.superficie = asfalto_prova();
        c.profondita = 0.01f;
        c.punto[1] = -(g.raggio.valore - 0.01f);
        c.normale[0] = NX2 * lato;
        c.normale[1] = NY2;
        float forza[3] = {0, 0, 0}, coppia[3] = {0, 0, 0};
        g.fornisci_parametri_contatto(c);
        g.calcola_contatto(c, forza, coppia);
        EXPECT_GT(g.stato_laterale * lato, 0.0) << lato;
    }

    // Steady forces: each slip angle held for 2 s of rolling at 20 m/s.
    float allineante[3], laterale[3];
    const float angoli[3] = {1.0f, 3.0f, 12.0f};
    for (int k = 0; k < 3; k++) {
        banco_pneumatico b;
        b.imposta_carico(255.0f * KGF_PROVA);
        b.imposta_velocita(V, angoli[k] * GRADI);
        const float spin = b.spin_rotolamento() * std::cos(angoli[k] * GRADI);
        for (int i = 0; i < 1000; i++)
            b.passo(&spin);
        allineante[k] = b.gomma->momento_allineante;
        laterale[k] = static_cast<float>(b.gomma->stato_laterale);
    }
    for (int k = 0; k < 3; k++) {
        EXPECT_GT(allineante[k] * laterale[k], 0.0f) << angoli[k];
    }
    // The trail shrinks as the patch slides: the moment per unit force falls past the peak.
    EXPECT_LT(allineante[2] / laterale[2], 0.5f * allineante[0] / laterale[0]);
}

TEST_F(PneumaticoRiferimento, MomentoGiroscopicoContrarioAllaRotazioneDelCorpo)
{
    // Spin 0.1 rad/step, momentum M = -1.2 x 0.1; the wheel's frame turning at (0, 0.002, -0.001)
    // rad/step: the body takes -Omega x L with L = (M, 0, 0), that is y -= Omega_z M = -1.2e-4 and
    // z += Omega_y M = -2.4e-4.
    banco_pneumatico b;
    ruota_ttm_dy& g = *b.gomma;
    g.velocita_rotazione = 0.1f;
    g.momento = -1.2 * 0.1;
    b.corpo->vel_angolare_rel[1] = 0.002f;
    b.corpo->vel_angolare_rel[2] = -0.001f;
    b.corpo->aggiorna();
    g.cinematica->aggiorna();
    float forza[3] = {0, 0, 0}, coppia[3] = {0, 0, 0};
    g.calcola_dinamica(forza, coppia);
    EXPECT_NEAR(g.coppia[1], -1.2e-4f, 1e-9f);
    EXPECT_NEAR(g.coppia[2], -2.4e-4f, 1e-9f);
}
