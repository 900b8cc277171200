/*
 * Checks a recorder that stores numbers, texts and bit fields in an array of 32-bit words and
 * reads them back in order. registratore_prova points both buffers at one vector, so a test
 * writes, calls rileggi and reads. Bit fields also need termina_scrittura_bit before rileggi and
 * inizia_lettura_bit before the first leggi_bit, while the caller's a and bit carry the state
 * between calls.
 */
#include "cartella_temporanea.h"

#include "KQ_Registratore.h"

#include <cstdint>
#include <random>
#include <vector>

namespace {
// A recorder over one array: what is written becomes readable.
struct registratore_prova : registratore {
    // The vector gets its full size here and must not be resized later: both buffers point into it
    // and would dangle after a reallocation.
    explicit registratore_prova(int parole) : memoria(parole)
    {
        buffer_scrittura = buffer_lettura = memoria.data();
        capacita = parole;
    }
    void rileggi()
    {
        dimensione = numero;
        posizione = 0;
    }
    std::vector<int32_t> memoria;
};
}  // namespace

TEST(Registratore, WritingPastTheCapacityOrReadingPastTheSizeIsFatal)
{
    cartella_temporanea c;
    registratore_prova r(2);
    r.scrivi(1);
    r.scrivi(2u);
    EXPECT_FATALE(r.scrivi(3), "errore registratore");
    // The refused write leaves the count at 2, so after rileggi the third read is past the size.
    EXPECT_EQ(r.numero, 2);
    r.rileggi();
    EXPECT_EQ(r.leggi(), 1);
    EXPECT_EQ(r.leggi_u(), 2u);
    EXPECT_FATALE(r.leggi(), "errore registratore");
    // A check against the size alone would let -1 through.
    r.posizione = -1;
    EXPECT_FATALE(r.leggi(), "errore registratore");
}

TEST(Registratore, TextsAreALengthWordAndFourCharactersPerWord)
{
    registratore_prova r(16);
    r.scrivi_testo("abcde");
    EXPECT_EQ(r.numero, 3);
    EXPECT_EQ(r.memoria[0], 5);
    // The first character takes the highest byte: a is 61, b 62, c 63, d 64. The fifth, 65, opens
    // a new word filled up with zeros.
    EXPECT_EQ(static_cast<uint32_t>(r.memoria[1]), 0x61626364u);
    EXPECT_EQ(static_cast<uint32_t>(r.memoria[2]), 0x65000000u);
    r.scrivi_testo("");
    // Bytes above 7F are negative where char is signed, and sign extension would spoil their
    // neighbours in the word.
    r.scrivi_testo("perch\xE8 cos\xEC");
    r.scrivi_testo("0123456789");
    r.rileggi();
    char t[32];
    EXPECT_STREQ(r.leggi_testo(t, sizeof t), "abcde");
    EXPECT_EQ(r.posizione, 3);
    EXPECT_STREQ(r.leggi_testo(t, sizeof t), "");
    EXPECT_STREQ(r.leggi_testo(t, sizeof t), "perch\xE8 cos\xEC");
    int prima = r.posizione;
    // Room for 8 keeps seven characters and the terminator, yet the position passes the length
    // word and the three text words.
    EXPECT_STREQ(r.leggi_testo(t, 8), "0123456");
    EXPECT_EQ(r.posizione - prima, 4);
}

