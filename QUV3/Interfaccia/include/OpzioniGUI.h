// The options screen: a main page and eight pages (video, audio, input, calibration of the axis controls,
// filters of the keyboard and pedal controls, network, feedback and game) that show and edit the one options
// record; only the main page's SAVE writes it to config/opzioni.config. A video change that needs a new
// window sets the rebuild flag: the next visit of the main page leaves at once, unsaved, and the top level
// has the display rebuilt with the options in memory. Main (GL) thread only.
#pragma once
#include "KQ_Oggetti.h"
#include "QUV3base.h"

#include <cstddef>
#include <cstdint>

class gui;

// Steps and labels of the pages, free of the panel.
namespace passi_opzioni {
// Multisampling 0, 2, 4, 8, 16: down halves (2 becomes 0), up doubles (0 becomes 2).
int multisample_giu(int campioni);
int multisample_su(int campioni);
// Colour and depth bits 32, 24, 16.
int bit_giu(int bit);
int bit_su(int bit);
// Texture size limit: 256 … massimo, then -1 (no limit, shown as "MAX"); 0 counts as no limit too.
// Down halves, starting from massimo when there is no limit, and stops at 256; up doubles and gives -1 once
// it passes massimo.
int limite_texture_giu(int limite, int massimo);
int limite_texture_su(int limite, int massimo);
// Anisotropy 1, 2, 4, 8, 16, 32.
float anisotropia_giu(float a);
float anisotropia_su(float a);
// Level-of-detail factor 0.25 HIGH, 0.5 MEDIUM, 1.0 LOW, 2.0 VERY_LOW.
float dettaglio_piu_fine(float f);
float dettaglio_piu_grossolano(float f);
const char* nome_dettaglio(float f);
// The computer drivers' strength: ROOKIE below 0.795, CLUB below 0.895, PRO below 0.995, else ACE.
const char* livello_ia(float forza);
// A key binding's label: the character for 40-90 and 97-122, "C%d" below 256, "B%d" of k - 255 above.
void etichetta_tasto(codice_tasto k, char* testo, size_t dimensione);
// Metres 0.1 .. 10 on a slider by their square root: v = sqrt((m - 0.1) / 9.9), m = 9.9 v^2 + 0.1.
constexpr int passi_radice = 200;
constexpr float radice_giu = -0.0045f;   // button steps of v: one slider step each way
constexpr float radice_su = 0.0055f;
constexpr int passi_lineari = 20;
constexpr float lineare_giu = -0.04f;
constexpr float lineare_su = 0.06f;
float cursore_da_metri(float metri);
float metri_da_cursore(float v);
// The force filter a shown as 2a / (1 - a) ms at the slider position 0.01a / (1 - a); a stored filter comes
// from the options file, so both stay finite (a is taken as at most 0.99).
float millisecondi_filtro(float a);
float cursore_filtro(float a);
}  // namespace passi_opzioni

class opzioni_gui : public oggetto {
public:
    enum : int32_t {
        pagina_nessuna = -1, pagina_principale = 0, pagina_video = 1, pagina_audio = 2, pagina_input = 4,
        pagina_calibra = 8, pagina_rete = 16, pagina_gioco = 64, pagina_filtri = 128, pagina_feedback = 256,
    };
    // Page-mask bits: the pages the main page may open.
    enum : uint32_t {
        maschera_video = 0x1, maschera_audio = 0x2, maschera_input = 0x4, maschera_rete = 0x10,
        maschera_gioco = 0x40, maschera_feedback = 0x100,
    };
    static constexpr uint32_t tutte_le_pagine = 0xFFFF;
    static constexpr uint32_t pagine_in_gara = 0x106;   // audio, input and feedback
    // Widgets of the main page (opzioni.gui).
    enum : int {
        widget_esci = 0, widget_salva = 1, widget_applica = 2, widget_video = 10, widget_audio = 11,
        widget_input = 12, widget_rete = 13, widget_feedback = 14, widget_gioco = 15,
    };
    static constexpr int numero_assi_grezzi = 128;

    // o is the one options record, not retained.
    opzioni_gui(opzioni& o, uint32_t maschera);
    ~opzioni_gui() override;

    // One frame; true when the screen is left (also on any failure, which saves nothing).
    bool aggiorna(gui& g);
    void disegna(gui& g);
    // Whether the display must be rebuilt once the screen has been left.
    bool display_cambiato() const { return ricostruisci; }

    opzioni& opz;
    uint32_t maschera;
    int32_t pagina;
    bool ricostruisci;

    // Shared by every instance.
    static int32_t tasto_in_assegnazione;   // binding being assigned, -1 none
    static int32_t asse_in_assegnazione;    // axis control being assigned, -1 none
    static int32_t assi_ricordati[numero_assi_grezzi];   // raw axis values when the assignment started
    static float valori_controlli[4];

private:
    bool passo(gui& g);
    bool principale(gui& g);
    void apri(gui& g, const char* layout, int32_t nuova);
    void entra_calibrazione();
    bool video(gui& g);
    bool audio(gui& g);
    int input(gui& g);   // 0 stay, 1 ended by widget 0, 2 by widget 1
    bool calibrazione(gui& g);
    bool filtri(gui& g);
    bool rete(gui& g);
    bool feedback(gui& g);
    bool gioco(gui& g);
};
