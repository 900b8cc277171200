// Every hand-written demo file of the engine: cut short before each of its words in turn, the load must
// fail with the resource's name (logged at level 2) and leave nothing registered, never load the
// shortened file as a whole one; written out, read back and written again, it gives the same text.
#include "Kr8_Cache.h"
#include "Kr8_Composizione.h"
#include "Kr8_Framebuffer.h"
#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Kr8_MeshPoligoni.h"
#include "Kr8_NodoScena.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"
#include "banco_gl.h"
#include "registro_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Where each word of the text starts.
std::vector<size_t> inizi_parole(const std::string& testo)
{
    // A word starts at a non-space character that is first in the text or follows whitespace, so
    // "Kr8F 1.0" gives 0 and 5. The casts are needed because isspace is undefined for negative
    // char values. An empty text gives no positions.
    std::vector<size_t> inizi;
    for (size_t i = 0; i < testo.size(); ++i)
        if (!std::isspace(static_cast<unsigned char>(testo[i])) &&
            (i == 0 || std::isspace(static_cast<unsigned char>(testo[i - 1]))))
            inizi.push_back(i);
    return inizi;
}

// The names, without extension, of the folder's files with the extension, sorted.
std::vector<std::string> nomi_con_estensione(const std::string& cartella, const char* estensione)
{
    std::vector<std::string> nomi;
    for (const auto& voce : std::filesystem::directory_iterator(cartella))
        if (voce.path().extension() == estensione)
            nomi.push_back(voce.path().stem().string());
    // Directory iteration has no set order; sorting makes runs and their messages repeatable.
    std::sort(nomi.begin(), nomi.end());
    return nomi;
}

// One sum, so a single comparison with 0 also catches resources that were loaded indirectly, such
// as the shaders of a pipeline. Fonts are not counted here.
int registrati()
{
    return cache_materiali.numero + cache_shader.numero + cache_mesh.numero + cache_geometrie.numero +
           cache_composizioni.numero + cache_postprocessori.numero + cache_framebuffer.numero +
           registro_texture.numero;
}

// One row for each kind of file and folder. The extension keeps its dot, because it is both
// compared with path::extension and appended to the bare name.
struct tipo_file {
    const char* sottocartella;
    const char* estensione;
    std::function<void(const char*)> imposta_directory;   // the folder the cut file is read from
    // Drops the reference as soon as the load succeeds; when the load throws, rilascia is not
    // reached.
    std::function<void(const char*)> carica_e_rilascia;
};

}  // namespace

// Points every loader used here at the demo folders and, after each test, checks that nothing
// stayed registered. The folder settings belong to the loaders and not to the fixture, so a test
// that redirects one has to put it back before it loads anything else from the demo folders.
class FileDemo : public TestGL {
protected:
    cartella_temporanea cartella;
    void SetUp() override
    {
        TestGL::SetUp();
        materiale3d::imposta_directory(cartella_run("materiali").c_str());
        shader3d::imposta_directory(cartella_run("materiali").c_str());
        texture2d::imposta_directory(cartella_run("materiali").c_str());
        mesh_poligoni3d::imposta_directory(cartella_run("scena").c_str());
        imposta_directory_nodi(cartella_run("scena").c_str());
        geometria3d::imposta_directory(cartella_run("oggetti").c_str());
        composizione3d::imposta_directory(cartella_run("oggetti").c_str());
        postprocessor2d::imposta_directory(cartella_run("postprocessing").c_str());
    }
    void TearDown() override
    {
        // Checked while the base fixture is still set up, so a reference leaked anywhere in the
        // test is reported against that test.
        EXPECT_EQ(registrati(), 0);
        // The settings outlive the fixture; emptying them keeps the next test from inheriting
        // these folders.
        materiale3d::imposta_directory("");
        shader3d::imposta_directory("");
        texture2d::imposta_directory("");
        mesh_poligoni3d::imposta_directory("");
        imposta_directory_nodi("");
        geometria3d::imposta_directory("");
        composizione3d::imposta_directory("");
        postprocessor2d::imposta_directory("");
        TestGL::TearDown();
    }
};

