#include "aiuto_audio.h"
#include "foundation/cartella_temporanea.h"

#include "ScritturaSuoni.h"

#include <cmath>

namespace {

// The byte at offset i of a test piece: a pattern that does not repeat within 400000 bytes.
unsigned char byte_prova(size_t i)
{
    return static_cast<unsigned char>((i * 7 + i / 251) & 0xFF);
}

std::vector<unsigned char> pezzo(size_t n)
{
    std::vector<unsigned char> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = byte_prova(i);
    return b;
}

// Lets the mixer play to the start of the other half of the ring, then runs the update (the refill).
void suona_mezzo_anello(sound_device& d)
{
    const int inizio = d.posizione_musica.load();
    const int obiettivo = (inizio < meta_anello_musica ? meta_anello_musica : 0);
    int frame = ((obiettivo - inizio + dimensione_anello_musica) % dimensione_anello_musica) / 4;
    if (frame > 0)
        mixa_frame(d, frame);
    d.aggiorna();
}

std::vector<float> tono_stereo(double secondi, double frequenza)
{
    const size_t n = static_cast<size_t>(secondi * 44100);
    std::vector<float> s(2 * n);
    for (size_t i = 0; i < n; ++i) {
        const float v = static_cast<float>(0.5 * std::sin(2 * M_PI * frequenza * i / 44100.0));
        s[2 * i] = v;
        s[2 * i + 1] = -v;
    }
    return s;
}

bool contiene(const std::vector<std::string>& righe, const std::string& testo)
{
    for (const auto& r : righe)
        if (r.find(testo) != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST(Musica, LoopingUncompressedPieceRunsOnWithItsFirstByte)
{
    cartella_temporanea c;
    const auto dati = pezzo(400000);
    ASSERT_TRUE(strumenti_audio::scrivi_byte("musica/giro.raw", dati));
    auto d = nuovo_dispositivo();
    ASSERT_TRUE(d->avvia_musica("musica/giro.raw", true));
    EXPECT_EQ(d->stato_musica.load(), 2);
    EXPECT_EQ(std::memcmp(d->anello_musica, dati.data(), meta_anello_musica), 0);
    d->aggiorna();  // fills the second half
    EXPECT_EQ(std::memcmp(d->anello_musica + meta_anello_musica, dati.data() + meta_anello_musica, meta_anello_musica), 0);
    suona_mezzo_anello(*d);  // the first half again: the last 80000 bytes, then the first ones
    EXPECT_EQ(std::memcmp(d->anello_musica, dati.data() + 320000, 80000), 0);
    EXPECT_EQ(std::memcmp(d->anello_musica + 80000, dati.data(), 80000), 0);
    for (int i = 0; i < 6; ++i)
        suona_mezzo_anello(*d);
    EXPECT_EQ(d->stato_musica.load(), 2);
    d->ferma_musica();
    EXPECT_EQ(d->stato_musica.load(), 0);
    EXPECT_EQ(d->file_musica, nullptr);
}

TEST(Musica, ShortLoopingPieceFillsTheWholeHalf)
{
    cartella_temporanea c;
    const auto dati = pezzo(1000);
    std::vector<int16_t> aiff_dati(500);
    for (size_t i = 0; i < 500; ++i)
        aiff_dati[i] = static_cast<int16_t>((dati[2 * i] << 8) | dati[2 * i + 1]);
    ASSERT_TRUE(strumenti_audio::scrivi_aiff("musica/breve.aiff", aiff_dati));
    auto d = nuovo_dispositivo();
    ASSERT_TRUE(d->avvia_musica("musica/breve.aiff", true));
    d->aggiorna();
    for (int k = 0; k < meta_anello_musica; k += 1000)
        ASSERT_EQ(std::memcmp(d->anello_musica + meta_anello_musica + k, dati.data(), std::min(1000, meta_anello_musica - k)), 0) << k;
    EXPECT_EQ(d->stato_musica.load(), 2);
}

TEST(Musica, NonLoopingPieceIsHeardToItsEndThenStops)
{
    cartella_temporanea c;
    // 200000 bytes: the first half, and 40000 bytes of the second.
    std::vector<unsigned char> dati(200000);
    for (size_t i = 0; i < dati.size(); i += 2) {
        dati[i] = 0x10;
        dati[i + 1] = 0x00;  // 4096 on both channels
    }
    ASSERT_TRUE(strumenti_audio::scrivi_byte("musica/fine.raw", dati));
    auto d = nuovo_dispositivo();
    d->imposta_volume_musica(1.0f);
    ASSERT_TRUE(d->avvia_musica("musica/fine.raw", false));
    d->aggiorna();  // the second half: 40000 bytes and silence; the data have ended
    EXPECT_EQ(d->stato_musica.load(), 1);
    EXPECT_EQ(d->file_musica, nullptr);
    auto u = mixa_frame(*d, 40000);  // the first half
    EXPECT_EQ(u[0], 4096);
    d->aggiorna();
    EXPECT_EQ(d->stato_musica.load(), 1);  // still playing the last data
    u = mixa_frame(*d, 40000);
    EXPECT_EQ(u[0], 4096);
    EXPECT_EQ(u[2 * 9999], 4096);
    EXPECT_EQ(u[2 * 10000], 0);
    d->aggiorna();
    EXPECT_EQ(d->stato_musica.load(), 0);
    u = mixa_frame(*d, 10);
    EXPECT_EQ(u[0], 0);
}

TEST(Musica, OggVorbisPlaysAndLoops)
{
    cartella_temporanea c;
    ASSERT_TRUE(strumenti_audio::scrivi_ogg("musica/tono.ogg", tono_stereo(2.0, 440.0)));
    for (bool ciclica : {true, false}) {
        auto d = nuovo_dispositivo();
        ASSERT_TRUE(d->avvia_musica("musica/tono.ogg", ciclica));
        EXPECT_EQ(d->stato_musica.load(), 3);
        auto u = mixa_frame(*d, 4000);
        int massimo = 0;
        for (size_t f = 0; f < 4000; ++f) {
            massimo = std::max(massimo, std::abs(static_cast<int>(u[2 * f])));
            EXPECT_NEAR(u[2 * f], -u[2 * f + 1], 200);  // the right channel is the inverted left
        }
        EXPECT_GT(massimo, 6000);  // 0.5 at volume 128: about 8192
        d->aggiorna();
        // 2 s is 352800 bytes: a little over two halves; six more halves pass its end several times.
        for (int i = 0; i < 6; ++i)
            suona_mezzo_anello(*d);
        if (ciclica)
            EXPECT_EQ(d->stato_musica.load(), 3);
        else
            EXPECT_EQ(d->stato_musica.load(), 0);
        d->ferma_musica();
    }
}

TEST(Musica, FailuresAndFallBacks)
{
    cartella_temporanea c;
    auto d = nuovo_dispositivo();
    // Raw bytes named .ogg play uncompressed.
    ASSERT_TRUE(strumenti_audio::scrivi_byte("musica/finto.ogg", pezzo(5000)));
    EXPECT_TRUE(d->avvia_musica("musica/finto.ogg", false));
    EXPECT_EQ(d->stato_musica.load(), 2);
    // A missing file stops what played, logs its path and fails.
    EXPECT_FALSE(d->avvia_musica("musica/manca.ogg", true));
    EXPECT_EQ(d->stato_musica.load(), 0);
    EXPECT_TRUE(contiene(cartella_temporanea::righe_log(), "musica/manca.ogg"));
    // An Ogg piece shorter than one half cannot start.
    ASSERT_TRUE(strumenti_audio::scrivi_ogg("musica/corto.ogg", tono_stereo(0.5, 440.0)));
    EXPECT_FALSE(d->avvia_musica("musica/corto.ogg", true));
    EXPECT_EQ(d->stato_musica.load(), 0);
    EXPECT_TRUE(contiene(cartella_temporanea::righe_log(), "Exception! Errore lettura file OggVorbis"));
}

TEST(Musica, CorruptOggDataEndTheStartOrThePiece)
{
    cartella_temporanea c;
    ASSERT_TRUE(strumenti_audio::scrivi_ogg("musica/buono.ogg", tono_stereo(3.0, 330.0)));
    std::string dati = cartella_temporanea::leggi("musica/buono.ogg");
    for (size_t inizio : {static_cast<size_t>(6000), dati.size() / 2}) {
        std::string guasto = dati;
        for (size_t i = inizio; i < guasto.size(); ++i)
            guasto[i] = static_cast<char>(byte_prova(i));
        cartella_temporanea::scrivi("musica/guasto.ogg", guasto);
        auto d = nuovo_dispositivo();
        if (d->avvia_musica("musica/guasto.ogg", true)) {
            // Broken further on: the piece plays, then a refill meets the damage and ends it.
            for (int i = 0; i < 8 && d->stato_musica.load() != 0; ++i)
                suona_mezzo_anello(*d);
            EXPECT_EQ(d->stato_musica.load(), 0) << inizio;
        } else {
            EXPECT_EQ(d->stato_musica.load(), 0);
            EXPECT_TRUE(contiene(cartella_temporanea::righe_log(), "Errore lettura file OggVorbis")) << inizio;
        }
    }
}

TEST(Musica, StartingAPieceStopsTheOneThatPlays)
{
    cartella_temporanea c;
    ASSERT_TRUE(strumenti_audio::scrivi_byte("musica/a.raw", std::vector<unsigned char>(300000, 0x11)));
    ASSERT_TRUE(strumenti_audio::scrivi_ogg("musica/b.ogg", tono_stereo(1.5, 220.0)));
    auto d = nuovo_dispositivo();
    ASSERT_TRUE(d->avvia_musica("musica/a.raw", true));
    d->aggiorna();
    mixa_frame(*d, 1234);
    ASSERT_TRUE(d->avvia_musica("musica/b.ogg", false));
    EXPECT_EQ(d->stato_musica.load(), 3);
    EXPECT_EQ(d->posizione_musica.load(), 0);
    EXPECT_EQ(d->file_musica, nullptr);
    EXPECT_NE(d->anello_musica[0], 0x11);
    d->ferma_tutto();
    EXPECT_EQ(d->stato_musica.load(), 0);
}
