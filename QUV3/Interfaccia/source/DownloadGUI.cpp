// The download screen.
#include "DownloadGUI.h"

#include "GUI.h"
#include "Installazione.h"
#include "KQ_Log.h"
#include "NetDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Lists the available updates a page at a time, then downloads and unpacks the chosen one in short
// slices, so the screen keeps running. stato goes from -1 (layout not loaded) to 0 (browsing) to 1
// (transferring), and back to 0 after installation. The list and the transfer are reached through
// the replaceable sorgente, which all instances share. aggiorna returns 0 to stay, 1 to close and
// -1 on failure; transfer and unpacking errors also leave their code in dispositivo_rete.
constexpr int widget_indietro = 0, widget_nome = 13, widget_progresso = 14, widget_stato = 15, widget_scarica = 16,
              widget_precedenti = 21, widget_successivi = 22, widget_tutti = 25, widget_circuiti = 26,
              widget_serie = 27, prima_riga = 30, widget_no = 150, widget_si = 151;
constexpr int filtro_circuiti = 256, filtro_serie = 512;

const char* o_vuoto(const char* t) { return t != nullptr ? t : ""; }

sorgente_download sorgente_reale;
sorgente_download* sorgente = &sorgente_reale;

}  // namespace

// The leading :: picks the free function; without it the method would call itself.
const char* sorgente_download::nome_aggiornamento(int i, int m) { return ::nome_aggiornamento(i, m); }
const char* sorgente_download::versione_installata_aggiornamento(int i, int m)
{
    return ::versione_installata_aggiornamento(i, m);
}
const char* sorgente_download::versione_aggiornamento(int i, int m) { return ::versione_aggiornamento(i, m); }

// The source is borrowed, not owned: it must outlive the screens that use it, since their
// destructor calls it too. Null goes back to the real one.
void download_gui::imposta_sorgente(sorgente_download* s) { sorgente = s != nullptr ? s : &sorgente_reale; }

// The match is on the exact value, so a type with several bits set reads as UNKNOWN.
const char* prefisso_tipo_download(int tipo)
{
    switch (tipo) {
    case 1: return "BASE_ARCHIVE:";
    case 2: return "BASE_ARCHIVE(ALPHA):";
    case 16: return "QUV3_EXEC:";
    case 32: return "QUV3_EXEC(ALPHA):";
    case 256: return "TRACK:";
    case 512: return "CAR_SERIE:";
    default: return "UNKNOWN:";
    }
}

void riga_download(char* uscita, int dimensione, int tipo, const char* nome, const char* disponibile,
                   const char* installata)
{
    if (dimensione <= 0)
        return;
    // Room for the text and its terminator, limited both by the caller's buffer and by what a
    // widget's text can hold.
    const size_t n = static_cast<size_t>(std::min(dimensione - 1, elemento_gui::lunghezza_testo)) + 1;
    installata = o_vuoto(installata);
    // "0.0" stands for not installed, so the installed part is left out.
    if (std::strcmp(installata, "0.0") == 0)
        std::snprintf(uscita, n, "%s %s V%s", prefisso_tipo_download(tipo), o_vuoto(nome), o_vuoto(disponibile));
    else
        std::snprintf(uscita, n, "%s %s V%s - INSTALLED: V%s", prefisso_tipo_download(tipo), o_vuoto(nome),
                      o_vuoto(disponibile), installata);
}

bool riga_download_abilitata(const char* disponibile, const char* installata)
{
    return std::strcmp(o_vuoto(installata), o_vuoto(disponibile)) < 0;
}

download_gui::download_gui(int)
    : oggetto(crea_etichetta("DOWN")), orologio(), scelto(-1), maschera_scelta(tutti), dimensione(0), ricevuti(0),
      primo(0), filtro(tutti), stato(-1)
{
}

// Also ends a transfer the player abandoned. It runs whether or not one is open, so
// chiudi_download has to accept both cases.
download_gui::~download_gui() { sorgente->chiudi_download(); }

