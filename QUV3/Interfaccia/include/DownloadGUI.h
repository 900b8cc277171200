// The download screen: the content update list eight items at a time, by kind, with the available and
// installed versions; the chosen archive is downloaded over several frames and unpacked.
#pragma once

#include "InstallerMiniGUI.h"
#include "KQ_Oggetti.h"
#include "KQ_Tempo.h"

#include <cstdint>

class gui;

// The update list as the download screen reads it, beside the installer's calls; tests put in their own.
class sorgente_download : public sorgente_installazione {
public:
    virtual const char* nome_aggiornamento(int i, int maschera);
    virtual const char* versione_installata_aggiornamento(int i, int maschera);
    virtual const char* versione_aggiornamento(int i, int maschera);
};

// The row prefix of an item kind.
const char* prefisso_tipo_download(int tipo);
// The row of an item, cut to the label's 79 characters.
void riga_download(char* uscita, int dimensione, int tipo, const char* nome, const char* disponibile,
                   const char* installata);
// Whether the item can be installed: its installed version is below the available one.
bool riga_download_abilitata(const char* disponibile, const char* installata);

class download_gui : public oggetto {
public:
    static constexpr int righe = 8;
    static constexpr int tutti = 0xFFFF;

    explicit download_gui(int non_usato = 0);
    ~download_gui() override;  // closes a running download
    // 0 stay; 1 leave, -1 leave after an error left in the network device's error code.
    int aggiorna(gui& g);
    void disegna(gui& g);
    bool uscita_richiesta() const { return false; }
    // null puts back the real calls.
    static void imposta_sorgente(sorgente_download* s);

    crono_timer orologio;
    int32_t scelto;        // -1 none
    int32_t maschera_scelta;
    int32_t dimensione;    // the announced size plus 1
    int32_t ricevuti;
    int32_t primo;
    int32_t filtro;
    int32_t stato;         // -1 layout to load, 0 list, 1 downloading

private:
    int passo_download(gui& g);
};
