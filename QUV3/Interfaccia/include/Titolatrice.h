// The race display's layout: 16 pages of 200 elements (texts, icons, gauges and boxes drawn over the 3D
// view), their page words and the icons they share, read from veicoli/<vehicle>/gui/titolatrice_<series>.hud.
// Main (GL) thread only.
#pragma once
#include "KQ_Oggetti.h"

#include "QUV3base.h"

#include <cstdint>

class classifica;
class conseguimenti;
class mondoQUV_modello;
class pilota;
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

// What an element gives in one frame.
enum tipo_resa : int32_t {
    resa_nulla = 0,       // nothing is drawn
    resa_testo = 1,       // the text in buffer_testo
    resa_icona = 2,       // the element's icon, with its rotation and fill
    resa_rettangolo = 3,  // SFONDO's filled rectangle
};

struct resa_elemento {
    int32_t tipo;            // tipo_resa
    const char* testo;       // resa_testo: buffer_testo, valid until the next element is evaluated
    const pilota* soggetto;  // null for none
    const pilota* confronto;
    bool attivo;             // the subject is the followed driver: the active colour
    int32_t k;               // timing point 0 (line), 1, 2 of the condition
};

// The game state one frame of the display reads; riempi_quadro gathers it from the world.
struct quadro_titolatrice {
    int32_t tempo = 0;                 // world time, ms
    const classifica* piloti = nullptr;  // standings, may be null
    int32_t indice_seguito = -1;
    int32_t fine_settore1 = 0, fine_settore2 = 0;
    uint32_t semaforo = 0;             // the circuit's start-light byte
    const conseguimenti* traguardi = nullptr;  // may be null
    uint32_t maschera = 0;             // modes whose pages show
    int32_t adesso_ms = 0;             // the millisecond clock, for the frame-rate readout
    const pilota* seguito = nullptr;   // the followed driver, found by riempi_quadro / trova_seguito
};

// Receives each element the evaluation lets through, in slot order.
class destinazione_titolatrice {
public:
    virtual ~destinazione_titolatrice() = default;
    virtual void elemento(const elemento_titolatrice& e, const resa_elemento& r) = 0;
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

    // Page switching from this frame's key (once a frame while driving); the key as the input device gives it.
    void aggiorna_pagine();
    void aggiorna_pagine(codice_tasto tasto);
    void azzera_pagine();
    // Whether page p shows for that mask and session type word.
    bool pagina_visibile(int p, uint32_t maschera, uint32_t tipo_sessione) const;

    // The frame's state from the world; the mask is the override when it is above 0, else the page mask.
    void riempi_quadro(quadro_titolatrice& q, int32_t tempo, const classifica* piloti, const mondoQUV_modello* mondo,
                       const conseguimenti* traguardi, uint32_t override_pagine) const;
    // The evaluation: page tests, blinking, subject and comparison, condition and content of every slot; what
    // shows goes to the destination. Gauges and smoothed readouts keep their state in the elements.
    void valuta(const quadro_titolatrice& q, destinazione_titolatrice& d);
    // One element alone (no page test, no blinking).
    resa_elemento valuta_elemento(elemento_titolatrice& e, const quadro_titolatrice& q);
    // Draws the display into the current viewport (GL): the evaluation with the GL drawing.
    void disegna(int32_t tempo, const classifica* piloti, const mondoQUV_modello* mondo,
                 const conseguimenti* traguardi, uint32_t override_pagine);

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
    // The frame-rate readout's smoothed value and its last sample (ms), shared by all its elements.
    float fps_lisci;
    int32_t ultimo_campione_fps;
};

// The driver an element speaks about: 0 the followed one, k > 0 the k-th of the standings, negative the one
// ahead of the followed (itself when it leads); null when there is none.
const pilota* pilota_per_confronto(const pilota* seguito, const classifica* piloti, int32_t valore);
// A time text into buffer_testo (ms; mode 0 plain, 1 difference, other plain with every field); returns it.
const char* formatta_tempo_hud(int32_t v, int32_t r, int32_t modo, int32_t h, int32_t m, int32_t s, int32_t f);

// Codes of the keywords; -1 when the word is none of them.
int codice_condizione(const char* parola);
int codice_contenuto(const char* parola);
