// The network screen and its lobby pages.
#include "SelezionaReteGUI.h"

#include "GUI.h"
#include "KQ_Log.h"
#include "NetDevice.h"
#include "QUV3base.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Widget numbers have meaning only within their layout: 15 is the player name here, the message
// line on the chat page and the chosen server on the server page.
constexpr int widget_indietro = 0, widget_avvia = 1, widget_indirizzo = 11, widget_porta = 12, widget_sessione = 13,
              widget_password = 14, widget_giocatore = 15, widget_porta_locale = 16, widget_massimo = 17,
              widget_host = 20, widget_client = 21, widget_altro = 22, widget_lobby1 = 25, widget_lobby2 = 26,
              widget_lobby_si = 27, widget_lobby_no = 28, widget_chat = 40, widget_server = 41;
// Chat page.
constexpr int widget_utenti = 11, widget_nome_chat = 13, widget_canale = 14, widget_messaggio = 15,
              prima_riga_chat = 20;
// Server page.
constexpr int widget_unisciti = 1, widget_scelto = 15, widget_precedenti = 21, widget_successivi = 22,
              prima_riga_server = 30;

// Stored in modo_rete and read by the top level, where 1 creates a server and the other values
// except 3 create a client.
constexpr int modo_host = 1, modo_client = 2, modo_altro = 16;

// Copies at most massimo characters and never more than the array holds, and always terminates.
// Longer text is cut: with the limit 31, a field of 32 bytes or more receives up to 31 characters.
template <size_t N>
void copia(char (&destinazione)[N], const char* sorgente, size_t massimo = N - 1)
{
    std::snprintf(destinazione, std::min(N, massimo + 1), "%s", sorgente);
}

}  // namespace

// Writes "user: text" and pads it with underscores up to the row width: "BOB: HI" with a width of
// 10 becomes "BOB: HI___". Text longer than the width is not shortened to it, only to the limit of
// the buffer.
void riga_chat_lobby(char* uscita, int dimensione, const voce_chat_lobby& v, int larghezza)
{
    // Without a single byte there is no room even for the terminator.
    if (dimensione <= 0)
        return;
    const int limite = std::min(dimensione - 1, elemento_gui::lunghezza_testo);
    // The entries come from a reply: each field is read only up to its own size.
    std::snprintf(uscita, static_cast<size_t>(limite) + 1, "%.*s: %.*s", static_cast<int>(sizeof v.utente), v.utente,
                  static_cast<int>(sizeof v.testo), v.testo);
    // The padding stops at limite, which is at least one less than the buffer size, so the
    // terminator still fits.
    const int fino = std::min(larghezza, limite);
    int n = static_cast<int>(std::strlen(uscita));
    while (n < fino)
        uscita[n++] = '_';
    uscita[n] = '\0';
}

// Describes a server on one line, cut to the widget's text length. As in the chat row, each field
// has an explicit maximum, so it need not be terminated.
void riga_server_lobby(char* uscita, int dimensione, const voce_server_lobby& v)
{
    if (dimensione <= 0)
        return;
    const int limite = std::min(dimensione - 1, elemento_gui::lunghezza_testo);
    std::snprintf(uscita, static_cast<size_t>(limite) + 1, "%.*s - %.*s (V%.*s) - %.*s / %.*s - P:%d",
                  static_cast<int>(sizeof v.indirizzo), v.indirizzo, static_cast<int>(sizeof v.nome_server),
                  v.nome_server, static_cast<int>(sizeof v.versione), v.versione, static_cast<int>(sizeof v.serie),
                  v.serie, static_cast<int>(sizeof v.dopo_serie), v.dopo_serie, v.giocatori);
}

selezionarete_gui::selezionarete_gui(opzioni& o)
    : oggetto(crea_etichetta("SELR")), opz(o), server{}, righe_chat{}, orologio(), intervallo_chat(7000), utenti(0),
      numero_righe(0), primo_server(0), server_ricevuti(0), server_scelto(-1), stato_pagina(-1), stato(-1)
{
}

selezionarete_gui::~selezionarete_gui() = default;

