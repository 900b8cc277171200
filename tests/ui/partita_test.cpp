// The in-race screen on the real program: five clicks from the intro to the race, the menu over the running
// session, leaving by the dialog, the session buttons and label, driving by keys and by the mouse, the
// escape key's release, the page keys and the race display's texts against the standings.
#include "ui/banco_ui.h"
#include "ui/stati.h"

#include "CircuitoModello.h"
#include "Classifica.h"
#include "Evento.h"
#include "GLcontext.h"
#include "GUI.h"
#include "MondoQUVmodello.h"
#include "PartitaGUI.h"
#include "Pilota.h"
#include "QUV3GUI.h"
#include "QUV3base.h"
#include "SchermiReali.h"
#include "SoundDevice.h"
#include "Titolatrice.h"
#include "VeicoloModello.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace banco_ui;

namespace {

// A short qualifying, then the shortest race, on the demo circuit with the player and two computer drivers.
const char* const evento_prova =
    "CNFG\n\nCONFIG: EVENTO\nVERSIONE: 1.0\n\nNUMSESSIONI: 2\n\n"
    "TIPO: 30001\nGIORNO: 172\nORA: 12\nGIRI: 2\nDURATA: 60\nLIMITEVELOCITA: 60\nREGOLE: 6\n0 0 1 0 0 2\n\n"
    "TIPO: 3030002\nGIORNO: 172\nORA: 15\nGIRI: 2\nDURATA: 600\nLIMITEVELOCITA: 60\nREGOLE: 6\n0 0 1 0 0 2\n";
const char* const roster_prova =
    "CNFG\n\nCONFIG: ROSTER\nVERSIONE: 1.0\n\nNUMPILOTI: 3\n\n"
    "gt86 0 pilota_base Bellandi base Scuderia_Adriatica 1.0 1.0 0 0 1.0 0\n"
    "gt86 0 pilota_base Ferraris base Corse_Monviso 0.993 0.993 0 0 1.0 0\n"
    "gt86 0 pilota_base Lombardo base Team_Etna 0.986 0.986 0 0 1.0 0\n";

// The demo car's driver parameters with one search step per driver step: no race here needs the line.
std::string ia_breve()
{
    const char* run = std::getenv("QUV_RUN_DIR");
    std::ifstream f(std::string(run ? run : ".") + "/veicoli/gt86/config/ia.config");
    std::stringstream ss;
    ss << f.rdbuf();
    std::string t = ss.str();
    const size_t p = t.find("FORZARICERCA: ");
    if (p != std::string::npos)
        t.replace(p, t.find('\n', p) - p, "FORZARICERCA: 1");
    return t;
}

// The player alone: the driving runs need no other car's steps.
const char* const roster_solo =
    "CNFG\n\nCONFIG: ROSTER\nVERSIONE: 1.0\n\nNUMPILOTI: 1\n\n"
    "gt86 0 pilota_base Bellandi base Scuderia_Adriatica 1.0 1.0 0 0 1.0 0\n";

impostazioni per_gara(int l = 400, int a = 300, const char* roster = roster_prova)
{
    impostazioni i;
    i.interfaccia = true;
    i.larghezza = l;
    i.altezza = a;
    i.file["circuiti/demo/config/evento_86_tribute.config"] = evento_prova;
    i.file["veicoli/gt86/config/roster_86_tribute.config"] = roster;
    i.file["veicoli/gt86/config/ia.config"] = ia_breve();
    return i;
}

// The race, seen by a step of the script.
struct gara {
    banco& b;
    quv3_gui& q;
    gui& g;
    partita_gui* p;   // null outside the race
    evento& e() const { return *q.evento_; }
    mondoQUV_modello& mondo() const { return *q.evento_->mondo; }
    veicolo_modello* veicolo() const { return p->veicolo_locale(); }
    // Forward speed of the player's car, m/step, and its yaw rate (world vertical), rad/step.
    float velocita() const { return -veicolo()->cinematica->vel_lineare_ass[2]; }
    float imbardata() const { return veicolo()->cinematica->vel_angolare_mondo[1]; }
};

// Five clicks to the race (intro, RACE, SELECT, SELECT, and the race's own first frame), then the steps:
// each runs in the frame its wait brings it to; the run ends after the last.
struct passo_gara {
    int attesa;
    std::function<void(gara&)> fai;
    bool fuori = false;   // runs in any state (outside the race with g.p null)
};

copione alla_gara(std::vector<passo_gara> passi, int& clic)
{
    auto fase = std::make_shared<int>(0);
    auto fermo = std::make_shared<int>(0);
    auto prossimo = std::make_shared<size_t>(0);
    auto quando = std::make_shared<int>(0);
    return [=, &clic](banco& b) {
        quv3_gui* q = interfaccia(b);
        if (q == nullptr)
            return b.frame() < 10;
        if (b.frame() > 3500) {
            ADD_FAILURE() << "the script did not end, phase " << *fase << " state " << q->stato;
            return false;
        }
        bool cliccato = false;
        if (cammina_verso_gara(b, *q, *fase, *fermo, true, &cliccato)) {
            if (cliccato)
                ++clic;
            return true;
        }
        if (q->stato != stato_quv3_gara || q->partita == nullptr) {
            if (*prossimo == 0)
                return true;
            // Past the race: the steps that remain see the menus.
        }
        if (*prossimo == 0 && *quando == 0)
            *quando = b.frame() + passi[0].attesa;
        while (*prossimo < passi.size() && b.frame() >= *quando) {
            if (q->stato == stato_quv3_gara && q->partita != nullptr) {
                gara g{b, *q, *q->pannello, q->partita};
                passi[*prossimo].fai(g);
            } else if (passi[*prossimo].fuori) {
                gara g{b, *q, *q->pannello, nullptr};
                passi[*prossimo].fai(g);
            } else {
                ADD_FAILURE() << "step " << *prossimo << " outside the race, state " << q->stato;
                return false;
            }
            ++*prossimo;
            if (*prossimo < passi.size())
                *quando = b.frame() + passi[*prossimo].attesa;
            if (::testing::Test::HasFatalFailure())
                return false;
        }
        return *prossimo < passi.size();
    };
}

}  // namespace

