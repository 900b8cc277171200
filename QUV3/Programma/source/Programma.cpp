// Start-up, display loop, main loop and shutdown.
#include "Programma.h"

#include "GLcontext.h"
#include "KQ_Log.h"
#include "KQ_VirgolaMobile.h"

#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Runs the program from its path to its exit status. esegui_programma starts the devices, loads
// the options, builds the mode list and then repeats ciclo_display until stato_esecuzione rises
// above 0 or no window can be made. Each pass owns its window, input, sound and screen, and hands
// the frames to ciclo_principale or to the installer loop. stato_esecuzione carries the decisions
// between these levels: a negative value left by one pass selects what the next one does, while
// the returned esito only reports how the pass ended.
int32_t stato_esecuzione = 0;

// Keeps the last separator seen and copies what stands before it: "/opt/quv/quvsim" gives n = 8
// and "/opt/quv". On false, cartella is left unwritten, so callers must test the result before
// using it.
bool cartella_programma(const char* percorso, char* cartella, int dimensione)
{
    if (!percorso || dimensione <= 0)
        return false;
    const char* barra = nullptr;
    for (const char* c = percorso; *c; ++c)
        if (*c == '/' || *c == '\\')
            barra = c;
    if (!barra)
        return false;
    size_t n = static_cast<size_t>(barra - percorso);
    if (n == 0)
        n = 1;  // "/quvsim": the root folder
    // The terminator needs a byte too: a folder of 8 characters takes a dimensione of at least 9.
    if (n >= static_cast<size_t>(dimensione))
        return false;
    std::memcpy(cartella, percorso, n);
    cartella[n] = '\0';
    return true;
}

// The result may be riserva itself, so use the returned pointer and not the buffer, which may hold
// an unterminated path.
const char* percorso_eseguibile(const char* riserva, char* percorso, int dimensione)
{
    if (dimensione <= 1)
        return riserva;
    // readlink writes no terminator, hence the byte held back. It also cuts long paths silently,
    // so a completely filled read counts as doubtful: with dimensione 1024, 1022 characters are
    // accepted and 1023 are refused.
    const ssize_t n = readlink("/proc/self/exe", percorso, static_cast<size_t>(dimensione) - 1);
    if (n <= 0 || n >= dimensione - 1)
        return riserva;  // none, or possibly cut short
    percorso[n] = '\0';
    return percorso;
}

void forza_finestra_800x600(opzioni& o)
{
    o.runinwindowhack = 1;
    o.finestra[2] = 800;
    o.finestra[3] = 600;
}

void costruisci_lista_modi(sorgente_modi& sorgente, opzioni& o)
{
    int l = 0, a = 0;
    if (!sorgente.modo_desktop(l, a)) {
        o.numero_modi = 1;
        o.larghezze_modo[0] = 800;
        o.altezze_modo[0] = 600;
        forza_finestra_800x600(o);
        return;
    }
    // Entry 0 is the desktop size, and crea_schermo falls back to that index. With a desktop of
    // 1920 x 1080 and reported modes 1920 x 1080, 1280 x 720 and 1280 x 720, the list ends with
    // two entries.
    o.numero_modi = 1;
    o.larghezze_modo[0] = l;
    o.altezze_modo[0] = a;
    const int n = sorgente.numero_modi();
    for (int i = 0; i < n && o.numero_modi < opzioni::massimo_modi; ++i) {
        // A failed read ends the scan but keeps the modes gathered so far; the desktop entry is
        // there in any case.
        if (!sorgente.modo(i, l, a))
            break;
        bool nuovo = true;
        for (int k = 0; k < o.numero_modi && nuovo; ++k)
            nuovo = !(o.larghezze_modo[k] == l && o.altezze_modo[k] == a);
        if (nuovo) {
            o.larghezze_modo[o.numero_modi] = l;
            o.altezze_modo[o.numero_modi] = a;
            ++o.numero_modi;
        }
    }
}

void limita_modo_corrente(opzioni& o)
{
    // The upper bound goes first: with an empty list it gives -1, which the second test lifts to
    // 0.
    if (o.modo_corrente > o.numero_modi - 1)
        o.modo_corrente = o.numero_modi - 1;
    if (o.modo_corrente < 0)
        o.modo_corrente = 0;
}

// The comparison goes character by character, not by number: "0.99" and "1.0" are below "1.00",
// while "10.0" is not, since '0' sorts after '.'. A null pointer counts as the lowest version and
// so runs the installer.
bool versione_richiede_installer(const char* versione) { return std::strcmp(versione ? versione : "", "1.00") < 0; }

int sonda_subnormali()
{
    // volatile: the halvings must run at run time, in the FP mode in force, not in the compiler.
    volatile float valore = 1.1754944e-37f;
    int avvisi = 0;
    for (int i = 0; i < 10; ++i) {
        valore = valore * 0.5f;
        float v = valore;
        // The first three halvings give 5, 2.5 and 1.25 times FLT_MIN, still normal. The fourth
        // gives 0.625 times and is the first that can be subnormal; if it is flushed to zero, the
        // later ones stay zero and the test skips them.
        if (v != 0.0f && (v < FLT_MIN && v > -FLT_MIN)) {
            LOG_QUV(1, "ATTENZIONE: numeri subnormali attivi per questa piattaforma!", 0);
            ++avvisi;
        }
    }
    return avvisi;
}

