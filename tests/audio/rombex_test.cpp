#include "aiuto_audio.h"
#include "foundation/cartella_temporanea.h"

#include "Rombex.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

// A synthetic engine recording: 24 consecutive cycles from 1000 to 6000 rpm (two revolutions each), every
// one a single period of sin p + 0.3 sin 2p, so the output has one upward zero crossing per cycle period.
struct registrazione_prova {
    std::vector<float> campioni;
    std::vector<ciclo_motore> cicli;
    registrazione_prova(int numero = 24)
    {
        for (int c = 0; c < numero; ++c) {
            const double giri = 1000.0 + 5000.0 * c / std::max(numero - 1, 1);
            const int lunghezza = static_cast<int>(std::lround(2.0 * 2646000.0 / giri));
            cicli.push_back({static_cast<int>(campioni.size()), lunghezza, 0.0f, 0.0f});
            for (int i = 0; i < lunghezza; ++i) {
                const double p = 2.0 * M_PI * i / lunghezza;
                campioni.push_back(static_cast<float>(0.6 * (std::sin(p) + 0.3 * std::sin(2 * p))));
            }
        }
    }
    void scrivi_database(const std::string& percorso, int semicicli = 8) const
    {
        std::ofstream f(percorso);
        f << "CNFG\n\nCONFIG: GENRUMOREMOTORE\nVERSIONE: 1.0\n\nNUMCICLI: " << cicli.size()
          << "\nGIRIPERCICLO: 2\nNUMSEMICICLI: " << semicicli << "\n\n";
        for (const auto& c : cicli)
            f << c.inizio << " " << c.lunghezza << " 0\n";
    }
    // Binds the recording and its cycles to g without a database file (two revolutions, eight half-cycles).
    void lega(generatore_rumore_motore& g) const
    {
        g.imposta_campioni(campioni.data(), static_cast<int>(campioni.size()));
        g.ridimensiona_cicli(static_cast<int>(cicli.size()));
        std::copy(cicli.begin(), cicli.end(), g.cicli);
        g.calcola_cicli(2, 8);
    }
};

int passaggi_per_zero(generatore_rumore_motore& g, float rapporto, int campioni)
{
    int n = 0;
    float precedente = g.prossimo_campione(rapporto);
    for (int i = 1; i < campioni; ++i) {
        const float v = g.prossimo_campione(rapporto);
        if (precedente < 0.0f && v >= 0.0f)
            ++n;
        precedente = v;
    }
    return n;
}

const char* errore_di(generatore_rumore_motore& g, const char* percorso)
{
    try {
        g.carica_database(percorso);
    } catch (const char* t) {
        return t;
    }
    return nullptr;
}

}  // namespace

TEST(Rombex, TheCycleDatabaseSavesAndLoads)
{
    cartella_temporanea c;
    registrazione_prova r;
    r.scrivi_database("motore.config");
    generatore_rumore_motore g;
    g.imposta_campioni(r.campioni.data(), static_cast<int>(r.campioni.size()));
    g.carica_database("motore.config");
    ASSERT_EQ(g.numero_cicli, 24);
    EXPECT_EQ(g.giri_per_ciclo, 2.0f);
    EXPECT_EQ(g.lunghezza_dissolvenza, 0.125);
    EXPECT_EQ(g.inizio_dissolvenza, 16.0);
    EXPECT_FLOAT_EQ(g.cicli[0].giri, 1000.0f);
    EXPECT_NEAR(g.cicli[0].rms, 0.6 * std::sqrt(0.5 * (1 + 0.09)), 1e-3);

    g.salva_database("copia.config");
    generatore_rumore_motore h;
    h.imposta_campioni(r.campioni.data(), static_cast<int>(r.campioni.size()));
    h.carica_database("copia.config");
    ASSERT_EQ(h.numero_cicli, 24);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(h.cicli[i].inizio, g.cicli[i].inizio);
        EXPECT_EQ(h.cicli[i].lunghezza, g.cicli[i].lunghezza);
        EXPECT_EQ(h.cicli[i].giri, g.cicli[i].giri);
    }
    EXPECT_EQ(h.lunghezza_dissolvenza, 0.125);
    const std::string testo = cartella_temporanea::leggi("copia.config");
    EXPECT_EQ(testo.rfind("CNFG\n\nCONFIG: GENRUMOREMOTORE\nVERSIONE: 1.0\n\nNUMCICLI: 24\nGIRIPERCICLO: 2\n"
                          "NUMSEMICICLI: 8\n\n0 5292 1000\n", 0), 0u) << testo;
}

