#include "Installazione.h"

#include "KQ_File.h"
#include "KQ_Log.h"
#include "KQ_Parole.h"
#include "NetDevice.h"

#include <minizip/unzip.h>

#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr const char* sorgente = __FILE__;

#define registra(...) registra_riga(__LINE__, __VA_ARGS__)
void registra_riga(int linea, int livello, const char* testo, int valore = 0) {
    scrivi_log(livello, testo, valore, sorgente, linea);
}

char versione_del_programma[lunghezza_versione] = "0.0";
int numero_aggiornamenti = 0;
int aggiornamenti_scaricati = 0;

bool esiste(const char* percorso) {
    struct stat s {};
    return stat(percorso, &s) == 0 && S_ISREG(s.st_mode);
}

void copia(char* destinazione, const char* testo) {
    if (!destinazione) return;
    std::strncpy(destinazione, testo, lunghezza_versione - 1);
    destinazione[lunghezza_versione - 1] = 0;
}

// The words of a version file: 1 "CNFG", 3 "VERSIONE_INSTALLATA", 7 the version, 9 the second text.
bool leggi_file_versione(const char* percorso, char* versione, char* secondo_testo) {
    file* f = apri_file_limitato_o_lancia(percorso, massimo_file_config);
    char parole[9][lunghezza_versione] = {};
    int lette = 0;
    while (lette < 9 && prossima_parola(f->flusso, parole[lette], lunghezza_versione)) ++lette;
    rilascia(f);
    if (lette < 1 || std::strncmp(parole[0], "CNFG", 4) != 0) {
        registra(2, "tipo file errato");
        return false;
    }
    if (lette < 3 || std::strcmp(parole[2], "VERSIONE_INSTALLATA") != 0) {
        registra(2, "tipo config errato");
        return false;
    }
    if (lette < 9) {
        registra(2, "file versione incompleto");
        return false;
    }
    copia(versione, parole[6]);
    copia(secondo_testo, parole[8]);
    return true;
}

} // namespace

bool versione_installata(const char* nome, int tipo, char* versione, char* secondo_testo) {
    if (!nome) nome = "";
    char percorso[512];
    char contenuto[512];
    switch (tipo) {
    case contenuto_base:
    case contenuto_base_alpha:
        std::snprintf(percorso, sizeof percorso, "config/versione.config");
        std::snprintf(contenuto, sizeof contenuto, "config/opzioni.config");
        break;
    case contenuto_circuito:
        std::snprintf(percorso, sizeof percorso, "circuiti/%s/config/versione.config", nome);
        std::snprintf(contenuto, sizeof contenuto, "circuiti/%s/modelli/circuito.quvm", nome);
        break;
    case contenuto_serie:
        // A vehicle is defined by its veicolo.dyxm.
        std::snprintf(percorso, sizeof percorso, "veicoli/%s/config/versione.config", nome);
        std::snprintf(contenuto, sizeof contenuto, "veicoli/%s/modelli/veicolo.dyxm", nome);
        break;
    default:
        registra(2, "Tipo sconosciuto", tipo);
        copia(versione, "0.0");
        copia(secondo_testo, "-");
        return false;
    }

    bool trovata = false;
    if (esiste(percorso)) {
        try {
            trovata = leggi_file_versione(percorso, versione, secondo_testo);
        } catch (...) {
            trovata = false;   // the file object has logged why it could not open it
        }
    } else if (esiste(contenuto)) {
        copia(versione, "1.0");
        copia(secondo_testo, "-");
        return true;
    } else {
        registra(1, percorso);
        registra(2, "Installazione inesistente");
    }
    if (!trovata) {
        copia(versione, "0.0");
        copia(secondo_testo, "-");
    }
    return trovata;
}

void leggi_versione_programma() { versione_installata("", contenuto_base, versione_del_programma, nullptr); }

const char* versione_programma() { return versione_del_programma; }

