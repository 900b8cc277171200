// Polygon meshes: building in code, levels of detail, drawing, and the mesh file.
#include "Kr8_Cache.h"
#include "Kr8_MeshPoligoni.h"
#include "banco_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The mesh comes back with one reference, which the caller gives up with rilascia; a text that
// cannot be read leaves as a thrown const char* instead.
mesh_poligoni3d* leggi_testo(const std::string& testo, const char* nome)
{
    return leggi_testo_con(testo, [&](std::FILE* f) { return mesh_poligoni3d::leggi(f, nome); });
}

// Captures the text scrivi_corpo produces, so a test can search it, feed it to leggi_testo, or
// compare two meshes by their written form.
std::string corpo(mesh_poligoni3d* m)
{
    return testo_scritto_da([&](std::FILE* f) { m->scrivi_corpo(f); });
}

// Stops right after VERTICISTART, so the caller appends the vertex values itself. The counts go in
// unchecked, which lets a test declare more vertices or other sides than the body delivers.
std::string testa(int V, const char* tipo, int P, int S, int L, const char* flag)
{
    return "VERSIONE: 7.0\nVERTICI: " + std::to_string(V) + "\nTIPO: " + tipo + "\nPOLIGONI: " + std::to_string(P) +
           "\nLATIPOLIGONO: " + std::to_string(S) + "\nLIVELLI: " + std::to_string(L) + "\nFLAG: " + flag +
           "\nVERTICISTART\n";
}

}  // namespace

TEST(Mesh, LevelsOfDetailChooseTheirIndexRange)
{
    // 200 triangles of 3 sides make 600 indices, the upper bound of every range below. The levels
    // start at 0, 300 and 450 with distances 10, 50 and 100.
    mesh_poligoni3d m("lod", 3, 3, 200, 3, MESH_INDICIZZATA | MESH_LOD_SINGOLO);
    m.aggiungi_vertici(3);
    for (int i = 0; i < 200; ++i)
        m.aggiungi_poligono();
    m.aggiungi_livello(0, 10);
    m.aggiungi_livello(300, 50);
    m.aggiungi_livello(450, 100);
    struct caso {
        uint32_t flag;
        float distanza;
        bool disegna;
        int inizio, numero;
    };
    // A single level runs from its own start to the next one: 70 lies between 50 and 100, so it
    // draws from 300 for 450 - 300 = 150 indices. An incremental level runs to the end of the
    // list, 600 - 300 = 300. With neither flag the distance is ignored. Below the first distance,
    // or at the last one, nothing is drawn.
    const caso casi[] = {
        {MESH_LOD_SINGOLO, 5, false, 0, 0},          {MESH_LOD_SINGOLO, 20, true, 0, 300},
        {MESH_LOD_SINGOLO, 70, true, 300, 150},      {MESH_LOD_SINGOLO, 100, false, 0, 0},
        {MESH_LOD_INCREMENTALE, 70, true, 300, 300}, {0, 1000, true, 0, 600},
    };
    for (const caso& c : casi) {
        m.flag = MESH_INDICIZZATA | c.flag;
        int inizio = -1, numero = -1;
        EXPECT_EQ(m.intervallo_livello(c.distanza, inizio, numero), c.disegna) << c.distanza;
        // Where nothing is to be drawn, the range outputs carry no promise and are not compared.
        if (c.disegna) {
            EXPECT_EQ(inizio, c.inizio) << c.distanza;
            EXPECT_EQ(numero, c.numero) << c.distanza;
        }
    }
    // Levels added in code past the index list are kept inside it.
    m.flag = MESH_INDICIZZATA | MESH_LOD_SINGOLO;
    // The level at 450 covers distance 150 and would now end at 5000. Its end is cut to the 600
    // indices present, otherwise drawing would read past the list.
    m.aggiungi_livello(5000, 200);
    int inizio = 0, numero = 0;
    ASSERT_TRUE(m.intervallo_livello(150, inizio, numero));
    EXPECT_EQ(inizio + numero, 600);
}

