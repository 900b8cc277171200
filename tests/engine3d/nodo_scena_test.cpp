// The scene graph: tree links, bounding spheres, the preparation and drawing walks, and the node file.
#include "Kr8_Cache.h"
#include "Kr8_Materiale.h"
#include "Kr8_MeshPoligoni.h"
#include "Kr8_NodoScena.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"
#include "banco_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A node that records the order in which it is prepared and drawn.
std::vector<std::string> visite;

class nodo_registra : public nodo_scena3d {
public:
    nodo_registra(const char* nome, float x, float r) : nodo_scena3d(nome, 9), x(x), r(r) {}
    int prepara(scena3d*) override
    {
        visite.push_back(std::string("prepara ") + nome);
        flag_passate = 2;
        return 1;
    }
    int disegna(scena3d*, unsigned) override
    {
        visite.push_back(std::string("disegna ") + nome);
        return 1;
    }
    float calcola_sfera(float* centro) override
    {
        centro[0] = x;
        centro[1] = centro[2] = 0.0f;
        return r;
    }
    float x, r;
};

// The returned pointer is borrowed: the creation reference is dropped here, so the node lives only
// as long as the parent or another owner holds it.
nodo_registra* figlio(nodo_scena3d* genitore, const char* nome, float x = 0.0f, float r = 1.0f)
{
    nodo_registra* n = new nodo_registra(nome, x, r);
    genitore->aggiungi_figlio(n);
    rilascia(n);
    return n;
}

nodo_scena3d* leggi_testo(const std::string& testo, const char* nome)
{
    return leggi_testo_con(testo, [&](std::FILE* f) { return nodo_scena3d::leggi(f, nome); });
}

}  // namespace

TEST(NodoScena, ChildrenAreRetainedAndReleasedWithTheParent)
{
    nodo_scena3d* radice = new nodo_scena3d("radice", 1);
    nodo_scena3d* a = new nodo_scena3d("a", 1);
    nodo_scena3d* b = new nodo_scena3d("b", 1);
    radice->aggiungi_figlio(a);
    radice->aggiungi_figlio(b);
    radice->aggiungi_figlio(a);   // already has a parent: nothing
    EXPECT_EQ(a->riferimenti, 2);
    EXPECT_EQ(radice->numero_figli(), 2);
    EXPECT_EQ(a->radice, radice);
    EXPECT_EQ(radice->ultimo_figlio, b);
    // stacca unlinks a and makes it its own root but does not drop the parent's reference. That
    // reference passes to the caller, so a needs two releases, one here and one at the end.
    a->stacca();
    EXPECT_EQ(radice->primo_figlio, b);
    EXPECT_EQ(a->radice, a);
    rilascia(a);   // the parent's reference
    // This is the root's last reference. Its destruction releases b, leaving the test's own
    // reference, and clears b's parent link so that it does not point at a dead node.
    rilascia(radice);
    EXPECT_EQ(b->riferimenti, 1);
    EXPECT_EQ(b->genitore, nullptr);
    rilascia(a);
    rilascia(b);

    EXPECT_ANY_THROW(nodo_scena3d(std::string(128, 'n').c_str(), 1));
}

TEST(NodoScena, PriorityInsertionKeepsTiesInOrder)
{
    nodo_scena3d radice("radice", 1);
    // Lower priorities go first and equal ones keep their arrival order: a, then b before a, then
    // c after a because both have 5, then d in front, which gives d b a c.
    for (const auto& [nome, p] : std::vector<std::pair<const char*, int>>{{"a", 5}, {"b", 3}, {"c", 5}, {"d", 1}}) {
        nodo_scena3d* n = new nodo_scena3d(nome, 6);
        n->priorita = p;
        radice.inserisci_figlio_per_priorita(n);
        rilascia(n);
    }
    std::string ordine;
    for (nodo_scena3d* f = radice.primo_figlio; f; f = f->fratello_successivo)
        ordine += f->nome;
    EXPECT_EQ(ordine, "dbac");
    EXPECT_EQ(radice.ultimo_figlio->fratello_precedente->nome, std::string("a"));
}