// For each file the shortened text is written to the temporary folder under the same name, the
// loader is pointed there for one load and then pointed back, and the thrown text and the
// registers are checked.
TEST_F(FileDemo, EveryDemoFileCutBeforeAnyOfItsWordsFailsWithItsName)
{
    // The .kr8f row captures this string by reference and takes its c_str() at each call, so it
    // must be declared before the table and live as long.
    const std::string cartella_shader_pp = cartella_run("postprocessing");
    const tipo_file tipi[] = {
        {"materiali", ".kr8m", [](const char* d) { materiale3d::imposta_directory(d); },
         [](const char* n) { rilascia(materiale3d::carica(n)); }},
        {"materiali", ".kr8s", [](const char* d) { shader3d::imposta_directory(d); },
         [](const char* n) { rilascia(shader3d::carica(n)); }},
        {"postprocessing", ".kr8s", [](const char* d) { shader3d::imposta_directory(d); },
         [](const char* n) { rilascia(shader3d::carica(n)); }},
        {"scena", ".kr8p", [](const char* d) { mesh_poligoni3d::imposta_directory(d); },
         [](const char* n) { rilascia(mesh_poligoni3d::carica(n)); }},
        {"scena", ".kr8n", [](const char* d) { imposta_directory_nodi(d); },
         [](const char* n) { rilascia(carica_nodo(n)); }},
        {"oggetti", ".kr8g", [](const char* d) { geometria3d::imposta_directory(d); },
         [](const char* n) { rilascia(geometria3d::carica(n)); }},
        {"oggetti", ".kr8c", [](const char* d) { composizione3d::imposta_directory(d); },
         [](const char* n) { rilascia(composizione3d::carica(n)); }},
        {"postprocessing", ".kr8f",
         [&](const char* d) {
             // The cut pipeline is read from the temporary folder but its shaders must still be
             // found in the real one. A missing shader also makes a pipeline fail with its own
             // name, so without this line a cut could pass the test for the wrong reason.
             postprocessor2d::imposta_directory(d);
             shader3d::imposta_directory(cartella_shader_pp.c_str());
         },
         [](const char* n) {
             rilascia(postprocessor2d::carica(n, banco_gl::larghezza, banco_gl::altezza, 2, 0));
         }},
    };
    int provati = 0;
    for (const tipo_file& t : tipi) {
        const std::string sorgente = cartella_run(t.sottocartella);
        const std::vector<std::string> nomi = nomi_con_estensione(sorgente, t.estensione);
        // A kind without files would otherwise pass without testing anything.
        ASSERT_FALSE(nomi.empty()) << t.sottocartella << " " << t.estensione;
        for (const std::string& nome : nomi) {
            std::string intero;
            {
                // The path is joined without a separator, so cartella_run must return a trailing
                // one. Binary mode keeps the offsets equal to the bytes of the file.
                std::FILE* f = std::fopen((sorgente + nome + t.estensione).c_str(), "rb");
                ASSERT_NE(f, nullptr) << nome;
                char blocco[4096];
                size_t n;
                while ((n = std::fread(blocco, 1, sizeof blocco, f)) > 0)
                    intero.append(blocco, n);
                std::fclose(f);
            }
            const std::vector<size_t> inizi = inizi_parole(intero);
            // The loop below makes at least one cut only when there are two words.
            ASSERT_GE(inizi.size(), 2u) << nome;
            // Large files are cut at about a hundred and twenty of their words, spread over the whole file.
            const size_t passo = std::max<size_t>(1, inizi.size() / 120);
            // One log for each file, opened before the first cut, so that the count at the end
            // covers all its cuts.
            registro_log log;
            int tagli = 0;
            // k = 0 writes an empty file. The condition stops before the last index, so the last
            // word is not used as a cut point.
            for (size_t k = 0; k + 1 < inizi.size(); k += passo) {
                // The whitespace before the word is kept: the shortened text ends with the
                // previous word and its separator, never inside a word.
                const std::string corto = intero.substr(0, inizi[k]);
                // The name stays that of the whole file, because it is the text the load is
                // expected to throw.
                cartella.scrivi(nome + t.estensione, corto);
                t.imposta_directory(cartella.percorso().c_str());
                const std::string lanciato = testo_lanciato([&] { t.carica_e_rilascia(nome.c_str()); });
                // Restored before the checks, so a failed expectation leaves the loader on the
                // demo folder.
                t.imposta_directory(sorgente.c_str());
                // The setter of the .kr8f row also moved the shader folder, so it goes back to the
                // one chosen in SetUp. The std::string operands make this compare characters and
                // not pointers.
                if (t.sottocartella == std::string("postprocessing") && t.estensione == std::string(".kr8f"))
                    shader3d::imposta_directory(cartella_run("materiali").c_str());
                const std::string coda = corto.substr(corto.size() > 40 ? corto.size() - 40 : 0);
                // testo_lanciato gives an empty string when nothing is thrown, so a shortened file
                // accepted as whole shows up here as "" against the name.
                EXPECT_EQ(lanciato, nome) << nome << t.estensione << " cut before word " << k << " of "
                                          << inizi.size() << ": \"" << coda << "\"";
                // Checked after every cut, so that a leak is reported with the cut that caused it.
                EXPECT_EQ(registrati(), 0) << nome << t.estensione << " cut before word " << k;
                ++provati;
                ++tagli;
            }
            // Each failure logged the name at level 2.
            const std::string righe = log.testo();
            const std::string attesa = "Exception! " + nome;
            int registrate = 0;
            // Restarting one character further on counts each occurrence once.
            for (size_t i = righe.find(attesa); i != std::string::npos; i = righe.find(attesa, i + 1))
                ++registrate;
            // At least, not exactly: the search also matches longer names that begin with this
            // one, and one load may log more than once.
            EXPECT_GE(registrate, tagli) << nome << t.estensione << "\n" << righe.substr(0, 2000);
        }
    }
    EXPECT_GT(provati, 100);
}

