// The demo sounds made by the content generator load and play.
#include "aiuto_audio.h"
#include "foundation/cartella_temporanea.h"

#include "Rombex.h"

#include <cstdlib>
#include <filesystem>

TEST(ContenutoAudio, DemoSoundsLoadAndPlay)
{
    const char* run = std::getenv("QUV_RUN_DIR");
    // The null test comes first, since building a std::string from a null pointer is undefined.
    // The engine recording stands for the whole content: once it exists, another missing file
    // fails the test instead of skipping it.
    if (run == nullptr || !std::filesystem::exists(std::string(run) + "/veicoli/gt86/suoni/motore.aiff"))
        GTEST_SKIP() << "content not built";
    cartella_temporanea c;
    const std::string r = run;
    struct caso {
        const char* percorso;
        int minimo;
    };
    const caso campioni[] = {
        {"/suoni/vento.raw", 22050}, {"/suoni/pioggia.raw", 22050}, {"/suoni/folla.raw", 22050},
        {"/suoni/acqua.raw", 11025}, {"/suoni/sabbia.raw", 11025}, {"/gui/selezione.aiff", 2000},
        {"/gui/focus.aiff", 2000},   {"/gui/finestra.aiff", 2000}, {"/veicoli/gt86/suoni/cambio.snd", 4000},
    };
    for (const caso& k : campioni) {
        suono_buffer* b = carica_campione((r + k.percorso).c_str());
        EXPECT_GE(b->numero_campioni(), k.minimo) << k.percorso;
        // A local source, destroyed at the end of the iteration and so never passed to rilascia.
        // It retains the buffer, which may therefore be released before it.
        suono_campionato s(b, 1);
        EXPECT_GT(s.livello(), 0.01f) << k.percorso;
        rilascia(b);
    }

    suono_buffer* registrazione = carica_campione((r + "/veicoli/gt86/suoni/motore.aiff").c_str());
    auto* motore = new rumore_motore(registrazione, (r + "/veicoli/gt86/suoni/motore_cicli.config").c_str());
    rilascia(registrazione);
    EXPECT_GE(motore->generatore.numero_cicli, 24);
    EXPECT_FLOAT_EQ(motore->generatore.cicli[0].giri, 1000.0f);
    // With the first cycle at 1000 rpm and the last near 6000, the 4000 set below falls inside the
    // recorded range.
    EXPECT_NEAR(motore->generatore.cicli[motore->generatore.numero_cicli - 1].giri, 6000.0f, 1.0f);

    auto d = nuovo_dispositivo();
    motore->generatore.imposta_giri(4000.0f);
    d->suona(motore);
    for (const char* pezzo : {"/musica/QUV3intro.ogg", "/musica/menu.ogg"}) {
        ASSERT_TRUE(d->avvia_musica((r + pezzo).c_str(), true)) << pezzo;
        // 3 is the state of a playing Ogg piece; the second start replaces the first piece without
        // an explicit stop.
        EXPECT_EQ(d->stato_musica.load(), 3);
        d->aggiorna();
        auto u = mixa_frame(*d, 20000);
        int massimo = 0;
        for (int16_t v : u)
            massimo = std::max(massimo, std::abs(static_cast<int>(v)));
        EXPECT_GT(massimo, 1000) << pezzo;
    }
    d->ferma_tutto();
    rilascia(motore);
}