TEST(NodoScena, WalksSkipInactiveChildrenAndReverseForTheTransparentPass)
{
    visite.clear();
    nodo_scena3d radice("radice", 1);
    figlio(&radice, "uno");
    figlio(&radice, "due")->flag |= NODO_INATTIVO;
    figlio(&radice, "tre");
    EXPECT_EQ(radice.prepara(nullptr), 1);
    EXPECT_EQ(radice.flag_passate, 2);
    radice.disegna(nullptr, 2);
    // Pass 4 visits the children from last to first. They still get the call although their mask
    // holds only 2, so the parent does not filter by flag_passate here.
    radice.disegna(nullptr, 4);
    EXPECT_EQ(visite, (std::vector<std::string>{"prepara uno", "prepara tre", "disegna uno", "disegna tre",
                                                "disegna tre", "disegna uno"}));
}

TEST(NodoScena, SpheresMergeAndUnboundedChildrenGiveMinusOne)
{
    nodo_scena3d radice("radice", 1);
    figlio(&radice, "a", 0.0f, 1.0f);
    figlio(&radice, "b", 4.0f, 1.0f);
    figlio(&radice, "spenta", 100.0f, 1.0f)->flag |= NODO_INATTIVO;
    float c[3];
    // Along x the two active spheres cover -1 to 1 and 3 to 5. The merged one spans -1 to 5, so
    // its centre is 2 and its radius 3; the inactive node at 100 would have stretched it far
    // beyond.
    EXPECT_FLOAT_EQ(radice.calcola_sfera(c), 3.0f);
    EXPECT_FLOAT_EQ(c[0], 2.0f);

    // This sphere covers 2 to 3 and already lies inside the merged one, which stays as it is. The
    // next, -8 to 12, contains all the others and replaces it.
    figlio(&radice, "dentro", 2.5f, 0.5f);
    EXPECT_FLOAT_EQ(radice.calcola_sfera(c), 3.0f);
    figlio(&radice, "grande", 2.0f, 10.0f);
    EXPECT_FLOAT_EQ(radice.calcola_sfera(c), 10.0f);

    nodo_posizione3d posto("posto", 7);
    posto.aggiungi_figlio(&radice);   // a member node: the tree takes a reference, given back below
    trasla_matrice(posto.locale, 0, 5, 0);
    EXPECT_FLOAT_EQ(posto.calcola_sfera(c), 10.0f);
    EXPECT_FLOAT_EQ(c[1], 5.0f);
    // radice is a local object, so its count must return to 1 here and not reach 0, and it must
    // leave the tree before posto is destroyed.
    radice.stacca();
    rilascia(&radice);

    // One unbounded child makes the whole group unbounded. The flag wins over the radius of 1 that
    // the node itself would return.
    figlio(&radice, "illimitata")->flag |= NODO_ILLIMITATO;
    EXPECT_FLOAT_EQ(radice.calcola_sfera(c), -1.0f);
}

