// Gearbox shifting and clutch coupling.
#include <cmath>
#include <string>

#include "MeccanicaTrasmissioneDYX.h"
#include "supporto_trasmissione.h"

using namespace prova_trasmissione;

namespace {

constexpr float KGM = 3.92e-5f;
constexpr float RPM = 0.00020933335f;

// Reverse, neutral and five forward gears (indices 2 to 6, shown '1' to '5').
std::string testo_cambio(int ms_salita = 80, int ms_scalata = 101, const std::string& marce = "")
{
    return "DYXM TIPO: SCATOLACAMBIO VERSIONE: 2.0\nNOME prova\nMARCE 7\nFOLLE 1\n" +
           (marce.empty() ? std::string("MARCIA -0.3 -0.3 1\nMARCIA 0 0 1\nMARCIA 0.25 0.3 5\nMARCIA 0.4 0.45 5\n"
                                        "MARCIA 0.55 0.6 5\nMARCIA 0.7 0.75 5\nMARCIA 0.85 0.9 5\n")
                          : marce) +
           "MINVELTIRO 3500\nMAXVELSALITA 7000\nMAXVELSCALATA 8000\nMINVELSCALATA 4000\nINERZIA 0.02\n"
           "EFFICIENZA 0.95\nMS_SALITA " + std::to_string(ms_salita) + "\nMS_SCALATA " + std::to_string(ms_scalata) +
           "\nMOLTSTRAPPO 1\nVITAMEDIA(MJ) 100 300\n";
}

const char* const TESTO_FRIZIONE =
    "DYXM TIPO: ACCOPPIAMENTO VERSIONE: 1.0\nTIPOACCOPPIAMENTO 0\nCOPPIAMAXTRASF(KGM) 60\nINERZIA 0.05\n"
    "STACCOFRIZIONE 0.1 0.9\nSOGLIEANTISTALLO(RPM) 800 1200\nVITAMEDIA(MJ) 1000 2000\n";

class Cambio : public ProvaComponenti {
protected:
    comandi_veicolo_dy comandi{};

