#include "aiuto_audio.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

TEST(Mixer, GainsOfNonPositionedAndPositionedSources)
{
    struct caso {
        const char* nome;
        int bidimensionale;
        float x, y, z;
        int sinistra, destra;
    };
    // A constant 0.5: a 2D source takes volume x 0.5 on both channels; a positioned one its pan factor
    // x 0.5 (x the distance factor beyond 1 m).
    const caso casi[] = {
        {"2D", 1, 0, 0, 0, atteso(0.25f), atteso(0.25f)},
        {"3D at the listener", 0, 0, 0, 0, atteso(0.25f), atteso(0.25f)},
        {"3D 2 m on the right", 0, 2, 0, 0, 0, atteso(0.25f)},
        {"3D 2 m on the left", 0, -2, 0, 0, atteso(0.25f), 0},
        {"3D 4 m ahead", 0, 0, 0, -4, atteso(0.0625f), atteso(0.0625f)},
    };
    const auto c = costante(64, 0.5f);
    for (const caso& k : casi) {
        auto d = nuovo_dispositivo();
        sorgente s(c, k.bidimensionale);
        s->ciclico = 1;
        s->posizione[0] = k.x;
        s->posizione[1] = k.y;
        s->posizione[2] = k.z;
        d->suona(s.s);
        d->aggiorna();
        auto b = mixa_frame(*d, 8);
        EXPECT_EQ(b[6], k.sinistra) << k.nome;
        EXPECT_EQ(b[7], k.destra) << k.nome;
        d->ferma_suoni();
    }
}

TEST(Mixer, OneShotLosesItsVoiceInTheFrameItEnds)
{
    const std::vector<float> c = {0.1f, 0.2f, 0.3f, 0.4f};
    auto d = nuovo_dispositivo();
    sorgente s(c, 1);
    d->suona(s.s);
    d->aggiorna();
    ASSERT_EQ(d->voci[0].load(), s.s);
    auto b = mixa_frame(*d, 6);
    // The position advances before it is read: samples 1..3, then the end (dropped) frees the slot.
    EXPECT_EQ(b[0], atteso(0.1f));
    EXPECT_EQ(b[2], atteso(0.15f));
    EXPECT_EQ(b[4], atteso(0.2f));
    EXPECT_EQ(b[6], 0);
    EXPECT_EQ(b[10], 0);
    EXPECT_EQ(d->voci[0].load(), nullptr);
    EXPECT_TRUE(s->finito());
    d->aggiorna();  // the finished one-shot leaves the list, rewound
    EXPECT_TRUE(d->suoni_attivi.vuota());
    EXPECT_EQ(s->posizione_lettura(), 0.0);
}

TEST(Mixer, LimiterHalvesTheGainAtOnceAndRecovers)
{
    // 2D sources are not clamped: volume 4 on a constant 1.0 mixes 2.0 on both channels.
    std::vector<float> c = costante(100, 1.0f);
    const auto quieto = costante(5000, 0.1f);
    c.insert(c.end(), quieto.begin(), quieto.end());
    auto d = nuovo_dispositivo();
    d->volume_suoni_2d = 4.0f;
    sorgente s(c, 1);
    d->suona(s.s);
    d->aggiorna();
    auto b = mixa_frame(*d, 1);
    EXPECT_EQ(b[0], 32767);  // 32768 clamped
    EXPECT_EQ(b[1], 32767);
    EXPECT_FLOAT_EQ(d->guadagno_limitatore, 0.5f + 0.5f * 0.0001f);

    b = mixa_frame(*d, 4000);
    // From frame 99 on the mix is 0.2: the gain climbs back by 0.0001 of its distance to 1 per frame.
    double guadagno = 0.5 + 0.5 * 0.0001;
    for (int f = 0; f < 4000; ++f) {
        if (f >= 99) {
            const int v = static_cast<int>(0.2 * guadagno * 32768.0 + 0.5);
            ASSERT_NEAR(b[2 * f], v, 3) << f;
        }
        guadagno += (1.0 - guadagno) * 0.0001;
        if (f < 98)
            guadagno = 0.5 + 0.5 * 0.0001;
    }
    EXPECT_NEAR(d->guadagno_limitatore, guadagno, 1e-3);
    EXPECT_GT(d->guadagno_limitatore, 0.65f);
}

