#include <gtest/gtest.h>

#include <cmath>

#include "CorpoRigidoDYX.h"
#include "dynamics/supporto_dy.h"

namespace {

// Records a body whose position x is given, at key time t.
void registra_x(corpo_rigido_dy& b, registratore& r, double x)
{
    b.posizione[0] = x;
    b.registra_stato(r);
}

// A component recording one 5-bit field and one 30-bit field, read back into `letti`.
class componente_bit : public componente_dy {
public:
    explicit componente_bit(uint32_t v) : componente_dy("BITS"), valore(v) {}
    void registra_stato(registratore& r, uint32_t& parola, int32_t& bit) override
    {
        r.scrivi_bit(parola, bit, valore & 31u, 5);
        r.scrivi_bit(parola, bit, valore, 30);
    }
    void leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int, int) override
    {
        uint32_t a = r.leggi_bit(parola, bit, 5);
        uint32_t b = r.leggi_bit(parola, bit, 30);
        letti = (b & ~31u) | a;
    }
    uint32_t valore;
    uint32_t letti = 0;
};

}  // namespace

TEST(Riproduzione, UnCorpoSenzaComponentiRegistraNoveParole)
{
    corpo_rigido_dy b("CORP");
    b.flag = 0x20002;
    b.imposta_posa(1, 2, 3, 0, 0, 1, 0);
    registratore_prova r;
    b.registra_stato(r);
    ASSERT_EQ(r.numero, 9);
    EXPECT_EQ(r.parola(0), 0x20002u);
    r.riavvolgi();
    r.leggi();
    EXPECT_EQ(r.leggi_f(), 1.0f);
    EXPECT_EQ(r.leggi_f(), 2.0f);
    EXPECT_EQ(r.leggi_f(), 3.0f);
    EXPECT_EQ(r.leggi_f(), 1.0f);
    EXPECT_EQ(r.parola(8), 0u);
}

TEST(Riproduzione, IlTipoDelRegistratoreSceglieIlBit)
{
    for (int32_t tipo : {0, 2, 5}) {
        corpo_rigido_dy b("CORP");
        componente_dy* c = new componente_dy("COMP");
        b.aggiungi_componente(c);
        b.flag = 0x20000;
        registratore_prova r(64, tipo);
        b.inizia_riproduzione(r);
        const uint32_t atteso = tipo == 2 ? RIPRODUZIONE_RETE : RIPRODUZIONE_REPLAY;
        EXPECT_EQ(b.flag, 0x20000u | atteso | CORPO_FERMO);
        EXPECT_EQ(c->flag, atteso);
        b.termina_riproduzione();
        EXPECT_EQ(b.flag, 0x20000u);
        EXPECT_EQ(c->flag, 0u);
        rilascia(c);
    }
}

TEST(Riproduzione, TreChiaviDannoLaQuadratica)
{
    corpo_rigido_dy sorgente("SORG"), b("RIPR");
    registratore_prova r;
    const double x[] = {0, 1, 4};
    for (double v : x)
        registra_x(sorgente, r, v);
    r.riavvolgi();
    b.inizia_riproduzione(r);
    b.leggi_stato_registrato(r, 100, 100);
    EXPECT_TRUE(b.flag & CORPO_FERMO);
    EXPECT_EQ(b.posizione[0], 0.0) << "the first keys are put in place directly";
    b.leggi_stato_registrato(r, 200, 200);
    EXPECT_EQ(b.posizione[0], 1.0);
    b.leggi_stato_registrato(r, 300, 200);
    EXPECT_FALSE(b.flag & CORPO_FERMO) << "the recorded state word clears the hold";
    EXPECT_EQ(r.posizione, 27);
    // At 250 ms: the quadratic through (100, 0), (200, 1), (300, 4) gives 2.25, plus the blend
    // offset (live 1 minus the curve at 200, which is 1: none).
    b.integra(250);
    EXPECT_NEAR(b.posizione[0], 2.25, 1e-5);
}

