#include "NetDevice.h"

#include "KPN.h"
#include "KQ_Log.h"

#include <arpa/inet.h>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

net_device dispositivo_rete;

namespace {

constexpr const char* sorgente = __FILE__;

// Every line of the device is information (level 1), with the caller's line.
#define registra(...) registra_riga(__LINE__, __VA_ARGS__)
void registra_riga(int linea, const char* testo, int valore = 0) { scrivi_log(1, testo, valore, sorgente, linea); }

constexpr int tentativi_creazione = 3;
constexpr int massimo_client = 64;

// Data of the one device.
connessione_kpn* connessione = nullptr;   // null while networking is off
pacchetto_kpn* pendente = nullptr;        // the pending message, in the handle's receive buffer
bool pendente_convertito = false;         // its words are already in host order

// The message being built and the copy that invia_copia sends, 16-byte header and 256 words each.
uint32_t parole_uscita[dimensione_pacchetto_rete / 4];
uint32_t parole_copia[dimensione_pacchetto_rete / 4];
pacchetto_kpn* uscita() { return reinterpret_cast<pacchetto_kpn*>(parole_uscita); }
pacchetto_kpn* copia() { return reinterpret_cast<pacchetto_kpn*>(parole_copia); }
int32_t* parole_di(pacchetto_kpn* p) { return reinterpret_cast<int32_t*>(kpn_corpo(p)); }

// The HTTP connection, its request and reply-header buffer and the reply's Content-Length.
constexpr int dimensione_http = 1024;
socket_kpn* connessione_http = nullptr;
char buffer_http[dimensione_http + 1];
int lunghezza_contenuto = -1;
int resto_contenuto = -1;   // body bytes still to hand out when the header gave a length, else -1
constexpr errore_kpn http_non_aperta = kpn_codice(0x80000002u);

// Every wait of the HTTP client is bounded: a host that drops the connection request, a server that
// never answers, sends a byte now and then or stops in the middle all end in a failure.
constexpr int attesa_connessione_ms = 5000;    // connect
constexpr int attesa_ricezione_ms = 3000;      // each receive, and each send of the request
constexpr int attesa_intestazione_ms = 6000;   // the whole reply header

struct parametri_rete {
    char nome_server[32] = "";
    char password[32] = "";
    char nome_giocatore[32] = "";
    char indirizzo[128] = "127.0.0.1";
    int porta = 20000;
    int porta_locale = 20001;
    int massimo = 8;
} parametri;

void copia_testo(char* destinazione, const char* testo, size_t dimensione) {
    std::strncpy(destinazione, testo ? testo : "", dimensione - 1);
    destinazione[dimensione - 1] = 0;
}

// Words of a received message: (length - 16) / 4, never more than the packet holds.
int parole_ricevute(const pacchetto_kpn* p) {
    if (p->lunghezza < uint32_t(kpn_lunghezza_intestazione)) return 0;
    const uint32_t n = (p->lunghezza - kpn_lunghezza_intestazione) / 4;
    return n > uint32_t(parole_messaggio_rete) ? parole_messaggio_rete : static_cast<int>(n);
}

void distruggi_connessione() {
    kpn_distruggi(connessione);
    connessione = nullptr;
    pendente = nullptr;
}

// Makes the connection with up to three attempts of crea (which fills its argument), logging each failure.
template <class F>
bool crea_connessione(net_device& d, const char* testo_fallimento, F crea) {
    distruggi_connessione();
    for (int t = 0; t < tentativi_creazione; ++t) {
        const errore_kpn r = crea(&connessione);
        if (r == 0) return true;
        d.codice_errore = r;
        registra(testo_fallimento, r);
    }
    return false;
}

// Sends the words written so far (host order) in p as big-endian words: p is the message being built or
// its copy. A failed reliable send is the device's error.
bool invia_parole(net_device& d, pacchetto_kpn* p, int tipo, int destinazione, int modo_invio) {
    const int n = d.numero < 0 ? 0 : (d.numero > parole_messaggio_rete ? parole_messaggio_rete : d.numero);
    p->tipo = static_cast<uint32_t>(tipo);
    p->destinazione = static_cast<uint16_t>(destinazione == -1 ? 1 : destinazione);
    const int32_t* sorgente_parole = parole_di(uscita());
    int32_t* parole = parole_di(p);
    for (int i = 0; i < n; ++i) parole[i] = static_cast<int32_t>(htonl(static_cast<uint32_t>(sorgente_parole[i])));
    const int lunghezza = kpn_lunghezza_intestazione + 4 * n;
    p->lunghezza = static_cast<uint32_t>(lunghezza);
    const int r = kpn_invia(connessione, p, lunghezza, modo_invio == invio_affidabile, modo_invio == invio_filtrato);
    if (r < 0 && modo_invio == invio_affidabile) {
        d.codice_errore = r;
        d.errore = true;
    }
    return r > 0;
}

} // namespace

