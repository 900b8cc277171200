// Compositions: the demo models, the composition file in both layouts and its refusals, the cache,
// geometry selection, merging, and drawing by pass.
#include "Kr8_Cache.h"
#include "Kr8_Composizione.h"
#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Kr8_Mondo.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"
#include "banco_gl.h"
#include "registro_log.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Group i holds the primitives drawn with material i. Neither the indices nor the cast are checked
// here, so a test should first make sure that the group has the element.
primitiva3d* primitiva(composizione3d* c, int gruppo, int i)
{
    return static_cast<primitiva3d*>(c->gruppi.elemento(gruppo)->elemento(i));
}

// Cuts the vertex indices into faces and sorts the faces, so two primitives with the same faces in
// another order compare equal. The corners inside a face keep their order, so a turned face still
// differs. It suits separate quads and triangles, not strips, whose faces share corners.
std::vector<std::vector<int>> facce(primitiva3d* p)
{
    const int lati = std::strcmp(p->tipo, "QUAD") == 0 ? 4 : 3;
    std::vector<std::vector<int>> f;
    // Stops before an incomplete face at the end, so no index past numero is read.
    for (int i = 0; i + lati <= p->numero; i += lati)
        f.emplace_back(p->indici_vertici + i, p->indici_vertici + i + lati);
    std::sort(f.begin(), f.end());
    return f;
}

// The demo folders for models, materials and programs.
class ComposizioneGL : public TestGL {
protected:
    // The folders are static settings shared by the whole program, and several tests below point
    // the composition folder at a temporary one. Setting all four before every test keeps that
    // from reaching the next.
    void SetUp() override
    {
        TestGL::SetUp();
        composizione3d::imposta_directory((cartella_run() + "oggetti/").c_str());
        materiale3d::imposta_directory((cartella_run() + "materiali/").c_str());
        shader3d::imposta_directory((cartella_run() + "materiali/").c_str());
        texture2d::imposta_directory((cartella_run() + "materiali/").c_str());
    }
};

// Older layout: no version line, bare material names, a bare geometry body in the older geometry layout
// (positions, normals, texture coordinates apart), older primitive lines with their material index.
const char* const composizione_antica =
    "Kr8C\n"
    "MATERIALI: 2\nGEOMETRIE: 1\nPRIMITIVE: 2\nFLAG: 7\n"
    "demo_rosso\ndemo_giallo\n"
    "GEOMETRIA\n"
    "VERTICI: 5\nNORMALI: 1\nCOORDTEX: 2\nNORMALI2: 0\n"
    "0 0 0\n1 0 0\n1 0 1\n0 0 1\n0 1 0\n"
    "0 1 0 0\n"
    "0 0\n1 1\n"
    "QUAD 1 4 F: 0\n 0 0 0 0\n 1 0 1 0\n 2 0 1 0\n 3 0 0 0\n"
    "TRIS 0 4 F: 0\n 0 0 0 0\n 1 0 0 0\n 4 0 1 0\n 2 0 1 0\n";

}  // namespace

