// The top-level state machine of the interface.
#include "QUV3GUI.h"

#include "ConseguimentiGUI.h"
#include "DownloadGUI.h"
#include "Evento.h"
#include "GLcontext.h"
#include "GUI.h"
#include "Installazione.h"
#include "IntroGUI.h"
#include "KQ_Log.h"
#include "Kr8_Composizione.h"
#include "Kr8_Materiale.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"
#include "MondoQUV3d.h"
#include "MondoQUVmodello.h"
#include "NetDevice.h"
#include "OpzioniGUI.h"
#include "PartitaGUI.h"
#include "QUV3base.h"
#include "RegistratoreMemoria.h"
#include "ReplayGUI.h"
#include "SelezionaReteGUI.h"
#include "SelezioneGUI.h"
#include "SoundDevice.h"
#include "Titolatrice.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Loaded in the constructor when the configured series fails. Together with the vehicle below it
// also names the overlay that carica_titolatrice falls back on.
constexpr const char* serie_predefinita = "86_tribute";
constexpr const char* veicolo_predefinito = "gt86";

// Gives up this object's reference and nulls the pointer, so a second call or the destructor
// cannot drop the same reference again. Callers such as rilascia_schermi pass pointers that may
// already be null.
template <class T>
void libera(T*& p)
{
    rilascia(p);
    p = nullptr;
}

}  // namespace

// Picks the request file for an error code; nullptr means nothing has to be shown. reset calls it
// with the code left by the session that just ended.
const char* richiesta_per_codice(int32_t codice)
{
    // Compared as unsigned because these codes have the top bit set: as int32_t they are negative
    // and would not match the hexadecimal labels.
    switch (static_cast<uint32_t>(codice)) {
    case 0x84000000u: return "filenonaperto.req";
    case 0x85000000u: return "decompressione.req";
    case 0x83000000u: return "filenontrovato.req";
    case 0x82000000u: return "accountinvalido.req";
    case 0x81000000u: return "nienteaccount.req";
    case 0x80000101u: return "serverdisconnesso.req";
    case 0x80001001u:
    case 0x80001002u: return "noconnessioneserver.req";
    case 0x80001003u: return "connessioneservernegata.req";
    default: break;
    }
    // Codes with the top bit set that have no request of their own share the general one:
    // 0x80000500 is -2147482368 as int32_t, so it ends here.
    if (codice < 0)
        return "errorenetwork.req";
    // What remains is zero or positive. 1000 is set by passo_stato when a newly chosen series
    // cannot load its vehicles, and refusals from occupa_posto pass through here too. Code 0 has
    // no case, so it gives no request.
    switch (codice) {
    case 2: return "versionedisallineata.req";
    case 5: return "campionatodisallineato.req";
    case 7: return "pistadisallineata.req";
    case 1000: return "veicoloerrato.req";
    case 1001: return "pistaerrata.req";
    default: return nullptr;
    }
}