int download_gui::aggiorna(gui& g)
{
    try {
        if (stato == -1) {
            g.carica_layout("download.gui");
            g.carica_richiesta("abbandonadownload.req");
            g.imposta_passi_cursore(widget_progresso, 1000);
            g.imposta_valore_cursore(widget_progresso, "0%", 0.0f);
            g.imposta_testo(widget_stato, "STATUS: OK");
            g.imposta_abilitato(widget_scarica, false);  // until an item is chosen
            stato = 0;
        }
        // Rows are rebuilt every frame. During a transfer they stay disabled and show "-", so no
        // other item can be picked.
        for (int r = 0; r < righe; ++r) {
            g.imposta_abilitato(prima_riga + r, false);
            g.imposta_testo(prima_riga + r, "-");
        }
        g.imposta_selezionato(widget_tutti, filtro == tutti);
        g.imposta_selezionato(widget_circuiti, filtro == filtro_circuiti);
        g.imposta_selezionato(widget_serie, filtro == filtro_serie);
        if (stato == 0) {
            g.imposta_abilitato(widget_precedenti, primo > 0);
            g.imposta_abilitato(widget_successivi, true);
            char riga[elemento_gui::lunghezza_testo + 1];
            for (int i = primo; i < primo + righe; ++i) {
                const char* nome = sorgente->nome_aggiornamento(i, filtro);
                // The first missing name marks the end of the list: the remaining rows keep their
                // "-" and the next-page button is disabled.
                if (nome == nullptr || nome[0] == '\0') {
                    g.imposta_abilitato(widget_successivi, false);
                    break;
                }
                const char* installata = sorgente->versione_installata_aggiornamento(i, filtro);
                const char* disponibile = sorgente->versione_aggiornamento(i, filtro);
                const int w = prima_riga + i - primo;
                g.imposta_abilitato(w, riga_download_abilitata(disponibile, installata));
                const int tipo = sorgente->tipo_aggiornamento(i, filtro);
                riga_download(riga, sizeof riga, tipo, nome, disponibile, installata);
                g.imposta_testo(w, riga);
            }
        }
        g.gestisci_input();
        const int w = g.widget_attivato;
        if (stato == 0 && w >= prima_riga && w < prima_riga + righe) {
            // The index has a meaning only under the filter it was picked with, so the mask is
            // stored beside it; changing the filter later leaves the choice intact.
            scelto = primo + w - prima_riga;
            maschera_scelta = filtro;
            g.imposta_abilitato(widget_scarica, false);
            const char* nome = sorgente->nome_aggiornamento(scelto, maschera_scelta);
            if (nome != nullptr && nome[0] != '\0') {
                g.imposta_testo(widget_nome, nome);
                // Program executables are not fetched here: the button stays disabled and the
                // status line tells the player what to do.
                if (sorgente->tipo_aggiornamento(scelto, maschera_scelta) & (16 | 32)) {
                    g.imposta_testo(widget_stato, "LOG ON THE QUV3 WEBSITE AND D/L MANUALLY THE NEW EXEC!");
                } else {
                    g.imposta_abilitato(widget_scarica, true);
                    g.imposta_testo(widget_stato, "STATUS: OK");
                }
            }
        }
        if (stato == 0 && w == widget_scarica && scelto >= 0) {
            const char* file = sorgente->file_aggiornamento(scelto, maschera_scelta);
            if (file != nullptr && file[0] != '\0') {
                const int r = sorgente->avvia_download(file);
                if (r < 0) {
                    dispositivo_rete.codice_errore = r;
                    return -1;
                }
                // r is at least 0 here, so dimensione is at least 1 and can serve as a divisor.
                dimensione = r + 1;
                ricevuti = 0;
                stato = 1;
            }
        }
        // A transfer started just above gets its first slice in the same frame. It also goes on
        // while the abandon dialog is open.
        if (stato == 1 && passo_download(g) < 0)
            return -1;
        // The list was already written this frame, so a new page or filter shows from the next
        // one.
        switch (w) {
        case widget_precedenti: primo = std::max(0, primo - righe); break;
        case widget_successivi: primo += righe; break;
        case widget_tutti: filtro = tutti; break;
        case widget_circuiti: filtro = filtro_circuiti; break;
        case widget_serie: filtro = filtro_serie; break;
        default: break;
        }
        // While the dialog is open gestisci_input reports dialog widgets alone. Yes closes the
        // screen, and the destructor then ends the transfer.
        if (g.effetto == effetto_richiesta) {
            if (w == widget_si)
                return 1;
            if (w == widget_no)
                g.chiudi_richiesta();
        }
        if (w == widget_indietro) {
            // Leaving in the middle of a transfer asks first; otherwise the screen closes at once.
            if (stato == 1) {
                g.mostra_richiesta();
                return 0;
            }
            return 1;
        }
        return 0;
    } catch (...) {
        LOG_QUV(1, "attenzione: problema con menu download", 0);
        return -1;
    }
}

// Runs one slice of the transfer. ricevi_download gives the amount received, 0 at the end and a
// negative code on error; a slice that ends by time leaves r positive, and the next frame goes on
// from there.
int download_gui::passo_download(gui& g)
{
    g.imposta_abilitato(widget_scarica, false);
    orologio.avvia(0);
    int r = 1;
    while (orologio.tempo() <= 9) {
        r = sorgente->ricevi_download();
        if (r <= 0)
            break;
        ricevuti += r;
    }
    if (r < 0) {
        dispositivo_rete.codice_errore = r;
        return -1;
    }
    char testo[elemento_gui::lunghezza_laterale + 1];
    const float parte = dimensione > 0 ? static_cast<float>(ricevuti) / static_cast<float>(dimensione) : 0.0f;
    // For example 512 received of 2048 reads "512/2048 - 25%".
    std::snprintf(testo, sizeof testo, "%d/%d - %1.0f%%", ricevuti, dimensione, 100.0f * parte);
    g.imposta_valore_cursore(widget_progresso, testo, parte);
    g.imposta_testo(widget_stato, "DOWNLOADING...");
    if (r == 0) {
        // The transfer is closed before the archive is unpacked.
        sorgente->chiudi_download();
        g.imposta_valore_cursore(widget_progresso, "100%", 1.0f);
        g.imposta_testo(widget_stato, "DOWNLOADED!");
        const char* file = sorgente->file_aggiornamento(scelto, maschera_scelta);
        const int tipo = sorgente->tipo_aggiornamento(scelto, maschera_scelta);
        const int e = sorgente->estrai_archivio(file != nullptr ? file : "", tipo);
        if (e < 0) {
            dispositivo_rete.codice_errore = e;
            return -1;
        }
        leggi_versione_programma();
        g.imposta_testo(widget_stato, "CONTENT INSTALLED!");
        // Back to browsing. The download button stays disabled until an item is picked again.
        stato = 0;
    }
    return 0;
}

void download_gui::disegna(gui& g)
{
    if (stato < 0)
        return;
    g.disegna_sfondo();
    g.disegna_widget();
}