TEST(Partita, FiveClicksStartTheRaceWithTheMenuOverTheRunningSession)
{
    banco b(per_gara());
    int clic = 0;
    int32_t t0 = 0, t1 = 0;
    bool al_menu = false;
    const int esito = b.esegui(alla_gara(
        {
            {1, [&](gara& g) {
                 EXPECT_EQ(g.p->stato, partita_gui::stato_menu);
                 EXPECT_STREQ(g.g.leggi_testo(partita_gui::widget_sessione), "QUALIFY");
                 EXPECT_TRUE(g.g.widget(partita_gui::widget_prossima).abilitato);
                 EXPECT_TRUE(g.g.widget(partita_gui::widget_riavvia).abilitato);
                 EXPECT_TRUE(g.g.widget(partita_gui::widget_opzioni).abilitato);
                 EXPECT_TRUE(g.g.widget(partita_gui::widget_setup).abilitato);
                 EXPECT_FALSE(g.g.widget(partita_gui::widget_chat).abilitato);   // a local game
                 ASSERT_NE(g.p->pilota_locale(), nullptr);
                 EXPECT_TRUE(g.p->pilota_locale()->flag & flag_pilota::in_menu);
                 t0 = g.mondo().tempo();
             }},
            {30, [&](gara& g) {
                 // The world runs under the menu.
                 EXPECT_GT(g.mondo().tempo(), t0 + 300);
                 EXPECT_EQ(g.p->stato, partita_gui::stato_menu);
                 g.b.salva_schermata("menu");
                 t1 = g.mondo().tempo();
                 g.b.salta(1000);
             }},
            {1, [&](gara& g) {
                 // A second's jump: 100 steps in that frame, the rest later.
                 EXPECT_EQ(g.mondo().tempo() - t1, 200);
                 t1 = g.mondo().tempo();
             }},
            {1, [&](gara& g) {
                 EXPECT_EQ(g.mondo().tempo() - t1, 200);
                 g.b.clicca_widget(partita_gui::widget_abbandona);
             }},
            {3, [&](gara& g) {
                 EXPECT_EQ(g.g.effetto, effetto_richiesta);
                 g.b.salva_schermata("richiesta");
                 g.b.clicca_widget(partita_gui::widget_no);
             }},
            {3, [&](gara& g) {
                 EXPECT_NE(g.g.effetto, effetto_richiesta);
                 EXPECT_EQ(g.p->stato, partita_gui::stato_menu);
                 g.b.clicca_widget(partita_gui::widget_riprendi);
             }},
            {3, [&](gara& g) {
                 EXPECT_EQ(g.p->stato, partita_gui::stato_guida);
                 EXPECT_FALSE(g.p->pilota_locale()->flag & flag_pilota::in_menu);
                 g.b.salva_schermata("guida");
                 g.b.premi_tasto(SDLK_ESCAPE, 6);
             }},
            {4, [&](gara& g) {
                 // Held: still driving.
                 EXPECT_EQ(g.p->stato, partita_gui::stato_guida);
             }},
            {5, [&](gara& g) {
                 EXPECT_EQ(g.p->stato, partita_gui::stato_menu);
                 g.b.clicca_widget(partita_gui::widget_abbandona);
             }},
            {3, [&](gara& g) { g.b.clicca_widget(partita_gui::widget_si); }},
            {40, [&](gara& g) {
                 al_menu = g.q.stato == stato_quv3_menu && g.q.evento_ == nullptr && g.q.partita == nullptr;
                 g.b.clicca_widget(0);   // QUIT
             }, true},
        },
        clic));
    EXPECT_EQ(clic, 4);
    EXPECT_TRUE(al_menu) << b.log();
    EXPECT_EQ(esito, 0);
    const std::string l = b.log();
    EXPECT_EQ(l.find("ERRORE!"), std::string::npos) << l;
    EXPECT_EQ(l.find("attenzione! errore con menu partita!"), std::string::npos) << l;
}

