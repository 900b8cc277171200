// The sky's keyframe blend, its environment bytes and the lights and fog drawn from it (no GL).
#include "MiscelaCielo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Keyframes at sun heights 0.5, 0.0 and -0.5 (day, dusk, night) and a blended record; each keyframe's
// colours and values all equal 10, 20 and 30, and its map bytes 100, 200 and 40.
struct fotogrammi_prova {
    std::unique_ptr<fotogramma_cielo[]> k{new fotogramma_cielo[4]()};
    fotogrammi_prova()
    {
        const float altezze[3] = {0.5f, 0.0f, -0.5f};
        const float valori[3] = {10.0f, 20.0f, 30.0f};
        const unsigned char byte[3] = {100, 200, 40};
        for (int i = 0; i < 3; ++i) {
            k[i].altezza_sole = altezze[i];
            k[i].livello_mappa = 1.0f;
            for (auto& c : k[i].colori)
                c[0] = c[1] = c[2] = c[3] = valori[i];
            for (float& q : k[i].valori)
                q = valori[i];
            for (unsigned char& b : k[i].mappa)
                b = byte[i];
        }
        k[3] = k[2];
    }
};

}  // namespace

TEST(MiscelaCielo, PairsAndWeightsFollowTheSunHeight)
{
    fotogrammi_prova f;
    struct caso {
        float altezza;
        int inferiore, superiore;
        float peso_inferiore, peso_superiore;
        float valore;   // every blended colour and value
    };
    const caso casi[] = {
        {0.8f, 0, 1, 1.0f, 0.0f, 10.0f},    // above the first keyframe: keyframe 0
        {0.25f, 1, 2, 1.0f, 0.0f, 20.0f},   // r = -0.5 on the last pair: keyframe 1 alone
        {-0.2f, 1, 2, 0.6f, 0.4f, 24.0f},   // 0.6 x 20 + 0.4 x 30
        {-0.7f, 1, 2, 0.0f, 1.0f, 30.0f},   // below the last: keyframe 2
    };
    for (const caso& c : casi) {
        stato_miscela_cielo s;
        coppia_cielo p{};
        ASSERT_TRUE(aggiorna_miscela_cielo(f.k.get(), 3, s, c.altezza, 1.0f, nullptr, &p)) << c.altezza;
        EXPECT_EQ(p.inferiore, c.inferiore) << c.altezza;
        EXPECT_EQ(p.superiore, c.superiore) << c.altezza;
        EXPECT_NEAR(p.peso_inferiore, c.peso_inferiore, 1e-6) << c.altezza;
        EXPECT_NEAR(p.peso_superiore, c.peso_superiore, 1e-6) << c.altezza;
        EXPECT_NEAR(f.k[3].colori[0][0], c.valore, 1e-4) << c.altezza;
        EXPECT_NEAR(f.k[3].colori[8][3], c.valore, 1e-4) << c.altezza;
        EXPECT_NEAR(f.k[3].valori[6], c.valore, 1e-4) << c.altezza;
    }
}

// The light change is measured against the new value; the sun against 0.05.
TEST(MiscelaCielo, BlendsAgainOnlyWhenTheSunOrTheLightMovedEnough)
{
    struct caso {
        float altezza, luce;
        bool di_nuovo;
    };
    const caso casi[] = {
        {0.3f, 0.9f, true},     // a fall of 10 %: 0.1 is not below 0.09
        {0.3f, 1.1f, false},    // a rise of 10 %: 0.1 below 0.11
        {0.3f, 1.12f, true},    // a rise of 12 %: 0.12 not below 0.112
        {0.3f, 1.05f, false},
        {0.34f, 1.0f, false},
        {0.36f, 1.0f, true},
        {0.24f, 1.0f, true},
    };
    for (const caso& c : casi) {
        const stato_miscela_cielo s{0.3f, 1.0f};
        EXPECT_EQ(da_rimiscelare(s, c.altezza, c.luce), c.di_nuovo) << c.altezza << " " << c.luce;
    }
    EXPECT_TRUE(da_rimiscelare(stato_miscela_cielo(), 0.3f, 1.0f));   // the first update always blends

    fotogrammi_prova f;
    stato_miscela_cielo s;
    EXPECT_TRUE(aggiorna_miscela_cielo(f.k.get(), 3, s, -0.2f, 1.0f, nullptr));
    EXPECT_TRUE(aggiorna_miscela_cielo(f.k.get(), 3, s, 0.8f, 1.05f, nullptr));   // the sun moved 1.0
    EXPECT_NEAR(s.altezza, 0.8f, 1e-6);
    EXPECT_NEAR(f.k[3].valori[0], 10.0f, 1e-4);
    EXPECT_FALSE(aggiorna_miscela_cielo(f.k.get(), 3, s, 0.79f, 1.05f, nullptr));
}

