// The two model-file formats: the mesh twin of the demo, a banked fixture, and the format's edge rows.
#include <cmath>

#include "aiuto_circuito.h"

namespace {

// Changes nothing but the geometry type, so a difference between this circuit and the default one
// can only come from the format it is written in.
parametri_circuito gemello()
{
    parametri_circuito p;
    p.tipo_geometria = 11;
    return p;
}

}  // namespace

// After the stored fields, both circuits are asked for the position and height at the cell
// centres, so the lookups built from the tables are compared too.
TEST(CircuitoFormati, TheMeshTwinHasTheDemosSegmentTableAndPositions)
{
    // Declared before the circuit holders because C++ destroys locals in reverse order: the
    // circuits are released while the temporary folder still exists.
    cartella_temporanea t;
    info_circuito info;
    // Only the demo fills info. Its cell centres are used for the twin as well, which holds
    // because the two segment tables are expected to match.
    scrivi_circuito_prova("demo", testo_circuito(parametri_circuito{}, &info));
    scrivi_circuito_prova("gemello", testo_circuito(gemello()));
    circuito_tenuto a(carica_circuito("demo"));
    circuito_tenuto b(carica_circuito("gemello"));
    ASSERT_NE(a.c, nullptr);
    ASSERT_NE(b.c, nullptr);
    ASSERT_EQ(a->num_segmenti, b->num_segmenti);
    EXPECT_EQ(a->num_triangoli, b->num_triangoli);
    EXPECT_EQ(a->num_muri, b->num_muri);
    EXPECT_EQ(b->dimensione_griglia(), 32);
    EXPECT_EQ(a->settore1, b->settore1);
    EXPECT_EQ(a->settore2, b->settore2);
    EXPECT_EQ(a->anticipo_griglia, b->anticipo_griglia);
    EXPECT_EQ(a->anticipo_box, b->anticipo_box);
    EXPECT_EQ(a->numero_box(), b->numero_box());
    EXPECT_FLOAT_EQ(a->lunghezza_totale, b->lunghezza_totale);
    for (int i = 0; i < a->num_segmenti; ++i) {
        const segmento_circuito& x = a->segmenti[i];
        const segmento_circuito& y = b->segmenti[i];
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(x.centro[k], y.centro[k]) << i;
            EXPECT_FLOAT_EQ(x.punto_corsia[k], y.punto_corsia[k]) << i;
            EXPECT_FLOAT_EQ(x.punto_box[k], y.punto_box[k]) << i;
        }
        EXPECT_FLOAT_EQ(x.angolo, y.angolo) << i;
        EXPECT_FLOAT_EQ(x.raggio, y.raggio) << i;
        EXPECT_FLOAT_EQ(x.limite_basso, y.limite_basso) << i;
        EXPECT_FLOAT_EQ(x.limite_alto, y.limite_alto) << i;
        EXPECT_FLOAT_EQ(x.muro_basso, y.muro_basso) << i;
        EXPECT_FLOAT_EQ(x.muro_alto, y.muro_alto) << i;
        EXPECT_FLOAT_EQ(x.lunghezza, y.lunghezza) << i;
        EXPECT_FLOAT_EQ(x.linea_corsia, y.linea_corsia) << i;
    }
    triangolo_terreno_dy* sa = nullptr;
    triangolo_terreno_dy* sb = nullptr;
    for (int i = 0; i < a->num_segmenti; ++i)
        for (int j = 0; j < info.celle; ++j) {
            // Three floats per cell, ordered by segment and then by cell. With 9 cells, segment 2
            // and cell 1 start at 3 * (2 * 9 + 1) = 57.
            const float* p = &info.centroidi[3 * (i * info.celle + j)];
            const codice_posizione c = static_cast<codice_posizione>(i);
            // The codes are compared before the heights, and the ASSERT stops at the first
            // mismatch instead of reporting one per cell. Each circuit has its own triangle
            // pointer, carried from one query to the next.
            ASSERT_EQ(a->localizza(p, c, &sa), b->localizza(p, c, &sb)) << i << " " << j;
            ASSERT_NEAR(a->calcola_altezza(p), b->calcola_altezza(p), 1e-5) << i << " " << j;
        }
}

