// The circuit scene and its sky dome built from real files and drawn under the virtual display: the demo
// circuit's scene, the file table of what loads and what fails, frames from the grid, tyre marks on the
// track, the terrain against the physics, the sounds, and draws that allocate nothing.
#include "Circuito3d.h"
#include "CircuitoModello.h"
#include "Kr8_Composizione.h"
#include "Kr8_Materiale.h"
#include "Kr8_Mondo.h"
#include "Kr8_Terreno.h"
#include "Kr8_Texture2d.h"
#include "QUV3base.h"
#include "Skydome.h"
#include "SoundDevice.h"
#include "conta_allocazioni.h"
#include "engine3d/banco_gl.h"
#include "engine3d/proiezione.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Compared with the text the scene loader throws and searched for in the log, so it must match the
// loader's wording to the letter.
const char* const impossibile = "Impossibile caricare il Circuito";

// A file that can't be opened gives an empty string, not an error, so a missing log shows up as a
// failed search in it.
std::string leggi_file(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The stream replaces a file already there and follows symbolic links. A linked entry must be
// removed first, or the text would land in the run folder's own file.
void scrivi_file(const fs::path& p, const std::string& testo)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << testo;
}

// Links every entry of a run-folder folder into a real folder, so a test can take one away or replace it.
void collega_voci(const fs::path& da, const fs::path& a)
{
    fs::create_directories(a);
    for (const auto& e : fs::directory_iterator(da))
        fs::create_symlink(e.path(), a / e.path().filename());
}

// The working folder of one test: log/ and config/, the run folder's shared materials and sounds, the
// demo circuit, and a circuit "prova" on the demo's model and materials whose scene file a test writes.
class cartella_scena {
public:
    // The old current folder is saved first and the move into the new one comes last. If a step in
    // between throws, the destructor doesn't run, but the process is still where it was.
    // cartella_run() is also asked while the old folder is current.
    cartella_scena()
    {
        precedente_ = fs::current_path();
        // mkdtemp replaces the six X's in place, so it gets a writable copy of the template that
        // ends in a zero byte.
        std::string modello = (fs::temp_directory_path() / "quv_scena_XXXXXX").string();
        std::vector<char> nome(modello.begin(), modello.end());
        nome.push_back('\0');
        if (!mkdtemp(nome.data()))
            throw std::runtime_error("mkdtemp");
        percorso_ = nome.data();
        const fs::path run = cartella_run();
        fs::create_directories(percorso_ / "log");
        fs::create_directories(percorso_ / "config");
        collega_voci(run / "materiali", percorso_ / "materiali");
        collega_voci(run / "suoni", percorso_ / "suoni");
        for (const char* c : {"demo", "prova"}) {
            const fs::path d = percorso_ / "circuiti" / c;
            fs::create_directories(d / "config");
            fs::create_symlink(run / "circuiti/demo/modelli", d / "modelli");
            fs::create_symlink(run / "circuiti/demo/materiali", d / "materiali");
        }
        // The demo's objects are one link to the whole folder, while "prova" gets a real folder
        // with a link for each entry. Only in the second can a single file be swapped without
        // touching the run folder.
        fs::create_symlink(run / "circuiti/demo/oggetti", percorso_ / "circuiti/demo/oggetti");
        collega_voci(run / "circuiti/demo/oggetti", percorso_ / "circuiti/prova/oggetti");
        // This takes away the link, not the file it points to. With the link gone, a scene file
        // written here by a test is a new regular file in the temporary folder.
        fs::remove(percorso_ / "circuiti/prova/oggetti/circuito.y3dc");
        fs::current_path(percorso_);
    }
    // The process leaves the folder before it is deleted. The error_code forms keep the destructor
    // from throwing, and remove_all deletes links without following them, so the run folder keeps
    // its files.
    ~cartella_scena()
    {
        std::error_code e;
        fs::current_path(precedente_, e);
        fs::remove_all(percorso_, e);
    }
    // The path is relative, so this reads the log of whichever cartella_scena is current.
    static std::string log() { return leggi_file("log/log.txt"); }

private:
    fs::path precedente_, percorso_;
};

// Modelview looking from the eye at the target, y up (column-major).
void guarda(mondo3d& m, const float* occhio, const float* bersaglio)
{
    // The eye and the target must differ, and the target must not be straight above or below the
    // eye. Otherwise one of the two lengths below is zero and the matrix fills with invalid
    // numbers.
    float f[3] = {bersaglio[0] - occhio[0], bersaglio[1] - occhio[1], bersaglio[2] - occhio[2]};
    float l = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (float& x : f)
        x /= l;
    // The cross product of f with the up vector (0, 1, 0), which comes to (-f[2], 0, f[0]).
    // Looking along -z, f = (0, 0, -1) gives s = (1, 0, 0), the right-hand side.
    float s[3] = {f[1] * 0 - f[2] * 1, f[2] * 0 - f[0] * 0, f[0] * 1 - f[1] * 0};
    l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (float& x : s)
        x /= l;
    // The product of two perpendicular unit vectors already has length one, so u needs no
    // normalising.
    const float u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    float v[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, 0, 0, 0, 1};
    // The translation is minus the rotated eye position, which puts the eye at the origin. The
    // third row holds -f, so its term has a plus sign: an eye at (0, 0, 5) looking along -z gives
    // v[14] = -5.
    v[12] = -(s[0] * occhio[0] + s[1] * occhio[1] + s[2] * occhio[2]);
    v[13] = -(u[0] * occhio[0] + u[1] * occhio[1] + u[2] * occhio[2]);
    v[14] = f[0] * occhio[0] + f[1] * occhio[1] + f[2] * occhio[2];
    m.imposta_modo_matrice(GL_PROJECTION);
    m.carica_identita();
    // Half the width of the near plane: 0.5236 radians is 30 degrees, so t is 0.5 * 0.577 = 0.289.
    // With the near plane at 0.5 the view spans 60 degrees on both axes.
    const float t = 0.5f * std::tan(0.5236f);
    m.moltiplica_frustum(-t, t, -t, t, 0.5f, 5000.0f);
    m.imposta_modo_matrice(GL_MODELVIEW);
    m.carica_matrice(v);
}