    void comanda(scatola_cambio_dy& c, int valore, bool relativo)
    {
        comandi.canale[CANALE_MARCIA].intero = valore;
        comandi.canale[CANALE_MARCIA].flag = FLAG_COMANDO_SCRITTO | (relativo ? FLAG_COMANDO_RELATIVO : 0u);
        float f[3] = {0, 0, 0}, t[3] = {0, 0, 0};
        c.calcola_dinamica(f, t);
    }
};

TEST_F(Cambio, GearLettersAndCommandMapping)
{
    scrivi("cambio", testo_cambio());
    rif<ruota_prova> r(nuova_ruota(1.0f, 0.0f));
    rif<scatola_cambio_dy> c(new scatola_cambio_dy("cambio", r));
    c->imposta_comandi(&comandi);
    EXPECT_EQ(c->lettera_marcia(), 'N');

    struct caso {
        int valore;
        bool relativo;
        int32_t indice;
        char lettera;
    } casi[] = {{1, false, 2, '1'}, {0, false, 1, 'N'}, {-1, false, 0, 'R'}, {3, false, 4, '3'},
                {1, true, 5, '4'},  {-1, true, 4, '3'}, {99, false, 6, '5'}, {-99, true, 0, 'R'}};
    int t = 0;
    for (const caso& k : casi) {
        comanda(*c, k.valore, k.relativo);
        for (int i = 0; i < 100; i++)
            c->aggiorna(t += 2);
        EXPECT_EQ(c->marcia_inserita, k.indice) << k.valore << (k.relativo ? " relative" : "");
        EXPECT_EQ(c->lettera_marcia(), k.lettera);
        EXPECT_EQ(comandi.canale[CANALE_MARCIA].flag & FLAG_COMANDO_SCRITTO, 0u);
    }
}

TEST_F(Cambio, ShiftsPassThroughNeutralForTheShiftTime)
{
    scrivi("cambio", testo_cambio(80, 101));
    rif<ruota_prova> r(nuova_ruota(1.0f, 0.0f));
    rif<scatola_cambio_dy> c(new scatola_cambio_dy("cambio", r));
    c->imposta_comandi(&comandi);
    int t = 0;
    comanda(*c, 2, false);
    for (int i = 0; i < 100; i++)
        c->aggiorna(t += 2);
    ASSERT_EQ(c->lettera_marcia(), '2');

    // Up-shift: 80 ms is 40 steps; the command's step and the 39 after it show neutral.
    comanda(*c, 3, false);
    c->aggiorna(t += 2);
    EXPECT_EQ(c->timer_cambiata, 39);
    for (int i = 1; i < 40; i++) {
        EXPECT_EQ(c->lettera_marcia(), 'N') << i;
        c->aggiorna(t += 2);
    }
    EXPECT_EQ(c->lettera_marcia(), '3');

    // Down-shift: 101 ms gives a 50-step timer, and no other command is taken meanwhile.
    comanda(*c, 2, false);
    c->aggiorna(t += 2);
    EXPECT_EQ(c->timer_cambiata, 49);
    comanda(*c, 4, false);
    EXPECT_EQ(c->marcia_obiettivo, 3);
    int passi = 1;
    while (c->lettera_marcia() == 'N' && passi < 100) {
        c->aggiorna(t += 2);
        passi++;
    }
    EXPECT_EQ(passi, 50);
    EXPECT_EQ(c->lettera_marcia(), '2');
}

TEST_F(Cambio, RefusesAGearThatWouldOverRevAndNeedsTheClutchInModeZero)
{
    scrivi("cambio", testo_cambio());
    rif<ruota_prova> r(nuova_ruota(1.0f, 0.0f));
    rif<scatola_cambio_dy> c(new scatola_cambio_dy("cambio", r));
    c->imposta_comandi(&comandi);
    // Wheel at 2100 rpm: first gear (0.25) would put the input at 8400 rpm, past the limit.
    r->imposta_velocita(2100 * RPM);
    comanda(*c, 1, false);
    EXPECT_EQ(c->marcia_obiettivo, 1);
    comanda(*c, 2, false);
    EXPECT_EQ(c->marcia_obiettivo, 3);

    c->imposta_modo(0);
    comanda(*c, 3, false);
    EXPECT_EQ(c->marcia_obiettivo, 3);  // clutch not pressed
    comandi.canale[CANALE_FRIZIONE].valore = 0.8f;
    comanda(*c, 3, false);
    EXPECT_EQ(c->marcia_obiettivo, 4);
}

TEST_F(Cambio, RefusesAGearThatWouldTurnTheInputBackwards)
{
    // Reverse (-0.3) or first (0.25) is refused when it would turn the input against the engine faster
    // than 500 rpm: the wheel at 300 rpm forwards makes reverse -1000 rpm, at 100 rpm -333 rpm.
    scrivi("cambio", testo_cambio());
    struct caso {
        float giri_ruota;  // driven side, rpm (negative: rolling back)
        int comando;       // -1 reverse, 1 first
        int32_t obiettivo; // the target after the command (1 neutral, 0 reverse, 2 first)
    } casi[] = {{300, -1, 1}, {100, -1, 0}, {-300, 1, 1}, {-100, 1, 2}, {-300, -1, 0}, {300, 1, 2}};
    for (const caso& k : casi) {
        rif<ruota_prova> r(nuova_ruota(1.0f, 0.0f));
        rif<scatola_cambio_dy> c(new scatola_cambio_dy("cambio", r));
        c->imposta_comandi(&comandi);
        r->imposta_velocita(k.giri_ruota * RPM);
        comanda(*c, k.comando, false);
        EXPECT_EQ(c->marcia_obiettivo, k.obiettivo) << k.giri_ruota << " rpm, command " << k.comando;
    }
}

TEST_F(Cambio, AutomaticShiftsUpOnThrottleAndDownOffThrottle)
{
    scrivi("cambio", testo_cambio(4, 4));
    rif<ruota_prova> r(nuova_ruota(1.0f, 0.0f));
    rif<scatola_cambio_dy> c(new scatola_cambio_dy("cambio", r));
    c->imposta_comandi(&comandi);
    c->imposta_modo(CAMBIO_AUTOMATICO);
    comanda(*c, 1, false);
    int t = 0;
    for (int i = 0; i < 5; i++)
        c->aggiorna(t += 2);
    ASSERT_EQ(c->lettera_marcia(), '1');

    // A driver command for another forward gear is ignored in automatic mode.
    comanda(*c, 3, false);
    EXPECT_EQ(c->marcia_obiettivo, 2);

    // On throttle above MAXVELSALITA (7000 rpm at the input): up.
    comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
    r->imposta_velocita(7200 * RPM * 0.25f);
    for (int i = 0; i < 5 && c->marcia_obiettivo == 2; i++)
        c->aggiorna(t += 2);
    EXPECT_EQ(c->marcia_obiettivo, 3);

    // Off throttle, in second with the wheel where first keeps the input below MINVELSCALATA: down.
    comandi.canale[CANALE_ACCELERATORE].valore = 0.0f;
    r->imposta_velocita(3000 * RPM * 0.25f);
    c->marcia_inserita = c->marcia_obiettivo = 3;
    c->timer_cambiata = 0;
    for (int i = 0; i < 5 && c->marcia_obiettivo == 3; i++)
        c->aggiorna(t += 2);
    EXPECT_EQ(c->marcia_obiettivo, 2);

    // Above the over-rev limit it shifts up whatever the throttle.
    r->imposta_velocita(8200 * RPM * 0.4125f);
    c->marcia_inserita = c->marcia_obiettivo = 3;
    c->timer_cambiata = 0;
    for (int i = 0; i < 5 && c->marcia_obiettivo == 3; i++)
        c->aggiorna(t += 2);
    EXPECT_EQ(c->marcia_obiettivo, 4);
}

TEST_F(Cambio, PlaybackClampsTheGearAndKeepsAFiniteSpinInNeutral)
{
    scrivi("cambio", testo_cambio());
    rif<ruota_prova> r(nuova_ruota(1.0f, 500 * RPM));
    rif<scatola_cambio_dy> c(new scatola_cambio_dy("cambio", r));
    c->imposta_comandi(&comandi);
    registro_componente rete(tipo_registratore_rete);
    c->inizia_riproduzione(rete);

    rete.numero = 0;
    uint32_t parola = 0;
    int32_t bit = 0;
    rete.scrivi_bit(parola, bit, 0, 2);
    rete.scrivi_bit(parola, bit, 15, 4);  // a gear this box does not have
    rete.scrivi(parola);
    rete.dimensione = rete.numero;
    rete.rileggi(*c, 100);
    EXPECT_EQ(c->marcia_inserita, 6);
    EXPECT_EQ(c->marcia_obiettivo, 6);

    c->marcia_inserita = c->marcia_obiettivo = 1;  // replayed in neutral
    c->velocita_rotazione = 3000 * RPM;
    c->aggiorna(102);
    EXPECT_TRUE(std::isfinite(c->velocita_rotazione));
    EXPECT_TRUE(std::isfinite(c->inerzia));
    c->termina_riproduzione();
    EXPECT_EQ(c->marcia_inserita, 1);
}

TEST_F(Cambio, AiDrivingStartsInFirstWithAutomaticShifting)
{
    scrivi("cambio", testo_cambio());
    rif<ruota_prova> r(nuova_ruota(1.0f, 0.0f));
    rif<scatola_cambio_dy> c(new scatola_cambio_dy("cambio", r));
    c->imposta_comandi(&comandi);
    dati_guida_ia_dy ia;
    c->imposta_dati_guida_ia(&ia);
    c->azzera();
    EXPECT_EQ(c->lettera_marcia(), '1');
    EXPECT_NE(c->modo() & CAMBIO_AUTOMATICO, 0);
    c->imposta_dati_guida_ia(nullptr);
    c->azzera();
    EXPECT_EQ(c->lettera_marcia(), 'N');
    EXPECT_EQ(c->modo() & CAMBIO_AUTOMATICO, 0);
}

TEST_F(Cambio, ABrokenTargetGearDecouplesTheBox)
{
    scrivi("cambio", testo_cambio());
    rif<ruota_prova> r(nuova_ruota(1.0f, 0.0f));
    rif<scatola_cambio_dy> c(new scatola_cambio_dy("cambio", r));
    c->imposta_comandi(&comandi);
    comanda(*c, 1, false);
    int t = 0;
    for (int i = 0; i < 50; i++)
        c->aggiorna(t += 2);
    ASSERT_TRUE(c->accoppiato());
    c->usura[2] = 1.0;
    c->aggiorna(t += 2);
    EXPECT_EQ(c->flag & COMPONENTE_DISTRUTTO, COMPONENTE_DISTRUTTO);
    EXPECT_FALSE(c->accoppiato());
    comanda(*c, 2, false);
    for (int i = 0; i < 50; i++)
        c->aggiorna(t += 2);
    EXPECT_TRUE(c->accoppiato());
}

// ---------------------------------------------------------------------------------------------

class Frizione : public ProvaComponenti {};

TEST_F(Frizione, EngagementFollowsPedalAndAntiStall)
{
    scrivi("frizione", TESTO_FRIZIONE);
    rif<ruota_prova> r(nuova_ruota(1.0f, 0.0f));
    rif<accoppiamento_dy> f(new accoppiamento_dy("frizione", r));
    const float alto = 3000 * RPM;
    struct caso {
        float pedale, rotazione;
        bool antistallo;
        float innesto;
    } casi[] = {{0.0f, alto, true, 1.125f},  {0.1f, alto, true, 1.0f},   {0.5f, alto, true, 0.5f},
                {0.9f, alto, true, 0.0f},    {1.0f, alto, true, -0.125f}, {0.0f, 700 * RPM, true, -0.25f},
                {0.0f, 1000 * RPM, true, 0.5f}, {0.0f, 700 * RPM, false, 1.125f}};
    for (const caso& c : casi) {
        f->imposta_antistallo(c.antistallo);
        EXPECT_NEAR(f->innesto(c.pedale, c.rotazione), c.innesto, 1e-5) << c.pedale << " " << c.rotazione;
    }
}

// Engine -> clutch -> a held heavy wheel; the engine at full throttle.
class FrizioneMotore : public ProvaComponenti {
protected:
    comandi_veicolo_dy comandi{};
    const float cdm[3] = {0, 0, 0};