TEST(Mixer, MinusOneIsWrittenAsMinus32767)
{
    auto d = nuovo_dispositivo();
    d->volume_suoni_2d = 4.0f;
    const auto c = costante(16, -1.0f);
    sorgente s(c, 1);
    s->ciclico = 1;
    d->suona(s.s);
    d->aggiorna();
    auto b = mixa_frame(*d, 2);
    EXPECT_EQ(b[0], -32767);
    EXPECT_EQ(b[1], -32767);
}

TEST(Mixer, MusicIsAddedAfterTheLimiterAndOnlyClamped)
{
    struct caso {
        int16_t musica;
        float effetti;  // constant of a 2D source at volume 4 (mixes twice this)
        int volume;
        int uscita;
    };
    const caso casi[] = {
        {32767, 1.0f, 256, 32767},     // limited effects + loud music clip at the clamp
        {-32768, -1.0f, 256, -32768},  // only music can reach -32768
        {-32768, 0.0f, 256, -32768},
        {1000, 0.0f, 128, 500},
        {-1001, 0.0f, 128, -500},      // the division truncates towards zero
        {1000, 0.125f, 256, atteso(0.25f) + 1000},
    };
    for (const caso& k : casi) {
        auto d = nuovo_dispositivo();
        d->volume_suoni_2d = 4.0f;
        const auto c = costante(16, k.effetti);
        sorgente s(c, 1);
        s->ciclico = 1;
        d->suona(s.s);
        d->aggiorna();
        for (int i = 0; i < dimensione_anello_musica; i += 2) {
            d->anello_musica[i] = static_cast<unsigned char>(static_cast<uint16_t>(k.musica) >> 8);
            d->anello_musica[i + 1] = static_cast<unsigned char>(k.musica & 0xFF);
        }
        d->volume_musica_ = k.volume;
        d->stato_musica = 2;
        auto b = mixa_frame(*d, 3);
        EXPECT_EQ(b[4], k.uscita) << k.musica << " " << k.effetti;
        EXPECT_EQ(b[5], k.uscita);
        EXPECT_EQ(d->posizione_musica.load(), 12);
        d->stato_musica = 0;
    }
}

TEST(Mixer, MasterEchoTapComesAtItsDelay)
{
    for (bool ripetuto : {false, true}) {
        // An impulse of 1.0 at the listener: L = R = 0.5 in frame 0, so the echo line holds 1.0 there.
        std::vector<float> c(4, 0.0f);
        c[1] = 1.0f;
        auto d = nuovo_dispositivo();
        d->imposta_eco(0, 0.5f, ripetuto, 100.5f / 44100.0f);
        EXPECT_EQ(d->ritardo_presa[0], 100);
        EXPECT_FLOAT_EQ(d->guadagno_presa[0], 0.25f);
        sorgente s(c, 0);
        s->ciclico = 0;
        d->suona(s.s);
        d->aggiorna();
        auto b = mixa_frame(*d, 301);
        EXPECT_EQ(b[0], atteso(0.5f));
        EXPECT_EQ(b[2 * 99], 0);
        // 0.25 x 1.0 on each channel: as C (direct only) or added to L and R (then fed back as 0.5).
        EXPECT_EQ(b[2 * 100], atteso(0.25f)) << ripetuto;
        EXPECT_EQ(b[2 * 100 + 1], atteso(0.25f));
        EXPECT_EQ(b[2 * 101], 0);
        EXPECT_EQ(b[2 * 200], ripetuto ? atteso(0.125f) : 0) << ripetuto;
        EXPECT_EQ(b[2 * 300], ripetuto ? atteso(0.0625f) : 0) << ripetuto;
    }
}

