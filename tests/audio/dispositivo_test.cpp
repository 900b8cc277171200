// The global device opened through SDL's dummy driver: the callback runs the mixer on SDL's audio thread
// while the main thread plays, updates, stops and frees sources.
#include "aiuto_audio.h"
#include "foundation/cartella_temporanea.h"

#include "ScritturaSuoni.h"

#include <SDL.h>

#include <atomic>
#include <cmath>

namespace {

// A looping source that counts the samples the mixer takes from it.
class suono_contato : public suono {
public:
    explicit suono_contato(std::atomic<int>& contatore) : suono(0), contatore_(contatore) {}
    bool finito() override { return false; }
    float livello() override { return 0.5f; }
    void riavvolgi() override {}
    float prossimo_campione() override
    {
        contatore_.fetch_add(1, std::memory_order_relaxed);
        return 0.25f;
    }

private:
    std::atomic<int>& contatore_;
};

bool attendi(const std::atomic<int>& contatore, int oltre, int millisecondi)
{
    for (int t = 0; t < millisecondi; t += 5) {
        if (contatore.load() > oltre)
            return true;
        dispositivo_audio.aggiorna();
        SDL_Delay(5);
    }
    return contatore.load() > oltre;
}

}  // namespace

TEST(DispositivoAudio, OpensRunsTheCallbackAndClosesWithTheDummyDriver)
{
    cartella_temporanea c;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_TRUE(dispositivo_audio.avvia());

    std::atomic<int> contatore{0};
    auto* s = new suono_contato(contatore);
    const std::vector<float> campioni = costante(256, 0.5f);
    auto* breve = new suono_campionato(campioni.data(), 256, 0);
    breve->ciclico = 0;
    dispositivo_audio.suona(s);
    dispositivo_audio.suona(breve);
    rilascia(breve);  // the playing list holds the only reference; the update frees it once it ends
    EXPECT_TRUE(attendi(contatore, 2048, 2000)) << "the callback did not run";

    // Stop and free a source the mixer is reading, while the callback keeps running.
    dispositivo_audio.ferma_suono(s);
    rilascia(s);
    for (int i = 0; i < 5; ++i) {
        auto* altro = new suono_contato(contatore);
        altro->imposta_tremolo(0.5f, 0.01f);
        dispositivo_audio.suona(altro);
        dispositivo_audio.aggiorna();
        const int prima = contatore.load();
        attendi(contatore, prima + 512, 500);
        dispositivo_audio.ferma_suoni();
        rilascia(altro);
    }
    dispositivo_audio.imposta_filtro(1.0f, 0.5f, 3000.0f);
    dispositivo_audio.imposta_eco(0, 0.3f, true, 0.05f);
    dispositivo_audio.imposta_volume_musica(0.5f);

    dispositivo_audio.chiudi_se_attivo();
    EXPECT_TRUE(dispositivo_audio.suoni_attivi.vuota());
    const auto righe = cartella_temporanea::righe_log();
    auto contiene = [&](const std::string& t) {
        for (const auto& r : righe)
            if (r.rfind(t, 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(contiene("Init SoundDevice"));
    EXPECT_TRUE(contiene(" SoundDevice = OK"));
    EXPECT_TRUE(contiene("Dist SoundDevice"));
    EXPECT_TRUE(contiene(" SoundDevice = OFF"));
    for (const auto& r : righe) {
        if (!r.empty()) {
            EXPECT_NE(r.find("- File:RombexEditor/source/SoundDevice.cpp - Linea "), std::string::npos) << r;
        }
    }
    // Closed: the lock is a no-op and the mixer no longer runs.
    const int fermo = contatore.load();
    SDL_Delay(30);
    EXPECT_EQ(contatore.load(), fermo);
    dispositivo_audio.imposta_eco(0, 0.0f, false, 0.0f);
    dispositivo_audio.imposta_filtro(1.0f, 1.0f, 1000.0f);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST(DispositivoAudio, MusicRefillsWhileTheCallbackReadsTheRing)
{
    cartella_temporanea c;
    std::vector<float> tono(2 * 44100 * 2);
    for (size_t i = 0; i < tono.size(); ++i)
        tono[i] = 0.3f * static_cast<float>(std::sin(i * 0.03));
    ASSERT_TRUE(strumenti_audio::scrivi_ogg("musica/prova.ogg", tono));
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_TRUE(dispositivo_audio.avvia());
    ASSERT_TRUE(dispositivo_audio.avvia_musica("musica/prova.ogg", true));
    // The first update fills the second half while the mixer plays the first; wait (bounded) until the
    // mixer has crossed into it and the first half has been filled again.
    bool attraversato = false;
    for (int t = 0; t < 2000 && !attraversato; t += 5) {
        dispositivo_audio.aggiorna();
        attraversato = dispositivo_audio.posizione_riempimento == meta_anello_musica &&
                       dispositivo_audio.posizione_musica.load() >= meta_anello_musica;
        SDL_Delay(5);
    }
    EXPECT_TRUE(attraversato);
    EXPECT_EQ(dispositivo_audio.stato_musica.load(), 3);
    dispositivo_audio.ferma_musica();
    EXPECT_EQ(dispositivo_audio.stato_musica.load(), 0);
    dispositivo_audio.chiudi_se_attivo();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST(DispositivoAudio, PlatformHooksAndMusicVolume)
{
    auto d = nuovo_dispositivo();
    EXPECT_FALSE(d->regolazione_supportata());
    EXPECT_EQ(d->imposta_regolazione(0.3f), 0.3f);
    EXPECT_EQ(d->volume_musica_.load(), 128);
    d->imposta_volume_musica(1.0f);
    EXPECT_EQ(d->volume_musica_.load(), 256);
    d->imposta_volume_musica(0.5f);
    EXPECT_EQ(d->volume_musica_.load(), 128);
    EXPECT_EQ(d->volume_musica(), 0.5f);
    d->imposta_volume_musica(2.0f);  // not clamped
    EXPECT_EQ(d->volume_musica_.load(), 512);
    EXPECT_EQ(d->angoli_altoparlanti[0], 1.0f);
    EXPECT_EQ(d->angoli_altoparlanti[1], -1.0f);
    EXPECT_EQ(d->volume_suoni_2d, 1.0f);
    EXPECT_EQ(d->volume_suoni_3d, 1.0f);
    EXPECT_EQ(d->distanza_riferimento, 1.0f);
    EXPECT_EQ(d->velocita_riferimento, 0.7f);
}

TEST(DispositivoAudio, MusicStartsAndStopsWhileTheCallbackRuns)
{
    // Each start rewrites the ring and each stop closes the decoder or the file while SDL's thread mixes:
    // alternate Ogg and uncompressed pieces, and wait (bounded) each time until the mixer has read some.
    cartella_temporanea c;
    std::vector<float> tono(44100 * 2);
    std::vector<int16_t> aiff(44100 * 2);
    for (size_t i = 0; i < tono.size(); ++i) {
        tono[i] = 0.3f * static_cast<float>(std::sin(i * 0.03));
        aiff[i] = static_cast<int16_t>(9000 * std::sin(i * 0.05));
    }
    ASSERT_TRUE(strumenti_audio::scrivi_ogg("musica/a.ogg", tono));
    ASSERT_TRUE(strumenti_audio::scrivi_aiff("musica/b.aiff", aiff));
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_TRUE(dispositivo_audio.avvia());
    for (int giro = 0; giro < 6; ++giro) {
        SCOPED_TRACE(giro);
        const bool ogg = giro % 2 == 0;
        ASSERT_TRUE(dispositivo_audio.avvia_musica(ogg ? "musica/a.ogg" : "musica/b.aiff", giro % 3 != 0));
        EXPECT_EQ(dispositivo_audio.stato_musica.load(), ogg ? 3 : 2);
        bool letta = false;
        for (int t = 0; t < 2000 && !letta; t += 2) {
            dispositivo_audio.aggiorna();
            letta = dispositivo_audio.posizione_musica.load() > 0;
            SDL_Delay(2);
        }
        EXPECT_TRUE(letta) << "the callback never read the new piece";
        if (giro % 2 == 1) {
            dispositivo_audio.ferma_musica();  // otherwise the next start stops this piece itself
            EXPECT_EQ(dispositivo_audio.stato_musica.load(), 0);
        }
    }
    dispositivo_audio.ferma_musica();
    EXPECT_EQ(dispositivo_audio.stato_musica.load(), 0);
    dispositivo_audio.chiudi_se_attivo();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
