// The mini installer screen.
#include "InstallerMiniGUI.h"

#include "InputDevice.h"
#include "Installazione.h"
#include "KQ_Log.h"
#include "KQ_Tempo.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_Font.h"
#include "Kr8_GL.h"
#include "Kr8_Shader.h"
#include "QUV3base.h"
#include "punti_carattere.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

sorgente_installazione sorgente_reale;
// Installer steps go through this pointer, which must never be null; imposta_sorgente falls back
// to sorgente_reale for that reason.
sorgente_installazione* sorgente = &sorgente_reale;
osservatore_righe* osservatore = nullptr;

// Side in texels of the square atlas: 8 columns by 8 rows of 16-texel cells, room for the 64
// glyphs.
constexpr int lato_atlante = 128;
constexpr int tasto_escape = 27;
constexpr float grigio = 0.6f;

}  // namespace

// The leading :: in these forwarders matters: without it each method would find its own name first
// and call itself without end.
const char* sorgente_installazione::file_aggiornamento(int i, int m) { return ::file_aggiornamento(i, m); }
int sorgente_installazione::tipo_aggiornamento(int i, int m) { return ::tipo_aggiornamento(i, m); }
int sorgente_installazione::avvia_download(const char* n) { return ::avvia_download(n); }
int sorgente_installazione::ricevi_download() { return ::ricevi_download(); }
int sorgente_installazione::chiudi_download() { return ::chiudi_download(); }
int sorgente_installazione::estrai_archivio(const char* n, int t) { return ::estrai_archivio(n, t); }

// Only the address is kept, so the caller's object must outlive its use here, the destructor of
// installer_gui included. Null brings back the real source.
void installer_gui::imposta_sorgente(sorgente_installazione* s) { sorgente = s ? s : &sorgente_reale; }
void installer_gui::imposta_osservatore(osservatore_righe* o) { osservatore = o; }

// The buffer must hold 128 * 128 * 2 = 32768 bytes, two per texel. The first byte is 255
// everywhere, so glyph and background differ only in the second.
void costruisci_atlante_installer(unsigned char* pixel)
{
    std::memset(pixel, 0, lato_atlante * lato_atlante * 2);
    for (int i = 0; i < lato_atlante * lato_atlante; ++i)
        pixel[2 * i] = 255;
    const int cella = 16;
    for (int c = 0; c < 64; ++c) {
        // For c = 10 the cell is column 2, row 1, so x0 = 35 and y0 = 17. The dots then fill x 35
        // to 44 and y 17 to 30, inside the cell's 32 to 47 and 16 to 31, with a blank border on
        // each side.
        const int x0 = (c % 8) * cella + 3, y0 = (c / 8) * cella + 1;   // dots doubled, 10 x 14 in the cell
        // Each glyph row holds five dots with the leftmost in the highest bit: k = 0 tests 0x10, k
        // = 4 tests 0x01.
        for (int r = 0; r < 7; ++r)
            for (int k = 0; k < 5; ++k)
                if (punti_carattere[c][r] & (0x10 >> k))
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            pixel[2 * ((y0 + r * 2 + dy) * lato_atlante + x0 + k * 2 + dx) + 1] = 255;
    }
}

installer_gui::installer_gui()
    : oggetto(crea_etichetta("MNGU")), font(nullptr), shader(nullptr), stato(stato_indeciso),
      ultimo_risultato(0), archivio{}, dimensione_download(1), byte_ricevuti(0), tasto(0), tasto_precedente(0),
      y_precedente(45.0f)
{
    std::vector<unsigned char> pixel(lato_atlante * lato_atlante * 2);
    costruisci_atlante_installer(pixel.data());
    // The pixel rows are packed with no padding between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    font = new texture_font2d(crea_texture_da_pixel(lato_atlante, lato_atlante, 2, 0x100, pixel.data()));
    // A constructor that throws never runs its destructor, so the font has to be released here
    // before the exception goes on.
    try {
        shader = shader3d::ottieni_integrato("intgr_coloretexture");
        shader->compila();
    } catch (...) {
        rilascia(font);
        throw;
    }
}

installer_gui::~installer_gui()
{
    // ESC in the middle of a transfer gets here with the download still open.
    if (stato == stato_download)
        sorgente->chiudi_download();
    rilascia(shader);
    rilascia(font);
}

