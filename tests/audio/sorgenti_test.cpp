/*
 * Plays constant or ramp sources through a test device and checks what the update computes and
 * what the mixer then reads. The usual path is suona(), which puts a source in the playing list,
 * then aggiorna(), which sets its step, gains and priority and fills the voices, then
 * mixa_frame(), which moves the read positions. The list holds a reference to a source beside the
 * one its creator holds, and several tests depend on which of the two goes last.
 */
#include "aiuto_audio.h"

#include <cmath>

// The expected steps fit a factor 0.7 / (0.7 - approach speed) on frequency / 44100: receding at
// 0.7 gives 0.7 / 1.4 = 0.5, approaching at 0.35 gives 0.7 / 0.35 = 2. At 0.63 the factor would be
// 10; there the source is silenced and keeps its plain step, 22050 / 44100 = 0.5.
TEST(AggiornamentoSuoni, DistanceDopplerAndPanningOfPositionedSources)
{
    struct caso {
        const char* nome;
        float pos[3];
        float vel[3];
        float frequenza, volume;
        float passo, sinistro, destro;
        // Priority is 100 x attenuated volume x RMS, cut to an integer: 3 m away it is 100 x 1/3 x
        // 0.5 = 16.67, so 16. Panning does not change it, and a silenced source gets 0.
        int priorita;
        // For a positioned source the update writes the clamped values back into the source, so 10
        // Hz reads back as 20 and volume 1.5 as 1.
        float frequenza_dopo, volume_dopo;
    };
    // Listener at the origin, heading 0; a source of RMS 0.5 at full volume.
    const caso casi[] = {
        {"at the listener", {0, 0, 0}, {0, 0, 0}, 44100, 1, 1, 0.5f, 0.5f, 50, 44100, 1},
        {"1 m at a right angle", {1, 0, 0}, {0, 0, 0}, 44100, 1, 1, 0.0f, 1.0f, 50, 44100, 1},
        {"1 m at the other side", {-1, 0, 0}, {0, 0, 0}, 44100, 1, 1, 1.0f, 0.0f, 50, 44100, 1},
        {"0.99 m is centred", {0.99f, 0, 0}, {0, 0, 0}, 44100, 1, 1, 0.5f, 0.5f, 50, 44100, 1},
        {"2 m ahead, attenuated", {0, 0, -2}, {0, 0, 0}, 44100, 1, 1, 0.25f, 0.25f, 25, 44100, 1},
        {"behind is centred", {0, 0, 3}, {0, 0, 0}, 44100, 1, 1, 1.0f / 6, 1.0f / 6, 16, 44100, 1},
        // Behind and 1 m to a side, sqrt(5) m away: a = -2.677945 (right) or 2.677945 (left), past the
        // side zone: the near side takes 1 + (pi - |a|) = 1.463648, the far side 0.536352, each x v x 0.5
        // with v = 1 / sqrt(5).
        {"behind on the right", {1, 0, 2}, {0, 0, 0}, 44100, 1, 1, 0.119932f, 0.327282f, 22, 44100, 1},
        {"behind on the left", {-1, 0, 2}, {0, 0, 0}, 44100, 1, 1, 0.327282f, 0.119932f, 22, 44100, 1},
        {"receding at 0.7", {0, 0, -10}, {0, 0, -0.7f}, 44100, 1, 0.5f, 0.05f, 0.05f, 5, 44100, 1},
        {"approaching at 0.35", {0, 0, -10}, {0, 0, 0.35f}, 44100, 1, 2.0f, 0.05f, 0.05f, 5, 44100, 1},
        {"approaching at 0.63 is silent", {0, 0, -1}, {0, 0, 0.63f}, 22050, 1, 0.5f, 0, 0, 0, 22050, 1},
        {"approaching faster is silent", {0, 0, -10}, {0, 0, 0.9f}, 44100, 1, 1, 0, 0, 0, 44100, 1},
        {"10 Hz and volume 1.5 clamped", {0, 0, 0}, {0, 0, 0}, 10, 1.5f, 20.0f / 44100, 0.5f, 0.5f, 50, 20, 1},
    };
    const auto c = costante(100, 0.5f);
    for (const caso& k : casi) {
        auto d = nuovo_dispositivo();
        sorgente s(c, 0);
        for (int i = 0; i < 3; ++i) {
            s->posizione[i] = k.pos[i];
            s->velocita[i] = k.vel[i];
        }
        s->frequenza = k.frequenza;
        s->volume = k.volume;
        d->suona(s.s);
        d->aggiorna();
        EXPECT_NEAR(s->passo, k.passo, 1e-5) << k.nome;
        EXPECT_NEAR(s->guadagno_sinistro, k.sinistro, 1e-5) << k.nome;
        EXPECT_NEAR(s->guadagno_destro, k.destro, 1e-5) << k.nome;
        EXPECT_EQ(s->priorita, k.priorita) << k.nome;
        EXPECT_EQ(s->frequenza, k.frequenza_dopo) << k.nome;
        EXPECT_EQ(s->volume, k.volume_dopo) << k.nome;
    }
}

