// The player's achievements as the user interface asks for them. This build holds none: every query
// answers "none".
#pragma once
#include "KQ_Oggetti.h"

#include <cstdint>

class evento;

class conseguimenti : public oggetto {
public:
    int32_t ultimo;        // index of the newest achievement, -1 when none
    int32_t tempo_ultimo;  // ms on the race display's clock when it was reached

    conseguimenti();
    ~conseguimenti() override;

    void inizializza();
    void chiudi();
    int numero() const;
    const char* nome(int indice) const;
    const char* descrizione(int indice) const;
    int progresso(int indice) const;  // percent, 100 = reached
    bool appena_ottenuto(int indice) const;
    void fine_visualizzazione();
    void controlla_evento(evento* e);  // after every event step of a race
};
