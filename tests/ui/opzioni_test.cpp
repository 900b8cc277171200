// The options screen on the real program: changes on every page that SAVE writes to config/opzioni.config,
// leaving unsaved, the in-race subset of pages, a missing page layout, and the pure steps and labels.
#include "ui/banco_ui.h"
#include "ui/stati.h"

#include "GUI.h"
#include "InputDevice.h"
#include "OpzioniGUI.h"
#include "PartitaGUI.h"
#include "Kr8_CapacitaGL.h"
#include "MondoQUV3d.h"
#include "MondoQUVmodello.h"
#include "QUV3GUI.h"
#include "QUV3base.h"
#include "SchermiReali.h"
#include "SoundDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace banco_ui;

namespace {

// One step of a script: it waits until its condition has held, with the panel's transition over, for a few
// frames, then acts once.
struct passo {
    std::function<bool(quv3_gui&)> pronto;
    std::function<void(banco&, quv3_gui&, gui&)> fai;
    int attesa = 7;   // frames from the previous step's action, its click being over by then
};

// Turns the steps into the function the bench calls once a frame: true lets the run go on, false
// ends it. Position and counter live behind shared pointers because the lambda is const and may be
// copied; the copies then advance the same script.
copione in_sequenza(std::vector<passo> passi, int limite = 3000)
{
    auto prossimo = std::make_shared<size_t>(0);
    auto fermo = std::make_shared<int>(0);
    return [passi, prossimo, fermo, limite](banco& b) {
        quv3_gui* q = interfaccia(b);
        // Before the top-level object exists the script waits through the first ten frames; later
        // its absence ends the run without a failure, so a test needs its own flag to know that
        // its last step ran.
        if (q == nullptr)
            return b.frame() < 10;
        // Checked before the limit: a finished script ends the run quietly, an unfinished one past
        // the limit fails and names its step.
        if (*prossimo >= passi.size())
            return false;
        if (b.frame() > limite) {
            ADD_FAILURE() << "step " << *prossimo << " never came; state " << q->stato;
            return false;
        }
        const passo& p = passi[*prossimo];
        // Counts frames since the last action. With a wait of 7, a step that is not ready holds
        // the count at 3 or less, so once ready it acts in its fourth settled frame (4, 5, 6, 7);
        // one that was ready all along acts in the seventh.
        ++*fermo;
        if (!p.pronto(*q) || q->pannello->progresso() < 1.0f) {
            *fermo = std::min(*fermo, p.attesa - 4);   // ready and settled for a few frames
            return true;
        }
        if (*fermo < p.attesa)
            return true;
        *fermo = 0;
        p.fai(b, *q, *q->pannello);
        ++*prossimo;
        return true;
    };
}

// A step for a state of the whole interface; the state is captured by value, as the step runs long
// after this call.
passo su_stato(int32_t stato, std::function<void(banco&, quv3_gui&, gui&)> fai)
{
    return {[stato](quv3_gui& q) { return q.stato == stato; }, std::move(fai)};
}

// A step for one page of the options. The screen may still be null in the options state, so that
// is tested before its page is read.
passo su_pagina(int32_t pagina, std::function<void(banco&, quv3_gui&, gui&)> fai)
{
    return {[pagina](quv3_gui& q) {
                return q.stato == stato_quv3_opzioni && q.schermo_opzioni != nullptr &&
                       q.schermo_opzioni->pagina == pagina;
            },
            std::move(fai)};
}

// From the intro to the options' main page by OPTIONS on the main menu.
std::vector<passo> alle_opzioni()
{
    return {
        su_stato(stato_quv3_intro, [](banco& b, quv3_gui&, gui&) { b.clicca(40, 30); }),
        su_stato(stato_quv3_menu, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(12); }),
    };
}

// A slider clicked at fraction f of its bar.
void clicca_cursore(banco& b, gui& g, int w, float f)
{
    // For instance x 10, bar start 11, bar length 27 and f 0.5 give 10 + 11 + 13.5 = 34.5, at half
    // the widget's height.
    const elemento_gui& e = g.widget(w);
    b.clicca(e.x + e.inizio_barra + f * e.lunghezza_barra, e.y + e.altezza / 2.0f);
}

// Reads the bytes unchanged, for comparing the file before and after a run. A file that cannot be
// opened gives an empty string.
std::string leggi_file(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Reads the saved file into a record of its own, leaving opzioni_correnti alone. The defaults go
// in first, so a changed value that SAVE left out of the file shows up as a difference.
opzioni dal_file(const banco& b)
{
    opzioni o = opzioni_correnti;
    o.imposta_predefiniti();
    std::FILE* f = std::fopen((b.cartella() / "config/opzioni.config").c_str(), "r");
    EXPECT_NE(f, nullptr);
    if (f) {
        EXPECT_TRUE(o.leggi_opzioni(f));
        std::fclose(f);
    }
    return o;
}

// What a row does on its page: click a widget, click a slider at a fraction of its bar, or press keys.
struct azione {
    int widget;
    // Negative means an ordinary click, so a click at the very start of a bar is 0 and still
    // counts as a slider.
    float frazione = -1.0f;   // a slider's position
    std::vector<SDL_Keycode> tasti = {};
};
azione clic(int w) { return {w}; }
azione cursore(int w, float f) { return {w, f}; }
azione tasti(std::vector<SDL_Keycode> k) { return {-1, -1.0f, std::move(k)}; }

// The value of a field, of the record or of the simulation flags read with it.
using campo = std::function<double(const opzioni&)>;
// The argument is unused: the flags are a global, not a field of the record.
double simulazione(const opzioni&) { return flag_simulazione; }

// One check of the table, made against the options in memory while the page is open and, unless
// nel_file is false, against the file after SAVE. The rows run in order and build on each other,
// as when video 57 sets again the pass that 54 cleared.
struct riga {
    const char* nome;
    int bottone;              // the main page's button that opens the page
    int32_t pagina;           // the page the actions run on
    // Empty to look at one more value during the same visit; such a row must follow one of the
    // same page.
    std::vector<azione> azioni;
    campo valore;
    double atteso;
    bool nel_file = true;     // false: a later row changes the field again
    bool esci_con_escape = false;
    double atteso_file = NAN;  // when the file's two decimals round it: the value read back
};

}  // namespace

