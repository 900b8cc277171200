// The track knowledge of one circuit and vehicle: its parameter file, the initial line, sharing between
// drivers, the learned file and its errors.
#include "InfoCircuitoIA.h"
#include "Pilota.h"
#include "VeicoloModello.h"
#include "game/aiuto_circuito.h"
#include "game/contenuto_gioco.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Both paths are relative and go through the folder held by the fixture, so a test can delete or
// rewrite these files without touching the shipped content.
constexpr const char* percorso_parametri = "veicoli/gt86/config/ia.config";
// The learned file as it is written back for a dry track. On a wet one the base name gets the
// suffix _b, as the sharing test shows.
constexpr const char* percorso_appreso = "circuiti/demo/config/ia_gt86.config";

// Searches the whole log, so a match may come from an earlier object. Where the cause must belong
// to the latest load, delete the log file first, as the loop over the learned file errors does.
bool log_contiene(const std::string& pezzo)
{
    for (const auto& r : cartella_temporanea::righe_log())
        if (r.find(pezzo) != std::string::npos)
            return true;
    return false;
}

// gtest builds a new fixture for each test, so folder, circuit and vehicle start fresh. The
// info_circuito_ia objects are not managed here: a test that makes one has to release it itself.
class ConoscenzaPista : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    circuito_modello* c = nullptr;
    veicolo_modello* v = nullptr;

    void SetUp() override
    {
        copia_contenuto("veicoli/gt86");
        ASSERT_TRUE(scrivi_circuito(".", "demo", parametri_circuito{}));
        // Saving the learned file depends on this folder. The last test removes it and expects a
        // logged failure instead of a file.
        fs::create_directories("circuiti/demo/config");
        c = carica_circuito("demo");
        ASSERT_NE(c, nullptr);
        v = new veicolo_modello("gt86", "pilota_base", "", "rosso", "Rossi");
    }
    void TearDown() override
    {
        rilascia(v);
        rilascia(c);
    }

    // The shipped parameter file with some values replaced (key and new text of the value).
    void parametri_con(const std::vector<std::pair<std::string, std::string>>& cambi)
    {
        // The text is edited in memory and written once at the end. A key that is not found makes
        // the assertion return from this helper only: the file stays as it was and the calling
        // test goes on.
        std::string t = cartella_temporanea::leggi(percorso_parametri);
        for (const auto& [chiave, valore] : cambi) {
            // The match is not tied to the start of a line, so a key that is also the tail of an
            // earlier, longer one hits that one: FLAG would find RIFFLAG if it came first.
            const size_t p = t.find(chiave + ": ");
            ASSERT_NE(p, std::string::npos) << chiave;
            const size_t fine = t.find('\n', p);
            // The newline itself is kept. On a last line without one, fine is npos and replace
            // stops at the end of the text.
            t.replace(p, fine - p, chiave + ": " + valore);
        }
        cartella_temporanea::scrivi(percorso_parametri, t);
    }
    // Search parameters that complete the line in a few passes.
    void ricerca_rapida() { parametri_con({{"LIVELLORICERCA", "2"}, {"LIVELLORILASS", "3"}, {"FORZARICERCA", "50"}}); }

    // The caller owns one reference. Dropping the last one may write the learned file, so where a
    // test releases the object matters as much as where it makes it.
    info_circuito_ia* nuova() { return new info_circuito_ia(v, c); }

    // Returns the number of passes made, 0 when the line was already complete. Reaching massimo
    // also ends the loop, so that a search that does not settle cannot hang the test; callers
    // check completa() afterwards or reload the written file.
    static int64_t completa(info_circuito_ia* ia, circuito_modello* circuito, int64_t massimo)
    {
        int64_t passi = 0;
        while (!ia->completa() && passi < massimo) {
            ia->passo_ricerca(circuito);
            ++passi;
        }
        return passi;
    }

    // A learned file for the demo circuit written by hand: every offset 0.5, curvature 0.001.
    std::string appreso(int sezioni, const std::vector<std::string>& staccate, const std::string& checksum_v = "0",
                        const std::string& checksum_p = "0", const std::string& coda = "RIFINCLALETTONI: 0.500000\n"
                                                                                     "RIFRAPPMASSIMO: 0.310000\n"
                                                                                     "RIFMESCOLAGOMMA: 0\nRIFFLAG: 0\n",
                        const std::string& chiave_staccate = "NUMPUNTISTACCATA", bool usura = true) const
    {
        // The defaults give a file that loads. The parameters bend one part at a time: checksums,
        // section count, braking rows, closing reference values, the name of the braking count key
        // and the presence of the wear line.
        std::string t = "CNFG\n\nCONFIG: IACIRCUITO\nVERSIONE: 1.0\n\n";
        t += "CHECKSUMV: " + checksum_v + "\nCHECKSUMP: " + checksum_p + "\n\n";
        t += "CONSUMOGIRO: 3.000000\n";
        if (usura)
            t += "USURAGOMME: 0.070000\n";
        t += "INCLALETTONI: 0.500000\nRAPPMASSIMO: 0.310000\nMESCOLAGOMMA: 0\nFLAG: 0\n\nGIRIEFFETTUATI: 12\n\n";
        // The same number sets the declared count and the rows below, so passing n + 1 gives a
        // file that is consistent in itself but does not fit the circuit.
        t += "NUMPUNTITRA: " + std::to_string(sezioni) + "\n\n";
        for (int i = 0; i < sezioni; ++i)
            t += "\t" + std::to_string(i) + " 0.5000000 0.001000000 10000\n";
        t += "\n" + chiave_staccate + ": " + std::to_string(staccate.size()) + "\n\n";
        // A braking row holds the section, a distance that loads multiplied by 100, and an
        // acceleration that loads multiplied by 3.92e-5: 170 becomes 17000.
        for (const std::string& s : staccate)
            t += "\t" + s + "\n";
        return t + "\n" + coda;
    }
};

}  // namespace

