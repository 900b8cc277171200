// Steering box, ABS, traction control, engine map and the energy-recovery unit.
#include <cmath>
#include <string>
#include <utility>

#include "CorpoRigidoDYX.h"
#include "ElettronicaDYX.h"
#include "MeccanicaSterzoDYX.h"
#include "supporto_trasmissione.h"

using namespace prova_trasmissione;

namespace {

// Turns a torque as the model files state it into the components' own unit: COPPIAMAX(KGM) 20 is
// met below as 20 * KGM.
constexpr float KGM = 3.92e-5f;
constexpr float RPM = 0.00020933335f;

// RAPPBASE 0.5 is the k of the expectations below, and MAXANGOLOBASE 30 gives A = 30 * 0.0175 =
// 0.525. The opposite ACKERMAN values make one box angle yield two different wheel angles, so
// swapped wheels would show.
const char* const TESTO_STERZO =
    "DYXM TIPO: SCATOLASTERZO VERSIONE: 1.0\nINERZIA 0.1\nMAXANGOLOBASE 30\nRAPPBASE 0.5 0.5 1\n"
    "NONLINEARITA 0 1 1\nMAXCOPPIAFF 10\nNUMRUOTE 2\nACKERMAN 0.2\nRAPPORTO 1\nACKERMAN -0.2\nRAPPORTO 1\n";

class Sterzo : public ProvaComponenti {
protected:
    void SetUp() override
    {
        // The base class comes first: it makes the folder that scrivi writes to, and the box is
        // loaded from there when constructed.
        ProvaComponenti::SetUp();
        scrivi("sterzo", TESTO_STERZO);
        s = new scatola_sterzo_dy("sterzo");
        for (auto& r : ruote) {
            r = nuova_ruota(1.0f, 0.0f);
            s->aggiungi_ruota(r);
        }
    }
    void TearDown() override
    {
        // The test holds its own reference to the box and to each wheel. The base class goes last,
        // since it deletes the files and the folder.
        rilascia(s);
        for (auto r : ruote)
            rilascia(r);
        ProvaComponenti::TearDown();
    }
    scatola_sterzo_dy* s = nullptr;
    ruota_prova* ruote[2] = {};
};

TEST_F(Sterzo, BoxAngleIsLinearOrProgressiveAndWheelsGetTheirAckermann)
{
    const float a = 30 * 0.0175f;
    s->imposta_sterzo(0.4f);
    EXPECT_FLOAT_EQ(s->calcola_angolo_ruote(), 0.2f);  // n = 0: k d
    // A wheel turns by angle / (angle * ackerman + 1): 0.2 / 1.04 = 0.1923 here, 0.2 / 0.96 =
    // 0.2083 for the other wheel.
    EXPECT_FLOAT_EQ(ruote[0]->angolo_sterzata, 0.2f / (0.2f * 0.2f + 1.0f));
    EXPECT_FLOAT_EQ(ruote[1]->angolo_sterzata, 0.2f / (1.0f - 0.2f * 0.2f));

    s->non_linearita.valore = 1.0f;  // n = 1: k^2 d |d| / A, flat at the centre
    s->imposta_sterzo(-0.4f);
    // 0.25 * 0.16 / 0.525 = 0.0762, where the linear law would give 0.2. The product d |d| keeps
    // the sign of the input, which a plain square would lose. Both laws meet at the lock, since k
    // d = A gives A * A / A.
    EXPECT_FLOAT_EQ(s->calcola_angolo_ruote(), -0.25f * 0.16f / a);
    EXPECT_NEAR(s->rapporto_effettivo(0.0f), 0.0f, 1e-7);
}

// A second box of the file shares its wheel table; one of the file rewritten with another ACKERMAN
// reads its own and steers by it, leaving the first box's angles as they were.
TEST_F(Sterzo, BoxesOfOneFileShareTheirWheelTableUntilTheFileChanges)
{
    scatola_sterzo_dy* stessa = new scatola_sterzo_dy("sterzo");
    EXPECT_EQ(stessa->tabella_ruote, s->tabella_ruote);
    // Replaces the text under the same name. scrivi notes the path a second time, which does no
    // harm: the second removal finds nothing to delete and its result is ignored.
    scrivi("sterzo", "DYXM TIPO: SCATOLASTERZO VERSIONE: 1.0\nINERZIA 0.1\nMAXANGOLOBASE 30\nRAPPBASE 0.5 0.5 1\n"
                     "NONLINEARITA 0 1 1\nMAXCOPPIAFF 10\nNUMRUOTE 2\nACKERMAN 0\nRAPPORTO 1\nACKERMAN 0\nRAPPORTO 1\n");
    scatola_sterzo_dy* altra = new scatola_sterzo_dy("sterzo");
    EXPECT_NE(altra->tabella_ruote, s->tabella_ruote);
    EXPECT_FLOAT_EQ(altra->ackerman(0).valore, 0.0f);
    ruota_prova* r = nuova_ruota(1.0f, 0.0f);
    altra->aggiungi_ruota(r);
    // imposta_sterzo by itself passes the angle on to the wheels: angolo_sterzata is read right
    // after it, with no call to calcola_angolo_ruote between.
    altra->imposta_sterzo(0.4f);
    EXPECT_FLOAT_EQ(r->angolo_sterzata, 0.2f);  // no Ackermann: the box angle k d
    s->imposta_sterzo(0.4f);
    EXPECT_FLOAT_EQ(ruote[0]->angolo_sterzata, 0.2f / (0.2f * 0.2f + 1.0f));
    rilascia(altra);
    rilascia(stessa);
    rilascia(r);
}

TEST_F(Sterzo, LockClampsTheInputAndFeedbackPushesBack)
{
    const float a = 30 * 0.0175f;
    s->imposta_sterzo(2.0f);
    // The lock is reached at an input of A / k = 0.525 / 0.5 = 1.05, and 2.0 is cut back to that.
    EXPECT_FLOAT_EQ(s->sterzo, a / 0.5f);
    EXPECT_FLOAT_EQ(s->calcola_angolo_ruote(), a);
    float ff, b, c;
    s->calcola_coppia_volante(ff, b, c, false);
    // The part of the input past the lock is remembered: 2.0 - 1.05 = 0.95 comes back as torque,
    // negative so that it opposes the turn. The stored 1.05 alone could not give this figure.
    EXPECT_FLOAT_EQ(ff, -(2.0f - a / 0.5f));
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(c, 0.0f);

    // Within the lock the wheels' steering moments make the torque.
    s->imposta_sterzo(0.1f);
    for (auto r : ruote)
        r->momento_asse_sterzo = 5 * KGM;
    s->calcola_coppia_volante(ff, b, c, false);
    // Each moment is divided by 1 + the wheel's ACKERMAN, and the sum is set against MAXCOPPIAFF
    // 10: (0.8333 + 1.25) * 5 / 10 = 1.0417. The result is a share of that maximum and may pass 1.
    EXPECT_NEAR(ff, (1.0f / 1.2f + 1.0f / 0.8f) * 5 * KGM / (10 * KGM), 1e-6);

    s->imposta_sterzo_relativo(1.0f);  // full lock
    EXPECT_FLOAT_EQ(s->calcola_angolo_ruote(), a);
}

TEST_F(Sterzo, RecordsTheInputWithSquareRootSteps)
{
    s->imposta_sterzo(1.0f);  // input x k = 0.5
    registro_componente reg;
    reg.registra(*s);
    // The step is the square root of 0.5 times 127, or 89.8, cut to 89, and sits in the low byte
    // on top of 128. The root gives small inputs finer steps than large ones.
    EXPECT_EQ(reg.dati[0] & 0xFF, 128 + 89);
    s->inizia_riproduzione(reg);
    reg.rileggi(*s, 100);
    s->aggiorna(100);
    // Playback squares the step: 89 * 89 / (127 * 127) = 0.4911, and dividing by k gives 0.9822.
    // The distance from 1.0 is the fraction lost when the step was cut to a whole number.
    EXPECT_NEAR(s->sterzo, 89.0f * 89.0f / 16129.0f / 0.5f, 1e-5);
    s->termina_riproduzione();
    // The live input of 1.0 outlives the playback and takes over again when it ends.
    EXPECT_FLOAT_EQ(s->sterzo, 1.0f);
}

TEST_F(Sterzo, RefusesMoreWheelsThanItsFileStates)
{
    rif<ruota_prova> terza(nuova_ruota(1.0f, 0.0f));
    // SetUp has already used up NUMRUOTE 2. The count still at 1 shows that a refused wheel is not
    // retained by the box.
    EXPECT_EQ(testo_lanciato([&] { s->aggiungi_ruota(terza); }), "Troppe ruote sterzanti!");
    EXPECT_EQ(terza->riferimenti, 1);
}

// ---------------------------------------------------------------------------------------------

const char* const TESTO_FRENO =
    "DYXM TIPO: FRENORUOTA VERSIONE: 1.0\nTIPOFRENO: 0\nDIMENSIONI 0 1 2\nPASTIGLIE 0 1 2\nRAPPVENTILVROT 0.5 0.5 1\n"
    "MASSAD1 4 4\nINERZIAD1 0.03 0.03\nRAGGIOFRENOD1 0.15 0.15\nARAFFREDAMD1 0.05 0.05\nCAPACTERMICAD1 2000 2000\n"
    "ATTRITOP1 0.5 0.5\nTEMPOTTIMAP1 400 400\nTEMPDIMEZP1 300 300\nAREAPOMPANTIP1 0.002 0.002\n"
    "VITAMIND1(MJ) 1 1\nVITAMAXD1(MJ) 1 1\n";

// The torque curve is flat, so at 3000, between MINROTAZIONE and LIMITATORE, the torque is
// COPPIAMAX 20 times the throttle that gets through. A test can therefore read an aid's cap off
// calcola_coppia.
const char* const TESTO_MOTORE =
    "DYXM TIPO: MOTORE VERSIONE: 4.2\nNOME prova\nNUMPUNTICOPPIA 2\nGIRI 1000 8000\nCOPPIA 1 1\nFRENO -0.5 -0.5\n"
    "TURBO 0 0\nMINROTAZIONE 1000\nMAXROTAZIONE 8000\nLIMITATORE 7000\nINERZIA 0.1\nCOPPIAMAX(KGM) 20\n"
    "FRENOMOT(KGM) 5\nSOVRALIM(KGM) 0\nMAXCARICTIRO 20\nMAXCARICRILASC 5\nGASLAG 0\nTURBOLAG 0\n"
    "CONSUMO(KG/S) 0.01\nVITAMEDIA(MJ) 100 300\n";

// Provides what the driving aids act on: a wheel whose speed and slip the tests set by hand, and
// an engine whose factors they read back. Engine and aids share one comandi, so a pedal value
// written once reaches each component given it. Aids made in a test body sit in a rif and are
// released before TearDown lets go of the engine and the wheel.
class Elettronica : public ProvaComponenti {
protected:
    comandi_veicolo_dy comandi{};
    const float cdm[3] = {0, 0, 0};
    ruota_prova* ruota = nullptr;
    serbatoio_dy* serbatoio = nullptr;
    motore_dy* motore = nullptr;