TEST(SchermoOpzioni, ChangesOnEveryPageReachTheFileAfterSave)
{
    // The flags are global and outlive the run, so they are put back at the end for the tests
    // after this one.
    const int32_t flag_prima = flag_simulazione;
    // Each expected value worked out from the defaults: volumes 1.0, pass mask 15, reflections and shadows 1,
    // no stereo, detail 0.5,
    // mode 0, bindings 0 = 28 and 4 = 'q' (set below), 16 clients, screen width 0.27 m, slot 0, computer
    // drivers' strength 1.0 and number 32, simulation flags 0.
    const std::vector<riga> righe = {
        {"audio 11 twice and 12 once: 1.0 - 0.05 - 0.05 + 0.05", opzioni_gui::widget_audio, opzioni_gui::pagina_audio,
         {clic(11), clic(11), clic(12)}, [](const opzioni& o) { return o.volume_menu; }, 0.95},
        {"audio: the sound device's menu volume follows at once", opzioni_gui::widget_audio,
         opzioni_gui::pagina_audio, {}, [](const opzioni&) { return dispositivo_audio.volume_suoni_2d; }, 0.95, false},
        {"video 54 clears the reflection pass", opzioni_gui::widget_video, opzioni_gui::pagina_video, {clic(54)},
         [](const opzioni& o) { return o.passate_render & 1; }, 0, false},
        {"video 57 sets the reflection pass", opzioni_gui::widget_video, opzioni_gui::pagina_video, {clic(57)},
         [](const opzioni& o) { return o.passate_render; }, 15},
        {"video 57 with reflections 2", opzioni_gui::widget_video, opzioni_gui::pagina_video, {},
         [](const opzioni& o) { return o.qualita_riflessi; }, 2},
        {"video 44 makes the detail coarser: 0.5 to 1.0", opzioni_gui::widget_video, opzioni_gui::pagina_video,
         {clic(44)}, [](const opzioni& o) { return o.fattore_lod; }, 1.0},
        {"video 65 clears the shadow pass", opzioni_gui::widget_video, opzioni_gui::pagina_video, {clic(65)},
         [](const opzioni& o) { return o.passate_render & 8; }, 0, false},
        {"video 68 sets the shadow pass", opzioni_gui::widget_video, opzioni_gui::pagina_video, {clic(68)},
         [](const opzioni& o) { return o.passate_render & 8; }, 8},
        {"video 68 with shadows 2", opzioni_gui::widget_video, opzioni_gui::pagina_video, {},
         [](const opzioni& o) { return o.qualita_ombre; }, 2},
        // Without quad-buffer stereo before it, side-by-side needs no new display: SAVE still saves.
        {"video 73 side-by-side stereo", opzioni_gui::widget_video, opzioni_gui::pagina_video, {clic(73)},
         [](const opzioni& o) { return o.flag_video & 0x300; }, 0x200},
        {"input 72 keyboard mode", opzioni_gui::widget_input, opzioni_gui::pagina_input, {clic(72)},
         [](const opzioni& o) { return o.modo_controllo; }, 2},
        {"input binding 0 takes 'q'", opzioni_gui::widget_input, opzioni_gui::pagina_input, {clic(10), tasti({SDLK_q})},
         [](const opzioni& o) { return o.tasti[0]; }, 'q'},
        {"input: the binding that held 'q' takes 28", opzioni_gui::widget_input, opzioni_gui::pagina_input, {},
         [](const opzioni& o) { return o.tasti[4]; }, 28},
        {"filters slider 28 at 0.76 of its 20 steps", opzioni_gui::widget_input, opzioni_gui::pagina_filtri,
         {cursore(28, 0.76f)}, [](const opzioni& o) { return o.comandi[1].risposta[2]; }, 0.75},
        {"network 26 raises the clients", opzioni_gui::widget_rete, opzioni_gui::pagina_rete, {clic(26)},
         [](const opzioni& o) { return o.giocatori_max; }, 17},
        // 0.27 m is v = sqrt(0.17 / 9.9) = 0.131, shown at step 26 of 200; +0.0055 is step 27: 9.9 * 0.135^2 + 0.1.
        {"feedback 13 on the square-root scale", opzioni_gui::widget_feedback, opzioni_gui::pagina_feedback,
         {clic(13)}, [](const opzioni& o) { return o.larghezza_schermo_m; }, 0.2804275, true, false, 0.28},
        {"game name typed and left by Escape, without Enter", opzioni_gui::widget_gioco, opzioni_gui::pagina_gioco,
         {clic(11), tasti({SDLK_BACKSPACE, SDLK_BACKSPACE, SDLK_BACKSPACE, SDLK_7, SDLK_x})},
         [](const opzioni& o) { return std::string(o.nome_giocatore) == "PLA7x" ? 1 : 0; }, 1, true, true},
        {"game 18 raises the start slot", opzioni_gui::widget_gioco, opzioni_gui::pagina_gioco, {clic(18)},
         [](const opzioni& o) { return o.posto_partenza; }, 1},
        // 0.51 of 30 steps is step 15: 0.7 + 0.3 * 0.5.
        {"game slider 47 sets the strength", opzioni_gui::widget_gioco, opzioni_gui::pagina_gioco,
         {cursore(47, 0.51f)}, [](const opzioni& o) { return o.forza_ia; }, 0.85},
        {"game 52 lowers the computer drivers", opzioni_gui::widget_gioco, opzioni_gui::pagina_gioco, {clic(52)},
         [](const opzioni& o) { return o.piloti_ia; }, 31},
        {"game 64 sets simulation bit 1", opzioni_gui::widget_gioco, opzioni_gui::pagina_gioco, {clic(64)},
         simulazione, 2},
    };

    banco b(con_interfaccia());
    std::vector<passo> passi = alle_opzioni();
    // Filled by index while the script runs. No row expects -1, so a row that was not reached
    // fails its check.
    std::vector<double> in_memoria(righe.size(), -1.0);
    std::set<int32_t> fotografate;
    passi.push_back(su_pagina(opzioni_gui::pagina_principale, [](banco& b, quv3_gui&, gui&) {
        // Prepares the clash of keys: binding 4 holds 'q', so when binding 0 takes 'q' the two
        // change places and 4 ends with 28.
        opzioni_correnti.tasti[4] = 'q';
        b.salva_schermata("principale");
    }));
    for (size_t i = 0; i < righe.size(); ++i) {
        // The steps keep references into righe, so the table must stay unchanged until the run is
        // over.
        const riga& r = righe[i];
        // A row without actions opens nothing: its page is still on the screen from the row
        // before.
        if (!r.azioni.empty()) {
            passi.push_back(su_pagina(opzioni_gui::pagina_principale,
                                      [&r](banco& b, quv3_gui&, gui&) { b.clicca_widget(r.bottone); }));
            // The filters are reached through the input page, whose widget 1 opens them while the
            // controls are in keyboard mode, which an earlier row has set.
            if (r.pagina == opzioni_gui::pagina_filtri)
                passi.push_back(su_pagina(opzioni_gui::pagina_input,
                                          [](banco& b, quv3_gui&, gui&) { b.clicca_widget(1); }));
            for (const azione& a : r.azioni) {
                if (a.widget >= 0)
                    passi.push_back(su_pagina(r.pagina, [&a, &r, &fotografate](banco& b, quv3_gui&, gui& g) {
                        // A screenshot of each page, as it first shows.
                        if (fotografate.insert(r.pagina).second)
                            b.salva_schermata("pagina_" + std::to_string(r.pagina));
                        if (a.frazione >= 0.0f)
                            clicca_cursore(b, g, a.widget, a.frazione);
                        else
                            b.clicca_widget(a.widget);
                    }));
                for (SDL_Keycode t : a.tasti)
                    passi.push_back(su_pagina(r.pagina, [t](banco& b, quv3_gui&, gui&) { b.premi_tasto(t); }));
            }
        }
        // The row's value in memory once its actions are done, and leaving its page.
        const bool ultima_della_pagina = i + 1 == righe.size() || !righe[i + 1].azioni.empty();
        // The row number and the flag are copied, since both change or end with the loop pass; the
        // table and the results are used by reference.
        passi.push_back(su_pagina(r.pagina, [&, i, ultima_della_pagina](banco& b, quv3_gui&, gui&) {
            in_memoria[i] = righe[i].valore(opzioni_correnti);
            if (!ultima_della_pagina)
                return;
            // Escape goes straight from an open text field to leaving the page: the name typed so
            // far, "PLA" plus "7x", must be kept although Enter was not pressed.
            if (righe[i].esci_con_escape)
                b.premi_tasto(SDLK_ESCAPE);
            else
                b.clicca_widget(0);
        }));
    }
    // Each visit has to come back to the main page, the one to the filters included.
    passi.push_back(su_pagina(opzioni_gui::pagina_principale,
                              [](banco& b, quv3_gui&, gui&) { b.clicca_widget(opzioni_gui::widget_salva); }));
    passi.push_back(su_stato(stato_quv3_menu, [](banco& b, quv3_gui& q, gui&) {
        EXPECT_EQ(q.schermo_opzioni, nullptr);
        b.clicca_widget(0);
    }));
    const int esito = b.esegui(in_sequenza(passi));
    EXPECT_EQ(esito, 0);

    const opzioni letto = dal_file(b);
    for (size_t i = 0; i < righe.size(); ++i) {
        const riga& r = righe[i];
        EXPECT_NEAR(in_memoria[i], r.atteso, 1e-5) << r.nome << " (in memory)";
        // Rows that a later row overrules are checked in memory only: the reflection pass is 0
        // after 54 but set in the file.
        if (r.nel_file) {
            // 0.2804275 is written as 0.28, so that row compares with the rounded value.
            EXPECT_NEAR(r.valore(letto), std::isnan(r.atteso_file) ? r.atteso : r.atteso_file, 1e-5)
                << r.nome << " (read back)";
        }
    }
    EXPECT_STREQ(letto.nome_giocatore, "PLA7x") << "the caret of the field being edited is never saved";
    const std::string l = b.log();
    EXPECT_EQ(l.find("problema con gestione opzioni"), std::string::npos) << l;
    // After the checks, because the simulation row reads the global.
    flag_simulazione = flag_prima;
}