namespace {

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would find a match at each
// position and never end.
std::string sostituisci(std::string testo, const std::string& da, const std::string& a)
{
    for (size_t i = testo.find(da); i != std::string::npos; i = testo.find(da, i + a.size()))
        testo.replace(i, da.size(), a);
    return testo;
}

// The lines of the text, sorted.
std::string righe_ordinate(const std::string& testo)
{
    std::vector<std::string> righe;
    size_t inizio = 0;
    for (size_t fine = testo.find('\n'); fine != std::string::npos; fine = testo.find('\n', inizio)) {
        righe.push_back(testo.substr(inizio, fine - inizio));
        inizio = fine + 1;
    }
    // What follows the last newline is kept even when empty: "b\na\n" becomes an empty line, then
    // a, then b.
    righe.push_back(testo.substr(inizio));
    std::sort(righe.begin(), righe.end());
    std::string r;
    for (const std::string& riga : righe)
        r += riga + "\n";
    return r;
}

// The common base pointer lets one loop handle all the kinds. Within a row carica and salva must
// agree on the type, since the static_cast in salva is not checked.
struct tipo_scrivibile {
    const char* sottocartella;
    const char* estensione;
    std::function<void(const char*)> imposta_directory;
    std::function<oggetto*(const char*)> carica;
    std::function<void(oggetto*, const char*, const char*)> salva;   // object, folder, name
};

}  // namespace

