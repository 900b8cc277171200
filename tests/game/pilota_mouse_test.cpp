// Mouse steering needs the window's width: the GL bench's window of 128 pixels, under the virtual display.
#include "GLcontext.h"
#include "InputDevice.h"
#include "Pilota.h"
#include "VeicoloModello.h"
#include "engine3d/banco_gl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// With control mode 0 the steering target follows the pointer's x across the window, linearly from
// -1 at the left edge to 1 at the right. Each case is a frame of its own: the old frame is closed,
// one motion event is queued, and leggi_comandi_locali turns it into a target that is checked
// without any simulation step.
TEST(PilotaMouse, SteeringFromTheMouseAcrossTheWindow)
{
    namespace fs = std::filesystem;
    ASSERT_TRUE(banco_gl::apri()) << banco_gl::errore();
    ASSERT_EQ(contesto_gl.larghezza_schermo(), banco_gl::larghezza);
    banco_gl::cartella_temporanea cartella;
    const fs::path prima = fs::current_path();
    fs::current_path(cartella.percorso());
    const char* sorgente = std::getenv("QUV_SOURCE_DIR");
    fs::create_directories("veicoli/gt86/modelli");
    fs::create_directories("log");
    fs::copy(fs::path(sorgente ? sorgente : ".") / "content/data/veicoli/gt86/modelli", "veicoli/gt86/modelli",
             fs::copy_options::recursive);
    // The options are global to the process, so they are copied here and put back at the end.
    const opzioni salvate = opzioni_correnti;
    veicolo_modello* v = new veicolo_modello("gt86", "", "", "", "");
    const float par[6] = {1, 1, 0, 0, 1, 0};
    pilota* p = new pilota(0, v, 0, par);
    p->imposta_tipo(pilota_locale, nullptr, nullptr);
    opzioni_correnti.modo_controllo = 0;
    dispositivo_input.avvia();
    struct caso {
        int x;
        float sterzo;  // (x / 128 - 0.5) x 2
    } casi[] = {{64, 0.0f}, {96, 0.5f}, {0, -1.0f}, {128, 1.0f}, {16, -0.75f}};
    // Moves on 20 ms per case: a second read for the same target time would keep the earlier
    // targets.
    int32_t t = 0;
    for (const caso& k : casi) {
        SCOPED_TRACE(k.x);
        contesto_gl.fine_frame();
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = k.x;
        e.motion.y = 10;
        SDL_PushEvent(&e);
        p->leggi_comandi_locali(t + 20, t);
        t += 20;
        EXPECT_FLOAT_EQ(p->obiettivi[controllo_sterzo], k.sterzo);
    }
    dispositivo_input.chiudi_se_attivo();
    rilascia(p);
    rilascia(v);
    opzioni_correnti = salvate;
    // The working directory goes back before cartella is destroyed at the end of the scope.
    fs::current_path(prima);
}