bool ciclo_principale(schermo_principale& principale, piattaforma& p)
{
    try {
        // After a rebuild the state is still negative on entry; the first step's result replaces
        // it, so 0 brings the run back to normal.
        while (stato_esecuzione <= 0) {
            int risultato = principale.aggiorna();
            // A quit raised during the step (the window closed) wins over the step's own result.
            if (stato_esecuzione <= 0 || risultato > 0)
                stato_esecuzione = risultato;
            // A rebuild leaves before drawing, whereas a quit still draws its last frame. The
            // negative value stays in stato_esecuzione for the caller's loop.
            if (stato_esecuzione < 0)
                break;
            // With the bit set, the frame is ended before the new drawing, so what was drawn in
            // one turn is closed in the next. It is read every frame, so a change of the option
            // acts at once.
            const bool swap_prima = (opzioni_correnti.delayswaphack & 1) != 0;
            if (swap_prima)
                p.fine_frame();
            principale.disegna();
            if (!swap_prima)
                p.fine_frame();
            p.aggiorna_suono();
        }
    } catch (...) {
        LOG_QUV(1, "Errore nel loop principale!!!", 0);
        // Without this the loop in esegui_programma would start another display pass after the
        // error.
        stato_esecuzione = 1;
        return false;
    }
    return true;
}

namespace {

// The installer pass: runs until Escape or quit, then ends the run.
int esegui_installer(piattaforma& p)
{
    LOG_QUV(1, "\nCreazione gui Installer", 0);
    std::unique_ptr<schermo_installer> installer;
    try {
        installer.reset(p.crea_installer());
    } catch (...) {
        return esito_gui_non_creata;
    }
    try {
        while (stato_esecuzione <= 0) {
            // Escape only raises the state, so this last frame is still drawn and ended before the
            // loop test stops.
            if (installer->aggiorna())
                stato_esecuzione = 1;
            installer->disegna();
            p.fine_frame();
        }
    } catch (...) {
        return esito_errore_nel_loop;
    }
    installer.reset();
    LOG_QUV(2, "Installer terminato - normale esecuzione QUV3 abortita", 0);
    return esito_normale;
}

bool crea_schermo(piattaforma& p)
{
    opzioni& o = opzioni_correnti;
    const int32_t m = o.indice_modo();
    LOG_QUV(1, " Creazione schermo:", 0);
    LOG_QUV(1, "  X", o.larghezze_modo[m]);
    LOG_QUV(1, "  Y", o.altezze_modo[m]);
    LOG_QUV(1, "  C", o.bit_colore);
    if (p.crea_finestra())
        return true;
    LOG_QUV(1, " Schermo richiesto fallito - provo minima risoluzione", 16);
    // The reduced values are written into the current options, so later display passes start from
    // them as well.
    o.modo_corrente = 0;
    o.bit_colore = 16;
    o.bit_profondita = 16;
    o.campioni_multisample = 0;
    o.flag_video &= ~flag_video_stereo;
    if (o.runinwindowhack != 0) {
        // The window size asked may be what failed.
        o.finestra[2] = 800;
        o.finestra[3] = 600;
    }
    if (p.crea_finestra())
        return true;
    LOG_QUV(1, " Creazione schermo fallita!", 0);
    return false;
}

}  // namespace

int ciclo_display(piattaforma& p)
{
    // Nothing of this pass is open yet, so there is nothing to close. stato_esecuzione is left
    // unchanged, which is why the caller must break on this status.
    if (!crea_schermo(p))
        return esito_schermo_fallito;
    p.prepara_gl();

    int esito = esito_normale;
    try {
        if (!p.avvia_input()) {
            esito = esito_dispositivo_rifiutato;
            LOG_QUV(2, "Niente InputDevice", 0);
            // The throws in this block serve as jumps to the shared closing steps below, with
            // esito set beforehand because the handler does not look at what was thrown.
            throw "Niente InputDevice";
        }
        if (!p.avvia_suono()) {
            esito = esito_dispositivo_rifiutato;
            LOG_QUV(2, "Niente Audio", 0);
            throw "Niente Audio";
        }
        if (stato_esecuzione == -2) {
            esito = esegui_installer(p);
            throw "Installer terminato - normale esecuzione QUV3 abortita";
        }
        p.applica_opzioni();
        LOG_QUV(1, "\nCreazione QUV3 gui", 0);
        // Set in advance so that an exception from crea_principale leaves the right status; it is
        // cleared once the screen exists.
        esito = esito_gui_non_creata;
        // A step that returned -1 leaves the state at -1, so the rebuilt screen gets opzioni_prima
        // true; a first pass at 0 gets false. The pointer's scope ends with the try block, so the
        // screen is destroyed while sound, input and the window are still open.
        std::unique_ptr<schermo_principale> principale(p.crea_principale(stato_esecuzione < 0));
        esito = esito_normale;
        if (!ciclo_principale(*principale, p))
            esito = esito_errore_nel_loop;
    } catch (...) {
        LOG_QUV(1, "Errore in creazione QUV3 gui!!!", 0);
        // The installer pass comes here too, with its own status kept in esito; a state above 0
        // ends the run.
        stato_esecuzione = 1;
    }

    // Both paths meet here, even when input or sound never started, hence the calls that close
    // only what is active.
    p.chiudi_suono_se_attivo();
    p.chiudi_input_se_attivo();
    LOG_QUV(1, "\nDist GLcontext", 0);
    p.distruggi_finestra();
    return esito;
}