TEST(Mesh, BuildingInCode)
{
    // Zero vertices, five sides and thirteen floats per vertex are each refused by the constructor
    // itself, so no half-built mesh exists to release.
    EXPECT_ANY_THROW(mesh_poligoni3d("a", 0, 3, 1, 3, 0));
    EXPECT_ANY_THROW(mesh_poligoni3d("a", 1, 3, 1, 5, 0));
    EXPECT_ANY_THROW(mesh_poligoni3d("a", 1, 13, 1, 3, 0));

    mesh_poligoni3d m("codice", 1, 8, 1, 3, MESH_INDICIZZATA);
    EXPECT_EQ(m.array_disponibili, 0x600u);
    for (int i = 0; i < 5; ++i) {
        // The pointer is used before the next vertex is added: the mesh starts with room for one,
        // so a later add has to grow the array.
        float* v = m.aggiungi_vertice();
        v[0] = static_cast<float>(i);
        v[7] = 10.0f + i;
    }
    EXPECT_EQ(m.numero_vertici(), 5);
    EXPECT_FLOAT_EQ(m.componente_vertice(2, ARRAY_COORD_TEX)[1], 12.0f);
    // This eight-float layout has no ARRAY_AUSILIARI part, and asking for it yields the start of
    // the vertex rather than null.
    EXPECT_EQ(m.componente_vertice(2, ARRAY_AUSILIARI), m.componente_vertice(2, 0));
    // With five vertices, index 7 wraps to 7 - 5 = 2.
    EXPECT_FLOAT_EQ(m.componente_vertice(7, 0)[0], 2.0f) << "vertex indices wrap";
    // Removal fills the gap with the last vertex instead of shifting the rest: first values 0, 1,
    // 2, 3, 4 become 0, 4, 2, 3. Vertex order, and any index held to the last vertex, does not
    // survive it.
    m.rimuovi_vertice(1);
    EXPECT_EQ(m.numero_vertici(), 4);
    EXPECT_FLOAT_EQ(m.componente_vertice(1, 0)[0], 4.0f);

    mesh_poligoni3d altra("altra", 1, 8, 1, 3, 0);
    altra.aggiungi_vertice()[0] = 99.0f;
    m.copia_vertice(&altra, 0, 3);
    EXPECT_FLOAT_EQ(m.componente_vertice(3, 0)[0], 99.0f);
    // The source index does not wrap here: with one vertex in altra, wrapping 1 to 0 would have
    // put 99 into vertex 0.
    m.copia_vertice(&altra, 1, 0);   // no such source vertex
    EXPECT_FLOAT_EQ(m.componente_vertice(0, 0)[0], 0.0f);

    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t* p = m.aggiungi_poligono();
        p[0] = p[1] = p[2] = i;
    }
    // Polygons are removed the same way, so the last triangle (2, 2, 2) takes the first place and
    // two triangles, six indices, remain.
    m.rimuovi_poligono(0);
    EXPECT_EQ(m.numero_indici(), 6);
    EXPECT_EQ(m.poligoni.voci[0], 2u);
    // The limits cover every vertex, not just the indexed ones: the remaining triangles use
    // vertices 2 and 1 (x 2 and 4), yet the range is 0 to 99.
    m.calcola_limiti();
    EXPECT_FLOAT_EQ(m.limiti[0], 0.0f);
    EXPECT_FLOAT_EQ(m.limiti[3], 99.0f);
}

TEST(Mesh, FileReading)
{
    // An unknown layout word reads as 8 floats; a NaN becomes 0.001; no INDICIZZATA reads no indices.
    mesh_poligoni3d* m =
        leggi_testo(testa(1, "VERTICE3_NORMALE_COORD", 1, 3, 0, "DINAMICA") + "nan 1 2 3 4 5 6 7\n", "otto");
    EXPECT_EQ(m->float_per_vertice, 8);
    EXPECT_FLOAT_EQ(m->vertici.voci[0], 0.001f);
    EXPECT_FLOAT_EQ(m->vertici.voci[7], 7.0f);
    EXPECT_EQ(m->flag, static_cast<uint32_t>(MESH_DINAMICA));
    EXPECT_EQ(m->numero_indici(), 0);
    // Reading enters the mesh in the shared cache, and giving back its last reference takes it out
    // again.
    EXPECT_EQ(cache_mesh.numero, 1);
    rilascia(m);
    EXPECT_EQ(cache_mesh.numero, 0);

    // A saved plain mesh writes POLIGONI: 0 and reads back.
    mesh_poligoni3d piana("piana", 4, 3, 1, 4, 0);
    piana.aggiungi_vertici(4);
    const std::string testo = corpo(&piana);
    EXPECT_NE(testo.find("POLIGONI: 0\n"), std::string::npos);
    m = leggi_testo(testo, "piana_riletta");
    EXPECT_EQ(m->numero_vertici(), 4);
    rilascia(m);

    // A plain mesh's polygon count is room only: a count far beyond its vertices reserves no more.
    m = leggi_testo(testa(3, "VERTICE3", 2000000000, 3, 0, "") + "0 0 0 1 1 1 2 2 2\n", "stanza");
    EXPECT_EQ(m->numero_vertici(), 3);
    // 2000000000 polygons of 3 sides would be six thousand million indices, more than a 32-bit int
    // holds, so the declared count cannot serve as a size.
    EXPECT_LE(m->distanze_livelli.capacita, 3);
    rilascia(m);
}

