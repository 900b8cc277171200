// The world's 3D view and the obstacles' 3D objects: the camera keys on the demo world, the shared shadow
// frame buffer and post-processing pipeline, the sun's angles, obstacle drawing rules and failures.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "GLcontext.h"
#include "InputDevice.h"
#include "KQ_Drawer.h"
#include "Kr8_Composizione.h"
#include "Kr8_Framebuffer.h"
#include "Kr8_Texture2d.h"
#include "MondoQUV3d.h"
#include "Ostacolo3d.h"
#include "QUV3base.h"
#include "Veicolo3d.h"
#include "engine3d/proiezione.h"
#include "game/mondo_prova.h"

namespace banco_gl {
bool apri();
const char* errore();
void ripristina_stato();
}  // namespace banco_gl

namespace {

// The demo world with cars on grid slots, under the GL bench, and a view whose objects are the bodies'
// 3D objects (no scene: the camera keys and the objects need none).
class VistaMondo : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    circuito_modello* circuito = nullptr;
    registratore_memoria* memoria = nullptr;
    elenco<veicolo_modello> auto_demo;
    elenco<ostacolo_modello>* ostacoli = nullptr;
    mondoQUV_modello* mondo = nullptr;
    mondoQUV3d* vista = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(banco_gl::apri()) << banco_gl::errore();
        banco_gl::ripristina_stato();
        prepara_demo();
        ASSERT_TRUE(copia_contenuto_costruito("veicoli/gt86"));
        ASSERT_TRUE(copia_contenuto_costruito("circuiti/demo/oggetti"));
        ASSERT_TRUE(copia_contenuto_costruito("circuiti/demo/materiali"));
        circuito = new circuito_modello("demo");
        memoria = new registratore_memoria(100000, 1);
    }
    void TearDown() override
    {
        rilascia(vista);
        rilascia(mondo);
        rilascia(ostacoli);
        rilascia(memoria);
        rilascia(circuito);
    }
    // n cars on grid slots 0 .. n-1 and the obstacles; one tick puts every body on the track ring.
    void costruisci(int n)
    {
        for (int i = 0; i < n; ++i) {
            veicolo_modello* v = new veicolo_modello("gt86", "pilota_base", "", "base", "demo");
            auto_demo.aggiungi(v);
            rilascia(v);
        }
        ostacoli = carica_ostacoli(circuito);
        mondo = new mondoQUV_modello(memoria, circuito, &auto_demo, ostacoli);
        for (int i = 0; i < n; ++i) {
            veicolo_modello* v = auto_demo.elemento(i);
            float p[3];
            const float direzione = circuito->posizione_griglia(i, p);
            p[1] = circuito->calcola_altezza(p) + 0.1f;
            v->imposta_posa(p[0], p[1], p[2], direzione, 0, 1, 0);
            v->flag &= ~CORPO_FERMO;
        }
        for (int i = 0; i < ostacoli->numero; ++i)
            ostacoli->elemento(i)->flag &= ~CORPO_FERMO;
        mondo->avanza();
        vista = new mondoQUV3d(mondo, nullptr);
        for (int i = 0; i < auto_demo.numero; ++i) {
            oggetto3d* o = auto_demo.elemento(i)->ottieni_veicolo3d();
            vista->oggetti.aggiungi(o);
            rilascia(o);
        }
        for (int i = 0; i < ostacoli->numero; ++i) {
            oggetto3d* o = ostacoli->elemento(i)->ottieni_ostacolo3d();
            vista->oggetti.aggiungi(o);
            rilascia(o);
        }
    }
    int tasto(int binding) const { return static_cast<int>(opzioni_correnti.tasti[binding]); }
};

}  // namespace