TEST(NodoScena, FactoriesAndTheBuiltInKinds)
{
    nodo_scena3d* m = crea_nodo("m", tipo_nodo_materiale);
    nodo_scena3d* p = crea_nodo("p", tipo_nodo_mesh);
    nodo_scena3d* g = crea_nodo("g", 9);
    EXPECT_NE(dynamic_cast<nodo_materiale3d*>(m), nullptr);
    EXPECT_NE(dynamic_cast<nodo_mesh_poligoni3d*>(p), nullptr);
    EXPECT_EQ(g->tipo(), 9);
    rilascia(m);
    rilascia(p);
    rilascia(g);
    EXPECT_ANY_THROW(crea_nodo("radice", tipo_scena));

    // A factory returns null for the types it does not handle, and crea_nodo then falls back to
    // the built-in classes: 42 becomes a nodo_registra, while 2 still gives a material node.
    registra_fabbrica_nodo([](const char* nome, int tipo) -> nodo_scena3d* {
        return tipo == 42 ? new nodo_registra(nome, 0, 1) : nullptr;
    });
    nodo_scena3d* fatto = crea_nodo("fatto", 42);
    EXPECT_NE(dynamic_cast<nodo_registra*>(fatto), nullptr);
    rilascia(fatto);
    nodo_scena3d* normale = crea_nodo("normale", 2);
    EXPECT_NE(dynamic_cast<nodo_materiale3d*>(normale), nullptr);
    rilascia(normale);
    // The table is global; without this the factory would stay registered for the tests that
    // follow.
    fabbriche_nodi_scena.numero = 0;
}

TEST(NodoScena, BadNodeFilesFailWithTheName)
{
    // Each text breaks at another point: a child block that ends right after its brace, a word in
    // place of a number, a missing closing brace, and a child whose file does not exist. The
    // thrown text names the outer node, even when the trouble is in a child.
    const struct {
        const char* nome;
        std::string testo;
    } casi[] = {
        {"troncato", "VERSIONE: 7.0 TIPO: GRUPPO PRIORITA: 0 SOTTONODI: 2 Kr8N {"},
        {"numero", "VERSIONE: 7.0 TIPO: GRUPPO PRIORITA: zero"},
        {"chiusura", "VERSIONE: 7.0 TIPO: GRUPPO PRIORITA: 0 SOTTONODI: 1 Kr8N { VERSIONE: 7.0 TIPO: GRUPPO "
                     "PRIORITA: 0 SOTTONODI: 0"},
        {"mancante", "VERSIONE: 7.0 TIPO: GRUPPO PRIORITA: 0 SOTTONODI: 1 Kr8N nessun_file"},
    };
    for (const auto& c : casi) {
        try {
            rilascia(leggi_testo(c.testo, c.nome));
            ADD_FAILURE() << c.nome;
        } catch (const char* testo) {
            EXPECT_STREQ(testo, c.nome);
        }
    }
}

TEST(NodoScena, AFileThatNamesItselfFailsInsteadOfRecursing)
{
    cartella_temporanea cartella;
    cartella.scrivi("ciclo.kr8n", "Kr8N\nVERSIONE: 7.0 TIPO: GRUPPO PRIORITA: 0 SOTTONODI: 1 Kr8N ciclo\n");
    imposta_directory_nodi(cartella.percorso().c_str());
    EXPECT_ANY_THROW(carica_nodo("ciclo"));
    cartella.scrivi("magia.kr8n", "Kr8X\n");
    EXPECT_ANY_THROW(carica_nodo("magia"));
    imposta_directory_nodi("");
}

class NodoScenaGL : public TestGL {
protected:
    cartella_temporanea cartella;
    void SetUp() override
    {
        TestGL::SetUp();
        imposta_directory_nodi(cartella_run("scena").c_str());
        mesh_poligoni3d::imposta_directory(cartella_run("scena").c_str());
        materiale3d::imposta_directory(cartella_run("materiali").c_str());
        shader3d::imposta_directory(cartella_run("materiali").c_str());
        texture2d::imposta_directory(cartella_run("materiali").c_str());
    }
    void TearDown() override
    {
        // Empty caches show that the test gave back each tree it loaded; one forgotten rilascia
        // would leave its materials, meshes or textures counted here.
        EXPECT_EQ(cache_materiali.numero, 0);
        EXPECT_EQ(cache_mesh.numero, 0);
        EXPECT_EQ(registro_texture.numero, 0);
        imposta_directory_nodi("");
        mesh_poligoni3d::imposta_directory("");
        materiale3d::imposta_directory("");
        shader3d::imposta_directory("");
        texture2d::imposta_directory("");
        TestGL::TearDown();
    }

