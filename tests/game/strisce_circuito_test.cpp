// The rubber, tyre-mark and smoke walks as vertex lists, the track-side camera choice and the scene's
// pass rules (no GL).
#include "Circuito3d.h"
#include "StrisceCircuito.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct vertice_prova {
    float alfa, s, x, y, z;
};

// Collects each strip's vertices.
struct strisce_raccolte {
    std::vector<std::vector<vertice_prova>> strisce;
    bool aperta = false;
    void apri()
    {
        EXPECT_FALSE(aperta) << "strip opened twice";
        aperta = true;
        strisce.emplace_back();
    }
    void chiudi()
    {
        EXPECT_TRUE(aperta) << "strip closed twice";
        aperta = false;
    }
    void vertice(float alfa, float s, float, float x, float y, float z)
    {
        EXPECT_TRUE(aperta) << "vertex outside a strip";
        strisce.back().push_back({alfa, s, x, y, z});
    }
    // The strips with vertices, as they would show.
    std::vector<std::vector<vertice_prova>> piene() const
    {
        std::vector<std::vector<vertice_prova>> v;
        for (const auto& s : strisce)
            if (!s.empty())
                v.push_back(s);
        return v;
    }
};

// Visible everywhere at LOD distance 1, except x in [nascosto_da, nascosto_a); records what it tests.
struct visibilita_prova {
    float nascosto_da = 1e30f, nascosto_a = 1e30f;
    float lod = 1.0f;
    std::vector<float> provati;   // x of each point tested
    int operator()(const float* p, float, float, float* l)
    {
        provati.push_back(p[0]);
        if (p[0] >= nascosto_da && p[0] < nascosto_a)
            return 0;
        *l = lod;
        return 2;
    }
};

// A straight mark along x from x0, one point every passo metres, opacities 0.1, 0.2, ... (capped 0.5).
std::vector<segno_pneumatico> segno(int n, float passo = 0.5f, float x0 = 0.0f)
{
    std::vector<segno_pneumatico> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        segno_pneumatico& s = v[static_cast<size_t>(i)];
        s.tempo = 0;
        s.posizione[0] = x0 + passo * static_cast<float>(i);
        s.posizione[1] = 0.05f;
        s.posizione[2] = 0.0f;
        s.opacita = std::fmin(0.5f, 0.1f * static_cast<float>(i + 1));
        s.semi_larghezza[0] = 0.1f;   // along the mark
        s.semi_larghezza[1] = 0.0f;
    }
    return v;
}

// The x of each pair (every second vertex) and its alpha.
std::vector<float> xs(const std::vector<vertice_prova>& s)
{
    std::vector<float> v;
    for (size_t i = 0; i < s.size(); i += 2)
        v.push_back(s[i].x);
    return v;
}
std::vector<float> alfe(const std::vector<vertice_prova>& s)
{
    std::vector<float> v;
    for (size_t i = 0; i < s.size(); i += 2) {
        EXPECT_FLOAT_EQ(s[i].alfa, s[i + 1].alfa);
        v.push_back(s[i].alfa);
    }
    return v;
}

}  // namespace

TEST(SegniPneumatici, PointZeroNeverDrawnEachPointTakesThePreviousOpacity)
{
    auto p = segno(5);
    strisce_raccolte u;
    visibilita_prova v;
    striscia_segni(p.data(), 5, 0, v, u);
    EXPECT_FALSE(u.aperta);
    const auto s = u.piene();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(xs(s[0]), (std::vector<float>{0.5f, 1.0f, 1.5f, 2.0f}));
    // The strip opens transparent at point 1, then point i shows point i - 1's opacity; the last point
    // closes it transparent.
    EXPECT_EQ(alfe(s[0]), (std::vector<float>{0.0f, 0.2f, 0.3f, 0.0f}));
    // The pair straddles the point across the mark: (x - hz, z + hx) and (x + hz, z - hx).
    EXPECT_FLOAT_EQ(s[0][2].z, 0.1f);
    EXPECT_FLOAT_EQ(s[0][3].z, -0.1f);
    EXPECT_FLOAT_EQ(s[0][2].s, 0.0f);
    EXPECT_FLOAT_EQ(s[0][3].s, 1.0f);
}