// The lap's forward direction at a point: towards the next segment's centre.
void avanti(const circuito_modello& c, const float* p, float* out)
{
    // The direction belongs to the segment nearest to p, so it is constant along a segment and
    // changes in steps between them. out needs room for three floats.
    const segmento_circuito& s = c.segmenti[c.segmento_piu_vicino(p)];
    std::copy(s.direzione, s.direzione + 3, out);
}

// The scene placed in a world with its sky, terrain and lights, seen from grid slot 0.
class vista_prova {
public:
    // Takes one reference to the scene, which the destructor gives back. ottieni_circuito3d can
    // throw its text; it does so before anything has been added to the world.
    explicit vista_prova(circuito_modello& c) : circuito(c), scena(c.ottieni_circuito3d())
    {
        mondo.aggiungi_entita(scena);
        mondo.aggiungi_entita(scena->cielo);
        mondo.aggiungi_entita(scena->terreno);
        mondo.aggiungi_luce(scena->luce_sole());
        mondo.aggiungi_luce(scena->luce_cielo());
        mondo.imposta_passate(PASSATA_OPACA | PASSATA_TRASPARENTE);
        circuito.posizione_griglia(0, griglia);
        // The slot's height is replaced by the one calcola_altezza finds at that point, so the
        // camera and the marks start from the same surface as the physics.
        griglia[1] = circuito.calcola_altezza(griglia);
        avanti(circuito, griglia, direzione);
    }
    // The lights, sky and terrain are reached through the scene, so they leave the world before
    // the scene's reference is given back. The world itself is destroyed after this body, when it
    // no longer lists them.
    ~vista_prova()
    {
        mondo.rimuovi_luce(scena->luce_sole());
        mondo.rimuovi_luce(scena->luce_cielo());
        mondo.rimuovi_entita(scena->terreno);
        mondo.rimuovi_entita(scena->cielo);
        mondo.rimuovi_entita(scena);
        rilascia(scena);
    }

    void camera()
    {
        // The eye is 1.5 above the ground and the target 0.3 above it, 20 ahead. The view drops
        // 1.2 over 20, about 3.4 degrees, which leaves sky in the top rows and ground in the
        // bottom ones.
        const float occhio[3] = {griglia[0], griglia[1] + 1.5f, griglia[2]};
        const float bersaglio[3] = {griglia[0] + 20 * direzione[0], griglia[1] + 0.3f, griglia[2] + 20 * direzione[2]};
        guarda(mondo, occhio, bersaglio);
    }

    void disegna(int tempo = 10000)
    {
        float nebbia[4], densita;
        scena->prepara_cielo(nullptr, nebbia, &densita, 1.0f);
        // Both intensities are set after prepara_cielo, so the frame is lit by these values
        // whatever that call or an earlier frame left in the lights.
        scena->luce_sole()->imposta_intensita(1.0f);
        scena->luce_cielo()->imposta_intensita(1.0f);
        // This must follow prepara_cielo too. At density zero exponential fog leaves colours
        // unchanged, so the pixel checks see the surfaces themselves.
        glFogf(GL_FOG_DENSITY, 0.0f);
        // The time decides which tyre marks show: those laid after it are left out of the frame.
        mondo.imposta_tempo(tempo);
        camera();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
        mondo.disegna();
        // The three switches go back off, so the next draw or test doesn't inherit them.
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
    }

    circuito_modello& circuito;
    circuito3d* scena;
    mondo3d mondo;
    float griglia[3];
    float direzione[3];
};

// Mean colour of a group of pixels on the 0 to 255 scale of the channels. luce() adds the three,
// so it runs from 0 to 765.
struct media {
    double r = 0, g = 0, b = 0;
    double luce() const { return r + g + b; }
};

// Averages rows da to a - 1, and a must be greater than da or the division is by zero. Callers
// take rows 0 to 23 as ground and the last 24 as sky, so y counts upwards from the bottom.
media media_righe(int da, int a)
{
    media m;
    int n = 0;
    for (int y = da; y < a; ++y)
        for (int x = 0; x < banco_gl::larghezza; ++x) {
            const banco_gl::colore c = banco_gl::leggi_pixel(x, y);
            m.r += c.r, m.g += c.g, m.b += c.b;
            ++n;
        }
    m.r /= n, m.g /= n, m.b /= n;
    return m;
}