    void SetUp() override
    {
        ProvaComponenti::SetUp();
        scrivi("freno", TESTO_FRENO);
        scrivi("motore", TESTO_MOTORE);
        scrivi("serbatoio", "DYXM TIPO: SERBATOIO VERSIONE: 1.0\nDIMENSIONI 0 100 10\n");
        ruota = nuova_ruota(1.0f, 0.0f);
        serbatoio = new serbatoio_dy("serbatoio", cdm, 0, 0, 0);
        motore = new motore_dy("motore", ruota, serbatoio, 0, 0, 0, 0, 1);
        motore->imposta_comandi(&comandi);
    }
    void TearDown() override
    {
        rilascia(motore);
        rilascia(serbatoio);
        rilascia(ruota);
        ProvaComponenti::TearDown();
    }
};

TEST_F(Elettronica, AbsReleasesTheBrakeUnderExcessSlip)
{
    scrivi("abs", "DYXM TIPO: ABS VERSIONE: 1.0\nSBLOCCOINITANT 10 10 1\nSBLOCCOTOTANT 20 20 1\n"
                  "SBLOCCOINITPOS 10 10 1\nSBLOCCOTOTPOS 20 20 1\nNUMRUOTEANT 1\nNUMRUOTEPOS 1\n");
    rif<controllo_abs_dy> abs(new controllo_abs_dy("abs"));
    rif<freno_ruota_dy> freno(new freno_ruota_dy("freno", ruota, nullptr));
    abs->imposta_comandi(&comandi);
    abs->aggiungi_freno(freno);
    // Release starts at a slip of 10% and is spread over a further 20%, so it is complete at 30%:
    // slip 0.2 gives 1 - (0.2 - 0.1) / 0.2 = 0.5. The last two cases have the slip for a full
    // release, but a light pedal or a crawling wheel leaves the pressure whole.
    struct caso {
        float velocita, slittamento, pedale, fattore;
    } casi[] = {{0.04f, 0.05f, 1.0f, 1.0f}, {0.04f, 0.2f, 1.0f, 0.5f}, {0.04f, 0.3f, 1.0f, 0.0f},
                {0.04f, 0.6f, 1.0f, 0.0f},  {0.04f, 0.3f, 0.05f, 1.0f}, {0.002f, 0.3f, 1.0f, 1.0f}};
    for (const caso& c : casi) {
        imposta_velocita_avanti(*ruota, c.velocita);
        ruota->slittamento_longitudinale = -c.slittamento * c.velocita;
        comandi.canale[CANALE_FRENO].valore = c.pedale;
        abs->aggiorna(256);
        EXPECT_NEAR(freno->fattore_abs, c.fattore, 1e-5) << c.velocita << " " << c.slittamento << " " << c.pedale;
    }
    EXPECT_EQ(abs->indicatore, 1);  // releasing at time 256 shows bit 8
}

TEST_F(Elettronica, AbsOffGivesFullPressureAndPutsTheBalanceBackToTheMiddle)
{
    scrivi("abs", "DYXM TIPO: ABS VERSIONE: 1.0\nSBLOCCOINITANT 10 10 1\nSBLOCCOTOTANT 20 20 1\n"
                  "SBLOCCOINITPOS 10 10 1\nSBLOCCOTOTPOS 20 20 1\nNUMRUOTEANT 1\nNUMRUOTEPOS 1\n");
    scrivi("pompa", "DYXM TIPO: POMPAFRENI VERSIONE: 2.0\nTIPOIMPFRENI 0\nMODIFINCORSA 1\nFRENATAMAX 1000 1000 1\n"
                    "RIPARTIZIONE 30 50 4\nAREACILINANT 0.0005\nAREACILINPOS 0.001\nNUMRUOTEANT 1\nNUMRUOTEPOS 1\n");
    rif<controllo_abs_dy> abs(new controllo_abs_dy("abs"));
    rif<freno_ruota_dy> freno(new freno_ruota_dy("freno", ruota, nullptr));
    rif<pompa_freno_dy> pompa(new pompa_freno_dy("pompa"));
    abs->imposta_comandi(&comandi);
    abs->aggiungi_freno(freno);
    abs->imposta_pompa(pompa);
    // RIPARTIZIONE runs from 30 to 50, so its middle is 0.4; starting from the upper end makes the
    // move visible.
    pompa->ripartizione.valore = 0.5f;
    // A leftover release: the update with the system off has to write 1 over it, not just leave
    // the brake alone.
    freno->imposta_fattore_abs(0.2f);
    abs->attiva(false);
    EXPECT_FALSE(abs->attivo());
    EXPECT_FLOAT_EQ(pompa->ripartizione.valore, 0.4f);
    imposta_velocita_avanti(*ruota, 0.04f);
    ruota->slittamento_longitudinale = 0.02f;
    comandi.canale[CANALE_FRENO].valore = 1.0f;
    abs->aggiorna(2);
    EXPECT_EQ(freno->fattore_abs, 1.0f);
    EXPECT_EQ(abs->indicatore, 0);
}

TEST_F(Elettronica, TractionControlCutsThrottleUnderExcessWheelSpin)
{
    scrivi("asr", "DYXM TIPO: ASR VERSIONE: 1.0\nSTARTLO 10 10 1\nCUTOFFLO 20 20 1\nSTARTHI 10 10 1\n"
                  "CUTOFFHI 20 20 1\nSOGLIA 100 100 1\nNUMRUOTE 1\n");
    rif<controllo_asr_dy> asr(new controllo_asr_dy("asr"));
    asr->imposta_comandi(&comandi);
    asr->aggiungi_ruota(ruota);
    asr->imposta_motore(motore);
    comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
    imposta_velocita_avanti(*ruota, 0.03f);
    struct caso {
        float slittamento, fattore;  // slip as a share of |v| + |slip speed|
    } casi[] = {{0.05f, 1.0f}, {0.2f, 0.5f}, {0.3f, 0.0f}, {0.15f, 0.75f}};
    for (const caso& c : casi) {
        // Solves share = s / (v + s) for the slip speed s: a share of 0.2 at 0.03 needs 0.03 * 0.2
        // / 0.8 = 0.0075, and 0.0075 / 0.0375 is 0.2 again.
        ruota->slittamento_longitudinale = 0.03f * c.slittamento / (1.0f - c.slittamento);
        // An aid tightens the cap it finds and does not loosen it, so without this call the 0.0 of
        // the third case would still hold when the fourth expects 1 - 0.05 / 0.2 = 0.75.
        motore->libera_fattori();  // the engine's update, just before the aids' in every step
        asr->aggiorna(2);
        EXPECT_NEAR(motore->fattore_gas, c.fattore, 1e-5) << c.slittamento;
    }
    // The engine's throttle follows the factor.
    motore->velocita_rotazione = 3000 * RPM;
    EXPECT_NEAR(motore->calcola_coppia(), 0.75f * 20 * KGM, 1e-9);
    // The slip still stands at the 0.15 of the last case, so a factor of 1 has to come from the
    // switch.
    asr->attiva(false);
    motore->libera_fattori();
    asr->aggiorna(2);
    EXPECT_EQ(motore->fattore_gas, 1.0f);
}

TEST_F(Elettronica, EngineMapCapsThrottlePerGearAndProgram)
{
    scrivi("cambio", "DYXM TIPO: SCATOLACAMBIO VERSIONE: 2.0\nNOME prova\nMARCE 4\nFOLLE 1\nMARCIA -0.3 -0.3 1\n"
                     "MARCIA 0 0 1\nMARCIA 0.3 0.3 1\nMARCIA 0.5 0.5 1\nMINVELTIRO 3500\nMAXVELSALITA 7000\n"
                     "MAXVELSCALATA 8000\nMINVELSCALATA 4000\nINERZIA 0.02\nEFFICIENZA 0.95\nMS_SALITA 80\n"
                     "MS_SCALATA 100\nMOLTSTRAPPO 1\nVITAMEDIA(MJ) 100 300\n");
    scrivi("mappa", "DYXM TIPO: MAPPAMOTORE VERSIONE: 1.0\nTIPOMAPPATURA 0\nNUMPROGRAMMI 2\nNUMRAPPORTI 2 4\n"
                    "MAPPAGAS 50 100 10\nMAPPAFRENO 0 100 10\nDEFAULT 100 100\nDEFAULT 100 100\n");
    rif<ruota_prova> r(nuova_ruota(1.0f, 0.0f));
    rif<scatola_cambio_dy> cambio(new scatola_cambio_dy("cambio", r));
    rif<controllo_mappatura_dy> mappa(new controllo_mappatura_dy("mappa"));
    mappa->imposta_motore(motore);
    mappa->imposta_cambio(cambio);
    // The first index is the program, the second the gear. Entries not written here keep their
    // DEFAULT of 100, which is full throttle and full engine braking.
    mappa->mappa_gas[1][3].valore = 0.6f;
    mappa->mappa_freno[1][3].valore = 0.3f;
    cambio->marcia_inserita = 3;

    mappa->seleziona_programma(1);
    mappa->aggiorna(2);
    EXPECT_FLOAT_EQ(motore->fattore_gas, 0.6f);
    // The engine-brake factor is kept negative: an entry of 0.3 arrives as -0.3, and full engine
    // braking is -1.
    EXPECT_FLOAT_EQ(motore->fattore_freno_motore, -0.3f);
    comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
    motore->velocita_rotazione = 3000 * RPM;
    EXPECT_NEAR(motore->calcola_coppia(), 0.6f * 20 * KGM, 1e-9);

    cambio->marcia_inserita = 2;  // a gear the program leaves at full throttle
    motore->libera_fattori();
    mappa->aggiorna(4);
    EXPECT_EQ(motore->fattore_gas, 1.0f);

    // Program numbers wrap at both ends: with two programs, -1 becomes 1 and 2 becomes 0, so a
    // caller can step up or down by one without checking the range.
    mappa->seleziona_programma(-1);
    EXPECT_EQ(mappa->programma, 1);
    mappa->seleziona_programma(2);
    EXPECT_EQ(mappa->programma, 0);
}

TEST_F(Elettronica, TractionControlAndEngineMapComposeInEitherOrder)
{
    // Each aid tightens the cap the other left, whichever updates last; one that stands aside leaves
    // the other's cap in place.
    scrivi("asr", "DYXM TIPO: ASR VERSIONE: 1.0\nSTARTLO 10 10 1\nCUTOFFLO 20 20 1\nSTARTHI 10 10 1\n"
                  "CUTOFFHI 20 20 1\nSOGLIA 100 100 1\nNUMRUOTE 1\n");
    scrivi("mappa", "DYXM TIPO: MAPPAMOTORE VERSIONE: 1.0\nTIPOMAPPATURA 0\nNUMPROGRAMMI 1\nNUMRAPPORTI 0 1\n"
                    "MAPPAGAS 50 100 10\nMAPPAFRENO 0 100 10\nDEFAULT 100 100\n");
    rif<controllo_asr_dy> asr(new controllo_asr_dy("asr"));
    rif<controllo_mappatura_dy> mappa(new controllo_mappatura_dy("mappa"));
    asr->imposta_comandi(&comandi);
    asr->aggiungi_ruota(ruota);
    asr->imposta_motore(motore);
    mappa->imposta_comandi(&comandi);
    mappa->imposta_motore(motore);
    // No gearbox is attached to this map, so its single entry [0][0] applies.
    mappa->mappa_freno[0][0].valore = 0.3f;
    comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;
    imposta_velocita_avanti(*ruota, 0.03f);
    // The tighter cap wins and the two are not multiplied: 0.5 from a slip of 0.2 with a map cap
    // of 0.6 gives 0.5, where a product would give 0.3. In the last case the traction control is
    // off; its slip of 0.3 would otherwise cut the throttle to 0.
    struct caso {
        float slittamento, cap_mappa;  // the traction control alone would leave 1, 0.5 or 0
        bool asr_acceso;
        float fattore;
    } casi[] = {{0.2f, 0.6f, true, 0.5f}, {0.2f, 0.4f, true, 0.4f}, {0.05f, 0.6f, true, 0.6f},
                {0.3f, 1.0f, true, 0.0f}, {0.3f, 0.6f, false, 0.6f}};
    for (const caso& c : casi)
        for (bool mappa_ultima : {false, true}) {
            ruota->slittamento_longitudinale = 0.03f * c.slittamento / (1.0f - c.slittamento);
            mappa->mappa_gas[0][0].valore = c.cap_mappa;
            asr->attiva(c.asr_acceso);
            motore->libera_fattori();
            componente_dinamico_dy* ordine[2] = {asr.p, mappa.p};
            if (!mappa_ultima)
                std::swap(ordine[0], ordine[1]);
            for (componente_dinamico_dy* a : ordine)
                a->aggiorna(2);
            EXPECT_NEAR(motore->fattore_gas, c.fattore, 1e-5) << c.slittamento << " " << c.cap_mappa << " " << mappa_ultima;
            EXPECT_FLOAT_EQ(motore->fattore_freno_motore, -0.3f);
        }
}

TEST_F(Elettronica, AidsStandAsideInAiDrivingAndPlayback)
{
    scrivi("abs", "DYXM TIPO: ABS VERSIONE: 1.0\nSBLOCCOINITANT 10 10 1\nSBLOCCOTOTANT 20 20 1\n"
                  "SBLOCCOINITPOS 10 10 1\nSBLOCCOTOTPOS 20 20 1\nNUMRUOTEANT 1\nNUMRUOTEPOS 1\n");
    scrivi("asr", "DYXM TIPO: ASR VERSIONE: 1.0\nSTARTLO 10 10 1\nCUTOFFLO 20 20 1\nSTARTHI 10 10 1\n"
                  "CUTOFFHI 20 20 1\nSOGLIA 100 100 1\nNUMRUOTE 1\n");
    scrivi("mappa", "DYXM TIPO: MAPPAMOTORE VERSIONE: 1.0\nTIPOMAPPATURA 0\nNUMPROGRAMMI 1\nNUMRAPPORTI 0 1\n"
                    "MAPPAGAS 50 100 10\nMAPPAFRENO 0 100 10\nDEFAULT 100 100\n");
    rif<controllo_abs_dy> abs(new controllo_abs_dy("abs"));
    rif<controllo_asr_dy> asr(new controllo_asr_dy("asr"));
    rif<controllo_mappatura_dy> mappa(new controllo_mappatura_dy("mappa"));
    rif<freno_ruota_dy> freno(new freno_ruota_dy("freno", ruota, nullptr));
    abs->aggiungi_freno(freno);
    asr->aggiungi_ruota(ruota);
    asr->imposta_motore(motore);
    mappa->imposta_motore(motore);
    mappa->mappa_gas[0][0].valore = 0.5f;
    componente_dinamico_dy* const aiuti[] = {abs.p, asr.p, mappa.p};
    for (componente_dinamico_dy* c : aiuti)
        c->imposta_comandi(&comandi);
    imposta_velocita_avanti(*ruota, 0.04f);
    ruota->slittamento_longitudinale = 0.04f;  // far beyond every threshold
    comandi.canale[CANALE_FRENO].valore = 1.0f;
    comandi.canale[CANALE_ACCELERATORE].valore = 1.0f;

    dati_guida_ia_dy ia;
    registro_componente replay;
    // Pass 0 attaches AI driving data, pass 1 starts a playback. libera_fattori is not called
    // between them, so a cap set in the first pass would still be there to fail the second.
    for (int modo = 0; modo < 2; modo++) {
        for (componente_dinamico_dy* c : aiuti) {
            if (modo == 0)
                c->imposta_dati_guida_ia(&ia);
            else
                c->inizia_riproduzione(replay);
        }
        abs->aggiorna(256);
        asr->aggiorna(256);
        mappa->aggiorna(256);
        EXPECT_EQ(freno->fattore_abs, 1.0f) << modo;
        EXPECT_EQ(motore->fattore_gas, 1.0f) << modo;
        EXPECT_EQ(motore->fattore_freno_motore, -1.0f) << modo;
        EXPECT_EQ(abs->indicatore, 1);
        EXPECT_EQ(asr->indicatore, 1);
        // Both modes are undone whichever was entered, so the second pass tests playback with no
        // AI data attached.
        for (componente_dinamico_dy* c : aiuti) {
            c->imposta_dati_guida_ia(nullptr);
            c->termina_riproduzione();
        }
    }
}

// ---------------------------------------------------------------------------------------------

const char* const TESTO_KERS =
    "QUVM TIPO: KERS X X\nTIPOKERS 0\nINERZIA 0.01\nEFFICIENZACAR 0.7\nEFFICIENZAPOT 0.8\nMAXCARICA 60000\n"
    "MAXPOTENZA 60000\nMAXACCUMULO 400000\nLAGPOLARITA 0\nSTARTCARICA 30 30 1\nCUTOFFCARICA 10 10 1\n"
    "STARTPOTENZA 30 30 1\nCUTOFFPOTENZA 10 10 1\nMAXCOPPIACAR 20 20 1\nMAXCOPPIAPOT 20 20 1\n"
    "VITAMEDIA(KWH) 100 200 1\n";

// Adds the recovery unit and a body to the engine fixture. The unit takes the car's speed from the
// body's frame and hands its torque to the engine in coppia_aggiuntiva; carica is a share of
// MAXACCUMULO, from 0 to 1.
class Kers : public Elettronica {
protected:
    corpo_rigido_dy* corpo = nullptr;
    kers_dy* kers = nullptr;

