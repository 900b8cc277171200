// Installed versions of the program, circuits and vehicle series; the content update list, downloads
// and the unpacking of content archives; the readers of the web lobby's replies.
#pragma once
#include <cstdint>

// tipo_contenuto: the kind of an installable item.
constexpr int contenuto_base = 1;
constexpr int contenuto_base_alpha = 2;
constexpr int contenuto_eseguibile = 16;
constexpr int contenuto_eseguibile_alpha = 32;
constexpr int contenuto_circuito = 256;
constexpr int contenuto_serie = 512;

constexpr int lunghezza_versione = 32;   // version texts: up to 31 characters

// Reads the installed version of an item (name unused for the program) from its versione.config.
// Without the file an item whose content is there has version "1.0". On failure the version is "0.0",
// the second text "-" and the result false. Either output may be null.
bool versione_installata(const char* nome, int tipo, char* versione, char* secondo_testo);

// The program's version, read once at start-up.
void leggi_versione_programma();
const char* versione_programma();

// The update list: never filled, so every accessor gives its default.
void azzera_aggiornamenti();

bool aggiornamenti_disponibili();
int trova_aggiornamento(const char* nome, int tipo);
// Entry i of the update list among the entries whose kind is in maschera.
int tipo_aggiornamento(int i, int maschera);
const char* nome_aggiornamento(int i, int maschera);
const char* file_aggiornamento(int i, int maschera);
const char* versione_installata_aggiornamento(int i, int maschera);
const char* versione_aggiornamento(int i, int maschera);
// Compares the available version of the program's own update with the program's: -1, there is none.
int confronta_versione_programma();

// errore_installazione, kept as the network device's error code by the download screen.
constexpr int32_t errore_download_chiuso = static_cast<int32_t>(0x84000000u);
constexpr int32_t errore_estrazione = static_cast<int32_t>(0x85000000u);

// Downloads: this build sends no request, so a download never starts.
int avvia_download(const char* nome_archivio);
int ricevi_download();
int chiudi_download();

// Unpacks download/<nome_archivio> into the content folder of the kind ("./" for the base archives,
// "circuiti/", "veicoli/"), making nested folders as needed. Skipped, each with a log line: names that
// leave that folder or hold control characters, entries that would go through a link, and for a base
// archive anything outside its content folders (circuiti, veicoli, materiali, oggetti, scena, gui, font,
// suoni, musica, postprocessing) but its config/versione.config. Each entry is written to a temporary
// file beside its target (mode 0644) and renamed over it only when it has checked out, so a failed
// entry leaves the installed file as it was. An archive that declares more than its kind may hold
// (circuit and series 256 MiB, base 512 MiB) is refused before anything is written, an entry that
// inflates past its declared size when it does. 0, or errore_estrazione at the first failure (the
// entries written before it stay).
int estrai_archivio(const char* nome_archivio, int tipo);

// Web lobby. The requests report failure without connecting; the readers scan a reply read through the
// network device's HTTP connection.
struct voce_chat_lobby {
    char utente[32];
    char testo[64];
};

struct voce_server_lobby {
    char nome_lobby[32];      // lobby name of the hosting player
    char versione[32];        // version of the host's program
    char terzo_testo[32];     // not shown
    char nome_server[32];
    char indirizzo[64];
    char porta[32];
    char serie[32];
    char dopo_serie[32];      // shown after the series
    int32_t giocatori;
    int32_t valore_2;         // not shown
    int32_t valore_3;         // not shown
    int32_t flag;             // bit 0: a password is required
};

int lobby_invia_chat(const char* nome_giocatore, int canale, const char* testo);
int lobby_richiedi_server(const char* nome_giocatore, int primo, int numero);
int lobby_registra_server(const char* nome_giocatore, const char* nome_server, int porta);
int lobby_rimuovi_server(const char* nome_giocatore);
int lobby_aggiorna_giocatori(const char* nome_giocatore, int numero_giocatori);
int lobby_pronta();

int lobby_leggi_sessione();
int lobby_leggi_chat(int* utenti, int* messaggi, voce_chat_lobby* voci, int n);
int lobby_leggi_server(int* totale, int* numero, voce_server_lobby* voci, int n);
int lobby_chiudi_risposta();
void lobby_imposta_nome(const char* nome);
void lobby_nome_generato(char* uscita);   // 10 characters: "P" and characters 8-15 of the session id
const char* lobby_sessione();
const char* lobby_nome();

// The reading window: 1024 bytes and a terminating zero.
int lobby_leggi_blocco();
int lobby_blocco_successivo();
