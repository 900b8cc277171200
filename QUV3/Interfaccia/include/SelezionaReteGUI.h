// The network screen: host or join, the player's and session's names, password, address and ports,
// written straight into the options; and its two web lobby pages, the chat and the server list.
#pragma once

#include "Installazione.h"
#include "KQ_Oggetti.h"
#include "KQ_Tempo.h"
#include "SelezioneGUI.h"

#include <cstdint>

class gui;
struct opzioni;

// "%s: %s" of a chat entry followed by '_' up to larghezza characters (at most the label's 79).
void riga_chat_lobby(char* uscita, int dimensione, const voce_chat_lobby& v, int larghezza);
// "%s - %s (V%s) - %s / %s - P:%d" of a server entry, cut to the label's 79 characters.
void riga_server_lobby(char* uscita, int dimensione, const voce_server_lobby& v);

class selezionarete_gui : public oggetto {
public:
    static constexpr int numero_server = 10;
    static constexpr int numero_chat = 30;

    explicit selezionarete_gui(opzioni& o);
    ~selezionarete_gui() override;
    // 0 stay, 1 start the session, -1 back.
    esito_schermata aggiorna(gui& g);
    void disegna(gui& g);
    // One frame of a lobby page; true when the page is left.
    bool pagina_chat(gui& g);
    bool pagina_server(gui& g);

    opzioni& opz;
    voce_server_lobby server[numero_server];  // filled from the last one backwards
    voce_chat_lobby righe_chat[numero_chat];   // likewise
    crono_timer orologio;
    int32_t intervallo_chat;  // ms
    int32_t utenti;
    int32_t numero_righe;
    int32_t primo_server;
    int32_t server_ricevuti;
    int32_t server_scelto;    // -1 none
    int32_t stato_pagina;     // -1 just opened, 0 idle, 1 a reply is awaited
    int32_t stato;            // -1 main layout to load, 0 main page, 1 chat page, 2 server page

private:
    esito_schermata pagina_principale(gui& g);
};