TEST_F(ComposizioneGL, DemoModelsLoadWithTheirGroups)
{
    // The last argument 0 asks for a private copy outside the cache, so a test may change it
    // freely.
    composizione3d* cubo = composizione3d::carica("demo_cubo", 0, 0, 0, 0);
    ASSERT_EQ(cubo->materiali.numero, 2);
    EXPECT_STREQ(cubo->materiali.elemento(1)->nome, "demo_giallo");
    ASSERT_EQ(cubo->geometrie.numero, 1);
    // Four vertices for each of the six faces: corners are not shared, since each face has its own
    // normal.
    EXPECT_EQ(cubo->geometria()->numero_vertici, 24);
    EXPECT_STREQ(cubo->geometria()->nome, "demo_cubo_geom_0");
    EXPECT_EQ(cubo->gruppi.elemento(0)->numero, 1);
    EXPECT_STREQ(primitiva(cubo, 0, 0)->tipo, "QUAD");
    EXPECT_STREQ(primitiva(cubo, 1, 0)->tipo, "TRI");
    EXPECT_EQ(cubo->flag_passate, PASSATA_OPACA | PASSATA_OMBRE);
    // Half the diagonal of a cube of side 1: the square root of 3 x 0.5 x 0.5, about 0.866.
    EXPECT_NEAR(cubo->raggio, std::sqrt(0.75f), 1e-4);
    // The highest vertex index that the linked primitives use, here the last of 24. Geometry
    // selection compares other geometries with it.
    EXPECT_EQ(cubo->indice_massimo_collegato, 23);
    rilascia(cubo);
    for (const char* nome : {"demo_specchio", "demo_terreno", "demo_lastra", "demo_alberi", "demo_cespuglio"}) {
        composizione3d* c = composizione3d::carica(nome, 0, 0, 0, 0);
        EXPECT_GT(c->geometria()->numero_vertici, 0) << nome;
        rilascia(c);
    }
    EXPECT_TRUE(composizione3d::esiste("demo_cubo"));
    EXPECT_FALSE(composizione3d::esiste("non_esiste"));
}

TEST_F(ComposizioneGL, AWriteThatFailsOnlyAtTheEndThrows)
{
    // The cube's texts fit in the stream's buffer: only the final flush finds the full device.
    cartella_temporanea cartella;
    // Opening the link succeeds and writing to the device fails for lack of space. salva() adds
    // the extension to the name it is given, so the link must carry it already.
    ASSERT_EQ(symlink("/dev/full", cartella.file("pieno.kr8c").c_str()), 0);
    composizione3d* c = composizione3d::carica("demo_cubo", 0, 0, 0, 0);
    EXPECT_EQ(testo_lanciato([&] { c->salva(cartella.percorso().c_str(), "pieno"); }), "Impossibile salvare Comp");
    // salva_obj() takes a complete path instead of a folder and a name, so the same link serves
    // for both writers.
    EXPECT_EQ(testo_lanciato([&] { c->salva_obj(cartella.file("pieno.kr8c").c_str()); }),
              "Impossibile salvare Comp come Obj");
    rilascia(c);
}

TEST_F(ComposizioneGL, WrittenAndReadBackEqual)
{
    cartella_temporanea cartella;
    composizione3d* c = composizione3d::carica("demo_cubo", 0, 0, 0, 0);
    c->salva(cartella.percorso().c_str(), "copia_cubo");
    // From here on loading looks in the temporary folder, so the second model can only come from
    // the file just written.
    composizione3d::imposta_directory(cartella.percorso().c_str());
    composizione3d* d = composizione3d::carica("copia_cubo", 0, 0, 0, 0);
    ASSERT_EQ(d->materiali.numero, c->materiali.numero);
    // There is one group for each material here, so the same index walks both lists.
    for (int i = 0; i < c->materiali.numero; ++i) {
        EXPECT_STREQ(d->materiali.elemento(i)->nome, c->materiali.elemento(i)->nome);
        ASSERT_EQ(d->gruppi.elemento(i)->numero, c->gruppi.elemento(i)->numero);
        primitiva3d* a = primitiva(c, i, 0);
        primitiva3d* b = primitiva(d, i, 0);
        EXPECT_STREQ(a->tipo, b->tipo);
        ASSERT_EQ(a->numero, b->numero);
        // Linking sorts faces of equal distance in no fixed order: compare the faces as a set.
        EXPECT_EQ(facce(a), facce(b));
    }
    geometria3d* ga = c->geometria();
    geometria3d* gb = d->geometria();
    ASSERT_EQ(ga->numero_vertici, gb->numero_vertici);
    // A vertex has three sets of four floats: position, normal and texture coordinate. The
    // tolerance allows for the rounding of numbers written as text.
    for (int k = 0; k < ga->numero_vertici * 12; ++k)
        EXPECT_NEAR(ga->vertici[k], gb->vertici[k], 5e-5) << k;
    EXPECT_EQ(d->FLAG, c->FLAG);
    rilascia(d);
    rilascia(c);
}

