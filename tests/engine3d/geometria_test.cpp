// Geometries: the geometry file in both layouts, its refusals, the cache, and the vertex arrays.
#include "KQ_File.h"
#include "Kr8_Cache.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_GL.h"
#include "Kr8_Geometria.h"
#include "banco_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include <unistd.h>

namespace {

// The text starts after the magic word, so a test puts "Kr8G" in front for a good file or "Kr8X"
// for a refused one. Each vertex takes three lines of four numbers: position, normal and texture
// coordinates. With SETAUX 0 that makes 12 numbers a vertex and 48 for the four.
const char* const corpo_quattro_vertici =
    "VERTICI: 4\nSETNORMALI: 1\nSETCOORDTEX: 1\nSETAUX: 0\nFLAG: 1\n"
    "0 0 0 1\n0 1 0 1\n0 0 0 1\n"
    "1 0 0 1\n0 1 0 1\n1 0 0 1\n"
    "1 0 1 1\n0 1 0 1\n1 1 0 1\n"
    "0 0 1 1\n0 1 0 1\n0 1 0 1\n";

}  // namespace

// Saves a geometry as text and loads it under the same name, once with three sets and once with
// the fourth.
TEST(Geometria, WrittenAndReadBackEqualWithThreeOrFourSets)
{
    cartella_temporanea cartella;
    geometria3d::imposta_directory(cartella.percorso().c_str());
    for (int insiemi : {3, 4}) {
        const std::string nome = "giro" + std::to_string(insiemi);
        // Room for two vertices, so the third one added below also makes the array grow before the
        // save.
        geometria3d* g = new geometria3d(nome.c_str(), 2, insiemi);
        for (int i = 0; i < 3; ++i) {
            int k = g->aggiungi_vertice();
            // In memory a vertex spans 12 floats whatever its number of sets. With three sets only
            // the first 9 are filled and compared, and the step to the next vertex stays 12.
            for (int j = 0; j < 3 * insiemi; ++j)
                g->vertici[k * 12 + j] = 0.1234f * (k + 1) - 0.5f * j;
        }
        g->FLAG = 3;   // only bit 0 survives
        g->salva();
        geometria3d* letta = geometria3d::carica(nome.c_str());
        EXPECT_EQ(letta->insiemi, insiemi);
        EXPECT_EQ(letta->numero_vertici, 3);
        EXPECT_EQ(letta->FLAG, 1);
        // The tolerance is half a unit in the fourth decimal. The values have at most four
        // decimals, such as 0.1234 - 0.5 = -0.3766, so rounding the text to that precision still
        // passes.
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3 * insiemi; ++j)
                EXPECT_NEAR(letta->vertici[k * 12 + j], g->vertici[k * 12 + j], 5e-5) << k << " " << j;
        // The radius is the largest distance of a position from the origin. Squares are compared
        // and the root is taken once at the end. Here vertex 0 wins: (0.1234, -0.3766, -0.8766)
        // gives about 0.962.
        float massimo = 0;
        for (int k = 0; k < 3; ++k) {
            const float* p = g->posizione(k);
            massimo = std::fmax(massimo, p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        }
        EXPECT_NEAR(letta->raggio, std::sqrt(massimo), 1e-3);
        rilascia(letta);
        rilascia(g);
    }
    // Both references are gone, so the cache must no longer know the name.
    EXPECT_EQ(cache_geometrie.trova("giro3"), nullptr);
}

TEST(Geometria, AWriteThatFailsOnlyAtTheEndThrowsThePath)
{
    // A body small enough to stay in the stream's buffer: only the final flush finds the full device.
    cartella_temporanea cartella;
    // The link gives the file that salva will open a target that accepts the open but has no
    // space. It is an ASSERT because without the link the save would create an ordinary file and
    // prove nothing.
    ASSERT_EQ(symlink("/dev/full", cartella.file("pieno.kr8g").c_str()), 0);
    geometria3d* g = new geometria3d("pieno", 1, 3);
    g->aggiungi_vertice();
    // The thrown text is the full path of the file, while a failed load throws just the geometry's
    // name.
    EXPECT_EQ(testo_lanciato([&] { g->salva(cartella.percorso().c_str()); }), cartella.file("pieno.kr8g"));
    rilascia(g);
}