// Runs the options inside a race. The session holds its own options object, so the steps look at
// partita->opzioni and not at schermo_opzioni, which su_pagina reads.
TEST(SchermoOpzioni, FromTheInRaceMenuOnlyAudioInputAndFeedbackOpen)
{
    impostazioni i = con_interfaccia();
    i.larghezza = 400;
    i.altezza = 300;
    banco b(i);
    int32_t t0 = 0;
    bool controllato = false, tornato = false;
    // Makes a condition for one state of the session; partita is tested for null before it is
    // read, as the race state may come first.
    auto in_gara = [](int32_t stato_partita) {
        return [stato_partita](quv3_gui& q) {
            return q.stato == stato_quv3_gara && q.partita != nullptr && q.partita->stato == stato_partita;
        };
    };
    std::vector<passo> passi = {
        su_stato(stato_quv3_intro, [](banco& b, quv3_gui&, gui&) {
            // The software rasteriser is slow: the race's view in its opaque pass only.
            opzioni_correnti.passate_render = 2;
            // With the mask at 2, bits 1 (reflections) and 8 (shadows) are already off. All of
            // this is set in memory at the intro, before the race starts.
            opzioni_correnti.qualita_ombre = 0;
            opzioni_correnti.qualita_riflessi = 0;
            opzioni_correnti.fattore_lod = 2.0f;
            b.clicca(40, 30);
        }),
        su_stato(stato_quv3_menu, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(10); }),
        su_stato(stato_quv3_evento, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(1); }),
        su_stato(stato_quv3_posto, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(1); }),
        {in_gara(partita_gui::stato_menu), [](banco& b, quv3_gui&, gui&) { b.clicca_widget(partita_gui::widget_opzioni); }},
        {[&](quv3_gui& q) {
             return in_gara(partita_gui::stato_opzioni)(q) && q.partita->opzioni != nullptr &&
                    q.partita->opzioni->pagina == opzioni_gui::pagina_principale;
         },
         [&](banco& b, quv3_gui& q, gui& g) {
             EXPECT_EQ(q.partita->opzioni->maschera, 262u);
             for (int w : {opzioni_gui::widget_audio, opzioni_gui::widget_input, opzioni_gui::widget_feedback})
                 EXPECT_TRUE(g.widget(w).abilitato) << w;
             // SAVE and APPLY are off too, so the exit button is what leads back to the race menu.
             for (int w : {opzioni_gui::widget_salva, opzioni_gui::widget_applica, opzioni_gui::widget_video,
                           opzioni_gui::widget_rete, opzioni_gui::widget_gioco})
                 EXPECT_FALSE(g.widget(w).abilitato) << w;
             EXPECT_TRUE(g.widget(opzioni_gui::widget_esci).abilitato);
             b.salva_schermata("in_gara");
             t0 = q.mondo->tempo();
             controllato = true;
             b.clicca_widget(opzioni_gui::widget_esci);
         }},
        {in_gara(partita_gui::stato_menu), [&](banco& b, quv3_gui& q, gui&) {
             EXPECT_EQ(q.partita->opzioni, nullptr);
             EXPECT_GT(q.mondo->tempo(), t0) << "the session runs on";
             tornato = true;
             // Leaving the race asks first: the state stays stato_menu, and the next step answers
             // yes.
             b.clicca_widget(partita_gui::widget_abbandona);
         }},
        {in_gara(partita_gui::stato_menu), [](banco& b, quv3_gui&, gui&) { b.clicca_widget(partita_gui::widget_si); }},
        su_stato(stato_quv3_menu, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(0); }),
    };
    EXPECT_EQ(b.esegui(in_sequenza(passi)), 0);
    // The script also ends quietly if the interface vanishes early, so the flags show that both
    // steps were reached.
    EXPECT_TRUE(controllato);
    EXPECT_TRUE(tornato);
}

