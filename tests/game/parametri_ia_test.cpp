// The driver parameter file: its written layout, its read values in internal units, the two optional
// groups and a short file.
#include "InfoCircuitoIA.h"
#include "foundation/cartella_temporanea.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Runs the writer into a temporary file and returns its bytes. ftell gives the length because the
// file position is at the end of what was just written.
std::string testo_predefinito()
{
    std::FILE* f = std::tmpfile();
    parametri_ia::scrivi_predefiniti(f);
    std::string t(static_cast<size_t>(std::ftell(f)), '\0');
    // The C library requires a repositioning between writing and reading on the same stream; this
    // one also takes the read to the start.
    std::rewind(f);
    EXPECT_EQ(std::fread(&t[0], 1, t.size(), f), t.size());
    std::fclose(f);
    return t;
}

// Reads a file body (everything after the magic and the four header tokens) into p.
bool leggi_testo(const std::string& testo, parametri_ia& p)
{
    std::FILE* f = std::tmpfile();
    std::fputs(testo.c_str(), f);
    std::rewind(f);
    char parola[64];
    // The five tokens are CNFG, CONFIG:, IAPILOTA, VERSIONE: and 1.0. leggi starts right after
    // them, and %63s leaves room for the terminator in 64 characters.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::fscanf(f, "%63s", parola), 1);
    bool riuscito = true;
    // leggi reports failure by throwing a text; p is a reference, so the caller can look at the
    // values read before the throw.
    try {
        p.leggi(f);
    } catch (const char*) {
        riuscito = false;
    }
    std::fclose(f);
    return riuscito;
}

std::string file_demo()
{
    // Without QUV_SOURCE_DIR the path starts from the working directory.
    const char* radice = std::getenv("QUV_SOURCE_DIR");
    return cartella_temporanea::leggi(std::string(radice ? radice : ".") +
                                      "/content/data/veicoli/gt86/config/ia.config");
}

}  // namespace

TEST(ParametriIA, WrittenDefaultsAreTheShippedFileByteForByte)
{
    const std::string t = testo_predefinito();
    EXPECT_EQ(t, file_demo());
    // Spot checks of the layout that the shipped file must keep.
    EXPECT_EQ(t.rfind("CNFG\n\nCONFIG: IAPILOTA\nVERSIONE: 1.0\n\nDANNIRIENTROBOX: 280000\nDANNIRITIRO: 828aaa\n\n", 0), 0u);
    for (const char* dopo : {"FILTROGIRIMOT: 0.010000\n\n", "MAXCARBURANTEG: 0.800000\n\n", "RIDUZLATOUSABILE: 0.600000\n\n",
                             "FATTRELAXPARAB: 0.125000\n\n", "RIFMESCOLAUSURA: -1 -1\n", "MINCURVALETTONI: 0.002700 0.002000\n"})
        EXPECT_NE(t.find(dopo), std::string::npos) << dopo;
    // 18 letters, a colon and a space, 10 characters of number and a newline make 31, so the file
    // has to end with this line and no blank one after it.
    EXPECT_EQ(t.substr(t.size() - 31), "MAXMASSAIGNORABILE: 100.000000\n");
}

TEST(ParametriIA, ReadingTheDefaultsGivesInternalUnitsConvertedOnce)
{
    parametri_ia letti;
    // Filled with a pattern first, so that a field which leggi leaves out would differ from the
    // defaults instead of passing by chance.
    std::memset(&letti, 0x55, sizeof letti);
    ASSERT_TRUE(leggi_testo(testo_predefinito(), letti));
    parametri_ia predefiniti;
    predefiniti.imposta_predefiniti();
    // Bitwise, with no tolerance: reading a value must round exactly as setting its default does.
    EXPECT_EQ(std::memcmp(&letti, &predefiniti, sizeof letti), 0);

    // Worked by hand from the file values and their units.
    EXPECT_EQ(letti.danni_rientro_box, 0x280000u);
    // The damage masks are hexadecimal without a prefix: 828aaa in the file is 0x828aaa.
    EXPECT_EQ(letti.danni_ritiro, 0x828aaau);
    // Speeds from the file are divided by 1800, so 10 becomes about 0.00556; converting twice
    // would leave about 0.0000031.
    EXPECT_FLOAT_EQ(letti.toll_staccata, 10.0f / 1800.0f);
    EXPECT_NEAR(letti.f_dist_base, 16000.0f, 0.01f);
    EXPECT_FLOAT_EQ(letti.riduz_velocita, 0.005f * 3.92e-5f);
    EXPECT_FLOAT_EQ(letti.f_vel_base, 2.94e-5f);
    EXPECT_FLOAT_EQ(letti.sbandata_max, 0.2352f);
    EXPECT_NEAR(letti.giri_motore_max, 1.4653335f, 1e-6f);
    EXPECT_FLOAT_EQ(letti.vel_minima, -20.0f / 1800.0f);
    EXPECT_FLOAT_EQ(letti.vel_spostamento, 15.0f / 1800.0f);
    EXPECT_FLOAT_EQ(letti.anticipo_vel_tra, 50.0f);
    EXPECT_FLOAT_EQ(letti.sterzo_vel_imbard, 0.0f);
    EXPECT_FLOAT_EQ(letti.anticipo_curv_box, 360.0f);
    EXPECT_FLOAT_EQ(letti.vel_min_uso_boost, -20.0f / 1800.0f);
    EXPECT_FLOAT_EQ(letti.grip_min_uso_boost, 1.1f);
    EXPECT_EQ(letti.rif_mescola_usura[0], -1);
    EXPECT_EQ(letti.rif_mescola_usura[1], -1);
    EXPECT_FLOAT_EQ(letti.min_curv_alettoni[1], 0.002f);
    EXPECT_EQ(letti.toller_v_curv, 3);
    EXPECT_EQ(letti.livello_rilass, 200000);
    EXPECT_FLOAT_EQ(letti.termine_ricerc, 0.00001f);
    EXPECT_FLOAT_EQ(letti.succ_mult_fact, -640.0f);
    EXPECT_FLOAT_EQ(letti.succ_mult_precauz, -960.0f);
    EXPECT_FLOAT_EQ(letti.max_massa_ignorabile, 100.0f);
}