TEST(Geometria, BadCountsAndTruncatedFilesFailTheLoadAndRegisterNothing)
{
    cartella_temporanea cartella;
    geometria3d::imposta_directory(cartella.percorso().c_str());
    const std::string quattro = corpo_quattro_vertici;
    // Each nome is both the file's stem and the text the load must throw. In "tronca" the 30
    // characters cut away are the whole last vertex (24) and 6 from the line before it, so 33 of
    // the 48 promised numbers remain. The two "enorme" cases and the negative one carry counts
    // whose products or sums leave the range of int, so they must be refused before any size is
    // computed from them.
    struct caso {
        const char* nome;
        std::string testo;
    } casi[] = {
        {"aux_due", "Kr8G VERTICI: 1 SETNORMALI: 1 SETCOORDTEX: 1 SETAUX: 2 FLAG: 1 0 0 0 1"},
        {"un_insieme", "Kr8G VERTICI: 1 SETNORMALI: 0 SETCOORDTEX: 0 SETAUX: 0 FLAG: 1 0 0 0 1"},
        {"insiemi_negativi", "Kr8G VERTICI: 1 SETNORMALI: -1111111105 SETCOORDTEX: -1111111113 SETAUX: 0 FLAG: 1"},
        {"vuota", "Kr8G VERTICI: 0 SETNORMALI: 1 SETCOORDTEX: 1 SETAUX: 0 FLAG: 1"},
        {"tronca", "Kr8G\n" + quattro.substr(0, quattro.size() - 30)},
        {"parola", "Kr8G VERTICI: 1 SETNORMALI: 1 SETCOORDTEX: 1 SETAUX: 0 FLAG: 1 0 0 zero 1 0 1 0 1 0 0 0 1"},
        {"enorme", "Kr8G VERTICI: 2000000000 SETNORMALI: 1 SETCOORDTEX: 1 SETAUX: 0 FLAG: 1 0 0 0 1"},
        {"insiemi_enormi", "Kr8G VERTICI: 1 SETNORMALI: 2147483647 SETCOORDTEX: 1 SETAUX: 0 FLAG: 1 0 0 0 1"},
        {"magia", "Kr8X\n" + quattro},
    };
    for (const caso& c : casi) {
        cartella.scrivi(std::string(c.nome) + ".kr8g", c.testo);
        EXPECT_EQ(testo_lanciato([&] { geometria3d::carica(c.nome); }), c.nome);
        // A refused geometry must not stay in the cache, where a later load of that name could
        // find it.
        EXPECT_EQ(cache_geometrie.trova(c.nome), nullptr) << c.nome;
    }
    // The constructor refuses a zero vertex capacity itself, with its own text instead of the
    // name.
    EXPECT_EQ(testo_lanciato([] { geometria3d("x", 0, 3); }), "Param errati!");
}

// In this layout positions have three numbers a line, normals four and texture coordinates two,
// each kind in its own block with its own count. The values are checked through valore(vertex,
// set), where set 0 is the position, 1 the normal and 2 the texture coordinates.
TEST(Geometria, OlderLayoutWritesSurplusNormalsIntoVertexZeroAndNanBecomesASmallValue)
{
    cartella_temporanea cartella;
    geometria3d::imposta_directory(cartella.percorso().c_str());
    // Two positions, three normal lines (one too many), two texture lines, no further normals.
    cartella.scrivi("antica.kr8g",
                    "Kr8G\nVERTICI: 2\nNORMALI: 3\nCOORDTEX: 2\nNORMALI2: 0\n"
                    "1 2 3\n4 nan 6\n"
                    "0 0 1 0\n0 1 0 0\n1 0 0 0\n"
                    "0.5 0.25\n0.75 1\n");
    geometria3d* g = geometria3d::carica("antica");
    // The older header has no FLAG word, and such a geometry comes out with FLAG 0.
    EXPECT_EQ(g->FLAG, 0);
    EXPECT_EQ(g->insiemi, 3);
    EXPECT_EQ(g->numero_vertici, 2);
    // The "nan" in the second position line is replaced by 0.001, so it never reaches the vertex
    // array.
    EXPECT_FLOAT_EQ(g->valore(1, 0)[1], 0.001f);
    EXPECT_FLOAT_EQ(g->valore(0, 1)[0], 1.0f);   // the third normal line landed on vertex 0
    EXPECT_FLOAT_EQ(g->valore(1, 1)[1], 1.0f);
    EXPECT_FLOAT_EQ(g->valore(1, 2)[0], 0.75f);
    // A texture line gives two numbers, so the third component of the set must be zero.
    EXPECT_FLOAT_EQ(g->valore(1, 2)[2], 0.0f);
    rilascia(g);
}