TEST(Partita, SessionButtonsAndLabelFollowTheSessions)
{
    banco b(per_gara());
    int clic = 0;
    const int esito = b.esegui(alla_gara(
        {
            {3, [&](gara& g) {
                 EXPECT_EQ(g.e().sessione, 0);
                 EXPECT_STREQ(g.g.leggi_testo(partita_gui::widget_sessione), "QUALIFY");
                 g.b.clicca_widget(partita_gui::widget_prossima);
             }},
            {4, [&](gara& g) {
                 EXPECT_EQ(g.e().sessione, 1);
                 EXPECT_STREQ(g.g.leggi_testo(partita_gui::widget_sessione), "RACE");
                 // The last session: no next one.
                 EXPECT_FALSE(g.g.widget(partita_gui::widget_prossima).abilitato);
                 EXPECT_EQ(g.p->stato, partita_gui::stato_menu);
                 g.b.clicca_widget(partita_gui::widget_prossima);
             }},
            {4, [&](gara& g) {
                 EXPECT_EQ(g.e().sessione, 1);
                 g.b.clicca_widget(partita_gui::widget_riavvia);
             }},
            {4, [&](gara& g) {
                 EXPECT_EQ(g.e().sessione, 0);
                 EXPECT_STREQ(g.g.leggi_testo(partita_gui::widget_sessione), "QUALIFY");
                 EXPECT_TRUE(g.g.widget(partita_gui::widget_prossima).abilitato);
             }},
        },
        clic));
    EXPECT_EQ(esito, 0);
}