TEST(CircuitoFormati, TheTwinsFlagsAndPitData)
{
    cartella_temporanea t;
    scrivi_circuito_prova("gemello", testo_circuito(gemello()));
    circuito_tenuto b(carica_circuito("gemello"));
    ASSERT_NE(b.c, nullptr);
    int spinta = 0;
    for (int i = 0; i < b->num_segmenti; ++i) {
        const uint32_t f = b->segmenti[i].flag;
        const bool corsia = i >= 300 && i <= 395, area = i >= 320 && i <= 389;
        EXPECT_EQ((f & flag_segmento_corsia_box) != 0, corsia) << i;
        EXPECT_EQ((f & flag_segmento_area_box) != 0, area) << i;
        // Written on every pit-lane segment, so the box area starts at the pit entry.
        EXPECT_EQ((f & flag_segmento_box_presente) != 0, corsia) << i;
        spinta += (f & flag_segmento_spinta_aero) != 0;
    }
    EXPECT_GT(spinta, 50);
    EXPECT_FLOAT_EQ(b->distanza_area_box, b->segmenti[300].distanza_inizio);
    EXPECT_FLOAT_EQ(b->distanza_ingresso_box, b->segmenti[300].distanza_inizio);
    // Tarmac and sand as the section format has them; the walls' surface is surface 0.
    ASSERT_EQ(b->num_superfici, 2);
    EXPECT_EQ(b->superfici[0].flag, 0x200u);
    EXPECT_EQ(b->superfici[0].temperatura, 40.0f);
    EXPECT_EQ(b->superfici[1].flag, 0xf01u);
    EXPECT_EQ(b->superfici[1].temperatura, 25.0f);
    EXPECT_FLOAT_EQ(b->superfici[1].offset_log_frequenza, 0.8f);
    // Compares addresses: the default must be the table's own first entry, not an equal copy. In
    // the section format it is the last entry instead.
    EXPECT_EQ(b->superficie_default, &b->superfici[0]);
}

TEST(CircuitoFormati, ABankedTrackMatchesItsPlaneInBothFormats)
{
    for (int tipo : {1, 11}) {
        cartella_temporanea t;
        parametri_circuito p;
        p.inizio_corsia_box = -1;
        // Without height variation, relief or obstacles the side slope alone shapes the ground: 10
        // units to the side mean 3 units of height.
        p.ampiezza_altezza = 0.0f;
        p.pendenza_laterale = 0.3f;
        p.rilievi = false;
        p.ostacoli = false;
        p.tipo_geometria = tipo;
        scrivi_circuito_prova("inclinato", testo_circuito(p));
        circuito_tenuto c(carica_circuito("inclinato"));
        ASSERT_NE(c.c, nullptr);
        // The main straight, where height = 0.3 x lateral is a plane.
        for (int i = 360; i < 415; i += 3) {
            // i runs 360, 363 and so on to 414, past the start line; the modulo turns 402 into
            // segment 2.
            const codice_posizione k = static_cast<codice_posizione>(i % 400);
            const segmento_circuito& s = c->segmenti[k];
            for (float laterale = -9.5f; laterale <= 20.5f; laterale += 0.75f) {
                for (float longitudinale : {-2.3f, -1.1f, 0.0f, 1.7f}) {
                    const float q[3] = {s.centro[0] + s.coseno * laterale + s.seno * longitudinale, 0.0f,
                                        s.centro[2] - s.seno * laterale + s.coseno * longitudinale};
                    // The expected height uses the lateral coordinate the circuit computes for q,
                    // not the loop's value, so the height lookup and coordinata_laterale have to
                    // agree.
                    ASSERT_NEAR(c->calcola_altezza(q), 0.3f * c->coordinata_laterale(q, k), 1e-3)
                        << "type " << tipo << " segment " << k << " lateral " << laterale;
                }
            }
        }
    }
}