TEST(Registratore, AHostileTextLengthNeitherOverflowsNorWritesOutsideTheDestination)
{
    cartella_temporanea c;
    registratore_prova r(4);
    // Rounding this length up to whole words, as in (n + 3) / 4, would overflow 32 bits; a single
    // word follows it.
    r.scrivi(INT32_MAX);
    r.scrivi(0x41414141);
    r.rileggi();
    char t[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FATALE(r.leggi_testo(t, sizeof t), "errore registratore");
    registratore_prova s(4);
    s.scrivi_testo("abc");
    s.rileggi();
    char nulla = 'x';
    // A destination of size 0 gets not even a terminator, but the text's two words are still
    // passed over.
    s.leggi_testo(&nulla, 0);
    EXPECT_EQ(nulla, 'x');
    EXPECT_EQ(s.posizione, 2);
}

TEST(Registratore, BitFieldsPackFromTheLowBitAndEndWithAFlushingWord)
{
    struct caso {
        std::vector<int> larghezze;
        std::vector<uint32_t> valori;
        std::vector<uint32_t> parole;
    };
    // The word count is total bits / 32 + 1: 36 bits give two words, and exactly 32 give a full
    // word and a zero one. First case: 3 + (9 << 2) + (1 << 6) = 103.
    const caso casi[] = {
        {{2, 4, 30}, {3, 9, 1}, {103, 0}},
        {{16, 16}, {0xBEEF, 0xDEAD}, {0xDEADBEEF, 0}},
        {{31, 31}, {0x7FFFFFFF, 0x12345679}, {0xFFFFFFFF, 0x12345679 >> 1}},
        {{5}, {0xFF}, {0x1F}},  // a value wider than its field is masked to it
        {{5, 3, 24}, {0xFFFFFFE1, 0xFFFFFFFA, 0x80000001}, {0x141, 0}},  // and spills into no neighbour
    };
    for (const caso& k : casi) {
        registratore_prova r(8);
        uint32_t a = 0;
        int bit = 0;
        for (size_t i = 0; i < k.larghezze.size(); ++i)
            r.scrivi_bit(a, bit, k.valori[i], k.larghezze[i]);
        r.termina_scrittura_bit(a, bit);
        std::vector<uint32_t> scritte(r.memoria.begin(), r.memoria.begin() + r.numero);
        EXPECT_EQ(scritte, k.parole);
        r.rileggi();
        r.inizia_lettura_bit(a, bit);
        for (size_t i = 0; i < k.larghezze.size(); ++i) {
            uint32_t atteso = k.valori[i] & ((1u << k.larghezze[i]) - 1);
            EXPECT_EQ(r.leggi_bit(a, bit, k.larghezze[i]), atteso);
        }
        // Reading consumes the closing word too, so a value written after the fields is found in
        // place.
        EXPECT_EQ(r.posizione, r.numero);
    }
}

TEST(Registratore, MixedWordsAndBitFieldsRoundTrip)
{
    std::mt19937 caso(12345);
    std::vector<int> larghezze;
    std::vector<uint32_t> valori;
    for (int i = 0; i < 200; ++i) {
        // Widths stop at 31 because 1u << 32 is undefined; 200 fields need at most 194 words,
        // which leaves room in the 256.
        int n = 1 + static_cast<int>(caso() % 31);
        larghezze.push_back(n);
        valori.push_back(caso() & ((1u << n) - 1));
    }
    registratore_prova r(256);
    r.scrivi(1.5f);
    r.scrivi(1.0 / 3.0);
    uint32_t a = 0;
    int bit = 0;
    for (size_t i = 0; i < larghezze.size(); ++i)
        r.scrivi_bit(a, bit, valori[i], larghezze[i]);
    r.termina_scrittura_bit(a, bit);
    r.scrivi(-7);
    r.rileggi();
    EXPECT_EQ(r.leggi_f(), 1.5f);
    float terzo = r.leggi_f();
    EXPECT_EQ(terzo, static_cast<float>(1.0 / 3.0));
    EXPECT_NE(static_cast<double>(terzo), 1.0 / 3.0);
    r.inizia_lettura_bit(a, bit);
    for (size_t i = 0; i < larghezze.size(); ++i)
        ASSERT_EQ(r.leggi_bit(a, bit, larghezze[i]), valori[i]) << i;
    EXPECT_EQ(r.leggi(), -7);
}

TEST(Registratore, AWidthOutsideOneToThirtyTwoIsFatal)
{
    cartella_temporanea c;
    registratore_prova r(4);
    uint32_t a = 0;
    int bit = 0;
    EXPECT_FATALE(r.scrivi_bit(a, bit, 1, 33), "errore registratore");
    EXPECT_FATALE(r.scrivi_bit(a, bit, 1, 0), "errore registratore");
    // A refused width stores no word.
    EXPECT_EQ(r.numero, 0);
}

TEST(Registratore, ThirtyTwoBitFieldsStraddleWords)
{
    // A whole word 4 bits into the stream: its low 28 bits finish word 0, its high 4 start word 1.
    registratore_prova r(4);
    uint32_t a = 0;
    int bit = 0;
    r.scrivi_bit(a, bit, 0xA, 4);
    r.scrivi_bit(a, bit, 0xDEADBEEFu, 32);
    r.termina_scrittura_bit(a, bit);
    ASSERT_EQ(r.numero, 2);
    EXPECT_EQ(static_cast<uint32_t>(r.buffer_scrittura[0]), 0xEADBEEFAu);
    EXPECT_EQ(static_cast<uint32_t>(r.buffer_scrittura[1]), 0xDu);
    r.rileggi();
    r.inizia_lettura_bit(a, bit);
    EXPECT_EQ(r.leggi_bit(a, bit, 4), 0xAu);
    EXPECT_EQ(r.leggi_bit(a, bit, 32), 0xDEADBEEFu);
}