TEST_F(ConoscenzaPista, AMissingParameterFileIsWrittenWithTheDefaults)
{
    // Taken before the file is removed, since the constructor below writes a new one at the same
    // path.
    const std::string spedito = cartella_temporanea::leggi(percorso_parametri);
    fs::remove(percorso_parametri);
    info_circuito_ia* ia = nuova();
    // The text must match to the last character, so changing a default, a key or a number format
    // in the writer means changing the shipped file too.
    EXPECT_EQ(cartella_temporanea::leggi(percorso_parametri), spedito);
    parametri_ia predefiniti;
    predefiniti.imposta_predefiniti();
    // Comparing the bytes covers the fields of the structure together, so a field added later is
    // checked without an edit here.
    EXPECT_EQ(std::memcmp(&ia->parametri, &predefiniti, sizeof predefiniti), 0);
    rilascia(ia);

    // Read back: the same values, converted once.
    ia = nuova();
    EXPECT_EQ(std::memcmp(&ia->parametri, &predefiniti, sizeof predefiniti), 0);
    // The default is -20 / 1800, about -0.0111. Converting again on reading would give about
    // -0.000006.
    EXPECT_FLOAT_EQ(ia->parametri.vel_minima, -20.0f / 1800.0f);
    EXPECT_FALSE(log_contiene("niente iacn"));
    rilascia(ia);
}

