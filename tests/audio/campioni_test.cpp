/*
 * Writes sound files under relative names in a temporary folder, loads them with carica_campione
 * and compares the resulting floats, reference counts or cache entries. A successful load gives
 * the test one reference, which it returns with rilascia; the cache entry goes when the last
 * reference does. Since cache_campioni is global, a reference left behind by one test would still
 * be there for the next one in the same process.
 */
#include "aiuto_audio.h"
#include "foundation/cartella_temporanea.h"

#include "ScritturaSuoni.h"

#include <cstring>
#include <string>

namespace {

std::vector<unsigned char> byte_di(std::initializer_list<int> v)
{
    std::vector<unsigned char> b;
    for (int x : v)
        b.push_back(static_cast<unsigned char>(x));
    return b;
}

// Most significant byte first, the order of chunk sizes in AIFF: 14 becomes 0, 0, 0, 14.
void metti_be32(std::vector<unsigned char>& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<unsigned char>(v >> s));
}

// A FORM/AIFF container with the given chunks (identifier, declared size, body bytes).
struct blocco {
    const char* id;
    // Written as given and not compared with the body, so a case can claim 1000000 bytes over a
    // body of 14.
    uint32_t dimensione;
    std::vector<unsigned char> corpo;
};
std::vector<unsigned char> aiff(const std::vector<blocco>& blocchi)
{
    // The FORM size stays 0 while several cases still expect samples, so the loader must not
    // depend on it.
    std::vector<unsigned char> b = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'I', 'F', 'F'};
    for (const blocco& k : blocchi) {
        b.insert(b.end(), k.id, k.id + 4);
        metti_be32(b, k.dimensione);
        b.insert(b.end(), k.corpo.begin(), k.corpo.end());
    }
    return b;
}

// The samples are copied out before the release, because the buffer may be freed with its last
// reference. That release also lets the next load of the same path read the disk again.
std::vector<float> campioni_di(const std::string& percorso)
{
    suono_buffer* b = carica_campione(percorso.c_str());
    std::vector<float> v(b->campioni(), b->campioni() + b->numero_campioni());
    rilascia(b);
    return v;
}

}  // namespace