TEST(AggiornamentoSuoni, NonPositionedSourcesKeepTheirValues)
{
    const auto c = costante(100, 0.5f);
    auto d = nuovo_dispositivo();
    d->volume_suoni_2d = 0.5f;
    sorgente s(c, 1);
    s->frequenza = 10.0f;
    s->volume = 1.5f;
    d->suona(s.s);
    d->aggiorna();
    EXPECT_EQ(s->frequenza, 10.0f);
    EXPECT_EQ(s->volume, 1.5f);
    EXPECT_FLOAT_EQ(s->passo, 10.0f / 44100.0f);
    EXPECT_FLOAT_EQ(s->guadagno_sinistro, 0.5f * 1.5f * 0.5f);
    EXPECT_EQ(s->priorita, static_cast<int>(0.75f * 100.0f * 0.5f));
    // The names the game uses are the same fields.
    d->volume_2d = 0.25f;
    EXPECT_EQ(d->volume_suoni_2d, 0.25f);
    d->volume_3d = 0.75f;
    EXPECT_EQ(d->volume_suoni_3d, 0.75f);
}

TEST(AggiornamentoSuoni, SeventeenEqualSourcesGiveSixteenVoicesAndTheLastWaits)
{
    const auto c = costante(1000, 0.25f);
    auto d = nuovo_dispositivo();
    std::vector<std::unique_ptr<sorgente>> s;
    for (int i = 0; i < 17; ++i) {
        s.push_back(std::make_unique<sorgente>(c, 0));
        d->suona(s.back()->s);
    }
    d->aggiorna();
    for (int k = 0; k < numero_voci; ++k)
        EXPECT_EQ(d->voci[k].load(), s[static_cast<size_t>(k)]->s) << k;
    // With equal priorities the order of play decides who gets a voice. The last source stays in
    // the list without one, so its read position remains 0 while the first advances 300 frames at
    // step 1.
    mixa_frame(*d, 300);
    EXPECT_EQ(s[0]->s->posizione_lettura(), 300.0);
    EXPECT_EQ(s[16]->s->posizione_lettura(), 0.0);
    // The wrappers in s are destroyed before d, being declared after it. Stopping here drops the
    // list's references while the wrappers still hold theirs.
    d->ferma_suoni();
}

TEST(AggiornamentoSuoni, SortIsByDescendingPriorityAndStable)
{
    const auto piano = costante(10, 0.1f);
    const auto medio = costante(10, 0.5f);
    const auto forte = costante(10, 0.9f);
    auto d = nuovo_dispositivo();
    // The sources are played from quiet to loud, so the update has to reorder them. Priority
    // follows RMS, and b and c2 tie on purpose to show that the sort is stable.
    sorgente a(piano, 0), b(medio, 0), c2(medio, 0), e(forte, 0);
    for (suono* s : {a.s, b.s, c2.s, e.s})
        d->suona(s);
    d->aggiorna();
    std::vector<suono*> ordine;
    for (suono* s : d->suoni_attivi)
        ordine.push_back(s);
    EXPECT_EQ(ordine, (std::vector<suono*>{e.s, b.s, c2.s, a.s}));
    // Playing one again moves it to the end; equal priorities then keep the new order.
    d->suona(b.s);
    d->aggiorna();
    ordine.clear();
    for (suono* s : d->suoni_attivi)
        ordine.push_back(s);
    EXPECT_EQ(ordine, (std::vector<suono*>{e.s, c2.s, b.s, a.s}));
    // One reference belongs to the wrapper and one to the list: playing b a second time moved it
    // without adding a third.
    EXPECT_EQ(b.s->riferimenti, 2);
    d->ferma_suoni();
}