TEST_F(ConoscenzaPista, ParameterFileErrorsLogAndKeepWhatWasRead)
{
    // The magic is wrong but the rest is well formed, so the value 1 must not reach the
    // parameters: the default 0x280000 is expected below.
    cartella_temporanea::scrivi(percorso_parametri, "XXXX\n\nCONFIG: IAPILOTA\nVERSIONE: 1.0\n\nDANNIRIENTROBOX: 1\n");
    info_circuito_ia* ia = nuova();
    const auto righe = cartella_temporanea::righe_log();
    ASSERT_GE(righe.size(), 2u);
    size_t i = 0;
    // Other lines may come before the exception, so it is looked up by its prefix. The warning has
    // to be the very next line.
    while (i < righe.size() && righe[i].rfind("Exception! file non ia! ", 0) != 0)
        ++i;
    // Covers two failures at once: the exception was not found, or nothing follows it.
    ASSERT_LT(i + 1, righe.size());
    EXPECT_EQ(righe[i + 1].rfind("ATTENZIONE: niente iacn - valori di default ", 0), 0u) << righe[i + 1];
    EXPECT_EQ(ia->parametri.danni_rientro_box, 0x280000u);
    rilascia(ia);

    // A good header followed by three keys and then the end of the file. What was read before the
    // end is kept and the remaining parameters hold their defaults. The damage values are
    // hexadecimal, so ff is 255.
    cartella_temporanea::scrivi(percorso_parametri,
                                "CNFG\n\nCONFIG: IAPILOTA\nVERSIONE: 1.0\n\nDANNIRIENTROBOX: 7\nDANNIRITIRO: ff\n\nRIDUZSTACCATA: 0.5\n");
    ia = nuova();
    EXPECT_TRUE(log_contiene("ATTENZIONE: niente iacn - valori di default"));
    EXPECT_EQ(ia->parametri.danni_rientro_box, 7u);
    EXPECT_EQ(ia->parametri.danni_ritiro, 0xffu);
    EXPECT_FLOAT_EQ(ia->parametri.riduz_staccata, 0.5f);
    EXPECT_FLOAT_EQ(ia->parametri.toll_staccata, 10.0f / 1800.0f);
    EXPECT_EQ(ia->parametri.livello_ricerca, 4);
    rilascia(ia);
}

TEST_F(ConoscenzaPista, InitialLineFromRadiiEdgesAndWalls)
{
    // A straight track 10 m wide between walls at 8 m, with one left and one right corner.
    const int n = c->num_segmenti;
    // Every section gets the same shape, so the expected numbers follow from the four sections
    // changed below. With edges at 5 m and a margin of 1.3 m the usual limit is 5 - 1.3 = 3.7.
    for (int i = 0; i < n; ++i) {
        segmento_circuito& s = c->segmenti[i];
        s.raggio = 5000.0f;
        s.limite_basso = -5.0f;
        s.limite_alto = 5.0f;
        s.muro_basso = -8.0f;
        s.muro_alto = 8.0f;
    }
    c->segmenti[100].raggio = 50.0f;    // left, fast: 1/50 between 0.003 and 0.03
    c->segmenti[200].raggio = -20.0f;   // right, slow: 1/20 above 0.03
    // The limit is the tighter of edge and wall: -5.5 + 2 = -3.5 lies inside -5 + 1.3 = -3.7.
    // Elsewhere the wall gives -8 + 2 = -6 and has no effect.
    c->segmenti[200].muro_basso = -5.5f;
    c->segmenti[300].raggio = 999.0f;   // still a corner for the line, a straight for the margins
    info_circuito_ia* ia = nuova();
    struct caso {
        int sezione;
        float offset, limite_min, limite_max;
    } casi[] = {
        {100, -3.7f, -4.3f, 3.7f},  // inside of a left corner; 0.7 m inside, 1.3 m outside
        {99, 3.7f, -3.7f, 3.7f},    // the outside before it
        {98, 3.7f, -3.7f, 3.7f},    // a straight takes the next section's offset
        {200, 3.7f, -3.5f, 4.6f},   // inside of a right corner (0.4 m), the wall 2 m from -5.5
        {199, -3.7f, -3.7f, 3.7f},
        {300, -3.7f, -3.7f, 3.7f},
    };
    for (const caso& k : casi) {
        SCOPED_TRACE(k.sezione);
        EXPECT_FLOAT_EQ(ia->offset[k.sezione], k.offset);
        EXPECT_FLOAT_EQ(ia->limite_min[k.sezione], k.limite_min);
        EXPECT_FLOAT_EQ(ia->limite_max[k.sezione], k.limite_max);
        // Band and corridor keep the plain 1.3 m margin in the corners as well; only limite_min
        // and limite_max react to radius and wall.
        EXPECT_FLOAT_EQ(ia->banda_min[k.sezione], -3.7f);
        EXPECT_FLOAT_EQ(ia->banda_max[k.sezione], 3.7f);
        EXPECT_FLOAT_EQ(ia->corridoio_min[k.sezione], -3.7f);
        EXPECT_FLOAT_EQ(ia->corridoio_max[k.sezione], 3.7f);
        // The value of a line not yet searched. The learned file test uses it again to recognise a
        // fresh start.
        EXPECT_FLOAT_EQ(ia->distanza[k.sezione], 2.0f);
    }
    // The track is closed, so a straight last section takes its offset from section 0, across the
    // start line.
    EXPECT_FLOAT_EQ(ia->offset[0], ia->offset[n - 1]);
    EXPECT_FLOAT_EQ(ia->inizio_lato_box, -1.0f);
    EXPECT_EQ(ia->livello, 4);
    EXPECT_EQ(ia->forza, 200);
    rilascia(ia);
}