// Throttle, brake and steering of the player's car from the menu and after RESUME, in one control mode. Each
// control is held over a jump of the fake clock: the world steps 200 ms a frame, so a few frames give seconds.
void prova_guida(int modo)
{
    banco b(per_gara(400, 300, roster_solo));
    int clic = 0;
    float v0 = 0, v1 = 0, v2 = 0, imbardata_sx = 0, imbardata_dx = 0;
    auto sterza = [&](gara& g, bool sinistra) {
        if (modo == 0)
            g.b.muovi_mouse(sinistra ? 15.0f : 65.0f, 30.0f);   // the pointer only: a press opens the page
        else
            g.b.premi_tasto(sinistra ? SDLK_LEFT : SDLK_RIGHT, 4);
    };
    const int esito = b.esegui(alla_gara(
        {
            {1, [&](gara& g) {
                 opzioni_correnti.modo_controllo = modo;
                 if (modo == 0)
                     g.b.muovi_mouse(40.0f, 30.0f);
                 v0 = g.velocita();
                 g.b.premi_tasto(SDLK_UP, 4);
                 g.b.salta(600);
             }},
            {5, [&](gara& g) {
                 // In the menu the driver brakes: the throttle does nothing.
                 EXPECT_LT(std::fabs(g.velocita() - v0), 0.002f) << g.velocita();
                 g.b.clicca_widget(partita_gui::widget_riprendi);
             }},
            {4, [&](gara& g) {
                 ASSERT_EQ(g.p->stato, partita_gui::stato_guida);
                 g.b.premi_tasto(SDLK_a);   // first gear
             }},
            {3, [&](gara& g) {
                 v0 = g.velocita();
                 g.b.premi_tasto(SDLK_UP, 8);
                 g.b.salta(1400);
             }},
            {9, [&](gara& g) {
                 v1 = g.velocita();
                 EXPECT_GT(v1, v0 + 0.002f) << "throttle";   // 1 m/s more
                 g.b.premi_tasto(SDLK_UP, 4);
                 sterza(g, true);
                 g.b.salta(600);
             }},
            {5, [&](gara& g) { imbardata_sx = g.imbardata(); }},
            {3, [&](gara& g) {
                 g.b.premi_tasto(SDLK_UP, 4);
                 sterza(g, false);
                 g.b.salta(600);
             }},
            {5, [&](gara& g) {
                 imbardata_dx = g.imbardata();
                 if (modo == 0)
                     g.b.muovi_mouse(40.0f, 30.0f);
                 v1 = g.velocita();
                 g.b.premi_tasto(SDLK_DOWN, 4);
                 g.b.salta(600);
             }},
            {5, [&](gara& g) {
                 v2 = g.velocita();
                 EXPECT_LT(v2, v1) << "brake";
                 EXPECT_EQ(g.p->stato, partita_gui::stato_guida);   // the pointer moved, never pressed
                 EXPECT_FALSE(g.p->pagina_aperta);
             }},
        },
        clic));
    EXPECT_EQ(esito, 0);
    EXPECT_NE(imbardata_sx, 0.0f);
    EXPECT_LT(imbardata_sx * imbardata_dx, 0.0f) << imbardata_sx << " " << imbardata_dx;
}

TEST(Partita, DrivingWithTheMouse) { prova_guida(0); }

TEST(Partita, DrivingWithTheKeyboard) { prova_guida(2); }

