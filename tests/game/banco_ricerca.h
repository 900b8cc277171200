// The racing-line search's test bench: the demo car and a generated circuit in a temporary folder, the
// search run to its end, and the checks of a completed line.
#pragma once

#include "InfoCircuitoIA.h"
#include "VeicoloModello.h"
#include "game/aiuto_circuito.h"
#include "game/contenuto_gioco.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

class RicercaTraiettoria : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    circuito_modello* c = nullptr;
    veicolo_modello* v = nullptr;

    void prepara(const parametri_circuito& p = parametri_circuito{})
    {
        copia_contenuto("veicoli/gt86");
        ASSERT_TRUE(scrivi_circuito(".", "demo", p));
        fs::create_directories("circuiti/demo/config");
        c = carica_circuito("demo");
        ASSERT_NE(c, nullptr);
        v = new veicolo_modello("gt86", "pilota_base", "", "rosso", "Rossi");
    }
    void TearDown() override
    {
        rilascia(v);
        rilascia(c);
    }
    void parametri_con(const std::vector<std::pair<std::string, std::string>>& cambi)
    {
        const char* percorso = "veicoli/gt86/config/ia.config";
        std::string t = cartella_temporanea::leggi(percorso);
        for (const auto& [chiave, valore] : cambi) {
            const size_t p = t.find(chiave + ": ");
            ASSERT_NE(p, std::string::npos) << chiave;
            t.replace(p, t.find('\n', p) - p, chiave + ": " + valore);
        }
        cartella_temporanea::scrivi(percorso, t);
    }
    static int64_t completa(info_circuito_ia* ia, circuito_modello* circuito, int64_t massimo)
    {
        int64_t passi = 0;
        while (!ia->completa() && passi < massimo) {
            ia->passo_ricerca(circuito);
            ++passi;
        }
        return passi;
    }
    // Corners of the circuit: runs of sections with |radius| < 1000, as (first, last).
    std::vector<std::pair<int, int>> curve() const
    {
        std::vector<std::pair<int, int>> r;
        const int n = c->num_segmenti;
        for (int i = 0; i < n; ++i) {
            const bool curva = std::fabs(c->segmenti[i].raggio) < 1000.0f;
            const bool prima = std::fabs(c->segmenti[(i + n - 1) % n].raggio) < 1000.0f;
            if (curva && !prima)
                r.push_back({i, i});
            if (curva && !r.empty())
                r.back().second = i;
        }
        return r;
    }

    // The checks of a completed search on the demo circuit: limits, braking points and zones, the learned
    // file and a second construction from it.
    void verifica_linea_completa(info_circuito_ia*& ia)
    {
        ASSERT_TRUE(ia->completa());
        const int n = c->num_segmenti;
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            ASSERT_GE(ia->offset[i], ia->limite_min[i] - 1e-5f);
            ASSERT_LE(ia->offset[i], ia->limite_max[i] + 1e-5f);
            ASSERT_FLOAT_EQ(c->segmenti[i].traiettoria, ia->offset[i]);
            ASSERT_GE(ia->distanza[i], 0.01f);
        }

        // Two laps of the scan with the line complete: every corner has a braking point on the last
        // section of its curvature rise, and the rise carries the braking-zone marker.
        for (int i = 0; i < 2 * n; ++i)
            ia->passo_ricerca(c);
        const auto tratti = curve();
        ASSERT_GE(tratti.size(), 3u);
        const float soglia = ia->parametri.inv_curva_veloce;
        const auto e = [&](int i) { return std::fabs(ia->curvatura[(i + n) % n]); };
        const auto sale = [&](int i) { return e(i) - e(i - 1) > 0.4f * e(i) * e(i - 1) && e(i) > soglia; };
        for (const auto& [primo, ultimo] : tratti) {
            SCOPED_TRACE(primo);
            int trovato = -1;
            for (int k = 0; k < ia->numero_staccate; ++k) {
                const int s = ia->sezione_staccata[k];
                if (s >= primo - 40 && s <= ultimo)
                    trovato = s;
            }
            ASSERT_GE(trovato, 0) << "no braking point for the corner " << primo << "-" << ultimo;
            EXPECT_TRUE(sale(trovato)) << "the curvature rises into the point";
            EXPECT_FALSE(sale(trovato + 1)) << "the rise goes on after the point";
            EXPECT_TRUE(ia->marcatori[(trovato - 1 + n) % n] & info_circuito_ia::marcatore_zona_frenata);
            EXPECT_FALSE(ia->marcatori[trovato] & info_circuito_ia::marcatore_zona_frenata);
        }
        for (int k = 1; k < ia->numero_staccate; ++k)
            EXPECT_GT(ia->sezione_staccata[k - 1], ia->sezione_staccata[k]) << "descending section order";

        // The learned file, read again, gives the same line within print precision.
        const std::vector<float> linea = ia->offset;
        const int staccate = ia->numero_staccate;
        rilascia(ia);
        ia = nullptr;
        ASSERT_TRUE(fs::exists("circuiti/demo/config/ia_gt86.config"));
        ia = new info_circuito_ia(v, c);
        ASSERT_TRUE(ia->completa());
        EXPECT_EQ(ia->numero_staccate, staccate);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(ia->offset[i], linea[i], 1e-6f) << i;
    }
};