// Runs the page given by stato: -1 loads the main layout, 1 is the chat, 2 the server list,
// anything else the main page. A negative result goes back, a positive one starts the session and
// 0 stays here.
esito_schermata selezionarete_gui::aggiorna(gui& g)
{
    try {
        if (stato == -1) {
            g.carica_layout("selrete.gui");
            // Also reached after a lobby page closes, since that sets stato back to -1.
            opz.modo_rete = modo_client;
            stato = 0;
        }
        if (stato == 1) {
            if (pagina_chat(g))
                stato = -1;
            return 0;
        }
        if (stato == 2) {
            if (pagina_server(g)) {
                stato = -1;
                // pagina_server has already turned the selected row into an index of the array, or
                // into -1 if the page was left without joining. The main page then opens with the
                // chosen server filled in.
                if (server_scelto >= 0 && server_scelto < numero_server) {
                    const voce_server_lobby& v = server[server_scelto];
                    // One byte more than the field, because the entry may fill it completely and
                    // leave no terminator.
                    char nome[sizeof v.nome_lobby + 1];
                    std::snprintf(nome, sizeof nome, "%.*s", static_cast<int>(sizeof v.nome_lobby), v.nome_lobby);
                    opz.modo_rete = modo_client;
                    lobby_imposta_nome(nome);
                    // Sized on the address and used for three fields; snprintf keeps the others
                    // within it as well.
                    char campo[sizeof v.indirizzo + 1];
                    std::snprintf(campo, sizeof campo, "%.*s", static_cast<int>(sizeof v.nome_server), v.nome_server);
                    copia(opz.nome_sessione, campo, 31);
                    std::snprintf(campo, sizeof campo, "%.*s", static_cast<int>(sizeof v.indirizzo), v.indirizzo);
                    copia(opz.indirizzo_server, campo, 63);
                    std::snprintf(campo, sizeof campo, "%.*s", static_cast<int>(sizeof v.porta), v.porta);
                    copia(opz.porta_server, campo, 31);
                    // With bit 0 of the flags clear, the session password goes back to its
                    // default; with the bit set, the one already in the options is kept.
                    if ((v.flag & 1) == 0) {
                        static opzioni predefinite;
                        predefinite.imposta_predefiniti();
                        copia(opz.password_sessione, predefinite.password_sessione);
                    }
                }
            }
            return 0;
        }
        return pagina_principale(g);
    } catch (...) {
        LOG_QUV(1, "attenzione: problema con menu selrete", 0);
        return -1;
    }
}

// Each frame copies the options into the widgets, handles the input and copies the texts back. The
// order matters: filling after the input would overwrite what was just typed.
esito_schermata selezionarete_gui::pagina_principale(gui& g)
{
    g.imposta_selezionato(widget_host, opz.modo_rete == modo_host);
    g.imposta_selezionato(widget_client, opz.modo_rete == modo_client);
    g.imposta_selezionato(widget_altro, opz.modo_rete == modo_altro);
    // A field being edited keeps its own text: refilled with "..." once emptied, it could never be retyped.
    auto riempi = [&g](int w, const char* testo) {
        if (!g.widget(w).selezionato)
            g.imposta_testo_input(w, testo);
    };
    riempi(widget_indirizzo, opz.indirizzo_server);
    riempi(widget_porta, opz.porta_server);
    riempi(widget_sessione, opz.nome_sessione);
    riempi(widget_password, opz.password_sessione);
    riempi(widget_giocatore, opz.nome_giocatore);
    riempi(widget_porta_locale, opz.porta_locale);
    g.imposta_testo_input(widget_massimo, "MAX");
    g.imposta_testo_input(widget_lobby1, opz.indirizzo_lobby);
    g.imposta_testo_input(widget_lobby2, opz.porta_lobby);
    g.imposta_abilitato(widget_lobby_si, false);
    g.imposta_selezionato(widget_lobby_no, true);
    opz.usa_lobby = 0;
    const bool lobby = opz.usa_lobby != 0;
    // A host has no server address to connect to, so the field is off.
    g.imposta_abilitato(widget_indirizzo, opz.modo_rete != modo_host);
    const bool porte = !(opz.modo_rete == modo_client && lobby);
    g.imposta_abilitato(widget_porta, porte);
    g.imposta_abilitato(widget_sessione, porte);
    g.imposta_abilitato(widget_chat, lobby);
    g.imposta_abilitato(widget_server, lobby);
    g.imposta_abilitato(widget_massimo, false);
    g.imposta_abilitato(widget_altro, false);
    g.imposta_abilitato(widget_lobby1, false);
    g.imposta_abilitato(widget_lobby2, false);

    g.gestisci_input();
    const int w = g.widget_attivato;
    if (w == widget_host)
        opz.modo_rete = modo_host;
    else if (w == widget_client)
        opz.modo_rete = modo_client;
    else if (w == widget_altro)
        opz.modo_rete = modo_altro;

    // Done on every frame and before the buttons are examined, so pressing start also keeps the
    // last edit.
    copia(opz.indirizzo_server, g.leggi_testo_input(widget_indirizzo));
    copia(opz.porta_server, g.leggi_testo_input(widget_porta));
    copia(opz.nome_sessione, g.leggi_testo_input(widget_sessione));
    copia(opz.password_sessione, g.leggi_testo_input(widget_password));
    copia(opz.nome_giocatore, g.leggi_testo_input(widget_giocatore));
    copia(opz.porta_locale, g.leggi_testo_input(widget_porta_locale));

    if (w == widget_lobby_si)
        opz.usa_lobby = 1;
    else if (w == widget_lobby_no)
        opz.usa_lobby = 0;

    switch (w) {
    case widget_indietro:
        return -1;
    case widget_avvia:
        return 1;
    case widget_chat:
        g.carica_layout("lobbychat.gui");
        stato = 1;
        // Makes the page set itself up on its first call; the same holds for the server page.
        stato_pagina = -1;
        return 0;
    case widget_server:
        g.carica_layout("lobbyserver.gui");
        stato = 2;
        stato_pagina = -1;
        return 0;
    default:
        return 0;
    }
}

