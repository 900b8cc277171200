/*
 * Loads vehicles from text files and checks what the loader, the setup reader, the AI driving
 * mode, the tyre calls and the aero factor make of them. The helpers lay out a vehicle folder with
 * the demo component files, the veicolo_dy constructor reads it, and failures are judged by the
 * thrown text together with the log. Paths are relative, so a test creates its cartella_temporanea
 * before it writes or loads. The component hook is static and shared by all vehicles, so a test
 * that installs its own creator takes it out again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "veicolo_prova.h"

namespace {

const char* const FALLITO = "ERRORE FATALE: impossibile caricare veicolo";
// Base section shared by most cases. Its numbers come back in SoloBaseSenzaComponenti, so changing
// one here means changing the expected values there.
const std::string BASE =
    "RAGGIO 3.0\nMASSAAVUOTO 1000\nPOSBASECDM 0 0.4 0.1\nR2INERZIABASE 1.5 1.6 0.4 0.01\nRIGTORS 0\n"
    "POSPILOTA -0.3 0.7 0.2\n";

// A vehicle file beside the demo component files, under veicoli/prova/modelli/.
void scrivi_veicolo(const std::string& corpo, const std::string& versione = "1.96",
                    const std::string& base = BASE)
{
    // Must come first: the copy below reads the folder that this call fills.
    prepara_veicolo_demo();
    std::filesystem::create_directories("veicoli/prova/modelli");
    for (const auto& e : std::filesystem::directory_iterator("veicoli/gt86/modelli"))
        std::filesystem::copy_file(e.path(), "veicoli/prova/modelli" / e.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    // Written after the copy, so a veicolo.dyxm that came along with the demo files is replaced by
    // this one. Repeated calls in one test overwrite the previous vehicle in the same way.
    cartella_temporanea::scrivi("veicoli/prova/modelli/veicolo.dyxm",
                                "DYXM TIPO: VEICOLO VERSIONE: 2.0\nDYX: " + versione + "\n" + base + corpo);
}

// The text thrown by building the test vehicle, or "" when it loads (and is released).
std::string carica_errore()
{
    // When the constructor throws, rilascia is never reached. Whatever had been built by then has
    // to be let go by the failed construction itself, which the vivi counter checks.
    try {
        rilascia(new veicolo_dy("prova", "veicoli/%s/modelli/"));
    } catch (const char* e) {
        return e;
    }
    return "";
}

// Searches the whole log, so a message from an earlier load matches too. Remove the log first when
// the text must come from one particular load.
bool log_contiene(const std::string& testo)
{
    return cartella_temporanea::leggi("log/log.txt").find(testo) != std::string::npos;
}

// A component built by the hook for the word "CONTATO"; counts the live ones.
int vivi = 0;
// Counting in the constructor and the destructor makes a component that is never released show up
// as a vivi other than 0.
class componente_contato : public componente_dinamico_dy {
public:
    componente_contato() : componente_dinamico_dy("contato") { vivi++; }
    ~componente_contato() override { vivi--; }
};
// Returning nullptr leaves the word to the vehicle: RUOTA still loads with this creator installed,
// and PARAURTI still ends as an unknown component.
class creatore_contato : public creatore_componenti_custom_dy {
public:
    componente_dinamico_dy* crea(const char* parola, file&, veicolo_dy*) override
    {
        if (strcmp(parola, "CONTATO") != 0)
            return nullptr;
        auto* c = new componente_contato();
        c->priorita = 50;
        return c;
    }
};

}  // namespace

// Checks the base values alone, with no component to alter mass, centre or inertia.
TEST(VeicoloAssemblaggio, SoloBaseSenzaComponenti)
{
    cartella_temporanea c;
    for (std::string fine : {"END\n", ""}) {  // a file that ends without END is accepted
        scrivi_veicolo(fine);
        veicolo_dy* v = new veicolo_dy("prova", "veicoli/%s/modelli/");
        EXPECT_EQ(std::string(directory_modelli), "veicoli/prova/modelli/");
        EXPECT_EQ(v->componenti.numero, 0);
        EXPECT_FLOAT_EQ(v->massa, 1000.0f);
        EXPECT_FLOAT_EQ(v->baricentro[2], 0.1f);
        // The file gives inertia per unit of mass, and the vehicle holds the product: 1000 x 1.5 =
        // 1500 here, and 1000 x 0.01 = 10 for the fourth value.
        EXPECT_FLOAT_EQ(v->inerzia[0], 1500.0f);
        EXPECT_FLOAT_EQ(v->inerzia[1], 1600.0f);
        EXPECT_FLOAT_EQ(v->inerzia[3], 10.0f);
        EXPECT_FLOAT_EQ(v->sagoma->raggio, 3.0f);
        EXPECT_FLOAT_EQ(v->posizione_pilota.valore[0], -0.3f);
        // Starts at ones so that a sum of 0 proves the call wrote the array.
        float scia[3] = {1, 1, 1};
        EXPECT_EQ(v->calcola_scia(ambiente_dy{{0, 0, 0}, 20, 1}, scia), 1.0f);  // no fairing, no wake
        EXPECT_EQ(scia[0] + scia[1] + scia[2], 0.0f);
        rilascia(v);
    }
}

// Section indices count the sections of one kind in file order and do not follow the priority
// sort. "0 1" on the differential means the first and second RUOTA lines, although wheel 1 ends up
// ahead of wheel 0 in the sorted list.
TEST(VeicoloAssemblaggio, OrdineDiPrioritaEIndiciDelleSezioni)
{
    cartella_temporanea c;
    scrivi_veicolo(
        "RUOTA pneumatico_ant -0.7 0.3 -1.2\nRUOTA pneumatico_post 0.7 0.3 1.3\n"
        "DIFFERENZIALE differenziale 0 1\nFRENORUOTA freno_ant 1 -1\nEND\n");
    veicolo_dy* v = new veicolo_dy("prova", "veicoli/%s/modelli/");
    // Newcomers go before equal priorities; the brake (500) goes first; the body lists follow.
    const componente_dy* attesi[] = {v->freno(0), v->differenziale(0), v->ruota(1), v->ruota(0)};
    // An ASSERT, because the loop below would index past the end of a shorter list.
    ASSERT_EQ(v->componenti_ordinati.numero, 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(v->componenti_ordinati.voci[i], attesi[i]) << i;
        EXPECT_EQ(v->componenti.voci[i], attesi[i]) << i;
        EXPECT_EQ(static_cast<componente_dinamico_dy*>(v->componenti.voci[i])->comandi, &v->comandi);
    }
    EXPECT_EQ(v->freno(0)->supporto, nullptr);  // a negative suspension index means none
    EXPECT_EQ(v->freno(0)->ruota, v->ruota(1));
    EXPECT_EQ(v->differenziale(0)->uscita2, v->ruota(1));
    // The two wheels and the differential; the brake is a component but not a rotating one.
    EXPECT_EQ(v->elementi_rotanti.numero, 3);
    // The two limits come from the z of the wheels. Forward is -z, so the front axle at -1.2 gives
    // the minimum and the rear at 1.3 the maximum.
    EXPECT_FLOAT_EQ(v->dati_guida_ia.parola[IA_Z_MINIMA], -1.2f);
    EXPECT_FLOAT_EQ(v->dati_guida_ia.parola[IA_Z_MASSIMA], 1.3f);
    rilascia(v);
}

// Each case breaks the load in a different place. The thrown text is the same for all of them, so
// the log is what tells the causes apart.
TEST(VeicoloAssemblaggio, FalliscePulitoELoggaIlMotivo)
{
    cartella_temporanea c;
    creatore_contato creatore;
    veicolo_dy::imposta_creatore_componenti(&creatore);
    struct caso {
        std::string corpo, versione, base, motivo;
    };
    // CONTATO comes first so that a counted component already exists when a later line fails. Only
    // one wheel is defined, so wheel index 3 and differential output 1 are both out of range.
    const std::string ruota = "CONTATO\nRUOTA pneumatico_ant -0.7 0.3 -1.2\n";
    const caso casi[] = {
        {ruota + "FRENORUOTA freno_ant 3 0\n", "1.96", BASE, "IDr fuori range"},
        {ruota + "DIFFERENZIALE differenziale 0 1\n", "1.96", BASE, "IDd fuori range"},
        {ruota + "SCATOLACAMBIO cambio x\n", "1.96", BASE, "IDv fuori range"},
        {ruota + "KERS k\n", "1.96", BASE, "Rivedere!!! Deve essere un elemento del powertrain!"},
        {ruota + "JDAMPER j\n", "1.96", BASE, "OBSOLETO, non usare JDAMPER, usare SOSPENSIONECENTRALE"},
        {ruota + "BARRACENTRALE b\n", "1.96", BASE, "OBSOLETO, non usare BARRACENTRALE, usare SOSPENSIONECENTRALE"},
        {ruota + "CERNIERA c\n", "1.96", BASE, "Rivedere!!! Deve collegare un elemento collassabile?"},
        {ruota + "PARAURTI p\n", "1.96", BASE, "Componente sconosciuto!"},
        {ruota + "RUOTA assente 0 0 0\n", "1.96", BASE, "veicoli/prova/modelli/assente.dyxm"},
        {ruota, "1.97", BASE, "veicolo richiede versione DYX piu recente!"},
        {ruota, "1.96", "RAGGIO 3\nMASSAAVUOTO 0\nPOSBASECDM 0 0 0\nR2INERZIABASE 1 1 1 0\nRIGTORS 0\nPOSPILOTA 0 0 0\n",
         "Massa o inerzia del veicolo non valida"},
        {ruota, "1.96", "RAGGIO 3\nMASSAAVUOTO 900\nPOSBASECDM 0 0 0\nR2INERZIABASE 1 1 1 1\nRIGTORS 0\nPOSPILOTA 0 0 0\n",
         "Massa o inerzia del veicolo non valida"},
    };
    for (const caso& k : casi) {
        // Starts each case with an empty log, otherwise the reason or the fatal message of the
        // previous case could satisfy the search.
        std::filesystem::remove("log/log.txt");
        scrivi_veicolo(k.corpo, k.versione, k.base);
        EXPECT_EQ(carica_errore(), FALLITO) << k.motivo;
        EXPECT_EQ(vivi, 0) << k.motivo;  // every component built so far was released
        // The reason is logged before the fatal load message.
        std::string log = cartella_temporanea::leggi("log/log.txt");
        size_t a = log.find(k.motivo), b = log.find(FALLITO);
        EXPECT_NE(a, std::string::npos) << k.motivo;
        EXPECT_LT(a, b) << k.motivo;
    }
    // The hook's component is kept by a vehicle that loads, with the priority it carries.
    scrivi_veicolo(ruota);
    veicolo_dy* v = new veicolo_dy("prova", "veicoli/%s/modelli/");
    EXPECT_EQ(vivi, 1);
    // The wheel is read after CONTATO yet sorts ahead of it, which leaves the hook's component at
    // index 1.
    EXPECT_EQ(v->componenti_ordinati.voci[1]->priorita, 50);
    rilascia(v);
    EXPECT_EQ(vivi, 0);
    // The hook points to the local creatore, so it has to be cleared before this test returns.
    veicolo_dy::imposta_creatore_componenti(nullptr);

    // A missing vehicle file and a wrong header fail the same way.
    scrivi_veicolo("RUOTA pneumatico_ant -0.7 0.3 -1.2\n");
    // Shows that this file loads without the hook, so the two failures below come from what is
    // done to veicolo.dyxm and not from the missing creator.
    EXPECT_EQ(carica_errore(), "");
    std::filesystem::remove("veicoli/prova/modelli/veicolo.dyxm");
    EXPECT_EQ(carica_errore(), FALLITO);
    EXPECT_TRUE(log_contiene("veicoli/prova/modelli/veicolo.dyxm"));
    // The file exists but declares another type, so it is refused for its header.
    cartella_temporanea::scrivi("veicoli/prova/modelli/veicolo.dyxm", "DYXM TIPO: MOTORE VERSIONE: 2.0\n");
    EXPECT_EQ(carica_errore(), FALLITO);
    EXPECT_TRUE(log_contiene("File veicolo non compatibile DYXM"));
}

// Loads the complete demo car and checks how its parts are linked, then its mass with fuel, the
// repeatability of the load and the range checks of the accessors.
TEST(VeicoloAssemblaggio, AutoDimostrativa)
{
    cartella_temporanea c;
    prepara_veicolo_demo();
    veicolo_dy* v = new veicolo_dy("gt86", "veicoli/%s/modelli/");
    struct conteggio {
        int numero, atteso;
    };
    for (conteggio k : {conteggio{v->ruote.numero, 4}, {v->sospensioni.numero, 4}, {v->barre_rollio.numero, 2},
                        {v->differenziali.numero, 1}, {v->cambi.numero, 1}, {v->accoppiamenti.numero, 1},
                        {v->motori.numero, 1}, {v->sterzi.numero, 1}, {v->freni.numero, 4},
                        {v->pompe_freno.numero, 1}, {v->freni_stazionamento.numero, 1}, {v->carenature.numero, 1},
                        {v->alettoni.numero, 1}, {v->controlli_abs.numero, 1}, {v->controlli_asr.numero, 1},
                        {v->mappature.numero, 1}, {v->serbatoi.numero, 1}, {v->elementi_rotanti.numero, 8},
                        {v->elementi_aerodinamici.numero, 2}})
        EXPECT_EQ(k.numero, k.atteso);
    // Compares neighbours only, which is enough to prove the whole list is in descending order;
    // equal priorities are allowed.
    for (int i = 1; i < v->componenti_ordinati.numero; i++)
        EXPECT_GE(v->componenti_ordinati.voci[i - 1]->priorita, v->componenti_ordinati.voci[i]->priorita);
    // The chain: engine -> clutch -> gearbox -> differential -> rear wheels.
    EXPECT_EQ(v->motore(0)->condotto, v->accoppiamenti.voci[0]);
    EXPECT_EQ(v->accoppiamenti.voci[0]->condotto, v->cambio(0));
    EXPECT_EQ(v->cambio(0)->condotto, v->differenziale(0));
    // Wheels 2 and 3 are the rear pair, so the order of the RUOTA lines in the demo file matters
    // to this test.
    EXPECT_EQ(v->differenziale(0)->uscita1, v->ruota(2));
    EXPECT_EQ(v->differenziale(0)->uscita2, v->ruota(3));
    EXPECT_EQ(v->motore(0)->serbatoio, v->serbatoio(0));
    EXPECT_EQ(v->sterzo(0)->ruote.numero, 2);
    EXPECT_EQ(v->pompe_freno.voci[0]->freni.numero, 4);
    EXPECT_EQ(v->abs(0)->pompa, v->pompe_freno.voci[0]);
    EXPECT_EQ(v->asr(0)->ruote.voci[1], v->ruota(3));
    // Mass after the reset fills the tank: the empty mass plus the fuel, folded at the tank.
    EXPECT_FLOAT_EQ(v->massa, v->massa_a_vuoto.valore);
    // Until this reset the mass is the empty one, so the fuel checks below depend on it.
    v->azzera();
    float carburante = v->serbatoio(0)->carburante();
    EXPECT_GT(carburante, 0.0f);
    EXPECT_NEAR(v->massa, v->massa_a_vuoto.valore + carburante, 1e-3);
    // Mass-weighted mean of the two z positions, with the tank at 0.6. The more fuel there is, the
    // further the centre moves from its base value towards 0.6.
    float z = (v->baricentro_base.valore[2] * v->massa_a_vuoto.valore + 0.6f * carburante) / v->massa;
    EXPECT_NEAR(v->baricentro[2], z, 1e-5);
    // Fuel carried away from the centre of mass adds to the inertia about the vertical axis.
    EXPECT_GT(v->inerzia[1], v->inerzia_base.valore[1]);
    EXPECT_FLOAT_EQ(v->dati_guida_ia.parola[IA_Z_MINIMA], -1.285f);
    EXPECT_FLOAT_EQ(v->dati_guida_ia.parola[IA_Z_MASSIMA], 1.285f);

    // Two loads give the same checksums.
    auto checksum = [](veicolo_dy* w) {
        // Each component's result seeds the next one, so the final value depends on the order of
        // the components as well as on their data.
        uint32_t s = 0;
        for (int i = 0; i < w->componenti.numero; i++)
            s = w->componenti.voci[i]->calcola_checksum(s);
        return s;
    };
    // The second car is built while the first is still alive, so the checksum must not depend on
    // where the objects sit in memory.
    veicolo_dy* w = new veicolo_dy("gt86", "veicoli/%s/modelli/");
    EXPECT_EQ(checksum(v), checksum(w));
    rilascia(w);

    // Typed accessors out of range are fatal with their list's message.
    for (auto prova : std::vector<std::pair<std::function<void()>, const char*>>{
             {[&] { v->ruota(4); }, "ruota fuori range"},
             {[&] { v->alettone(-1); }, "alettone fuori range"},
             {[&] { v->unita_kers(0); }, "kers fuori range"},
             {[&] { v->componente(99); }, "n fuori range"}}) {
        // The indices cover one past the last of four wheels, a negative one, the first entry of
        // an empty list and one far outside.
        EXPECT_THROW(prova.first(), const char*);
        EXPECT_TRUE(log_contiene(prova.second)) << prova.second;
    }
    rilascia(v);
}

// Writes a setup, disturbs the car, reads the setup back and writes it again; then feeds it files
// that must be refused.
TEST(VeicoloPasso, SetupScrittoERiletto)
{
    cartella_temporanea c;
    prepara_veicolo_demo();
    veicolo_dy* v = new veicolo_dy("gt86", "veicoli/%s/modelli/");
    auto scrivi = [&](const char* nome) {
        file f(nome, file_scrittura_binaria);
        v->scrivi_setup(f);
    };
    scrivi("a.setup");
    std::string a = cartella_temporanea::leggi("a.setup");
    // rfind with position 0 matches only at the very start, so the checksum has to be the first
    // line. That line is 11 characters long, which is why substr(11) below cuts it off.
    EXPECT_EQ(a.rfind("CHECKSUM 0\n", 0), 0u);
    EXPECT_NE(a.find("REGOLAZIONE 5.000000"), std::string::npos);  // the wing's adjustment
    // Change a value, read the written file back: the value returns and the mass refresh runs.
    v->alettone(0)->regolazioni[0].valore = 9;
    // A deliberately wrong mass: finding more than 1000 after the read proves that it was computed
    // again.
    v->massa = 1;
    {
        file f("a.setup", file_lettura_binaria);
        v->leggi_setup(f);
    }
    EXPECT_FLOAT_EQ(v->alettone(0)->regolazioni[0].valore, 5.0f);
    EXPECT_GT(v->massa, 1000.0f);
    scrivi("b.setup");
    // Equal texts show that nothing the setup holds is lost or rounded differently on the way
    // through the file.
    EXPECT_EQ(cartella_temporanea::leggi("b.setup"), a);

    // A checksum other than the vehicle's, or none at all, is refused before anything is read.
    std::string modificato = a;
    // The value 7 is a marker. If a refused file were applied even in part, the adjustment would
    // no longer read 5.
    modificato.replace(modificato.find("REGOLAZIONE 5.000000"), 20, "REGOLAZIONE 7.000000");
    for (std::string testo : {"CHECKSUM 1\n" + modificato.substr(11), std::string(""), std::string("CHECKSUM\n"),
                              "CHECKSUM zz\n" + modificato.substr(11)}) {
        cartella_temporanea::scrivi("c.setup", testo);
        file f("c.setup", file_lettura_binaria);
        // The lambda returns an empty string when nothing is thrown, so an accepted file fails the
        // comparison.
        EXPECT_EQ(std::string([&] {
                      try {
                          v->leggi_setup(f);
                      } catch (const char* e) {
                          return e;
                      }
                      return "";
                  }()),
                  "Checksum errato")
            << testo.substr(0, 12);
        EXPECT_FLOAT_EQ(v->alettone(0)->regolazioni[0].valore, 5.0f);
    }
    rilascia(v);
}

// Calls integra directly on a car with one passive component, so that a change of momentum can be
// put down to the AI driving terms.
TEST(VeicoloPasso, GuidaIaForzaLateraleECoppia)
{
    cartella_temporanea c;
    scrivi_veicolo("CONTATO\n", "1.96",
                   "RAGGIO 3\nMASSAAVUOTO 1000\nPOSBASECDM 0 0 0\nR2INERZIABASE 1 1 1 0\nRIGTORS 0\nPOSPILOTA 0 0 0\n");
    creatore_contato creatore;
    veicolo_dy::imposta_creatore_componenti(&creatore);
    veicolo_dy* v = new veicolo_dy("prova", "veicoli/%s/modelli/");
    // The creator is needed only while the vehicle is being built.
    veicolo_dy::imposta_creatore_componenti(nullptr);
    auto* comp = v->componenti_ordinati.voci[0];

    // Called twice on purpose: switching on a mode that is already on must leave it on.
    v->imposta_guida_ia(true);
    v->imposta_guida_ia(true);
    EXPECT_EQ(comp->dati_guida_ia, &v->dati_guida_ia);
    EXPECT_TRUE(v->flag & CORPO_GUIDA_IA);

    struct caso {
        float vx, forza_attesa;
    };
    // The push cancels the sideways momentum up to a ceiling. At -0.01 the momentum is -10 and a
    // push of 10 stops it; at -0.1 it is -100, but the push stays at 50, the figure written to
    // IA_ECCESSO_LATERALE, and -50 remains.
    for (caso k : {caso{-0.01f, 10.0f}, caso{-0.1f, 50.0f}}) {
        v->azzera();
        v->flag |= CORPO_SOLO_RUOTE;
        // Momentum and the velocity record are separate fields, so both are set by hand to the
        // same motion.
        v->quantita_moto[0] = 1000.0 * k.vx;
        v->cinematica->vel_lineare_rel[0] = k.vx;
        float* w = v->dati_guida_ia.parola;
        w[IA_LIMITE_LATERALE] = 1.0f;  // keeps the wheels-only bit the side force needs
        w[IA_FORZA_LATERALE] = 1.0f;
        w[IA_ECCESSO_LATERALE] = 50.0f;
        w[IA_Z_MINIMA] = w[IA_Z_MASSIMA] = 0.0f;  // no yaw authority
        v->integra(0);
        EXPECT_NEAR(v->quantita_moto[0], 1000.0 * k.vx + k.forza_attesa, 1e-4) << k.vx;
        EXPECT_EQ(w[IA_RAPPORTO_FRENATA], 100.0f);
        // The step uses up this word, so it must be written again before each step that needs it.
        EXPECT_EQ(w[IA_ECCESSO_LATERALE], 0.0f);
    }
    // A lateral limit of 0 adds no yaw torque and clears the wheels-only bit.
    v->azzera();
    v->flag |= CORPO_SOLO_RUOTE;
    // Asks for a turn while the car moves forward, so the zero yaw momentum below is due to the
    // limit and not to a missing request.
    v->dati_guida_ia.parola[IA_CURVATURA_ANTERIORE] = 1.0f;
    v->quantita_moto[2] = -10.0;
    v->cinematica->vel_lineare_rel[2] = -0.01f;
    v->integra(0);
    EXPECT_FALSE(v->flag & CORPO_SOLO_RUOTE);
    EXPECT_EQ(v->momento_angolare[1], 0.0);

    // With the brake on in AI mode the wind is ignored, on a copy of the caller's air record.
    ambiente_dy aria = {{1, 2, 3}, 20, 1};
    v->comandi.canale[CANALE_FRENO].valore = 1.0f;
    v->calcola_forze(nullptr, aria, 0);
    EXPECT_EQ(aria.vento[2], 3.0f);

    v->imposta_guida_ia(false);
    // Components lose their pointer to the AI data when the mode goes off, so it may be followed
    // only while the mode is on.
    EXPECT_EQ(comp->dati_guida_ia, nullptr);
    EXPECT_FALSE(comp->flag & COMPONENTE_GUIDA_IA);
    EXPECT_FALSE(v->flag & CORPO_GUIDA_IA);
    rilascia(v);
}

TEST(VeicoloPasso, GommeEFattoreAerodinamico)
{
    cartella_temporanea c;
    prepara_veicolo_demo();
    veicolo_dy* v = new veicolo_dy("gt86", "veicoli/%s/modelli/");
    for (int i = 0; i < 4; i++)
        v->ruota(i)->imposta_usura(0.5f);
    // An index changes that wheel alone; -1 changes the whole set.
    v->cambia_gomme(1);
    EXPECT_EQ(v->ruota(1)->usura(), 0.0f);
    EXPECT_FLOAT_EQ(v->ruota(0)->usura(), 0.5f);
    // A ceiling, not an assignment: wheel 3 comes down from 0.5 to 0.25.
    v->limita_usura_gomme(0.25f);
    EXPECT_FLOAT_EQ(v->ruota(3)->usura(), 0.25f);
    v->cambia_gomme(-1);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(v->ruota(i)->usura(), 0.0f);

    // The grip factor of the downforce; without aero it reduces to sqrt(k).
    v->azzera();
    // Read after the reset, like the masses below, because the reset also fills the tank and makes
    // W larger than We.
    const float k = v->dati_guida_ia.parola[IA_ADERENZA_LATERALE];
    EXPECT_NEAR(v->calcola_fattore_carico_aero(0.0f), std::sqrt(k), 1e-6);
    float v200 = 200 * KMH_AERO_DY;
    float L = v->calcola_carico_aero(v200);
    EXPECT_GT(L, 0.0f);
    float We = v->massa_a_vuoto.valore * GRAVITA_DY, W = v->massa * GRAVITA_DY;
    // With L = 0 the fraction reduces to k. As an example, We = 10000, W = 11000 and L = 1000 give
    // 12000 x 10000 / (11000 x 11000) = 0.992 times k, and the factor is the root of that.
    EXPECT_NEAR(v->calcola_fattore_carico_aero(v200), std::sqrt((L + W) * k * We / ((We + L) * W)), 1e-6);
    // A net lift beyond the empty weight falls back to the no-aero value instead of NaN.
    static_cast<sezione_aerodinamica_dy*>(v->carenatura(0)->superfici.voci[0])->forza_lavoro[1] = 1e6f;
    EXPECT_FLOAT_EQ(v->calcola_fattore_carico_aero(v200), std::sqrt(k));
    rilascia(v);
}