TEST(Campioni, EachFormatDecodesToMonoFloats)
{
    cartella_temporanea c;
    // Own format: 4 samples round-trip through the encoder; a ninth data byte is ignored.
    const std::vector<int8_t> quattro = {10, -128, 127, -3};
    unsigned char cod[16];
    // 12 is the four leading bytes plus two for each of the 4 samples; this is why a single data
    // byte, in the 5-byte case below, gives no sample.
    ASSERT_EQ(codifica_campione(quattro.data(), 4, cod), 12);
    std::vector<unsigned char> proprio(cod, cod + 12);
    proprio.push_back(0x77);
    ASSERT_TRUE(strumenti_audio::scrivi_byte("proprio.raw", proprio));

    // Offset and block size take the first eight bytes, then come big-endian 16-bit samples:
    // 0x4000 is 16384, and 16384 / 32768 = 0.5.
    const std::vector<unsigned char> ssnd = byte_di({0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x00, 0xC0, 0x00, 0x7F, 0xFF});
    // Offset 4 skips the four 9s, leaving 0x2000 = 8192, which gives 0.25.
    const std::vector<unsigned char> ssnd4 = byte_di({0, 0, 0, 4, 0, 0, 0, 0, 9, 9, 9, 9, 0x20, 0x00});
    // With a COMM body of zeros the samples must still come out, so decoding can't rely on its
    // fields.
    const std::vector<unsigned char> comm(18, 0);

    struct caso {
        const char* nome;
        std::vector<unsigned char> contenuto;
        std::vector<float> atteso;
    };
    // Raw bytes are signed and divided by 128, so 0x80 gives -1.0 and 0xFF gives -1/128. An SSND
    // offset past the file yields no samples, whereas a missing SSND falls back to raw bytes, as
    // checked after the loop.
    const std::vector<caso> casi = {
        {"own format 4 + 9 bytes", proprio, {10 / 128.0f, -1.0f, 127 / 128.0f, -3 / 128.0f}},
        {"own format of 5 bytes has no samples", byte_di({0x37, 0x33, 0x35, 0x01, 0x44}), {}},
        {"own format of 4 bytes has no samples", byte_di({0x37, 0x33, 0x35, 0x01}), {}},
        {"AIFF whose SSND offset lies past the file",
         aiff({{"SSND", 14, byte_di({0xFF, 0xFF, 0xFF, 0xF0, 0, 0, 0, 0, 0x40, 0x00, 0xC0, 0x00, 0x7F, 0xFF})}}), {}},
        {"fourth byte not 1 is raw", byte_di({0x37, 0x33, 0x35, 0x02, 0x80}),
         {0x37 / 128.0f, 0x33 / 128.0f, 0x35 / 128.0f, 2 / 128.0f, -1.0f}},
        {"AIFF with COMM and SSND offset 0", aiff({{"COMM", 18, comm}, {"SSND", 14, ssnd}}), {0.5f, -0.5f, 32767 / 32768.0f}},
        {"AIFF with SSND offset 4", aiff({{"SSND", 14, ssnd4}}), {0.25f}},
        {"AIFF whose SSND claims more than the file", aiff({{"SSND", 1000000, ssnd}}), {0.5f, -0.5f, 32767 / 32768.0f}},
        {"empty file", {}, {}},
        {"three bytes are raw", byte_di({1, 0xFF, 0x40}), {1 / 128.0f, -1 / 128.0f, 0.5f}},
    };
    for (const caso& k : casi) {
        // All cases share the .bin extension, so the format has to be recognised from the content.
        // The index keeps the names distinct.
        const std::string nome = std::string("f") + std::to_string(&k - casi.data()) + ".bin";
        ASSERT_TRUE(strumenti_audio::scrivi_byte(nome, k.contenuto));
        // Exact comparison holds because small integers divided by 128 or 32768 have no rounding
        // in a float.
        EXPECT_EQ(campioni_di(nome), k.atteso) << k.nome;
    }

    // An AIFF without SSND is raw bytes, header included; so is one whose chunk size walks off the end.
    for (const auto& contenuto : {aiff({{"COMM", 18, comm}}), aiff({{"JUNK", 0xFFFFFFF0u, byte_di({1, 2, 3, 4})}})}) {
        ASSERT_TRUE(strumenti_audio::scrivi_byte("senza.aiff", contenuto));
        const auto v = campioni_di("senza.aiff");
        // Header bytes count as samples: 12 + 8 + 18 = 38 for the first container, 12 + 8 + 4 = 24
        // for the second.
        ASSERT_EQ(v.size(), contenuto.size());
        EXPECT_EQ(v[0], 'F' / 128.0f);
    }
}

TEST(Campioni, WritersAndTheLoaderAgree)
{
    cartella_temporanea c;
    std::vector<int16_t> s16 = {0, 1000, -1000, 32767, -32768};
    std::vector<int8_t> s8 = {0, 5, -5, 127, -128, 64};
    ASSERT_TRUE(strumenti_audio::scrivi_aiff("gui/clic.aiff", s16));
    ASSERT_TRUE(strumenti_audio::scrivi_grezzo("suoni/vento.raw", s8));
    ASSERT_TRUE(strumenti_audio::scrivi_codificato("suoni/proprio.bin", s8));
    auto a = campioni_di("gui/clic.aiff");
    ASSERT_EQ(a.size(), s16.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], s16[i] / 32768.0f);
    for (const char* p : {"suoni/vento.raw", "suoni/proprio.bin"}) {
        auto b = campioni_di(p);
        ASSERT_EQ(b.size(), s8.size()) << p;
        for (size_t i = 0; i < b.size(); ++i)
            EXPECT_EQ(b[i], s8[i] / 128.0f) << p;
    }
}