    // The ASSERT lines leave only this helper, not the test that called it. Each cast is checked
    // before its pointer is used, since a wrong node type yields null.
    static void expect_albero(nodo_scena3d* n)
    {
        ASSERT_EQ(n->numero_figli(), 2);
        nodo_materiale3d* piano = dynamic_cast<nodo_materiale3d*>(n->primo_figlio);
        ASSERT_NE(piano, nullptr);
        EXPECT_EQ(piano->priorita, 1);
        ASSERT_NE(piano->materiale, nullptr);
        EXPECT_EQ(piano->materiale->flag_materiale, 0x1001000u);
        nodo_mesh_poligoni3d* mesh = dynamic_cast<nodo_mesh_poligoni3d*>(piano->primo_figlio);
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(mesh->mesh, nullptr);
        EXPECT_EQ(mesh->mesh->numero_vertici(), 4);
        nodo_materiale3d* foglia = dynamic_cast<nodo_materiale3d*>(n->ultimo_figlio);
        ASSERT_NE(foglia, nullptr);
        EXPECT_EQ(foglia->priorita, 2);
        ASSERT_NE(foglia->materiale, nullptr);
        EXPECT_EQ(foglia->materiale->numero_unita, 1);
        nodo_mesh_poligoni3d* foglia_mesh = dynamic_cast<nodo_mesh_poligoni3d*>(foglia->primo_figlio);
        ASSERT_NE(foglia_mesh, nullptr);
        ASSERT_NE(foglia_mesh->mesh, nullptr);
        EXPECT_EQ(foglia_mesh->mesh->float_per_vertice, 8);
    }
};

TEST_F(NodoScenaGL, DemoTreeLoadsWithInlineAndNamedChildren)
{
    nodo_scena3d* albero = carica_nodo("demo_albero");
    EXPECT_EQ(albero->tipo(), tipo_gruppo_file);
    EXPECT_STREQ(albero->nome, "demo_albero");
    // An inline child has no name in the file and takes its parent's name plus _n and its
    // position, level by level. A child stored in its own file keeps that file's name, and its
    // inline mesh adds _msh to the name of its node.
    EXPECT_STREQ(albero->primo_figlio->nome, "demo_albero_n0");
    EXPECT_STREQ(albero->primo_figlio->primo_figlio->nome, "demo_albero_n0_n0");
    EXPECT_STREQ(albero->ultimo_figlio->nome, "demo_foglia");
    EXPECT_STREQ(dynamic_cast<nodo_mesh_poligoni3d*>(albero->ultimo_figlio->primo_figlio)->mesh->nome,
                 "demo_foglia_n0_msh");
    expect_albero(albero);
    rilascia(albero);
}

TEST_F(NodoScenaGL, TreesWriteAndReadBackEqual)
{
    nodo_scena3d* albero = carica_nodo("demo_albero");
    const int tutto_in_linea = SALVA_FIGLI_IN_LINEA | SALVA_MATERIALI_IN_LINEA | SALVA_MESH_IN_LINEA;
    albero->salva(tutto_in_linea, cartella.percorso().c_str(), "in_linea");
    const std::string testo = cartella.leggi("in_linea.kr8n");
    EXPECT_EQ(testo.rfind("Kr8N\n\nVERSIONE: 7.0\n\nTIPO: GRUPPO\nPRIORITA: 0\nSOTTONODI: 2\n", 0), 0u);

    imposta_directory_nodi(cartella.percorso().c_str());
    nodo_scena3d* riletto = carica_nodo("in_linea");
    expect_albero(riletto);
    EXPECT_STREQ(dynamic_cast<nodo_materiale3d*>(riletto->primo_figlio)->materiale->nome, "in_linea_n0_mat");
    rilascia(riletto);

    // Named children, each saved to its own file.
    albero->salva(SALVA_FIGLI_IN_FILE | SALVA_MATERIALI_IN_LINEA | SALVA_MESH_IN_LINEA, nullptr, "per_nome");
    // With a null directory the files still land in the temporary folder, which is the node
    // directory at this point. The parent keeps just the child's name, so the children's files
    // must exist before per_nome can be loaded.
    EXPECT_NE(cartella.leggi("per_nome.kr8n").find("Kr8N demo_albero_n0\n"), std::string::npos);
    EXPECT_FALSE(cartella.leggi("demo_albero_n0.kr8n").empty());
    EXPECT_FALSE(cartella.leggi("demo_foglia.kr8n").empty());
    mesh_poligoni3d::imposta_directory(cartella_run("scena").c_str());
    riletto = carica_nodo("per_nome");
    expect_albero(riletto);
    rilascia(riletto);
    rilascia(albero);
}