net_device::net_device()
    : gestori("Gestori"), errore(false), codice_errore(codice_errore_rete), modo(0), avviato(false) {
    tipo = tipo_registratore_rete;
    dettaglio = dettaglio_registratore_completo;
    codice_errore = 0;
}

net_device::~net_device() {
    if (avviato) chiudi();
    // The handler list releases every handler as it goes.
}

bool net_device::inizializza() {
    registra("\nInit NetDevice");
    if (!avviato) {
        registra(" Init KPN");
        if (!kpn_inizializza()) return false;
        avviato = true;
    }
    http_chiudi();
    lunghezza_contenuto = -1;
    disattiva();
    registra(" NetDevice = OK");
    return true;
}

void net_device::chiudi() {
    registra("\nDist NetDevice");
    distruggi_connessione();
    dimensione = 0;
    posizione = 0;
    http_chiudi();
    kpn_chiudi();
    avviato = false;
    registra(" NetDevice = OFF");
}

void net_device::chiudi_se_attivo() {
    if (avviato) chiudi();
}

void net_device::imposta_parametri(const char* nome_server, const char* password, int massimo, const char* nome_giocatore,
                                   const char* indirizzo_server, int porta, int porta_locale) {
    copia_testo(parametri.nome_server, nome_server, sizeof parametri.nome_server);
    copia_testo(parametri.password, password, sizeof parametri.password);
    copia_testo(parametri.nome_giocatore, nome_giocatore, sizeof parametri.nome_giocatore);
    copia_testo(parametri.indirizzo, indirizzo_server, sizeof parametri.indirizzo);
    parametri.porta = porta;
    parametri.porta_locale = porta_locale;
    parametri.massimo = massimo < 1 ? 1 : (massimo > massimo_client ? massimo_client : massimo);
}

bool net_device::crea_server() {
    registra("Creazione Server");
    const bool creato = crea_connessione(*this, "Tentativo di creare server fallito con", [](connessione_kpn** c) {
        return kpn_crea_server(parametri.porta, parametri.massimo, parametri.nome_server, parametri.password,
                               parametri.porta_locale, parametri.nome_giocatore, dimensione_pacchetto_rete, c);
    });
    if (!creato) return false;
    // The host receives every filtered packet.
    for (int s = 0; s <= 64; ++s) kpn_imposta_maschera(connessione, 1, static_cast<uint16_t>(s), true);
    errore = false;
    codice_errore = 0;
    modo = modo_rete_server;
    smista_messaggi();
    registra("Server ON");
    return true;
}

bool net_device::crea_client() {
    registra("Creazione Client");
    const bool creato = crea_connessione(*this, "Tentativo di creare client fallito con", [](connessione_kpn** c) {
        return kpn_crea_client(parametri.indirizzo, parametri.porta, parametri.password, parametri.porta_locale,
                               parametri.nome_giocatore, 0, dimensione_pacchetto_rete, c);
    });
    if (!creato) return false;
    errore = false;
    codice_errore = 0;
    modo = modo_rete_client;
    smista_messaggi();
    registra("Client ON");
    return true;
}

void net_device::disattiva() {
    distruggi_connessione();
    dimensione = 0;
    posizione = 0;
    registra("Networking OFF");
    errore = false;
    codice_errore = 0;
    modo = modo_rete_locale;
}

bool net_device::aggiorna() { return connessione ? smista_messaggi() : true; }