TEST(SegniPneumatici, AGapOverOneMetreSplitsTheStripWithTransparentEnds)
{
    auto p = segno(3);
    auto q = segno(4, 0.5f, 3.0f);   // 2 m after the last point of p
    p.insert(p.end(), q.begin(), q.end());
    strisce_raccolte u;
    visibilita_prova v;
    striscia_segni(p.data(), static_cast<int>(p.size()), 0, v, u);
    const auto s = u.piene();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(xs(s[0]), (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(alfe(s[0]), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(xs(s[1]), (std::vector<float>{3.0f, 3.5f, 4.0f, 4.5f}));
    EXPECT_EQ(alfe(s[1]), (std::vector<float>{0.0f, 0.1f, 0.2f, 0.0f}));
    // A gap of exactly 1 m is no gap.
    auto r = segno(4, 1.0f);
    strisce_raccolte w;
    striscia_segni(r.data(), 4, 0, v, w);
    EXPECT_EQ(w.piene().size(), 1u);
}

TEST(SegniPneumatici, MarksLaidAfterTheTimeShownAreInvisible)
{
    auto p = segno(6);
    for (int i = 0; i < 6; ++i)
        p[static_cast<size_t>(i)].tempo = 100 * i;
    strisce_raccolte u;
    visibilita_prova v;
    striscia_segni(p.data(), 6, 250, v, u);
    const auto s = u.piene();
    ASSERT_EQ(s.size(), 1u);
    // Points 1 and 2 were laid by 250 ms (point 1 opens transparent); 3 and 4 come later.
    EXPECT_EQ(alfe(s[0]), (std::vector<float>{0.0f, 0.2f, 0.0f, 0.0f, 0.0f}));
}

TEST(SegniPneumatici, VisibilityIsTestedEvery128thPointAtGapsAndAtTheLastPoint)
{
    auto p = segno(300, 0.5f);
    // A gap after point 200.
    for (size_t i = 201; i < p.size(); ++i)
        p[i].posizione[0] += 10.0f;
    strisce_raccolte u;
    visibilita_prova v;
    striscia_segni(p.data(), 300, 0, v, u);
    // The point tested is the next one (the current one at the last point).
    EXPECT_EQ(v.provati, (std::vector<float>{p[1].posizione[0], p[129].posizione[0], p[201].posizione[0],
                                             p[257].posizione[0], p[299].posizione[0]}));

    // Hidden at the test of point 128 (x 64.5): the strip closes with a transparent pair at point 128 and
    // reopens at the next test that sees (point 200's gap), with no pair drawn between.
    visibilita_prova nascosto;
    nascosto.nascosto_da = 64.0f;
    nascosto.nascosto_a = 65.0f;
    strisce_raccolte w;
    striscia_segni(p.data(), 300, 0, nascosto, w);
    const auto s = w.piene();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_FLOAT_EQ(xs(s[0]).back(), p[128].posizione[0]);
    EXPECT_FLOAT_EQ(alfe(s[0]).back(), 0.0f);
    EXPECT_FLOAT_EQ(xs(s[1]).front(), p[201].posizione[0]);
    EXPECT_FLOAT_EQ(alfe(s[1]).front(), 0.0f);

    // Beyond LOD distance 32 nothing shows.
    visibilita_prova lontano;
    lontano.lod = 32.0f;
    strisce_raccolte x;
    striscia_segni(p.data(), 300, 0, lontano, x);
    EXPECT_TRUE(x.piene().empty());
}

TEST(Gommatura, LowLevelsAreSkippedAndEachStripStartsTransparent)
{
    std::vector<punto_gommatura> r(20);
    for (size_t k = 0; k < r.size(); ++k) {
        r[k] = {{static_cast<float>(k), 0, -1.5f}, {static_cast<float>(k), 0, 1.5f}, 0.3f, 0.0f};
    }
    r[1].livello = 0.01f;   // not drawn
    r[3].livello = 0.4f;
    strisce_raccolte u;
    visibilita_prova v;
    strisce_gommatura(r.data(), 20, v, u);
    const auto s = u.piene();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(xs(s[0]), (std::vector<float>{0.0f}));
    EXPECT_EQ(alfe(s[0]), (std::vector<float>{0.0f}));
    ASSERT_EQ(s[1].size(), 36u);
    EXPECT_EQ(alfe(s[1])[0], 0.0f);
    EXPECT_EQ(alfe(s[1])[1], 0.4f);
    EXPECT_EQ(alfe(s[1])[2], 0.3f);
    // Second ground point first, at s = 0; then the first at s = 2.
    EXPECT_FLOAT_EQ(s[1][0].z, 1.5f);
    EXPECT_FLOAT_EQ(s[1][0].s, 0.0f);
    EXPECT_FLOAT_EQ(s[1][1].z, -1.5f);
    EXPECT_FLOAT_EQ(s[1][1].s, 2.0f);
    // Groups of 16 by their first record.
    EXPECT_EQ(v.provati, (std::vector<float>{0.0f, 16.0f}));

    visibilita_prova nascosto;
    nascosto.nascosto_da = 15.0f;
    strisce_raccolte w;
    strisce_gommatura(r.data(), 20, nascosto, w);
    EXPECT_EQ(xs(w.piene().back()).back(), 15.0f);   // records 16 to 19 are hidden
    visibilita_prova lontano;
    lontano.lod = 256.0f;
    strisce_raccolte x;
    strisce_gommatura(r.data(), 20, lontano, x);
    EXPECT_TRUE(x.piene().empty());
}

namespace {

struct sbuffi_raccolti {
    struct sbuffo {
        float normale[3], colore[4], posizione[3];
    };
    std::vector<sbuffo> v;
    void sbuffo(const float* n, const float* c, const float* p)
    {
        v.push_back({{n[0], n[1], n[2]}, {c[0], c[1], c[2], c[3]}, {p[0], p[1], p[2]}});
    }
};

}  // namespace

TEST(Fumo, DrawnFromItsStartToItsEndTimeNotAfter)
{
    std::vector<sbuffo_fumo> s(4);
    s[0] = {1000, 7000, 400, 3, {1, 2, 3}};
    s[1] = {5000, 6000, 5000, 17, {4, 5, 6}};   // kind 17 uses colour entry 1
    float colori[16][4];
    for (auto& c : colori)
        c[0] = c[1] = c[2] = c[3] = 0.6f;
    struct caso {
        int tempo;
        size_t numero;
    };
    for (const caso& c : {caso{999, 0}, caso{1000, 1}, caso{5000, 2}, caso{6000, 2}, caso{6001, 1}, caso{7000, 1},
                          caso{7001, 0}}) {
        sbuffi_raccolti r;
        sbuffi_fumo(s.data(), 2, 0, c.tempo, colori, r);
        EXPECT_EQ(r.v.size(), c.numero) << c.tempo;
    }
    sbuffi_raccolti r;
    sbuffi_fumo(s.data(), 2, 1, 5800, colori, r);
    ASSERT_EQ(r.v.size(), 2u);
    EXPECT_FLOAT_EQ(r.v[0].posizione[0], 4.0f);   // from the ring's write position on
    EXPECT_FLOAT_EQ(r.v[1].normale[1], 3.0f);     // (5800 - 400) / 1800
    EXPECT_FLOAT_EQ(r.v[1].normale[0], 0.1f);
    EXPECT_FLOAT_EQ(r.v[1].colore[3], 0.2f);      // (7000 - 5800) / 6000
    EXPECT_FLOAT_EQ(r.v[1].colore[0], 0.6f);
    EXPECT_FLOAT_EQ(colori[3][3], 0.2f);
    EXPECT_FLOAT_EQ(colori[1][3], 200.0f / 6000.0f);   // (6000 - 5800) / 6000
}

TEST(PuntoTelecamera, TheNextPointOnceAThirdOfTheWayToIt)
{
    const float d[2] = {100.0f, 400.0f};
    EXPECT_EQ(indice_punto_telecamera(d, 2, 150.0f, 1000.0f), 0);
    EXPECT_EQ(indice_punto_telecamera(d, 2, 250.0f, 1000.0f), 1);
    EXPECT_EQ(indice_punto_telecamera(d, 2, 50.0f, 1000.0f), 0);   // d is the last point, distances wrap
    EXPECT_EQ(indice_punto_telecamera(d, 2, 900.0f, 1000.0f), 0);   // 200 m to point 0, 500 m past point 1
    EXPECT_EQ(indice_punto_telecamera(d, 1, 150.0f, 1000.0f), -1);
    EXPECT_EQ(indice_punto_telecamera(d, 0, 150.0f, 1000.0f), -1);
}

TEST(RegolePassata, ShadowAndReflectionSettings)
{
    struct caso {
        maschera_passate p;
        int ombre, riflessi;
        bool bagnata;
        bool niente, solo_riflesso, segni, pioggia;
    };
    const caso casi[] = {
        {PASSATA_RIFLESSO, 2, 0, false, true, false, false, false},
        {PASSATA_RIFLESSO | PASSATA_TRASPARENTE, 2, 0, false, true, false, false, false},
        {PASSATA_RIFLESSO, 2, 1, false, false, true, false, false},
        {PASSATA_RIFLESSO | PASSATA_TRASPARENTE, 2, 1, false, false, false, false, false},
        {PASSATA_RIFLESSO | PASSATA_TRASPARENTE, 2, 2, false, false, false, true, false},
        {PASSATA_OMBRE, 0, 2, false, true, false, false, false},
        {PASSATA_OMBRE, 1, 2, false, false, false, false, false},
        {PASSATA_OPACA | PASSATA_OMBRE, 0, 2, false, false, false, false, false},
        {PASSATA_TRASPARENTE, 0, 0, false, false, false, true, false},
        {PASSATA_TRASPARENTE, 0, 0, true, false, false, true, true},
        {PASSATA_OPACA, 0, 0, true, false, false, false, false},
    };
    for (const caso& c : casi) {
        const regole_passata_scena r = regole_passata(c.p, c.ombre, c.riflessi, c.bagnata);
        EXPECT_EQ(r.niente, c.niente) << c.p << " " << c.ombre << " " << c.riflessi;
        EXPECT_EQ(r.solo_riflesso, c.solo_riflesso) << c.p << " " << c.ombre << " " << c.riflessi;
        EXPECT_EQ(r.segni, c.segni) << c.p << " " << c.ombre << " " << c.riflessi;
        EXPECT_EQ(r.pioggia, c.pioggia) << c.p << " " << c.ombre << " " << c.riflessi;
    }
}
