/*
 * Drives one connection handle: a server polled by its own thread and a client run by whichever
 * thread calls in. When hosting, the server is opened and its thread started before the local
 * client connects, because the welcome that client waits for comes only while the server is
 * polled. Both creation functions hand out the handle only after full success and tear down a
 * half-built one with kpn_distruggi. Received packets share the handle's single buffer.
 */
#include "KPN_Interno.h"

#include <system_error>

namespace {

// Looks at the state between polls, so a stop request ends the loop at the next check. Storing 4
// is the last use of c here.
void kpn_ciclo_server(connessione_kpn* c) {
    while (c->stato_thread.load() < 3) c->server->servi(10);
    c->stato_thread.store(4);
}

// On failure the packet and the client stay in c: the caller must pass c to kpn_distruggi, which
// frees both.
errore_kpn crea_client_interno(connessione_kpn* c, const char* indirizzo, int porta, const char* password,
                               int porta_locale, const char* nome, int dimensione) {
    c->ricezione = kpn_alloca_pacchetto(dimensione);
    if (!c->ricezione) return kpn_errore_allocazione;
    c->client = new client_kpn;
    return c->client->connetti(indirizzo, porta, password, porta_locale, nome, dimensione, c->ricezione);
}

} // namespace

errore_kpn kpn_crea_server(int porta, int massimo, const char* nome_server, const char* password, int porta_locale,
                           const char* nome_giocatore, int dimensione_pacchetto, connessione_kpn** risultato) {
    *risultato = nullptr;
    auto* c = new connessione_kpn;
    c->server = new server_kpn;
    errore_kpn r = c->server->apri(porta, massimo, nome_server, password, dimensione_pacchetto);
    if (r != 0) {
        kpn_distruggi(c);
        return r;
    }
    c->stato_thread.store(1);
    try {
        c->thread = std::thread(kpn_ciclo_server, c);
    } catch (const std::system_error&) {
        // No thread came into being, so 0 makes kpn_distruggi skip the stop request.
        c->stato_thread.store(0);
        kpn_distruggi(c);
        return kpn_errore_thread;
    }
    if (nome_giocatore) {
        r = crea_client_interno(c, "127.0.0.1", porta, password, porta_locale, nome_giocatore, dimensione_pacchetto);
        if (r != 0) {
            kpn_distruggi(c);
            return r;
        }
    }
    *risultato = c;
    return 0;
}

errore_kpn kpn_crea_client(const char* indirizzo, int porta, const char* password, int porta_locale,
                           const char* nome_giocatore, int, int dimensione_pacchetto, connessione_kpn** risultato) {
    *risultato = nullptr;
    auto* c = new connessione_kpn;
    const errore_kpn r =
        crea_client_interno(c, indirizzo, porta, password, porta_locale, nome_giocatore, dimensione_pacchetto);
    if (r != 0) {
        kpn_distruggi(c);
        return r;
    }
    *risultato = c;
    return 0;
}

// Takes half-built handles too. The server goes only after the join, since its thread uses both
// c->server and c->stato_thread until it ends.
void kpn_distruggi(connessione_kpn* c) {
    if (!c) return;
    delete c->client;
    c->client = nullptr;
    kpn_libera_pacchetto(c->ricezione);
    c->ricezione = nullptr;
    if (c->stato_thread.load() != 0) {
        // The thread sees the request after the poll it is in (its 10 ms wait plus that poll's work).
        c->stato_thread.store(3);
        if (c->thread.joinable()) c->thread.join();
    }
    delete c->server;
    delete c;
}

int kpn_ricevi(connessione_kpn* c, int timeout_ms, pacchetto_kpn** pacchetto) {
    if (!c || !c->client || !c->ricezione) return -1;
    const int r = c->client->ricevi(timeout_ms, c->ricezione);
    // Set only for a data packet. The pointer is to the handle's own buffer, which the next
    // receive may overwrite and kpn_distruggi frees.
    if (r == 1 && pacchetto) *pacchetto = c->ricezione;
    return r;
}

void kpn_rilascia(connessione_kpn*) {}

int kpn_invia(connessione_kpn* c, pacchetto_kpn* pacchetto, int lunghezza, bool affidabile, bool filtrato) {
    if (!c || !c->client) return -1;
    return c->client->invia(pacchetto, lunghezza, affidabile, filtrato);
}

int kpn_numero_giocatori(connessione_kpn* c) { return c && c->client ? c->client->tabella.numero : 0; }

// Valid indexes run from 0 to the count minus 1: with 3 players, 3 gives an empty name. An index
// is no lasting key, as a departure handled in kpn_ricevi can move another player into it.
const char* kpn_nome_giocatore(connessione_kpn* c, int i) {
    if (!c || !c->client || i < 0 || i >= c->client->tabella.numero) return "";
    return c->client->tabella.giocatori[i].nome;
}

int kpn_id_giocatore(connessione_kpn* c, int i) {
    if (!c || !c->client || i < 0 || i >= c->client->tabella.numero) return 0;
    return c->client->tabella.giocatori[i].id;
}

uint32_t kpn_valore_giocatore(connessione_kpn* c, int i) {
    if (!c || !c->client || i < 0 || i >= c->client->tabella.numero) return 0;
    return c->client->tabella.giocatori[i].valore;
}

int kpn_id_proprio(connessione_kpn* c) { return c && c->client ? c->client->id_proprio : 0; }

// Works only on a hosting handle; one made by kpn_crea_client has no server and ignores the call.
void kpn_imposta_maschera(connessione_kpn* c, uint16_t id_giocatore, uint16_t mittente, bool attivo) {
    if (c && c->server) c->server->imposta_maschera(id_giocatore, mittente, attivo);
}

bool kpn_espulsione(connessione_kpn* c, int* id, int* motivo) {
    return c && c->server && id && motivo && c->server->espulsione(id, motivo);
}

// 0 stands for a null handle as well as for one without a server thread.
int kpn_stato_server(connessione_kpn* c) { return c ? c->stato_thread.load() : 0; }