TEST(Mondo3dCalcoli, SunAnglesFollowTheWholeMinutes)
{
    struct caso {
        int tempo;
        float ora, giorno, orario, stagione;
    } casi[] = {
        {59999, 12, 127, 3.14f, 2.3227397f},                  // 0 whole minutes
        {60000, 12, 127, (1.0f / 60 + 12) * 3.14f / 12, 2.3227397f},
        {3600000, 6, 0, (60.0f / 60 + 6) * 3.14f / 12, 8 * 3.14f / 182.5f},
    };
    for (const caso& c : casi) {
        float orario, stagione;
        angoli_sole(c.tempo, c.ora, c.giorno, orario, stagione);
        EXPECT_FLOAT_EQ(orario, c.orario) << c.tempo;
        EXPECT_FLOAT_EQ(stagione, c.stagione) << c.tempo;
    }
}

TEST_F(VistaMondo, CameraKeysChooseTheCameraAndWhomToFollow)
{
    costruisci(3);
    mondo->indice_locale = 2;
    mondo->indice_seguito = 0;
    struct caso {
        int binding;
        int camera;
    } casi[] = {{13, 2}, {14, 3}, {14, 4}, {15, 0}, {14, 3}, {12, 1}, {14, 3}, {15, 0}};
    for (const caso& c : casi) {
        vista->applica_tasto(tasto(c.binding));
        EXPECT_EQ(vista->modo_telecamera, c.camera) << "binding " << c.binding;
    }
    EXPECT_EQ(mondo->indice_seguito, 2) << "binding 12 follows the local car";

    // Bindings 13 and 14 on one key give camera 3.
    const codice_tasto prima = opzioni_correnti.tasti[14];
    opzioni_correnti.tasti[14] = opzioni_correnti.tasti[13];
    vista->applica_tasto(tasto(13));
    EXPECT_EQ(vista->modo_telecamera, 3);
    opzioni_correnti.tasti[14] = prima;

    // A held key acts once: the input device keeps reporting it.
    vista->modo_telecamera = 0;
    dispositivo_input.ultimo = opzioni_correnti.tasti[14];
    vista->gestisci_tasti_telecamera();
    vista->gestisci_tasti_telecamera();
    EXPECT_EQ(vista->modo_telecamera, 3);
    dispositivo_input.ultimo = 0;
}

TEST_F(VistaMondo, BehindAndAheadWalkTheCarsInTrackOrderPassingOverObstacles)
{
    costruisci(3);
    // The cars by lap distance, the first ahead.
    std::vector<int> ordine = {0, 1, 2};
    std::sort(ordine.begin(), ordine.end(), [&](int a, int b) {
        return auto_demo.elemento(a)->tracciamento.distanza_pista > auto_demo.elemento(b)->tracciamento.distanza_pista;
    });
    mondo->indice_seguito = ordine[0];
    vista->applica_tasto(tasto(9));
    EXPECT_EQ(mondo->indice_seguito, ordine[1]) << "the car behind";
    vista->applica_tasto(tasto(9));
    EXPECT_EQ(mondo->indice_seguito, ordine[2]);
    vista->applica_tasto(tasto(10));
    EXPECT_EQ(mondo->indice_seguito, ordine[1]) << "the car ahead";
    // From a held car the first object, last to first, with a free body and cameras.
    auto_demo.elemento(ordine[1])->flag |= CORPO_FERMO;
    vista->applica_tasto(tasto(10));
    EXPECT_EQ(mondo->indice_seguito, 2 == ordine[1] ? 1 : 2);
}

TEST_F(VistaMondo, WithOneCarTheViewStays)
{
    costruisci(1);
    mondo->indice_seguito = 0;
    vista->applica_tasto(tasto(9));
    EXPECT_EQ(mondo->indice_seguito, 0);
    vista->applica_tasto(tasto(10));
    EXPECT_EQ(mondo->indice_seguito, 0);
}