namespace {

// The host's server drops stuck peers on its own thread; the main thread logs them here.
void registra_espulsioni() {
    int id = 0;
    int motivo = 0;
    while (kpn_espulsione(connessione, &id, &motivo)) {
        switch (motivo) {
        case kpn_motivo_coda_piena: registra("giocatore disconnesso: non riceve i dati", id); break;
        case kpn_motivo_coda_ferma: registra("giocatore disconnesso: fermo da troppo tempo", id); break;
        case kpn_motivo_senza_saluto: registra("connessione chiusa: nessun saluto in tempo", id); break;
        case kpn_motivo_server_pieno: registra("giocatore rifiutato: server pieno", id); break;
        default: registra("connessione chiusa dal server", id); break;
        }
    }
}

} // namespace

bool net_device::smista_messaggi() {
    if (!connessione) return !errore;
    registra_espulsioni();
    for (;;) {
        if (!pendente) {
            pacchetto_kpn* p = nullptr;
            const int r = kpn_ricevi(connessione, 0, &p);
            if (r < 0) {
                codice_errore = r;
                errore = true;
            } else if (r == 1) {
                pendente = p;
                pendente_convertito = false;
            }
            if (!pendente) break;
        }
        gestore_rete* scelto = nullptr;
        for (gestore_rete* g : gestori) {
            if (g->accetta_messaggio(static_cast<int>(pendente->tipo))) {
                scelto = g;
                break;
            }
        }
        if (!scelto) break;   // stays pending for the game
        try {
            scelto->gestisci_messaggio();
        } catch (...) {
            // A malformed message: drop it, so that the next dispatch does not offer it again.
            fine_lettura();
            throw;
        }
        if (errore || pendente) break;   // a handler that kept the message ends the dispatch
    }
    return !errore;
}

int net_device::tipo_ricevuto() const { return connessione && pendente ? static_cast<int>(pendente->tipo) : 0; }

int net_device::mittente_ricevuto() const { return pendente ? pendente->mittente : -1; }

void net_device::inizia_lettura() {
    posizione = 0;
    if (!connessione || !pendente) {
        buffer_lettura = nullptr;
        dimensione = 0;
        return;
    }
    buffer_lettura = parole_di(pendente);
    dimensione = parole_ricevute(pendente);
    // Converted once: a message opened a second time reads the same words again.
    if (!pendente_convertito) {
        for (int i = 0; i < dimensione; ++i)
            buffer_lettura[i] = static_cast<int32_t>(ntohl(static_cast<uint32_t>(buffer_lettura[i])));
        pendente_convertito = true;
    }
}

void net_device::fine_lettura() {
    if (!connessione || !pendente) return;
    kpn_rilascia(connessione);
    dimensione = 0;
    posizione = 0;
    pendente = nullptr;
}

bool net_device::scarta_e_ricevi() {
    inizia_lettura();
    fine_lettura();
    return connessione ? smista_messaggi() : true;
}

bool net_device::scarta_pendenti() {
    while (connessione && pendente && pendente->tipo > 0) {
        if (!scarta_e_ricevi()) return false;
    }
    return true;
}

void net_device::inizia_scrittura() {
    buffer_scrittura = parole_di(uscita());
    capacita = parole_messaggio_rete;
    numero = 0;
}

bool net_device::invia(int tipo_messaggio, int destinazione, int modo_invio) {
    if (!connessione) return true;
    const bool inviato = invia_parole(*this, uscita(), tipo_messaggio, destinazione, modo_invio);
    // The words are now big-endian: the message can be neither extended nor sent again.
    capacita = 0;
    return inviato;
}

bool net_device::invia_copia(int tipo_messaggio, int destinazione, int modo_invio) {
    return connessione ? invia_parole(*this, copia(), tipo_messaggio, destinazione, modo_invio) : true;
}

void net_device::imposta_maschera(int id_giocatore, int mittente, bool attivo) {
    if (connessione)
        kpn_imposta_maschera(connessione, static_cast<uint16_t>(id_giocatore), static_cast<uint16_t>(mittente), attivo);
}

int net_device::lunghezza_scrittura(int* liberi) const {
    const int n = numero < 0 ? 0 : numero;
    if (liberi) *liberi = 4 * (capacita > n ? capacita - n : 0);
    return kpn_lunghezza_intestazione + 4 * n;
}

void net_device::copia_lettura_in_scrittura() {
    for (int i = 0; i < dimensione; ++i) scrivi(buffer_lettura[i]);
}