TEST_F(ComposizioneGL, OlderLayoutLoadsIntoTheGroupsItNamesAndDeindexes)
{
    cartella_temporanea cartella;
    cartella.scrivi("antico.kr8c", composizione_antica);
    composizione3d::imposta_directory(cartella.percorso().c_str());
    composizione3d* c = composizione3d::carica("antico", 0, 0, 0, 0);
    // The composition and its geometry have separate flags: 7 is read from the file's header,
    // while 0 on the geometry marks positions, normals and texture coordinates with indices of
    // their own.
    EXPECT_EQ(c->FLAG, 7);
    EXPECT_EQ(c->geometria()->FLAG, 0);
    // The first number of an older primitive line is its material: QUAD 1 goes to group 1 and TRIS
    // 0 to group 0, whatever their order in the file.
    ASSERT_EQ(c->gruppi.elemento(1)->numero, 1);
    EXPECT_STREQ(primitiva(c, 1, 0)->tipo, "QUAD");
    ASSERT_EQ(c->gruppi.elemento(0)->numero, 1);
    EXPECT_STREQ(primitiva(c, 0, 0)->tipo, "MESH");   // the strip became a mesh
    // A strip of four corners makes two triangles, and a mesh lists all three corners of both.
    EXPECT_EQ(primitiva(c, 0, 0)->numero, 6);
    // Gives each distinct combination of indices one vertex of its own, so that a single index is
    // enough for all the sets.
    c->deindicizza();
    geometria3d* g = c->geometria();
    EXPECT_EQ(g->FLAG, 1);
    // Distinct (vertex, texture, normal) triples in walking order, the mesh's group first:
    // (0,0,0) (1,0,0) (4,1,0) (2,1,0), then the quad's (1,1,0) (3,0,0).
    EXPECT_EQ(g->numero_vertici, 6);
    EXPECT_FLOAT_EQ(g->valore(2, 0)[1], 1.0f);   // vertex 4's position
    EXPECT_FLOAT_EQ(g->valore(4, 2)[0], 1.0f);   // texture 1
    EXPECT_FLOAT_EQ(g->valore(4, 0)[0], 1.0f);   // vertex 1's position
    primitiva3d* q = primitiva(c, 1, 0);
    // After the conversion the three index lists must agree at every corner, or a drawing with one
    // index would mix attributes of different vertices.
    for (int k = 0; k < q->numero; ++k) {
        EXPECT_EQ(q->indici_texture[k], q->indici_vertici[k]);
        EXPECT_EQ(q->indici_normali[k], q->indici_vertici[k]);
    }
    rilascia(c);
}