    float gira(float pedale, bool antistallo, int passi)
    {
        scrivi("frizione", TESTO_FRIZIONE);
        scrivi("serbatoio", "DYXM TIPO: SERBATOIO VERSIONE: 1.0\nDIMENSIONI 0 100 10\n");
        scrivi("motore",
               "DYXM TIPO: MOTORE VERSIONE: 4.2\nNOME prova\nNUMPUNTICOPPIA 2\nGIRI 1000 8000\nCOPPIA 1 1\n"
               "FRENO -0.2 -1\nTURBO 0 0\nMINROTAZIONE 1000\nMAXROTAZIONE 8000\nLIMITATORE 7000\nINERZIA 0.1\n"
               "COPPIAMAX(KGM) 20\nFRENOMOT(KGM) 5\nSOVRALIM(KGM) 0\nMAXCARICTIRO 20\nMAXCARICRILASC 5\n"
               "GASLAG 0\nTURBOLAG 0\nCONSUMO(KG/S) 0.01\nVITAMEDIA(MJ) 100 300\n");
        rif<ruota_prova> r(nuova_ruota(1e7f, 0.0f));
        rif<accoppiamento_dy> f(new accoppiamento_dy("frizione", r));
        rif<serbatoio_dy> s(new serbatoio_dy("serbatoio", cdm, 0, 0, 0));
        rif<motore_dy> m(new motore_dy("motore", f, s, 0, 0, 0, 0, 1));
        r->imposta_comandi(&comandi);
        f->imposta_comandi(&comandi);
        m->imposta_comandi(&comandi);
        f->imposta_antistallo(antistallo);
        f->velocita_rotazione = m->velocita_rotazione = 3000 * RPM;
        for (int t = 2; t <= 2 * passi; t += 2) {
            comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
            comandi.canale[CANALE_FRIZIONE].valore = pedale;
            float forza[3] = {0, 0, 0}, coppia[3] = {0, 0, 0};
            m->calcola_dinamica(forza, coppia);
            r->aggiorna(t);
            f->aggiorna(t);
            m->aggiorna(t);
        }
        EXPECT_LT(std::fabs(r->velocita_rotazione), 1e-4f);  // the wheel stays held
        return m->velocita_rotazione / RPM;
    }
};

TEST_F(Frizione, ALockedClutchPassesTheWholeImpulseAndASlippingOneItsCapacity)
{
    // Engine (INERZIA 0.1, 20 kgm at full throttle) -> clutch -> a free wheel of inertia 1, all at
    // 3000 rpm, one step. Locked, the three turn as one: each speeds up by T / (0.1 + Jc + 1) with
    // T = 20 x 3.92e-5 = 7.84e-4, whatever the clutch's inertia Jc. Slipping at the pedal 0.85 the
    // capacity is 60 kgm x (1 - 0.75 / 0.8) = 3.75 kgm = 1.47e-4: the wheel gets that and the engine side
    // keeps (7.84e-4 - 1.47e-4) / (0.1 + Jc).
    const float cdm[3] = {0, 0, 0};
    struct caso {
        float pedale, inerzia_frizione, salto_ruota, salto_motore;  // spin changes, rad/step
    } casi[] = {{0.0f, 0.05f, 7.84e-4f / 1.15f, 7.84e-4f / 1.15f},
                {0.0f, 0.1f, 7.84e-4f / 1.2f, 7.84e-4f / 1.2f},
                {0.0f, 0.001f, 7.84e-4f / 1.101f, 7.84e-4f / 1.101f},
                {0.85f, 0.05f, 1.47e-4f, 6.37e-4f / 0.15f}};
    for (const caso& k : casi) {
        comandi_veicolo_dy comandi{};
        scrivi("frizione", "DYXM TIPO: ACCOPPIAMENTO VERSIONE: 1.0\nTIPOACCOPPIAMENTO 0\nCOPPIAMAXTRASF(KGM) 60\n"
                           "INERZIA " + std::to_string(k.inerzia_frizione) +
                           "\nSTACCOFRIZIONE 0.1 0.9\nSOGLIEANTISTALLO(RPM) 800 1200\nVITAMEDIA(MJ) 1000 2000\n");
        scrivi("serbatoio", "DYXM TIPO: SERBATOIO VERSIONE: 1.0\nDIMENSIONI 0 100 10\n");
        scrivi("motore",
               "DYXM TIPO: MOTORE VERSIONE: 4.2\nNOME prova\nNUMPUNTICOPPIA 2\nGIRI 1000 8000\nCOPPIA 1 1\n"
               "FRENO -0.2 -1\nTURBO 0 0\nMINROTAZIONE 1000\nMAXROTAZIONE 8000\nLIMITATORE 7000\nINERZIA 0.1\n"
               "COPPIAMAX(KGM) 20\nFRENOMOT(KGM) 5\nSOVRALIM(KGM) 0\nMAXCARICTIRO 20\nMAXCARICRILASC 5\n"
               "GASLAG 0\nTURBOLAG 0\nCONSUMO(KG/S) 0.01\nVITAMEDIA(MJ) 100 300\n");
        rif<ruota_prova> r(nuova_ruota(1.0f, 0.0f));
        rif<accoppiamento_dy> f(new accoppiamento_dy("frizione", r));
        rif<serbatoio_dy> s(new serbatoio_dy("serbatoio", cdm, 0, 0, 0));
        rif<motore_dy> m(new motore_dy("motore", f, s, 0, 0, 0, 0, 1));
        for (componente_dinamico_dy* c : {static_cast<componente_dinamico_dy*>(r.p), static_cast<componente_dinamico_dy*>(f.p),
                                          static_cast<componente_dinamico_dy*>(m.p)})
            c->imposta_comandi(&comandi);
        const float w = 3000 * RPM;
        r->imposta_velocita(w);
        f->velocita_rotazione = m->velocita_rotazione = w;
        comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
        comandi.canale[CANALE_FRIZIONE].valore = k.pedale;
        float forza[3] = {0, 0, 0}, coppia[3] = {0, 0, 0};
        m->calcola_dinamica(forza, coppia);
        r->aggiorna(2);
        f->aggiorna(2);
        m->aggiorna(2);
        EXPECT_NEAR(r->velocita_rotazione - w, k.salto_ruota, 2e-7f) << k.pedale << " " << k.inerzia_frizione;
        EXPECT_NEAR(m->velocita_rotazione - w, k.salto_motore, 2e-7f) << k.pedale << " " << k.inerzia_frizione;
    }
}

TEST_F(FrizioneMotore, SlippingClutchHoldsTheEngineSpeed)
{
    // Pedal at 0.75: 11 kgm of the clutch's 60, less than the engine's 20 kgm can drive.
    EXPECT_GT(gira(0.75f, true, 500), 3000.0f);
}

TEST_F(FrizioneMotore, LockedClutchPullsTheEngineDownUnlessAntiStallOpens)
{
    const float senza = gira(0.0f, false, 1500);
    EXPECT_LT(senza, 700.0f);  // down through idle against the ramp
    const float con = gira(0.0f, true, 1500);
    EXPECT_GT(con, 800.0f);   // held in the anti-stall window
    EXPECT_LT(con, 1200.0f);
}

}  // namespace