int net_device::id_proprio() const { return connessione ? kpn_id_proprio(connessione) : 1; }

int net_device::numero_giocatori() const { return connessione ? kpn_numero_giocatori(connessione) : 1; }

const char* net_device::nome_locale() const { return parametri.nome_giocatore; }

const char* net_device::nome_giocatore(int id) const {
    if (id == -1) return "SERVER";
    if (!connessione) return parametri.nome_giocatore;
    for (int i = kpn_numero_giocatori(connessione) - 1; i >= 0; --i)
        if (kpn_id_giocatore(connessione, i) == id) return kpn_nome_giocatore(connessione, i);
    return "UNKNOWN";
}

bool net_device::giocatore_presente(int id) const {
    if (id == -1 || id == 1) return true;
    if (!connessione) return false;
    for (int i = kpn_numero_giocatori(connessione) - 1; i >= 0; --i)
        if (kpn_id_giocatore(connessione, i) == id) return true;
    return false;
}

int net_device::id_giocatore(int i) const { return connessione ? kpn_id_giocatore(connessione, i) : 1; }

const char* net_device::nome_giocatore_indice(int i) const {
    return connessione ? kpn_nome_giocatore(connessione, i) : parametri.nome_giocatore;
}

void net_device::aggiungi_gestore(gestore_rete* g) {
    if (g) gestori.aggiungi(g);
}

void net_device::rimuovi_gestore(gestore_rete* g) {
    if (g) gestori.rimuovi(g);
}

namespace {

// Connects a new unbound TCP socket to host:porta; logs the failure with its code.
int apri_http(const char* host, int porta, const char* testo_errore, socket_kpn** risultato) {
    socket_kpn* s = nullptr;
    errore_kpn r = kpn_socket_tcp(-1, false, &s);
    if (r == 0) r = kpn_connetti_entro(s, host, porta, attesa_connessione_ms);
    if (r != 0) {
        registra(testo_errore, r);
        kpn_chiudi_socket(s);
        return r;
    }
    *risultato = s;
    return 0;
}

// Sends n bytes within attesa_ricezione_ms, whatever the server takes of them meanwhile.
bool invia_tutto(socket_kpn* s, const char* dati, int n) {
    const auto inizio = std::chrono::steady_clock::now();
    int inviati = 0;
    while (inviati < n) {
        const int r = kpn_invia_senza_attesa(s, dati + inviati, n - inviati);
        if (r < 0) return false;
        inviati += r;
        if (inviati == n) break;
        const int resto = attesa_ricezione_ms - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                    std::chrono::steady_clock::now() - inizio)
                                                                    .count());
        socket_kpn* lista[] = {s};
        if (resto <= 0 || kpn_attendi_scrittura(lista, 1, resto) <= 0) return false;
    }
    return true;
}

void chiudi_http() {
    kpn_chiudi_socket(connessione_http);
    connessione_http = nullptr;
    resto_contenuto = -1;
}

// Waits until the connection can be read, at most attesa_ms: whether it can.
bool attendi_http(int attesa_ms) {
    socket_kpn* lista[] = {connessione_http};
    return kpn_attendi_lettura(lista, 1, attesa_ms < 0 ? 0 : attesa_ms) > 0;
}

int ms_da(const std::chrono::steady_clock::time_point& t) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count());
}

// Connects and sends the request that snprintf wrote into buffer_http (n its result). A request that did
// not fit is refused before connecting; a failure is logged and leaves no connection open.
int invia_richiesta(const char* host, int porta, int n, const char* testo_socket, const char* testo_invio) {
    if (n < 0 || n >= dimensione_http) {
        registra(testo_invio, n);
        return -1;
    }
    const int r = apri_http(host, porta, testo_socket, &connessione_http);
    if (r != 0) return r;
    if (!invia_tutto(connessione_http, buffer_http, n)) {
        registra(testo_invio);
        chiudi_http();
        return -1;
    }
    return 0;
}

} // namespace

int net_device::invia_get(const char* host, const char* percorso, int porta) {
    if (connessione_http) return -1;
    const int n = std::snprintf(buffer_http, sizeof buffer_http, "GET %s HTTP/1.0\r\nHost: %s\r\n\r\n", percorso, host);
    return invia_richiesta(host, porta, n, "socket per GetHTTP fallito", "invio dati GetHTTP fallito");
}