TEST(Mixer, EchoTapSettingsAreClamped)
{
    auto d = nuovo_dispositivo();
    d->imposta_eco(4, 0.7f, true, 0.1f);
    d->imposta_eco(-1, 0.7f, true, 0.1f);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(d->guadagno_presa[k], 0.0f);
        EXPECT_EQ(d->ritardo_presa[k], 1);
    }
    d->imposta_eco(1, 2.0f, false, 0.0f);
    EXPECT_EQ(d->guadagno_presa[1], 0.5f);
    EXPECT_EQ(d->ritardo_presa[1], 1);
    d->imposta_eco(2, -1.0f, false, 1.0f);
    EXPECT_EQ(d->guadagno_presa[2], 0.0f);
    EXPECT_EQ(d->ritardo_presa[2], 39999);
    // Repeating taps: the sum of their stored gains stays at most 0.5 (feedback exactly 1 at most).
    d->imposta_eco(0, 1.0f, true, 0.01f);
    EXPECT_EQ(d->guadagno_presa[0], 0.5f);
    d->imposta_eco(3, 0.6f, true, 0.02f);
    EXPECT_EQ(d->guadagno_presa[3], 0.0f);
    d->imposta_eco(0, 0.4f, true, 0.01f);
    d->imposta_eco(3, 0.6f, true, 0.02f);
    EXPECT_FLOAT_EQ(d->guadagno_presa[3], 0.3f);
}

TEST(Mixer, RepeatingTapsNeverDiverge)
{
    // Three repeating taps at full gain on a loud looping source: the echo line stays bounded.
    auto d = nuovo_dispositivo();
    for (int k = 0; k < 3; ++k)
        d->imposta_eco(k, 1.0f, true, 0.001f * (k + 1));
    const auto c = costante(64, 0.9f);
    sorgente s(c, 0);
    d->suona(s.s);
    d->aggiorna();
    for (int i = 0; i < 40; ++i)
        mixa_frame(*d, 512);
    for (float e : d->linea_eco)
        ASSERT_TRUE(std::isfinite(e));
}

TEST(Mixer, LowPassPassesDcAndCutsTenKilohertzAtOneKilohertz)
{
    float b[3], a[3];
    calcola_passa_basso(44100.0f, 1000.0f, b, a);
    EXPECT_NEAR((b[0] + b[1] + b[2]) / (1.0f + a[1] + a[2]), 1.0f, 1e-5f);
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_EQ(b[2], b[0]);

    auto misura = [](float frequenza) {
        std::vector<float> c(4410);
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = frequenza == 0.0f ? 0.5f : 0.5f * std::sin(2.0 * M_PI * frequenza * i / 44100.0);
        auto d = nuovo_dispositivo();
        d->imposta_filtro(1.0f, 0.0f, 1000.0f);
        sorgente s(c, 0);
        d->suona(s.s);
        d->aggiorna();
        mixa_frame(*d, 4410);
        auto u = mixa_frame(*d, 4410);
        double somma = 0.0;
        for (size_t f = 0; f < 4410; ++f)
            somma += static_cast<double>(u[2 * f]) * u[2 * f];
        return std::sqrt(somma / 4410);
    };
    const double continua = misura(0.0f);
    EXPECT_NEAR(continua, atteso(0.25f), 2.0);
    const double ingresso = atteso(0.25f) / std::sqrt(2.0);
    EXPECT_LT(misura(10000.0f), 0.05 * ingresso);
}