TEST(Rombex, CycleSpeedsComeFromTheirLengths)
{
    generatore_rumore_motore g;
    g.ridimensiona_cicli(1);
    g.cicli[0] = {0, 1764, 0.0f, 0.0f};
    g.calcola_cicli(2, 4);
    EXPECT_FLOAT_EQ(g.cicli[0].giri, 3000.0f);
    EXPECT_EQ(g.cicli[0].rms, 0.0f);  // no recording bound
    EXPECT_EQ(g.lunghezza_dissolvenza, 0.25);
    g.imposta_giri(3000.0f);
    EXPECT_DOUBLE_EQ(g.passo_fase.load(), 1.0 / 1764.0);
}

TEST(Rombex, TheSpeedSelectsItsCycle)
{
    registrazione_prova r;
    generatore_rumore_motore g;
    r.lega(g);
    struct caso {
        float giri;
        int indice;
    };
    // Upwards the index stops at the last cycle slower than the speed; downwards at the first not faster.
    const caso casi[] = {{500, 0}, {1000, 0}, {1300, 1}, {3000, 9}, {6000, 22}, {9000, 23}, {2999, 9}, {1, 0}, {-5, 0}};
    for (const caso& k : casi) {
        g.imposta_giri(k.giri);
        EXPECT_EQ(g.indice_giri.load(), k.indice) << k.giri;
    }
    g.imposta_giri(-100.0f);
    EXPECT_EQ(g.passo_fase.load(), 0.0);
}

TEST(Rombex, ThePitchFollowsTheEngineSpeed)
{
    registrazione_prova r;
    cartella_temporanea c;
    r.scrivi_database("motore.config");
    for (float giri : {2000.0f, 3000.0f, 6000.0f}) {
        for (float rapporto : {1.0f, 2.0f}) {
            generatore_rumore_motore g;
            g.imposta_campioni(r.campioni.data(), static_cast<int>(r.campioni.size()));
            g.carica_database("motore.config");
            g.imposta_giri(giri);
            // One firing per cycle of two revolutions: rpm / 120 per second, over 4 s.
            const double attesi = 4.0 * giri * rapporto / 120.0;
            EXPECT_NEAR(passaggi_per_zero(g, rapporto, 4 * 44100), attesi, 2.0) << giri << " x" << rapporto;
        }
    }
}

TEST(Rombex, EngineNoiseThroughTheMixer)
{
    cartella_temporanea c;
    registrazione_prova r;
    r.scrivi_database("motore.config");
    suono_buffer* b = new suono_buffer("motore", static_cast<int>(r.campioni.size()));
    std::copy(r.campioni.begin(), r.campioni.end(), b->campioni());
    auto* m = new rumore_motore(b, "motore.config");
    rilascia(b);
    EXPECT_EQ(b->riferimenti, 1);
    EXPECT_EQ(m->ciclico.load(), 1);
    EXPECT_FALSE(m->finito());
    auto d = nuovo_dispositivo();
    m->generatore.imposta_giri(3000.0f);
    EXPECT_EQ(m->livello(), m->generatore.cicli[9].rms);
    d->suona(m);
    d->aggiorna();
    EXPECT_GT(m->priorita, 0);
    auto u = mixa_frame(*d, 4 * 44100);
    int n = 0;
    for (size_t f = 1; f < 4 * 44100; ++f)
        if (u[2 * (f - 1)] < 0 && u[2 * f] >= 0)
            ++n;
    EXPECT_NEAR(n, 100, 2);
    d->ferma_suoni();
    rilascia(m);
}

