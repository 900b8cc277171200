#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VeicoloModello.h"
#include "game/contenuto_gioco.h"

namespace {

class VeicoloModello : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    veicolo_modello* v = nullptr;
    void SetUp() override
    {
        copia_contenuto("veicoli/gt86/modelli");
        v = new veicolo_modello("gt86", "pilota_base", "squadra", "rosso", "Rossi");
    }
    void TearDown() override { rilascia(v); }
};

}  // namespace

TEST_F(VeicoloModello, ITestiDelRosterEIlPianoIniziale)
{
    EXPECT_STREQ(v->nome, "gt86");
    EXPECT_STREQ(v->nome_modello_pilota, "pilota_base");
    EXPECT_STREQ(v->nome_aggiuntivo, "squadra");
    EXPECT_STREQ(v->suffisso_livrea, "rosso");
    EXPECT_STREQ(v->nome_esposto, "Rossi");
    EXPECT_STREQ(v->righe_info[0], "--");
    EXPECT_STREQ(v->righe_info[1], "T > 0");
    EXPECT_EQ(v->info_tipo, 0);
    EXPECT_EQ(v->presentazione, nullptr);
    EXPECT_EQ(v->piano_suolo[1], 1.0f);
    EXPECT_EQ(v->piano_suolo[3], 0.0f);
    const std::string lungo(60, 'x');
    veicolo_modello* w = new veicolo_modello("gt86", lungo.c_str(), "", "", lungo.c_str());
    EXPECT_EQ(std::strlen(w->nome_modello_pilota), 39u);
    EXPECT_EQ(std::strlen(w->nome_esposto), 39u);
    rilascia(w);
}

TEST_F(VeicoloModello, UnVeicoloCheNonSiCaricaLanciaAlChiamante)
{
    EXPECT_THROW(rilascia(new veicolo_modello("nessuno", "", "", "", "")), const char*);
}

TEST_F(VeicoloModello, TestoInfo)
{
    std::memset(v->righe_info[0], 'a', 30);
    v->righe_info[0][30] = '\0';
    EXPECT_EQ(std::strlen(v->testo_info(0, 20)), 20u);
    EXPECT_EQ(std::strlen(v->testo_info(0, 0)), 20u) << "the cut is for good; width 0 cuts nothing";
    EXPECT_EQ(std::strlen(v->testo_info(0, 79)), 20u);
    EXPECT_STREQ(v->testo_info(1, 3), "T >");
    const char* vuoto = v->testo_info(2, 10);
    EXPECT_STREQ(vuoto, "");
    EXPECT_STREQ(v->testo_info(-1, 10), "");
    EXPECT_STREQ(v->righe_info[1], "T >") << "other lines leave both lines alone";
    // The computer driver writes its status into line 0 through the returned buffer.
    std::snprintf(v->testo_info(0, 20), 20, "R%d", 3);
    EXPECT_STREQ(v->righe_info[0], "R3");
}

TEST_F(VeicoloModello, ValoreDelPopUp)
{
    v->imposta_info(info_mappa_motore, 1500, 2.0f, 7.0f);
    EXPECT_EQ(v->info_inizio, 1500);
    EXPECT_EQ(v->valore_info(), 2.0f);
    // Kind 2 reads the first brake pump's balance live.
    v->imposta_info(info_bilanciamento_freni, 1600, 0.0f, 0.0f);
    ASSERT_GT(v->pompe_freno.numero, 0);
    v->pompe_freno.voci[0]->ripartizione.valore = 0.42f;
    EXPECT_EQ(v->valore_info(), 0.42f);
    // Without a pump, the stored value.
    while (v->pompe_freno.numero > 0)
        v->pompe_freno.rimuovi(0);
    v->imposta_info(info_bilanciamento_freni, 1600, 0.0f, 0.0f);
    EXPECT_EQ(v->valore_info(), 0.0f);
    v->azzera();
    EXPECT_EQ(v->info_tipo, 0);
    EXPECT_EQ(v->info_inizio, 0);
    EXPECT_EQ(v->info_valore, 0.0f);
    EXPECT_EQ(v->info_valore2, 0.0f);
}