TEST(Mixer, FilterCutOffOutsideItsRangeStaysStable)
{
    for (float fc : {0.0f, -50.0f, 11025.0f, 22050.0f, 30000.0f, NAN}) {
        auto d = nuovo_dispositivo();
        d->imposta_filtro(1.0f, 0.0f, fc);
        const auto c = costante(64, 0.5f);
        sorgente s(c, 0);
        d->suona(s.s);
        d->aggiorna();
        for (int i = 0; i < 40; ++i)
            mixa_frame(*d, 512);
        auto u = mixa_frame(*d, 512);
        // Clamped to 10 Hz .. 10 kHz: stable, with unit gain at DC up to the float precision of the
        // coefficients (about 1.5% at 10 Hz).
        EXPECT_NEAR(u[1000], atteso(0.25f), 200) << fc;
        EXPECT_EQ(u[1000], u[1002]) << fc;
        EXPECT_TRUE(std::isfinite(d->y1[0]) && std::isfinite(d->y1[1])) << fc;
    }
}

TEST(Mixer, DoubleTapAddsTwiceTheTapAndTheSquaredTapAtTwiceTheDelay)
{
    std::vector<float> c(200, 0.0f);
    c[1] = 1.0f;
    auto d = nuovo_dispositivo();
    sorgente s(c, 0);
    s->ciclico = 0;
    s->imposta_ritardo_doppio(0.5f, 10.5f / 44100.0f);
    ASSERT_EQ(s->ritardo_doppio, 10);
    ASSERT_FLOAT_EQ(s->guadagno_doppio, 0.25f);
    d->suona(s.s);
    d->aggiorna();
    auto b = mixa_frame(*d, 30);
    EXPECT_EQ(b[0], atteso(0.5f));
    EXPECT_EQ(b[2 * 10], atteso(0.5f * 2.0f * 0.25f));
    EXPECT_EQ(b[2 * 20], atteso(0.5f * 0.25f * 0.25f));
    EXPECT_EQ(b[2 * 15], 0);
}

TEST(Mixer, NonFiniteSamplesDoNotPoisonTheState)
{
    std::vector<float> c = costante(64, 0.5f);
    c[1] = NAN;
    auto d = nuovo_dispositivo();
    d->imposta_filtro(1.0f, 0.5f, 2000.0f);
    d->imposta_eco(0, 0.5f, true, 0.0005f);
    sorgente s(c, 0);
    s->imposta_ritardo_doppio(0.5f, 0.0002f);
    d->suona(s.s);
    d->aggiorna();
    auto b = mixa_frame(*d, 4096);
    EXPECT_EQ(b[0], 0);
    EXPECT_NE(b[2 * 4000], 0);
    EXPECT_TRUE(std::isfinite(d->y1[0]));
    EXPECT_TRUE(std::isfinite(d->guadagno_limitatore));
}

TEST(Mixer, ShortLengthsAreHandled)
{
    auto d = nuovo_dispositivo();
    int16_t b[4] = {7, 7, 7, 7};
    d->mixa(b, 1);
    d->mixa(b, 2);
    EXPECT_EQ(b[0], 7);
    d->mixa(b, 4);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[2], 7);
    // Longer than one block of 512 frames.
    auto u = mixa_frame(*d, 1500);
    EXPECT_EQ(u.size(), 3000u);
    EXPECT_EQ(u[2999], 0);
}

