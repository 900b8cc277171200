// The menu panel: one widget panel on a virtual screen of 80 x 60 units (origin at the bottom left, y up)
// into which every menu screen loads its layout (.gui) and dialog (.req), reads its input and draws.
// Slots 0-149 hold the layout's widgets, 150-153 a modal dialog's. Main (GL) thread only.
#pragma once
#include "KQ_Oggetti.h"
#include "KQ_Tempo.h"

#include <cstdint>
#include <cstdio>

class texture_font2d;
class suono_buffer;
class suono_campionato;

enum tipo_widget : uint32_t {
    widget_vuoto = 0,
    widget_linea = 1,
    widget_etichetta = 2,
    widget_riquadro = 3,
    widget_bottone = 4,
    widget_cursore = 5,
    widget_campo_testo = 6,
};

enum effetto_transizione : int32_t {
    effetto_nulla = 0,
    effetto_scorri_sinistra = 1,   // slides in from the right
    effetto_scorri_destra = 2,     // from the left
    effetto_scorri_su = 3,         // from above
    effetto_scorri_giu = 4,        // from below
    effetto_scorri = 5,            // towards the side of the last pressed button
    effetto_pagina_sinistra = 6,
    effetto_pagina_destra = 7,
    effetto_ruota_sinistra = 8,
    effetto_ruota_destra = 9,
    effetto_sbianca = 10,
    effetto_scolora = 11,
    effetto_sbianca_logo = 12,
    effetto_richiesta = 13,        // a modal dialog is open
};

enum modo_immagine : int32_t {
    immagine_nessuna = 0,
    immagine_stirata = 1,
    immagine_larghezza_esatta = 2,
    immagine_altezza_esatta = 3,
    immagine_copertura = 4,
    immagine_copertura_alta = 5,   // keeps the picture's top edge
    immagine_copertura_bassa = 6,  // keeps the bottom edge
};

struct elemento_gui {
    static constexpr int lunghezza_testo = 79;
    static constexpr int lunghezza_laterale = 83;

    uint32_t tipo;           // tipo_widget
    float x, y;              // lower left corner, virtual units
    float larghezza, altezza;
    texture_font2d* font;    // not retained; the panel's font unless its creator named another
    char testo[lunghezza_testo + 1];
    // GL texture names taken from the skin when the widget is made; the last six for sliders and fields.
    uint32_t texture_normale, texture_focus, texture_selezionato, texture_disabilitato;
    uint32_t texture_barra, texture_barra_focus, texture_barra_modifica;
    uint32_t texture_sfondo, texture_sfondo_focus, texture_divisioni;
    bool selezionato;  // a text field: being edited
    bool abilitato;
    bool premuto;
    bool hover;
    float inizio_barra;    // from the widget's x
    float lunghezza_barra;
    float valore;          // 0..1
    int32_t passi;
    char testo_laterale[lunghezza_laterale + 1];  // a slider's value text, a field's contents (with caret)
};

struct immagine_gui {
    int32_t modo;  // modo_immagine
    float x, y, larghezza, altezza;
    uint32_t texture;  // owned by the panel, 0 when none
    int32_t larghezza_pixel, altezza_pixel;
};

// Where a picture lands: the quad and the texture coordinates at its lower left (s0, t1) and upper right
// (s1, t0); t = 0 is the picture's top row. r is the screen's aspect correction (80 / 60) x (H / W).
struct quadro_immagine {
    float x0, y0, x1, y1;
    float s0, t0, s1, t1;
};
quadro_immagine disponi_immagine(int modo, float x, float y, float larghezza, float altezza, int larghezza_pixel,
                                 int altezza_pixel, float r);

// The slider's stored value for a requested one: NaN gives 0, anything else is clamped to 0..1 and, with
// a positive step count, rounded down to its step (0.1 step of slack).
float quantizza_cursore(float valore, int passi);

class gui : public oggetto {
public:
    static constexpr int numero_widget = 154;
    static constexpr int widget_layout = 150;        // slots 0-149
    static constexpr int primo_widget_richiesta = 150;
    static constexpr int numero_immagini = 8;
    static constexpr int numero_skin = 23;
    static constexpr int lunghezza_musica = 63;
    static constexpr int massimo_caratteri_campo = 83;  // a field's text with its caret
    static constexpr float larghezza_virtuale = 80.0f;
    static constexpr float altezza_virtuale = 60.0f;
    static constexpr int tasto_invio = 13;
    static constexpr int tasto_escape = 27;
    static constexpr int tasto_cancella = 8;