// Builds the shared services, then the series, then what depends on the series. The intro opens
// first only when the options were not asked for and modo_rete is 3; with another mode the first
// reset goes straight to the network session.
quv3_gui::quv3_gui(bool opzioni)
    : oggetto(crea_etichetta("QUV3")), pannello(nullptr), hud(nullptr), chat(nullptr), memoria(nullptr),
      traguardi(nullptr), voce{}, descrittore{}, stato(stato_quv3_reset), ultimo_disegnato(-2), opzioni_prima(opzioni),
      intro_prima(!opzioni && opzioni_correnti.modo_rete == 3), serie(nullptr), evento_(nullptr), mondo(nullptr),
      intro(nullptr), schermo_serie(nullptr), schermo_evento(nullptr), schermo_posto(nullptr), schermo_rete(nullptr),
      schermo_download(nullptr), schermo_conseguimenti(nullptr), schermo_opzioni(nullptr), partita(nullptr),
      replay(nullptr)
{
    // C++ does not run the destructor of an object whose constructor throws, so the handler at the
    // end has to release what was already built.
    try {
        pannello = new gui("gui/", "GUI_Font", "musica/");
        hud = new titolatrice();
        chat = new gestore_chat();
        memoria = new registratore_memoria(opzioni_correnti.replaymemhack, 1);
        traguardi = new conseguimenti();
        contesto_gl.richiedi_pulizia_stereo();
        std::srand(static_cast<unsigned>(tempo_corrente_ms()));
        // Bit 2 of flag_video turns on the shadow buffers and the postprocessing, both at full
        // screen size.
        if (opzioni_correnti.flag_video & 4) {
            imposta_fbo_ombre(true, contesto_gl.larghezza_schermo(), contesto_gl.altezza_schermo());
            imposta_postprocessing(opzioni_correnti.effetto_postprocessing, contesto_gl.larghezza_schermo(),
                                   contesto_gl.altezza_schermo());
        }
        opzioni_correnti.carica_serie_evento();
        try {
            serie = carica_serie(opzioni_correnti.serie_corrente);
            // A name no roster has loads the first series instead: the current one is not installed.
            if (std::strncmp(serie->nome, opzioni_correnti.serie_corrente, voce_serie::lunghezza_nome) != 0)
                throw "serie corrente non installata";
            // Part of the same attempt as the load: a series that is found but whose vehicles fail
            // is dropped too, and voce is filled only once both steps worked.
            serie->carica_veicoli();
            std::snprintf(voce.nome, sizeof voce.nome, "%s", serie->nome);
            std::snprintf(voce.cartella, sizeof voce.cartella, "%s", serie->cartella);
        } catch (...) {
            // Not fatal. The failure ends here, and the null serie tells the next block to try the
            // default.
            LOG_QUV(1, "Serie corrente non disponibile!", 0);
            libera(serie);
        }
        // Second and last attempt. The options take the default name only after its vehicles have
        // loaded, so they do not name a series that failed. If this attempt fails as well, the
        // constructor throws, since the interface cannot work without a series.
        if (serie == nullptr) {
            try {
                serie = carica_serie(serie_predefinita);
                serie->carica_veicoli();
                std::memset(opzioni_correnti.serie_corrente, 0, sizeof opzioni_correnti.serie_corrente);
                std::snprintf(opzioni_correnti.serie_corrente, sizeof opzioni_correnti.serie_corrente, "%s",
                              serie_predefinita);
                std::snprintf(voce.nome, sizeof voce.nome, "%s", serie->nome);
                std::snprintf(voce.cartella, sizeof voce.cartella, "%s", serie->cartella);
            } catch (...) {
                libera(serie);
                LOG_QUV(2, "Serie di default non installata", 0);
                throw "Serie di default non installata";
            }
        }
        // Reads voce, so it has to follow the block that settles which series is loaded.
        carica_titolatrice();
        texture2d::imposta_directory("materiali/", 0);
        shader3d::imposta_directory("materiali/");
        materiale3d::imposta_directory("materiali/");
        composizione3d::imposta_directory("oggetti/");
        // The network device uses the chat handler from here on; the destructor takes it off the
        // device before dropping its own reference.
        dispositivo_rete.aggiungi_gestore(chat);
        traguardi->inizializza();
    } catch (...) {
        // Releases in the reverse order of creation, then passes the same exception on. Members
        // not reached yet are still null from the initialiser list.
        libera(serie);
        libera(traguardi);
        libera(memoria);
        libera(chat);
        libera(hud);
        libera(pannello);
        throw;
    }
}

// Silences the audio and detaches the chat from the network device before anything is released, so
// neither keeps working with objects that are going away.
quv3_gui::~quv3_gui()
{
    dispositivo_audio.ferma_tutto();
    dispositivo_rete.rimuovi_gestore(chat);
    libera(serie);
    libera(evento_);
    libera(mondo);
    imposta_postprocessing(0, 0, 0);
    imposta_fbo_ombre(false, 0, 0);
    // An open replay retains its own reference to the world, so its destructor can still restore
    // the clock although mondo was given up above. The screens go before traguardi because the
    // achievements screen was built on that pointer.
    rilascia_schermi();
    traguardi->chiudi();
    libera(traguardi);
    libera(memoria);
    libera(chat);
    libera(hud);
    libera(pannello);
}