TEST_F(VistaMondo, ObstaclesDrawByTheirRulesAndFailCleanly)
{
    costruisci(1);
    ostacolo_modello* cono = ostacoli->elemento(0);
    ostacolo3d* o = cono->ottieni_ostacolo3d();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->numero_telecamere(), 0);
    EXPECT_EQ(o->modello(), cono);
    // Drawn at its pose from straight above: pixels change only when it is drawn.
    auto disegna = [&](maschera_passate m) {
        glViewport(0, 0, 128, 128);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const double* p = cono->posizione;
        vista->imposta_modo_matrice(GL_PROJECTION);
        vista->carica_identita();
        vista->moltiplica_ortogonale(-1, 1, -1, 1, -20, 20);
        vista->imposta_modo_matrice(GL_MODELVIEW);
        vista->carica_identita();
        vista->ruota(1.5707964f, 1, 0, 0);
        vista->trasla(static_cast<float>(-p[0]), static_cast<float>(-p[1]) - 5, static_cast<float>(-p[2]));
        glDisable(GL_LIGHTING);
        glColor3f(1, 1, 1);
        o->disegna(vista, m, 0);
        std::vector<unsigned char> v(128 * 128 * 4);
        glReadPixels(0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, v.data());
        int accesi = 0;
        for (size_t i = 0; i < v.size(); i += 4)
            accesi += v[i] + v[i + 1] + v[i + 2] > 0;
        return accesi;
    };
    cono->flag &= ~CORPO_FERMO;
    EXPECT_GT(disegna(PASSATA_OPACA), 20);
    EXPECT_EQ(disegna(PASSATA_RIFLESSO), 0) << "reflections setting 1: not mirrored";
    // The shadow-map pass alone writes its depth: with the default shadow setting 1 it casts a shadow.
    auto profondita = [&](maschera_passate m) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        disegna(m);
        glDisable(GL_DEPTH_TEST);
        std::vector<float> z(128 * 128);
        glReadPixels(0, 0, 128, 128, GL_DEPTH_COMPONENT, GL_FLOAT, z.data());
        return static_cast<int>(std::count_if(z.begin(), z.end(), [](float x) { return x < 1.0f; }));
    };
    ASSERT_EQ(opzioni_correnti.qualita_ombre, 1);
    EXPECT_GT(profondita(PASSATA_OMBRE), 20) << "casts a shadow";
    opzioni_correnti.qualita_ombre = 0;
    EXPECT_EQ(profondita(PASSATA_OMBRE), 0) << "shadow setting 0";
    opzioni_correnti.qualita_ombre = 1;
    cono->flag |= CORPO_FERMO;
    EXPECT_EQ(disegna(PASSATA_OPACA), 0) << "held";
    cono->flag &= ~CORPO_FERMO;

    // The view holds it; when the last holder goes the slot is empty and a new request builds anew.
    rilascia(vista);
    vista = nullptr;
    rilascia(o);
    EXPECT_EQ(cono->oggetto3d, nullptr);
    ostacolo3d* nuovo = cono->ottieni_ostacolo3d();
    EXPECT_NE(nuovo, nullptr);
    rilascia(nuovo);
    EXPECT_EQ(cono->oggetto3d, nullptr);

    // A missing composition logs the obstacle's name and throws it.
    std::filesystem::remove("circuiti/demo/oggetti/cono.kr8c");
    composizione3d::imposta_directory("");
    std::string esito;
    try {
        rilascia(cono->ottieni_ostacolo3d());
    } catch (const char* t) {
        esito = t;
    }
    EXPECT_EQ(esito, cono->nome);
    EXPECT_EQ(cono->oggetto3d, nullptr);
}