void azzera_aggiornamenti() {
    numero_aggiornamenti = 0;
    aggiornamenti_scaricati = 0;
}

// The update list, never filled.

namespace {

struct voce_aggiornamento {
    char nome[32];
    char file[32];
    int tipo;
    char versione_installata[lunghezza_versione];
    char versione[lunghezza_versione];
};

constexpr int massimo_aggiornamenti = 64;
voce_aggiornamento aggiornamenti[massimo_aggiornamenti];

const voce_aggiornamento* aggiornamento(int i, int maschera) {
    if (i < 0) return nullptr;
    for (int k = 0; k < numero_aggiornamenti; ++k) {
        if (!(aggiornamenti[k].tipo & maschera)) continue;
        if (i-- == 0) return &aggiornamenti[k];
    }
    return nullptr;
}

std::FILE* file_download = nullptr;

void chiudi_file_download() {
    if (file_download) std::fclose(file_download);
    file_download = nullptr;
}

} // namespace

bool aggiornamenti_disponibili() { return numero_aggiornamenti > 0; }

int trova_aggiornamento(const char*, int) { return -1; }

int tipo_aggiornamento(int i, int maschera) {
    const auto* v = aggiornamento(i, maschera);
    return v ? v->tipo : 0;
}

const char* nome_aggiornamento(int i, int maschera) {
    const auto* v = aggiornamento(i, maschera);
    return v ? v->nome : "";
}

const char* file_aggiornamento(int i, int maschera) {
    const auto* v = aggiornamento(i, maschera);
    return v ? v->file : "";
}

const char* versione_installata_aggiornamento(int i, int maschera) {
    const auto* v = aggiornamento(i, maschera);
    return v ? v->versione_installata : "0.0";
}

const char* versione_aggiornamento(int i, int maschera) {
    const auto* v = aggiornamento(i, maschera);
    return v ? v->versione : "0.0";
}

int confronta_versione_programma() { return -1; }

int avvia_download(const char*) {
    chiudi_file_download();
    return -1;
}

int ricevi_download() {
    if (!file_download) return errore_download_chiuso;
    char blocco[1024];
    const int r = dispositivo_rete.http_ricevi(blocco, sizeof blocco);
    if (r <= 0) {
        dispositivo_rete.http_chiudi();
        chiudi_file_download();
        return r;
    }
    if (std::fwrite(blocco, 1, static_cast<size_t>(r), file_download) != static_cast<size_t>(r)) {
        registra(2, "errore scrittura download!");
        dispositivo_rete.http_chiudi();
        chiudi_file_download();
        return errore_download_chiuso;
    }
    return r;
}

int chiudi_download() {
    dispositivo_rete.http_chiudi();
    chiudi_file_download();
    return 0;
}

// Content archives.