// Follows one change of depth through the rebuild of the window. Two scripts work together:
// in_sequenza makes the clicks, and a wrapper around it takes over when the window's number
// changes and looks at the new object's first two frames.
TEST(SchermoOpzioni, ADepthChangeRebuildsTheDisplayAndReopensTheOptionsUnsaved)
{
    banco b(con_interfaccia());
    const std::string file_prima = leggi_file(b.cartella() / "config/opzioni.config");
    // The new window tells the new pass (a new top-level object may reuse the old one's address).
    Uint32 prima_finestra = 0;
    int frame_nuovo = 0;
    colore prima_immagine{}, seconda_immagine{};
    int32_t stato_primo = 0, pagina_secondo = -2, profondita_dopo = 0;
    bool flag_impostato = false;
    std::vector<passo> passi = alle_opzioni();
    passi.push_back(su_pagina(opzioni_gui::pagina_principale,
                              [&](banco& b, quv3_gui& q, gui&) {
                                  prima_finestra = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
                                  b.clicca_widget(opzioni_gui::widget_video);
                              }));
    passi.push_back(su_pagina(opzioni_gui::pagina_video, [](banco& b, quv3_gui& q, gui&) {
        EXPECT_EQ(opzioni_correnti.bit_profondita, 24);
        EXPECT_FALSE(q.schermo_opzioni->display_cambiato());
        b.clicca_widget(20);
    }));
    passi.push_back(su_pagina(opzioni_gui::pagina_video, [&](banco& b, quv3_gui& q, gui& g) {
        EXPECT_EQ(opzioni_correnti.bit_profondita, 16);
        EXPECT_STREQ(g.leggi_testo(21), "16BIT");
        flag_impostato = q.schermo_opzioni->display_cambiato();
        // Leaving the page with a changed display is what starts the rebuild.
        b.clicca_widget(0);
    }));
    // Then the new top-level object after the rebuild, its first frame and the next, seen below.
    passi.push_back({[](quv3_gui&) { return false; }, [](banco&, quv3_gui&, gui&) {}});
    // The last step is never ready, which keeps this script returning true while the window is
    // replaced; without it the run would end before the new one shows.
    auto copione_passi = in_sequenza(passi);
    const int esito = b.esegui([&](banco& b) {
        quv3_gui* q = interfaccia(b);
        // 0 means the old window's number has not been noted yet, since SDL numbers no window 0;
        // without this test the first window would count as new.
        if (q != nullptr && prima_finestra != 0 && SDL_GetWindowID(SDL_GL_GetCurrentWindow()) != prima_finestra) {
            ++frame_nuovo;
            if (frame_nuovo == 1) {
                stato_primo = q->stato;
                prima_immagine = b.pixel_virtuale(1, 1);
                profondita_dopo = opzioni_correnti.bit_profondita;
            } else {
                // By the second frame the options are open again, on their main page and not on
                // the video page that was left.
                pagina_secondo = q->schermo_opzioni ? q->schermo_opzioni->pagina : -2;
                seconda_immagine = b.pixel_virtuale(1, 1);
                b.salva_schermata("dopo_ricostruzione");
                return false;
            }
            return true;
        }
        return copione_passi(b);
    });
    EXPECT_EQ(esito, 0) << b.log();
    EXPECT_TRUE(flag_impostato);
    EXPECT_EQ(stato_primo, stato_quv3_opzioni) << "options first after the rebuild";
    // The new window's own clear is black, and the bench's magenta follows each swap.
    const colore nero{0, 0, 0, 255};
    EXPECT_EQ(prima_immagine, nero) << "the first frame after the state change draws nothing";
    EXPECT_EQ(pagina_secondo, opzioni_gui::pagina_principale);
    // Magenta would mean that the program drew nothing over the bench's clear, black that only the
    // window's own clear is there.
    EXPECT_NE(seconda_immagine, magenta);
    EXPECT_NE(seconda_immagine, nero);
    EXPECT_EQ(profondita_dopo, 16) << "the options in memory survive the rebuild";
    EXPECT_EQ(leggi_file(b.cartella() / "config/opzioni.config"), file_prima) << "nothing was saved";
    const std::string l = b.log();
    const size_t distrutto = l.find("Dist GLcontext");
    ASSERT_NE(distrutto, std::string::npos) << l;
    // Searched from the destruction onwards, so that a creation logged at the start of the run
    // does not count.
    EXPECT_NE(l.find(" Creazione schermo:", distrutto), std::string::npos) << "the window is made again";
}

// Neighbouring values are checked both ways, giving four pairs from the five; the step from 2 down
// ends at 0, which is off.
TEST(PassiOpzioni, MultisamplingStepsThroughPowersOfTwoAndOff)
{
    using namespace passi_opzioni;
    const int su[] = {0, 2, 4, 8, 16};
    for (int i = 0; i + 1 < 5; ++i) {
        EXPECT_EQ(multisample_su(su[i]), su[i + 1]) << su[i];
        EXPECT_EQ(multisample_giu(su[i + 1]), su[i]) << su[i + 1];
    }
}

TEST(PassiOpzioni, TextureLimitRunsFrom256ToTheMaximumThenMax)
{
    using namespace passi_opzioni;
    const int massimo = 2048;
    std::vector<int> salita;
    // -1 is the value for MAX, one step above the largest size, so it ends the climb.
    for (int l = 256; l != -1; l = limite_texture_su(l, massimo))
        salita.push_back(l);
    EXPECT_EQ(salita, (std::vector<int>{256, 512, 1024, 2048}));
    EXPECT_EQ(limite_texture_su(-1, massimo), -1) << "MAX is the top";
    // Down from MAX starts at the maximum and stops at 256.
    std::vector<int> discesa;
    // MAX counts as 2048 on the way down, so the first step gives 1024; at 256 the step gives 256
    // again, which the extra rounds show.
    for (int l = -1, k = 0; k < 6; ++k)
        discesa.push_back(l = limite_texture_giu(l, massimo));
    EXPECT_EQ(discesa, (std::vector<int>{1024, 512, 256, 256, 256, 256}));
    EXPECT_EQ(limite_texture_giu(0, massimo), 1024) << "0 is no limit too";
}

TEST(PassiOpzioni, AnisotropyAndDetailStepsAndLabels)
{
    using namespace passi_opzioni;
    std::vector<float> a = {1.0f};
    while (a.back() < 32.0f && a.size() < 10)
        a.push_back(anisotropia_su(a.back()));
    EXPECT_EQ(a, (std::vector<float>{1, 2, 4, 8, 16, 32}));
    EXPECT_EQ(anisotropia_su(32.0f), 32.0f);
    EXPECT_EQ(anisotropia_giu(2.0f), 1.0f);
    EXPECT_EQ(anisotropia_giu(1.0f), 1.0f);

    // A smaller factor is finer detail. The steps halve or double it, and the two ends give
    // themselves back: 0.25 has nothing finer, 2.0 nothing coarser.
    struct caso {
        float f;
        const char* nome;
        float piu_fine, piu_grossolano;
    } casi[] = {
        {0.25f, "HIGH", 0.25f, 0.5f},
        {0.5f, "MEDIUM", 0.25f, 1.0f},
        {1.0f, "LOW", 0.5f, 2.0f},
        {2.0f, "VERY_LOW", 1.0f, 2.0f},
    };
    for (const caso& c : casi) {
        EXPECT_STREQ(nome_dettaglio(c.f), c.nome) << c.f;
        EXPECT_EQ(dettaglio_piu_fine(c.f), c.piu_fine) << c.f;
        EXPECT_EQ(dettaglio_piu_grossolano(c.f), c.piu_grossolano) << c.f;
    }
    EXPECT_EQ(bit_giu(32), 24);
    EXPECT_EQ(bit_giu(24), 16);
    EXPECT_EQ(bit_su(16), 24);
    EXPECT_EQ(bit_su(24), 32);
}

TEST(PassiOpzioni, ComputerDriverAndKeyLabels)
{
    using namespace passi_opzioni;
    // The levels are tried at their bounds and just below the next: 0.8 is CLUB, 0.89 still CLUB,
    // 0.9 PRO.
    struct forza {
        float f;
        const char* livello;
    } forze[] = {{0.7f, "ROOKIE"}, {0.79f, "ROOKIE"}, {0.8f, "CLUB"}, {0.89f, "CLUB"},
                 {0.9f, "PRO"},    {0.99f, "PRO"},    {1.0f, "ACE"}};
    for (const forza& f : forze)
        EXPECT_STREQ(livello_ia(f.f), f.livello) << f.f;

    // Codes from 256 are joystick buttons, counted from 1: 257 gives 257 - 255 = 2, "B2". Below
    // that, letters, digits and signs such as ( show themselves and the others give C and the
    // number; 39, 91, 96 and 123 lie just outside the ranges that show.
    struct tasto {
        codice_tasto k;
        const char* testo;
    } tasti[] = {
        {'q', "q"}, {'A', "A"}, {'(', "("}, {'Z', "Z"}, {'z', "z"}, {'0', "0"},
        {39, "C39"}, {91, "C91"}, {96, "C96"}, {123, "C123"}, {13, "C13"}, {28, "C28"}, {255, "C255"},
        {256, "B1"}, {257, "B2"}, {264, "B9"},
    };
    for (const tasto& t : tasti) {
        char testo[16];
        etichetta_tasto(t.k, testo, sizeof testo);
        EXPECT_STREQ(testo, t.testo) << t.k;
    }
}