// Loads the overlay of the current series folder, or the default series and vehicle if that one
// does not exist. A failure is logged and thrown again as plain text: it ends the constructor,
// while during passo_stato it leads aggiorna back to reset.
void quv3_gui::carica_titolatrice()
{
    try {
        if (titolatrice::esiste(voce.nome, voce.cartella))
            hud->carica(voce.nome, voce.cartella);
        else
            hud->carica(serie_predefinita, veicolo_predefinito);
    } catch (...) {
        LOG_QUV(2, "Titolatrice non disponibile", 0);
        throw "Titolatrice non disponibile";
    }
}

// Drops every screen, whichever is open. States that finish usually just set stato_quv3_reset and
// leave their screen allocated; it is freed here on the next pass, so the code that closes a
// screen can still read it in the same step.
void quv3_gui::rilascia_schermi()
{
    libera(replay);
    libera(partita);
    libera(schermo_rete);
    libera(schermo_posto);
    libera(schermo_evento);
    libera(schermo_serie);
    libera(schermo_download);
    libera(schermo_opzioni);
    libera(schermo_conseguimenti);
    libera(intro);
}

// Returns to the main menu from any state: frees the event, closes the lobby entry and the
// network, then opens a new session if the options ask for one. An error code left by the old
// session is shown at the end.
void quv3_gui::reset()
{
    // Screens first, then the world and the event they work on.
    rilascia_schermi();
    libera(mondo);
    libera(evento_);
    pannello->carica_layout("main.gui");
    pannello->suona_musica_layout();
    // Set before the network part, which replaces it with the event state on success or with reset
    // on failure.
    stato = stato_quv3_menu;
    pannello->imposta_abilitato(15, aggiornamenti_disponibili());
    // These calls need the mode and player count of the session being left, so they come before
    // disattiva.
    if (opzioni_correnti.usa_lobby) {
        // The host withdraws its entry; a client reports the count without itself, so leaving a
        // session of 4 players sends 3.
        if (dispositivo_rete.modo == 1)
            lobby_rimuovi_server(opzioni_correnti.nome_giocatore);
        else if (dispositivo_rete.modo == 2)
            lobby_aggiorna_giocatori(opzioni_correnti.nome_giocatore, dispositivo_rete.numero_giocatori() - 1);
        lobby_chiudi_risposta();
    }
    // Kept before the device is shut down, so the reason for the end of the session is still known
    // when the request is chosen below.
    const int32_t codice = dispositivo_rete.codice_errore;
    dispositivo_rete.disattiva();
    // 3 stands for no network session. 1 creates a server, and the other values create a client.
    if (opzioni_correnti.modo_rete != 3) {
        try {
            dispositivo_rete.imposta_parametri(opzioni_correnti.nome_sessione, opzioni_correnti.password_sessione,
                                               opzioni_correnti.giocatori_max, opzioni_correnti.nome_giocatore,
                                               opzioni_correnti.indirizzo_server,
                                               std::atoi(opzioni_correnti.porta_server),
                                               std::atoi(opzioni_correnti.porta_locale));
            if (opzioni_correnti.modo_rete == 1) {
                if (!dispositivo_rete.crea_server()) {
                    LOG_QUV(2, "niente server!", 0);
                    throw "niente server!";
                }
            } else if (!dispositivo_rete.crea_client()) {
                LOG_QUV(2, "niente client!", 0);
                throw "niente client!";
            }
            schermo_evento = new selezionaevento_gui(opzioni_correnti.serie_corrente, opzioni_correnti.evento_corrente);
            stato = stato_quv3_evento;
            // Blocks until the device has a positive id of its own. The only other way out is a
            // failed receive, which throws to the handler below.
            while (dispositivo_rete.id_proprio() <= 0) {
                if (!dispositivo_rete.scarta_e_ricevi()) {
                    LOG_QUV(2, "errore di rete!", 0);
                    throw "errore di rete!";
                }
            }
            // The request for a session is used once: without this, leaving the event later would
            // open the same session again instead of the menu.
            opzioni_correnti.modo_rete = 3;
        } catch (...) {
            // Cleared on failure too. The state stays at reset, so the next aggiorna runs reset
            // again, this time without network, and ends in the menu instead of retrying on each
            // frame.
            opzioni_correnti.modo_rete = 3;
            stato = stato_quv3_reset;
        }
    }
    // A request file that cannot be loaded is ignored, since a missing message must not keep the
    // player out of the menu.
    if (const char* richiesta = richiesta_per_codice(codice)) {
        try {
            pannello->carica_richiesta(richiesta);
            pannello->mostra_richiesta();
        } catch (...) {
        }
    }
}