TEST(Geometria, SameNameWithAnotherVertexCountIsASecondCacheEntry)
{
    cartella_temporanea cartella;
    const std::string quattro = std::string("Kr8G\n") + corpo_quattro_vertici;
    cartella.scrivi("doppia.kr8g", quattro);
    cartella.scrivi("altra.kr8g",
                    "Kr8G VERTICI: 1 SETNORMALI: 1 SETCOORDTEX: 1 SETAUX: 0 FLAG: 1 0 0 0 1 0 0 0 1 0 0 0 1");
    geometria3d::imposta_directory(cartella.percorso().c_str());
    geometria3d* prima = geometria3d::carica("doppia");
    // Counted with prima already registered, which is why the last check expects one less.
    const int entrate = cache_geometrie.numero;
    // The same name read with one vertex: not shared, registered again.
    {
        file f(cartella.file("altra.kr8g").c_str(), file_lettura_binaria);
        char magia[8];
        // leggi starts after the magic word, so it is consumed here. The width 7 leaves room for
        // the terminator in the 8 characters.
        ASSERT_EQ(std::fscanf(f.flusso, "%7s", magia), 1);
        // The cache tells entries apart by name and vertex count together: "doppia" with one
        // vertex does not match "doppia" with four.
        geometria3d* seconda = geometria3d::leggi(f.flusso, "doppia");
        EXPECT_NE(seconda, prima);
        EXPECT_EQ(cache_geometrie.numero, entrate + 1);
        // With both entries present, a load by name alone gives the first one, and adds a
        // reference that has to be released.
        geometria3d* ancora = geometria3d::carica("doppia");
        EXPECT_EQ(ancora, prima);
        rilascia(ancora);
        rilascia(seconda);
    }
    // The same name and count: shared.
    {
        file f(cartella.file("doppia.kr8g").c_str(), file_lettura_binaria);
        char magia[8];
        ASSERT_EQ(std::fscanf(f.flusso, "%7s", magia), 1);
        geometria3d* condivisa = geometria3d::leggi(f.flusso, "doppia");
        EXPECT_EQ(condivisa, prima);
        // One reference from the first load and one from this read. The one held by ancora has
        // already been given back.
        EXPECT_EQ(prima->riferimenti, 2);
        rilascia(condivisa);
    }
    rilascia(prima);
    EXPECT_EQ(cache_geometrie.numero, entrate - 1);
}