// The pixels come row by row from the bottom, so pixel (x, y) is at y * larghezza + x. The mark
// test relies on that index to pair two frames.
std::vector<banco_gl::colore> fotogramma()
{
    std::vector<unsigned char> p(banco_gl::larghezza * banco_gl::altezza * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, banco_gl::larghezza, banco_gl::altezza, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    std::vector<banco_gl::colore> v;
    for (size_t i = 0; i < p.size(); i += 4)
        v.push_back({p[i], p[i + 1], p[i + 2], p[i + 3]});
    return v;
}

// Each test runs with a GL context, inside its own folder, and may change opzioni_correnti freely.
// SetUp opens the context before the texture is made, and TearDown releases the texture while that
// context still exists.
class ScenaCircuito : public TestGL {
protected:
    void SetUp() override
    {
        TestGL::SetUp();
        cartella.reset(new cartella_scena());
        salvate = opzioni_correnti;
        // The shadow map the materials that receive shadows sample, as the world view makes it.
        mappa_ombre = texture2d::trova_o_crea("shadowmap", 16, 16, 4);
        mappa_ombre->imposta_bersaglio_profondita(true);
    }
    void TearDown() override
    {
        rilascia(mappa_ombre);
        opzioni_correnti = salvate;
        cartella.reset();
        TestGL::TearDown();
    }
    std::unique_ptr<cartella_scena> cartella;
    // A full copy of the global options, put back in TearDown because a test changes skyboxhack.
    opzioni salvate;
    texture2d* mappa_ombre = nullptr;
};

}  // namespace