// Runs one frame of logic. 0 means go on; 1 (quit) and -1 (display changed) come from passo_stato
// and are handed to the caller. An exception from a screen costs only that screen: the state
// becomes reset and the next call rebuilds the menu.
int quv3_gui::aggiorna()
{
    try {
        // The flag is cleared before the screen is built, so a failure falls back to reset and is
        // not tried again.
        if (opzioni_prima) {
            opzioni_prima = false;
            try {
                schermo_opzioni = new opzioni_gui(opzioni_correnti, opzioni_gui::tutte_le_pagine);
                stato = stato_quv3_opzioni;
            } catch (...) {
                stato = stato_quv3_reset;
            }
        }
        // Cannot collide with the block above, because the constructor sets intro_prima only when
        // opzioni is false.
        if (intro_prima) {
            intro_prima = false;
            try {
                intro = new intro_gui(0);
                stato = stato_quv3_intro;
            } catch (...) {
                stato = stato_quv3_reset;
            }
        }
        const int esito = passo_stato();
        // Leaves before the network update, as the caller has to act on the result first.
        if (esito != 0)
            return esito;
    } catch (...) {
        stato = stato_quv3_reset;
        return 0;
    }
    // The state changes now but the cleanup waits for the next call, where reset reads
    // codice_errore to choose the message.
    if (!dispositivo_rete.aggiorna()) {
        LOG_QUV(2, "errore di rete", 0);
        stato = stato_quv3_reset;
    }
    return 0;
}