TEST(AggiornamentoSuoni, StopAllContinuesAndStopOneRestarts)
{
    const auto c = costante(1000, 0.25f);
    auto d = nuovo_dispositivo();
    sorgente s(c, 0);
    d->suona(s.s);
    d->aggiorna();
    mixa_frame(*d, 100);
    // Stopping everything empties the list and the voices but leaves the read position, so the
    // next play goes on from 100 and 50 more frames give 150.
    d->ferma_suoni();
    EXPECT_TRUE(d->suoni_attivi.vuota());
    EXPECT_EQ(d->voci[0].load(), nullptr);
    EXPECT_EQ(s->posizione_lettura(), 100.0);
    d->suona(s.s);
    d->aggiorna();
    mixa_frame(*d, 50);
    EXPECT_EQ(s->posizione_lettura(), 150.0);
    // Stopping a single source also rewinds it to 0. The list's reference goes too, which leaves
    // the one held by s.
    d->ferma_suono(s.s);
    EXPECT_EQ(s->posizione_lettura(), 0.0);
    EXPECT_EQ(d->voci[0].load(), nullptr);
    EXPECT_EQ(s->riferimenti, 1);
}

TEST(AggiornamentoSuoni, SampledSourceEndsAndLoops)
{
    std::vector<float> c(1000);
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = static_cast<float>(i) / 1000.0f;
    suono_campionato una(c.data(), 1000, 0);
    una.ciclico = 0;
    una.passo = 1.0f;
    // The step is added before the read, so the first value is c[1] and not c[0]. Whole positions
    // need no blending, so the comparison can be exact.
    for (int i = 1; i < 1000; ++i)
        ASSERT_EQ(una.prossimo_campione(), c[static_cast<size_t>(i)]);
    // After 999 reads the position is 999, still inside the data. The next read reaches 1000,
    // returns 0 and marks the end.
    EXPECT_FALSE(una.finito());
    EXPECT_EQ(una.prossimo_campione(), 0.0f);
    EXPECT_TRUE(una.finito());

    suono_campionato giro(c.data(), 1000, 0);
    // A source loops unless ciclico is cleared. Position 999.5 blends the last sample with the
    // first, (0.999 + 0) / 2; one more step gives 1000.5, which wraps to 0.5 and reads (0 + 0.001)
    // / 2.
    giro.passo = 999.5f;
    EXPECT_FLOAT_EQ(giro.prossimo_campione(), (c[999] + c[0]) / 2);
    giro.passo = 1.0f;
    EXPECT_FLOAT_EQ(giro.prossimo_campione(), (c[0] + c[1]) / 2);
    EXPECT_FALSE(giro.finito());
}

TEST(AggiornamentoSuoni, EmptyAndBackwardsSourcesAreSilent)
{
    suono_campionato vuoto(nullptr, 0, 0);
    EXPECT_EQ(vuoto.prossimo_campione(), 0.0f);
    EXPECT_TRUE(vuoto.finito());
    vuoto.passo = 3.0f;
    EXPECT_EQ(vuoto.prossimo_campione(), 0.0f);

    // A non-positioned source is not clamped: a negative frequency walks backwards and reads silence.
    const auto c = costante(10, 0.5f);
    auto d = nuovo_dispositivo();
    sorgente s(c, 2);
    s->frequenza = -44100.0f;
    d->suona(s.s);
    d->aggiorna();
    // The step is -1, so the position is below 0 from the first frame on. Index 38 belongs to
    // frame 19, the last one mixed, as the buffer holds two values per frame.
    auto b = mixa_frame(*d, 20);
    EXPECT_EQ(b[38], 0);
    d->ferma_suoni();
}