namespace {

constexpr int lunghezza_nome_voce = 256;

// Whether a name (separators already '/') has a parent-folder component.
bool risale(const char* nome) {
    const char* p = nome;
    while (*p) {
        const char* fine = std::strchr(p, '/');
        const size_t n = fine ? static_cast<size_t>(fine - p) : std::strlen(p);
        if (n == 2 && p[0] == '.' && p[1] == '.') return true;
        if (!fine) break;
        p = fine + 1;
    }
    return false;
}

bool crea_cartella(const char* percorso) { return mkdir(percorso, 0775) == 0 || errno == EEXIST; }

// Unpacks the current entry to cartella + nome; false with its log line on failure.
bool estrai_voce(unzFile archivio, const char* cartella, const char* nome, const char* parte_cartella) {
    char percorso[2 * lunghezza_nome_voce + 16];
    std::snprintf(percorso, sizeof percorso, "%s%s", cartella, nome);
    // The entry first: an entry that cannot be opened leaves an installed file as it was.
    if (unzOpenCurrentFile(archivio) != UNZ_OK) {
        registra(2, "impossibile aprire entry archivio");
        return false;
    }
    std::FILE* f = std::fopen(percorso, "wb");
    if (!f && parte_cartella[0]) {
        char dir[2 * lunghezza_nome_voce + 16];
        std::snprintf(dir, sizeof dir, "%s%s", cartella, parte_cartella);
        crea_cartella(dir);   // one level only
        f = std::fopen(percorso, "wb");
    }
    if (!f) {
        unzCloseCurrentFile(archivio);
        registra(1, percorso);
        registra(2, "impossibile creare file!");
        return false;
    }
    char blocco[1024];
    int r;
    bool scritto = true;
    while ((r = unzReadCurrentFile(archivio, blocco, sizeof blocco)) > 0)
        if (std::fwrite(blocco, 1, static_cast<size_t>(r), f) != static_cast<size_t>(r)) scritto = false;
    if (std::fclose(f) != 0) scritto = false;
    // Closing the entry is where a bad CRC shows.
    const int chiusura = unzCloseCurrentFile(archivio);
    if (r < 0 || chiusura != UNZ_OK) {
        registra(2, "errore entry archivio!");
        return false;
    }
    if (!scritto) {
        registra(1, percorso);
        registra(2, "errore scrittura file!");
        return false;
    }
    return true;
}

} // namespace