TEST(Mixer, SourceEffectsExactSamples)
{
    // A positioned source at the listener (both gains 0.5); the left channel of the frames listed.
    struct caso {
        const char* nome;
        std::vector<float> campioni;  // frame f plays campioni[f + 1]
        std::function<void(suono_campionato&)> imposta;
        std::vector<std::pair<int, float>> attesi;  // frame, mixed value before the integer step
    };
    std::vector<float> impulso(400, 0.0f);
    impulso[1] = 1.0f;
    // The flutter's targets from the law r^2 x depth + (1 - depth), r = draw / 32768, with the source's
    // sequence started at 0 (seed x 1103515245 + 12345, bits 16-30): draws 0 and 21468, so t1 = 0.5 and
    // t2 = 0.655151^2 x 0.5 + 0.5 = 0.714612.
    const float t1 = 0.5f, t2 = 0.714612f;
    const caso casi[] = {
        // Own echo, gain 0.5 (kept, not halved), 100 samples: x + 0.5 x D[i - 100] once ...
        {"own echo once", impulso, [](suono_campionato& s) { s.imposta_ritardo(0.5f, false, 100.5f / 44100.0f); },
         {{0, 0.5f}, {99, 0.0f}, {100, 0.25f}, {101, 0.0f}, {200, 0.0f}}},
        // ... and fed back into the source's line: 0.5, 0.25, 0.125 of the impulse at 100, 200, 300.
        {"own echo repeating", impulso,
         [](suono_campionato& s) { s.imposta_ritardo(0.5f, true, 100.5f / 44100.0f); },
         {{0, 0.5f}, {100, 0.25f}, {200, 0.125f}, {300, 0.0625f}, {301, 0.0f}}},
        // Flutter of depth 0.5, phase step 0.5: the phase wraps at frames 2 and 4, so the gain is
        // 0, 0, t1 / 2, t1, (t1 + t2) / 2 and t2 (w = 0.5 then 1).
        {"flutter law", costante(64, 0.5f),
         [](suono_campionato& s) {
             s.imposta_fluttuazione(0.5f, 1.0f);
             s.passo_modulazione = 0.5f;
             s.seme = 0;
         },
         {{0, 0.0f}, {1, 0.0f}, {2, 0.125f * t1}, {3, 0.25f * t1}, {4, 0.125f * (t1 + t2)}, {5, 0.25f * t2}}},
    };
    for (const caso& k : casi) {
        auto d = nuovo_dispositivo();
        sorgente s(k.campioni, 0);
        s->ciclico = 1;
        k.imposta(*s.s);
        d->suona(s.s);
        d->aggiorna();
        auto b = mixa_frame(*d, 310);
        for (const auto& [frame, valore] : k.attesi)
            EXPECT_NEAR(b[2 * frame], atteso(valore), 1) << k.nome << " frame " << frame;
        d->ferma_suoni();
    }
}

TEST(Mixer, LimiterTestsEachChannelInTurn)
{
    // Sources 2 m to the left and to the right (gain 0.5 on their side only): L and R are half their
    // samples. The left channel is tested first, the right one with the gain the left may have lowered.
    struct caso {
        const char* nome;
        float sinistra, destra;  // the two sources' first samples; the second ones are 0.5
        int primo_sinistro, primo_destro;
        float guadagno;          // after the first frame
        int secondo_destro;      // 0.25 x that gain
    };
    const caso casi[] = {
        {"loud right only", 0.0f, 4.0f, 0, 32767, 0.5f + 0.5f * 0.0001f, 4096},
        {"loud left only", 4.0f, 0.0f, 32767, 0, 0.5f + 0.5f * 0.0001f, 4096},
        // L = 2 halves the gain, then R = 4 x 0.5 halves it again.
        {"both, right louder", 4.0f, 8.0f, 32767, 32767, 0.25f + 0.75f * 0.0001f, 2048},
        {"quiet", 1.0f, 1.0f, atteso(0.5f), atteso(0.5f), 1.0f, 8192},
    };
    for (const caso& k : casi) {
        auto d = nuovo_dispositivo();
        const std::vector<float> a = {0.0f, k.sinistra, 0.5f, 0.5f}, c = {0.0f, k.destra, 0.5f, 0.5f};
        sorgente sx(a, 0), dx(c, 0);
        sx->posizione[0] = -2.0f;
        dx->posizione[0] = 2.0f;
        d->suona(sx.s);
        d->suona(dx.s);
        d->aggiorna();
        auto b = mixa_frame(*d, 2);
        EXPECT_EQ(b[0], k.primo_sinistro) << k.nome;
        EXPECT_EQ(b[1], k.primo_destro) << k.nome;
        EXPECT_NEAR(b[3], k.secondo_destro, 1) << k.nome;
        EXPECT_FLOAT_EQ(d->guadagno_limitatore, k.guadagno + (1.0f - k.guadagno) * 0.0001f) << k.nome;
    }
}