    // Skin slots, in the order of their files.
    enum : int {
        skin_bot_preferito, skin_bot_preferito_focus, skin_bot_normale, skin_bot_normale_focus,
        skin_bot_selezionato, skin_bot_disabilitato, skin_cornice, skin_prop, skin_prop_focus, skin_input,
        skin_input_focus, skin_prop_barra, skin_prop_barra_focus, skin_input_barra, skin_input_barra_focus,
        skin_prop_divisione, skin_linea, skin_ombra, skin_prop_sfondo, skin_prop_sfondo_focus,
        skin_input_barra_selezionato, skin_pointer, skin_pointer_premuto,
    };
    static const char* const nomi_skin[numero_skin];

    // Builds the panel from its folder ("gui/"), font name and music folder ("musica/"). Any failure
    // logs and throws "Niente GUI".
    gui(const char* cartella, const char* nome_font, const char* cartella_musica);
    ~gui() override;

    // Files (layout and dialog readers).
    void carica_layout(const char* nome, const char* cartella = nullptr);
    void carica_richiesta(const char* nome);
    void mostra_richiesta();
    void chiudi_richiesta();
    void svuota();
    void suona_musica_layout();

    // Pictures; a slot outside 0-7 is ignored.
    void carica_immagine(int slot, const char* percorso, int modo, float x, float y, float larghezza, float altezza);
    void imposta_immagine(int slot, uint32_t texture, int modo, int larghezza_pixel, int altezza_pixel, float x,
                          float y, float larghezza, float altezza);

    // Widget creation into an empty slot 0-153 of that index; false when nothing was made.
    bool crea_etichetta(int slot, const char* testo, texture_font2d* font, float x, float y, float l, float a);
    bool crea_riquadro(int slot, const char* testo, texture_font2d* font, float x, float y, float l, float a);
    bool crea_bottone(int slot, const char* testo, texture_font2d* font, float x, float y, float l, float a);
    bool crea_cursore(int slot, const char* testo, texture_font2d* font, float x, float y, float l, float a);
    bool crea_campo_testo(int slot, const char* testo, texture_font2d* font, float x, float y, float l, float a);
    bool crea_linea(int slot, float x, float y, float l, float a);

    // Widget access, slots 0-149 only; others, or a widget of another type, are ignored.
    void imposta_selezionato(int w, bool si);
    void imposta_abilitato(int w, bool si);
    void imposta_valore_cursore(int w, const char* testo, float valore);
    void imposta_passi_cursore(int w, int passi);
    void imposta_testo(int w, const char* testo);
    void imposta_testo_input(int w, const char* testo);
    float leggi_valore_cursore(int w) const;
    // The field's text without a trailing caret; "..." when that leaves it empty. Valid until the next call.
    const char* leggi_testo_input(int w);
    const char* leggi_testo(int w) const;

    // The record of a slot; an index above 153 (or below 0) is the fatal error "errore gad".
    elemento_gui& widget(int w);

    // Input and drawing, once per frame.
    void gestisci_input();
    void disegna_sfondo();
    void disegna_widget();
    void scrivi_testo(const char* testo, float x, float y, float alfa);
    void disegna_logo(float x, float y, float larghezza, float altezza);

    // Transition progress 0..1 of the current effect (1 when there is none to run).
    float progresso() const;
    // The screen's aspect correction (80 / 60) x (height / width) of the display.
    static float correzione_aspetto();

    char cartella[128];
    char cartella_musica[128];
    texture_font2d* font;  // retained
    suono_buffer* campione_selezione;
    suono_buffer* campione_focus;
    suono_buffer* campione_finestra;
    suono_campionato* suono_selezione;
    suono_campionato* suono_focus;
    suono_campionato* suono_finestra;
    crono_timer orologio_transizione;
    int32_t effetto;          // effetto_transizione
    int32_t direzione_scorrimento;  // 0 none yet, 1 right half, 2 left half
    float parametri_transizione[4];
    int32_t durata_transizione;  // ms
    int32_t intero_transizione;  // read from the layout; the panel does not use it
    elemento_gui widget_[numero_widget];
    immagine_gui immagini[numero_immagini];
    uint32_t skin[numero_skin];  // GL texture names, owned
    uint32_t texture_logo;       // owned
    float rettangolo_logo[4];    // x, y, width, height; -1 each when cleared
    char percorso_musica[lunghezza_musica + 1];
    int32_t musica_in_corso;
    bool musica_ciclica;
    bool puntatore_premuto;
    float mouse[2];              // virtual units
    int32_t widget_attivato;     // fired in this frame, -1 when none
    int32_t tasto;               // key of this frame, 0 when none
    int32_t ultimo_tasto_grezzo;
    char testo_letto[elemento_gui::lunghezza_laterale + 1];

private:
    bool crea_widget(int slot, uint32_t tipo, const char* testo, texture_font2d* f, float x, float y, float l, float a);
    void gestisci_campo(elemento_gui& e, int indice);
    void disegna_un_widget(const elemento_gui& e, int indice) const;
    void disegna_testo_widget(const elemento_gui& e) const;
    void disegna_immagine(const immagine_gui& im) const;
    void suona(suono_campionato* s);
    void libera();
};