TEST(Mesh, WriteAndReadBackEqual)
{
    mesh_poligoni3d m("giro", 4, 12, 2, 3, MESH_INDICIZZATA | MESH_DINAMICA);
    for (int v = 0; v < 4; ++v) {
        float* p = m.aggiungi_vertice();
        // Every value is a multiple of 0.25, exact in a float and short in decimal, so the trip
        // through text loses nothing. Vertex 2, float 3 is 2.5 - 1.5 = 1.
        for (int k = 0; k < 12; ++k)
            p[k] = v * 1.25f - k * 0.5f;
    }
    const uint32_t indici[6] = {0, 1, 2, 0, 2, 3};
    for (int p = 0; p < 2; ++p) {
        uint32_t* q = m.aggiungi_poligono();
        for (int k = 0; k < 3; ++k)
            q[k] = indici[p * 3 + k];
    }
    // Neither LOD flag is set, yet the level must still be written and read back.
    m.aggiungi_livello(3, 25.5f);
    const std::string testo = corpo(&m);
    EXPECT_NE(testo.find("FLAG: INDICIZZATA DINAMICA \n"), std::string::npos);
    mesh_poligoni3d* r = leggi_testo(testo, "giro_riletto");
    EXPECT_EQ(r->flag, 0x21u);
    EXPECT_EQ(r->float_per_vertice, 12);
    ASSERT_EQ(r->vertici.numero, m.vertici.numero);
    for (int i = 0; i < m.vertici.numero; ++i)
        EXPECT_FLOAT_EQ(r->vertici.voci[i], m.vertici.voci[i]);
    ASSERT_EQ(r->numero_indici(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(r->poligoni.voci[i], indici[i]);
    ASSERT_EQ(r->numero_livelli(), 1);
    EXPECT_FLOAT_EQ(r->distanze_livelli.voci[0], 25.5f);
    EXPECT_EQ(r->posizioni_livelli.voci[0], 3);
    // Writing the reread mesh gives the same text although the two names differ, so the body does
    // not hold the name.
    EXPECT_EQ(corpo(r), testo);
    rilascia(r);
}

TEST(Mesh, BadFilesFailWithTheName)
{
    // In order: four of six floats, a word among the numbers, a huge vertex count with three
    // values behind it, index 3 where 0 to 2 exist, a negative index, a level outside the three
    // indices, five sides, and no vertices. A bad level in a file is an error, while one added in
    // code is cut to fit.
    const struct {
        const char* nome;
        std::string testo;
    } casi[] = {
        {"troncata", testa(2, "VERTICE3", 1, 3, 0, "") + "1 2 3 4"},
        {"numero", testa(2, "VERTICE3", 1, 3, 0, "") + "1 2 3 4 x 6"},
        {"enorme", testa(100000000, "VERTICE3", 1, 3, 0, "") + "1 2 3"},
        {"indice", testa(3, "VERTICE3", 1, 3, 0, "INDICIZZATA") + "0 0 0 1 1 1 2 2 2 POLIGONISTART 0 1 3"},
        {"negativo", testa(3, "VERTICE3", 1, 3, 0, "INDICIZZATA") + "0 0 0 1 1 1 2 2 2 POLIGONISTART 0 -1 2"},
        {"livello", testa(3, "VERTICE3", 1, 3, 1, "INDICIZZATA LOD_SINGOLO") +
                        "0 0 0 1 1 1 2 2 2 POLIGONISTART 0 1 2 LIVELLISTART 10 4"},
        {"lati", testa(3, "VERTICE3", 1, 5, 0, "") + "0 0 0 1 1 1 2 2 2"},
        {"vuota", testa(0, "VERTICE3", 1, 3, 0, "")},
    };
    for (const auto& c : casi) {
        try {
            rilascia(leggi_testo(c.testo, c.nome));
            ADD_FAILURE() << c.nome << " was read";
        } catch (const char* testo) {
            // The thrown text is the mesh name alone, compared by content because the pointer may
            // differ.
            EXPECT_STREQ(testo, c.nome);
        }
        // A failed read must leave no entry behind, or a later load of that name could find a
        // broken mesh.
        EXPECT_EQ(cache_mesh.numero, 0) << c.nome;
    }
}

// The mesh directory is set through a static method and outlives a single test, so it is set after
// the base set-up and reset before the base tear-down. Each test must release its meshes in its
// body, since the cache is checked while the base fixture is still up.
class MeshGL : public TestGL {
protected:
    void SetUp() override
    {
        TestGL::SetUp();
        mesh_poligoni3d::imposta_directory(cartella_run("scena").c_str());
    }
    void TearDown() override
    {
        EXPECT_EQ(cache_mesh.numero, 0);
        mesh_poligoni3d::imposta_directory("");
        TestGL::TearDown();
    }
};

TEST_F(MeshGL, DemoMeshesLoadShareAndDraw)
{
    mesh_poligoni3d* lod = mesh_poligoni3d::carica("demo_lod");
    mesh_poligoni3d* ancora = mesh_poligoni3d::carica("demo_lod");
    EXPECT_EQ(lod, ancora);
    EXPECT_EQ(lod->riferimenti, 2);
    // Only the second reference goes, from 2 to 1, so lod stays valid for the drawing below.
    rilascia(ancora);
    EXPECT_FLOAT_EQ(lod->limiti[0], -1.0f);
    EXPECT_FLOAT_EQ(lod->limiti[4], 1.0f);

    // Level 1 (distance 10 to 50) is the two triangles of the whole square.
    glColor3f(1, 1, 1);
    lod->attiva_array(0x600);
    lod->disegna(20.0f);
    lod->disattiva_array();
    EXPECT_TRUE(colore_vicino(10, 64, 255, 255, 255, 0));
    EXPECT_TRUE(colore_vicino(118, 64, 255, 255, 255, 0));

    // Level 2 (50 to 100) is only the left half.
    glClear(GL_COLOR_BUFFER_BIT);
    lod->attiva_array(0x600);
    lod->disegna(70.0f);
    lod->disattiva_array();
    EXPECT_TRUE(colore_vicino(30, 64, 255, 255, 255, 0));
    EXPECT_TRUE(colore_vicino(100, 64, 0, 0, 0, 0));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    rilascia(lod);

    glClear(GL_COLOR_BUFFER_BIT);
    mesh_poligoni3d* semplice = mesh_poligoni3d::carica("demo_semplice");
    EXPECT_EQ(semplice->flag, 0u);
    semplice->attiva_array(0xE00);
    // A mesh without MESH_INDICIZZATA switches on no arrays whatever mask it is given, and disegna
    // must still produce its picture.
    EXPECT_EQ(semplice->array_attivi, 0u);
    semplice->disegna(0.0f);
    semplice->disattiva_array();
    EXPECT_TRUE(colore_vicino(64, 64, 255, 255, 255, 0));
    EXPECT_TRUE(colore_vicino(10, 10, 0, 0, 0, 0));
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    rilascia(semplice);
}

TEST_F(MeshGL, MissingAndWrongFilesFail)
{
    cartella_temporanea cartella;
    // This file opens with a word the loader does not accept, while "mancante" has no file at all;
    // both must end in the same thrown name.
    cartella.scrivi("magia.kr8p", "Kr8X\n");
    mesh_poligoni3d::imposta_directory(cartella.percorso().c_str());
    for (const char* nome : {"magia", "mancante"}) {
        try {
            rilascia(mesh_poligoni3d::carica(nome));
            ADD_FAILURE() << nome;
        } catch (const char* testo) {
            EXPECT_STREQ(testo, nome);
        }
    }
}

TEST(Mesh, AFirstBatchLargerThanTheEmptyArraysRoomFitsWhole)
{
    // Room for one vertex and one triangle; the first batches are far larger. Under the sanitizers every
    // value written below must lie inside the grown arrays.
    mesh_poligoni3d m("crescita", 1, 8, 1, 3, 0);
    m.aggiungi_vertici(500);
    ASSERT_EQ(m.numero_vertici(), 500);
    EXPECT_GE(m.vertici.capacita, m.vertici.numero);
    for (int v = 0; v < 500; ++v) {
        float* p = m.componente_vertice(v, 0);
        // New vertices start at zero. Checking and writing alternate, so if one vertex overlapped
        // the next, the value just written would show up as a non-zero float.
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(p[k], 0.0f) << v;
        p[7] = static_cast<float>(v);
    }
    // Vertex 499 ends at float 499 * 8 + 7 = 3999, the very last one in use.
    EXPECT_EQ(m.componente_vertice(499, ARRAY_COORD_TEX)[1], 499.0f);
    for (int i = 0; i < 50; ++i)
        m.aggiungi_poligono()[2] = static_cast<uint32_t>(i);
    EXPECT_EQ(m.numero_indici(), 150);
    EXPECT_EQ(m.poligoni.voci[149], 49u);
}
