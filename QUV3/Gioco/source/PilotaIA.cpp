// The computer driver. While its racing line is searched it only advances the shared search and waits
// with half brake.
#include "Pilota.h"

#include "CircuitoModello.h"
#include "InfoCircuitoIA.h"
#include "VeicoloModello.h"

void pilota::inizia_sessione_ia(circuito_modello*) {}

void pilota::guida_ia(circuito_modello* circuito)
{
    if (info_ia != nullptr) {
        diagnostica[1] = static_cast<float>(info_ia->passate);
        diagnostica[2] = static_cast<float>(info_ia->livello);
        diagnostica[3] = info_ia->variazione_ultima_passata * 100000.0f;
        for (int32_t i = info_ia->forza; i > 0; --i)
            info_ia->passo_ricerca(circuito);
    }
    veicolo_modello* v = modello;
    if (v->sterzi.numero > 0)
        v->sterzo(0)->imposta_sterzo(0.0f);
    v->comandi.canale[CANALE_ACCELERATORE].valore = 0.0f;
    v->comandi.canale[CANALE_ACCELERATORE].flag = FLAG_COMANDO_SCRITTO;
    v->comandi.canale[CANALE_FRENO].valore = 0.5f;
    v->comandi.canale[CANALE_FRENO].flag = FLAG_COMANDO_SCRITTO;
}
