// The event's test bench: a copy of the run folder's demo content (circuit, obstacles, the demo car with
// its roster, setups and driver parameters, the demo event) in the current folder, the event built on it,
// and cars driven by a script through their throttle, brake and steering.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "CircuitoModello.h"
#include "Evento.h"
#include "GeneratoreCircuito.h"
#include "NetDevice.h"
#include "QUV3base.h"
#include "RegistratoreMemoria.h"
#include "Serie.h"
#include "VeicoloModello.h"
#include "game/contenuto_gioco.h"
#include "game/guida_scritta.h"

// The demo content below the current folder; a circuit fixture replaces the demo circuit's model when
// given. With ricerca_breve the computer drivers' search makes one step per driver step, so that a test
// that does not race spends no time on it.
inline void prepara_contenuto_evento(bool ricerca_breve, const parametri_circuito* circuito = nullptr)
{
    ASSERT_TRUE(copia_contenuto_costruito("circuiti/demo"));
    ASSERT_TRUE(copia_contenuto_costruito("veicoli/gt86"));
    if (circuito != nullptr) {
        ASSERT_TRUE(scrivi_circuito(".", "demo", *circuito));
    }
    if (ricerca_breve) {
        const char* percorso = "veicoli/gt86/config/ia.config";
        std::string t = cartella_temporanea::leggi(percorso);
        const size_t p = t.find("FORZARICERCA: ");
        ASSERT_NE(p, std::string::npos);
        t.replace(p, t.find('\n', p) - p, "FORZARICERCA: 1");
        cartella_temporanea::scrivi(percorso, t);
    }
}

// The options an event reads, fixed by the test and given back after it; the network device local.
class opzioni_evento {
public:
    opzioni_evento() : salvate_(opzioni_correnti), modo_(dispositivo_rete.modo)
    {
        dispositivo_rete.modo = modo_rete_locale;
        opzioni_correnti.piloti_ia = 0;
        opzioni_correnti.piloti_ia_rete = 0;
        opzioni_correnti.password_posti = 0;
        opzioni_correnti.lunghezza_prove = 1.0f;
        opzioni_correnti.lunghezza_qualifica = 1.0f;
        opzioni_correnti.lunghezza_gara = 1.0f;
        opzioni_correnti.forza_ia = 1.0f;
        std::snprintf(opzioni_correnti.nome_giocatore, sizeof opzioni_correnti.nome_giocatore, "%s", "Giocatore");
    }
    ~opzioni_evento()
    {
        opzioni_correnti = salvate_;
        dispositivo_rete.modo = modo_;
    }

private:
    opzioni salvate_;
    int modo_;
};

// The pieces an event is built from, released in the end.
struct pezzi_evento {
    registratore_memoria* memoria = nullptr;
    circuito_modello* circuito = nullptr;
    piloti_scuderie* roster = nullptr;
    descrittore_evento descrittore{};
    evento* e = nullptr;

    // The demo roster (or the first n of its drivers) and the demo event's descriptor.
    void carica(int n = -1)
    {
        memoria = new registratore_memoria(2000000, 1);
        circuito = new circuito_modello("demo");
        roster = carica_serie("86_tribute");
        while (n >= 0 && roster->numero > n)
            roster->rimuovi(roster->numero - 1);
        descrittore.carica("86_tribute", "demo");
    }
    void costruisci() { e = new evento(memoria, circuito, roster, descrittore); }
    // The event of n computer drivers of the demo roster: a qualifying session (1000 laps or 4 minutes),
    // then a race of three laps (or an hour), 60 km/h in the pit lane, no race-control rules.
    void qualifica_e_gara(int n)
    {
        carica(n);
        descrittore_evento& d = descrittore;
        d.numero_sessioni = 2;
        d.tipo[0] = tipo_evento::qualifica;
        d.tipo[1] = tipo_evento::gara;
        d.giri[0] = 1000;
        d.durata[0] = 240000;
        d.giri[1] = 3;
        d.durata[1] = 3600000;
        for (int i = 0; i < 2; ++i) {
            d.limite_velocita[i] = 60.0f * (1.0f / 1800.0f);   // 60 km/h in metres per 2 ms step
            for (uint32_t& r : d.regole[i])
                r = 0;
        }
        opzioni_correnti.piloti_ia = n;
        costruisci();
    }
    ~pezzi_evento()
    {
        rilascia(e);
        rilascia(roster);
        rilascia(circuito);
        rilascia(memoria);
    }
};

// Steps until every driver of the standings is chequered or out, or the step limit; the steps made.
inline int64_t corri_sessione(evento* e, int64_t massimo)
{
    int64_t passi = 0;
    for (; passi < massimo; ++passi) {
        bool finita = true;
        for (pilota* p : e->classifica_sessione)
            if (!(p->gara.stato & stato_gara::fuori_gara))
                finita = false;
        if (finita && !e->classifica_sessione.vuota())
            break;
        e->passo();
    }
    return passi;
}