TEST(AggiornamentoSuoni, TremoloStartsSilentAndFadesIn)
{
    const auto c = costante(1000, 0.5f);
    auto d = nuovo_dispositivo();
    sorgente s(c, 0);
    s->imposta_tremolo(0.5f, 0.01f);  // phase step 2 / 441: the first wrap after 221 frames
    d->suona(s.s);
    d->aggiorna();
    auto b = mixa_frame(*d, 800);
    for (int f = 0; f < 220; ++f)
        ASSERT_EQ(b[2 * f], 0) << f;
    // Frame 330 lies about halfway through the fade that follows the first wrap. At frame 441 the
    // full output is sample 0.5 x side gain 0.5 = 0.25.
    EXPECT_GT(b[2 * 330], 0);
    EXPECT_EQ(b[2 * 441], atteso(0.25f));  // the gain reached 1 at the end of the first fade
    d->ferma_suoni();
}

TEST(AggiornamentoSuoni, ModulationStepsAreBounded)
{
    const auto c = costante(100, 0.5f);
    sorgente s(c, 0);
    // A period of 0 would make the step infinite and a negative one would make it negative; the
    // setters have to keep the step between 0 and 1.
    s->imposta_tremolo(0.5f, 0.0f);
    EXPECT_LE(s->passo_modulazione, 1.0f);
    s->imposta_fluttuazione(0.5f, -1.0f);
    EXPECT_EQ(s->passo_modulazione, 0.0f);
    s->imposta_fluttuazione(0.5f, 0.0f);
    EXPECT_LE(s->passo_modulazione, 1.0f);
    auto d = nuovo_dispositivo();
    d->suona(s.s);
    d->aggiorna();
    mixa_frame(*d, 512);  // would never return with an infinite step
    d->ferma_suoni();
    // Both effects use the same step field and the last setter wins: setting the second one
    // cleared the tremolo depth of 0.5.
    EXPECT_EQ(s->profondita_tremolo, 0.0f);
    EXPECT_EQ(s->profondita_fluttuazione, 0.5f);
}

TEST(AggiornamentoSuoni, StoppedAndReleasedSourceIsNeverReadAgain)
{
    // Under ASan: each way a source leaves the playing list frees it while the mixer could still hold it.
    const auto c = costante(64, 0.5f);
    for (int modo = 0; modo < 4; ++modo) {
        auto d = nuovo_dispositivo();
        auto* s = new suono_campionato(c.data(), 64, 0);
        auto* altro = new suono_campionato(c.data(), 64, 0);
        d->suona(s);
        d->suona(altro);
        d->aggiorna();
        mixa_frame(*d, 16);
        switch (modo) {
        case 0:
            d->ferma_suono(s);
            rilascia(s);
            break;
        case 1:
            // Here the list holds the last reference, so ferma_suoni() itself frees s. The test's
            // own reference keeps altro alive to be played again.
            rilascia(s);
            d->ferma_suoni();
            d->suona(altro);
            break;
        case 2:
            rilascia(s);
            d->ferma_tutto();
            d->suona(altro);
            break;
        case 3:  // a one-shot that ends: the update removes it, and with it its last reference
            s->ciclico = 0;
            rilascia(s);
            // The position is already 16, so 64 more frames run past the 64 samples and s is
            // finished when the update looks at it.
            mixa_frame(*d, 64);
            d->aggiorna();
            break;
        }
        d->aggiorna();
        auto b = mixa_frame(*d, 32);
        // One source gives 0.5 x 0.5 = 0.25; a larger value would mean that s is still being
        // mixed. After the update altro must have moved up to voice 0.
        EXPECT_EQ(b[2], atteso(0.25f)) << modo;
        EXPECT_EQ(d->voci[0].load(), altro) << modo;
        d->ferma_suoni();
        rilascia(altro);
    }
}
