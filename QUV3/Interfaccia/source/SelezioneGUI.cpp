// The series, event and driver-slot screens.
#include "SelezioneGUI.h"

#include "CircuitoModello.h"
#include "Evento.h"
#include "GLcontext.h"
#include "GUI.h"
#include "Installazione.h"
#include "KQ_Drawer.h"
#include "KQ_File.h"
#include "KQ_Log.h"
#include "KQ_Tempo.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_Texture2d.h"
#include "NetDevice.h"
#include "Veicolo3d.h"
#include "VeicoloModello.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The three layouts loaded below share one numbering, so a single set of constants serves all the
// screens. A number changed here must also change in the .gui files.
constexpr int widget_indietro = 0, widget_conferma = 1, widget_immagine = 7, widget_nome = 15, widget_dettaglio1 = 16,
              widget_dettaglio2 = 17, widget_dettaglio3 = 18, widget_precedente = 20, widget_successivo = 21,
              widget_password = 32, widget_versione1 = 40, widget_versione2 = 41;
// The picture slot has the same number as the widget that frames it, but it is a separate
// argument: area_immagine measures the widget, while the picture calls fill the slot.
constexpr int slot_immagine = 7;

// A missing path, one that stat cannot reach and a directory all give false. Callers use this to
// fall back to another picture before anything tries to load the file.
bool esiste_file(const std::string& percorso)
{
    struct stat s;
    return stat(percorso.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

// The rectangle is measured from the widget at the moment of loading, so the layout must already
// be in place when this is called.
void carica_immagine_area(gui& g, const std::string& percorso)
{
    float a[4];
    area_immagine(g, a);
    g.carica_immagine(slot_immagine, percorso.c_str(), immagine_copertura, a[0], a[1], a[2], a[3]);
}

// Every pending network message is opened and finished, so that nothing piles up while a menu is shown.
void scarta_messaggi()
{
    dispositivo_rete.scarta_pendenti();
}

// Both buffers start as a dash, so a text that versione_installata leaves untouched is still shown
// as "-" and not as stray memory.
void versioni(gui& g, const char* nome, int tipo)
{
    char versione[lunghezza_versione] = "-", secondo[lunghezza_versione] = "-";
    versione_installata(nome, tipo, versione, secondo);
    g.imposta_testo(widget_versione1, versione);
    g.imposta_testo(widget_versione2, secondo);
}

}  // namespace

// The picture is inset evenly inside its widget, 0.1 at left and right and 2 at top and bottom. A
// widget at 10, 10 measuring 30 by 20 gives 10.1, 12, 29.8 and 16. The sizes lose twice the
// margin, which keeps the picture centred.
void area_immagine(gui& g, float out[4])
{
    const elemento_gui& e = g.widget(widget_immagine);
    out[0] = e.x + 0.1f;
    out[1] = e.y + 2.0f;
    out[2] = e.larghezza - 0.2f;
    out[3] = e.altezza - 4.0f;
}

// Bit 8 of the millisecond clock flips every 256 ms, so the text shows from 0 to 255, is blank
// from 256 to 511, and so on. The phase comes from the clock alone, so callers keep no timer, but
// they must ask again on each update.
const char* testo_lampeggiante(const char* testo)
{
    return (tempo_corrente_ms() & 256) == 0 ? testo : "";
}

// Series --------------------------------------------------------------------------------------------

selezionaserie_gui::selezionaserie_gui(const char* serie_corrente)
    : oggetto(crea_etichetta("SELS")), serie(nullptr), voce{}, stato(-1)
{
    // Only the name is known at this point. The index stays at -1 until the first aggiorna looks
    // the name up, and stato at -1 tells that the layout has not been loaded yet.
    std::snprintf(voce.nome, sizeof voce.nome, "%s", serie_corrente);
    voce.indice = -1;
}

selezionaserie_gui::~selezionaserie_gui()
{
    rilascia(serie);
}

// Runs one step of the screen and returns -1 to leave, 0 to stay and 1 to confirm. stato goes from
// -1 (no layout) to 0 (entry to be loaded) to 1 (entry shown), and browsing puts it back to 0, so
// the disk work is done once per entry and not on each call.
esito_schermata selezionaserie_gui::aggiorna(gui& g)
{
    try {
        if (stato == -1) {
            g.carica_layout("selserie.gui");
            voce.indice = -1;
            // The starting name may no longer match a series; the list then opens at its first
            // entry.
            if (!trova_serie(voce, -1))
                voce.indice = 0;
            stato = 0;
        }
        if (stato == 0) {
            rilascia(serie);
            // The pointer is cleared right after the release because the code below can throw.
            // Otherwise the destructor would release the same object a second time.
            serie = nullptr;
            std::string immagine = "gui/black.bmp";
            if (trova_serie(voce, voce.indice)) {
                // A series that fails to load must not close the menu. It leaves serie null, which
                // shows the entry as unavailable and blocks confirmation while browsing goes on.
                try {
                    serie = carica_serie(voce.nome);
                } catch (...) {
                    serie = nullptr;
                }
                const std::string icona = std::string("veicoli/") + voce.cartella + "/icone/icona_" + voce.nome + ".bmp";
                if (serie != nullptr && esiste_file(icona))
                    immagine = icona;
            }
            carica_immagine_area(g, immagine);
            stato = 1;
        }
        // The ends of the list switch off their own arrow. With three series, index 0 allows only
        // next and index 2 only previous, which is what keeps the step below within range.
        g.imposta_abilitato(widget_precedente, voce.indice > 0);
        g.imposta_abilitato(widget_successivo, voce.indice < voce.numero - 1);
        if (serie != nullptr) {
            g.imposta_abilitato(widget_conferma, true);
            g.imposta_testo(widget_nome, voce.nome);
            char n[16];
            std::snprintf(n, sizeof n, "%d", serie->numero);
            g.imposta_testo(widget_dettaglio1, n);
        } else {
            g.imposta_abilitato(widget_conferma, false);
            g.imposta_testo(widget_nome, testo_lampeggiante("UNAVAILABLE!"));
            g.imposta_testo(widget_dettaglio1, "-");
        }
        g.gestisci_input();
        if (g.widget_attivato == widget_precedente || g.widget_attivato == widget_successivo) {
            // Only the index moves here; the load waits for the next call. Drawing in between can
            // therefore show "LOADING..." while the old entry can no longer be confirmed.
            voce.indice += g.widget_attivato == widget_precedente ? -1 : 1;
            stato = 0;
            g.imposta_abilitato(widget_conferma, false);
            g.imposta_testo(widget_nome, "LOADING...");
        }
        if (g.widget_attivato == widget_indietro)
            return -1;
        if (g.widget_attivato == widget_conferma)
            return 1;
        return 0;
    } catch (...) {
        // Whatever goes wrong outside the guarded series load ends here and counts as going back,
        // so no exception reaches the caller.
        LOG_QUV(1, "attenzione: problema con menu selserie", voce.indice);
        return -1;
    }
}

void selezionaserie_gui::disegna(gui& g)
{
    // Before the first aggiorna there is no layout to draw.
    if (stato < 0)
        return;
    g.disegna_sfondo();
    glColor4f(1, 1, 1, 1);
    g.disegna_widget();
}

// Event ---------------------------------------------------------------------------------------------

selezionaevento_gui::selezionaevento_gui(const char* nome_serie, const char* evento_corrente)
    : oggetto(crea_etichetta("SELE")), serie{}, circuito(nullptr), descrittore{}, circuiti(nullptr),
      numero_circuiti(0), indice(0), texture_icona(0), stato(-1)
{
    std::snprintf(serie, sizeof serie, "%s", nome_serie);
    // The folder names are gathered in a vector first because their number is needed to size the
    // fixed-width array.
    drawer* d = new drawer("circuiti/");
    std::vector<std::string> nomi;
    while (d->prossimo())
        nomi.emplace_back(d->voce);
    rilascia(d);
    // This test precedes the allocation of circuiti. The destructor does not run for a constructor
    // that throws, so an array allocated earlier would be lost.
    if (nomi.empty()) {
        LOG_QUV(2, "nessuna pista presente in circuiti!", 0);
        throw "nessuna pista presente in circuiti!";
    }
    numero_circuiti = static_cast<int32_t>(nomi.size());
    circuiti = new char[numero_circuiti][lunghezza_circuito];
    for (int i = 0; i < numero_circuiti; ++i) {
        // Names are cut to 30 characters and compared over the same 30, so a longer current name
        // still finds its cut entry. With no match the index stays at 0.
        std::snprintf(circuiti[i], lunghezza_circuito, "%.30s", nomi[static_cast<size_t>(i)].c_str());
        if (std::strncmp(circuiti[i], evento_corrente, 30) == 0)
            indice = i;
    }
}

selezionaevento_gui::~selezionaevento_gui()
{
    rilascia(circuito);
    delete[] circuiti;
}

// Loads the descriptor and the track at indice. A descriptor result other than 0 or 7 is thrown to
// aggiorna, while 7 or a track that cannot be loaded leaves circuito null, and the screen carries
// on showing the entry as unavailable.
void selezionaevento_gui::carica_corrente(gui& g)
{
    rilascia(circuito);
    circuito = nullptr;
    descrittore = descrittore_evento{};
    descrittore.indice_circuito = indice;
    const int esito = descrittore.carica(serie, circuiti[indice]);
    // Set again after the load, so that the field holds this screen's index whatever carica has
    // put there.
    descrittore.indice_circuito = indice;
    if (esito != 0 && esito != 7) {
        // The result is stored before the throw because aggiorna reads it to choose between
        // leaving quietly and passing the exception on.
        codice_errore_rete = esito;
        throw "descrittore evento";
    }
    if (esito == 0) {
        try {
            circuito = new circuito_modello(descrittore.nome_circuito);
            const std::string icone = std::string("circuiti/") + descrittore.nome_circuito + "/icone/";
            const std::string bmp = icone + "icona.bmp";
            // The raw icon has no header, so its size is the only check: 512 * 512 * 3 = 786432
            // bytes must be read. A shorter file is ignored and the bitmap is tried, then the
            // black picture.
            std::vector<unsigned char> raw(512 * 512 * 3);
            std::FILE* f = std::fopen((icone + "icona.raw").c_str(), "rb");
            const bool da_raw = f != nullptr && std::fread(raw.data(), 1, raw.size(), f) == raw.size();
            if (f != nullptr)
                std::fclose(f);
            if (da_raw) {
                if (texture_icona != 0)
                    elimina_texture_gl(texture_icona);
                texture_icona = crea_texture_da_pixel(512, 512, 3, 0x100, raw.data());
                float a[4];
                area_immagine(g, a);
                g.imposta_immagine(slot_immagine, texture_icona, immagine_copertura, 512, 512, a[0], a[1], a[2], a[3]);
                texture_icona = 0;  // the panel owns the picture's texture now
            } else {
                carica_immagine_area(g, esiste_file(bmp) ? bmp : "gui/black.bmp");
                texture_icona = 0;
            }
            versioni(g, descrittore.nome_circuito, contenuto_circuito);
        } catch (...) {
            // The track may have been created before a later step failed. Dropping it keeps to the
            // rule that a non-null circuito means an entry that can be confirmed.
            rilascia(circuito);
            circuito = nullptr;
            g.imposta_testo(widget_versione1, "-");
            g.imposta_testo(widget_versione2, "-");
        }
    }
    stato = 1;
}

// Follows the same states and return values as the series screen, but also discards pending
// network messages on each call that ends with 0.
esito_schermata selezionaevento_gui::aggiorna(gui& g)
{
    try {
        if (stato == -1) {
            g.carica_layout("selevento.gui");
            stato = 0;
        }
        if (stato == 0) {
            try {
                carica_corrente(g);
            } catch (const char*) {
                // With an error code stored, the screen leaves without a log line. Otherwise the
                // rethrow reaches the outer handler, which logs it and also returns -1.
                if (codice_errore_rete != 0)
                    return -1;
                throw;
            }
        }
        // Without bit 0 of the device's mode both arrows stay off, so the track can be viewed and
        // confirmed but not changed.
        const bool sceglie = (dispositivo_rete.modo & 1) != 0;
        g.imposta_abilitato(widget_precedente, sceglie && indice > 0);
        g.imposta_abilitato(widget_successivo, sceglie && indice < numero_circuiti - 1);
        if (circuito != nullptr) {
            g.imposta_abilitato(widget_conferma, true);
            g.imposta_testo(widget_nome, descrittore.nome_circuito);
            char t[32];
            std::snprintf(t, sizeof t, "%1.0f MTS", static_cast<double>(circuito->lunghezza_totale));
            g.imposta_testo(widget_dettaglio1, t);
            g.imposta_testo(widget_dettaglio2, "-");
            g.imposta_testo(widget_dettaglio3, "-");
            for (int s = 0; s < descrittore.numero_sessioni; ++s) {
                // Only sessions whose two low type bits equal 2 count: types 2 and 6 pass, 1 and 3
                // do not. If several pass, the last one's laps and time stay on show.
                if ((descrittore.tipo[s] & 3u) != 2u)
                    continue;
                std::snprintf(t, sizeof t, "%d", descrittore.giri[s]);
                g.imposta_testo(widget_dettaglio2, t);
                char tempo[dimensione_testo_tempo];
                g.imposta_testo(widget_dettaglio3, formatta_tempo(tempo, descrittore.durata[s], 0, 2, 2, 0));
            }
        } else {
            g.imposta_abilitato(widget_conferma, false);
            g.imposta_testo(widget_nome, testo_lampeggiante("UNAVAILABLE!"));
            g.imposta_testo(widget_dettaglio1, "-");
            g.imposta_testo(widget_dettaglio2, "-");
            g.imposta_testo(widget_dettaglio3, "-");
        }
        g.gestisci_input();
        if (g.widget_attivato == widget_precedente || g.widget_attivato == widget_successivo) {
            indice += g.widget_attivato == widget_precedente ? -1 : 1;
            stato = 0;
            g.imposta_abilitato(widget_conferma, false);
            g.imposta_testo(widget_nome, "LOADING...");
        }
        if (g.widget_attivato == widget_indietro)
            return -1;
        if (g.widget_attivato == widget_conferma)
            return 1;
        scarta_messaggi();
        return 0;
    } catch (...) {
        LOG_QUV(1, "attenzione: problema con menu selevento", indice);
        return -1;
    }
}

void selezionaevento_gui::disegna(gui& g)
{
    if (stato < 0)
        return;
    g.disegna_sfondo();
    g.disegna_widget();
}

// Driver slot ---------------------------------------------------------------------------------------

selezionaveicolo_gui::selezionaveicolo_gui(evento* e)
    : oggetto(crea_etichetta("SELV")), evento_(e), password(0), posto(0), stato(-1)
{
    // The screen keeps its own hold on the event, matched by the release in the destructor, so the
    // event outlives the screen's use of it.
    oggetto::trattieni(evento_);
}

selezionaveicolo_gui::~selezionaveicolo_gui()
{
    rilascia(evento_);
}

// Must run again whenever posto or password changes, since the confirm button and the status text
// rely on the stored stato and do not ask the event themselves.
void selezionaveicolo_gui::verifica(gui& g)
{
    const int esito = evento_->verifica_posto(posto, password);
    // The values double as indexes into the stati texts in aggiorna: result 0 gives 0, result 11
    // gives 1, and anything else gives 2.
    stato = esito == 0 ? 0 : esito == 11 ? 1 : 2;
    if (posto >= 0 && posto < evento_->veicoli.numero)
        versioni(g, evento_->veicoli.elemento(posto)->nome, contenuto_serie);
}

// Returns true once the screen is finished, with the outcome left in posto: the chosen slot after
// a confirmation, or -1 after going back or a failure.
bool selezionaveicolo_gui::aggiorna(gui& g)
{
    try {
        if (stato == -1) {
            g.carica_layout("selveicolo.gui");
            verifica(g);
        }
        if (posto < 0)
            posto = 0;
        const int n = evento_->veicoli.numero;
        if (n == 0)
            return true;
        // The number of slots is read afresh on each call, so a position past the end is pulled
        // back to the last slot before elemento uses it.
        if (posto >= n)
            posto = n - 1;
        g.imposta_abilitato(widget_conferma, stato == 0);
        g.imposta_abilitato(widget_precedente, posto > 0);
        g.imposta_abilitato(widget_successivo, posto < n - 1);
        char t[16];
        // Positions count from 0 but are shown from 1, so posto 0 appears as "1".
        std::snprintf(t, sizeof t, "%d", posto + 1);
        g.imposta_testo(widget_nome, t);
        veicolo_modello* v = evento_->veicoli.elemento(posto);
        g.imposta_testo(widget_dettaglio1, v->nome);
        g.imposta_testo(widget_dettaglio3, v->nome_esposto);
        const char* stati[] = {"FREE!", "WRONG PASSWORD!", "NOT FREE!"};
        g.imposta_testo(widget_dettaglio2, stato == 0 ? stati[0] : testo_lampeggiante(stati[stato]));
        g.gestisci_input();
        if (g.widget_attivato == widget_precedente || g.widget_attivato == widget_successivo) {
            posto += g.widget_attivato == widget_precedente ? -1 : 1;
            verifica(g);
        }
        if (g.widget_attivato == widget_password) {
            unsigned int p = 0;
            // The password is read as hexadecimal, so "1F" becomes 31. Text that does not begin
            // with a hexadecimal number keeps the previous password, and the slot is checked again
            // either way.
            if (std::sscanf(g.leggi_testo_input(widget_password), "%x", &p) == 1)
                password = static_cast<int32_t>(p);
            verifica(g);
        }
        if (g.widget_attivato == widget_indietro) {
            posto = -1;
            return true;
        }
        if (g.widget_attivato == widget_conferma)
            return true;
        scarta_messaggi();
        return false;
    } catch (...) {
        LOG_QUV(1, "attenzione: problema con menu selvel", stato);
        posto = -1;
        return true;
    }
}

void selezionaveicolo_gui::disegna(gui& g)
{
    // posto is -1 once the screen has been left, and the list may have changed since the last
    // aggiorna, so the index is tested again before use.
    if (stato < 0 || posto < 0 || posto >= evento_->veicoli.numero)
        return;
    g.disegna_sfondo();
    float a[4];
    area_immagine(g, a);
    const int W = contesto_gl.larghezza_schermo(), H = contesto_gl.altezza_schermo();
    // Layout units are turned into pixels on a grid 80 wide and 60 high: on a screen 1600 pixels
    // wide, x = 10 becomes 10 * 1600 / 80 = 200.
    const int x = static_cast<int>(a[0] * W / 80), y = static_cast<int>(a[1] * H / 60);
    const int w = static_cast<int>(a[2] * W / 80), h = static_cast<int>(a[3] * H / 60);
    glViewport(x, y, w, h);
    // The context keeps its own copy of the viewport. It has to change together with glViewport,
    // or code that reads the copy would work with the full screen's size.
    contesto_gl.viewport[0] = x;
    contesto_gl.viewport[1] = y;
    contesto_gl.viewport[2] = w;
    contesto_gl.viewport[3] = h;
    try {
        veicolo3d* p = evento_->veicoli.elemento(posto)->ottieni_veicolo3d();
        glEnable(GL_DEPTH_TEST);
        // Only depth is cleared, so the background already drawn stays visible around the model.
        // glClear ignores the viewport and clears the whole depth buffer.
        glClear(GL_DEPTH_BUFFER_BIT);
        p->disegna_anteprima(0);
        glDisable(GL_DEPTH_TEST);
        rilascia(p);
    } catch (...) {
    }
    // This stands after the handler so that the full-screen viewport comes back even when the
    // model fails; the widgets are then drawn without a preview.
    glViewport(0, 0, W, H);
    contesto_gl.viewport[0] = contesto_gl.viewport[1] = 0;
    contesto_gl.viewport[2] = W;
    contesto_gl.viewport[3] = H;
    // Whatever matrices the preview has set are dropped here, since the widgets are drawn next.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    g.disegna_widget();
}