TEST_F(ScenaCircuito, TheDemoSceneBuildsAndIsShared)
{
    circuito_modello c("demo");
    circuito3d* s = c.ottieni_circuito3d();
    ASSERT_NE(s, nullptr);
    // c.scena points at the shared scene without keeping it alive: when the last reference is
    // released at the end of the test, it goes back to null.
    EXPECT_EQ(c.scena, s);
    EXPECT_STREQ(s->nome, "demo");
    EXPECT_EQ(s->priorita, -1);
    // Four track pieces and the pit lane on the asphalt, the run-off, the walls.
    EXPECT_EQ(s->modelli.numero, 7);
    EXPECT_EQ(s->numero_lotti, 3);
    ASSERT_EQ(s->lotti.size(), 3u);
    ASSERT_EQ(s->lotti[0].coppie.size(), 5u);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(s->lotti[0].coppie[static_cast<size_t>(k)].modello, k);
    EXPECT_STREQ(s->modelli.elemento(0)->materiali.elemento(0)->nome, "asfalto");
    // Track piece 0 and model 4 hold the same material object, not two equal ones, so the pointers
    // are compared.
    EXPECT_EQ(s->modelli.elemento(0)->materiali.elemento(0), s->modelli.elemento(4)->materiali.elemento(0));
    // Eight camera points, one at the middle of every 50th segment from segment 25.
    ASSERT_EQ(s->numero_telecamere, 8);
    // The last point, k = 7, reads segment 375, so the lap must have at least 376 segments.
    for (int k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(s->distanze_telecamere[k], c.segmenti[50 * k + 25].distanza_inizio) << k;
    EXPECT_GT(s->distanze_telecamere[7], s->distanze_telecamere[0]);
    // The loader divides degrees by 57.3, and the test must do the same. 44 / 57.3 is 0.76789,
    // while the exact conversion gives 0.76794, too far off for EXPECT_FLOAT_EQ.
    EXPECT_FLOAT_EQ(s->latitudine, 44.0f / 57.3f);
    EXPECT_FLOAT_EQ(s->rotazione, 30.0f / 57.3f);
    // Camera choice on the real lap: just past point 3, then a third of the way to point 4.
    float p[3];
    s->punto_telecamera(p, s->distanze_telecamere[3] + 1.0f);
    EXPECT_FLOAT_EQ(p[0], s->punti_telecamere[3][0]);
    // The choice goes by distance along the lap: one unit short of point 4 already selects point
    // 4, as one unit past point 3 selects point 3.
    s->punto_telecamera(p, s->distanze_telecamere[4] - 1.0f);
    EXPECT_FLOAT_EQ(p[0], s->punti_telecamere[4][0]);

    const int riferimenti = s->riferimenti;
    // A second request gives the same object with one more reference, so each call needs its own
    // rilascia.
    circuito3d* t = c.ottieni_circuito3d();
    EXPECT_EQ(t, s);
    EXPECT_EQ(s->riferimenti, riferimenti + 1);
    rilascia(t);
    // The sky dome: three keyframes, the lights, and after the texture directories are back.
    EXPECT_EQ(s->cielo->numero_fotogrammi, 3);
    EXPECT_STREQ(s->luce_sole()->nome, "Sole");
    EXPECT_STREQ(s->luce_cielo()->nome, "Cielo");
    EXPECT_FLOAT_EQ(s->luce_sole()->posizione[3], 0.0f);
    EXPECT_STREQ(texture2d::directory(), "materiali/");
    // This is the last reference, so s must not be used after it.
    rilascia(s);
    EXPECT_EQ(c.scena, nullptr);
}

// What the demo's terrain does to the physics: the inline grid sits at the height off the triangles.
TEST_F(ScenaCircuito, TheInlineTerrainBecomesTheCircuitsGridAtTheSameHeight)
{
    // The draw order is fixed when the scene is built, so the option has to be set before
    // ottieni_circuito3d.
    opzioni_correnti.skyboxhack = 0;
    circuito_modello c("demo");
    // The circuit has no grid of its own until the scene is built. Off the track the height is
    // then altezza_minima, which is the value the new grid has to reproduce.
    ASSERT_EQ(c.dimensione_griglia(), 0);
    const float fuori[3] = {1500.0f, 0.0f, 1500.0f};   // far off the track
    const float prima = c.calcola_altezza(fuori);
    EXPECT_FLOAT_EQ(prima, c.altezza_minima);
    circuito3d* s = c.ottieni_circuito3d();
    ASSERT_NE(s->cielo->terreno, nullptr);
    EXPECT_EQ(s->terreno->terreno, s->cielo->terreno);
    // 256 cells with a side of 8.0 make a terrain 2048 wide.
    EXPECT_EQ(c.dimensione_griglia(), 256);
    EXPECT_FLOAT_EQ(c.lato_cella(), 8.0f);
    EXPECT_FLOAT_EQ(c.altezza_griglia(5, 7), c.altezza_minima);
    EXPECT_FLOAT_EQ(s->cielo->terreno->ottieni_altezza(31, 0), c.altezza_minima);
    EXPECT_FLOAT_EQ(c.calcola_altezza(fuori), prima);
    EXPECT_FLOAT_EQ(s->cielo->terreno->ottieni_piano_s()[0], 0.0625f);
    EXPECT_STREQ(s->terreno->nome, "terreno");
    EXPECT_EQ(s->terreno->priorita, 1);
    EXPECT_STREQ(s->cielo->nome, "skybox");
    EXPECT_EQ(s->cielo->priorita, 2);
    // The scene has to be gone before the option changes. With a reference still held, the next
    // request would return the shared scene with its old priorities.
    rilascia(s);
    // The draw-order switches move the sky (bit 0) and the terrain (bit 1) behind the scene.
    opzioni_correnti.skyboxhack = 3;
    s = c.ottieni_circuito3d();
    EXPECT_EQ(s->terreno->priorita, -3);
    EXPECT_EQ(s->cielo->priorita, -2);
    rilascia(s);
}

namespace {

// Every line names the same composition, so any number of models can be asked for without more
// files.
std::string modelli(int n, const char* nome = "pista0")
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += std::string("MODELLO ") + nome + " 714.5 1 -157.1 194\n";
    return s;
}

// The x coordinate counts up from 600, so the last camera shows whether all were read in order:
// with 50 of them it is at 649.
std::string telecamere(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "CAMERA 0 " + std::to_string(600 + i) + " 5 0\n";
    return s;
}

// The body of an S section, without its leading letter. The cases put "S " in front or leave it
// out, and both forms have to load. Distinct digits fill each run of numbers, and letters stand
// between the runs.
std::string sezione_s()
{
    std::string s;
    for (int i = 0; i < 20; ++i)
        s += "1 ";
    s += "X ";
    for (int i = 0; i < 12; ++i)
        s += "2 ";
    s += "A B 3 ";
    for (int i = 0; i < 12; ++i)
        s += "4 ";
    return s + "C D 5\n";
}

const std::string testa = "Y3DC SCENA PROVA 1 0\n";
// The smallest grid used here: 2 by 2 with a cell side of 64 and four heights of -3, one of which
// is read back through altezza_griglia(1, 1).
const std::string griglia_2 = "TERRENO { erba 2 64.0 1.0 0.0 0.0625 0 0 0 0 0 0.0625 0 -3 -3 -3 -3 } FINE\n";

// A 24-bit BMP of w x w grey pixels.
std::string bmp_grigia(int w)
{
    std::vector<unsigned char> p(static_cast<size_t>(w * w * 3), 128);
    return crea_bmp(w, w, 24, p.data());
}

}  // namespace