// t is the newly pressed key, already in upper case, or 0. Until it is Y the state does not change
// and the screen keeps asking.
void installer_gui::passo_aggiornamento(int t)
{
    if (t != 'Y')
        return;
    const char* nome = sorgente->file_aggiornamento(0, 3);
    sorgente->tipo_aggiornamento(0, 3);
    ultimo_risultato = risultato_iniziale;
    if (!nome || nome[0] == '\0') {
        stato = stato_errore;
        return;
    }
    // strncpy writes no terminator when the name fills the limit, so it is added by hand. A longer
    // name is cut, and the cut name is the one downloaded and later extracted.
    std::strncpy(archivio, nome, lunghezza_archivio);
    archivio[lunghezza_archivio] = '\0';
    LOG_QUV(1, archivio, 0);
    LOG_QUV(1, "archive found", 0);
    const int r = sorgente->avvia_download(archivio);
    ultimo_risultato = r;
    // The return value doubles as the size, so 0 counts as a failure just like a negative code.
    if (r <= 0) {
        stato = stato_errore;
        return;
    }
    LOG_QUV(1, "started download", r);
    byte_ricevuti = 0;
    dimensione_download = r + 1;
    stato = stato_download;
}

// Returns true only when ESC is newly pressed. Failure and success both stay on screen until then.
bool installer_gui::aggiorna()
{
    const int grezzo = dispositivo_input.ultimo_tasto();
    tasto = 0;
    // A key counts only in the frame where the reading changes: readings 0, y, y, 0 give y once.
    // Without this a held key would act again on every call.
    if (grezzo != tasto_precedente)
        tasto = grezzo;
    tasto_precedente = grezzo;
    if (tasto == tasto_escape)
        return true;
    // Clearing bit 0x20 turns y (121) into Y (89), so the tests below need only capitals.
    if (tasto >= 'a' && tasto <= 'z')
        tasto &= ~0x20;

    if (stato == stato_indeciso) {
        if (std::strcmp(versione_programma(), "0.0") == 0) {
            stato = stato_nuova;
        } else {
            stato = stato_aggiornamento;
            passo_aggiornamento(tasto);
            return false;
        }
    }
    switch (stato) {
    case stato_nuova:
        if (tasto == 'I')
            stato = stato_aggiornamento;
        break;
    case stato_aggiornamento:
        passo_aggiornamento(tasto);
        break;
    // Receives for about 100 ms and then returns, so that ESC and the progress line get their
    // turn. The clock is read only between receives, so one slow call can stretch the slice.
    case stato_download: {
        const int32_t inizio = tempo_corrente_ms();
        while (tempo_corrente_ms() - inizio < 100) {
            const int r = sorgente->ricevi_download();
            ultimo_risultato = r;
            if (r < 0) {
                stato = stato_errore;
                break;
            }
            byte_ricevuti += r;
            // Zero marks the end of the data. The breaks inside the loop leave only the loop; the
            // one after it leaves the switch.
            if (r == 0) {
                sorgente->chiudi_download();
                stato = stato_installazione;
                break;
            }
        }
        break;
    }
    // Extraction starts one call after the transfer closes and runs to its end within this call.
    case stato_installazione: {
        const int r = sorgente->estrai_archivio(archivio, 1);
        ultimo_risultato = r;
        // Here 0 means success, the reverse of avvia_download.
        if (r != 0) {
            stato = stato_errore;
        } else {
            stato = stato_fatto;
            opzioni_correnti.salva();
        }
        break;
    }
    // The error and finished states have no work left and only wait for ESC.
    default:
        break;
    }
    return false;
}

// Modes 0 and 2 centre the text, 1 aligns it right, others start at the offset; 2 also blinks. A
// negative width means 60, a negative offset 0, and a negative y two units below the last line.
// Sixteen characters centred in 60 leave 44 free, so x = 22.
void installer_gui::scrivi_riga(const char* testo, int modo, float larghezza, float scostamento, float y)
{
    y_precedente = y < 0.0f ? y_precedente - 2.0f : y;
    const float b = larghezza < 0.0f ? 60.0f : larghezza;
    const float c = scostamento < 0.0f ? 0.0f : scostamento;
    const float libero = b - static_cast<float>(std::strlen(testo));
    float x = c;
    if (modo == 0 || modo == 2)
        x = c + libero / 2.0f;
    else if (modo == 1)
        x = c + libero;
    // Bit 1024 flips every 1024 ms. The return comes after y_precedente has moved, so a hidden
    // line keeps its row and the lines below do not jump. The observer is not told of hidden
    // lines.
    if (modo == 2 && (tempo_corrente_ms() & 1024) != 0)
        return;
    if (osservatore)
        osservatore->riga(testo, x, y_precedente);
    font->disegna_testo(testo, x, y_precedente);
}