TEST_F(NodoScenaGL, MaterialNodesDrawTheirMeshesInTheirPasses)
{
    nodo_scena3d* albero = carica_nodo("demo_albero");
    scena3d* scena = new scena3d("scena");
    nodo_posizione3d* posto = new nodo_posizione3d("posto", 7);
    scena->aggiungi_figlio(posto);
    posto->aggiungi_figlio(albero);
    trasla_matrice(posto->locale, -0.25f, 0.0f, 0.0f);

    // Only the constant white ambient light is left, so the colours do not depend on normals or
    // light positions and can be compared with fixed values.
    const float zero[4] = {0, 0, 0, 1}, bianco[4] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT1, GL_AMBIENT, bianco);
    for (GLenum n : {GL_DIFFUSE, GL_SPECULAR}) {
        glLightfv(GL_LIGHT0, n, zero);
        glLightfv(GL_LIGHT1, n, zero);
    }
    glFogf(GL_FOG_DENSITY, 0.0f);

    // prepara must run before disegna: it fills the world matrices, where element 12 is the x
    // translation, and on the way out puts the current matrix back to the identity.
    EXPECT_EQ(scena->prepara(scena), 1);
    EXPECT_EQ(scena->matrice_corrente, &scena->identita);
    EXPECT_FLOAT_EQ(posto->mondo[12], -0.25f);
    EXPECT_EQ(scena->disegna(scena, 2), 1);
    banco_gl::scrivi_frame("scena_demo_albero");
    // The plain quad, moved left by a quarter of the view, in the lit demo_piano colour.
    EXPECT_TRUE(colore_vicino(50, 64, 128, 204, 77, 4));
    EXPECT_TRUE(colore_vicino(90, 64, 0, 0, 0, 0));
    // The leaf's small quad at the bottom right, in the checker's light colour.
    EXPECT_TRUE(colore_vicino(98, 2, 230, 230, 230, 4));
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_FLOAT_EQ(modelview[12], 0.0f) << "the previous matrix is loaded back";

    // A pass the materials do not take part in draws nothing.
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(scena->disegna(scena, 4), 0);
    EXPECT_TRUE(colore_vicino(50, 64, 0, 0, 0, 0));
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));

    // These are the test's own references. The tree keeps albero and posto alive until scena goes,
    // and only then can the caches empty for TearDown.
    rilascia(albero);
    rilascia(posto);
    rilascia(scena);
}

TEST(NodoScena, StatusPrintNamesTheNodesAndTheirResources)
{
    nodo_scena3d radice("radice", 1);
    nodo_materiale3d* senza = new nodo_materiale3d("senza");
    nodo_mesh_poligoni3d* vuoto = new nodo_mesh_poligoni3d("vuoto");
    radice.aggiungi_figlio(senza);
    radice.aggiungi_figlio(vuoto);
    rilascia(senza);
    rilascia(vuoto);
    ::testing::internal::CaptureStdout();
    radice.stampa_stato();
    // The children print between the parent's two lines, and without a resource each gives only
    // its notice, with no line break.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Attivo radice\nNessun materiale!Nessuna mesh!Disattivo radice\n");
}
