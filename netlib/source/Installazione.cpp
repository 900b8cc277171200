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
#include <unistd.h>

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
constexpr int lunghezza_percorso = 2 * lunghezza_nome_voce + 32;

// The most an archive of each kind may unpack, summed over the sizes its entries declare; an entry that
// inflates past its own declared size is refused while it is written.
constexpr uint64_t massimo_circuito = 256ull << 20;
constexpr uint64_t massimo_serie = 256ull << 20;
constexpr uint64_t massimo_base = 512ull << 20;

// The folders below the program's folder that a base archive may write into; besides them only its
// own version file. The program itself, its options, logs and downloads are never written.
constexpr const char* cartelle_base[] = {"circuiti", "veicoli", "materiali", "oggetti", "scena",  "gui",
                                         "font",     "suoni",   "musica",    "postprocessing"};
constexpr const char* versione_base = "config/versione.config";

bool ha_controllo(const char* nome) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(nome); *p; ++p)
        if (*p < 0x20 || *p == 0x7F) return true;
    return false;
}

// The components of a name (separators already '/'), empty ones and "." dropped, joined with '/' into
// uscita; false when one of them is "..".
bool normalizza(const char* nome, char* uscita, size_t dimensione) {
    size_t n = 0;
    const char* p = nome;
    uscita[0] = 0;
    while (*p) {
        const char* fine = std::strchr(p, '/');
        const size_t l = fine ? static_cast<size_t>(fine - p) : std::strlen(p);
        if (l == 2 && p[0] == '.' && p[1] == '.') return false;
        if (l > 0 && !(l == 1 && p[0] == '.')) {
            if (n + l + 2 > dimensione) return false;
            if (n) uscita[n++] = '/';
            std::memcpy(uscita + n, p, l);
            n += l;
            uscita[n] = 0;
        }
        if (!fine) break;
        p = fine + 1;
    }
    return true;
}

// Whether a base archive may write the (normalised) path: inside one of its content folders, or its
// version file.
bool permesso_base(const char* percorso, bool cartella) {
    if (!cartella && std::strcmp(percorso, versione_base) == 0) return true;
    const char* fine = std::strchr(percorso, '/');
    const size_t l = fine ? static_cast<size_t>(fine - percorso) : std::strlen(percorso);
    for (const char* c : cartelle_base)
        if (std::strlen(c) == l && std::strncmp(percorso, c, l) == 0) return fine || cartella;
    return false;
}

// Makes every level of cartella + relativo that is missing. Levels that exist must be real folders, not
// links, a link there would lead the entry's output out of the content folder; only the first `liberi`
// levels (a base archive's content folder, which the user may have moved elsewhere) may be links to
// folders.
enum class esito_cartelle { fatte, collegamento, fallite };
esito_cartelle crea_cartelle(const char* cartella, const char* relativo, int liberi) {
    char percorso[lunghezza_percorso];
    const int base = std::snprintf(percorso, sizeof percorso, "%s", cartella);
    if (base < 0 || base >= static_cast<int>(sizeof percorso)) return esito_cartelle::fallite;
    for (const char* p = relativo; *p;) {
        const char* fine = std::strchr(p, '/');
        const size_t l = fine ? static_cast<size_t>(fine - relativo) : std::strlen(relativo);
        std::snprintf(percorso + base, sizeof percorso - static_cast<size_t>(base), "%.*s", static_cast<int>(l), relativo);
        struct stat s {};
        if ((liberi-- > 0 ? stat(percorso, &s) : lstat(percorso, &s)) == 0) {
            if (S_ISLNK(s.st_mode)) return esito_cartelle::collegamento;
            if (!S_ISDIR(s.st_mode)) return esito_cartelle::fallite;
        } else if (mkdir(percorso, 0775) != 0) {
            return esito_cartelle::fallite;
        }
        if (!fine) break;
        p = fine + 1;
    }
    return esito_cartelle::fatte;
}

// Whether a path exists as a link (the entry would write through it).
bool e_collegamento(const char* percorso) {
    struct stat s {};
    return lstat(percorso, &s) == 0 && S_ISLNK(s.st_mode);
}

// Unpacks the current entry to cartella + nome through a temporary file beside it, renamed over the
// target only once the whole entry has been read, its CRC checked and its size found as declared: on any
// failure the installed file stays as it was. Never executable. False with its log line on failure.
bool estrai_voce(unzFile archivio, const char* cartella, const char* nome, uint64_t dichiarata) {
    char percorso[lunghezza_percorso];
    std::snprintf(percorso, sizeof percorso, "%s%s", cartella, nome);
    // The entry first: an entry that cannot be opened leaves an installed file as it was.
    if (unzOpenCurrentFile(archivio) != UNZ_OK) {
        registra(2, "impossibile aprire entry archivio");
        return false;
    }
    char temporaneo[lunghezza_percorso + 16];
    const char* barra = std::strrchr(percorso, '/');
    const int cartella_l = barra ? static_cast<int>(barra - percorso + 1) : 0;
    std::snprintf(temporaneo, sizeof temporaneo, "%.*s.estrai_XXXXXX", cartella_l, percorso);
    const int fd = mkstemp(temporaneo);   // a new file of its own: no link is followed
    std::FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        if (fd >= 0) {
            close(fd);
            unlink(temporaneo);
        }
        unzCloseCurrentFile(archivio);
        registra(1, percorso);
        registra(2, "impossibile creare file!");
        return false;
    }
    fchmod(fd, 0644);

    char blocco[1024];
    int r;
    uint64_t scritti = 0;
    bool scritto = true;
    bool troppo = false;
    while ((r = unzReadCurrentFile(archivio, blocco, sizeof blocco)) > 0) {
        scritti += static_cast<uint64_t>(r);
        if (scritti > dichiarata) {
            troppo = true;
            break;
        }
        if (std::fwrite(blocco, 1, static_cast<size_t>(r), f) != static_cast<size_t>(r)) {
            scritto = false;   // stop at the first failed write: a full disk stays as full as it was
            break;
        }
    }
    if (std::fclose(f) != 0) scritto = false;
    // Closing the entry is where a bad CRC shows (only once the whole entry has been read).
    const int chiusura = unzCloseCurrentFile(archivio);
    const bool intera = r == 0 && chiusura == UNZ_OK && scritti == dichiarata;
    if (!scritto || troppo || !intera) unlink(temporaneo);
    if (!scritto) {
        registra(1, percorso);
        registra(2, "errore scrittura file!");
        return false;
    }
    if (troppo) {
        registra(2, "entry archivio piu' grande di quanto dichiara!", static_cast<int>(dichiarata > INT32_MAX ? INT32_MAX : dichiarata));
        return false;
    }
    if (!intera) {
        registra(2, "errore entry archivio!");
        return false;
    }
    // rename replaces a link at the target itself, never what it points to.
    if (std::rename(temporaneo, percorso) != 0) {
        unlink(temporaneo);
        registra(1, percorso);
        registra(2, "impossibile creare file!");
        return false;
    }
    return true;
}

