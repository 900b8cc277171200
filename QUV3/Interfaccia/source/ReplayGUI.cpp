// The replay screen.
#include "ReplayGUI.h"

#include "GUI.h"
#include "KQ_Log.h"
#include "KQ_Tempo.h"
#include "MondoQUV3d.h"
#include "MondoQUVmodello.h"
#include "SoundDevice.h"

// Takes the world to the first recorded frame and holds it there: the time scale is 0 and the
// clock starts from that frame, so nothing moves until a speed is chosen.
replay_gui::replay_gui(mondoQUV_modello* m) : oggetto(crea_etichetta("REPL")), mondo(nullptr), vista(nullptr),
                                               stato(stato_nuovo)
{
    // Keeps the world alive as long as this screen; the destructor gives back both this reference
    // and the view's.
    trattieni(m);
    mondo = m;
    vista = mondo->ottieni_mondoQUV3d();
    const int32_t primo = tempo_primo();
    mondo->cerca_replay(primo);
    mondo->imposta_scala_tempo(0);
    mondo->avvia_orologio(primo);
}

// Leaves the replay and restarts the clock at scale 1 from the world's own time, so the race can
// go on. This needs mondo, so the references are dropped last.
replay_gui::~replay_gui()
{
    mondo->esci_replay();
    mondo->imposta_scala_tempo(1);
    mondo->avvia_orologio(mondo->tempo());
    rilascia(vista);
    rilascia(mondo);
}

int32_t replay_gui::tempo_primo() const
{
    return mondo->tempo_primo_fotogramma();
}

int32_t replay_gui::tempo_ultimo() const
{
    return mondo->tempo_ultimo_fotogramma();
}

void replay_gui::pausa()
{
    stato = stato_pausa;
    dispositivo_audio.ferma_suoni();
}

// Leaves the current replay position, moves the clock to t and seeks there, so clock and world
// agree. With ferma_scala false the time scale stays as it was.
void replay_gui::cerca(int32_t t, bool ferma_scala)
{
    mondo->esci_replay();
    if (ferma_scala)
        mondo->imposta_scala_tempo(0);
    mondo->avvia_orologio(t);
    mondo->cerca_replay(t);
}

// An exception closes the replay as the exit button does, and the top level returns to the race.
bool replay_gui::aggiorna(gui& pannello)
{
    try {
        return passo(pannello);
    } catch (...) {
        dispositivo_audio.ferma_musica();
        LOG_QUV(1, "attenzione: problema con menu replay", stato);
        return true;
    }
}

bool replay_gui::passo(gui& pannello)
{
    // Runs once, because pausa moves the state on.
    if (stato == stato_nuovo) {
        pannello.carica_layout("replay.gui");
        pannello.imposta_passi_cursore(widget_posizione, passi_cursore);
        pausa();
        pannello.suona_musica_layout();
    }
    int32_t t = mondo->tempo();
    const int32_t primo = tempo_primo(), ultimo = tempo_ultimo();
    const bool in_pausa = stato == stato_pausa;
    pannello.imposta_abilitato(widget_indietro, in_pausa && t > primo);
    pannello.imposta_abilitato(widget_avanti, in_pausa && t < ultimo);
    pannello.imposta_abilitato(widget_pausa, !in_pausa);
    const bool prima_della_fine = t < ultimo;
    for (int w = widget_terzo; w <= widget_doppio; ++w)
        pannello.imposta_abilitato(w, prima_della_fine);
    // Time can overshoot the last frame while playing, so it is brought back before the cursor is
    // computed.
    if (!prima_della_fine && t > ultimo) {
        // The playback stops at the end of the recording.
        t = ultimo;
        cerca(t, true);
        pausa();
    }
    char testo[dimensione_testo_tempo];
    formatta_tempo(testo, t, 0, 2, 2, 2);
    // Skipped when the recording has no length, which would divide by zero. With primo 1000,
    // ultimo 5000 and t 2000 the cursor stands at 0.25.
    if (primo < ultimo)
        pannello.imposta_valore_cursore(widget_posizione, testo,
                                        static_cast<float>(t - primo) / static_cast<float>(ultimo - primo));
    vista->gestisci_tasti_telecamera();
    pannello.gestisci_input();
    switch (pannello.widget_attivato) {
    case widget_esci:
        dispositivo_audio.ferma_musica();
        return true;
    case widget_posizione: {
        const float v = pannello.leggi_valore_cursore(widget_posizione);
        // Inverse of the cursor formula above: 0.25 gives 2000 again.
        cerca(primo + static_cast<int32_t>(v * static_cast<float>(ultimo - primo)), true);
        pausa();
        break;
    }
    case widget_indietro:
        // Near the beginning the step is cut to land on the first frame.
        cerca(t - passo_ms > primo ? t - passo_ms : primo, false);
        pausa();
        break;
    case widget_avanti:
        // No seek: the top level plays the ticks up to the new target.
        mondo->avvia_orologio(t + passo_ms);
        pausa();
        break;
    case widget_pausa:
        mondo->imposta_scala_tempo(0);
        pausa();
        break;
    case widget_terzo:
    case widget_mezzo:
    case widget_normale:
    case widget_doppio: {
        // Indexed by the distance from widget_terzo, so the table must keep the order of the
        // widget numbers.
        static const int32_t scale[4] = {-3, -2, 1, 2};
        mondo->imposta_scala_tempo(scale[pannello.widget_attivato - widget_terzo]);
        stato = stato_riproduzione;
        break;
    }
    default:
        break;
    }
    return false;
}

void replay_gui::disegna(gui& pannello)
{
    if (stato == stato_nuovo)
        return;
    const int32_t t = mondo->tempo();
    vista->disegna(t);
    // Not updated in pause, where it could start again the sounds that pausa stopped.
    if (stato == stato_riproduzione)
        vista->aggiorna_suoni(t);
    pannello.disegna_sfondo();
    pannello.disegna_widget();
}