// Handles the current state for one frame. Each state uses the screen made by the state before it,
// so a new state must be set only after its screen exists.
int quv3_gui::passo_stato()
{
    // The switch reads stato again after this, so the menu or the event screen gets its first
    // update in the same call. If reset failed to open a session, the state is still reset and
    // falls to the default case until the next call.
    if (stato == stato_quv3_reset)
        reset();
    switch (stato) {
    case stato_quv3_intro:
        if (intro->aggiorna(*pannello))
            stato = stato_quv3_reset;
        break;
    case stato_quv3_menu:
        pannello->gestisci_input();
        // Widget 150 closes the request only while one is displayed.
        if (pannello->effetto == effetto_richiesta && pannello->widget_attivato == 150)
            pannello->chiudi_richiesta();
        switch (pannello->widget_attivato) {
        // The result 1 goes through aggiorna unchanged and tells the caller to quit.
        case 0:
            stato = stato_quv3_reset;
            return 1;
        case 10:
            // The screen is built before the state changes, here and in the cases below: if the
            // constructor throws, no state is left pointing at a missing screen.
            schermo_evento = new selezionaevento_gui(opzioni_correnti.serie_corrente, opzioni_correnti.evento_corrente);
            stato = stato_quv3_evento;
            break;
        case 11:
            schermo_rete = new selezionarete_gui(opzioni_correnti);
            stato = stato_quv3_rete;
            break;
        case 13:
            schermo_serie = new selezionaserie_gui(opzioni_correnti.serie_corrente);
            stato = stato_quv3_serie;
            break;
        case 14:
            intro = new intro_gui(1);
            stato = stato_quv3_intro;
            break;
        case 15:
            schermo_download = new download_gui(0);
            stato = stato_quv3_download;
            break;
        case 16:
            schermo_conseguimenti = new conseguimenti_gui(traguardi);
            stato = stato_quv3_conseguimenti;
            break;
        case 12:
            schermo_opzioni = new opzioni_gui(opzioni_correnti, opzioni_gui::tutte_le_pagine);
            stato = stato_quv3_opzioni;
            break;
        default:
            break;
        }
        break;
    case stato_quv3_opzioni:
        if (schermo_opzioni->aggiorna(*pannello)) {
            // Set before the early return, so a caller that goes on after -1 starts again from
            // reset. The screen is still alive here and can be asked about the display.
            stato = stato_quv3_reset;
            if (schermo_opzioni->display_cambiato())
                return -1;
        }
        break;
    case stato_quv3_rete: {
        const esito_schermata e = schermo_rete->aggiorna(*pannello);
        // Backing out restores 3, so reset stops at the menu. A confirmed choice keeps its mode,
        // and reset then opens the session with it.
        if (e < 0)
            opzioni_correnti.modo_rete = 3;
        if (e != 0)
            stato = stato_quv3_reset;
        break;
    }
    case stato_quv3_download:
        if (schermo_download->aggiorna(*pannello) != 0)
            stato = stato_quv3_reset;
        break;
    case stato_quv3_conseguimenti:
        if (schermo_conseguimenti->aggiorna(*pannello))
            stato = stato_quv3_reset;
        break;
    case stato_quv3_serie: {
        const esito_schermata e = schermo_serie->aggiorna(*pannello);
        if (e < 0) {
            stato = stato_quv3_reset;
        } else if (e > 0) {
            // The name and the series are taken from the screen while it exists. The series is
            // retained before the screen is released, otherwise the screen might take the last
            // reference with it.
            voce = schermo_serie->voce;
            libera(serie);
            serie = schermo_serie->serie;
            oggetto::trattieni(serie);
            libera(schermo_serie);
            try {
                // The options are changed only after the vehicles load. If that fails they still
                // name the previous series, which the handler relies on to load it again.
                serie->carica_veicoli();
                std::snprintf(opzioni_correnti.serie_corrente, sizeof opzioni_correnti.serie_corrente, "%.31s",
                              voce.nome);
                opzioni_correnti.salva_serie_evento();
            } catch (...) {
                libera(serie);
                serie = carica_serie(opzioni_correnti.serie_corrente);
                serie->carica_veicoli();
                std::snprintf(voce.nome, sizeof voce.nome, "%s", serie->nome);
                std::snprintf(voce.cartella, sizeof voce.cartella, "%s", serie->cartella);
                // reset turns this code into the wrong vehicle request.
                dispositivo_rete.codice_errore = 1000;
            }
            // Valid after both outcomes, since voce matches the loaded series either way.
            carica_titolatrice();
            stato = stato_quv3_reset;
        }
        break;
    }
    case stato_quv3_evento: {
        const esito_schermata e = schermo_evento->aggiorna(*pannello);
        if (e < 0) {
            stato = stato_quv3_reset;
        } else if (e > 0) {
            // The descriptor and the circuit belong to the screen, so they are used before it is
            // released.
            descrittore = schermo_evento->descrittore;
            evento_ = new evento(memoria, schermo_evento->circuito, serie, descrittore);
            mondo = evento_->mondo;
            // The pointer comes from the event; the extra reference lets reset and the destructor
            // release mondo on its own.
            oggetto::trattieni(mondo);
            libera(schermo_evento);
            std::snprintf(opzioni_correnti.evento_corrente, sizeof opzioni_correnti.evento_corrente, "%.31s",
                          descrittore.nome_evento);
            opzioni_correnti.salva_serie_evento();
            schermo_posto = new selezionaveicolo_gui(evento_);
            stato = stato_quv3_posto;
            // Only the host announces itself, and only once the event has been built.
            if (opzioni_correnti.usa_lobby && dispositivo_rete.modo == 1)
                lobby_registra_server(opzioni_correnti.nome_giocatore, opzioni_correnti.nome_sessione,
                                      std::atoi(opzioni_correnti.porta_server));
        }
        break;
    }
    // The seat can be fixed in the options, but this counts only without a network session. With
    // modo 3, scegli_posto on and posto_partenza 4, seat 4 is taken on the first pass without
    // waiting for the player; otherwise the value is -1 and the screen decides.
    case stato_quv3_posto: {
        const int prefissato =
            dispositivo_rete.modo == 3 && opzioni_correnti.scegli_posto ? opzioni_correnti.posto_partenza : -1;
        if (dispositivo_rete.http_pronto())
            lobby_leggi_sessione();
        int32_t posto;
        if (schermo_posto->aggiorna(*pannello))
            posto = prefissato >= 0 ? prefissato : schermo_posto->posto;
        else if (prefissato >= 0)
            posto = prefissato;
        else
            break;
        // A refusal is stored as the error code, so reset can explain it: a 5, for example, shows
        // campionatodisallineato.req. The password is read from the screen, which is therefore
        // released only afterwards.
        const int rifiuto = evento_->occupa_posto(posto, schermo_posto->password);
        if (rifiuto != 0) {
            dispositivo_rete.codice_errore = rifiuto;
            LOG_QUV(1, "errore attesa piloti", 0);
            stato = stato_quv3_reset;
            break;
        }
        libera(schermo_posto);
        partita = new partita_gui(evento_, chat, 0xFFFF);
        // If the session cannot start, the state goes to reset, which also frees the race screen
        // just made.
        if (evento_->cambia_sessione(0, 0) != 0) {
            LOG_QUV(1, "niente reset!", 0);
            stato = stato_quv3_reset;
            break;
        }
        stato = stato_quv3_gara;
        break;
    }
    case stato_quv3_gara:
        return gara();
    case stato_quv3_replay:
        return riproduzione();
    default:
        break;
    }
    return 0;
}

