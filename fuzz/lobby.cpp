// Lobby replies: the session, chat and server-list readers over a reply (header and tagged text) that a
// fake server sends to a GET. The first byte picks the reader and the room its caller gives it.
#include "aiuto_fuzz.h"
#include "server_finto.h"

#include "Installazione.h"
#include "NetDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::lettore_input ingresso(dati, dimensione);
    const uint8_t scelta = ingresso.byte();
    fuzz::server_finto server(std::vector<uint8_t>(ingresso.dati(), ingresso.dati() + ingresso.resto()), 0);
    if (server.porta() == 0 || dispositivo_rete.invia_get("127.0.0.1", "/lobby", server.porta()) != 0) {
        dispositivo_rete.http_chiudi();
        return 0;
    }
    const int posti = (scelta >> 2) % 9;   // entries the screen has room for, 0 .. 8
    switch (scelta & 3) {
    case 0:
        lobby_leggi_sessione();
        break;
    case 1: {
        voce_chat_lobby voci[8];
        int utenti = 0, messaggi = 0;
        lobby_leggi_chat(&utenti, &messaggi, voci, posti);
        break;
    }
    case 2: {
        voce_server_lobby voci[8];
        int totale = 0, numero = 0;
        lobby_leggi_server(&totale, &numero, voci, posti);
        break;
    }
    default:
        lobby_chiudi_risposta();
        break;
    }
    char nome[10];
    lobby_nome_generato(nome);
    dispositivo_rete.http_chiudi();
    return 0;
}
