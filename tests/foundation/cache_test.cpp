/*
 * Checks how a cache of three entries shares, drops and looks up reference-counted resources,
 * using a tiny loader over text files. carica_risorsa asks the cache first and reads the file only
 * on a miss; the last rilascia destroys the resource, whose destructor takes it out of the cache.
 * The cache and the read counter are shared by the tests, so each test releases what it loaded and
 * the directory is set back after a change.
 */
#include "cartella_temporanea.h"

#include "KQ_Cache.h"
#include "KQ_File.h"

#include <string>

namespace {
// A resource read from a one-word text file "RISO <value>", shared through its cache like every loader.
struct risorsa;
cache<risorsa*, 3> cache_risorse;
int letture = 0;

struct risorsa : oggetto {
    int valore = 0;
    // Runs also for resources that never got an entry, after a failed read or with a full cache,
    // so rimuovi must cope with a pointer it does not hold.
    ~risorsa() override { cache_risorse.rimuovi(this); }
};

risorsa* carica_risorsa(const char* nome)
{
    if (risorsa* r = cache_risorse.trova(nome))
        return r;
    file f(cache_risorse.percorso(nome, ".riso"), file_lettura);
    ++letture;
    // Room for the 7 characters that %7s may store plus the terminator.
    char magia[8] = {};
    auto* r = new risorsa;
    if (std::fscanf(f.flusso, "%7s %d", magia, &r->valore) != 2 || std::string(magia) != "RISO") {
        rilascia(r);
        throw "magia errata";
    }
    // Registered only after a good read, so a bad file leaves no entry behind.
    cache_risorse.registra(nome, r);
    return r;
}
}  // namespace

TEST(Cache, SecondLoadSharesAndLastReleaseRemovesTheEntry)
{
    cartella_temporanea c;
    cartella_temporanea::scrivi("a.riso", "RISO 1");
    cache_risorse.imposta_directory("");
    letture = 0;
    risorsa* uno = carica_risorsa("a");
    risorsa* due = carica_risorsa("a");
    EXPECT_EQ(uno, due);
    EXPECT_EQ(uno->riferimenti, 2);
    EXPECT_EQ(letture, 1);
    rilascia(uno);
    rilascia(due);
    EXPECT_EQ(cache_risorse.numero, 0);
    risorsa* tre = carica_risorsa("a");
    EXPECT_EQ(letture, 2);
    rilascia(tre);
}

TEST(Cache, RemovingAnEntryMovesTheLastIntoItsSlotAndAFullCacheRegistersNothing)
{
    cartella_temporanea c;
    for (const char* n : {"a", "b", "c", "d"})
        cartella_temporanea::scrivi(std::string(n) + ".riso", "RISO 2");
    risorsa* a = carica_risorsa("a");
    risorsa* b = carica_risorsa("b");
    // b moves from slot 1 to slot 0, and its name must move with it.
    rilascia(a);
    EXPECT_EQ(cache_risorse.numero, 1);
    EXPECT_EQ(cache_risorse.voci[0], b);
    EXPECT_STREQ(cache_risorse.nomi[0], "b");
    risorsa* c2 = carica_risorsa("c");
    risorsa* a2 = carica_risorsa("a");
    EXPECT_EQ(cache_risorse.numero, 3);
    risorsa* d = carica_risorsa("d");
    risorsa* d2 = carica_risorsa("d");
    // With a, b and c holding the three slots, d gets no entry, so its second load reads the file
    // again.
    EXPECT_NE(d, d2);
    EXPECT_EQ(cache_risorse.numero, 3);
    for (risorsa* r : {a2, b, c2, d, d2})
        rilascia(r);
    EXPECT_EQ(cache_risorse.numero, 0);
}

TEST(Cache, OnlyADirectoryKeyedCacheTellsDirectoriesApart)
{
    cartella_temporanea c;
    std::filesystem::create_directories("uno");
    std::filesystem::create_directories("due");
    cartella_temporanea::scrivi("uno/f.riso", "RISO 1");
    cartella_temporanea::scrivi("due/f.riso", "RISO 2");
    for (bool con_directory : {false, true}) {
        cache_risorse.imposta_directory("uno/", con_directory);
        risorsa* r1 = carica_risorsa("f");
        cache_risorse.imposta_directory("due/", con_directory);
        risorsa* r2 = carica_risorsa("f");
        EXPECT_EQ(r1->valore, 1);
        // Without the directory in the key, "f" still finds the entry loaded from uno/, so both
        // pointers share the value 1.
        EXPECT_EQ(r2->valore, con_directory ? 2 : 1);
        EXPECT_EQ(cache_risorse.numero, con_directory ? 2 : 1);
        EXPECT_TRUE(cache_risorse.esiste("f", ".riso"));
        EXPECT_FALSE(cache_risorse.esiste("g", ".riso"));
        rilascia(r1);
        rilascia(r2);
    }
    cache_risorse.imposta_directory("", false);
}

TEST(Cache, MissingFileThrowsThePathAndATooLongPathIsFatal)
{
    cartella_temporanea c;
    cache_risorse.imposta_directory("dir/");
    const char* lanciato = nullptr;
    try {
        carica_risorsa("manca");
    } catch (const char* t) {
        lanciato = t;
    }
    ASSERT_NE(lanciato, nullptr);
    EXPECT_STREQ(lanciato, "dir/manca.riso");
    EXPECT_EQ(cartella_temporanea::ultima_riga_log().rfind("Exception! dir/manca.riso 0 ", 0), 0u);
    std::string lungo(130, 'n');
    // The logged message is the bare name, without directory or extension.
    EXPECT_FATALE(cache_risorse.percorso(lungo.c_str(), ".riso"), lungo);
    cache_risorse.imposta_directory("");
}