// The two written texts are compared with each other and not with the demo file, whose spacing or
// older layout a writer need not reproduce.
TEST_F(FileDemo, EveryDemoFileWrittenReadBackAndWrittenAgainIsUnchanged)
{
    // Both writings of a node get the same flags, so a difference between them comes from the
    // reading.
    const int in_linea = SALVA_FIGLI_IN_LINEA | SALVA_MATERIALI_IN_LINEA | SALVA_MESH_IN_LINEA;
    const tipo_scrivibile tipi[] = {
        {"materiali", ".kr8m", [](const char* d) { materiale3d::imposta_directory(d); },
         [](const char* n) -> oggetto* { return materiale3d::carica(n); },
         [](oggetto* o, const char* d, const char* n) { static_cast<materiale3d*>(o)->salva(d, n); }},
        {"materiali", ".kr8s", [](const char* d) { shader3d::imposta_directory(d); },
         [](const char* n) -> oggetto* { return shader3d::carica(n); },
         [](oggetto* o, const char* d, const char* n) { static_cast<shader3d*>(o)->salva(d, n); }},
        {"scena", ".kr8p", [](const char* d) { mesh_poligoni3d::imposta_directory(d); },
         [](const char* n) -> oggetto* { return mesh_poligoni3d::carica(n); },
         [](oggetto* o, const char* d, const char* n) { static_cast<mesh_poligoni3d*>(o)->salva(d, n); }},
        {"scena", ".kr8n", [](const char* d) { imposta_directory_nodi(d); },
         [](const char* n) -> oggetto* { return carica_nodo(n); },
         [=](oggetto* o, const char* d, const char* n) { static_cast<nodo_scena3d*>(o)->salva(in_linea, d, n); }},
        {"oggetti", ".kr8g", [](const char* d) { geometria3d::imposta_directory(d); },
         [](const char* n) -> oggetto* { return geometria3d::carica(n); },
         [](oggetto* o, const char* d, const char* n) { static_cast<geometria3d*>(o)->salva(d, n); }},
        {"oggetti", ".kr8c", [](const char* d) { composizione3d::imposta_directory(d); },
         [](const char* n) -> oggetto* { return composizione3d::carica(n); },
         [](oggetto* o, const char* d, const char* n) { static_cast<composizione3d*>(o)->salva(d, n); }},
    };
    int provati = 0;
    for (const tipo_scrivibile& t : tipi) {
        const std::string sorgente = cartella_run(t.sottocartella);
        const std::vector<std::string> nomi = nomi_con_estensione(sorgente, t.estensione);
        for (const std::string& nome : nomi) {
            SCOPED_TRACE(nome + t.estensione);
            oggetto* originale = t.carica(nome.c_str());
            // A new name means the later read cannot be answered by the original, which stays
            // loaded until the end of the pass.
            t.salva(originale, cartella.percorso().c_str(), "primo_scritto");
            t.imposta_directory(cartella.percorso().c_str());
            // Stays null when the read throws; the comparison is then skipped and the original is
            // still released.
            oggetto* riletto = nullptr;
            EXPECT_EQ(testo_lanciato([&] { riletto = t.carica("primo_scritto"); }), "");
            t.imposta_directory(sorgente.c_str());
            if (riletto != nullptr) {
                t.salva(riletto, cartella.percorso().c_str(), "secondo_scritto");
                const std::string primo = cartella.leggi(std::string("primo_scritto") + t.estensione);
                const std::string secondo = cartella.leggi(std::string("secondo_scritto") + t.estensione);
                // Two empty texts would compare equal.
                EXPECT_FALSE(primo.empty());
                std::string atteso = sostituisci(primo, "primo_scritto", "secondo_scritto");
                std::string ottenuto = secondo;
                // The oldest material layout loads unit 0 uncompressed, the older one compressed.
                if (nome == "demo_antico" && std::string(t.estensione) == ".kr8m")
                    atteso = sostituisci(atteso, "Kr8T_2D ", "Kr8T_2D_COMPRESSA ");
                // Linking sorts faces by size with a quicksort that swaps equal ones: a composition's
                // faces come back as the same set, not in the same order.
                if (std::string(t.estensione) == ".kr8c") {
                    // Sorting both sides ignores the order but still counts the lines, so a lost,
                    // changed or doubled line makes the texts differ.
                    atteso = righe_ordinate(atteso);
                    ottenuto = righe_ordinate(ottenuto);
                }
                // Comparing inside EXPECT_TRUE keeps the message to the first 600 characters of
                // each text instead of printing both whole.
                EXPECT_TRUE(atteso == ottenuto) << "first written:\n"
                                                << atteso.substr(0, 600) << "\nsecond written:\n"
                                                << ottenuto.substr(0, 600);
                rilascia(riletto);
            }
            rilascia(originale);
            ++provati;
        }
    }
    // The only guard against empty folders here, since this loop accepts a kind with no files.
    EXPECT_GT(provati, 30);
}