TEST(PassiOpzioni, FeedbackMetresRunOnASquareRootScale)
{
    using namespace passi_opzioni;
    // Metres are 0.1 + 9.9 v squared: v 0.5 gives 0.1 + 2.475 = 2.575, and v 0.1 gives 0.199.
    // Small distances so get more of the bar.
    struct caso {
        float metri, v;
    } casi[] = {{0.1f, 0.0f}, {10.0f, 1.0f}, {2.575f, 0.5f}, {0.199f, 0.1f}};
    for (const caso& c : casi) {
        EXPECT_NEAR(cursore_da_metri(c.metri), c.v, 1e-5) << c.metri;
        EXPECT_NEAR(metri_da_cursore(c.v), c.metri, 1e-5) << c.v;
    }
    // Under 0.1 m the root would be of a negative number; the position is 0 instead, and 0 for NAN
    // as well.
    EXPECT_EQ(cursore_da_metri(0.0f), 0.0f);
    EXPECT_EQ(cursore_da_metri(NAN), 0.0f);
    // The buttons move one step of 200 each way, whatever the float rounding of the step.
    for (int passo : {1, 26, 100, 199}) {
        const float v = static_cast<float>(passo) / 200.0f;
        // Exact equality can hold because a settled position is the same quotient by 200. Step 26
        // is 0.13; adding 0.0055 gives 0.1355, 27.1 steps, which settles on 27.
        EXPECT_EQ(quantizza_cursore(v + radice_su, passi_radice), static_cast<float>(passo + 1) / 200.0f) << passo;
        EXPECT_EQ(quantizza_cursore(v + radice_giu, passi_radice), static_cast<float>(passo - 1) / 200.0f) << passo;
    }
    for (int passo : {1, 10, 19}) {
        const float v = static_cast<float>(passo) / 20.0f;
        EXPECT_EQ(quantizza_cursore(v + lineare_su, passi_lineari), static_cast<float>(passo + 1) / 20.0f) << passo;
        EXPECT_EQ(quantizza_cursore(v + lineare_giu, passi_lineari), static_cast<float>(passo - 1) / 20.0f) << passo;
    }
}

TEST(PassiOpzioni, AStoredForceFilterOfOneStaysFinite)
{
    using namespace passi_opzioni;
    // The values fit 2a / (1 - a): 0.5 gives 2 ms, and 2 / 200 is the position 0.01. At a = 1 the
    // divisor would be 0, so the filter is taken as 0.99: 1.98 / 0.01 = 198.
    EXPECT_NEAR(millisecondi_filtro(0.5f), 2.0f, 1e-5);
    EXPECT_NEAR(cursore_filtro(0.5f), 0.01f, 1e-6);
    for (float a : {1.0f, 2.0f, INFINITY, NAN, -1.0f}) {
        EXPECT_TRUE(std::isfinite(millisecondi_filtro(a))) << a;
        const float v = cursore_filtro(a);
        // Both comparisons are false for NAN, so this refuses it too.
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << a;
    }
    EXPECT_NEAR(millisecondi_filtro(1.0f), 198.0f, 1e-2) << "shown as 0.99";
}

// Walks the video page through frame buffers off, on, two effects, multisampling and off again.
// Where frame buffers are not supported the middle steps return at once, without clicking, and the
// later ones still run.
TEST(SchermoOpzioni, FrameBuffersAndEffectsTakeEffectAtOnce)
{
    banco b(con_interfaccia());
    const std::string file_prima = leggi_file(b.cartella() / "config/opzioni.config");
    bool supportati = false, fatto = false;
    std::string nome1, nome2;
    auto abilitato = [](gui& g, int w) { return g.widget(w).abilitato; };
    std::vector<passo> passi = alle_opzioni();
    passi.push_back(su_pagina(opzioni_gui::pagina_principale,
                              [](banco& b, quv3_gui&, gui&) { b.clicca_widget(opzioni_gui::widget_video); }));
    passi.push_back(su_pagina(opzioni_gui::pagina_video, [&](banco& b, quv3_gui&, gui& g) {
        // Bit 4 of flag_video is the frame buffers' switch, set by widget 33 and cleared by widget
        // 32.
        EXPECT_EQ(opzioni_correnti.flag_video & 4, 0);
        EXPECT_TRUE(g.widget(32).selezionato);
        EXPECT_FALSE(abilitato(g, 36));
        EXPECT_FALSE(abilitato(g, 38));
        EXPECT_FALSE(abilitato(g, 82)) << "multisampling is off";
        EXPECT_TRUE(abilitato(g, 84));
        b.salva_schermata("video");
        b.clicca_widget(33);
    }));
    passi.push_back(su_pagina(opzioni_gui::pagina_video, [&](banco& b, quv3_gui&, gui& g) {
        supportati = fbo_supportati();
        EXPECT_EQ((opzioni_correnti.flag_video & 4) != 0, supportati) << "the bit stays only where supported";
        EXPECT_EQ(fbo_ombre != nullptr, supportati) << "the shadow frame buffer is made at once";
        if (!supportati)
            return;
        EXPECT_TRUE(g.widget(33).selezionato);
        // Widget 37 names the effect between 36, one back, and 38, one on; at no effect there is
        // nothing to go back to.
        EXPECT_STREQ(g.leggi_testo(37), "(NO EFFECT)");
        EXPECT_FALSE(abilitato(g, 36));
        EXPECT_TRUE(abilitato(g, 38));
        b.clicca_widget(38);
    }));
    passi.push_back(su_pagina(opzioni_gui::pagina_video, [&](banco& b, quv3_gui&, gui& g) {
        if (!supportati)
            return;
        EXPECT_EQ(opzioni_correnti.effetto_postprocessing, 1);
        nome1 = g.leggi_testo(37);
        EXPECT_NE(postprocessore_corrente, nullptr);
        EXPECT_TRUE(abilitato(g, 36));
        EXPECT_FALSE(abilitato(g, 84)) << "an effect turns multisampling off";
        b.clicca_widget(38);
    }));
    passi.push_back(su_pagina(opzioni_gui::pagina_video, [&](banco& b, quv3_gui&, gui& g) {
        if (!supportati)
            return;
        EXPECT_EQ(opzioni_correnti.effetto_postprocessing, 2);
        nome2 = g.leggi_testo(37);
        b.clicca_widget(38);
    }));
    passi.push_back(su_pagina(opzioni_gui::pagina_video, [&](banco& b, quv3_gui&, gui& g) {
        if (!supportati)
            return;
        EXPECT_EQ(opzioni_correnti.effetto_postprocessing, 2) << "the demo set has two effects: 38 stops at the last";
        EXPECT_EQ(g.leggi_testo(37), nome2);
        b.clicca_widget(36);
    }));
    passi.push_back(su_pagina(opzioni_gui::pagina_video, [&](banco&, quv3_gui&, gui& g) {
        if (!supportati)
            return;
        EXPECT_EQ(opzioni_correnti.effetto_postprocessing, 1);
        EXPECT_EQ(g.leggi_testo(37), nome1);
        // Set directly, because widget 84 is off while an effect is chosen; the page picks it up
        // on its own by the next step.
        opzioni_correnti.campioni_multisample = 4;
    }));
    passi.push_back(su_pagina(opzioni_gui::pagina_video, [&](banco& b, quv3_gui& q, gui& g) {
        if (supportati) {
            EXPECT_STREQ(g.leggi_testo(83), "4X");
            EXPECT_FALSE(abilitato(g, 36)) << "multisampling turns the effects off";
            EXPECT_FALSE(abilitato(g, 38));
        }
        // Put back to 0 so that the display counts as unchanged and leaving the page needs no
        // rebuild.
        opzioni_correnti.campioni_multisample = 0;
        EXPECT_FALSE(q.schermo_opzioni->display_cambiato());
        b.clicca_widget(32);
    }));
    passi.push_back(su_pagina(opzioni_gui::pagina_video, [&](banco& b, quv3_gui&, gui& g) {
        EXPECT_EQ(opzioni_correnti.flag_video & 4, 0);
        EXPECT_EQ(fbo_ombre, nullptr) << "released at once";
        EXPECT_EQ(postprocessore_corrente, nullptr);
        EXPECT_FALSE(abilitato(g, 38));
        fatto = true;
        b.clicca_widget(0);
    }));
    passi.push_back(su_pagina(opzioni_gui::pagina_principale,
                              [](banco& b, quv3_gui&, gui&) { b.clicca_widget(opzioni_gui::widget_esci); }));
    passi.push_back(su_stato(stato_quv3_menu, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(0); }));
    EXPECT_EQ(b.esegui(in_sequenza(passi)), 0);
    EXPECT_TRUE(fatto);
    EXPECT_TRUE(supportati) << "Mesa offers frame buffers";
    EXPECT_EQ(nome1.rfind("1: ", 0), 0u) << nome1;
    EXPECT_EQ(nome2.rfind("2: ", 0), 0u) << nome2;
    EXPECT_NE(nome1.substr(3), nome2.substr(3));
    for (const std::string& n : {nome1, nome2})
        EXPECT_NE(n.find("demo_"), std::string::npos) << n;
    // Left by BACK: the record keeps the changes, the file does not see them.
    EXPECT_EQ(opzioni_correnti.effetto_postprocessing, 1);
    EXPECT_EQ(leggi_file(b.cartella() / "config/opzioni.config"), file_prima);
}

