// The program's run: start-up, the display loop with its fall-back to the minimal mode, the main loop
// and the ordered shutdown. Every device and screen is reached through `piattaforma`, so tests drive the
// loops with scripted objects and the real screens drop in behind the two factories.
#pragma once
#include "QUV3base.h"

#include <cstdint>

// Run state of the program: 0 running, -2 run the mini installer, -1 rebuild the display, above 0 quit.
// The input device's quit event sets it to 1.
extern int32_t stato_esecuzione;

// Exit statuses of the program (listed in the README).
enum esito_programma : int {
    esito_normale = 0,            // quit from the game, or the installer finished
    esito_sdl_non_avviato = 2,    // SDL cannot start (no display)
    esito_dispositivo_rifiutato = 3,  // the motion, network, input or sound device refused to start
    esito_schermo_fallito = 4,    // no window or GL context, even in the minimal mode
    esito_gui_non_creata = 5,     // the top-level object could not be built
    esito_errore_nel_loop = 6,    // an exception escaped a frame
};

// The top-level user-interface object, as the main loop sees it.
class schermo_principale {
public:
    virtual ~schermo_principale() = default;
    virtual int aggiorna() = 0;  // 0 go on, above 0 quit, below 0 rebuild the display
    virtual void disegna() = 0;  // also in the frame whose step asked to quit
};

// The mini installer screen.
class schermo_installer {
public:
    virtual ~schermo_installer() = default;
    virtual bool aggiorna() = 0;  // true when the player pressed Escape: the installer and the run end
    virtual void disegna() = 0;
};

// Source of the display modes of display 0.
class sorgente_modi {
public:
    virtual ~sorgente_modi() = default;
    virtual bool modo_desktop(int& larghezza, int& altezza) = 0;  // false when it cannot be read
    virtual int numero_modi() = 0;
    virtual bool modo(int indice, int& larghezza, int& altezza) = 0;  // false when SDL fails to give it
};

// Everything the run drives.
class piattaforma : public sorgente_modi {
public:
    // Start-up and shutdown.
    virtual bool avvia_sdl() = 0;  // false: the error text is in errore_sdl()
    virtual const char* errore_sdl() = 0;
    virtual void chiudi_sdl() = 0;
    virtual bool avvia_moto() = 0;
    virtual void chiudi_moto_se_attivo() = 0;
    virtual bool avvia_rete() = 0;
    virtual void chiudi_rete_se_attiva() = 0;
    virtual const char* leggi_versione() = 0;  // resets the update counters, reads the installed version

    // One display pass.
    virtual bool crea_finestra() = 0;
    virtual void prepara_gl() = 0;  // version log, viewport, three clears, the fixed GL state
    virtual void distruggi_finestra() = 0;  // cursor on, context deleted, window destroyed
    virtual bool avvia_input() = 0;
    virtual void chiudi_input_se_attivo() = 0;
    virtual bool avvia_suono() = 0;
    virtual void chiudi_suono_se_attivo() = 0;
    virtual void applica_opzioni() = 0;
    virtual schermo_principale* crea_principale(bool opzioni_prima) = 0;  // throws when it cannot be built
    virtual schermo_installer* crea_installer() = 0;                       // throws likewise

    // One frame.
    virtual void fine_frame() = 0;
    virtual void aggiorna_suono() = 0;
};

// The folder part of the program path (up to its last '/' or '\'); false when the path has none.
bool cartella_programma(const char* percorso, char* cartella, int dimensione);

// The executable's own path (/proc/self/exe, so neither PATH nor a link in between decides where the
// program works); riserva (argv[0]) when the system cannot tell it. Points into percorso or at riserva.
const char* percorso_eseguibile(const char* riserva, char* percorso, int dimensione);

// The display-mode list: the desktop mode first, then each mode of a new size, at most 32. Without a
// desktop mode, the single mode 800 x 600 in a window of that size.
void costruisci_lista_modi(sorgente_modi& sorgente, opzioni& o);
void limita_modo_corrente(opzioni& o);  // into 0 .. numero_modi - 1
void forza_finestra_800x600(opzioni& o);

// An installed version below "1.00" (byte-wise) runs the installer.
bool versione_richiede_installer(const char* versione);

// Halves ten times the tenfold smallest normal float; logs the warning for each subnormal result.
// Returns how many were logged: 0 with flush-to-zero on, 7 without.
int sonda_subnormali();

// The main loop over one top-level object. False when an exception escaped a frame.
bool ciclo_principale(schermo_principale& principale, piattaforma& p);

// One display pass. Returns esito_normale or the status that ends the program; esito_schermo_fallito
// leaves the devices of the start-up to the caller.
int ciclo_display(piattaforma& p);

// The whole run from the program path; returns the exit status.
int esegui_programma(const char* percorso_programma, piattaforma& p);