// The sum of the sizes the entries declare, checked against the kind's bound before anything is written.
bool dimensione_ammessa(unzFile archivio, uint64_t massimo) {
    uint64_t totale = 0;
    for (int r = unzGoToFirstFile(archivio); r == UNZ_OK; r = unzGoToNextFile(archivio)) {
        unz_file_info info;
        if (unzGetCurrentFileInfo(archivio, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return true;
        totale += info.uncompressed_size;
        if (totale > massimo) return false;
    }
    return true;
}

} // namespace

int estrai_archivio(const char* nome_archivio, int tipo) {
    const char* cartella;
    uint64_t massimo;
    switch (tipo) {
    case contenuto_base:
    case contenuto_base_alpha:
        cartella = "./";
        massimo = massimo_base;
        break;
    case contenuto_circuito:
        cartella = "circuiti/";
        massimo = massimo_circuito;
        break;
    case contenuto_serie:
        cartella = "veicoli/";
        massimo = massimo_serie;
        break;
    default:
        registra(2, "tipo archivio sconosciuto!", tipo);
        return errore_estrazione;
    }
    const bool base = tipo == contenuto_base || tipo == contenuto_base_alpha;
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
    if (!dimensione_ammessa(archivio, massimo))
        return fallisci("archivio troppo grande per il suo tipo!");
    if (unzGoToFirstFile(archivio) != UNZ_OK) return fallisci("impossibile trovare primo file!");
    for (;;) {
        char nome[lunghezza_nome_voce + 1] = {};
        unz_file_info info;
        if (unzGetCurrentFileInfo(archivio, &info, nome, lunghezza_nome_voce, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fallisci("niente info primo file!");
        nome[lunghezza_nome_voce] = 0;

        // A base archive keeps its files in one folder: drop that first component.
        char* voce = nome;
        if (base) {
            char* separatore = std::strpbrk(nome, "/\\");
            if (separatore) voce = separatore + 1;
        }
        for (char* p = voce; *p; ++p)
            if (*p == '\\') *p = '/';
        const size_t lunghezza = std::strlen(voce);
        const bool e_cartella = lunghezza == 0 || voce[lunghezza - 1] == '/';
        char normale[lunghezza_nome_voce + 2];

        if (ha_controllo(nome)) {
            // The name is not logged: it would forge log lines.
            registra(1, "voce archivio con caratteri di controllo, ignorata");
        } else if (!normalizza(voce, normale, sizeof normale)) {
            registra(1, "voce archivio fuori dalla cartella, ignorata");
        } else if (!normale[0]) {
            // The content folder itself: nothing to make.
        } else if (base && !permesso_base(normale, e_cartella)) {
            registra(1, "voce archivio fuori dalle cartelle dei contenuti, ignorata");
        } else if (e_cartella) {
            const esito_cartelle e = crea_cartelle(cartella, normale, base ? 1 : 0);
            if (e == esito_cartelle::collegamento) registra(1, "cartella archivio attraverso un collegamento, ignorata");
            if (e == esito_cartelle::fallite) {
                registra(1, normale);
                return fallisci("impossibile creare cartella!");
            }
        } else {
            char parte_cartella[lunghezza_nome_voce + 2] = {};
            if (const char* ultimo = std::strrchr(normale, '/'))
                std::memcpy(parte_cartella, normale, static_cast<size_t>(ultimo - normale));
            char bersaglio[lunghezza_percorso];
            std::snprintf(bersaglio, sizeof bersaglio, "%s%s", cartella, normale);
            const esito_cartelle e =
                parte_cartella[0] ? crea_cartelle(cartella, parte_cartella, base ? 1 : 0) : esito_cartelle::fatte;
            if (e == esito_cartelle::fallite) {
                registra(1, bersaglio);
                return fallisci("impossibile creare file!");
            }
            if (e == esito_cartelle::collegamento) {
                registra(1, "voce archivio attraverso un collegamento, ignorata");
            } else if (e_collegamento(bersaglio)) {
                registra(1, "voce archivio su un collegamento, ignorata");
            } else if (!estrai_voce(archivio, cartella, normale, info.uncompressed_size)) {
                return fallisci(nullptr);
            }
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