// The bindings seen here have a button at 10 plus their number or a label at 80 plus their number:
// binding 4 is widgets 14 and 84, binding 30 the label 110.
TEST(SchermoOpzioni, InputWithoutAJoystickAndTheBindingBeingAssigned)
{
    banco b(con_interfaccia());
    std::vector<std::string> lampeggi;
    std::vector<passo> passi = alle_opzioni();
    passi.push_back(su_pagina(opzioni_gui::pagina_principale, [](banco& b, quv3_gui&, gui&) {
        opzioni_correnti.modo_controllo = 1;   // stored, with no joystick to read
        b.clicca_widget(opzioni_gui::widget_input);
    }));
    passi.push_back(su_pagina(opzioni_gui::pagina_input, [](banco& b, quv3_gui&, gui& g) {
        EXPECT_EQ(opzioni_correnti.modo_controllo, 0) << "axis controls fall back to the mouse";
        EXPECT_FALSE(g.widget(71).abilitato);
        EXPECT_TRUE(g.widget(70).selezionato);
        EXPECT_FALSE(g.widget(10).abilitato) << "steering keys in keyboard mode only";
        EXPECT_FALSE(g.widget(11).abilitato);
        EXPECT_TRUE(g.widget(12).abilitato);
        EXPECT_TRUE(g.widget(13).abilitato);
        for (int w : {17, 18, 38})
            EXPECT_FALSE(g.widget(w).abilitato) << w;
        EXPECT_STREQ(g.leggi_testo(80), "C28");
        EXPECT_STREQ(g.leggi_testo(84), "a");
        EXPECT_STREQ(g.leggi_testo(110), "B2");   // binding 30, the joystick's button 257
        b.salva_schermata("input");
        b.clicca_widget(14);   // binding 4
    }));
    // Two frames 256 ms apart: the clock moves 16 ms a frame, the jump the rest.
    for (int k = 0; k < 2; ++k) {
        passi.push_back(su_pagina(opzioni_gui::pagina_input, [&](banco& b, quv3_gui&, gui& g) {
            EXPECT_EQ(opzioni_gui::tasto_in_assegnazione, 4);
            EXPECT_TRUE(g.widget(14).selezionato);
            lampeggi.push_back(g.leggi_testo(84));
            // 240 ms here and 16 ms for the next frame make 256, one change of the label.
            b.salta(256 - banco::ms_per_frame);
        }));
        // The second look must come in the very next frame: the usual wait of 7 would add 6 more
        // frames of 16 ms and spoil the 256.
        passi.back().attesa = k == 0 ? 7 : 1;
    }
    passi.push_back(su_pagina(opzioni_gui::pagina_input, [](banco& b, quv3_gui&, gui&) {
        b.premi_tasto(SDLK_ESCAPE);   // leaves the page: no binding takes Escape
    }));
    passi.push_back(su_pagina(opzioni_gui::pagina_principale, [](banco& b, quv3_gui&, gui&) {
        EXPECT_EQ(opzioni_gui::tasto_in_assegnazione, -1);
        // Leaving gives up the assignment, and the binding keeps its old key.
        EXPECT_EQ(opzioni_correnti.tasti[4], 'a');
        b.clicca_widget(opzioni_gui::widget_esci);
    }));
    passi.push_back(su_stato(stato_quv3_menu, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(0); }));
    EXPECT_EQ(b.esegui(in_sequenza(passi)), 0);
    // Which of the two comes first depends on the clock when the page is reached, so they are
    // sorted; the empty text sorts first.
    std::sort(lampeggi.begin(), lampeggi.end());
    EXPECT_EQ(lampeggi, (std::vector<std::string>{"", "?"})) << "the label blinks every 256 ms";
}

// The missing file makes the load throw; the failure is caught and logged on the way, and the
// program goes on from the main menu instead of ending.
TEST(SchermoOpzioni, AMissingPageLayoutLeavesTheScreenAndSavesNothing)
{
    banco b(con_interfaccia());
    std::filesystem::remove(b.cartella() / "gui/opzioni_rete.gui");   // the run tree's own link
    const std::string file_prima = leggi_file(b.cartella() / "config/opzioni.config");
    bool tornato = false;
    std::vector<passo> passi = alle_opzioni();
    passi.push_back(su_pagina(opzioni_gui::pagina_principale, [](banco& b, quv3_gui&, gui&) {
        // Something to lose: were the options saved on this way out, the file would differ.
        opzioni_correnti.volume_menu = 0.5f;
        b.clicca_widget(opzioni_gui::widget_rete);
    }));
    passi.push_back(su_stato(stato_quv3_menu, [&](banco& b, quv3_gui& q, gui&) {
        EXPECT_EQ(q.schermo_opzioni, nullptr);
        tornato = true;
        b.clicca_widget(0);
    }));
    EXPECT_EQ(b.esegui(in_sequenza(passi)), 0);
    EXPECT_TRUE(tornato);
    EXPECT_EQ(leggi_file(b.cartella() / "config/opzioni.config"), file_prima);
    const std::string l = b.log();
    EXPECT_NE(l.find("attenzione: problema con gestione opzioni"), std::string::npos) << l;
}