TEST_F(ConoscenzaPista, DriversOfOneCircuitAndVehicleShareOneObject)
{
    const float par[6] = {1, 1, 0, 0, 1, 0};
    // A second model object with the same vehicle name: sharing goes by circuit and vehicle name,
    // not by the address of the model.
    veicolo_modello* v2 = new veicolo_modello("gt86", "", "", "", "");
    elenco<pilota> piloti;
    pilota* a = new pilota(0, v, 0, par);
    pilota* b = new pilota(1, v2, 0, par);
    piloti.aggiungi(a);
    piloti.aggiungi(b);
    a->imposta_tipo(pilota_ia, c, &piloti);
    b->imposta_tipo(pilota_ia, c, &piloti);
    ASSERT_NE(a->info_ia, nullptr);
    EXPECT_EQ(a->info_ia, b->info_ia);
    EXPECT_STREQ(a->info_ia->nome, "circuiti/demo/config/ia_gt86");
    // One reference for each driver. When b changes to the wet knowledge below, its reference must
    // go and a's object must live on with a count of 1.
    EXPECT_EQ(a->info_ia->riferimenti, 2);

    // A wet track is other knowledge: b gives the dry one up.
    c->pista_bagnata = 1;
    b->imposta_tipo(pilota_ia, c, &piloti);
    ASSERT_NE(b->info_ia, nullptr);
    EXPECT_NE(b->info_ia, a->info_ia);
    EXPECT_STREQ(b->info_ia->nome, "circuiti/demo/config/ia_gt86_b");
    EXPECT_EQ(a->info_ia->riferimenti, 1);
    c->pista_bagnata = 0;

    rilascia(a);
    rilascia(b);
    rilascia(v2);
}

TEST_F(ConoscenzaPista, TheLearnedFileIsWrittenAtTheLastReleaseOnlyAtLevelOne)
{
    ricerca_rapida();
    info_circuito_ia* ia = nuova();
    // The release that follows proves something only if the search is still above level 1.
    ASSERT_EQ(ia->livello, 2);
    rilascia(ia);
    EXPECT_FALSE(fs::exists(percorso_appreso)) << "released while searching at level 2";

    ia = nuova();
    // With a second reference, the first release below is not the last one and the two effects can
    // be told apart: no file at a count of 1, the file at 0.
    oggetto::trattieni(ia);
    // More than 0 passes shows that this object really searched and did not find a file left by
    // the first one.
    EXPECT_GT(completa(ia, c, 10000000), 0);
    ASSERT_TRUE(ia->completa());
    rilascia(ia);
    EXPECT_FALSE(fs::exists(percorso_appreso)) << "one reference still held";
    rilascia(ia);
    ASSERT_TRUE(fs::exists(percorso_appreso));

    // Complete without a single pass, so the line came from the file just written.
    info_circuito_ia* di_nuovo = nuova();
    EXPECT_TRUE(di_nuovo->completa());
    rilascia(di_nuovo);
}

