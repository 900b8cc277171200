// The event of the event-message targets: the demo car's roster of eight on a small generated circuit,
// built once per process in the given network mode (the slots all remote but the first on the host, all
// remote on a client). Each input starts from session 0 at time 0 with every remote slot free.
#pragma once

#include "aiuto_fuzz.h"

#include <cstdlib>
#include <cstring>

#include "CircuitoModello.h"
#include "DescrittoreEvento.h"
#include "Evento.h"
#include "GeneratoreCircuito.h"
#include "NetDevice.h"
#include "QUV3base.h"
#include "RegistratoreMemoria.h"
#include "Serie.h"

namespace fuzz {

class banco_evento {
public:
    evento* e = nullptr;

    // canale: the event's channel, null for the network device.
    banco_evento(int modo, canale_evento* canale)
    {
        prepara_veicolo_demo("gt86");
        copia_da_sorgenti("content/data/veicoli/gt86/config/roster_86_tribute.config",
                          "veicoli/gt86/config/roster_86_tribute.config");
        parametri_circuito p;
        p.ostacoli = false;
        scrivi_circuito(cartella(), "pista", p);
        memoria_ = new registratore_memoria(200000, 1);
        circuito_ = new circuito_modello("pista");
        roster_ = carica_serie("86_tribute");
        descrittore_evento d{};
        d.imposta_predefiniti();
        e = new evento(memoria_, circuito_, roster_, d);
        if (canale != nullptr)
            e->canale = canale;
        opzioni_correnti.piloti_ia_rete = 0;
        opzioni_correnti.giocatori_max = 8;
        opzioni_correnti.password_posti = 1;
        const int prima = dispositivo_rete.modo;
        dispositivo_rete.modo = modo;
        e->occupa_posto(modo == modo_rete_server ? 0 : -1, 0);
        dispositivo_rete.modo = prima;
    }

    // Session 0 at time 0, the remote slots free, the drivers' records cleared.
    void azzera()
    {
        for (int i = 0; i < e->numero_posti(); ++i) {
            e->libera_posto(i);
            e->pilota_posto(i)->gara = record_gara();
        }
        e->applica_sessione(0, 0);
    }

    // Steps the event; a network failure ends the input, anything else thrown is a finding.
    bool passo()
    {
        try {
            e->passo();
            return true;
        } catch (const char* t) {
            if (std::strcmp(t, "errore di rete") != 0)
                std::abort();
            return false;
        }
    }

private:
    registratore_memoria* memoria_ = nullptr;
    circuito_modello* circuito_ = nullptr;
    piloti_scuderie* roster_ = nullptr;
};

}  // namespace fuzz