TEST_F(VistaMondo, PostProcessingChoicesAndTheShadowFrameBuffer)
{
    ASSERT_TRUE(copia_contenuto_costruito("postprocessing"));
    std::vector<std::string> attesi;
    for (const auto& e : std::filesystem::directory_iterator("postprocessing")) {
        const std::string n = e.path().filename().string();
        if (n.size() >= 5 && n.compare(n.size() - 5, 5, ".kr8f") == 0)
            attesi.push_back(n.substr(0, n.size() - 5));
    }
    const int n = static_cast<int>(attesi.size());
    ASSERT_GE(n, 2);
    char nome[64];
    EXPECT_EQ(imposta_postprocessing(0, 128, 128), 1);
    EXPECT_EQ(postprocessore_corrente, nullptr);
    nome_postprocessing(nome);
    EXPECT_STREQ(nome, "(UNAVAILABLE)");
    // The effects come in the directory's own listing order, counted from 1.
    drawer d("postprocessing/");
    std::vector<std::string> ordine;
    while (d.prossimo_con_estensione(".kr8f"))
        ordine.emplace_back(d.voce);
    for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(imposta_postprocessing(i, 128, 128), n + 1);
        ASSERT_NE(postprocessore_corrente, nullptr) << i;
        nome_postprocessing(nome);
        EXPECT_EQ(std::string(nome), ordine[i - 1]);
    }
    postprocessor2d* ultimo = postprocessore_corrente;
    EXPECT_EQ(imposta_postprocessing(n + 5, 128, 128), n + 1);
    EXPECT_EQ(postprocessore_corrente, ultimo) << "an index past the effects changes nothing";
    EXPECT_EQ(imposta_postprocessing(0, 0, 0), 1);
    EXPECT_EQ(postprocessore_corrente, nullptr);

    EXPECT_EQ(imposta_fbo_ombre(true, 128, 128), 1);
    ASSERT_NE(fbo_ombre, nullptr);
    EXPECT_TRUE(fbo_ombre->completo());
    EXPECT_EQ(imposta_fbo_ombre(true, 128, 128), 1) << "already on";
    EXPECT_EQ(imposta_fbo_ombre(false, 0, 0), 0);
    EXPECT_EQ(fbo_ombre, nullptr);
}

namespace {

// A whole view of the demo world with its scene, built as the in-race screen gets it.
class VistaDemo : public VistaMondo {
protected:
    void SetUp() override
    {
        VistaMondo::SetUp();
        ASSERT_TRUE(copia_contenuto_costruito("circuiti/demo"));
        ASSERT_TRUE(copia_contenuto_costruito("materiali"));
        ASSERT_TRUE(copia_contenuto_costruito("oggetti"));
        ASSERT_TRUE(copia_contenuto_costruito("suoni"));
        contesto_gl.viewport[0] = contesto_gl.viewport[1] = 0;
        contesto_gl.viewport[2] = contesto_gl.viewport[3] = 128;
        contesto_gl.fattore_aspetto = 1.0f;
    }
    void costruisci_vista(int n)
    {
        costruisci(n);
        rilascia(vista);
        vista = mondo->ottieni_mondoQUV3d();
    }
    void fotogramma(int t)
    {
        glViewport(0, 0, 128, 128);
        vista->disegna(t);
    }
    static int luminanza(int x, int y)
    {
        unsigned char c[4];
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, c);
        return c[0] + c[1] + c[2];
    }
};

}  // namespace

namespace banco_gl {
std::string scrivi_frame(const std::string& nome);
unsigned int svuota_errori();
}  // namespace banco_gl

TEST_F(VistaDemo, TheViewBuildsDrawsAndGoes)
{
    costruisci_vista(8);
    ASSERT_NE(vista, nullptr);
    EXPECT_EQ(mondo->vista, vista);
    EXPECT_EQ(vista->oggetti.numero, mondo->corpi.numero);
    mondo->indice_seguito = 3;
    vista->modo_telecamera = 3;
    banco_gl::svuota_errori();
    for (int t : {0, 20, 40})
        fotogramma(t);
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    banco_gl::scrivi_frame("vista_demo_griglia");
    // Sky, track and cars: the frame is not one colour.
    std::vector<unsigned char> v(128 * 128 * 4);
    glReadPixels(0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, v.data());
    int diversi = 0;
    for (size_t i = 4; i < v.size(); i += 4)
        diversi += std::abs(v[i] - v[0]) + std::abs(v[i + 1] - v[1]) + std::abs(v[i + 2] - v[2]) > 30;
    EXPECT_GT(diversi, 1000);
    // A second holder gets the same view; when the last goes the slot empties, the followed index stays.
    mondoQUV3d* altra = mondo->ottieni_mondoQUV3d();
    EXPECT_EQ(altra, vista);
    rilascia(altra);
    rilascia(vista);
    vista = nullptr;
    EXPECT_EQ(mondo->vista, nullptr);
    EXPECT_EQ(mondo->indice_seguito, 3);
    vista = mondo->ottieni_mondoQUV3d();
    EXPECT_NE(vista, nullptr);
}