// Alternates between idle (stato_pagina 0) and waiting for a reply (1). Returns true when the page
// must close, on request or after a failed lobby call.
bool selezionarete_gui::pagina_chat(gui& g)
{
    bool fallita = false;
    if (stato_pagina == -1) {
        g.imposta_testo_input(widget_nome_chat, opz.nome_giocatore);
        g.imposta_testo_input(widget_canale, "GENERAL");
        // Starts the clock already past the 9999 limit, so the first poll goes out in this same
        // call.
        orologio.avvia(10000);
        intervallo_chat = 7000;
        stato_pagina = 0;
    }
    if (stato_pagina == 1 && dispositivo_rete.http_pronto()) {
        int u = 0, m = 0;
        fallita |= lobby_leggi_chat(&u, &m, righe_chat, numero_chat) != 0;
        utenti = u;
        // The count comes from the reply, so it is held within the array before the rows use it.
        numero_righe = std::clamp(m, 0, static_cast<int>(numero_chat));
        stato_pagina = 0;
        // A player still using the default name takes the one generated by the lobby.
        if (std::strcmp(opz.nome_giocatore, "PLAYER") == 0) {
            char nome[16] = "";
            lobby_nome_generato(nome);
            copia(opz.nome_giocatore, nome);
            g.imposta_testo_input(widget_nome_chat, opz.nome_giocatore);
        }
    }
    char riga[elemento_gui::lunghezza_testo + 1];
    std::snprintf(riga, sizeof riga, "%d", utenti);
    g.imposta_testo(widget_utenti, riga);
    for (int i = 0; i < numero_chat; ++i) {
        const int w = prima_riga_chat + i;
        if (i < numero_righe) {
            const int larghezza = static_cast<int>(g.widget(w).larghezza);
            // Rows run from the end of the array: row 0 shows the last entry, row 1 the one before
            // it.
            riga_chat_lobby(riga, sizeof riga, righe_chat[numero_chat - 1 - i], larghezza);
            g.imposta_testo(w, riga);
        } else {
            g.imposta_testo(w, "");
        }
    }

    g.gestisci_input();
    char testo[elemento_gui::lunghezza_testo + 1] = "";
    // With nothing typed, this text is sent only to poll the lobby. Text from the player replaces
    // it below, so one request does both jobs.
    if (orologio.tempo() > 9999)
        copia(testo, "...");
    const int w = g.widget_attivato;
    if (w == widget_nome_chat) {
        char vecchio[sizeof opz.nome_giocatore];
        // Saved before the option is overwritten, because the announcement needs both names.
        copia(vecchio, opz.nome_giocatore);
        copia(opz.nome_giocatore, g.leggi_testo_input(widget_nome_chat));
        std::snprintf(testo, sizeof testo, "%s_IS_NOW_KNOWN_AS_%s", vecchio, opz.nome_giocatore);
        intervallo_chat = 7000;
    } else if (w == widget_canale) {
        std::snprintf(testo, sizeof testo, "%s_HAS_JOINED_CHANNEL_%s", opz.nome_giocatore,
                      g.leggi_testo_input(widget_canale));
        intervallo_chat = 7000;
    } else if (w == widget_messaggio) {
        copia(testo, g.leggi_testo_input(widget_messaggio));
        g.imposta_testo_input(widget_messaggio, "");
        // Keeps the line active so the next message can be typed at once.
        g.imposta_selezionato(widget_messaggio, true);
        intervallo_chat = 7000;
    }
    if (testo[0] != '\0') {
        // A reply still pending is given up, as the new request takes its place.
        if (stato_pagina == 1)
            dispositivo_rete.http_chiudi();
        // The lobby knows one channel.
        fallita |= lobby_invia_chat(opz.nome_giocatore, 0, testo) != 0;
        // The clock restarts from intervallo_chat and polls after 9999, so a higher start means a
        // shorter wait. After activity it starts from 7000 and waits about 3000, then from 6000
        // and waits 4000, and so on until it starts from 0 and waits 10000. A quiet chat is
        // therefore polled less often.
        orologio.avvia(intervallo_chat);
        stato_pagina = 1;
        intervallo_chat = std::max(0, intervallo_chat - 1000);
    }
    if (w == widget_indietro || fallita) {
        // Also ends a request still in flight, so its reply is not taken for that of another page.
        dispositivo_rete.http_chiudi();
        return true;
    }
    return false;
}

