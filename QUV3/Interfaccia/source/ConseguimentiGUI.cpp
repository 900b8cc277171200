// The achievements screen.
#include "ConseguimentiGUI.h"

#include "Conseguimenti.h"
#include "GUI.h"
#include "KQ_Log.h"
#include "KQ_Tempo.h"
#include "SoundDevice.h"

#include <cstdio>
#include <cstring>

namespace {

// Shows each achievement as a slider with its name and progress and a label with its description,
// until the player goes back. The first aggiorna finds stato at -1, loads the layout, starts its
// music and writes the fixed texts; every call then refreshes the sliders and reads the input.
// Both ways of closing, the normal one and the failure, stop the music and return true.
constexpr int widget_indietro = 0;
constexpr int lunghezza_nome = 16, larghezza_nome = 17, lunghezza_descrizione = 36, larghezza_descrizione = 37;
// Rows the 150 layout slots can hold: label 10 + 2i and slider 11 + 2i.
constexpr int massimo_righe = (150 - 10) / 2;

}  // namespace

// uscita must hold larghezza + 1 characters. The text is cut to massimo and padded with
// underscores: "ABS" with 16 and 17 becomes ABS and 14 underscores. Null gives underscores alone.
void testo_a_larghezza(char* uscita, const char* testo, int massimo, int larghezza)
{
    std::snprintf(uscita, static_cast<size_t>(larghezza) + 1, "%.*s", massimo, testo != nullptr ? testo : "");
    int n = static_cast<int>(std::strlen(uscita));
    while (n < larghezza)
        uscita[n++] = '_';
    uscita[n] = '\0';
}

void testo_progresso(char* uscita, int dimensione, int percento, bool appena_ottenuto, int32_t ms)
{
    // The flag wins over the percentage. The text alternates over a 512 ms cycle, 256 ms for each
    // form.
    if (appena_ottenuto)
        std::snprintf(uscita, static_cast<size_t>(dimensione), "%s", (ms & 511) > 255 ? "100!" : "_");
    else if (percento <= 0)
        std::snprintf(uscita, static_cast<size_t>(dimensione), "-");
    else if (percento < 100)
        std::snprintf(uscita, static_cast<size_t>(dimensione), "%d%%", percento);
    else
        std::snprintf(uscita, static_cast<size_t>(dimensione), "ACHIEVED!");
}

conseguimenti_gui::conseguimenti_gui(conseguimenti* c) : oggetto(crea_etichetta("CNGG")), traguardi(c), stato(-1)
{
    oggetto::trattieni(traguardi);
}

conseguimenti_gui::~conseguimenti_gui()
{
    // Must come before rilascia, which may drop the last reference.
    traguardi->fine_visualizzazione();
    rilascia(traguardi);
}

bool conseguimenti_gui::aggiorna(gui& g)
{
    try {
        const int n = traguardi->numero() < massimo_righe ? traguardi->numero() : massimo_righe;
        if (stato == -1) {
            g.carica_layout("achievements.gui");
            if (g.percorso_musica[0] != '\0')
                dispositivo_audio.avvia_musica(g.percorso_musica, g.musica_ciclica);
            stato = 0;
            char nome[larghezza_descrizione + 1];
            for (int i = 0; i < n; ++i) {
                // Set before any value, because the slider rounds to its steps: with the default
                // 20, a progress of 1% would show an empty bar.
                g.imposta_passi_cursore(11 + 2 * i, 1000);
                testo_a_larghezza(nome, traguardi->nome(i), lunghezza_nome, larghezza_nome);
                g.imposta_testo(11 + 2 * i, nome);
                testo_a_larghezza(nome, traguardi->descrizione(i), lunghezza_descrizione, larghezza_descrizione);
                g.imposta_testo(10 + 2 * i, nome);
            }
        }
        char testo[16];
        for (int i = 0; i < n; ++i) {
            const int p = traguardi->progresso(i);
            testo_progresso(testo, sizeof testo, p, traguardi->appena_ottenuto(i), tempo_corrente_ms());
            g.imposta_valore_cursore(11 + 2 * i, testo, static_cast<float>(p) / 100.0f);
        }
        g.gestisci_input();
        // With no achievements the screen closes on its first frame.
        if (g.widget_attivato != widget_indietro && n > 0)
            return false;
        dispositivo_audio.ferma_musica();
        return true;
    } catch (...) {
        dispositivo_audio.ferma_musica();
        LOG_QUV(1, "attenzione: problema con menu conseguimenti", stato);
        return true;
    }
}

void conseguimenti_gui::disegna(gui& g)
{
    if (stato < 0)
        return;
    g.disegna_sfondo();
    g.disegna_widget();
}