TEST(Rombex, BadDatabasesFailWithAnEmptyTable)
{
    cartella_temporanea c;
    registrazione_prova r;
    const int n = static_cast<int>(r.campioni.size());
    struct caso {
        const char* nome;
        std::string testo;
        bool errore_file;
    };
    const std::string testa = "CNFG\n\nCONFIG: GENRUMOREMOTORE\nVERSIONE: 1.0\n\n";
    const caso casi[] = {
        {"another kind", "CNFG\n\nCONFIG: ALTRO\nVERSIONE: 1.0\n\nNUMCICLI: 1\nGIRIPERCICLO: 2\nNUMSEMICICLI: 8\n0 100 0\n", true},
        {"another version", "CNFG\n\nCONFIG: GENRUMOREMOTORE\nVERSIONE: 2.0\n\nNUMCICLI: 1\nGIRIPERCICLO: 2\nNUMSEMICICLI: 8\n0 100 0\n", true},
        {"short cycle list", testa + "NUMCICLI: 3\nGIRIPERCICLO: 2\nNUMSEMICICLI: 8\n0 100 0\n100 100 0\n", true},
        {"negative count", testa + "NUMCICLI: -4\nGIRIPERCICLO: 2\nNUMSEMICICLI: 8\n", true},
        {"count beyond the file", testa + "NUMCICLI: 2000000000\nGIRIPERCICLO: 2\nNUMSEMICICLI: 8\n0 100 0\n", true},
        {"zero length", testa + "NUMCICLI: 1\nGIRIPERCICLO: 2\nNUMSEMICICLI: 8\n0 0 0\n", true},
        {"negative start", testa + "NUMCICLI: 1\nGIRIPERCICLO: 2\nNUMSEMICICLI: 8\n-1 100 0\n", true},
        {"past the recording", testa + "NUMCICLI: 1\nGIRIPERCICLO: 2\nNUMSEMICICLI: 8\n" + std::to_string(n - 50) + " 100 0\n", true},
        {"no revolutions", testa + "NUMCICLI: 1\nGIRIPERCICLO: 0\nNUMSEMICICLI: 8\n0 100 0\n", true},
        {"missing file", "", false},
    };
    for (const caso& k : casi) {
        if (k.errore_file)
            cartella_temporanea::scrivi("db.config", k.testo);
        else
            std::filesystem::remove("db.config");
        generatore_rumore_motore g;
        g.imposta_campioni(r.campioni.data(), n);
        const char* e = errore_di(g, "db.config");
        ASSERT_NE(e, nullptr) << k.nome;
        EXPECT_STREQ(e, "Impossibile caricare Database Cicli!") << k.nome;
        EXPECT_EQ(g.numero_cicli, 0) << k.nome;
        EXPECT_EQ(g.prossimo_campione(1.0f), 0.0f) << k.nome;
        const auto righe = cartella_temporanea::righe_log();
        ASSERT_GE(righe.size(), 2u);
        EXPECT_EQ(righe.back().rfind("Exception! Impossibile caricare Database Cicli!", 0), 0u) << k.nome;
        EXPECT_NE(righe.back().find("- File:RombexEditor/source/Rombex.cpp - Linea "), std::string::npos)
            << righe.back();
        const std::string prima = righe[righe.size() - 2];
        EXPECT_EQ(prima.rfind(k.errore_file ? "Exception! Errore File Config!" : "Exception! db.config", 0), 0u)
            << k.nome << ": " << prima;
    }
}

TEST(Rombex, FewCyclesAndACycleAtTheEndOfTheRecordingStayInside)
{
    // Under ASan: three cycles (the choice of cycle reaches beyond the table), the last ending at the
    // recording's last sample (the interpolation reads one further).
    registrazione_prova r(3);
    cartella_temporanea c;
    r.scrivi_database("tre.config");
    std::vector<float> esatta(r.campioni);  // a heap array of exactly the recording
    generatore_rumore_motore g;
    g.imposta_campioni(esatta.data(), static_cast<int>(esatta.size()));
    g.carica_database("tre.config");
    ASSERT_EQ(g.numero_cicli, 3);
    for (float giri : {500.0f, 3500.0f, 9000.0f}) {
        g.imposta_giri(giri);
        for (int i = 0; i < 44100; ++i) {
            const float v = g.prossimo_campione(3.0f);
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_GE(g.ciclo_a, 0);
            ASSERT_LT(g.ciclo_b, 3);
        }
    }
}

TEST(Rombex, BeforeTheFirstSpeedTheOutputHoldsCycleZero)
{
    registrazione_prova r;
    generatore_rumore_motore g;
    r.lega(g);
    const float primo = g.prossimo_campione(1.0f);
    EXPECT_EQ(primo, r.campioni[0]);
    EXPECT_EQ(g.prossimo_campione(1.0f), primo);
    EXPECT_EQ(g.campione_interpolato(0.0), g.campione_ciclo(0) * 1.0f);
}