TEST_F(ComposizioneGL, MalformedFilesFailWithTheNameAndRegisterNothing)
{
    cartella_temporanea cartella;
    composizione3d::imposta_directory(cartella.percorso().c_str());
    // Header and geometry are valid by themselves; most cases join them to one broken part, so
    // that the refusal has a single cause.
    const std::string testa = "Kr8C VERSIONE: 5.0 MATERIALI: 1 GEOMETRIE: 1 PRIMITIVE: 1 FLAG: 0 Kr8M demo_rosso ";
    const std::string geometria =
        "Kr8G { VERTICI: 3 SETNORMALI: 1 SETCOORDTEX: 1 SETAUX: 0 FLAG: 1 "
        "0 0 0 1 0 1 0 1 0 0 0 1 1 0 0 1 0 1 0 1 1 0 0 1 0 1 0 1 0 1 0 1 0 1 0 1 } ";
    // The name serves as file name and as the text expected from the exception. The cases cover a
    // missing brace, a wrong tag, a cut file, vertex index 7 among three vertices, group 4 with
    // one material, no geometry, a negative count, a huge one, an unknown material and a wrong
    // opening word.
    struct caso {
        const char* nome;
        std::string testo;
    } casi[] = {
        {"senza_graffa", testa + geometria + "Kr8P TRI V: 3 F: 0 0 0 0 1 1 1 2 2 2 } INDMAT 0"},
        {"senza_kr8p", testa + geometria + "Kr8X { TRI V: 3 F: 0 0 0 0 1 1 1 2 2 2 } INDMAT 0"},
        {"tronca", testa + geometria + "Kr8P { TRI V: 3 F: 0 0 0 0 1 1"},
        {"indice_fuori", testa + geometria + "Kr8P { TRI V: 3 F: 0 0 0 0 1 1 1 7 7 7 } INDMAT 0"},
        {"gruppo_fuori", testa + geometria + "Kr8P { TRI V: 3 F: 0 0 0 0 1 1 1 2 2 2 } INDMAT 4"},
        {"senza_geometria",
         "Kr8C MATERIALI: 1 GEOMETRIE: 0 PRIMITIVE: 0 FLAG: 0 Kr8M demo_rosso"},
        {"negativa", "Kr8C MATERIALI: -3 GEOMETRIE: 1 PRIMITIVE: 0 FLAG: 0"},
        {"enorme", "Kr8C MATERIALI: 1 GEOMETRIE: 1 PRIMITIVE: 2000000000 FLAG: 0"},
        {"materiale_mancante", testa.substr(0, testa.size() - 11) + "manca " + geometria},
        {"magia", "Kr9C " + testa.substr(5)},
    };
    for (const caso& c : casi) {
        cartella.scrivi(std::string(c.nome) + ".kr8c", c.testo);
        EXPECT_EQ(testo_lanciato([&] { composizione3d::carica(c.nome); }), c.nome);
        // A failed load must leave no entry behind, or the next request for the same name could
        // receive a half-read model.
        EXPECT_EQ(cache_composizioni.trova(c.nome), nullptr) << c.nome;
    }
    EXPECT_EQ(testo_lanciato([] { composizione3d::carica("non_esiste"); }), "non_esiste");
}

// The last argument decides on sharing: with 1 both calls return the same object and its count
// rises to 2, with 0 the caller gets a separate object with a count of 1.
TEST_F(ComposizioneGL, CacheSharesOnlyWhenAsked)
{
    composizione3d* a = composizione3d::carica("demo_lastra", 0, 0, 0, 1);
    composizione3d* b = composizione3d::carica("demo_lastra", 0, 0, 0, 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->riferimenti, 2);
    composizione3d* c = composizione3d::carica("demo_lastra", 0, 0, 0, 0);
    EXPECT_NE(c, a);
    EXPECT_EQ(c->riferimenti, 1);
    rilascia(b);
    rilascia(a);
    // The entry disappears with the last shared reference. The private copy is still alive here,
    // so it was not registered under the name.
    EXPECT_EQ(cache_composizioni.trova("demo_lastra"), nullptr);
    rilascia(c);
}

TEST_F(ComposizioneGL, GeometrySelectionKeepsEveryLinkedIndexInside)
{
    composizione3d* c = composizione3d::carica("demo_cubo", 0, 1, 0, 0);
    geometria3d* copia = c->geometria()->clona();
    // Moving one vertex out to 9 gives the copy a radius that the unit cube cannot have, so the
    // radius check below tells which geometry is in use.
    copia->posizione(0)[0] = 9.0f;
    // Writing through posizione() changes only the coordinates; the radius has to be computed
    // again by hand.
    copia->calcola_raggio();
    c->aggiungi_geometria(copia);
    // The composition holds its own reference after adding, so the test gives up the one it got
    // from clona().
    rilascia(copia);
    EXPECT_EQ(c->geometria_corrente, 0);
    c->seleziona_geometria(1);
    EXPECT_EQ(c->geometria_corrente, 1);
    EXPECT_GT(c->raggio, 9.0f);
    // Valid indices run from 0 to the count less one. With two geometries, 2 is outside and the
    // selection stays where it was.
    c->seleziona_geometria(2);   // the count: no change
    EXPECT_EQ(c->geometria_corrente, 1);
    geometria3d* piccola = new geometria3d("piccola", 4, 3);
    // One vertex is far below the 24 that the cube's primitives need, their highest index being
    // 23.
    piccola->aggiungi_vertice();
    c->aggiungi_geometria(piccola);
    rilascia(piccola);
    c->seleziona_geometria(1);
    // The same index 2 now exists, so this time the size of the geometry is what refuses it.
    // Accepting it would let the primitives read past its vertices.
    c->seleziona_geometria(2);   // too small for the linked primitives: refused
    EXPECT_EQ(c->geometria_corrente, 1);
    rilascia(c);
}

