#include <gtest/gtest.h>

#include "RegistratoreMemoria.h"
#include "foundation/cartella_temporanea.h"

namespace {

// Writes one keyframe of four words k*10 .. k*10 + 3.
void scrivi_fotogramma(registratore_memoria& m, int k)
{
    m.inizia_fotogramma();
    for (int i = 0; i < 4; ++i)
        m.scrivi(k * 10 + i);
}

int primo_del_fotogramma(registratore_memoria& m, int n)
{
    m.vai_a_fotogramma(n);
    return m.leggi();
}

int primo_del_piu_recente(registratore_memoria& m)
{
    m.fotogramma_precedente();
    return m.leggi();
}

}  // namespace

// Capacity 10 with keyframes of 4 words: two slots (words 0-3 and 4-7), words 8 and 9 never written.
// Each row is the state after writing keyframe k (k*10 is its first word).
TEST(RegistratoreMemoria, AnelloDiDueFotogrammiInDieciParole)
{
    struct riga {
        int fotogramma;
        int numero;          // complete keyframes held
        int parola_scritta;  // write count after it
        bool giro;
        int piu_vecchio;     // first word of the oldest keyframe
        int slot_vecchio;
        int piu_recente;     // first word of the newest
        int slot_recente;
    };
    const riga righe[] = {
        {1, 0, 4, false, -1, -1, -1, -1},  // one keyframe: its length is not fixed yet
        {2, 2, 8, false, 10, 0, 20, 1},
        {3, 2, 4, true, 20, 1, 30, 0},      // wrapped to word 0: the oldest is the slot at the write count
        {4, 2, 8, true, 30, 0, 40, 1},      // the write count at K x L: oldest slot 0, newest K - 1
        {5, 2, 4, true, 40, 1, 50, 0},
    };
    registratore_memoria m(10, 1);
    m.azzera(2);
    for (const riga& r : righe) {
        scrivi_fotogramma(m, r.fotogramma);
        SCOPED_TRACE(r.fotogramma);
        EXPECT_EQ(m.numero_fotogrammi(), r.numero);
        EXPECT_EQ(m.numero, r.parola_scritta);
        EXPECT_EQ(m.giro_completo, r.giro);
        if (r.numero == 0)
            continue;
        EXPECT_EQ(primo_del_fotogramma(m, 0), r.piu_vecchio);
        EXPECT_EQ(m.posizione - 1, r.slot_vecchio * 4);
        EXPECT_EQ(primo_del_fotogramma(m, 1), r.piu_recente);
        EXPECT_EQ(primo_del_piu_recente(m), r.piu_recente);
        EXPECT_EQ(m.posizione - 1, r.slot_recente * 4);
        // Out of range on either side: the oldest.
        for (int n : {-1, 2, 3, 1000})
            EXPECT_EQ(primo_del_fotogramma(m, n), r.piu_vecchio) << n;
        EXPECT_EQ(m.parole[8], 0);
        EXPECT_EQ(m.parole[9], 0);
    }
}

TEST(RegistratoreMemoria, AzzeraSvuotaTuttoMaTieneIlModo)
{
    registratore_memoria m(10, 1);
    m.tipo = 5;
    m.azzera(2);
    for (int k = 1; k <= 3; ++k)
        scrivi_fotogramma(m, k);
    m.azzera(0);
    EXPECT_EQ(m.numero_fotogrammi(), 0);
    EXPECT_EQ(m.numero, 0);
    EXPECT_EQ(m.posizione, 0);
    EXPECT_EQ(m.lunghezza_blocco, 0);
    EXPECT_FALSE(m.giro_completo);
    EXPECT_EQ(m.dettaglio, 0);
    EXPECT_EQ(m.tipo, 5);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(m.parole[i], 0) << i;
    EXPECT_EQ(m.capacita, 10);
    EXPECT_EQ(m.dimensione, 10);
}

// A hand-edited negative size would be a bad allocation at start: it is logged and the memory is empty.
// A keyframe that cannot fit at all is still the recorder's fatal error.
TEST(RegistratoreMemoria, CapacitaNegativaVuotaEFotogrammaTroppoGrande)
{
    cartella_temporanea cartella;
    registratore_memoria vuota(-5, 1);
    EXPECT_EQ(vuota.capacita, 0);
    EXPECT_EQ(vuota.numero_fotogrammi(), 0);
    EXPECT_NE(cartella_temporanea::leggi("log/log.txt").find("memoria replay negativa"), std::string::npos);

    registratore_memoria piccola(3, 1);
    piccola.azzera(2);
    piccola.inizia_fotogramma();
    for (int i = 0; i < 3; ++i)
        piccola.scrivi(i);
    EXPECT_ANY_THROW(piccola.scrivi(3));
    EXPECT_NE(cartella_temporanea::ultima_riga_log().find("errore registratore"), std::string::npos);
}