TEST_F(ConoscenzaPista, LearnedFileErrorsStartANewSearchFromTheInitialLine)
{
    const int n = c->num_segmenti;
    info_circuito_ia* nuova_linea = nuova();  // no learned file: the reference start
    // A copy, because the object is released before the cases run. That release happens at level 4
    // and leaves no learned file behind.
    const std::vector<float> iniziale = nuova_linea->offset;
    const uint32_t checksum = nuova_linea->checksum_pista;
    rilascia(nuova_linea);
    const std::string ok = std::to_string(n / 2) + " 160.000000 0.7500";
    char esa[16];
    // Checksums are written in hexadecimal. One more than the circuit's own value is a mismatch,
    // where the plain 0 of the other cases would be accepted.
    std::snprintf(esa, sizeof esa, "%x", checksum + 1);

    // causa is the text the log must hold for the case. An empty testo means that no file is
    // written.
    struct caso {
        const char* nome;
        std::string testo;
        const char* causa;
    } casi[] = {
        {"bad magic", sostituisci(appreso(n, {ok}), "CNFG", "CNFX"), "file non cnfg"},
        {"vehicle checksum", appreso(n, {ok}, "12ab"), "checks veicolo errato - default"},
        {"circuit checksum", appreso(n, {ok}, "0", esa), "checks pista errato - traiettoria da rifare"},
        {"section count", appreso(n + 1, {ok}), "traiettoria da rifare!"},
        {"1025 braking points", appreso(n, std::vector<std::string>(1025, ok)), "troppe staccate"},
        {"negative count", sostituisci(appreso(n, {}), "NUMPUNTISTACCATA: 0", "NUMPUNTISTACCATA: -1"),
         "numero staccate negativo"},
        {"section past the end", appreso(n, {ok, std::to_string(n) + " 160.000000 0.7500"}), "staccata fuori traiettoria"},
        {"negative section", appreso(n, {"-1 160.000000 0.7500"}), "staccata fuori traiettoria"},
        {"offset not a number", sostituisci(appreso(n, {ok}), "\t3 0.5000000", "\t3 nan"), "file ia circuito incompleto"},
        {"short file", appreso(n, {ok}).substr(0, 400), "file ia circuito incompleto"},
        {"missing file", "", "veicoli/gt86/config/ia_demo.config"},
    };
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        // Without this a cause logged by an earlier case would satisfy the check. The learned file
        // goes too, so that the last case finds none.
        fs::remove("log/log.txt");
        fs::remove(percorso_appreso);
        if (!k.testo.empty())
            cartella_temporanea::scrivi(percorso_appreso, k.testo);
        info_circuito_ia* ia = nuova();
        EXPECT_TRUE(log_contiene(k.causa));
        EXPECT_EQ(ia->livello, 4);
        EXPECT_EQ(ia->forza, 200);
        EXPECT_EQ(ia->numero_staccate, 0);
        // Exact equality over the whole line: a single offset left over from the refused file
        // fails the case.
        EXPECT_EQ(ia->offset, iniziale);
        EXPECT_FLOAT_EQ(ia->distanza[7], 2.0f);
        // First and last slot of the braking tables, to show that they are refilled with the base
        // values over their full length of 1024.
        EXPECT_FLOAT_EQ(ia->distanza_staccata[1023], ia->parametri.f_dist_base);
        EXPECT_FLOAT_EQ(ia->accelerazione_staccata[0], ia->parametri.f_vel_base);
        rilascia(ia);
    }

    // Once the new search reaches level 1 the file is written again, and reads back complete.
    ricerca_rapida();
    // A refused file is on disk before the search, so the reload below also shows that it gets
    // overwritten.
    cartella_temporanea::scrivi(percorso_appreso, appreso(n + 1, {ok}));
    info_circuito_ia* ia = nuova();
    ASSERT_FALSE(ia->completa());
    completa(ia, c, 10000000);
    rilascia(ia);
    ia = nuova();
    EXPECT_TRUE(ia->completa());
    rilascia(ia);
}