TEST_F(ComposizioneGL, MergingKeepsEveryMaterialDrawable)
{
    composizione3d* cubo = composizione3d::carica("demo_cubo", 0, 0, 0, 0);
    composizione3d* lastra = composizione3d::carica("demo_lastra", 0, 0, 0, 0);
    // Saved before merging, because fondi() appends the other model's vertices to this geometry
    // and the old count becomes the offset of the new ones.
    const int vertici_cubo = cubo->geometria()->numero_vertici;
    cubo->fondi(lastra);
    ASSERT_EQ(cubo->materiali.numero, 3);
    EXPECT_STREQ(cubo->materiali.elemento(2)->nome, "demo_vetro");
    ASSERT_EQ(cubo->gruppi.numero, 3);   // the new material got its group
    ASSERT_EQ(cubo->gruppi.elemento(2)->numero, 1);
    EXPECT_EQ(cubo->geometria()->numero_vertici, vertici_cubo + lastra->geometria()->numero_vertici);
    primitiva3d* p = primitiva(cubo, 2, 0);
    // The slab's indices started at 0 in its own geometry; they must be shifted by the cube's 24
    // vertices to keep pointing at the slab.
    EXPECT_GE(p->indici_vertici[0], vertici_cubo);
    EXPECT_GT(p->raggio, 0.0f);   // linked again
    // Merging a second copy of the cube into itself shares materials by name.
    composizione3d* altro = composizione3d::carica("demo_cubo", 0, 0, 0, 0);
    // Both material names are already present, so no material is added and the primitives join the
    // existing groups: group 0 goes from one to two.
    cubo->fondi(altro);
    EXPECT_EQ(cubo->materiali.numero, 3);
    EXPECT_EQ(cubo->gruppi.elemento(0)->numero, 2);
    // Joins the primitives within a group. Group 0 had two of 20 indices, five quads each, and
    // ends with one of 40.
    cubo->fondi_primitive();
    EXPECT_EQ(cubo->gruppi.elemento(0)->numero, 1);
    EXPECT_EQ(primitiva(cubo, 0, 0)->numero, 40);
    // A material added past the spare groups still gets one, so drawing finds a group for it.
    materiale3d* m = materiale3d::carica("demo_albero");
    cubo->aggiungi_materiale(m);
    rilascia(m);
    EXPECT_EQ(cubo->gruppi.numero, 4);
    mondo3d mondo;
    mondo.carica_identita();
    // These draws have no pixel check; they walk all the groups in the opaque, transparent and
    // depth passes, where a material without a group would be found.
    cubo->disegna(&mondo, PASSATA_OPACA, 1.0f);
    cubo->disegna(&mondo, PASSATA_TRASPARENTE, 1.0f);
    cubo->disegna(&mondo, 0, 1.0f);
    rilascia(altro);
    rilascia(lastra);
    rilascia(cubo);
}