int esegui_programma(const char* percorso_programma, piattaforma& p)
{
    imposta_virgola_mobile();  // before anything steps, and before the audio and network threads start
    char cartella[1024];
    // The change of folder must precede mkdir, because "log" is a relative path. A failure is
    // reported and the run goes on in the current folder.
    if (cartella_programma(percorso_programma, cartella, sizeof cartella) && chdir(cartella) != 0)
        std::fprintf(stderr, "quvsim: cannot change to folder %s\n", cartella);
    // The log's folder; a log that still cannot be written is said once on standard error.
    if (mkdir("log", 0755) != 0 && errno != EEXIST)
        std::fprintf(stderr, "quvsim: cannot make the folder log/: %s\n", std::strerror(errno));

    if (!p.avvia_sdl()) {
        std::fprintf(stderr, "quvsim: SDL cannot start: %s\n", p.errore_sdl());
        LOG_QUV(1, "Impossibile inizializzare SDL:", -1);
        return esito_sdl_non_avviato;
    }
    LOG_QUV(1, "\n\nQUV3 Engine (unbranded) lanciato - Piattaforma SDL\n", 0);
    LOG_QUV(1, " Versione: V1.20", 0);
    LOG_QUV(1, " Versione engine QUV3: V1.20", 0);
    LOG_QUV(1, " Versione DYX: V1.96", 0);
    sonda_subnormali();

    LOG_QUV(1, "\nCaricamento file config", 0);
    esito_apertura esito_opzioni;
    if (!opzioni_correnti.carica(&esito_opzioni)) {
        // carica returning false with riuscita means the file was opened but its content was
        // refused.
        if (esito_opzioni.valore == esito_apertura::mancante)
            LOG_QUV(1, "  config file non presente - valori di default", 0);
        else if (esito_opzioni.valore == esito_apertura::riuscita)
            LOG_QUV(1, "  config file non valido - valori di default", 0);
        else
            LOG_QUV(1, "  config file non letto - valori di default", 0);  // the reason is on the line before
    }

    if (!p.avvia_moto()) {
        LOG_QUV(1, "Niente Motion!", 0);
        std::fprintf(stderr, "quvsim: the motion device cannot start\n");
        p.chiudi_sdl();
        return esito_dispositivo_rifiutato;
    }
    if (!p.avvia_rete()) {
        LOG_QUV(1, "Niente Rete!", 0);
        std::fprintf(stderr, "quvsim: the network device cannot start\n");
        p.chiudi_moto_se_attivo();
        p.chiudi_sdl();
        return esito_dispositivo_rifiutato;
    }
    const char* versione = p.leggi_versione();

    costruisci_lista_modi(p, opzioni_correnti);
    // Needs the finished list, since the bound is its count, and must come before crea_schermo
    // indexes the sizes.
    limita_modo_corrente(opzioni_correnti);

    stato_esecuzione = 0;
    if (versione_richiede_installer(versione)) {
        stato_esecuzione = -2;
        forza_finestra_800x600(opzioni_correnti);
    }

    LOG_QUV(1, "\nInit GLcontext:", 0);
    int esito = esito_normale;
    while (stato_esecuzione <= 0) {
        esito = ciclo_display(p);
        // The state is still 0 or negative here, so without the break the failed window would be
        // tried forever.
        if (esito == esito_schermo_fallito)
            break;
    }
    if (esito != esito_normale)
        std::fprintf(stderr, "quvsim: %s (status %d, see log/log.txt)\n",
                     esito == esito_schermo_fallito     ? "no window or OpenGL context can be made"
                     : esito == esito_dispositivo_rifiutato ? "the input or sound device cannot start"
                     : esito == esito_gui_non_creata     ? "the user interface cannot be built"
                                                          : "error in the main loop",
                     esito);

    if (esito != esito_schermo_fallito)
        LOG_QUV(1, " GLcontext = OFF", 0);
    // From here the devices opened before the display loop close in reverse order: network,
    // motion, SDL.
    p.chiudi_rete_se_attiva();
    p.chiudi_moto_se_attivo();
    if (esito != esito_schermo_fallito)
        LOG_QUV(1, "\nQUV3 Engine (unbranded) fermato!\n", 0);
    p.chiudi_sdl();
    return esito;
}