TEST(Partita, PageKeysWhileDrivingAndTheDisplayInBothStereoHalves)
{
    banco b(per_gara());
    int clic = 0;
    auto luce = [](const colore& c) { return c.r + c.g + c.b; };
    int mono_sx = 0, mono_dx = 0, stereo_sx = 0, stereo_dx = 0;
    const int esito = b.esegui(alla_gara(
        {
            {3, [&](gara& g) { g.b.clicca_widget(partita_gui::widget_riprendi); }},
            {5, [&](gara& g) {
                 ASSERT_EQ(g.p->stato, partita_gui::stato_guida);
                 EXPECT_EQ(g.q.hud->maschera_pagine, 64u);
                 g.b.premi_tasto(SDLK_9);
             }},
            {3, [&](gara& g) {
                 EXPECT_EQ(g.q.hud->maschera_pagine, 16u | 64u);
                 g.b.premi_tasto(SDLK_0);
             }},
            {3, [&](gara& g) {
                 EXPECT_EQ(g.q.hud->maschera_pagine, 64u);
                 // Page 0's box (layout 0-22 wide at the top) seen at layout x 16 and, a half further, where
                 // nothing of the display is.
                 mono_sx = luce(g.b.pixel(53, 297));
                 mono_dx = luce(g.b.pixel(253, 297));
                 opzioni_correnti.flag_video |= 0x200;
             }},
            {2, [&](gara& g) {
                 stereo_sx = luce(g.b.pixel(53, 297));
                 stereo_dx = luce(g.b.pixel(253, 297));
                 g.b.salva_schermata("stereo");
                 EXPECT_EQ(contesto_gl.viewport[0], 0);
                 EXPECT_EQ(contesto_gl.viewport[2], g.b.larghezza());
                 EXPECT_FLOAT_EQ(contesto_gl.fattore_aspetto, 1.0f);
                 opzioni_correnti.flag_video &= ~0x200;
             }},
        },
        clic));
    EXPECT_EQ(esito, 0);
    EXPECT_LT(mono_sx, mono_dx);
    EXPECT_LT(stereo_dx, mono_dx);
    EXPECT_NEAR(stereo_sx, stereo_dx, 12);
}

// The start of the race session (its type word 0x3030002: red lamps one by one, green at the start): every
// frame the display's light elements (FORMICONE k, red or off) are evaluated against the circuit's
// start-light word, and the word runs through the whole start: all off, the red lamps one by one up to
// five, green (no red or off lamp), then nothing.
TEST(Partita, StartLightsFollowTheCircuitsWordThroughTheStart)
{
    banco b(per_gara());
    int clic = 0;
    int massimo_rossi = -1, fotogrammi = 0, spenti_prima = 0, verdi_dopo_rossi = 0, senza_luci_dopo = 0;
    int ultimo_rossi = 0;
    bool ordine = true;
    std::vector<int> elementi;
    auto valuta_luci = [&](gara& g) {
        titolatrice& h = *g.q.hud;
        quadro_titolatrice q;
        h.riempi_quadro(q, g.mondo().tempo(), &g.e().classifica_sessione, &g.mondo(), g.q.traguardi, 0);
        const uint32_t w = g.mondo().circuito->stato & stato_circuito_luci;
        EXPECT_EQ(q.semaforo, w);
        // By hand: no lights without the active bits; the lamp k is red while the red count (bits 4-6) is
        // above k.
        const int rossi = static_cast<int>((w >> 4) & 7u);
        int rossi_visti = 0, spenti_visti = 0;
        for (int i : elementi) {
            elemento_titolatrice& e = h.elementi[i];
            const resa_elemento r = h.valuta_elemento(e, q);
            const bool mostrato = r.tipo != resa_nulla;
            bool atteso = false;
            if ((w & 0xFFu) != 0 && !(w & 0x8u))
                atteso = e.condizione == (rossi > e.f1 ? 51 : 50);
            EXPECT_EQ(mostrato, atteso) << "element " << i << " word " << w << " time " << q.tempo;
            if (mostrato)
                (e.condizione == 51 ? rossi_visti : spenti_visti)++;
        }
        if (rossi_visti != 0 && (rossi_visti < ultimo_rossi || rossi_visti > ultimo_rossi + 1))
            ordine = false;
        if (massimo_rossi <= 0 && spenti_visti == 5)
            ++spenti_prima;
        if (massimo_rossi == 5 && rossi_visti == 0) {
            EXPECT_EQ(spenti_visti, 0) << "word " << w;
            if (w & 0x8u)
                ++verdi_dopo_rossi;
            else if (w == 0)
                ++senza_luci_dopo;
        }
        ultimo_rossi = rossi_visti;
        massimo_rossi = std::max(massimo_rossi, rossi_visti);
        ++fotogrammi;
    };
    std::vector<passo_gara> passi = {
        {2, [&](gara& g) {
             for (int i = 0; i < titolatrice::numero_elementi; ++i) {
                 const elemento_titolatrice& e = g.q.hud->elementi[i];
                 if (e.contenuto != 0 && (e.condizione == 50 || e.condizione == 51))
                     elementi.push_back(i);
             }
             EXPECT_EQ(elementi.size(), 10u);   // five lamps, red and off
             g.b.clicca_widget(partita_gui::widget_prossima);
         }},
        {3, [&](gara& g) {
             ASSERT_EQ(g.e().sessione, 1);
             EXPECT_LT(g.mondo().tempo(), 1000);
             valuta_luci(g);
         }},
    };
    // 13 s of the race at 200 ms a frame.
    for (int k = 0; k < 66; ++k)
        passi.push_back({1, [&](gara& g) {
                             g.b.salta(184);
                             valuta_luci(g);
                             if (g.mondo().tempo() > 6000 && g.mondo().tempo() < 6300)
                                 g.b.salva_schermata("luci");
                         }});
    const int esito = b.esegui(alla_gara(passi, clic));
    EXPECT_EQ(esito, 0);
    EXPECT_EQ(massimo_rossi, 5);
    EXPECT_TRUE(ordine) << "the red lamps come on one by one";
    EXPECT_GT(spenti_prima, 0) << "all off before the reds";
    EXPECT_GT(verdi_dopo_rossi, 0) << "green after the five reds";
    EXPECT_GT(senza_luci_dopo, 0) << "nothing once the start is given";
    EXPECT_GT(fotogrammi, 60);
}

