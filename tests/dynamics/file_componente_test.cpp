/*
 * Checks how component texts are read and written: headers, parameter lines, setup lines, paths
 * and the checksum. The tests write small files in a temporary folder and read them through one
 * lettore_dyx, whose place in the file moves on from call to call, so the order of the reads has
 * to match the order of the lines. Values are multiplied by a scale on reading and divided by it
 * when a setup is written. Bad numbers leave the old value in place, while bad headers, absent
 * files and overlong paths are refused. The model directory is global and outlasts a test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ComponenteDYX.h"
#include "foundation/cartella_temporanea.h"

namespace {

// Each call overwrites h.dyxm and opens it anew, so the header is always checked from the start of
// the file.
bool intestazione(const std::string& testo, const char* tipo, const char* minima)
{
    cartella_temporanea::scrivi("h.dyxm", testo);
    file f("h.dyxm", file_lettura_binaria);
    return controlla_intestazione_dyx(f, tipo, minima);
}

}  // namespace

TEST(FileComponente, RegoleDellIntestazione)
{
    cartella_temporanea c;
    struct caso {
        const char* testo;
        const char* minima;
        bool atteso;
    };
    // The first word must begin with DYXM, so DYXMX passes and DYX fails, while the type must
    // match in full. Version 4.10 ranks below 4.2, so its second part is not taken as ten. An
    // absent version or an empty file is refused without an exception.
    const caso casi[] = {
        {"DYXM CONFIG: MOTORE VERSIONE: 4.2", "4.2", true},
        {"DYXMX CONFIG: MOTORE VERSIONE: 5.0", "4.2", true},
        {"DYX CONFIG: MOTORE VERSIONE: 5.0", "4.2", false},
        {"DYXM CONFIG: MOTOREX VERSIONE: 5.0", "4.2", false},
        {"DYXM CONFIG: MOTORE VERSIONE: 4.10", "4.2", false},
        {"DYXM CONFIG: MOTORE VERSIONE: 4.1", "4.2", false},
        {"DYXM CONFIG: MOTORE", "4.2", false},
        {"", "4.2", false},
    };
    for (const caso& k : casi)
        EXPECT_EQ(intestazione(k.testo, "MOTORE", k.minima), k.atteso) << k.testo;
}

TEST(FileComponente, IntestazioneQuvm)
{
    cartella_temporanea c;
    // Turns both outcomes into one string: the word after the header, or "!" and the message
    // thrown.
    auto prova = [](const char* testo) -> std::string {
        cartella_temporanea::scrivi("h.quvm", testo);
        file f("h.quvm", file_lettura_binaria);
        try {
            controlla_intestazione_quvm(f, "KERS");
            // The reader is made after the header check on the same file, so getting DOPO shows
            // that the check consumed its five words and nothing more.
            lettore_dyx l(f);
            const char* t = l.token();
            // token can return null, and a std::string must not be built from null, so that case
            // becomes an empty string.
            return t ? t : "";
        } catch (const char* e) {
            return std::string("!") + e;
        }
    };
    EXPECT_EQ(prova("QUVM x KERS a b DOPO"), "DOPO");
    EXPECT_EQ(prova("QUVMM x KERS a b DOPO"), "DOPO");
    EXPECT_EQ(prova("DYXM x KERS a b"), "!File non QUVM");
    EXPECT_EQ(prova("QUVM x SOSPENSIONECENTRALE a b"), "!file di tipo errato!");
    EXPECT_NE(cartella_temporanea::ultima_riga_log().find("Exception! file di tipo errato!"), std::string::npos);
}

TEST(FileComponente, LeQuattroFormeDiRiga)
{
    cartella_temporanea c;
    cartella_temporanea::scrivi("p.dyxm",
                                "SOGLIA 10 20 5\n"
                                "MASSA 2.5\n"
                                "MARCE 2.9\n"
                                "RETRO -2.9\n"
                                "VITA 3 5\n"
                                "RAPPORTI 2 7\n"
                                "POSIZIONE 1 2 3\n");
    file f("p.dyxm", file_lettura_binaria);
    lettore_dyx l(f);
    regolazione_dy r;
    // Minimum, maximum and steps are given, and the value starts in the middle: (10 + 20) / 2 x
    // 0.01 = 0.15.
    leggi_regolazione(l, r, "SOGLIA", 0.01f);
    EXPECT_FLOAT_EQ(r.minimo, 0.1f);
    EXPECT_FLOAT_EQ(r.massimo, 0.2f);
    EXPECT_FLOAT_EQ(r.valore, 0.15f);
    EXPECT_EQ(r.passi, 5);
    EXPECT_STREQ(r.etichetta, "SOGLIA");
    parametro_dy p;
    leggi_parametro(l, p, "MASSA", 2.0f);
    EXPECT_FLOAT_EQ(p.valore, 5.0f);
    parametro_intero_dy i, j;
    leggi_parametro_intero(l, i, "MARCE", 1);
    leggi_parametro_intero(l, j, "RETRO", 1);
    // Whole numbers drop their fraction towards zero, so 2.9 gives 2 and -2.9 gives -2, not -3.
    EXPECT_EQ(i.valore, 2);
    EXPECT_EQ(j.valore, -2);
    parametro_dy d;
    leggi_parametro_doppio(l, d, "VITA", 4.0f);
    EXPECT_FLOAT_EQ(d.valore, 12.0f);
    EXPECT_FLOAT_EQ(d.valore2, 20.0f);
    parametro_intero_dy g;
    leggi_parametro_intero_doppio(l, g, "RAPPORTI", 1);
    EXPECT_EQ(g.valore, 2);
    EXPECT_EQ(g.valore2, 7);
    parametro_vettore_dy v;
    leggi_vettore(l, v, "POSIZIONE", 0.5f);
    EXPECT_FLOAT_EQ(v.valore[2], 1.5f);
    // Nothing may be left over: a reader that took one word too few would still pass the values
    // above but fail here.
    EXPECT_TRUE(l.fine_file());
}

TEST(FileComponente, NumeroIllegibileTieneIlValorePrecedente)
{
    cartella_temporanea c;
    cartella_temporanea::scrivi("p.dyxm", "MASSA abc\nLIMITI 1 x 3\nFINE 7");
    file f("p.dyxm", file_lettura_binaria);
    lettore_dyx l(f);
    parametro_dy p;
    // Set beforehand so that a kept value can be told from one reset to 0.
    p.valore = 9;
    leggi_parametro(l, p, "MASSA", 1);
    EXPECT_EQ(p.valore, 9.0f);
    // The failed number is put back, as scanf leaves it in the stream.
    EXPECT_STREQ(l.token(), "abc");
    regolazione_dy r;
    r.valore = 4;
    r.massimo = 8;
    leggi_regolazione(l, r, "LIMITI", 1);
    EXPECT_EQ(r.minimo, 1.0f);
    // Reading stops at the x: the minimum is already 1, the maximum stays 8, and the value is not
    // moved to the middle. The x and the 3 remain for the next read.
    EXPECT_EQ(r.massimo, 8.0f);
    EXPECT_EQ(r.valore, 4.0f);
    parametro_dy q;
    q.valore = 3;
    leggi_parametro(l, q, "X", 1);  // reads "x" as its key word and "3" as the number
    EXPECT_EQ(q.valore, 3.0f);
}

TEST(FileComponente, SetupScrittoERiletto)
{
    cartella_temporanea c;
    regolazione_dy a, b, m;
    a = {0.123456f, 0.0f, 1.0f, 10, "PRIMO", 0.01f};
    b = {-3.5f, -10.0f, 10.0f, 20, "SECONDO", 1.0f / 1800.0f};
    // The limits are reversed on purpose, minimum 20 and maximum 10.
    m = {1.0f, 20.0f, 10.0f, 5, "ROVESCIO", 1.0f};
    {
        // The inner block closes the file before it is opened again for reading, so the text is
        // complete on disk.
        file f("s.setup", file_scrittura);
        scrivi_regolazione_setup(f, a);
        scrivi_regolazione_setup(f, b);
    }
    // The value is written in file units, 0.123456 / 0.01 = 12.3456, with six decimals.
    EXPECT_EQ(cartella_temporanea::leggi("s.setup").substr(0, 18), "PRIMO 12.345600\nSE");
    regolazione_dy a2 = a, b2 = b;
    // Cleared first, so that the values compared below can only come from the file.
    a2.valore = b2.valore = 0;
    {
        file f("s.setup", file_lettura);
        lettore_dyx l(f);
        leggi_regolazione_setup(l, a2);
        leggi_regolazione_setup(l, b2);
    }
    EXPECT_NEAR(a2.valore / a.scala, a.valore / a.scala, 1e-5);
    // In file units this is -3.5 x 1800 = -6300, where neighbouring floats lie about 0.0005 apart,
    // so the tolerance is wider than for the first value.
    EXPECT_NEAR(b2.valore / b.scala, b.valore / b.scala, 1e-3);

    // Limits read as 20 then 10 clamp into [10, 20].
    cartella_temporanea::scrivi("r.setup", "ROVESCIO 25\nROVESCIO 5\nROVESCIO 15\n");
    file f("r.setup", file_lettura);
    lettore_dyx l(f);
    const float attesi[] = {20, 10, 15};
    for (float atteso : attesi) {
        leggi_regolazione_setup(l, m);
        EXPECT_EQ(m.valore, atteso);
    }
}

TEST(FileComponente, SetupFuoriNumeroTieneOLimitaIlValore)
{
    // A hand-edited setup: infinities clamp to the limits; not a number, or no number, keeps the value.
    cartella_temporanea c;
    // 1e39 is beyond the largest float, about 3.4e38, so it counts as infinity and is clamped to
    // 20. The starting 15 lies between the limits, which makes a kept value easy to tell from a
    // clamped one.
    struct caso {
        const char* riga;
        float atteso;
    } casi[] = {{"ROVESCIO inf\n", 20}, {"ROVESCIO -inf\n", 10}, {"ROVESCIO nan\n", 15},
                {"ROVESCIO -nan\n", 15}, {"ROVESCIO x\n", 15}, {"ROVESCIO 1e39\n", 20}};
    for (const caso& k : casi) {
        regolazione_dy m = {15.0f, 20.0f, 10.0f, 5, "ROVESCIO", 1.0f};
        cartella_temporanea::scrivi("n.setup", k.riga);
        file f("n.setup", file_lettura);
        lettore_dyx l(f);
        leggi_regolazione_setup(l, m);
        EXPECT_EQ(m.valore, k.atteso) << k.riga;
    }
}

TEST(FileComponente, DirectoryModelliEPercorsi)
{
    cartella_temporanea c;
    std::string lunga(127, 'a');
    imposta_directory_modelli(lunga.c_str());
    EXPECT_EQ(std::string(directory_modelli), lunga);
    std::string troppo(128, 'b');
    // 127 characters is the longest name accepted. One more is a fatal error, and the directory
    // set before must remain in force.
    EXPECT_FATALE(imposta_directory_modelli(troppo.c_str()), troppo);
    EXPECT_EQ(std::string(directory_modelli), lunga);

    imposta_directory_modelli("modelli/");
    EXPECT_STREQ(percorso_componente("motore"), "modelli/motore.dyxm");
    EXPECT_STREQ(percorso_componente("sosp", ".quvm"), "modelli/sosp.quvm");

    // A missing file logs its path and throws it.
    const char* lanciato = nullptr;
    try {
        file f(percorso_componente("assente"), file_lettura_binaria);
    } catch (const char* t) {
        // The pointer is used after the handler has ended, so the thrown text must outlive the
        // exception; a buffer local to the throwing function would not do.
        lanciato = t;
    }
    ASSERT_NE(lanciato, nullptr);
    EXPECT_STREQ(lanciato, "modelli/assente.dyxm");
    EXPECT_NE(cartella_temporanea::ultima_riga_log().find("Exception! modelli/assente.dyxm"), std::string::npos);

    // A path that does not fit is refused rather than cut into another file's name.
    std::string nome(1020, 'n');
    const char* rifiutato = nullptr;
    try {
        percorso_componente(nome.c_str());
    } catch (const char* t) {
        rifiutato = t;
    }
    ASSERT_NE(rifiutato, nullptr);
    EXPECT_EQ(std::strlen(rifiutato), 1023u);
    imposta_directory_modelli(":modelli:");
}

TEST(FileComponente, ChecksumSommaIBitConRiporto)
{
    // The bits of the float are added as a 32-bit number and the sum wraps round: 0xFFFFFFFF +
    // 0x3F800000 leaves 0x3F7FFFFF.
    uint32_t s = somma_checksum(0xFFFFFFFFu, 1.0f);
    EXPECT_EQ(s, 0x3F800000u - 1u);
    // The cast makes -1 a signed 32-bit integer; its bits are 0xFFFFFFFF, so adding them to 5
    // wraps to 4.
    EXPECT_EQ(somma_checksum(5u, (int32_t)-1), 4u);
}