TEST_F(ComposizioneGL, DrawsOnlyTheMaterialsOfThePass)
{
    // Light 1 gives a white ambient, as the sky does.
    const float zero[4] = {0, 0, 0, 1}, bianco[4] = {1, 1, 1, 1};
    // With the sun's diffuse part at zero only the ambient light colours the model, so the centre
    // is lit whichever way the visible face is turned.
    glLightfv(GL_LIGHT0, GL_DIFFUSE, zero);
    glLightfv(GL_LIGHT1, GL_AMBIENT, bianco);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The box is deeper than the model, whose radius is about 0.87, so no rotation cuts it at the
    // near or far plane.
    glOrtho(-1, 1, -1, 1, -3, 3);
    glMatrixMode(GL_MODELVIEW);
    mondo3d mondo;
    mondo.carica_identita();
    mondo.ruota(0.6f, 1, 1, 0);
    glClearColor(0, 0, 0, 1);
    composizione3d* c = composizione3d::carica("demo_cubo", 0, 0, 0, 0);
    // The pixel is the centre of the 128 x 128 window. The frame is cleared to black, so a channel
    // sum above 30 means that the model was drawn there.
    auto centro_acceso = [] {
        banco_gl::colore p = banco_gl::leggi_pixel(64, 64);
        return p.r + p.g + p.b > 30;
    };
    // A mask may name several passes: with opaque and shadows together the opaque materials are
    // still drawn, while the transparent and reflection passes must leave the frame black.
    struct caso {
        unsigned maschera;
        bool disegna;
    } casi[] = {{PASSATA_OPACA, true}, {PASSATA_TRASPARENTE, false}, {PASSATA_RIFLESSO, false},
                {PASSATA_OPACA | PASSATA_OMBRE, true}};
    for (const caso& k : casi) {
        // Without clearing, the lit centre of the first case would remain and the two cases that
        // draw nothing would fail.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        c->disegna(&mondo, k.maschera, 1.0f);
        EXPECT_EQ(centro_acceso(), k.disegna) << k.maschera;
    }
    // Materials of the shadow pass alone: the colour pass skips the whole model.
    for (int i = 0; i < c->materiali.numero; ++i)
        c->materiali.elemento(i)->maschera_passate = PASSATA_OMBRE;
    // The model keeps its own pass flags beside those of its materials, and they let it be skipped
    // as a whole. Changing the materials directly does not update them, so the test does.
    c->flag_passate = PASSATA_OMBRE;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    c->disegna(&mondo, PASSATA_OPACA, 1.0f);
    EXPECT_FALSE(centro_acceso());
    // The depth pass of every material writes depth only.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Mask 0 draws all the materials whatever their passes, so the model appears here though the
    // opaque pass has just skipped it.
    c->disegna(&mondo, 0, 1.0f);
    // Starts at the value of an empty depth buffer, so a read that fails cannot pass for a drawn
    // model.
    float profondita = 1.0f;
    glReadPixels(64, 64, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &profondita);
    EXPECT_LT(profondita, 1.0f);
    rilascia(c);
}

TEST_F(ComposizioneGL, ExportsWavefrontText)
{
    cartella_temporanea cartella;
    composizione3d* c = composizione3d::carica("demo_cubo", 0, 0, 0, 0);
    c->salva_obj(cartella.file("cubo.obj").c_str());
    const std::string testo = cartella.leggi("cubo.obj");
    // Searching backwards from position 0 can only match at the start, so this checks how the text
    // begins: comment, object name, then the first vertex.
    EXPECT_EQ(testo.rfind("# Obj exported from Kr8\no demo_cubo\nv ", 0), 0u);
    // The faces must follow their material line directly, since in this format a material applies
    // to the faces after it.
    EXPECT_NE(testo.find("usemtl demo_giallo\nf "), std::string::npos);
    EXPECT_NE(testo.find("vt 0.000000 -1.000000"), std::string::npos);
    rilascia(c);
}

TEST_F(ComposizioneGL, DemoGeometryFilesAndTheOlderDemoModelLoad)
{
    // Geometries loaded by themselves have their own folder setting, which the fixture leaves
    // alone.
    geometria3d::imposta_directory((cartella_run() + "oggetti/").c_str());
    // The expected columns are the number of attribute sets, the geometry flag (0 for separate
    // indices) and the vertex count. The second file has a fourth, auxiliary set.
    struct caso {
        const char* nome;
        int insiemi, flag, vertici;
    } casi[] = {{"demo_quadrato", 3, 1, 4}, {"demo_ausiliario", 4, 1, 3}, {"demo_vecchia", 3, 0, 3}};
    for (const caso& c : casi) {
        geometria3d* g = geometria3d::carica(c.nome);
        EXPECT_EQ(g->insiemi, c.insiemi) << c.nome;
        EXPECT_EQ(g->FLAG, c.flag) << c.nome;
        EXPECT_EQ(g->numero_vertici, c.vertici) << c.nome;
        if (c.flag == 0) {
            EXPECT_FLOAT_EQ(g->valore(0, 1)[1], 1.0f);   // the surplus normal line
        }
        rilascia(g);
    }
    composizione3d* c = composizione3d::carica("demo_antico", 0, 0, 0, 0);
    EXPECT_STREQ(primitiva(c, 0, 0)->tipo, "QUAD");
    EXPECT_STREQ(primitiva(c, 1, 0)->tipo, "MESH");
    // As in the hand-written older file, a strip of four corners arrives as a mesh of two
    // triangles, six indices.
    EXPECT_EQ(primitiva(c, 1, 0)->numero, 6);
    c->deindicizza();
    EXPECT_EQ(c->geometria()->FLAG, 1);
    mondo3d mondo;
    mondo.carica_identita();
    c->disegna(&mondo, PASSATA_OPACA, -1.0f);
    rilascia(c);
}