TEST_F(VistaDemo, OnBoardTheFollowedCarIsDrawnAloneAndTheEnvironmentMapIsCopied)
{
    costruisci_vista(2);
    mondo->indice_seguito = 0;
    vista->modo_telecamera = 1;
    fotogramma(0);
    banco_gl::scrivi_frame("vista_demo_abitacolo");
    EXPECT_TRUE(vista->mappa_ambiente->bersaglio_colore) << "camera 1 copies the frame into the map";
    EXPECT_FALSE(static_cast<veicolo3d*>(vista->oggetti.elemento(0))->a_bordo) << "cleared after the draw";
    vista->modo_telecamera = 0;
    fotogramma(20);
    EXPECT_FALSE(vista->mappa_ambiente->bersaglio_colore) << "camera 0 goes back to the sky's map";
}

TEST_F(VistaDemo, ShadowsDrawThroughTheFrameBufferAndThroughTheScreenCopy)
{
    // Both shadow paths render a frame with no GL error (the frames are written for a person to look at).
    costruisci_vista(1);
    mondo->indice_seguito = 0;
    vista->modo_telecamera = 3;
    const int passate = opzioni_correnti.passate_render;
    opzioni_correnti.passate_render = passate | PASSATA_OMBRE;
    vista->imposta_passate(opzioni_correnti.passate_render);
    banco_gl::svuota_errori();
    fotogramma(0);
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    EXPECT_TRUE(vista->mappa_ombre->bersaglio_profondita) << "the screen copy fills the shadow map";
    banco_gl::scrivi_frame("vista_demo_ombre_copia");
    ASSERT_EQ(imposta_fbo_ombre(true, 128, 128), 1);
    fotogramma(20);
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    banco_gl::scrivi_frame("vista_demo_ombre_fbo");
    imposta_fbo_ombre(false, 0, 0);
    opzioni_correnti.passate_render = passate;
}

TEST_F(VistaDemo, SideBySideStereoDrawsBothHalvesAndRestoresTheStretch)
{
    costruisci_vista(1);
    mondo->indice_seguito = 0;
    vista->modo_telecamera = 3;
    const int flag = opzioni_correnti.flag_video;
    opzioni_correnti.flag_video = flag | 0x200;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    fotogramma(0);
    opzioni_correnti.flag_video = flag;
    banco_gl::scrivi_frame("vista_demo_stereo");
    EXPECT_EQ(contesto_gl.fattore_aspetto, 1.0f);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(vp[i], contesto_gl.viewport[i]) << i;
    EXPECT_GT(luminanza(32, 100), 0) << "left half drawn";
    EXPECT_GT(luminanza(96, 100), 0) << "right half drawn";
}

TEST_F(VistaDemo, AMissingObstacleModelFailsTheViewAndLeavesNothing)
{
    costruisci(1);
    rilascia(vista);
    vista = nullptr;
    // The obstacles' objects were built by costruisci and released with its view: remove a model now.
    std::filesystem::remove("circuiti/demo/oggetti/blocco.kr8c");
    std::string esito;
    try {
        vista = mondo->ottieni_mondoQUV3d();
    } catch (const char* t) {
        esito = t;
    }
    EXPECT_EQ(esito, "Impossibile caricare Mondo3d");
    EXPECT_EQ(vista, nullptr);
    EXPECT_EQ(mondo->vista, nullptr);
}