int net_device::invia_post(const char* host, const char* percorso, const char* corpo, int porta) {
    if (connessione_http) return -1;
    if (!corpo) corpo = "";
    const int lunghezza_corpo = static_cast<int>(std::strlen(corpo));
    const int n = std::snprintf(buffer_http, sizeof buffer_http,
                                "POST %s HTTP/1.0\r\nHost: %s\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: %d\r\n\r\n",
                                percorso, host, lunghezza_corpo);
    const int r = invia_richiesta(host, porta, n, "socket per PostHTTP fallito", "invio dati PostHTTP fallito");
    if (r != 0) return r;
    if (!invia_tutto(connessione_http, corpo, lunghezza_corpo)) {
        registra("invio messaggio PostHTTP fallito");
        chiudi_http();
        return -1;
    }
    return 0;
}

bool net_device::http_pronto() {
    if (!connessione_http) return true;
    socket_kpn* lista[] = {connessione_http};
    return kpn_attendi_lettura(lista, 1, 1) != 0;
}

int net_device::http_leggi_intestazione() {
    if (!connessione_http) return http_non_aperta;
    resto_contenuto = -1;
    const auto inizio = std::chrono::steady_clock::now();
    int n = 0;
    for (;;) {
        if (n >= dimensione_http) {
            // No blank line within the buffer: not a reply this client can read.
            registra("header HTTP troppo lungo", n);
            http_chiudi();
            return -1;
        }
        const int resto = attesa_intestazione_ms - ms_da(inizio);
        if (!attendi_http(resto < attesa_ricezione_ms ? resto : attesa_ricezione_ms)) {
            registra("ricezione header HTTP fallito", -1);   // nothing within the time-out
            http_chiudi();
            return -1;
        }
        const int r = kpn_ricevi_blocco(connessione_http, buffer_http + n, 1);
        if (r <= 0) {
            const int esito = r == 0 ? kpn_errore_chiusa : r;
            registra("ricezione header HTTP fallito", esito);
            http_chiudi();
            return esito;
        }
        ++n;
        if (n >= 5 && std::memcmp(buffer_http + n - 4, "\r\n\r\n", 4) == 0) break;
    }
    buffer_http[n - 4] = 0;
    const int fine = n - 4;
    int stato = 0;
    if (std::sscanf(buffer_http, "%*s %d", &stato) != 1) stato = 0;
    if (stato < 200 || stato > 299) {
        registra("file non trovato", stato);
        http_chiudi();
        return -1;
    }
    lunghezza_contenuto = -1;
    constexpr int lunghezza_campo = 15;   // "Content-Length:"
    for (int i = 0; i + lunghezza_campo <= fine; ++i) {
        if (std::strncmp(buffer_http + i, "Content-Length:", lunghezza_campo) != 0) continue;
        // strtol, not sscanf: a number too large for an int is no length, not undefined behaviour.
        const char* testo = buffer_http + i + lunghezza_campo;
        char* fine = nullptr;
        errno = 0;
        const long valore = std::strtol(testo, &fine, 10);
        if (fine != testo && errno == 0 && valore >= INT_MIN && valore <= INT_MAX)
            lunghezza_contenuto = static_cast<int>(valore);
    }
    // The body ends after Content-Length bytes, whatever follows them or however long the server keeps
    // the connection open.
    resto_contenuto = lunghezza_contenuto >= 0 ? lunghezza_contenuto : -1;
    return 0;
}

int net_device::http_lunghezza() const { return lunghezza_contenuto; }

int net_device::http_ricevi(void* dati, int n) {
    if (!connessione_http) return http_non_aperta;
    if (resto_contenuto == 0) return 0;
    if (resto_contenuto > 0 && n > resto_contenuto) n = resto_contenuto;
    if (!attendi_http(attesa_ricezione_ms)) return -1;   // nothing within the time-out
    const int r = kpn_ricevi_blocco(connessione_http, dati, n);
    if (r > 0 && resto_contenuto > 0) resto_contenuto -= r;
    return r;
}

void net_device::http_chiudi() { chiudi_http(); }

bool net_device::http_aperta() const { return connessione_http != nullptr; }