// A file with a second geometry of two vertices under a triangle on vertices 0-2: it loads on the first
// geometry, and selecting the second is refused with a log line; a third geometry that is large enough is
// taken.
TEST_F(ComposizioneGL, AFileGeometryTooSmallForTheLinkedIndicesIsRefusedWithALogLine)
{
    cartella_temporanea cartella;
    composizione3d::imposta_directory(cartella.percorso().c_str());
    // Writes a geometry with vertices at x, x + 1 and so on along the first axis, twelve numbers
    // for each vertex. Different starting points give the three geometries different radii.
    auto geometria = [](int vertici, float x) {
        std::string g = "Kr8G { VERTICI: " + std::to_string(vertici) +
                        " SETNORMALI: 1 SETCOORDTEX: 1 SETAUX: 0 FLAG: 1 ";
        for (int v = 0; v < vertici; ++v)
            g += std::to_string(x + v) + " 0 " + std::to_string(v % 2) + " 1 0 1 0 1 0 0 0 1 ";
        return g + "} ";
    };
    cartella.scrivi("tre_geometrie.kr8c", "Kr8C VERSIONE: 5.0 MATERIALI: 1 GEOMETRIE: 3 PRIMITIVE: 1 FLAG: 0 "
                                          "Kr8M demo_rosso " +
                                              geometria(3, 0) + geometria(2, 5) + geometria(4, 9) +
                                              "Kr8P { TRI V: 3 F: 0 0 0 0 1 1 1 2 2 2 } INDMAT 0");
    // Created before loading, so that a refusal logged during the load would be seen too.
    registro_log log;
    composizione3d* c = composizione3d::carica("tre_geometrie", 0, 0, 0, 0);
    ASSERT_EQ(c->geometrie.numero, 3);
    // The triangle uses vertices 0 to 2, so a geometry needs at least three to be selected.
    EXPECT_EQ(c->indice_massimo_collegato, 2);
    EXPECT_EQ(c->geometria_corrente, 0);
    EXPECT_FALSE(log.contiene("troppo piccola")) << log.testo();
    c->seleziona_geometria(1);
    EXPECT_EQ(c->geometria_corrente, 0);
    // A refused selection must leave the index and the geometry in use as they were, still
    // matching each other.
    EXPECT_EQ(c->geometria(), c->geometrie.elemento(0));
    EXPECT_TRUE(log.contiene("Geometria troppo piccola per le primitive")) << log.testo();
    // Four vertices cover the highest index 2, so the earlier refusal does not block a later valid
    // choice.
    c->seleziona_geometria(2);
    EXPECT_EQ(c->geometria_corrente, 2);
    // The model's radius has to follow the selected geometry, not stay with the one it was loaded
    // on.
    EXPECT_FLOAT_EQ(c->raggio, c->geometrie.elemento(2)->raggio);
    mondo3d mondo;
    mondo.carica_identita();
    c->disegna(&mondo, PASSATA_OPACA, 1.0f);
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
    rilascia(c);
    // The temporary folder is removed when the test ends, so the static setting is moved off it.
    composizione3d::imposta_directory((cartella_run() + "oggetti/").c_str());
}