    void SetUp() override
    {
        Elettronica::SetUp();
        scrivi("kers", TESTO_KERS, ".quvm");
        corpo = new corpo_rigido_dy("CORP");
        kers = new kers_dy("kers", motore, corpo);
        corpo->cinematica->vel_lineare_rel[2] = -0.05f;  // 90 km/h forwards
        // Has to follow a direct write to vel_lineare_rel, as in imposta_velocita_avanti, so that
        // the values derived from it keep up.
        corpo->cinematica->aggiorna();
    }
    void TearDown() override
    {
        rilascia(kers);
        rilascia(corpo);
        Elettronica::TearDown();
    }
};

TEST_F(Kers, DeployDrainsTheChargeAndStopsAtZero)
{
    motore->velocita_rotazione = 0.3f;  // slow enough for the torque cap
    kers->imposta_erogazione(true);
    kers->imposta_livello_erogazione(1.0f);
    kers->carica = 0.001f;
    // The power cap at this speed is 60000 * 8e-9 / 0.3 = 0.0016, above this 0.000784, so the
    // torque cap decides.
    const float coppia = 20 * KGM;
    kers->calcola_erogazione();
    EXPECT_FLOAT_EQ(motore->coppia_aggiuntiva, coppia);
    // The store gives up the engine's work divided by the efficiency 0.8, more than the engine
    // receives: 0.3 * 0.000784 / 1.28 = 0.000184 a call.
    EXPECT_NEAR(kers->carica, 0.001f - 0.3f * coppia / (400000 * 4e-6f * 0.8f), 1e-7);
    int passi = 0;
    // The call that empties the store, the sixth at this rate, also zeroes the torque and
    // withdraws the request, which ends the loop. The limit of 1000 keeps a request that stays up
    // from hanging the test.
    while (kers->erogazione_richiesta() && passi++ < 1000)
        kers->calcola_erogazione();
    EXPECT_EQ(kers->carica, 0.0f);
    EXPECT_EQ(motore->coppia_aggiuntiva, 0.0f);
    EXPECT_FALSE(kers->erogazione_richiesta());
}

TEST_F(Kers, TorqueIsCappedByPowerOverSpeedAndNeedsSpeed)
{
    kers->imposta_erogazione(true);
    kers->imposta_livello_erogazione(1.0f);
    motore->velocita_rotazione = 1.2f;
    kers->calcola_erogazione();
    // 60000 * 8e-9 / 1.2 = 0.0004, now below the torque cap of 0.000784. The two caps meet at a
    // speed near 0.61.
    EXPECT_FLOAT_EQ(motore->coppia_aggiuntiva, 60000 * 8e-9f / 1.2f);

    corpo->cinematica->vel_lineare_rel[2] = -0.01f;  // 18 km/h, below STARTPOTENZA
    corpo->cinematica->aggiorna();
    kers->calcola_erogazione();
    // 18 lies between CUTOFFPOTENZA 10 and STARTPOTENZA 30. The torque is cut outright, not
    // reduced, though the unit was delivering one call earlier.
    EXPECT_EQ(motore->coppia_aggiuntiva, 0.0f);
}

TEST_F(Kers, RechargeBrakesTheEngineAndStopsAtFull)
{
    motore->velocita_rotazione = 0.3f;
    kers->imposta_livello_ricarica(1.0f);
    kers->carica = 0.5f;
    const float coppia = -20 * KGM;
    kers->calcola_erogazione();
    EXPECT_FLOAT_EQ(motore->coppia_aggiuntiva, coppia);
    // Stored energy is the engine's work times the charging efficiency.
    EXPECT_NEAR(kers->carica, 0.5f + 0.3f * 20 * KGM * 0.7f / (400000 * 4e-6f), 1e-7);
    // One call adds about 0.0001, which would carry the charge past 1: it is held at exactly 1 and
    // the torque drops to 0 in the same call.
    kers->carica = 0.99999f;
    kers->calcola_erogazione();
    EXPECT_EQ(kers->carica, 1.0f);
    EXPECT_EQ(motore->coppia_aggiuntiva, 0.0f);

    kers->flag |= COMPONENTE_DANNEGGIATO;  // a damaged unit does nothing
    // Recharge is still requested at full level and there is room again, so the damage bit is what
    // keeps the charge at 0.5.
    kers->carica = 0.5f;
    kers->calcola_erogazione();
    EXPECT_EQ(kers->carica, 0.5f);
    EXPECT_EQ(motore->coppia_aggiuntiva, 0.0f);
}

}  // namespace
