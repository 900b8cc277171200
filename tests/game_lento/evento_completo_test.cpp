// The whole local event on the demo circuit: practice, qualifying and race of two laps each, every session
// started as the top level starts it and run to its end through the event step, every car a computer driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "InfoCircuitoIA.h"
#include "game/banco_evento.h"

namespace {

namespace fs = std::filesystem;

// The run folder's demo content with the racing line of the demo car learned, made once per test
// program; every event starts from a copy of it.
class ContenutoConLinea {
public:
    static const fs::path& cartella()
    {
        static ContenutoConLinea c;
        return c.cartella_;
    }

private:
    fs::path cartella_;

    ContenutoConLinea()
    {
        const fs::path precedente = fs::current_path();
        std::string modello = (fs::temp_directory_path() / "quvlinea-XXXXXX").string();
        if (mkdtemp(modello.data()) == nullptr)
            throw std::runtime_error("mkdtemp");
        cartella_ = modello;
        fs::current_path(cartella_);
        fs::create_directories("log");
        fs::create_directories("config");
        prepara_contenuto_evento(false);
        circuito_modello* c = new circuito_modello("demo");
        veicolo_modello* v = new veicolo_modello("gt86", "pilota_base", "", "base", "");
        info_circuito_ia* ia = new info_circuito_ia(v, c);
        const auto inizio = std::chrono::steady_clock::now();
        int64_t passi = 0;
        while (!ia->completa() && passi < 2000000000) {
            ia->passo_ricerca(c);
            ++passi;
        }
        const double secondi = std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
        std::printf("racing-line search: %lld steps, %.1f s\n", static_cast<long long>(passi), secondi);
        rilascia(ia);  // writes the learned file
        rilascia(v);
        rilascia(c);
        fs::current_path(precedente);
    }
    ~ContenutoConLinea()
    {
        std::error_code e;
        fs::remove_all(cartella_, e);
    }
};

void copia_cartella(const fs::path& da)
{
    for (const auto& voce : fs::directory_iterator(da))
        fs::copy(voce.path(), fs::current_path() / voce.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

struct esito_sessione {
    std::map<pilota*, int> posizioni;
    std::vector<pilota*> ordine;
};

// The checks every session's end shares: chequered, positions 1..n and distinct.
esito_sessione controlla_fine(evento* e, const char* nome)
{
    SCOPED_TRACE(nome);
    esito_sessione r;
    std::vector<int> posizioni;
    for (pilota* p : e->classifica_sessione) {
        r.ordine.push_back(p);
        const uint32_t s = p->gara.stato;
        if (!(s & (stato_gara::squalifica | stato_gara::squalifica_definitiva))) {
            EXPECT_TRUE(s & stato_gara::bandiera_scacchi) << p->nome;
        }
        EXPECT_EQ(p->gara.giri_completati, e->descrittore.giri[e->sessione]) << p->nome;
        posizioni.push_back(p->gara.posizione);
        r.posizioni[p] = p->gara.posizione;
    }
    std::vector<int> attese;
    for (size_t i = 1; i <= posizioni.size(); ++i)
        attese.push_back(static_cast<int>(i));
    EXPECT_EQ(posizioni, attese) << "positions 1..n, distinct, in standings order";
    return r;
}

TEST(EventoCompleto, PracticeQualifyingAndRaceRunToTheirEndOnTheDemoCircuit)
{
    const fs::path preparata = ContenutoConLinea::cartella();
    cartella_temporanea cartella;
    copia_cartella(preparata);
    ASSERT_TRUE(fs::exists("circuiti/demo/config/ia_gt86.config"));
    opzioni_evento opzioni;
    // Two laps each: the demo event's 3, 3 and 5 laps scaled; the time limits (297, 297 and 531 s) leave
    // room for the out lap and two laps.
    opzioni_correnti.lunghezza_prove = 0.99f;
    opzioni_correnti.lunghezza_qualifica = 0.99f;
    opzioni_correnti.lunghezza_gara = 0.59f;
    opzioni_correnti.piloti_ia = 8;

    const auto inizio = std::chrono::steady_clock::now();
    pezzi_evento pezzi;
    pezzi.carica(5);
    ASSERT_EQ(pezzi.descrittore.numero_sessioni, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pezzi.descrittore.giri[i], 2) << i;
        EXPECT_GE(pezzi.descrittore.durata[i], 297000) << i;
    }
    pezzi.costruisci();
    evento* e = pezzi.e;
    ASSERT_EQ(e->occupa_posto(-1, 0), 0);
    const int n = e->numero_posti();
    ASSERT_EQ(n, 5);
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(e->pilota_posto(i)->tipo, pilota_ia) << i;
        ASSERT_NE(e->pilota_posto(i)->info_ia, nullptr);
        EXPECT_TRUE(e->pilota_posto(i)->info_ia->completa()) << "the event starts from the learned line";
    }

    // Practice.
    ASSERT_EQ(e->cambia_sessione(0, 0), 0);
    int64_t passi = corri_sessione(e, e->descrittore.durata[0] / 2 + 60000);
    std::printf("practice: %.1f s of racing\n", passi * 0.002);
    const esito_sessione prove = controlla_fine(e, "practice");
    for (size_t i = 1; i < prove.ordine.size(); ++i)
        EXPECT_LE(prove.ordine[i - 1]->gara.miglior_giro, prove.ordine[i]->gara.miglior_giro) << i;

    // Qualifying.
    ASSERT_EQ(e->cambia_sessione(1, 0), 0);
    passi = corri_sessione(e, e->descrittore.durata[1] / 2 + 60000);
    std::printf("qualifying: %.1f s of racing\n", passi * 0.002);
    const esito_sessione qualifica = controlla_fine(e, "qualifying");
    for (size_t i = 1; i < qualifica.ordine.size(); ++i)
        EXPECT_LE(qualifica.ordine[i - 1]->gara.miglior_giro, qualifica.ordine[i]->gara.miglior_giro) << i;

    // Race: the grid is the qualifying order.
    ASSERT_EQ(e->cambia_sessione(2, 0), 0);
    e->passo();
    for (int i = 0; i < n; ++i) {
        pilota* p = e->pilota_posto(i);
        SCOPED_TRACE(p->nome);
        ASSERT_EQ(p->gara.posizione, qualifica.posizioni.at(p));
        float griglia[3];
        pezzi.circuito->posizione_griglia(p->gara.posizione - 1, griglia);
        EXPECT_NEAR(p->modello->posizione[0], griglia[0], 0.1);
        EXPECT_NEAR(p->modello->posizione[2], griglia[2], 0.1);
    }
    passi = corri_sessione(e, e->descrittore.durata[2] / 2 + 60000);
    std::printf("race: %.1f s of racing\n", passi * 0.002);
    const esito_sessione gara = controlla_fine(e, "race");
    // Counted laps first, then the official start of the last counted lap.
    for (size_t i = 1; i < gara.ordine.size(); ++i) {
        const record_gara& a = gara.ordine[i - 1]->gara;
        const record_gara& b = gara.ordine[i]->gara;
        EXPECT_TRUE(a.giri_completati > b.giri_completati ||
                    (a.giri_completati == b.giri_completati && a.fine_ultimo_giro <= b.fine_ultimo_giro))
            << i;
    }

    const double secondi = std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
    std::printf("the whole event: %.1f s wall clock\n", secondi);
    RecordProperty("secondi_evento", std::to_string(secondi));
}

}  // namespace