int estrai_archivio(const char* nome_archivio, int tipo) {
    const char* cartella;
    switch (tipo) {
    case contenuto_base:
    case contenuto_base_alpha:
        cartella = "./";
        break;
    case contenuto_circuito:
        cartella = "circuiti/";
        break;
    case contenuto_serie:
        cartella = "veicoli/";
        break;
    default:
        registra(2, "tipo archivio sconosciuto!", tipo);
        return errore_estrazione;
    }
    char percorso[512];
    std::snprintf(percorso, sizeof percorso, "download/%s", nome_archivio ? nome_archivio : "");
    unzFile archivio = unzOpen(percorso);
    if (!archivio) {
        registra(2, "impossibile aprire archivio!");
        return errore_estrazione;
    }
    auto fallisci = [&](const char* testo) {
        if (testo) registra(2, testo);
        unzClose(archivio);
        return errore_estrazione;
    };
    if (unzGoToFirstFile(archivio) != UNZ_OK) return fallisci("impossibile trovare primo file!");
    for (;;) {
        char nome[lunghezza_nome_voce + 1] = {};
        unz_file_info info;
        if (unzGetCurrentFileInfo(archivio, &info, nome, lunghezza_nome_voce, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fallisci("niente info primo file!");
        nome[lunghezza_nome_voce] = 0;

        // A base archive keeps its files in one folder: drop that first component.
        char* voce = nome;
        if (tipo == contenuto_base || tipo == contenuto_base_alpha) {
            char* separatore = std::strpbrk(nome, "/\\");
            if (separatore) voce = separatore + 1;
        }
        for (char* p = voce; *p; ++p)
            if (*p == '\\') *p = '/';
        char* ultimo = std::strrchr(voce, '/');
        char parte_cartella[lunghezza_nome_voce + 1] = {};
        if (ultimo) std::memcpy(parte_cartella, voce, static_cast<size_t>(ultimo - voce));
        const char* parte_file = ultimo ? ultimo + 1 : voce;

        if (risale(voce)) {
            registra(1, "voce archivio fuori dalla cartella, ignorata");
        } else if (!parte_file[0]) {
            if (parte_cartella[0]) {
                char dir[2 * lunghezza_nome_voce + 16];
                std::snprintf(dir, sizeof dir, "%s%s", cartella, parte_cartella);
                crea_cartella(dir);
            }
        } else if (!estrai_voce(archivio, cartella, voce, parte_cartella)) {
            return fallisci(nullptr);
        }

        const int prossimo = unzGoToNextFile(archivio);
        if (prossimo == UNZ_END_OF_LIST_OF_FILE) break;
        if (prossimo != UNZ_OK) return fallisci("errore entry archivio!");
    }
    unzClose(archivio);
    return 0;
}

// Lobby replies.

namespace {

char sessione[32] = "0";
char nome_lobby[32] = "0";
char finestra[1025];   // 1024 bytes and a terminating zero
constexpr int meta_finestra = 512;

// What a lobby reply may cost: a page of chat entries or servers fits many times in this much, and a
// server that keeps sending, or sends slowly, is cut off.
constexpr int massimo_risposta = 64 * 1024;
constexpr int attesa_risposta_ms = 10000;
int letti_risposta = 0;
std::chrono::steady_clock::time_point inizio_risposta;

void inizia_risposta() {
    letti_risposta = 0;
    inizio_risposta = std::chrono::steady_clock::now();
}

bool risposta_esaurita() {
    return letti_risposta >= massimo_risposta ||
           std::chrono::steady_clock::now() - inizio_risposta > std::chrono::milliseconds(attesa_risposta_ms);
}

// Receives into dati until n bytes came or the reply ends: a reply that arrives in several pieces fills
// the window as one that arrives at once. The number of bytes received.
int riempi(char* dati, int n) {
    int ricevuti = 0;
    while (ricevuti < n && !risposta_esaurita()) {
        const int r = dispositivo_rete.http_ricevi(dati + ricevuti, n - ricevuti);
        if (r <= 0) break;
        ricevuti += r;
        letti_risposta += r;
    }
    return ricevuti;
}

const char* leggi_intero(const char* p, int32_t* valore) {
    char parola[32];
    p = prossima_parola(p, parola, sizeof parola);
    *valore = static_cast<int32_t>(std::strtol(parola, nullptr, 10));
    return p;
}

bool tag_a(int i, const char* tag, const char** valori) {
    const size_t n = std::strlen(tag);
    if (std::strncmp(finestra + i, tag, n) != 0) return false;
    *valori = finestra + i + n;
    return true;
}

void leggi_sessione_da(const char* p) {
    char id[32];
    prossima_parola(p, id, sizeof id);
    std::memset(sessione, 0, sizeof sessione);   // zero-filled: no characters of a longer earlier id stay
    std::memcpy(sessione, id, std::strlen(id));
}

void leggi_conteggio(const char* p, int* conteggio) {
    if (*conteggio != 0) return;   // the first non-zero one counts
    int32_t v;
    leggi_intero(p, &v);
    *conteggio = v;
}

// Scans every window of the reply for the tags that esamina looks for at each offset of its first half.
template <class F>
int leggi_risposta(F esamina) {
    if (dispositivo_rete.http_leggi_intestazione() != 0) return -1;
    if (lobby_leggi_blocco() != 0) {
        dispositivo_rete.http_chiudi();
        return -1;
    }
    do {
        for (int i = 0; i < meta_finestra; ++i) esamina(i);
    } while (lobby_blocco_successivo() == 0);
    dispositivo_rete.http_chiudi();
    return 0;
}

} // namespace

int lobby_invia_chat(const char*, int, const char*) { return -1; }
int lobby_richiedi_server(const char*, int, int) { return -1; }
int lobby_registra_server(const char*, const char*, int) { return -1; }
int lobby_rimuovi_server(const char*) { return -1; }
int lobby_aggiorna_giocatori(const char*, int) { return -1; }
int lobby_pronta() { return 1; }

int lobby_leggi_blocco() {
    inizia_risposta();   // the first window of a reply
    std::memset(finestra, 0, sizeof finestra);
    return riempi(finestra, 2 * meta_finestra) > 0 ? 0 : -1;
}

int lobby_blocco_successivo() {
    std::memmove(finestra, finestra + meta_finestra, meta_finestra);
    std::memset(finestra + meta_finestra, 0, meta_finestra + 1);
    bool pieno = false;
    for (int i = 0; i < meta_finestra && !pieno; ++i) pieno = finestra[i] != 0;
    if (!pieno) return -1;
    riempi(finestra + meta_finestra, meta_finestra);
    return 0;
}

int lobby_leggi_sessione() {
    return leggi_risposta([](int i) {
        const char* p;
        if (tag_a(i, "[ID_SESSIONE]", &p)) leggi_sessione_da(p);
    });
}

namespace {

// A list reply: the session id, two counts (the first non-zero of each counts) and up to n records,
// which fill voci from its end. Each record starts with a number that is skipped; leggi_voce reads the
// rest.
template <class V, class F>
int leggi_elenco(const char* tag_primo, int* primo, const char* tag_secondo, int* secondo, const char* tag_voce,
                 V* voci, int n, F leggi_voce) {
    *primo = 0;
    *secondo = 0;
    if (n < 0) n = 0;
    if (n) std::memset(voci, 0, sizeof(V) * static_cast<size_t>(n));
    int letti = 0;
    return leggi_risposta([&](int i) {
        const char* p;
        if (tag_a(i, "[ID_SESSIONE]", &p)) {
            leggi_sessione_da(p);
        } else if (tag_a(i, tag_primo, &p)) {
            leggi_conteggio(p, primo);
        } else if (tag_a(i, tag_secondo, &p)) {
            leggi_conteggio(p, secondo);
        } else if (tag_a(i, tag_voce, &p) && letti < n) {
            int32_t scarto;
            leggi_voce(leggi_intero(p, &scarto), voci[n - 1 - letti++]);
        }
    });
}

} // namespace

int lobby_leggi_chat(int* utenti, int* messaggi, voce_chat_lobby* voci, int n) {
    return leggi_elenco("[NUM_UTENTI]", utenti, "[NUM_MESSAGGI]", messaggi, "[MSG]", voci, n,
                        [](const char* p, voce_chat_lobby& v) {
                            p = prossima_parola(p, v.utente, sizeof v.utente);
                            prossima_parola(p, v.testo, sizeof v.testo);
                        });
}

int lobby_leggi_server(int* totale, int* numero, voce_server_lobby* voci, int n) {
    return leggi_elenco("[TOTALE_SERVER]", totale, "[NUM_SERVER]", numero, "[SRV]", voci, n,
                        [](const char* p, voce_server_lobby& v) {
                            p = prossima_parola(p, v.nome_lobby, sizeof v.nome_lobby);
                            p = prossima_parola(p, v.versione, sizeof v.versione);
                            p = prossima_parola(p, v.terzo_testo, sizeof v.terzo_testo);
                            p = prossima_parola(p, v.nome_server, sizeof v.nome_server);
                            p = prossima_parola(p, v.indirizzo, sizeof v.indirizzo);
                            p = prossima_parola(p, v.porta, sizeof v.porta);
                            p = prossima_parola(p, v.serie, sizeof v.serie);
                            p = prossima_parola(p, v.dopo_serie, sizeof v.dopo_serie);
                            p = leggi_intero(p, &v.giocatori);
                            p = leggi_intero(p, &v.valore_2);
                            p = leggi_intero(p, &v.valore_3);
                            leggi_intero(p, &v.flag);
                        });
}

int lobby_chiudi_risposta() {
    char scarto[512];
    inizia_risposta();
    while (riempi(scarto, sizeof scarto) > 0) {
    }
    dispositivo_rete.http_chiudi();
    return 0;
}

void lobby_imposta_nome(const char* nome) {
    std::memset(nome_lobby, 0, sizeof nome_lobby);
    std::strncpy(nome_lobby, nome ? nome : "", sizeof nome_lobby - 1);
}

void lobby_nome_generato(char* uscita) {
    uscita[0] = 'P';
    std::memcpy(uscita + 1, sessione + 8, 8);
    uscita[9] = 0;
}

const char* lobby_sessione() { return sessione; }
const char* lobby_nome() { return nome_lobby; }
