// The race display's layout: 16 pages of 200 elements (texts, icons, gauges and boxes drawn over the 3D
// view), their page words and the icons they share, read from veicoli/<vehicle>/gui/titolatrice_<series>.hud.
// Main (GL) thread only.
#pragma once
#include "KQ_Oggetti.h"

#include <cstdint>

class texture_font2d;

// What an element shows (the race display's drawing gives each its meaning).
enum contenuto_elemento : int32_t {
    contenuto_vuoto = 0,
    contenuto_sfondo = 1,
    contenuto_legenda = 2,
    contenuto_primo_icona = 250,   // contents from here on carry an icon file name
    contenuto_posizione_ruota = 60,
    contenuto_angoli_ruota = 80,
    contenuto_forze_ruota = 100,
    contenuto_temperature_ruota = 120,
    contenuto_temperature_pressione_ruota = 140,
    contenuto_usura_ruota = 160,
};

struct elemento_titolatrice {
    static constexpr int lunghezza_testo = 79;
    static constexpr int lunghezza_icona = 63;

    int32_t contenuto;    // contenuto_elemento; 0: the slot is empty and never drawn
    int32_t condizione;   // condizione_elemento
    float x, y, l, a;     // lower left corner and size, layout units (the display is 45 high)
    float colore_base[4];     // RGBA; for SFONDO the four corner opacities
    float colore_sfondo[4];   // box behind a text; SFONDO's colour
    float colore_attivo[4];   // replaces the base colour when the subject is the followed driver
    float p1, p2, p3, p4;     // character width and height, or gauge limits; gauge offset and factor
    uint32_t texture;         // GL name of the icon, 0 for none; owned by the icon registry
    texture_font2d* font;     // retained, null for none
    float rotazione;          // degrees about the rectangle's centre
    float riempimento_u, riempimento_v;  // drawn fraction of an icon
    char testo[lunghezza_testo + 1];     // legend, or icon file name
    int32_t f1, f2, f3, f4;   // time format; f1 also the start light of the light conditions
    int32_t soggetto, confronto;  // the element's driver and its comparison
    uint32_t flag;            // alignment or blinking
};

class titolatrice : public oggetto {
public:
    static constexpr int numero_pagine = 16;
    static constexpr int elementi_pagina = 200;
    static constexpr int numero_elementi = numero_pagine * elementi_pagina;
    static constexpr int massimo_icone = 64;
    static constexpr int lunghezza_serie = 31;

    titolatrice();
    ~titolatrice() override;

    // Whether veicoli/<vehicle>/gui/titolatrice_<series>.hud can be opened.
    static bool esiste(const char* serie, const char* veicolo);
    // Loads a layout; nothing for the series already loaded. A missing file logs and throws its path and
    // keeps the old model; a missing default font throws the font cache's text after emptying the model.
    void carica(const char* serie, const char* veicolo);
    void scarica();

    char serie[lunghezza_serie + 1];
    elemento_titolatrice* elementi;      // numero_elementi, owned
    uint32_t pagine[numero_pagine];      // bits 0-7 shown in modes, 8-15 hidden in, 16-19 session types
    char nomi_icone[massimo_icone][elemento_titolatrice::lunghezza_icona + 1];
    uint32_t texture_icone[massimo_icone];
    int32_t numero_icone;
    // Display state of the race display's drawing.
    uint32_t maschera_pagine;
    uint32_t bit_hud;
    int32_t ultimo_tasto;
};

// Codes of the keywords; -1 when the word is none of them.
int codice_condizione(const char* parola);
int codice_contenuto(const char* parola);