TEST_F(VistaDemo, ThePitBoardShowsOnlyInThePitLaneAndTheBoxArea)
{
    costruisci_vista(1);
    corpo_rigido_dy* auto0 = mondo->corpo(0);
    float punto[3];
    const float angolo = circuito->posizione_lecca_lecca(0, punto, auto0->sagoma->raggio);
    // From 6 m in front of the board, looking at it.
    auto disegnati = [&](int indice_locale, uint32_t zona, int tempo) {
        mondo->indice_locale = indice_locale;
        auto0->tracciamento.codice_pista = static_cast<int32_t>(crea_codice_posizione(zona, 5));
        glViewport(0, 0, 128, 128);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        vista->imposta_modo_matrice(GL_PROJECTION);
        vista->carica_identita();
        vista->moltiplica_frustum(-0.1f, 0.1f, -0.1f, 0.1f, 0.2f, 100.0f);
        vista->imposta_modo_matrice(GL_MODELVIEW);
        vista->carica_identita();
        vista->trasla(0, -1.8f, -6.0f);
        vista->ruota(-angolo, 0, 1, 0);
        vista->trasla(-punto[0], -punto[1], -punto[2]);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        vista->tabellone->disegna(vista, PASSATA_OPACA, tempo);
        glDisable(GL_DEPTH_TEST);
        std::vector<unsigned char> v(128 * 128 * 4);
        glReadPixels(0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, v.data());
        int n = 0;
        for (size_t i = 0; i < v.size(); i += 4)
            n += v[i] + v[i + 1] + v[i + 2] > 0;
        return n;
    };
    EXPECT_GT(disegnati(0, zona_corsia_box, 0), 20) << "pit lane";
    EXPECT_GT(disegnati(0, zona_area_box, 0), 20) << "box area";
    EXPECT_EQ(disegnati(0, zona_tracciato, 0), 0) << "on the track";
    EXPECT_EQ(disegnati(-1, zona_corsia_box, 0), 0) << "no local car";
    // It swings in the pit lane (period 2048 ms) and stands still in the box area.
    EXPECT_NE(disegnati(0, zona_corsia_box, 512), disegnati(0, zona_corsia_box, 1536));
    EXPECT_EQ(disegnati(0, zona_area_box, 512), disegnati(0, zona_area_box, 1536));
}

namespace {

std::vector<int> luminanze()
{
    std::vector<unsigned char> v(128 * 128 * 4);
    glReadPixels(0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, v.data());
    std::vector<int> l(128 * 128);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = v[i * 4] + v[i * 4 + 1] + v[i * 4 + 2];
    return l;
}

}  // namespace