TEST(Rombex, CycleChoicesDrawFromTheGeneratorsOwnSequence)
{
    // The audio thread must not touch the C library's seeded sequence that the main thread relies on,
    // and the choices keep their distribution: the crossfade starts at each quarter of the period.
    std::srand(4321);
    int attesi[8];
    for (int& a : attesi)
        a = std::rand();
    std::srand(4321);

    registrazione_prova r;
    generatore_rumore_motore g;
    r.lega(g);
    int quarti[4] = {};
    g.imposta_giri(3000.0f);
    for (int i = 0; i < 4 * 44100; ++i) {
        const double prima = g.fase;
        g.prossimo_campione(2.0f);
        if (g.fase < prima) {  // a new period: a new choice
            const int q = static_cast<int>(g.inizio_dissolvenza * 4.0);
            ASSERT_TRUE(q >= 0 && q < 4 && q * 0.25 == g.inizio_dissolvenza) << g.inizio_dissolvenza;
            ++quarti[q];
        }
    }
    for (int q = 0; q < 4; ++q)
        EXPECT_GT(quarti[q], 10) << "quarter " << q;
    // Two generators do not share one sequence.
    generatore_rumore_motore altro;
    EXPECT_NE(altro.seme, g.seme);

    // The random flutter of a source, mixed, draws from the source's own sequence as well.
    auto d = nuovo_dispositivo();
    const std::vector<float> mezzo = costante(44100, 0.5f);
    sorgente s(mezzo, 0);
    s->imposta_fluttuazione(0.8f, 0.01f);
    d->suona(s.s);
    d->aggiorna();
    const auto u = mixa_frame(*d, 44100 / 2);
    EXPECT_NE(*std::min_element(u.begin(), u.end()), *std::max_element(u.begin(), u.end()));
    d->ferma_suoni();

    for (int a : attesi)
        EXPECT_EQ(std::rand(), a);
}

TEST(Rombex, TheCycleCountIsBoundByTheBytesLeftInTheFile)
{
    // After "NUMCICLI: n" the file holds exactly 60 more bytes: a valid header and one cycle, padded.
    // A count of 60 passes the count check and fails at the second cycle (logged value 1); 61 is refused
    // by the count check itself (logged value 61).
    cartella_temporanea c;
    registrazione_prova r;
    std::string resto = "\nGIRIPERCICLO: 2\nNUMSEMICICLI: 8\n0 100 0\n";
    resto.append(60 - resto.size(), ' ');
    ASSERT_EQ(resto.size(), 60u);
    const std::pair<int, int> casi[] = {{60, 1}, {61, 61}};
    for (auto [conteggio, valore] : casi) {
        cartella_temporanea::scrivi("db.config", "CNFG\n\nCONFIG: GENRUMOREMOTORE\nVERSIONE: 1.0\n\nNUMCICLI: " +
                                                     std::to_string(conteggio) + resto);
        generatore_rumore_motore g;
        g.imposta_campioni(r.campioni.data(), static_cast<int>(r.campioni.size()));
        ASSERT_NE(errore_di(g, "db.config"), nullptr) << conteggio;
        const auto righe = cartella_temporanea::righe_log();
        ASSERT_GE(righe.size(), 2u);
        const std::string atteso = "Exception! Errore File Config! " + std::to_string(valore) + " ";
        EXPECT_EQ(righe[righe.size() - 2].rfind(atteso, 0), 0u) << conteggio << ": " << righe[righe.size() - 2];
    }
}

TEST(Rombex, CycleReadsInterpolateAndFadeIntoTheNextStretch)
{
    // A ramp recording (sample i holds i) with cycle 0 at 100, 40 long, and cycle 1 at 200, 50 long; eight
    // half-cycles put the fade-in below phase 1/16.
    std::vector<float> rampa(1000);
    for (int i = 0; i < 1000; ++i)
        rampa[i] = static_cast<float>(i);
    generatore_rumore_motore g;
    g.imposta_campioni(rampa.data(), 1000);
    g.ridimensiona_cicli(2);
    g.cicli[0] = {100, 40, 0.0f, 0.0f};
    g.cicli[1] = {200, 50, 0.0f, 0.0f};
    g.calcola_cicli(2, 8);
    struct caso {
        double fase;
        int ciclo;
        float atteso;
    };
    const caso cicli[] = {
        {0.25, 0, 110.0f},      // p = 10
        {0.3125, 0, 112.5f},    // p = 12.5: halfway between 112 and 113
        {0.3125, 1, 215.625f},  // p = 15.625
        // phase 1/64: weight 1/4 on p = 0.625 (100.625), 3/4 on the stretch one length on (140.625)
        {1.0 / 64, 0, 130.625f},
    };
    for (const caso& k : cicli) {
        g.fase = k.fase;
        EXPECT_FLOAT_EQ(g.campione_ciclo(k.ciclo), k.atteso) << k.fase << " " << k.ciclo;
    }
    // Between the cycles by the fraction of x: 1/4 of cycle 0 (110) and 3/4 of cycle 1 (212.5) at phase 1/4.
    g.fase = 0.25;
    EXPECT_FLOAT_EQ(g.campione_interpolato(0.75), 186.875f);
    EXPECT_FLOAT_EQ(g.campione_interpolato(0.0), 110.0f);
}