// Two bodies share one stream, as in a replay keyframe. The first is handed a key that is not newer
// than its last one (the same time again, and time 0 on an empty ring): it consumes the block whole,
// its component bits included, and keeps its pose, so the second body still reads its own words.
TEST(Riproduzione, UnaChiaveNonPiuNuovaSiSaltaIntera)
{
    for (int32_t tempo_vecchio : {100, 0}) {
        corpo_rigido_dy sorgente_a("SRCA"), sorgente_b("SRCB"), a("AAAA"), b("BBBB");
        componente_bit* bit_a = new componente_bit(0x2AAAAAAAu);
        componente_bit* bit_letti = new componente_bit(0);
        sorgente_a.aggiungi_componente(bit_a);
        a.aggiungi_componente(bit_letti);
        registratore_prova r;
        registra_x(sorgente_a, r, 1.0);   // key 100 of a
        registra_x(sorgente_a, r, 2.0);   // handed to a again at time tempo_vecchio
        registra_x(sorgente_b, r, 7.0);   // b's block after it
        r.riavvolgi();
        a.inizia_riproduzione(r);
        b.inizia_riproduzione(r);
        if (tempo_vecchio > 0)
            a.leggi_stato_registrato(r, 100, 100);
        else
            r.posizione = a.parole_stato_registrato(r);
        const int prima = r.posizione;
        bit_letti->letti = 0;
        a.leggi_stato_registrato(r, tempo_vecchio, 100);
        EXPECT_EQ(r.posizione - prima, 10) << "flag, position, quaternion and two words of bits";
        EXPECT_EQ(bit_letti->letti, 0u) << "the components of a dropped block read nothing";
        EXPECT_EQ(a.posizione[0], tempo_vecchio > 0 ? 1.0 : 0.0);
        b.leggi_stato_registrato(r, 100, 100);
        EXPECT_EQ(b.posizione[0], 7.0) << tempo_vecchio;
        EXPECT_EQ(r.posizione, r.dimensione);
        rilascia(bit_a);
        rilascia(bit_letti);
    }
}

TEST(Riproduzione, ScartoSfumatoOSaltoOltreSediciMetri)
{
    for (double lontano : {5.0, 20.0}) {
        corpo_rigido_dy sorgente("SORG"), b("RIPR");
        registratore_prova r;
        for (double v : {0.0, 1.0, 2.0})
            registra_x(sorgente, r, v);
        r.riavvolgi();
        b.inizia_riproduzione(r);
        b.leggi_stato_registrato(r, 100, 100);
        b.leggi_stato_registrato(r, 200, 200);
        b.posizione[0] = 2.0 - lontano;  // live pose away from the curve (2 at 300 ms)
        b.leggi_stato_registrato(r, 300, 300);
        b.integra(300);
        const double atteso = lontano < 16 ? 2.0 - lontano * 0.99 : 2.0;
        EXPECT_NEAR(b.posizione[0], atteso, 1e-4) << lontano;
        if (lontano < 16) {
            EXPECT_EQ(b.cinematica->vel_lineare_rel[0], 0.0f) << "a jump over 1 m gives no velocity";
            b.integra(302);
            EXPECT_NEAR(b.posizione[0], 2.02 - lontano * 0.99 * 0.99, 1e-4);
        }
    }
}

TEST(Riproduzione, SenzaChiaviPerUnSecondoIlCorpoAspetta)
{
    corpo_rigido_dy sorgente("SORG"), b("RIPR");
    registratore_prova r;
    for (double v : {0.0, 0.1, 0.2})
        registra_x(sorgente, r, v);
    r.riavvolgi();
    b.inizia_riproduzione(r);
    for (int k = 100; k <= 300; k += 100)
        b.leggi_stato_registrato(r, k, k);
    b.integra(1300);
    EXPECT_FALSE(b.flag & CORPO_FERMO);
    b.integra(1302);
    EXPECT_TRUE(b.flag & CORPO_FERMO);
    EXPECT_EQ(b.riproduzione.numero_chiavi, 0u);
}