namespace {

// Force feedback without hardware: SDL's virtual joysticks have none.
class haptic_finto : public sorgente_haptic {
public:
    // Any pointer that is not null will do as a handle: the methods here ignore the one they get.
    // It points at a member, so there is nothing to free and chiudi stays empty.
    SDL_Haptic* apri(SDL_Joystick*) override { return reinterpret_cast<SDL_Haptic*>(&finto_); }
    int disattiva_autocentraggio(SDL_Haptic*) override { return 0; }
    int crea_effetto(SDL_Haptic*, SDL_HapticEffect*) override { return 1; }
    int avvia_effetto(SDL_Haptic*, int) override { return 0; }
    int aggiorna_effetto(SDL_Haptic*, int, SDL_HapticEffect*) override { return 0; }
    void chiudi(SDL_Haptic*, int) override {}

private:
    int finto_ = 0;
};

// A virtual joystick of four axes for the run, with or without the fake force device.
class joystick_virtuale {
public:
    // Has to be made before the bench, so that the joystick is there when the program looks for
    // it; in that order it is also destroyed after the bench.
    explicit joystick_virtuale(bool forza)
    {
        // Other tests' windows share the display and may hold the focus, which SDL's joysticks follow.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // Counted by SDL, so this keeps the joysticks alive on its own until the matching
        // SDL_QuitSubSystem in the destructor.
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        // Four axes, two buttons, no hat. A negative index means failure, which collegato reports.
        indice_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_WHEEL, 4, 2, 0);
        if (forza)
            input_device::imposta_sorgente_haptic(&haptic_);
    }
    ~joystick_virtuale()
    {
        // First, since the input device was given a pointer to haptic_, which dies with this
        // object.
        input_device::imposta_sorgente_haptic(nullptr);
        // From the last index down, because removing a device shifts the indexes after it.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            if (SDL_JoystickIsVirtual(i))
                SDL_JoystickDetachVirtual(i);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    bool collegato() const { return indice_ >= 0; }
    // Needs the program's input device to have the joystick open, so it is for use inside a run's
    // steps. The program sees the value at its next joystick update.
    static void muovi(int asse, Sint16 valore) { SDL_JoystickSetVirtualAxis(dispositivo_input.joystick[0], asse, valore); }

private:
    int indice_ = -1;
    haptic_finto haptic_;
};

// From the main menu to the calibration page through the input page in joystick mode.
std::vector<passo> alla_calibrazione()
{
    // Builds on the steps to the options page. The input page is used twice: first to switch to
    // axis controls, then, with those on, widget 1 leads to the calibration and not to the
    // filters.
    std::vector<passo> passi = alle_opzioni();
    passi.push_back(su_pagina(opzioni_gui::pagina_principale,
                              [](banco& b, quv3_gui&, gui&) { b.clicca_widget(opzioni_gui::widget_input); }));
    passi.push_back(su_pagina(opzioni_gui::pagina_input, [](banco& b, quv3_gui&, gui& g) {
        EXPECT_TRUE(g.widget(71).abilitato);
        for (int a = 0; a < 4; ++a)
            joystick_virtuale::muovi(a, 0);
        b.clicca_widget(71);
    }));
    passi.push_back(su_pagina(opzioni_gui::pagina_input, [](banco& b, quv3_gui&, gui& g) {
        EXPECT_EQ(opzioni_correnti.modo_controllo, 1);
        EXPECT_TRUE(g.widget(71).selezionato);
        EXPECT_FALSE(g.widget(12).abilitato) << "no throttle key with axis controls";
        // A learned range that entering the calibration must forget.
        for (int k = 0; k < 4; ++k)
            dispositivo_input.imposta_controllo(k, -1000, 1000, 0, k, 1.0f);
        b.clicca_widget(1);
    }));
    return passi;
}

}  // namespace

// One long visit to the calibration page; the steps check what the click or movement before them
// did and make the next. Control 0 goes through axes 0, 2, 3 and 2, the axis count through 2, 3,
// 4, 3 and 2, the force gain through 1, 0 and 1.
TEST(SchermoOpzioni, CalibrationAssignsAndStepsAxesAndSwitchesForceFeedback)
{
    joystick_virtuale joystick(true);
    ASSERT_TRUE(joystick.collegato()) << SDL_GetError();
    banco b(con_interfaccia());
    int32_t minimo = 0, massimo = 0;
    bool finito = false;
    std::vector<passo> passi = alla_calibrazione();
    // Adds a step on the calibration page; the function is copied into it, since the step runs
    // after this one has returned.
    auto calibra = [&](std::function<void(banco&, gui&)> f) {
        passi.push_back(su_pagina(opzioni_gui::pagina_calibra, [f](banco& b, quv3_gui&, gui& g) { f(b, g); }));
    };
    // A reference into the global options, so later steps read the value as it then is.
    const impostazione_asse& c0 = opzioni_correnti.comandi[0].asse;
    calibra([](banco& b, gui& g) {
        // Restarted: the unread controls keep the restart bounds, the two read ones have seen only 0.
        for (int k = 2; k < 4; ++k) {
            // The restart bounds are the wrong way round, minimum above maximum, so the first
            // reading sets both.
            EXPECT_EQ(dispositivo_input.controlli[k].minimo, 0x7F000000) << k;
            EXPECT_EQ(dispositivo_input.controlli[k].massimo, INT32_MIN) << k;
        }
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(dispositivo_input.controlli[k].minimo, 0) << k;
            EXPECT_EQ(dispositivo_input.controlli[k].massimo, 0) << k;
        }
        EXPECT_TRUE(g.widget(23).abilitato);
        EXPECT_FALSE(g.widget(33).abilitato) << "two controls in use";
        EXPECT_FALSE(g.widget(15).abilitato) << "axis 0 has none below";
        EXPECT_STREQ(g.leggi_testo(14), "0");
        b.clicca_widget(13);
    });
    calibra([](banco&, gui&) {
        EXPECT_EQ(opzioni_gui::asse_in_assegnazione, 0);
        joystick_virtuale::muovi(3, 20);   // not more than 20: no assignment
    });
    calibra([](banco&, gui&) {
        EXPECT_EQ(opzioni_gui::asse_in_assegnazione, 0);
        joystick_virtuale::muovi(2, 5000);
    });
    calibra([&](banco& b, gui& g) {
        EXPECT_EQ(opzioni_gui::asse_in_assegnazione, -1);
        EXPECT_EQ(c0.asse, 2);
        EXPECT_EQ(dispositivo_input.controlli[0].asse, 2);
        EXPECT_STREQ(g.leggi_testo(14), "2");
        // 16 goes one axis up and 15 one down, without waiting for a movement.
        b.clicca_widget(16);
    });
    calibra([&](banco& b, gui&) {
        EXPECT_EQ(c0.asse, 3);
        b.clicca_widget(15);
    });
    calibra([&](banco& b, gui&) {
        EXPECT_EQ(c0.asse, 2);
        EXPECT_EQ(c0.invertito, 0);
        // Axis 3 stood at 20, yet the minimum is 5000: a change of axis restarts the range. Both
        // bounds are noted here because inverting must not.
        minimo = dispositivo_input.controlli[0].minimo;
        massimo = dispositivo_input.controlli[0].massimo;
        b.clicca_widget(18);
    });
    calibra([&](banco& b, gui&) {
        EXPECT_EQ(c0.invertito, 1);
        EXPECT_EQ(dispositivo_input.controlli[0].minimo, minimo) << "inverting keeps the range";
        EXPECT_EQ(dispositivo_input.controlli[0].massimo, massimo);
        EXPECT_EQ(minimo, 5000) << "axis 2 has been seen at 5000 only since its assignment";
        // Separates throttle and brake, which takes the count of axes from 2 to 3 and switches on
        // widget 33, the third control's.
        b.clicca_widget(39);
    });
    calibra([](banco& b, gui& g) {
        EXPECT_EQ(opzioni_correnti.numero_assi, 3);
        EXPECT_STREQ(g.leggi_testo(39), "DISABLE_SEPARATE_THROTTLE/BRAKE");
        EXPECT_TRUE(g.widget(33).abilitato);
        b.clicca_widget(49);
    });
    calibra([](banco& b, gui& g) {
        EXPECT_EQ(opzioni_correnti.numero_assi, 4);
        EXPECT_STREQ(g.leggi_testo(49), "DISABLE_CLUTCH_PEDAL");
        b.clicca_widget(49);
    });
    calibra([](banco& b, gui& g) {
        EXPECT_EQ(opzioni_correnti.numero_assi, 3);
        EXPECT_STREQ(g.leggi_testo(49), "ENABLE_CLUTCH_PEDAL");
        b.clicca_widget(39);
    });
    calibra([](banco& b, gui& g) {
        EXPECT_EQ(opzioni_correnti.numero_assi, 2);
        EXPECT_STREQ(g.leggi_testo(39), "ENABLE_SEPARATE_THROTTLE/BRAKE");
        ASSERT_TRUE(dispositivo_input.forza_presente());
        // The switch is the gain itself: at 1 widget 90 is selected, at 0 widget 92 is, and
        // widgets 91 and 93 to 95 can be used in the first case only.
        EXPECT_FLOAT_EQ(opzioni_correnti.guadagno_forza, 1.0f);
        EXPECT_TRUE(g.widget(90).abilitato);
        EXPECT_TRUE(g.widget(90).selezionato);
        EXPECT_FALSE(g.widget(92).selezionato);
        for (int w : {91, 93, 94, 95})
            EXPECT_TRUE(g.widget(w).abilitato) << w;
        EXPECT_STREQ(g.widget(91).testo_laterale, "100%");
        EXPECT_EQ(opzioni_correnti.comandi[0].asse.invertito, 1);
        EXPECT_EQ(std::string(g.widget(17).testo_laterale).rfind("450[", 0), 0u) << g.widget(17).testo_laterale;
        b.salva_schermata("calibrazione");
        b.clicca_widget(92);
    });
    calibra([](banco& b, gui& g) {
        EXPECT_FLOAT_EQ(opzioni_correnti.guadagno_forza, 0.0f);
        EXPECT_TRUE(g.widget(92).selezionato);
        EXPECT_FALSE(g.widget(90).selezionato);
        for (int w : {91, 93, 94, 95})
            EXPECT_FALSE(g.widget(w).abilitato) << w;
        EXPECT_STREQ(g.widget(91).testo_laterale, "OFF");
        b.clicca_widget(90);
    });
    calibra([&](banco& b, gui&) {
        EXPECT_FLOAT_EQ(opzioni_correnti.guadagno_forza, 1.0f);
        finito = true;
        b.clicca_widget(0);
    });
    passi.push_back(su_pagina(opzioni_gui::pagina_principale,
                              [](banco& b, quv3_gui&, gui&) { b.clicca_widget(opzioni_gui::widget_esci); }));
    passi.push_back(su_stato(stato_quv3_menu, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(0); }));
    EXPECT_EQ(b.esegui(in_sequenza(passi)), 0);
    EXPECT_TRUE(finito);
}