TEST(CircuitoFormati, ASectionListEndingEarlyGivesThatManySegments)
{
    cartella_temporanea t;
    parametri_circuito p;
    p.segmenti = 12;
    p.inizio_corsia_box = -1;
    p.sezioni_scritte = 8;
    scrivi_circuito_prova("corto", testo_circuito(p));
    circuito_tenuto c(carica_circuito("corto"));
    ASSERT_NE(c.c, nullptr);
    EXPECT_EQ(c->num_segmenti, 8);
    // One rubber record per four segments, counted from the sections really read: 8 give 2, where
    // the declared 12 would give 3.
    EXPECT_EQ(c->num_gommatura, 2);
    // The sectors were lowered against the declared count.
    EXPECT_EQ(c->settore1, 4);
    EXPECT_EQ(c->settore2, 8);

    // A count far beyond what the file holds: the tables follow the file, the list still ends at END.
    scrivi_circuito_prova("dichiarati", sostituisci(testo_circuito(p), "SEZIONI 12", "SEZIONI 60000"));
    circuito_tenuto d(carica_circuito("dichiarati"));
    ASSERT_NE(d.c, nullptr);
    EXPECT_EQ(d->num_segmenti, 8);
    // The checksum takes in the declared count, not the count read: both circuits have 8 segments,
    // yet the values differ by 59988.
    EXPECT_EQ(d->checksum(0) - c->checksum(0), 60000 - 12);
}

TEST(CircuitoFormati, MeshSurfaceWords)
{
    struct caso { const char* parola; const char* righe; uint32_t tipo; float temperatura, p2, p4, p5, p6; };
    // Distinct numbers show which one lands in which field. Word 0 takes four: the second and
    // fourth arrive unchanged, while sinking and resistance are filled in as 0 and 500. Words 1
    // and 1000 take six: the second and fourth arrive as 0.8 and 1.6, which is 0.4 times the
    // number in the file, and the fifth and sixth fill the last two fields.
    const caso casi[] = {
        {"0", "A 1 2 3 4 B 1 2 3 4", 0x200u, 40.0f, 2.0f, 4.0f, 0.0f, 500.0f},
        {"1", "A 1 2 3 4 5 6 B 1 2 3 4 5 6", 0xf01u, 25.0f, 0.8f, 1.6f, 5.0f, 6.0f},
        {"1000", "A 1 2 3 4 5 6 B 1 2 3 4 5 6", 0x1f00u, 25.0f, 0.8f, 1.6f, 5.0f, 6.0f},
    };
    for (const caso& k : casi) {
        cartella_temporanea t;
        parametri_circuito p;
        p.segmenti = 12;
        p.inizio_corsia_box = -1;
        p.tipo_geometria = 11;
        std::string testo = testo_circuito(p);
        // The search text has to equal the surface block that testo_circuito prints, digits
        // included, so a change of number format there must be repeated here.
        testo = sostituisci(testo, "SUP 0\nASCIUTTO 0.0005 4.5 1.6750001 0.82500005\nBAGNATO 0.0004 4.0 1.5 0.8",
                            std::string("SUP ") + k.parola + "\n" + k.righe);
        scrivi_circuito_prova("superfici", testo);
        circuito_tenuto c(carica_circuito("superfici"));
        ASSERT_NE(c.c, nullptr);
        const superficie_pista& s = c->superfici[0];
        EXPECT_EQ(s.flag, k.tipo) << k.parola;
        EXPECT_EQ(s.temperatura, k.temperatura) << k.parola;
        EXPECT_EQ(s.attrito, 1.0f) << k.parola;
        EXPECT_FLOAT_EQ(s.offset_log_frequenza, k.p2) << k.parola;
        EXPECT_EQ(s.peso_carico, 3.0f) << k.parola;
        EXPECT_FLOAT_EQ(s.peso_area, k.p4) << k.parola;
        EXPECT_EQ(s.affondamento, k.p5) << k.parola;
        EXPECT_EQ(s.resistenza, k.p6) << k.parola;
    }
}