TEST(Riproduzione, UnCorpoCongelatoNonScriveENonLegge)
{
    corpo_rigido_dy a("AAAA"), fisso("FISS"), c("CCCC");
    fisso.flag = CORPO_CONGELATO;
    componente_bit* ka = new componente_bit(0x2AAAAAAAu);
    componente_bit* kc = new componente_bit(0x15555555u);
    a.aggiungi_componente(ka);
    c.aggiungi_componente(kc);
    registratore_prova r;
    a.registra_stato(r);
    fisso.registra_stato(r);
    c.registra_stato(r);
    EXPECT_EQ(r.numero, 2 * (8 + 2));
    r.riavvolgi();
    corpo_rigido_dy a2("AAAA"), fisso2("FISS"), c2("CCCC");
    fisso2.flag = CORPO_CONGELATO;
    componente_bit* la = new componente_bit(0);
    componente_bit* lc = new componente_bit(0);
    a2.aggiungi_componente(la);
    c2.aggiungi_componente(lc);
    for (corpo_rigido_dy* b : {&a2, &fisso2, &c2}) {
        b->inizia_riproduzione(r);
        b->leggi_stato_registrato(r, 100, 100);
    }
    EXPECT_EQ(r.posizione, r.numero);
    EXPECT_EQ(la->letti, 0x2AAAAAAAu & 0x3FFFFFFFu);
    EXPECT_EQ(lc->letti, 0x15555555u);
    EXPECT_FALSE(fisso2.flag & CORPO_FERMO);
    for (componente_bit* k : {ka, kc, la, lc})
        rilascia(k);
}

// A body moving at constant velocity and spinning, recorded every 100 ms and played back.
TEST(Riproduzione, CorpoInMotoRegistratoERiprodotto)
{
    corpo_rigido_dy vivo("VIVO"), b("RIPR");
    vivo.imposta_posa(0, 10, 0, 0, 0, 1, 0);
    vivo.quantita_moto[2] = 1000 * 0.02;   // 36 km/h forwards
    vivo.momento_angolare[1] = 500 * 0.001; // 0.5 rad/s about y
    registratore_prova r(100000);
    std::vector<std::array<float, 7>> pose;
    // pose[i] is the live pose at time 2 i ms; a key every 100 ms from 100 ms on.
    for (int t = 0; t <= 2000; t += 2) {
        if (t > 0) {
            vivo.quantita_moto[1] = 0;  // no gravity: keep the motion simple
            vivo.integra(t);
        }
        if (t > 0 && t % 100 == 0)
            vivo.registra_stato(r);
        pose.push_back({vivo.quaternione[0], vivo.quaternione[1], vivo.quaternione[2], vivo.quaternione[3],
                        (float)vivo.posizione[0], (float)vivo.posizione[1], (float)vivo.posizione[2]});
    }
    r.riavvolgi();
    b.inizia_riproduzione(r);
    // Each key is handed 100 ms ahead of its time, as the replay does, with the time of the pose the
    // body holds (the step integrated last) as the present time.
    int chiave = 1;
    double errore_pos = 0, errore_q = 0;
    for (int tempo = 100; tempo <= 1800; tempo += 2) {
        while (chiave * 100 <= tempo + 100 && chiave <= 20) {
            b.leggi_stato_registrato(r, chiave * 100, tempo - 2);
            chiave++;
        }
        if (b.flag & CORPO_FERMO)
            continue;
        b.integra(tempo);
        // The first keys were put in place directly; the jump to the curve blends out by 0.99 a step.
        if (tempo < 900)
            continue;
        const auto& p = pose[tempo / 2];
        for (int k = 0; k < 3; k++)
            errore_pos = std::fmax(errore_pos, std::fabs(b.posizione[k] - p[4 + k]));
        for (int k = 0; k < 4; k++)
            errore_q = std::fmax(errore_q, std::fabs(b.quaternione[k] - p[k]));
    }
    EXPECT_FALSE(b.flag & CORPO_FERMO);
    EXPECT_LT(errore_pos, 0.001);
    EXPECT_LT(errore_q, 0.001);
}

TEST(Riproduzione, UnCorpoRegistratoFermoLasciaCadereLeChiavi)
{
    corpo_rigido_dy sorgente("SORG"), b("RIPR");
    registratore_prova r;
    registra_x(sorgente, r, 0);
    registra_x(sorgente, r, 1);
    sorgente.flag |= CORPO_FERMO;
    registra_x(sorgente, r, 2);
    r.riavvolgi();
    b.inizia_riproduzione(r);
    b.leggi_stato_registrato(r, 100, 100);
    b.leggi_stato_registrato(r, 200, 200);
    EXPECT_EQ(b.riproduzione.numero_chiavi, 2u);
    b.leggi_stato_registrato(r, 300, 300);
    EXPECT_EQ(b.riproduzione.numero_chiavi, 0u);
    EXPECT_TRUE(b.flag & CORPO_FERMO);
    EXPECT_EQ(b.posizione[0], 1.0) << "the held key is not put in place";
    EXPECT_EQ(r.posizione, r.numero);
}