TEST_F(VistaDemo, TheGroundBesideACarIsDarkerWithShadowsOnThroughBothPaths)
{
    costruisci_vista(1);
    mondo->indice_seguito = 0;
    vista->modo_telecamera = 3;
    // The chase camera moved 9 m straight above the car; the sun of 4 pm, well up and to one side.
    veicolo3d* p = static_cast<veicolo3d*>(vista->oggetti.elemento(0));
    telecamera_veicolo& camera = p->telecamere[3];
    camera.posizione[0] = camera.posizione[2] = 0.0f;
    camera.posizione[1] = 9.0f;
    camera.angoli[0] = 90.0f;
    mondo->ora = 4.0f;
    const int passate = opzioni_correnti.passate_render;
    auto disegna_con = [&](int passate_frame, bool fbo, int t, const char* nome) {
        opzioni_correnti.passate_render = passate_frame;
        vista->imposta_passate(passate_frame);
        ASSERT_EQ(imposta_fbo_ombre(fbo, fbo ? 128 : 0, fbo ? 128 : 0), fbo ? 1 : 0);
        fotogramma(t);
        banco_gl::scrivi_frame(nome);
    };
    disegna_con(passate & ~PASSATA_OMBRE, false, 0, "vista_demo_ombra_spenta");
    const std::vector<int> senza = luminanze();
    const float* sole = vista->scena->luce_sole()->posizione;
    ASSERT_GT(sole[1], 0.3f) << "the sun is up";

    // The car's centre and the point its roof's shadow falls on, on the screen.
    p->imposta_telecamera(vista, vista->scena, 3, 0);
    const float* c = mondo->corpo(0)->cinematica->matrice_mondo[3];
    const float centro[3] = {c[0], c[1], c[2]};
    const float ombra[3] = {c[0] - sole[0] / sole[1], c[1] - 1.0f, c[2] - sole[2] / sole[1]};
    const auto [cx, cy] = banco_gl::proietta(*vista, centro, 128.0f, 128.0f);
    const auto [ox, oy] = banco_gl::proietta(*vista, ombra, 128.0f, 128.0f);

    struct percorso {
        bool fbo;
        const char* nome;
    } percorsi[] = {{false, "vista_demo_ombra_copia"}, {true, "vista_demo_ombra_fbo"},
                    {false, "vista_demo_ombra_copia_dopo_fbo"}};  // the options switch it off in a race
    int t = 20;
    for (const percorso& q : percorsi) {
        SCOPED_TRACE(q.nome);
        disegna_con(passate | PASSATA_OMBRE, q.fbo, t, q.nome);
        t += 20;
        const std::vector<int> con = luminanze();
        int scuri = 0, chiari = 0;
        float sx = 0, sy = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const int a = senza[y * 128 + x], b = con[y * 128 + x];
                if (b < a * 8 / 10) {
                    ++scuri;
                    sx += static_cast<float>(x);
                    sy += static_cast<float>(y);
                } else if (b > a * 11 / 10 + 3) {
                    ++chiari;
                }
            }
        EXPECT_GT(scuri, 60) << "the shadow darkens the ground";
        EXPECT_LT(chiari, 20) << "and brightens nothing";
        // It lies on the car's side away from the sun.
        if (scuri > 0) {
            const float dx = sx / scuri - cx, dy = sy / scuri - cy;
            EXPECT_GT(dx * (ox - cx) + dy * (oy - cy), 0.0f) << dx << " " << dy << " towards " << ox - cx << " " << oy - cy;
        }
        // Away from the car the lit ground is as bright as without shadows.
        long lontano_senza = 0, lontano_con = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 128; ++x) {
                lontano_senza += senza[y * 128 + x];
                lontano_con += con[y * 128 + x];
            }
        EXPECT_NEAR(static_cast<double>(lontano_con), static_cast<double>(lontano_senza), 0.02 * lontano_senza);
    }
    imposta_fbo_ombre(false, 0, 0);
    opzioni_correnti.passate_render = passate;
    vista->imposta_passate(passate);
}

TEST_F(VistaDemo, TheFirstFrameOfANewViewIsLitAsTheNext)
{
    // The sky blends for the world's sun when the view is built, not one frame late.
    costruisci_vista(1);
    mondo->indice_seguito = 0;
    vista->modo_telecamera = 3;
    fotogramma(0);
    const std::vector<int> primo = luminanze();
    fotogramma(20);
    const std::vector<int> secondo = luminanze();
    long a = 0, b = 0;
    for (size_t i = 0; i < primo.size(); ++i) {
        a += primo[i];
        b += secondo[i];
    }
    EXPECT_NEAR(static_cast<double>(a), static_cast<double>(b), 0.02 * b);
}