TEST_F(ConoscenzaPista, AValidLearnedFileLoadsTheLineComplete)
{
    const int n = c->num_segmenti;
    // Checksums of 0 are accepted; the file only in the vehicle's folder is found there.
    cartella_temporanea::scrivi("veicoli/gt86/config/ia_demo.config",
                                appreso(n, {std::to_string(n - 10) + " 170.000000 0.8000", "40 150.000000 0.6000"}));
    info_circuito_ia* ia = nuova();
    ASSERT_TRUE(ia->completa());
    EXPECT_FLOAT_EQ(ia->consumo_giro, 3.0f);
    EXPECT_FLOAT_EQ(ia->usura_giro, 0.07f);
    EXPECT_FLOAT_EQ(ia->inclinazione_alettoni, 0.5f);
    EXPECT_FLOAT_EQ(ia->rapporto_massimo, 0.31f);
    EXPECT_EQ(ia->giri_effettuati, 12);
    EXPECT_FLOAT_EQ(ia->offset[5], 0.5f);
    EXPECT_FLOAT_EQ(ia->curvatura[5], 0.001f);
    EXPECT_EQ(ia->marcatori[5], 0u) << "markers are read and dropped";
    ASSERT_EQ(ia->numero_staccate, 2);
    EXPECT_EQ(ia->sezione_staccata[0], n - 10);
    EXPECT_NEAR(ia->distanza_staccata[0], 17000.0f, 0.01f);
    EXPECT_FLOAT_EQ(ia->accelerazione_staccata[0], 0.8f * 3.92e-5f);
    // The braking row has no curvature; the value is that of the line at section 40, which the
    // file gives as 0.001.
    EXPECT_FLOAT_EQ(ia->curvatura_staccata[1], 0.001f);
    EXPECT_FLOAT_EQ(c->segmenti[5].traiettoria, 0.5f) << "the line goes to the circuit";
    // The file holds no distances, so they have to be worked out after loading.
    EXPECT_GT(ia->distanza[5], 0.01f);
    rilascia(ia);
    EXPECT_TRUE(fs::exists(percorso_appreso)) << "written back under circuiti/";
}

TEST_F(ConoscenzaPista, ReferenceWingLevelAndCompoundRules)
{
    const int n = c->num_segmenti;
    const std::vector<std::string> punti = {"100 160.000000 0.8000"};
    // The reference ratio of 0.4 differs from the file's own 0.31, so the first case also shows
    // that equal references leave the ratio alone.
    auto coda = [](const char* ala, int mescola) {
        return std::string("RIFINCLALETTONI: ") + ala + "\nRIFRAPPMASSIMO: 0.4\nRIFMESCOLAGOMMA: " +
               std::to_string(mescola) + "\nRIFFLAG: 0\n";
    };
    struct caso {
        const char* nome;
        std::string testo;
        float accelerazione_g, rapporto;
        int giri;
        float usura;
    } casi[] = {
        {"same reference", appreso(n, punti, "0", "0", coda("0.505", 0)), 0.8f, 0.31f, 12, 0.07f},
        {"reference wing higher", appreso(n, punti, "0", "0", coda("0.52", 0)), 0.4f, 0.31f, 0, 0.07f},
        {"other compound", appreso(n, punti, "0", "0", coda("0.5", 1)), 0.4f, 0.31f, 0, 0.07f},
        {"reference wing lower", appreso(n, punti, "0", "0", coda("0.48", 0)), 0.8f, 0.2975f, 0, 0.07f},
        {"old file without wear and references", appreso(n, punti, "0", "0", "", "NUMSTACCATE", false), 0.8f, 0.31f,
         12, 0.05f},
    };
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        cartella_temporanea::scrivi(percorso_appreso, k.testo);
        info_circuito_ia* ia = nuova();
        ASSERT_TRUE(ia->completa());
        EXPECT_FLOAT_EQ(ia->accelerazione_staccata[0], k.accelerazione_g * 3.92e-5f);
        EXPECT_FLOAT_EQ(ia->rapporto_massimo, k.rapporto);
        EXPECT_EQ(ia->giri_effettuati, k.giri);
        EXPECT_FLOAT_EQ(ia->usura_giro, k.usura);
        // The wing setting comes from the file's own value in every case; the reference is
        // compared and not adopted.
        EXPECT_FLOAT_EQ(ia->inclinazione_alettoni, 0.5f);
        // Released by hand without writing: the next case reads its own file.
        ia->livello = 2;
        rilascia(ia);
    }
}

TEST_F(ConoscenzaPista, ALearnedFileThatCannotBeWrittenIsLogged)
{
    ricerca_rapida();
    info_circuito_ia* ia = nuova();
    completa(ia, c, 10000000);
    ASSERT_TRUE(ia->completa());
    // Removed after the search and before the last release, so loading is not affected and the
    // save alone fails. The release must still return normally and leave its message in the log.
    fs::remove_all("circuiti/demo/config");
    rilascia(ia);
    EXPECT_TRUE(log_contiene("ATTENZIONE: impossibile salvare file ia config"));
    EXPECT_FALSE(fs::exists(percorso_appreso));
}