TEST_F(ScenaCircuito, WhatLoadsAndWhatFailsAsOneTable)
{
    // Read once from the folder SetUp made and kept as text, because every row of the table starts
    // from a new folder.
    const std::string cielo_demo = leggi_file("materiali/skydome.config");
    struct caso {
        const char* nome;
        std::string scena;                      // "" leaves the scene file out
        std::function<void()> prepara;          // changes to the shared files
        bool carica;
        // The counts expected from a scene that loads. Rows that must fail leave them at zero, and
        // they aren't checked there.
        int modelli = 0, lotti = 0, telecamere = 0, fotogrammi = 0;
        bool latitudine_letta = false, con_terreno = false;   // for a failure: the terrain was read before it
    };
    // Every row's prepara is called, and calling an empty std::function throws, so rows that
    // change nothing still need a function.
    auto niente = [] {};
    auto togli = [](const char* p) { return [p] { fs::remove(p); }; };
    // Makes a step that writes the sky file with one piece of text replaced. da must occur in the
    // demo file, since replace throws when find finds nothing. cielo_demo is captured by reference
    // and outlives the table.
    auto cielo = [&](const std::string& da, const std::string& a) {
        return [&, da, a] {
            // The entry is a link into the run folder. Writing without removing it would change
            // the real sky file for every later test.
            fs::remove("materiali/skydome.config");
            std::string t = cielo_demo;
            t.replace(t.find(da), da.size(), a);
            scrivi_file("materiali/skydome.config", t);
        };
    };
    // A complete scene that loads: two models, three cameras, latitude 40, rotation 20 and a grid.
    // The rows built on it change one shared file each, so a failure can only come from that file.
    const std::string base = testa + modelli(2) + "T\n" + telecamere(3) + "L 40 x 20\n" + griglia_2;
    // Some odd inputs must still load: 100 models with no T line after them, and a sky that
    // announces five keyframes but gives three.
    const caso casi[] = {
        {"100 models, no terminator", testa + modelli(100) + telecamere(3) + "L 40 x 20\n" + griglia_2, niente, true,
         100, 1, 3, 3, true, true},
        {"50 cameras, S without its letter", testa + modelli(2) + "T\n" + telecamere(50) + sezione_s() + griglia_2,
         niente, true, 2, 1, 50, 3, false, true},
        {"E section", testa + modelli(1) + "T\n" + telecamere(2) + "E 1 2 x " + sezione_s() + griglia_2, niente,
         true, 1, 1, 2, 3, false, true},
        {"keyframe count 5", base, cielo("FOTOGRAMMI 3", "FOTOGRAMMI 5"), true, 2, 1, 3, 3, true, true},
        {"grid form without a grid", testa + modelli(1) + "T\n" + telecamere(2) + "S " + sezione_s() +
                                         "TERRENO erba 1.0 0.0 FINE\n",
         niente, true, 1, 1, 2, 3, false, false},
        {"missing file", "", niente, false},
        {"wrong magic", "Y3DX SCENA PROVA 1 0\n" + modelli(1) + "T\nL 1 x 2\n", niente, false},
        {"missing composition", testa + modelli(1, "nonesiste") + "T\nL 1 x 2\n", niente, false},
        {"missing texture", base, togli("materiali/sgumma2.bmp"), false, 0, 0, 0, 0, false, true},
        {"missing shader", base, togli("materiali/smoke_shader.kr8s"), false, 0, 0, 0, 0, false, true},
        {"missing sample", base, togli("suoni/folla.raw"), false, 0, 0, 0, 0, false, true},
        {"sky, wrong magic", base, cielo("CNFG", "CNFX"), false, 0, 0, 0, 0, false, true},
        {"sky, 128 x 128 map", base,
         [] {
             // Removed first for the same reason as the sky file: the new map must not be written
             // through the link.
             fs::remove("materiali/env_notte.bmp");
             scrivi_file("materiali/env_notte.bmp", bmp_grigia(128));
         },
         false, 0, 0, 0, 0, false, true},
        {"sky, 0 keyframes", base, cielo("FOTOGRAMMI 3", "FOTOGRAMMI 0"), false, 0, 0, 0, 0, false, true},
        {"terrain of 3 cells", testa + modelli(1) + "T\nL 1 x 2\nTERRENO { erba 3 64 1 0 0 0 0 0 0 0 0 0 1 2 3 } F\n",
         niente, false},
    };
    for (const caso& k : casi) {
        // The old folder must go before the new one is made. In a single reset(new ...) the old
        // destructor would run last and move the process back out of the new folder.
        cartella.reset();
        cartella.reset(new cartella_scena());
        if (!k.scena.empty())
            scrivi_file("circuiti/prova/oggetti/circuito.y3dc", k.scena);
        k.prepara();
        // A new circuit for each row, so no grid or scene carries over from the row before.
        circuito_modello c("prova");
        circuito3d* s = nullptr;
        std::string lanciato;
        try {
            s = c.ottieni_circuito3d();
        } catch (const char* t) {
            lanciato = t;
        }
        if (!k.carica) {
            // lanciato is a std::string, so this compares the texts and not the pointers.
            EXPECT_EQ(lanciato, impossibile) << k.nome;
            EXPECT_EQ(c.scena, nullptr) << k.nome;
            EXPECT_NE(cartella_scena::log().find(impossibile), std::string::npos) << k.nome;
            // A terrain that failed leaves the circuit's grid as it was; one read before a later failure
            // stays the circuit's.
            EXPECT_EQ(c.dimensione_griglia(), k.con_terreno ? 2 : 0) << k.nome;
            continue;
        }
        ASSERT_NE(s, nullptr) << k.nome << ": " << lanciato << "\n" << cartella_scena::log();
        EXPECT_EQ(s->modelli.numero, k.modelli) << k.nome;
        EXPECT_EQ(s->numero_lotti, k.lotti) << k.nome;
        EXPECT_EQ(s->lotti[0].coppie.size(), static_cast<size_t>(k.modelli)) << k.nome;
        EXPECT_EQ(s->numero_telecamere, k.telecamere) << k.nome;
        // The last camera read has x = 600 + count - 1, for example 602 with three cameras. Every
        // row that loads has at least two, so the index is valid.
        EXPECT_FLOAT_EQ(s->punti_telecamere[k.telecamere - 1][0], static_cast<float>(600 + k.telecamere - 1))
            << k.nome;
        EXPECT_EQ(s->cielo->numero_fotogrammi, k.fotogrammi) << k.nome;
        // Without an L section the latitude is 0.7853403, which is 45 / 57.3, and the rotation is
        // zero.
        EXPECT_FLOAT_EQ(s->latitudine, k.latitudine_letta ? 40.0f / 57.3f : 0.7853403f) << k.nome;
        EXPECT_FLOAT_EQ(s->rotazione, k.latitudine_letta ? 20.0f / 57.3f : 0.0f) << k.nome;
        EXPECT_EQ(s->cielo->terreno != nullptr, k.con_terreno) << k.nome;
        EXPECT_EQ(c.dimensione_griglia(), k.con_terreno ? 2 : 0) << k.nome;
        if (k.con_terreno) {
            EXPECT_FLOAT_EQ(c.altezza_griglia(1, 1), -3.0f) << k.nome;
        }
        rilascia(s);
        EXPECT_EQ(c.scena, nullptr) << k.nome;
    }
}