TEST_F(VistaDemo, AViewportOffTheCornerDrawsWithoutStereoNorPostProcessing)
{
    ASSERT_TRUE(copia_contenuto_costruito("postprocessing"));
    costruisci_vista(1);
    mondo->indice_seguito = 0;
    vista->modo_telecamera = 3;
    ASSERT_GT(imposta_postprocessing(1, 128, 128), 1);
    ASSERT_NE(postprocessore_corrente, nullptr);
    const int flag = opzioni_correnti.flag_video;
    opzioni_correnti.flag_video = flag | 0x200;
    struct caso {
        int x, y, w, h;
        bool stereo, pipeline;
    } casi[] = {
        {16, 16, 96, 96, false, false},  // the in-race menu's small view
        {0, 0, 128, 128, true, false},   // side by side wins over the pipeline
    };
    int t = 0;
    for (const caso& c : casi) {
        SCOPED_TRACE(c.x);
        glViewport(c.x, c.y, c.w, c.h);
        contesto_gl.viewport[0] = c.x;
        contesto_gl.viewport[1] = c.y;
        contesto_gl.viewport[2] = c.w;
        contesto_gl.viewport[3] = c.h;
        postprocessore_corrente->tempo_frame = -1.0f;
        postprocessore_corrente->occhio = -7;
        opzioni_correnti.occhio = 5.0f;
        vista->disegna(t += 20);
        EXPECT_EQ(opzioni_correnti.occhio, c.stereo ? 1.0f : 0.0f) << "the second eye's camera";
        EXPECT_EQ(postprocessore_corrente->occhio, -7) << "the pipeline is not begun";
        EXPECT_EQ(postprocessore_corrente->tempo_frame, -1.0f) << "nor run";
        EXPECT_EQ(contesto_gl.fattore_aspetto, 1.0f);
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(vp[0], c.x);
        EXPECT_EQ(vp[2], c.w);
        EXPECT_EQ(contesto_gl.viewport[0], c.x);
        EXPECT_EQ(contesto_gl.viewport[2], c.w);
    }
    // At the corner without stereo the pipeline runs, with the frame's time step.
    opzioni_correnti.flag_video = flag & ~0x300;
    vista->disegna(t + 40);
    EXPECT_EQ(postprocessore_corrente->occhio, 0);
    EXPECT_FLOAT_EQ(postprocessore_corrente->tempo_frame, 0.04f);
    imposta_postprocessing(0, 0, 0);
    opzioni_correnti.flag_video = flag;
}

TEST_F(VistaDemo, OnBoardTheCockpitShowsWithTheOtherCarsButNotItsOwnBody)
{
    // The second car on the grid sees the first ahead of it from its cockpit.
    costruisci_vista(2);
    mondo->indice_seguito = 1;
    vista->modo_telecamera = 1;
    // Pixels of one dominant channel (0 red, 2 blue) in rows 0 .. righe - 1 from the bottom.
    auto dominanti = [](int canale, int righe = 128) {
        std::vector<unsigned char> v(128 * static_cast<size_t>(righe) * 4);
        glReadPixels(0, 0, 128, righe, GL_RGBA, GL_UNSIGNED_BYTE, v.data());
        int n = 0;
        for (size_t i = 0; i < v.size(); i += 4) {
            const int c = v[i + canale], a = v[i + (canale + 1) % 3], b = v[i + (canale + 2) % 3];
            n += c > a + 40 && c > b + 40;
        }
        return n;
    };
    fotogramma(0);
    banco_gl::scrivi_frame("vista_demo_abitacolo_con_auto");
    const int rosso = dominanti(0);
    EXPECT_GT(dominanti(2, 30), 300) << "the cockpit's blue below the sky";
    // The car ahead held out of the world: its red goes, the cockpit stays.
    mondo->corpo(0)->flag |= CORPO_FERMO;
    fotogramma(20);
    banco_gl::scrivi_frame("vista_demo_abitacolo_solo");
    const int rosso_solo = dominanti(0);
    EXPECT_GT(dominanti(2, 30), 300);
    EXPECT_GT(rosso, rosso_solo + 10) << "the car ahead is drawn";
    // With the followed car held too only the kerbs' red is left: as much as on board, so the followed
    // car's own body adds none.
    mondo->corpo(1)->flag |= CORPO_FERMO;
    fotogramma(40);
    EXPECT_EQ(dominanti(2, 30), 0) << "no cockpit without its car";
    EXPECT_LE(rosso_solo, dominanti(0) + 5);
}