TEST(MiscelaCielo, OneKeyframeNeverChanges)
{
    fotogrammi_prova f;
    f.k[1] = f.k[0];   // the blended record of a one-keyframe sky is a copy of keyframe 0
    for (float a : {1.0f, 0.3f, -0.2f, -1.0f}) {
        stato_miscela_cielo s;
        unsigned char mappa[byte_mappa_cielo];
        ASSERT_TRUE(aggiorna_miscela_cielo(f.k.get(), 1, s, a, 1.0f, mappa));
        EXPECT_FLOAT_EQ(f.k[1].colori[4][1], 10.0f) << a;
        EXPECT_FLOAT_EQ(f.k[1].valori[5], 10.0f) << a;
        EXPECT_EQ(mappa[12345], 100) << a;
    }
}

TEST(MiscelaCielo, EnvironmentBytesWorkedOutByHand)
{
    fotogrammi_prova f;
    unsigned char mappa[byte_mappa_cielo];
    const coppia_cielo p{1, 2, 0.6f, 0.4f};
    f.k[1].mappa[7] = 100;
    f.k[2].mappa[7] = 200;
    // sqrt(0.6 x 100^2 + 0.4 x 200^2) = sqrt(22000) = 148.3
    miscela_mappa_cielo(f.k[1], f.k[2], p, 1.0f, mappa);
    EXPECT_EQ(mappa[7], 148);
    // Lower level 2: sqrt(3000 + 16000) = 137.8
    f.k[1].livello_mappa = 2.0f;
    miscela_mappa_cielo(f.k[1], f.k[2], p, 1.0f, mappa);
    EXPECT_EQ(mappa[7], 137);
    // 255 and 255 at light 2: sqrt(2 x 65025) = 360.6, clipped
    f.k[1].livello_mappa = 1.0f;
    f.k[1].mappa[7] = f.k[2].mappa[7] = 255;
    miscela_mappa_cielo(f.k[1], f.k[2], p, 2.0f, mappa);
    EXPECT_EQ(mappa[7], 255);
    // A level of 0 is taken as 1, and a negative light value gives no light.
    f.k[1].livello_mappa = 0.0f;
    f.k[1].mappa[7] = 100;
    f.k[2].mappa[7] = 200;
    miscela_mappa_cielo(f.k[1], f.k[2], p, 1.0f, mappa);
    EXPECT_EQ(mappa[7], 148);
    miscela_mappa_cielo(f.k[1], f.k[2], p, -1.0f, mappa);
    EXPECT_EQ(mappa[7], 0);
}

TEST(MiscelaCielo, EqualSunHeightsAndLevelZeroStayFinite)
{
    fotogrammi_prova f;
    f.k[1].altezza_sole = f.k[2].altezza_sole = 0.0f;
    f.k[1].livello_mappa = f.k[2].livello_mappa = 0.0f;
    stato_miscela_cielo s;
    coppia_cielo p{};
    unsigned char mappa[byte_mappa_cielo];
    ASSERT_TRUE(aggiorna_miscela_cielo(f.k.get(), 3, s, -0.1f, 1.0f, mappa, &p));
    EXPECT_EQ(p.inferiore, 1);
    EXPECT_FLOAT_EQ(p.peso_inferiore, 1.0f);
    EXPECT_FLOAT_EQ(p.peso_superiore, 0.0f);
    EXPECT_TRUE(std::isfinite(f.k[3].colori[2][1]));
    EXPECT_FLOAT_EQ(f.k[3].valori[6], 20.0f);
    EXPECT_EQ(mappa[0], 200);
}

TEST(MiscelaCielo, LightsAndFogOfTheBlendedKeyframe)
{
    fotogrammi_prova f;
    fotogramma_cielo& b = f.k[3];
    const float t0[3] = {1.0f, 0.9f, 0.8f}, t1[3] = {0.2f, 0.3f, 0.5f}, t2[3] = {0.6f, 0.6f, 0.7f},
                t6[3] = {0.25f, 0.36f, 0.49f};
    for (int i = 0; i < 3; ++i) {
        b.colori[0][i] = t0[i];
        b.colori[1][i] = t1[i];
        b.colori[2][i] = t2[i];
        b.colori[6][i] = t6[i];
    }
    b.valori[5] = 0.002f;
    luci_cielo l{};
    calcola_luci_cielo(b, 2.0f, l);
    EXPECT_NEAR(l.cielo_ambiente[2], 0.5f, 1e-6);
    EXPECT_NEAR(l.cielo_diffusa[0], 0.4f, 1e-6);   // t2 - t1
    EXPECT_NEAR(l.sole_diffusa[1], 0.9f, 1e-6);
    // (sqrt(2 x 2 x 0.2) - 2 x 0.2) / 2 = (0.894427 - 0.4) / 2
    EXPECT_NEAR(l.sole_ambiente[0], 0.247214f, 1e-5);
    EXPECT_NEAR(l.nebbia[1], std::sqrt(0.72f), 1e-6);   // sqrt(x t6)
    EXPECT_FLOAT_EQ(l.nebbia[3], 1.0f);
    EXPECT_FLOAT_EQ(l.densita_nebbia, 0.002f);
    calcola_luci_cielo(b, 0.0f, l);
    EXPECT_TRUE(std::isfinite(l.sole_ambiente[0]));
}
