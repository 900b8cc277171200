// The audio callback allocates nothing: 1000 mixer calls of 512 frames with 16 voices (sampled sources with
// every source effect, one engine noise), the master echo, the filter, the limiter and music.
#include "aiuto_audio.h"
#include "conta_allocazioni.h"
#include "foundation/cartella_temporanea.h"

#include "Rombex.h"

#include <cmath>
#include <fstream>
#include <memory>

TEST(MixerAllocazioni, ThousandCallsWithSixteenVoicesMusicAndEveryEffectAllocateNothing)
{
    cartella_temporanea cartella;
    auto d = nuovo_dispositivo();

    // Fifteen looping sampled sources, 2D and positioned, each with one of the source effects.
    std::vector<float> tono(4410);
    for (size_t i = 0; i < tono.size(); ++i)
        tono[i] = 0.2f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / 44100.0));
    std::vector<std::unique_ptr<sorgente>> sorgenti;
    for (int i = 0; i < numero_voci - 1; ++i) {
        sorgenti.push_back(std::make_unique<sorgente>(tono, i % 2));
        sorgente& s = *sorgenti.back();
        s->ciclico = 1;
        s->frequenza = 22050.0f + 1000.0f * i;
        s->posizione[0] = static_cast<float>(i - 7);
        s->posizione[2] = -3.0f;
        s->velocita[0] = 0.01f;
        switch (i % 5) {
        case 0: s->imposta_ritardo(0.4f, true, 0.05f); break;
        case 1: s->imposta_ritardo(0.4f, false, 0.08f); break;
        case 2: s->imposta_ritardo_doppio(0.5f, 0.02f); break;
        case 3: s->imposta_tremolo(0.5f, 0.2f); break;
        case 4: s->imposta_fluttuazione(0.3f, 0.1f); break;
        }
        d->suona(s.s);
    }

    // The sixteenth voice: an engine noise over a recording of 12 cycles from 1000 to 6000 rpm.
    std::vector<float> registrazione;
    std::ofstream db("motore.config");
    db << "CNFG\n\nCONFIG: GENRUMOREMOTORE\nVERSIONE: 1.0\n\nNUMCICLI: 12\nGIRIPERCICLO: 2\nNUMSEMICICLI: 8\n\n";
    for (int c = 0; c < 12; ++c) {
        const int lunghezza = static_cast<int>(2.0 * 2646000.0 / (1000.0 + 5000.0 * c / 11));
        db << registrazione.size() << " " << lunghezza << " 0\n";
        for (int i = 0; i < lunghezza; ++i)
            registrazione.push_back(0.5f * static_cast<float>(std::sin(2.0 * M_PI * i / lunghezza)));
    }
    db.close();
    suono_buffer* b = new suono_buffer("motore", static_cast<int>(registrazione.size()));
    std::copy(registrazione.begin(), registrazione.end(), b->campioni());
    auto* motore = new rumore_motore(b, "motore.config");
    rilascia(b);
    motore->generatore.imposta_giri(3500.0f);
    d->suona(motore);

    // Master effects: four echo taps, the low-pass filter beside the direct sound; music from the ring.
    for (int presa = 0; presa < 4; ++presa)
        d->imposta_eco(presa, 0.2f, presa % 2 == 0, 0.03f * (presa + 1));
    d->imposta_filtro(0.7f, 0.5f, 3000.0f);
    for (int i = 0; i < dimensione_anello_musica; i += 4) {
        const auto v = static_cast<int16_t>(3000.0 * std::sin(2.0 * M_PI * 220.0 * (i / 4) / 44100.0));
        d->anello_musica[i] = d->anello_musica[i + 2] = static_cast<unsigned char>(static_cast<uint16_t>(v) >> 8);
        d->anello_musica[i + 1] = d->anello_musica[i + 3] = static_cast<unsigned char>(v & 0xFF);
    }
    d->volume_musica_ = 200;
    d->stato_musica = 2;

    d->aggiorna();
    for (int v = 0; v < numero_voci; ++v)
        ASSERT_NE(d->voci[v].load(), nullptr) << v;
    std::vector<int16_t> uscita(512 * 2);
    int massimo = 0;
    {
        conta_allocazioni conta;
        for (int chiamata = 0; chiamata < 1000; ++chiamata) {
            d->mixa(uscita.data(), 512 * 4);
            massimo = std::max(massimo, std::abs(static_cast<int>(uscita[0])));
        }
        EXPECT_EQ(conta.numero(), 0);
    }
    EXPECT_GT(massimo, 1000);  // something was mixed
    for (int v = 0; v < numero_voci; ++v)
        EXPECT_NE(d->voci[v].load(), nullptr) << v;  // every voice played to the end
    d->stato_musica = 0;
    d->ferma_tutto();
    rilascia(motore);
}