TEST(Campioni, TheCacheSharesOneBufferAndForgetsItWithItsLastUser)
{
    cartella_temporanea c;
    ASSERT_TRUE(strumenti_audio::scrivi_grezzo("a.raw", {1, 2, 3}));
    ASSERT_TRUE(strumenti_audio::scrivi_grezzo("b.raw", {4, 5}));
    // Counts are taken relative to this value, so entries already in the cache don't matter.
    const int prima = cache_campioni.numero;
    suono_buffer* a1 = carica_campione("a.raw");
    suono_buffer* a2 = carica_campione("a.raw");
    EXPECT_EQ(a1, a2);
    EXPECT_EQ(a1->riferimenti, 2);
    EXPECT_EQ(cache_campioni.numero, prima + 1);
    suono_buffer* b = carica_campione("b.raw");
    EXPECT_EQ(cache_campioni.numero, prima + 2);

    // A source retains the buffer: the entry lives as long as the source does.
    auto* s = new suono_campionato(a1, 1);
    // Two loads and the source make three references; these two releases leave the source's one.
    rilascia(a1);
    rilascia(a2);
    EXPECT_EQ(cache_campioni.numero, prima + 2);
    rilascia(s);
    EXPECT_EQ(cache_campioni.numero, prima + 1);
    EXPECT_EQ(cache_campioni.voci[prima], b);  // the last entry moved into the freed place

    // The next load reads the file again.
    ASSERT_TRUE(strumenti_audio::scrivi_grezzo("a.raw", {9}));
    suono_buffer* a3 = carica_campione("a.raw");
    // One sample instead of three shows that the old contents were not reused.
    EXPECT_EQ(a3->numero_campioni(), 1);
    rilascia(a3);
    rilascia(b);
    EXPECT_EQ(cache_campioni.numero, prima);
}

TEST(Campioni, LongPathsMatchOnTheirFirst127Characters)
{
    cartella_temporanea c;
    const std::string cartella(120, 'c');
    std::filesystem::create_directory(cartella);
    const std::string lungo = cartella + "/campione_uno.raw";
    const std::string altro = cartella + "/campione_due.raw";
    ASSERT_GT(lungo.size(), 127u);
    // The paths first differ after 130 characters, beyond the 127 that are compared.
    ASSERT_EQ(lungo.substr(0, 127), altro.substr(0, 127));
    ASSERT_TRUE(strumenti_audio::scrivi_grezzo(lungo, {1, 2}));
    // This reference must still be held during the second load; otherwise the entry would be gone
    // and the absent file would throw.
    suono_buffer* a = carica_campione(lungo.c_str());
    suono_buffer* b = carica_campione(altro.c_str());  // not on disk: found in the cache
    EXPECT_EQ(a, b);
    rilascia(a);
    rilascia(b);
}

TEST(Campioni, AMissingFileLogsItsPathTwiceAndThrowsIt)
{
    cartella_temporanea c;
    const int prima = cache_campioni.numero;
    const char* lanciato = nullptr;
    try {
        carica_campione("suoni/manca.raw");
    } catch (const char* t) {
        lanciato = t;
    }
    ASSERT_NE(lanciato, nullptr);
    EXPECT_STREQ(lanciato, "suoni/manca.raw");
    int righe = 0;
    // rfind with position 0 tests for a prefix; its trailing space makes the path end there.
    for (const auto& r : cartella_temporanea::righe_log())
        if (r.rfind("Exception! suoni/manca.raw ", 0) == 0)
            ++righe;
    EXPECT_EQ(righe, 2);
    // A failed load must leave no entry behind.
    EXPECT_EQ(cache_campioni.numero, prima);
}

TEST(Campioni, AnEmptySampleIsSilentAndFinishedWhetherItLoopsOrNot)
{
    cartella_temporanea c;
    ASSERT_TRUE(strumenti_audio::scrivi_byte("vuoto.raw", {}));
    suono_buffer* b = carica_campione("vuoto.raw");
    ASSERT_EQ(b->numero_campioni(), 0);
    auto d = nuovo_dispositivo();
    auto* una = new suono_campionato(b, 1);
    // The second argument also sets the initial looping state: 1 starts as a one-shot, 0 as a
    // loop.
    auto* giro = new suono_campionato(b, 0);
    rilascia(b);
    EXPECT_TRUE(una->finito());
    d->suona(una);
    d->suona(giro);
    d->aggiorna();
    auto u = mixa_frame(*d, 64);
    for (int16_t v : u)
        ASSERT_EQ(v, 0);
    d->aggiorna();
    EXPECT_EQ(d->suoni_attivi.primo_elemento(), giro);  // the one-shot left at once
    d->ferma_suoni();
    rilascia(una);
    rilascia(giro);
}