// The menu over the running race and driving, at both window sizes, each saved as a screenshot; neither
// leaves a pixel of the sentinel at the probes (the view, the display, the menu's background and boxes).
class PartitaFinestra : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PartitaFinestra, MenuAndDrivingAreDrawnWhole)
{
    const int l = GetParam().first, a = GetParam().second;
    banco b(per_gara(l, a));
    int clic = 0;
    const std::string nome = std::to_string(l) + "x" + std::to_string(a);
    auto nessun_magenta = [&](gara& g, const char* dove) {
        // Rows clear of the horizon, where the view shows its clear colour between the sky and the ground.
        for (int i = 1; i < 8; ++i)
            for (int j : {1, 2, 4, 5}) {
                const int x = i * l / 8, y = j * a / 6;
                EXPECT_NE(g.b.pixel(x, y), magenta) << dove << " at " << x << "," << y;
            }
    };
    const int esito = b.esegui(alla_gara(
        {
            {1, [&](gara& g) { g.b.salta(400); }},   // past the menu's 300 ms slide
            {4, [&](gara& g) {
                 EXPECT_EQ(g.p->stato, partita_gui::stato_menu);
                 EXPECT_GE(g.g.progresso(), 1.0f);
                 g.b.salva_schermata("menu_" + nome);
                 nessun_magenta(g, "menu");
                 // The view box shows the world, not the menu's background.
                 const elemento_gui& w8 = g.g.widget(partita_gui::widget_vista);
                 EXPECT_NE(g.b.pixel_virtuale(w8.x + w8.larghezza / 2, w8.y + w8.altezza / 2), magenta);
                 g.b.clicca_widget(partita_gui::widget_riprendi);
             }},
            {4, [&](gara& g) {
                 EXPECT_EQ(g.p->stato, partita_gui::stato_guida);
                 g.b.salva_schermata("guida_" + nome);
                 nessun_magenta(g, "driving");
                 EXPECT_EQ(contesto_gl.viewport[2], l);
                 EXPECT_EQ(contesto_gl.viewport[3], a);
             }},
        },
        clic));
    EXPECT_EQ(esito, 0);
}

INSTANTIATE_TEST_SUITE_P(Dimensioni, PartitaFinestra,
                         ::testing::Values(std::make_pair(800, 600), std::make_pair(1280, 720)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& i) {
                             return std::to_string(i.param.first) + "x" + std::to_string(i.param.second);
                         });