// With no force device neither 90 nor 92 is selected, whatever the gain would choose: a third case
// beside on and off.
TEST(SchermoOpzioni, WithoutAForceDeviceTheForceWidgetsAreOff)
{
    joystick_virtuale joystick(false);
    ASSERT_TRUE(joystick.collegato()) << SDL_GetError();
    banco b(con_interfaccia());
    bool visto = false;
    std::vector<passo> passi = alla_calibrazione();
    passi.push_back(su_pagina(opzioni_gui::pagina_calibra, [&](banco& b, quv3_gui&, gui& g) {
        EXPECT_FALSE(dispositivo_input.forza_presente());
        for (int w = 90; w <= 95; ++w)
            EXPECT_FALSE(g.widget(w).abilitato) << w;
        EXPECT_FALSE(g.widget(90).selezionato);
        EXPECT_FALSE(g.widget(92).selezionato);
        visto = true;
        b.premi_tasto(SDLK_ESCAPE);
    }));
    passi.push_back(su_pagina(opzioni_gui::pagina_principale,
                              [](banco& b, quv3_gui&, gui&) { b.clicca_widget(opzioni_gui::widget_esci); }));
    passi.push_back(su_stato(stato_quv3_menu, [](banco& b, quv3_gui&, gui&) { b.clicca_widget(0); }));
    EXPECT_EQ(b.esegui(in_sequenza(passi)), 0);
    EXPECT_TRUE(visto);
}

TEST(SchermoOpzioni, ResolutionButtonsStepTheModeIndexAndAskForARebuild)
{
    // Under Xvfb SDL offers one mode and a windowed run ignores the list: the list is set in memory.
    banco b(con_interfaccia());
    bool fatto = false;
    std::vector<passo> passi = alle_opzioni();
    passi.push_back(su_pagina(opzioni_gui::pagina_principale, [](banco& b, quv3_gui&, gui&) {
        // Set while the main page is up, so the video page finds three modes when it opens.
        const int32_t l[3] = {1280, 1024, 800}, a[3] = {720, 768, 600};
        for (int i = 0; i < 3; ++i) {
            opzioni_correnti.larghezze_modo[i] = l[i];
            opzioni_correnti.altezze_modo[i] = a[i];
        }
        opzioni_correnti.numero_modi = 3;
        opzioni_correnti.modo_corrente = 0;
        b.clicca_widget(opzioni_gui::widget_video);
    }));
    passi.push_back(su_pagina(opzioni_gui::pagina_video, [](banco& b, quv3_gui& q, gui& g) {
        EXPECT_STREQ(g.leggi_testo(13), "1280X720");
        // Widget 12 goes back in the list and 14 forward; at index 0 there is nothing before.
        EXPECT_FALSE(g.widget(12).abilitato);
        EXPECT_TRUE(g.widget(14).abilitato);
        EXPECT_FALSE(q.schermo_opzioni->display_cambiato());
        b.clicca_widget(14);
    }));
    passi.push_back(su_pagina(opzioni_gui::pagina_video, [](banco& b, quv3_gui& q, gui& g) {
        EXPECT_EQ(opzioni_correnti.modo_corrente, 1);
        EXPECT_STREQ(g.leggi_testo(13), "1024X768");
        EXPECT_TRUE(g.widget(12).abilitato);
        EXPECT_TRUE(q.schermo_opzioni->display_cambiato());
        b.clicca_widget(14);
    }));
    passi.push_back(su_pagina(opzioni_gui::pagina_video, [](banco& b, quv3_gui&, gui& g) {
        EXPECT_EQ(opzioni_correnti.modo_corrente, 2);
        EXPECT_STREQ(g.leggi_testo(13), "800X600");
        EXPECT_FALSE(g.widget(14).abilitato) << "the last mode";
        b.clicca_widget(12);
    }));
    passi.push_back(su_pagina(opzioni_gui::pagina_video, [&](banco&, quv3_gui& q, gui& g) {
        EXPECT_EQ(opzioni_correnti.modo_corrente, 1);
        EXPECT_STREQ(g.leggi_testo(13), "1024X768");
        // Index 1 still differs from the 0 the page started with, though the last click went back.
        EXPECT_TRUE(q.schermo_opzioni->display_cambiato());
        fatto = true;   // the run ends here, before the rebuild
    }));
    EXPECT_EQ(b.esegui(in_sequenza(passi)), 0);
    EXPECT_TRUE(fatto);
}