void installer_gui::disegna()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The screen is 60 by 45 units with y growing upwards, which is why following lines subtract
    // from y.
    glOrtho(0.0, 60.0, 0.0, 45.0, 1.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    shader->attiva();
    // One unit per character: scrivi_riga takes strlen as the width of the text and would misplace
    // lines with any other value.
    font->larghezza_carattere = 1.0f;
    font->altezza_carattere = 1.0f;
    font->inizia_disegno(0x600);

    auto colore = [](float r, float g, float b) { glColor4f(r, g, b, 1.0f); };
    colore(1.0f, 0.0f, 0.0f);
    scrivi_riga("QUV3 INSTALLER V1.20", 0, -1, 0, 43);
    if (stato == stato_errore) {
        colore(1, 1, 1);
        scrivi_riga("INSTALLATION ERROR", 0, -1, 0, 28);
        colore(grigio, grigio, grigio);
        scrivi_riga("UPDATES NOT AVAILABLE.", 0, -1, 0, -1);
        colore(1, 0, 0);
        scrivi_riga("THIS BUILD CANNOT DOWNLOAD UPDATES!", 2, -1, 0, -1);
        colore(grigio, grigio, grigio);
        scrivi_riga("PLEASE, DOWNLOAD UPDATES MANUALLY.", 0, -1, 0, -1);
        scrivi_riga("PRESS THE 'ESC' KEY TO EXIT.", 0, -1, 0, -1);
    } else if (stato == stato_indeciso || stato == stato_nuova) {
        // Also drawn while the state is undecided, as it is before the first aggiorna.
        colore(1, 1, 1);
        scrivi_riga("NEW INSTALLATION", 0, -1, 0, 32);
        colore(grigio, grigio, grigio);
        scrivi_riga("IF YOU ARE INSTALLING QUV3 FOR THE FIRST TIME,", 0, -1, 0, -1);
        scrivi_riga("PRESS THE 'I' KEY TO CONTINUE.", 0, -1, 0, -1);
        colore(1, 1, 1);
        scrivi_riga("UPDATING", 0, -1, 0, 20);
        colore(grigio, grigio, grigio);
        scrivi_riga("IF YOU ARE UPDATING A PREVIOUSLY INSTALLED VERSION,", 0, -1, 0, -1);
        scrivi_riga("PRESS THE 'ESC' KEY TO EXIT THIS INSTALLER", 2, -1, 0, -1);
        scrivi_riga("AND DRAG THE QUVSIM PROGRAM FILE", 0, -1, 0, -1);
        scrivi_riga("INTO YOUR MAIN QUV3 INSTALLATION FOLDER", 0, -1, 0, -1);
    } else {
        colore(1, 1, 1);
        scrivi_riga("CRITICAL UPDATE", 0, -1, 0, 36);
        colore(grigio, grigio, grigio);
        scrivi_riga("QUV3 NEEDS TO DOWNLOAD A CRITICAL PATCH/UPDATE", 0, -1, 0, -1);
        scrivi_riga("FROM THE QUVSIM.INVALID WEB SITE", 0, -1, 0, -1);
        scrivi_riga("", 0, -1, 0, -1);
        scrivi_riga("PRESS THE 'Y' KEY TO START DOWNLOAD", 0, -1, 0, -1);
        // Blinks until the installation is done, when the closing ESC line blinks in its place.
        scrivi_riga("PRESS THE 'ESC' KEY TO ABORT.", stato < stato_fatto ? 2 : 0, -1, 0, -1);
        // The >= tests need the states declared in the order of the steps. The error state never
        // gets here, having its own branch above.
        if (stato >= stato_download) {
            colore(1, 1, 1);
            scrivi_riga("", 0, -1, 0, -1);
            scrivi_riga("DOWNLOAD UPDATE", 0, -1, 0, -1);
            colore(grigio, grigio, grigio);
            char riga[128];
            // Working in double avoids integer division, and also the overflow that byte_ricevuti
            // * 100 would meet in int beyond about 21 MB.
            std::snprintf(riga, sizeof riga, "DOWNLOADING %d OF %d BYTES - %1.0f%%", byte_ricevuti,
                          dimensione_download,
                          static_cast<double>(byte_ricevuti) * 100.0 / static_cast<double>(dimensione_download));
            scrivi_riga(riga, 0, -1, 0, -1);
        }
        if (stato >= stato_installazione) {
            scrivi_riga("UPDATE DOWNLOADED.", 0, -1, 0, -1);
            colore(1, 1, 1);
            scrivi_riga("", 0, -1, 0, -1);
            scrivi_riga("INSTALLING UPDATE...", 0, -1, 0, -1);
        }
        if (stato == stato_fatto) {
            colore(grigio, grigio, grigio);
            scrivi_riga("UPDATE CORRECTLY INSTALLED.", 0, -1, 0, -1);
            scrivi_riga("", 0, -1, 0, -1);
            scrivi_riga("PLEASE, PRESS THE 'ESC' KEY TO EXIT INSTALLER", 2, -1, 0, -1);
            scrivi_riga("AND RESTART QUV3 AGAIN.", 0, -1, 0, -1);
        }
    }
    font->termina_disegno();
    kr8gl::UseProgram(0);
}