TEST(ParametriIA, OptionalGroupsMayBeMissingWithoutShiftingTheOtherValues)
{
    // Every file sets MINDISTUSOBOOST 90, MESCOLABASE 2 3 and the last value 55.
    std::string base = testo_predefinito();
    base = sostituisci(base, "MINDISTUSOBOOST: 100.000000", "MINDISTUSOBOOST: 90");
    base = sostituisci(base, "MESCOLABASE: 0 0", "MESCOLABASE: 2 3");
    base = sostituisci(base, "MAXMASSAIGNORABILE: 100.000000", "MAXMASSAIGNORABILE: 55");
    // 1.3 and 4 5 differ from the defaults 1.1 and -1 -1, so the results below show whether a
    // group was read or fell back.
    base = sostituisci(base, "GRIPMINUSOBOOST: 1.100000", "GRIPMINUSOBOOST: 1.3");
    base = sostituisci(base, "RIFMESCOLAUSURA: -1 -1", "RIFMESCOLAUSURA: 4 5");
    const std::string senza_g = sostituisci(base, "GRIPMINUSOBOOST: 1.3\n", "");
    // The two lines form one group and go together; the newlines go too, so that no blank line is
    // left.
    const std::string senza_r = sostituisci(base, "RIFMESCOLAUSURA: 4 5\nFATTMOLTUSURA: 1.000000 1.000000\n", "");
    const std::string senza_entrambi = sostituisci(senza_g, "RIFMESCOLAUSURA: 4 5\nFATTMOLTUSURA: 1.000000 1.000000\n", "");
    struct caso {
        const char* nome;
        std::string testo;
        float grip;
        int rif0;
    } casi[] = {
        {"both groups", base, 1.3f, 4},
        {"no GRIPMINUSOBOOST", senza_g, 1.1f, 4},
        {"no RIFMESCOLAUSURA pair", senza_r, 1.3f, -1},
        {"neither", senza_entrambi, 1.1f, -1},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.nome);
        parametri_ia p;
        p.imposta_predefiniti();
        // A missing optional group is not a failure: leggi returns without throwing and the group
        // has its default values.
        ASSERT_TRUE(leggi_testo(c.testo, p));
        EXPECT_FLOAT_EQ(p.min_dist_uso_boost, 90.0f);
        EXPECT_EQ(p.mescola_base[0], 2);
        EXPECT_EQ(p.mescola_base[1], 3);
        EXPECT_FLOAT_EQ(p.max_massa_ignorabile, 55.0f);
        EXPECT_FLOAT_EQ(p.grip_min_uso_boost, c.grip);
        EXPECT_EQ(p.rif_mescola_usura[0], c.rif0);
        EXPECT_FLOAT_EQ(p.liv_max_uso_boost, 0.75f);
        EXPECT_FLOAT_EQ(p.min_curv_alettoni[0], 0.0027f);
    }
}

TEST(ParametriIA, ATruncatedFileKeepsTheValuesReadAndDefaultsTheRest)
{
    std::string t = testo_predefinito();
    t = sostituisci(t, "FDISTBASE: 160.000000", "FDISTBASE: 170");
    t = sostituisci(t, "DISTRIENTRO: 150.000000", "DISTRIENTRO: 120");
    // The cut falls just before the label FVELBASE. FDISTBASE 170 survives it, while the changed
    // DISTRIENTRO lies in the removed part and must not show up in p.
    t = t.substr(0, t.find("FVELBASE"));
    parametri_ia p;
    p.imposta_predefiniti();
    EXPECT_FALSE(leggi_testo(t, p));
    EXPECT_NEAR(p.f_dist_base, 17000.0f, 0.01f);
    EXPECT_FLOAT_EQ(p.f_vel_base, 2.94e-5f);
    EXPECT_FLOAT_EQ(p.dist_rientro, 150.0f);

    // A value that is not a number stops the read there.
    p.imposta_predefiniti();
    EXPECT_FALSE(leggi_testo(sostituisci(testo_predefinito(), "LIMITEGRIP: 0.970000", "LIMITEGRIP: x"), p));
    EXPECT_FLOAT_EQ(p.riduz_velocita, 0.005f * 3.92e-5f);
    EXPECT_FLOAT_EQ(p.limite_grip, 0.97f);

    // So does a number that is not finite.
    for (const char* valore : {"nan", "inf", "-inf"}) {
        SCOPED_TRACE(valore);
        p.imposta_predefiniti();
        // The C library's number conversions accept nan and inf, so a successful conversion alone
        // would not stop the read here.
        EXPECT_FALSE(leggi_testo(sostituisci(testo_predefinito(), "LATOPISTAESTERNO: 1.300000",
                                             std::string("LATOPISTAESTERNO: ") + valore),
                                 p));
        // The refused value is not stored, so the field keeps the default set before the read.
        EXPECT_FLOAT_EQ(p.lato_pista_esterno, 1.3f);
        EXPECT_FLOAT_EQ(p.lato_pista_veloce, 0.7f);
    }
}
