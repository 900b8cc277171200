// The mini installer: the small page the program shows instead of the game while the installed version
// is below "1.00". It explains a new installation or a critical update and, on request, downloads and
// unpacks the base archive. It draws with a font built into the program, so it needs no content.
#pragma once
#include "KQ_Oggetti.h"

#include <cstdint>

class texture_font2d;
class shader3d;

// The update list, download and unpacking calls the installer makes; tests put in their own.
class sorgente_installazione {
public:
    virtual ~sorgente_installazione() = default;
    virtual const char* file_aggiornamento(int i, int maschera);
    virtual int tipo_aggiornamento(int i, int maschera);
    virtual int avvia_download(const char* nome_archivio);
    virtual int ricevi_download();
    virtual int chiudi_download();
    virtual int estrai_archivio(const char* nome_archivio, int tipo);
};

// Sees every line the page writes: the text and where it starts (page units, one character per unit).
class osservatore_righe {
public:
    virtual ~osservatore_righe() = default;
    virtual void riga(const char* testo, float x, float y) = 0;
};

// The 128 x 128 luminance-alpha atlas (two bytes per pixel) of the installer's font, 8 x 8 glyph cells.
void costruisci_atlante_installer(unsigned char* pixel);

class installer_gui : public oggetto {
public:
    enum : int32_t {
        stato_indeciso = -1,
        stato_nuova = 1,
        stato_aggiornamento = 2,
        stato_download = 4,
        stato_installazione = 8,
        stato_errore = 16,
        stato_fatto = 128,
    };
    static constexpr int32_t risultato_iniziale = static_cast<int32_t>(0x83000000u);
    static constexpr int lunghezza_archivio = 127;

    installer_gui();
    ~installer_gui() override;   // closes a running download

    bool aggiorna();   // true once the player pressed Escape
    void disegna();
    // One line: mode 0 centred, 1 right-aligned, 2 centred and blinking, below 0 left at the offset;
    // larghezza -1 means 60, y -1 two units below the previous line.
    void scrivi_riga(const char* testo, int modo, float larghezza, float scostamento, float y);

    // null puts back the real calls / no observer.
    static void imposta_sorgente(sorgente_installazione* s);
    static void imposta_osservatore(osservatore_righe* o);

    texture_font2d* font;  // owned
    shader3d* shader;      // retained
    int32_t stato;
    int32_t ultimo_risultato;
    char archivio[lunghezza_archivio + 1];
    int32_t dimensione_download;  // the announced size plus 1
    int32_t byte_ricevuti;
    int32_t tasto;             // the key counted in this frame (letters in upper case), 0 when none
    int32_t tasto_precedente;  // the input device's last key in the previous frame
    float y_precedente;

private:
    void passo_aggiornamento(int tasto);
};
