// The selection screens before a race: the series, the event and its circuit, the driver slot. Each is
// created when its menu entry is picked, stepped once a frame on the panel and released when left.
#pragma once

#include "DescrittoreEvento.h"
#include "KQ_Oggetti.h"
#include "Serie.h"

#include <cstdint>

class circuito_modello;
class evento;
class gui;

// The result of a screen's update: 0 stay, positive confirm, negative back.
using esito_schermata = int;

// The picture area of widget 7's rectangle, in virtual units: x, y, width, height.
void area_immagine(gui& g, float out[4]);
// "UNAVAILABLE!" while bit 8 of the millisecond clock is clear, nothing while it is set.
const char* testo_lampeggiante(const char* testo);

class selezionaserie_gui : public oggetto {
public:
    explicit selezionaserie_gui(const char* serie_corrente);
    ~selezionaserie_gui() override;
    esito_schermata aggiorna(gui& g);
    void disegna(gui& g);

    piloti_scuderie* serie;  // retained; null when the entry's series failed to load
    voce_serie voce;
    int32_t stato;           // -1 layout not loaded, 0 load the entry, 1 shown
};

class selezionaevento_gui : public oggetto {
public:
    static constexpr int lunghezza_circuito = 32;

    // Lists circuiti/; throws "nessuna pista presente in circuiti!" when there is none.
    selezionaevento_gui(const char* serie, const char* evento_corrente);
    ~selezionaevento_gui() override;
    esito_schermata aggiorna(gui& g);
    void disegna(gui& g);

    char serie[31];
    circuito_modello* circuito;   // retained; null when none is loaded
    descrittore_evento descrittore;
    char (*circuiti)[lunghezza_circuito];  // owned
    int32_t numero_circuiti;
    int32_t indice;               // the current circuit
    uint32_t texture_icona;       // 0 when the picture came from a BMP file
    int32_t stato;

private:
    void carica_corrente(gui& g);
};

class selezionaveicolo_gui : public oggetto {
public:
    explicit selezionaveicolo_gui(evento* e);  // retained
    ~selezionaveicolo_gui() override;
    // True when the screen ends (confirm, or back with the slot index -1).
    bool aggiorna(gui& g);
    void disegna(gui& g);

    evento* evento_;
    int32_t password;
    int32_t posto;     // chosen slot; -1 when left with widget 0
    int32_t stato;     // -1 layout not loaded, 0 free, 1 wrong password, 2 not free

private:
    void verifica(gui& g);
};