// Shows one block of the server list and asks for it again at intervals. It uses the same idle and
// waiting states as the chat; server_scelto is a row number while the page is open.
bool selezionarete_gui::pagina_server(gui& g)
{
    bool fallita = false;
    if (stato_pagina == -1) {
        // Past the 29999 limit, so the list is requested on the first call.
        orologio.avvia(30000);
        primo_server = 0;
        server_ricevuti = 0;
        server_scelto = -1;
        stato_pagina = 0;
    }
    if (stato_pagina == 1 && dispositivo_rete.http_pronto()) {
        int totale = 0, numero = 0;
        fallita |= lobby_leggi_server(&totale, &numero, server, numero_server) != 0;
        server_ricevuti = std::clamp(numero, 0, static_cast<int>(numero_server));
        stato_pagina = 0;
    }
    // A refreshed list can be shorter, and the selected row may no longer exist.
    if (server_scelto >= server_ricevuti)
        server_scelto = -1;
    g.imposta_testo(widget_scelto, "-");
    g.imposta_abilitato(widget_unisciti, server_scelto >= 0);
    char riga[elemento_gui::lunghezza_testo + 1];
    for (int i = 0; i < numero_server; ++i) {
        const int w = prima_riga_server + i;
        if (i < server_ricevuti) {
            // As in the chat, the first row is the last entry of the array.
            const voce_server_lobby& v = server[numero_server - 1 - i];
            riga_server_lobby(riga, sizeof riga, v);
            g.imposta_testo(w, riga);
            // Only servers running the series loaded here can be selected.
            g.imposta_abilitato(w, std::strncmp(v.serie, opz.serie_corrente, 31) == 0);
            if (i == server_scelto)
                g.imposta_testo(widget_scelto, riga);
        } else {
            g.imposta_testo(w, "-");
            g.imposta_abilitato(w, false);
        }
    }
    g.imposta_abilitato(widget_precedenti, primo_server > 0);
    // A full block suggests that more servers follow; a partial one is the end of the list.
    g.imposta_abilitato(widget_successivi, server_ricevuti == numero_server);
    for (int w = 25; w <= 28; ++w)
        g.imposta_abilitato(w, false);

    g.gestisci_input();
    const int w = g.widget_attivato;
    if (w >= prima_riga_server && w < prima_riga_server + numero_server) {
        server_scelto = w - prima_riga_server;
    } else if (w == widget_precedenti || w == widget_successivi) {
        // From 0 the next block starts at 10, and going back cannot fall below 0. The selection is
        // dropped because the rows will show other servers, and the clock is set past its limit so
        // the new block is requested in this same call.
        primo_server = std::max(0, primo_server + (w == widget_precedenti ? -10 : 10));
        server_scelto = -1;
        orologio.avvia(30000);
    }
    if (orologio.tempo() > 29999) {
        if (stato_pagina == 1)
            dispositivo_rete.http_chiudi();
        fallita |= lobby_richiedi_server(opz.nome_giocatore, primo_server, numero_server) != 0;
        // From zero the next automatic refresh comes after 30000.
        orologio.avvia(0);
        stato_pagina = 1;
    }
    if (w == widget_indietro || w == widget_unisciti || fallita) {
        dispositivo_rete.http_chiudi();
        // Turns the row into an array index for aggiorna, mirroring the order used to display the
        // list: row 0 becomes numero_server - 1. Leaving in another way gives -1, so no option is
        // touched.
        server_scelto = w == widget_unisciti && server_scelto >= 0 ? numero_server - 1 - server_scelto : -1;
        return true;
    }
    return false;
}

void selezionarete_gui::disegna(gui& g)
{
    // No main layout is loaded yet, either at the start or just after a lobby page has closed.
    if (stato < 0)
        return;
    g.disegna_sfondo();
    g.disegna_widget();
}