TEST_F(ScenaCircuito, AFrameFromGridSlotZeroAndTheSkyByDayAndByNight)
{
    circuito_modello c("demo");
    vista_prova v(c);
    // A season angle at which the sun stands above 0.5 at noon and below -0.5 at midnight (44 degrees
    // north): the day keyframe, then the night one.
    float stagione = -1.0f;
    // Four seasons a quarter turn apart. The first argument of posiziona_sole is the time of day,
    // 0 at noon and half a turn at midnight, and posizione[1] is the sun's height.
    for (float a : {0.0f, 1.5708f, 3.1416f, 4.7124f}) {
        v.scena->posiziona_sole(0.0f, a);
        const float mezzogiorno = v.scena->luce_sole()->posizione[1];
        v.scena->posiziona_sole(3.1416f, a);
        if (mezzogiorno > 0.5f && v.scena->luce_sole()->posizione[1] < -0.5f)
            stagione = a;
    }
    // stagione keeps its starting -1 when no angle passes both limits, and the test stops here
    // instead of drawing a sun in the wrong place.
    ASSERT_GE(stagione, 0.0f);

    v.scena->posiziona_sole(0.0f, stagione);
    v.disegna();
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    banco_gl::scrivi_frame("scena_circuito_griglia0_giorno");
    EXPECT_FLOAT_EQ(v.scena->valore_luce(), 1.0f);   // the day keyframe's light value
    const media cielo_giorno = media_righe(banco_gl::altezza - 24, banco_gl::altezza);
    const media suolo_giorno = media_righe(0, 24);
    // The difference in blue is added to the difference in brightness, so a sky and a ground of
    // equal brightness but different hue still count as different.
    EXPECT_GT(std::fabs(cielo_giorno.luce() - suolo_giorno.luce()) + std::fabs(cielo_giorno.b - suolo_giorno.b), 30.0)
        << "sky " << cielo_giorno.r << " " << cielo_giorno.g << " " << cielo_giorno.b << ", ground " << suolo_giorno.r
        << " " << suolo_giorno.g << " " << suolo_giorno.b;
    EXPECT_GT(cielo_giorno.b, cielo_giorno.r);   // a blue day sky

    // The environment map and the fog follow the day keyframe (light value 1, map level 1: the day map's
    // own bytes, its top row the zenith colour 0.25, 0.45, 0.9).
    texture2d* env = texture2d::trova_o_crea("mappa_ambiente_prova", 256, 256, 3);
    float nebbia[4], densita = 0.0f;
    // The level goes to 2 and then back to 1, so what is checked below is what the return to level
    // 1 writes, after a different level.
    v.scena->prepara_cielo(env, nebbia, &densita, 2.0f);
    v.scena->prepara_cielo(env, nebbia, &densita, 1.0f);
    EXPECT_EQ(env->larghezza_usata, 256);
    // The zenith colour in bytes: 0.25 * 255 = 63.75 gives 64, 0.45 * 255 = 114.75 gives 115 and
    // 0.9 * 255 = 229.5 gives 230.
    EXPECT_EQ(env->pixel[0], 64);
    EXPECT_EQ(env->pixel[1], 115);
    EXPECT_EQ(env->pixel[2], 230);
    // The fog colour is a square root: 0.55 becomes about 0.742.
    EXPECT_NEAR(nebbia[0], std::sqrt(0.55f), 1e-5);
    EXPECT_FLOAT_EQ(nebbia[3], 1.0f);
    EXPECT_FLOAT_EQ(densita, 0.0015f);
    rilascia(env);

    v.scena->posiziona_sole(3.1416f, stagione);
    v.disegna();
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    banco_gl::scrivi_frame("scena_circuito_griglia0_notte");
    EXPECT_FLOAT_EQ(v.scena->valore_luce(), 0.2f);
    const media cielo_notte = media_righe(banco_gl::altezza - 24, banco_gl::altezza);
    EXPECT_GT(cielo_giorno.luce(), cielo_notte.luce() + 100.0)
        << "day " << cielo_giorno.luce() << ", night " << cielo_notte.luce();
}

