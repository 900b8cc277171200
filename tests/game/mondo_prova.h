// The demo world's pieces in a temporary folder: the demo circuit as the generator makes it, the
// shipped obstacle files, the demo car with its default setup; and a body scripted along the track.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "CircuitoModello.h"
#include "CorpoRigidoDYX.h"
#include "GeneratoreCircuito.h"
#include "MondoQUVmodello.h"
#include "OstacoloModello.h"
#include "RegistratoreMemoria.h"
#include "VeicoloModello.h"
#include "game/contenuto_gioco.h"

// The demo circuit (with its cones and blocks), the demo car and its shipped default setup below the
// current folder.
inline void prepara_demo(const parametri_circuito& p = parametri_circuito{})
{
    ASSERT_TRUE(scrivi_circuito(".", "demo", p));
    copia_contenuto("circuiti/demo/modelli");
    copia_contenuto("veicoli/gt86/modelli");
    copia_contenuto_costruito("veicoli/gt86/setup");
}

// The lap position at distance d: segment, fraction and the point at a lateral offset.
struct punto_pista {
    codice_posizione codice;
    float frazione;
    float punto[3];
};

inline punto_pista punto_a_distanza(const circuito_modello& c, double d, float laterale)
{
    const double giro = c.lunghezza_totale;
    d = std::fmod(d, giro);
    if (d < 0.0)
        d += giro;
    int i = 0;
    while (i + 1 < c.num_segmenti && c.segmenti[i + 1].distanza_inizio <= d)
        ++i;
    const segmento_circuito& s = c.segmenti[i];
    punto_pista r{static_cast<codice_posizione>(i), 0.0f, {0, 0, 0}};
    r.frazione = s.lunghezza > 0.0f ? static_cast<float>((d - s.distanza_inizio) / s.lunghezza) : 0.0f;
    c.punto_laterale(r.codice, r.punto, laterale, r.frazione);
    return r;
}

// An obstacle that follows the track at a set speed on its own: no contacts, no forces; counts its steps
// and the collision tests that name it.
class corpo_scritto : public ostacolo_modello {
public:
    circuito_modello* circuito;
    double distanza;  // lap distance it is placed at, m
    float velocita;   // m per tick
    float laterale;
    int integrazioni = 0;
    int collisioni = 0;

    corpo_scritto(circuito_modello* c, double d, float v, float lat = 0.0f)
        : ostacolo_modello("cono", "demo", 0, 0, 0, 0), circuito(c), distanza(d), velocita(v), laterale(lat)
    {
    }
    void colloca()
    {
        const punto_pista p = punto_a_distanza(*circuito, distanza, laterale);
        for (int k = 0; k < 3; ++k) {
            posizione[k] = p.punto[k];
            cinematica->matrice_locale[3][k] = p.punto[k];
        }
        cinematica->aggiorna();
    }
    // Placed elsewhere at once (the next tick sees a move of a metre or more).
    void teletrasporta(double d)
    {
        distanza = d;
        colloca();
    }
    void azzera() override
    {
        ostacolo_modello::azzera();
        colloca();
    }
    void controlla_collisione(corpo_rigido_dy* altro, int) override
    {
        ++collisioni;
        if (auto* s = dynamic_cast<corpo_scritto*>(altro))
            ++s->collisioni;
    }
    void calcola_contatto_terreno(terreno_dy*, int) override {}
    void calcola_forze(terreno_dy*, const ambiente_dy&, int) override {}
    void integra(int) override
    {
        ++integrazioni;
        distanza += velocita;
        colloca();
    }
};

inline bool in_elenco(const elenco<corpo_rigido_dy>& e, const corpo_rigido_dy* c)
{
    for (int i = 0; i < e.numero; ++i)
        if (e.voci[i] == c)
            return true;
    return false;
}