// Brings the world up to its target time, then updates the race screen. The target is read once,
// so it does not move while the loop runs.
int quv3_gui::gara()
{
    const int32_t obiettivo = mondo->tempo_obiettivo();
    int32_t t = mondo->tempo();
    // Null when there is no local driver, as with an index of -1 or one past the list; commands
    // and force feedback are then skipped.
    pilota* locale = mondo->indice_locale >= 0 && mondo->indice_locale < evento_->piloti.numero
                         ? evento_->piloti.elemento(mondo->indice_locale)
                         : nullptr;
    // Read before the ticks, so that the steps below can already use the new commands.
    if (locale != nullptr)
        locale->leggi_comandi_locali(obiettivo, t);
    // At most 100 ticks per frame, so a late world cannot hold up the interface. If it is 250
    // ticks behind a target that stands still, it catches up in three frames: 100, 100 and 50.
    // Achievements are checked after each tick, so a short-lived condition is not skipped.
    for (int i = 0; i < 100 && t < obiettivo; ++i) {
        evento_->passo();
        traguardi->controlla_evento(evento_);
        t = mondo->tempo();
    }
    if (locale != nullptr)
        locale->aggiorna_ritorno_forza(obiettivo);
    // Positive: the event is left; negative: the replay of the session.
    const int esito = partita->aggiorna(*pannello, *hud, traguardi);
    if (esito > 0) {
        stato = stato_quv3_reset;
    } else if (esito < 0) {
        // The race screen is kept while the replay runs, because riproduzione returns to this
        // state and uses it again.
        replay = new replay_gui(mondo);
        stato = stato_quv3_replay;
    }
    return 0;
}

// Same limit of 100 ticks as the race, but it advances the world directly: the event does not step
// and no achievement is checked.
int quv3_gui::riproduzione()
{
    for (int i = 0; i < 100 && mondo->tempo() < mondo->tempo_obiettivo(); ++i)
        mondo->avanza();
    if (replay->aggiorna(*pannello)) {
        // Released before the race resumes, since the replay's destructor puts the world back to
        // normal time.
        libera(replay);
        stato = stato_quv3_gara;
    }
    return 0;
}

// Draws the screen that belongs to the state. The first call after a change only records the new
// state: screens such as the replay and the network one load their layout in their first aggiorna,
// so there may be nothing ready to draw yet.
void quv3_gui::disegna()
{
    if (stato != ultimo_disegnato) {
        ultimo_disegnato = stato;
        return;
    }
    switch (stato) {
    case stato_quv3_intro:
        intro->disegna(*pannello);
        break;
    case stato_quv3_menu:
        pannello->disegna_sfondo();
        pannello->disegna_widget();
        break;
    case stato_quv3_serie:
        schermo_serie->disegna(*pannello);
        break;
    case stato_quv3_evento:
        schermo_evento->disegna(*pannello);
        break;
    case stato_quv3_posto:
        schermo_posto->disegna(*pannello);
        break;
    case stato_quv3_rete:
        schermo_rete->disegna(*pannello);
        break;
    case stato_quv3_opzioni:
        schermo_opzioni->disegna(*pannello);
        break;
    case stato_quv3_download:
        schermo_download->disegna(*pannello);
        break;
    case stato_quv3_conseguimenti:
        schermo_conseguimenti->disegna(*pannello);
        break;
    case stato_quv3_gara:
        partita->disegna(*pannello, *hud, traguardi);
        break;
    case stato_quv3_replay:
        replay->disegna(*pannello);
        break;
    default:
        break;
    }
}