TEST_F(ScenaCircuito, TyreMarksDarkenTheirStripAndNothingBeyondIt)
{
    circuito_modello c("demo");
    vista_prova v(c);
    v.scena->posiziona_sole(0.0f, 3.1416f);
    // Both times are drawn before any mark exists, so each later frame is compared with one of the
    // same time and only the marks can differ.
    v.disegna(2000);
    const std::vector<banco_gl::colore> prima_2000 = fotogramma();
    v.disegna(4000);
    const std::vector<banco_gl::colore> prima = fotogramma();

    // A 1.6 m wide mark along the lap from 6 m to 30 m ahead of the grid slot.
    std::vector<float> bordi;   // the strip's outline, left side then right side reversed
    std::vector<float> destra;
    // Steps of 0.5 are exact in binary, so the loop ends on 30.0 itself and lays 49 marks.
    for (float d = 6.0f; d <= 30.0f; d += 0.5f) {
        float p[3] = {v.griglia[0] + d * v.direzione[0], 0.0f, v.griglia[2] + d * v.direzione[2]};
        p[1] = c.calcola_altezza(p);
        c.aggiungi_segno(3, 3000, p[0], p[1], p[2], 0.5f, 1.6f);
        // The direction turned by 90 degrees in the ground plane, times half the width of 1.6. For
        // a direction of (0, 0, 1), l is 0.8 towards -x and r is 0.8 towards +x.
        const float l[3] = {p[0] - 0.8f * v.direzione[2], p[1] + 0.05f, p[2] + 0.8f * v.direzione[0]};
        const float r[3] = {p[0] + 0.8f * v.direzione[2], p[1] + 0.05f, p[2] - 0.8f * v.direzione[0]};
        bordi.insert(bordi.end(), l, l + 3);
        // Each right-hand point goes in at the front as a whole triple. Joined after the left
        // side, the outline runs up one side and back down the other without crossing itself.
        destra.insert(destra.begin(), r, r + 3);
    }
    bordi.insert(bordi.end(), destra.begin(), destra.end());
    v.disegna(4000);
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    banco_gl::scrivi_frame("scena_circuito_segni");
    const std::vector<banco_gl::colore> dopo = fotogramma();

    std::vector<banco_gl::pixel_schermo> poligono;
    // The outline is projected with the camera the last draw left in v.mondo, the same one all the
    // frames use, so it lies over the strip in the pictures.
    for (size_t i = 0; i < bordi.size(); i += 3)
        poligono.push_back(banco_gl::proietta(v.mondo, &bordi[i], banco_gl::larghezza, banco_gl::altezza));
    // Distance from a pixel centre to the outline, negative inside.
    auto distanza = [&](float x, float y) {
        bool dentro = false;
        float minima = 1e30f;
        for (size_t i = 0, j = poligono.size() - 1; i < poligono.size(); j = i++) {
            const banco_gl::pixel_schermo a = poligono[j], b = poligono[i];
            // Even-odd rule: each edge crossed to the right of the point flips dentro. A
            // horizontal edge fails the first comparison, so the division by b.y - a.y never meets
            // a zero.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                dentro = !dentro;
            const float dx = b.x - a.x, dy = b.y - a.y;
            // The nearest point on the edge, as a fraction clamped to its two ends. For an edge
            // from (0, 0) to (10, 0) and the point (4, 3), t is 0.4 and the distance 3. The tiny
            // term covers edges of zero length.
            float t = ((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy + 1e-12f);
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            minima = std::fmin(minima, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
        }
        return dentro ? -minima : minima;
    };
    int scuriti = 0, interni = 0, cambiati_fuori = 0;
    for (int y = 0; y < banco_gl::altezza; ++y)
        for (int x = 0; x < banco_gl::larghezza; ++x) {
            const banco_gl::colore a = prima[static_cast<size_t>(y * banco_gl::larghezza + x)];
            const banco_gl::colore b = dopo[static_cast<size_t>(y * banco_gl::larghezza + x)];
            const float d = distanza(x + 0.5f, y + 0.5f);
            // Pixels between 1.5 inside and 2 outside the outline are not judged, because the
            // strip may cover them only in part.
            if (d <= -1.5f) {
                ++interni;
                // Counts a pixel only when the sum of its three channels drops by more than 6, so
                // rounding alone doesn't pass as darkening.
                scuriti += b.r + b.g + b.b + 6 < a.r + a.g + a.b;
            } else if (d >= 2.0f) {
                cambiati_fuori += std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1;
            }
        }
    // Without enough pixels inside, the three-quarters test below would prove little.
    EXPECT_GT(interni, 40);
    EXPECT_GT(scuriti, interni * 3 / 4) << scuriti << " of " << interni;
    EXPECT_EQ(cambiati_fuori, 0);

    // Marks laid after the time shown (a replay seen before them) stay invisible.
    v.disegna(2000);
    const std::vector<banco_gl::colore> prima_dei_segni = fotogramma();
    int diversi = 0;
    for (size_t i = 0; i < prima_2000.size(); ++i)
        diversi += std::abs(prima_2000[i].r - prima_dei_segni[i].r) > 1 || std::abs(prima_2000[i].g - prima_dei_segni[i].g) > 1 ||
                   std::abs(prima_2000[i].b - prima_dei_segni[i].b) > 1;
    EXPECT_EQ(diversi, 0);
}

TEST_F(ScenaCircuito, SoundsAndDrawsThatAllocateNothing)
{
    circuito_modello c("demo");
    vista_prova v(c);
    circuito3d* s = v.scena;
    EXPECT_EQ(circuito3d::numero_suoni_superficie(), 16);
    EXPECT_FLOAT_EQ(s->suono_superficie(0).soglia, 0.005f);
    EXPECT_FLOAT_EQ(s->suono_superficie(0).fattore, 0.2f);
    EXPECT_FLOAT_EQ(s->suono_superficie(15).soglia, 0.025f);
    EXPECT_FLOAT_EQ(s->suono_superficie(15).fattore, 2.0f);
    EXPECT_FLOAT_EQ(s->suono_superficie(7).frequenza, 22050.0f);
    // The sample is the cache's own object, and surfaces 1 and 15 share one as well, so pointers
    // are compared.
    EXPECT_EQ(s->suono_superficie(0).campione, cache_campioni.trova("suoni/acqua.raw"));
    EXPECT_EQ(s->suono_superficie(1).campione, s->suono_superficie(15).campione);
    EXPECT_FLOAT_EQ(s->vento->frequenza, 22050.0f);
    EXPECT_EQ(s->vento->bidimensionale, 0);

    // The wind follows the listener, |v|^2 / s^2; while dry neither rain nor crowd plays.
    const float riferimento = dispositivo_audio.velocita_riferimento;
    float ascoltatore_prima[6];
    std::copy(dispositivo_audio.posizione_ascoltatore, dispositivo_audio.posizione_ascoltatore + 3, ascoltatore_prima);
    std::copy(dispositivo_audio.velocita_ascoltatore, dispositivo_audio.velocita_ascoltatore + 3, ascoltatore_prima + 3);
    dispositivo_audio.velocita_riferimento = 0.1f;
    const float ascoltatore[3] = {10, 2, 3}, velocita[3] = {0.03f, 0.0f, 0.04f};
    std::copy(ascoltatore, ascoltatore + 3, dispositivo_audio.posizione_ascoltatore);
    std::copy(velocita, velocita + 3, dispositivo_audio.velocita_ascoltatore);
    s->aggiorna_suono_ambiente();
    // The speed is the length of (0.03, 0, 0.04), which is 0.05. Against a reference of 0.1 the
    // volume is (0.05 / 0.1) squared, or 0.25.
    EXPECT_FLOAT_EQ(s->vento->volume, 0.25f);
    EXPECT_FLOAT_EQ(s->vento->posizione[0], 10.0f);
    EXPECT_FLOAT_EQ(s->vento->velocita[2], 0.04f);
    EXPECT_FALSE(s->vento->solo());
    EXPECT_TRUE(s->folla->solo());
    EXPECT_TRUE(s->suono_pioggia->solo());
    dispositivo_audio.velocita_ascoltatore[0] = 1.0f;
    s->aggiorna_suono_ambiente();
    // The formula now gives 1.0016 / 0.01, about 100, so this checks that the volume stops at 1.
    EXPECT_FLOAT_EQ(s->vento->volume, 1.0f);
    dispositivo_audio.velocita_riferimento = riferimento;
    std::copy(ascoltatore_prima, ascoltatore_prima + 3, dispositivo_audio.posizione_ascoltatore);
    std::copy(ascoltatore_prima + 3, ascoltatore_prima + 6, dispositivo_audio.velocita_ascoltatore);

    // Marks and smoke to draw; then 100 frames of the scene's passes allocate nothing.
    for (int i = 0; i < 60; ++i) {
        float p[3] = {v.griglia[0] + i * v.direzione[0], 0.0f, v.griglia[2] + i * v.direzione[2]};
        p[1] = c.calcola_altezza(p);
        c.aggiungi_segno(1, 100, p[0], p[1], p[2], 0.4f, 0.3f);
        // Smoke times run from 0 to 2950, so all of it is emitted before the first frame at 3000.
        c.aggiungi_fumo(2, 50 * i, p[0], p[1], p[2], 0.5f, 0.001f);
    }
    // One full draw with the context current comes first, so what is allocated once on a first
    // draw stays out of the count.
    v.disegna(3000);
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    float nebbia[4], densita = 0.0f;
    // The driver allocates inside GL calls: with no current context the calls do nothing, and what is
    // counted is the scene's own work.
    SDL_Window* finestra = SDL_GL_GetCurrentWindow();
    ASSERT_NE(finestra, nullptr);
    SDL_GL_MakeCurrent(finestra, nullptr);
    int64_t allocazioni = 0;
    {
        // The counter lives only in this block and is read before it ends. The gtest checks stay
        // outside, since they may allocate themselves.
        conta_allocazioni conta;
        for (int i = 0; i < 100; ++i) {
            // The level cycles through 1.00, 1.01 and 1.02, so each frame asks for a different
            // level from the one before.
            s->prepara_cielo(nullptr, nebbia, &densita, 1.0f + 0.01f * static_cast<float>(i % 3));
            // The passes are called on the scene directly and not through mondo.disegna, so the
            // world's own work isn't counted.
            s->disegna(&v.mondo, PASSATA_OPACA, 3000 + i);
            s->disegna(&v.mondo, PASSATA_TRASPARENTE, 3000 + i);
            s->disegna(&v.mondo, PASSATA_OMBRE, 3000 + i);
            s->cielo->disegna(&v.mondo, PASSATA_OPACA, 3000 + i);
            s->terreno->disegna(&v.mondo, PASSATA_OPACA, 3000 + i);
            s->aggiorna_suono_ambiente();
        }
        allocazioni = conta.numero();
    }
    // The bench has to take the context back before any further GL call, including those in
    // TearDown.
    ASSERT_TRUE(banco_gl::apri());
    EXPECT_EQ(allocazioni, 0);
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
}