TEST(Geometria, VerticesGrowRemoveAndCopy)
{
    geometria3d* g = new geometria3d("crescita", 1, 4);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(g->aggiungi_vertice(), i);
        g->posizione(i)[0] = static_cast<float>(i);
    }
    // Room grows when the second, third and fifth vertex arrive, and the steps fit n + n/2 + 1:
    // from 4, 4 + 2 + 1 = 7.
    EXPECT_EQ(g->capacita, 7);   // 1 -> 2 -> 4 -> 7
    // Removal does not keep the order: 0 1 2 3 4 becomes 0 4 2 3, so an index kept for the last
    // vertex is no longer valid.
    g->rimuovi_vertice(1);       // the last takes its place
    EXPECT_EQ(g->numero_vertici, 4);
    EXPECT_FLOAT_EQ(g->posizione(1)[0], 4.0f);
    // An index past the end removes nothing.
    g->rimuovi_vertice(9);
    EXPECT_EQ(g->numero_vertici, 4);
    EXPECT_FLOAT_EQ(g->posizione(-3)[0], 0.0f);   // out of range reads vertex 0
    geometria3d* altra = new geometria3d("altra", 2, 3);
    altra->aggiungi_vertice();
    altra->valore(0, 1)[2] = 7.0f;
    altra->FLAG = 0;
    // Copies set 1 of the other's vertex 0 onto this geometry's vertex 2.
    g->copia_insieme(altra, 0, 2, 1);
    EXPECT_FLOAT_EQ(g->valore(2, 1)[2], 7.0f);
    g->copia_insieme(altra, 0, 2, 3);   // set 3 beyond the other's sets: ignored
    // The other's single vertex becomes number 4, after the four already here, and its FLAG 0
    // passes to the whole geometry.
    g->accoda_geometria(altra);
    EXPECT_EQ(g->numero_vertici, 5);
    EXPECT_EQ(g->FLAG, 0);
    geometria3d* copia = g->clona();
    EXPECT_EQ(copia->numero_vertici, 5);
    // A clone copies the vertices but starts with no buffer object of its own.
    EXPECT_EQ(copia->buffer, 0u);
    EXPECT_FLOAT_EQ(copia->valore(4, 1)[2], 7.0f);
    for (geometria3d* x : {g, altra, copia})
        rilascia(x);
}

class GeometriaGL : public TestGL {};

TEST_F(GeometriaGL, SeparateIndexGeometriesLeaveTheArraysAlone)
{
    geometria3d* g = new geometria3d("separata", 4, 4);
    g->aggiungi_vertice();
    // With FLAG 0 carica_vbo sets up no buffer and attiva_array enables nothing in GL.
    g->FLAG = 0;
    g->carica_vbo();
    EXPECT_EQ(g->buffer_in_uso, 0);
    g->imposta_array(ARRAY_NORMALI | ARRAY_COORD_TEX);
    g->attiva_array();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    // The requested bits are still remembered, even though no array was switched on.
    EXPECT_EQ(g->array_attivi, ARRAY_NORMALI | ARRAY_COORD_TEX);
    g->disattiva_array();
    rilascia(g);
}

TEST_F(GeometriaGL, ArraysSwitchPerBitAndEndOnUnitZero)
{
    // The same switching must hold with a buffer object and with arrays in client memory.
    for (bool vbo : {true, false}) {
        imposta_uso_vbo(vbo);
        geometria3d* g = new geometria3d("array", 4, 4);
        g->aggiungi_vertice();
        g->carica_vbo();
        EXPECT_EQ(g->buffer_in_uso, vbo ? 1 : 0);
        // Positions are enabled without any bit being asked for; normals wait for theirs.
        g->attiva_array();
        EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
        // The arrays are already active, so the new bits take effect at once, without another
        // attiva_array.
        g->imposta_array(ARRAY_NORMALI | ARRAY_AUSILIARI);
        EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
        GLint unita = 0;
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &unita);
        EXPECT_EQ(unita, GL_TEXTURE0);
        // The texture coordinate bit was not requested, so unit 0 stays off. The auxiliary set is
        // on unit 1, and this enable is kept per client unit, so each unit must be selected before
        // it is queried.
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        kr8gl::ClientActiveTexture(GL_TEXTURE1);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        kr8gl::ClientActiveTexture(GL_TEXTURE0);
        g->disattiva_array();
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
        kr8gl::ClientActiveTexture(GL_TEXTURE1);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        kr8gl::ClientActiveTexture(GL_TEXTURE0);
        // Starts at -1 so that a query that wrote nothing cannot pass for "no buffer bound". A
        // buffer left bound would make later client memory pointers count as offsets into it.
        GLint legato = -1;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &legato);
        EXPECT_EQ(legato, 0);
        rilascia(g);
    }
}