TEST(CircuitoFormati, SectionSurfacesAndTheWallsDefault)
{
    cartella_temporanea t;
    parametri_circuito p;
    p.segmenti = 12;
    p.inizio_corsia_box = -1;
    scrivi_circuito_prova("sezioni", testo_circuito(p));
    circuito_tenuto c(carica_circuito("sezioni"));
    ASSERT_NE(c.c, nullptr);
    // Cell 2 is tarmac, cell 1 sand; the default surface closes the table.
    const superficie_pista& asfalto = c->superfici[2];
    EXPECT_EQ(asfalto.flag, 0x200u);
    EXPECT_EQ(asfalto.temperatura, 40.0f);
    EXPECT_EQ(asfalto.attrito, 0.0005f);
    EXPECT_EQ(asfalto.resistenza, 500.0f);
    const superficie_pista& sabbia = c->superfici[1];
    EXPECT_EQ(sabbia.flag, 0xf01u);
    EXPECT_EQ(sabbia.temperatura, 25.0f);
    EXPECT_EQ(sabbia.resistenza, 0.01f);
    // Nine surfaces per section plus the default: 12 * 9 + 1 = 109 entries, with the default at
    // index 108.
    ASSERT_EQ(c->num_superfici, 12 * 9 + 1);
    const superficie_pista* d = c->superficie_default;
    EXPECT_EQ(d, &c->superfici[c->num_superfici - 1]);
    EXPECT_EQ(d->flag, 0x100u);
    EXPECT_EQ(d->attrito, 0.7f);
    for (int i = 0; i < c->num_muri; ++i)
        EXPECT_EQ(c->muri[i].superficie, d);
    // Two border walls and the inner faces of the two wall cells in every section.
    EXPECT_EQ(c->num_muri, 12 * 4);
}

TEST(CircuitoFormati, ThePitLineBlendsTowardsAnEntryFarFromTheBoxArea)
{
    cartella_temporanea t;
    parametri_circuito p;
    p.inizio_corsia_box = 300;
    p.fine_corsia_box = 395;
    p.numero_box = 4;  // box area 365-389
    scrivi_circuito_prova("lontano", testo_circuito(p));
    circuito_tenuto c(carica_circuito("lontano"));
    ASSERT_NE(c.c, nullptr);
    EXPECT_EQ(c->numero_box(), 4);
    EXPECT_FLOAT_EQ(c->distanza_ingresso_box, c->segmenti[300].distanza_inizio);
    // The area starts 65 segments after the entry, so the two distances differ here, unlike in the
    // mesh twin, where both are taken at segment 300.
    EXPECT_FLOAT_EQ(c->distanza_area_box, c->segmenti[365].distanza_inizio);
    const float bersaglio = c->segmenti[300].linea_corsia;
    EXPECT_GT(bersaglio, 0.0f);
    // The blend: pit line = t e + (1 - t) target at segment 299 - m, t = m / 50, e the low limit of 249.
    const float e = c->segmenti[249].limite_basso;
    // m = 0 is segment 299, on the target; m = 25 is segment 274, halfway; m = 49 is segment 250
    // with t = 0.98, just short of e.
    for (int m : {0, 10, 25, 49}) {
        const float tt = m / 50.0f;
        EXPECT_NEAR(c->segmenti[299 - m].linea_corsia, tt * e + (1.0f - tt) * bersaglio, 1e-4) << m;
    }
    // Below the blend every segment keeps e, except the 50 after the pit exit (396 on, past the line).
    EXPECT_FLOAT_EQ(c->segmenti[45].linea_corsia, c->segmenti[395].linea_corsia);
    for (int i : {46, 100, 249})
        EXPECT_FLOAT_EQ(c->segmenti[i].linea_corsia, e) << i;
}
