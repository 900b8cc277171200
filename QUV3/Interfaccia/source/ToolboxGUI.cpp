// The setup screens.
#include "ToolboxGUI.h"

#include "CircuitoModello.h"
#include "GLcontext.h"
#include "GUI.h"
#include "KQ_Log.h"
#include "SoundDevice.h"
#include "Veicolo3d.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

// The slot whose name is being typed, or -1 when none is. It is static, so it is shared between
// instances and outlives each of them.
int32_t toolbox_gui::slot_in_nome = -1;

namespace {

const char* const errore_toolbox = "attenzione: problema con menu toolbox";
const char* const senza_setup = "< NO SETUP >";

bool e_cursore(gui& pannello, int w)
{
    // Widget numbers are worked out from the car's parts and may pass the end of a layout or fall
    // on another kind of widget, so the range is tested before the widget is looked up.
    return w >= 0 && w <= toolbox_gui::ultimo_widget_legato && pannello.widget(w).tipo == widget_cursore;
}

// The current value 1 / value of a ratio; 0 for a zero ratio (neutral).
float inverso(float v) { return v != 0.0f ? 1.0f / v : 0.0f; }

// One page's binding of a parameter: shown before the input, read back after it.
struct legatura {
    // Both directions run through the same list of calls, so a slider cannot be shown from one
    // parameter and read into another. leggi picks the direction.
    gui& pannello;
    bool leggi;

    void operator()(int w, regolazione_dy& p, const char* formato, const float* attuale = nullptr,
                    float divisore = 1.0f) const
    {
        if (leggi)
            leggi_regolazione_se_cursore(pannello, w, p);
        else
            mostra_regolazione_se_cursore(pannello, w, p, formato, attuale, divisore);
    }
    // The same with a current value.
    void attuale(int w, regolazione_dy& p, const char* formato, float valore, float divisore = 1.0f) const
    {
        (*this)(w, p, formato, &valore, divisore);
    }
};

// Entry i belongs to menu button widget_prima_pagina + i and to bit 1 << i in the page mask and
// the state; the order must stay the same in all three.
const char* const pagine_layout[6] = {
    "setup_ruote.gui", "setup_sospensioni.gui", "setup_ammo.gui",
    "setup_elettronica.gui", "setup_trasmissione.gui", "setup_bilanciamento.gui",
};

}  // namespace

void mostra_cursore_regolazione(gui& pannello, int cursore, const regolazione_dy& p, const char* formato,
                                const float* attuale, float divisore)
{
    // A divisor of 1 means none was given, and the parameter's own scale is used.
    if (divisore == 1.0f)
        divisore = p.scala;
    // No steps or an empty range leaves the slider as it is; going on would divide by zero below.
    if (p.passi <= 0 || p.massimo == p.minimo)
        return;
    pannello.imposta_passi_cursore(cursore, p.passi);
    const double valore = static_cast<double>(p.valore / divisore);
    // The format receives two numbers, the current value and then the setup value. A format with
    // one place shows the first and ignores the second: with scale 1, a current 1.8 and a setup
    // 2.0 print "1.80(2.00)" on the pressure slider.
    const double primo = attuale ? static_cast<double>(*attuale / divisore) : valore;
    char testo[elemento_gui::lunghezza_testo + 1];
    std::snprintf(testo, sizeof testo, formato, primo, valore);
    // The slider works from 0 to 1: 15 in a range of 10 to 30 is 0.25.
    pannello.imposta_valore_cursore(cursore, testo, (p.valore - p.minimo) / (p.massimo - p.minimo));
}

void leggi_cursore_regolazione(gui& pannello, int cursore, regolazione_dy& p)
{
    // The two widgets after a slider are its minus and plus buttons, which is why sliders are
    // numbered in steps of three.
    const int a = pannello.widget_attivato;
    // Without steps a button would move by 1 / 0: only the slider itself writes such a parameter.
    if (p.passi > 0 && (a == cursore + 1 || a == cursore + 2)) {
        // One press moves by one step of the 0 to 1 range: 20 steps give 0.05.
        const float passo = 1.0f / static_cast<float>(p.passi);
        const float v = pannello.leggi_valore_cursore(cursore) + (a == cursore + 2 ? passo : -passo);
        pannello.imposta_valore_cursore(cursore, pannello.widget(cursore).testo_laterale, v);
    }
    // The parameter is rewritten on every reading, moved or not, so the slider must have been set
    // from it before the input.
    p.valore = p.minimo + (p.massimo - p.minimo) * pannello.leggi_valore_cursore(cursore);
}

void mostra_regolazione_se_cursore(gui& pannello, int cursore, const regolazione_dy& p, const char* formato,
                                   const float* attuale, float divisore)
{
    if (e_cursore(pannello, cursore))
        mostra_cursore_regolazione(pannello, cursore, p, formato, attuale, divisore);
}

void leggi_regolazione_se_cursore(gui& pannello, int cursore, regolazione_dy& p)
{
    if (e_cursore(pannello, cursore))
        leggi_cursore_regolazione(pannello, cursore, p);
}

toolbox_gui::toolbox_gui(circuito_modello* c, veicolo_modello* v, uint32_t maschera)
    : oggetto(crea_etichetta("TOLB")), circuito(nullptr), veicolo(nullptr), presentazione(nullptr), pagine(maschera),
      stato(stato_entrata), slot_qualifica(0), slot_gara(1), nomi{}, programma_inizio(0)
{
    // Each object is retained before it is stored, and the destructor releases the same three
    // pointers, of which presentazione may be null.
    trattieni(c);
    circuito = c;
    trattieni(v);
    veicolo = v;
    try {
        presentazione = veicolo->ottieni_veicolo3d();
    } catch (...) {
        // The pages work without their preview.
        presentazione = nullptr;
    }
}

toolbox_gui::~toolbox_gui()
{
    rilascia(circuito);
    rilascia(veicolo);
    rilascia(presentazione);
}

int toolbox_gui::aggiorna(gui& pannello)
{
    // A failure ends the screen as leaving does: the music stops and 1 is returned, where 0 means
    // stay.
    try {
        return passo(pannello);
    } catch (...) {
        dispositivo_audio.ferma_musica();
        LOG_QUV(1, errore_toolbox, stato);
        return 1;
    }
}

int toolbox_gui::passo(gui& pannello)
{
    switch (stato) {
    // Loads the menu and falls through, so the buttons answer in the same call. Returning to this
    // state is how the pages get the menu back.
    case stato_entrata: {
        char cartella[160];
        std::snprintf(cartella, sizeof cartella, "veicoli/%s/gui/", veicolo->nome);
        pannello.carica_layout("setup.gui", cartella);
        pannello.suona_musica_layout();
        pannello.imposta_abilitato(widget_salvacarica, (pagine & pagine_toolbox::salvacarica) != 0);
        for (int i = 0; i < 6; ++i)
            pannello.imposta_abilitato(widget_prima_pagina + i, (pagine & (1u << i)) != 0);
        stato = stato_menu;
    }
        [[fallthrough]];
    case stato_menu: {
        pannello.gestisci_input();
        const int w = pannello.widget_attivato;
        if (w == widget_indietro) {
            dispositivo_audio.ferma_musica();
            // Set before leaving, so the next opening loads the layout again.
            stato = stato_entrata;
            return 1;
        }
        if (w == widget_salvacarica) {
            pannello.carica_layout("setup_salvacarica.gui");
            dispositivo_audio.ferma_musica();
            riempi_pagina_setup(pannello);
            stato = stato_salvacarica;
        } else if (w >= widget_prima_pagina && w < widget_prima_pagina + 6) {
            char cartella[160];
            std::snprintf(cartella, sizeof cartella, "veicoli/%s/gui/", veicolo->nome);
            pannello.carica_layout(pagine_layout[w - widget_prima_pagina], cartella);
            // The state becomes the page's bit: the third button gives 4. disegna recovers the
            // preview number from the same bit.
            stato = 1 << (w - widget_prima_pagina);
        }
        return 0;
    }
    case stato_ruote:
    case stato_sospensioni:
    case stato_ammortizzatori:
    case stato_elettronica:
    case stato_trasmissione:
    case stato_bilanciamento:
        if (pagina(pannello))
            stato = stato_entrata;
        return 0;
    case stato_salvacarica:
        // Leaving this page ends the whole toolbox, while an adjustment page goes back to the
        // menu.
        if (pagina_salvacarica(pannello)) {
            stato = stato_entrata;
            return 1;
        }
        return 0;
    default:
        stato = stato_entrata;
        return 0;
    }
}

// Adjustment pages ----------------------------------------------------------------------------------------

bool toolbox_gui::pagina(gui& pannello)
{
    // Taken once before both passes: selecting another program during the reading must not send
    // the sliders, still showing the old program, into the new one.
    programma_inizio = veicolo->mappature.numero > 0 ? veicolo->mappature.voci[0]->programma : 0;
    auto passa = [&](bool leggi) {
        switch (stato) {
        case stato_ruote: ruote(pannello, leggi); break;
        case stato_sospensioni: sospensioni(pannello, leggi); break;
        case stato_ammortizzatori: ammortizzatori(pannello, leggi); break;
        case stato_elettronica: elettronica(pannello, leggi); break;
        case stato_trasmissione: trasmissione(pannello, leggi); break;
        case stato_bilanciamento: bilanciamento(pannello, leggi); break;
        default: break;
        }
    };
    // The order matters. Showing puts the parameters on the sliders, the input moves them, the
    // reading takes them back; shown after the input, the sliders would lose the user's move.
    passa(false);
    pannello.gestisci_input();
    passa(true);
    // Applied on each pass, whether or not something changed, and before the page can be left.
    veicolo->applica_setup();
    return pannello.widget_attivato == 0;
}

void toolbox_gui::ruote(gui& pannello, bool leggi)
{
    veicolo_modello* v = veicolo;
    const legatura lega{pannello, leggi};
    // -1 in the showing pass matches no button, so last frame's activation is not acted on.
    const int a = leggi ? pannello.widget_attivato : -1;
    // Widgets follow the car's parts: 10 for the first wheel and 20 more for each next one, so the
    // second wheel's camber is 30 and its pressure 36. The step is taken even for a wheel without
    // a suspension, which keeps the later numbers in place.
    int w = 10;
    for (int i = 0; i < v->ruote.numero; ++i, w += 20) {
        ruota_dy* r = v->ruote.voci[i];
        lega.attuale(w + 6, r->pressione_setup, "%1.2f(%1.2f)", r->pressione());
        if (i < v->sospensioni.numero) {
            sospensione_dy* s = v->sospensioni.voci[i];
            lega.attuale(w, s->campanatura, "%1.1f[(%1.1f[)", r->campanatura);
            lega.attuale(w + 3, s->convergenza, "%1.1f[(%1.1f[)", r->convergenza);
            lega(w + 9, s->incidenza, "%1.1f[");
        }
    }
    for (int i = 0; i < v->sterzi.numero; ++i, w += 10) {
        scatola_sterzo_dy* s = v->sterzi.voci[i];
        lega.attuale(w, s->rapporto_base, "%1.2f:1", inverso(s->rapporto_base.valore));
    }
    // One button per compound from w: each shows the state of the last wheel that offers it.
    for (int i = 0; i < v->ruote.numero; ++i) {
        ruota_dy* r = v->ruote.voci[i];
        auto* t = dynamic_cast<ruota_ttm_dy*>(r);
        const int n = t ? t->numero_mescole() : 0;
        // A press sets the compound on every wheel that offers that many; wheels of another kind
        // have n 0 and are passed over.
        for (int c = 0; c < n; ++c) {
            if (!leggi)
                pannello.imposta_selezionato(w + c, r->mescola.valore == c);
            else if (a == w + c)
                r->mescola.valore = c;
        }
    }
}

void toolbox_gui::sospensioni(gui& pannello, bool leggi)
{
    veicolo_modello* v = veicolo;
    const legatura lega{pannello, leggi};
    auto molla = [&](int w, gruppo_molla_ammortizzatore_dy& u) {
        lega(w, u.k_lineare, "%3.0f KG/CM");
        // The divisor 0.001 turns metres into the millimetres shown; the parameter itself stays in
        // metres.
        lega(w + 3, u.corsa, "%3.0f MM", nullptr, 0.001f);
        lega(w + 6, u.precarica, "%3.0f MM", nullptr, 0.001f);
        lega(w + 9, u.tampone, "%3.0f MM", nullptr, 0.001f);
        lega(w + 12, u.k_ausiliaria, "%3.0f KG/CM");
        lega(w + 15, u.corsa_ausiliaria, "%3.0f MM", nullptr, 0.001f);
    };
    // The numbering runs on from one group to the next: with four suspensions and two bars, the
    // bars are at 90 and 93 and the central units start at 96.
    int w = 10;
    for (int j = 0; j < v->sospensioni.numero; ++j, w += 20)
        molla(w, v->sospensioni.voci[j]->unita);
    for (int j = 0; j < v->barre_rollio.numero; ++j, w += 3)
        lega(w, v->barre_rollio.voci[j]->durezza, "%3.0f KG/CM");
    for (int j = 0; j < v->sospensioni_centrali.numero; ++j, w += 20)
        molla(w, v->sospensioni_centrali.voci[j]->unita);
}

void toolbox_gui::ammortizzatori(gui& pannello, bool leggi)
{
    veicolo_modello* v = veicolo;
    const legatura lega{pannello, leggi};
    auto smorzatore = [&](int w, gruppo_molla_ammortizzatore_dy& u) {
        lega(w, u.ammo_hi, "%4.0f NS/M");
        lega(w + 3, u.rimb_hi, "%4.0f NS/M");
        lega(w + 6, u.ammo_lo, "%4.0f NS/M");
        lega(w + 9, u.rimb_lo, "%4.0f NS/M");
        lega(w + 12, u.soglia, "%1.2f M/S");
        lega(w + 15, u.soglia_rimbalzo, "%1.2f M/S");
    };
    int w = 10;
    for (int j = 0; j < v->sospensioni.numero; ++j, w += 20)
        smorzatore(w, v->sospensioni.voci[j]->unita);
    // Central units take 25 numbers here and not 20, since the inerter's slider and buttons follow
    // the six damper sliders.
    for (int j = 0; j < v->sospensioni_centrali.numero; ++j, w += 25) {
        sospensione_centrale_dy* c = v->sospensioni_centrali.voci[j];
        smorzatore(w, c->unita);
        lega(w + 18, c->massa_inerter, "%4.0f KG");
    }
}

void toolbox_gui::elettronica(gui& pannello, bool leggi)
{
    veicolo_modello* v = veicolo;
    const legatura lega{pannello, leggi};
    const int a = leggi ? pannello.widget_attivato : -1;
    auto acceso_spento = [&](int w, bool attivo, auto&& attiva) {
        // Two buttons act as one switch: showing lights exactly one of them, and reading passes
        // true for the first and false for the second.
        if (!leggi) {
            pannello.imposta_selezionato(w + 20, attivo);
            pannello.imposta_selezionato(w + 21, !attivo);
        } else if (a == w + 20 || a == w + 21) {
            attiva(a == w + 20);
        }
    };
    // w runs through all the groups without a reset: one ABS, one ASR and one KERS unit take 10,
    // 40 and 70, and the maps start at 100.
    int w = 10;
    for (int u = 0; u < v->controlli_abs.numero; ++u, w += 30) {
        controllo_abs_dy* c = v->controlli_abs.voci[u];
        acceso_spento(w, c->attivo(), [c](bool si) { c->attiva(si); });
        lega(w, c->sblocco_inizio_ant, "SLIP %1.0f%%", nullptr, 0.01f);
        lega(w + 3, c->sblocco_totale_ant, "SLIP %1.0f%%", nullptr, 0.01f);
        lega(w + 6, c->sblocco_inizio_post, "SLIP %1.0f%%", nullptr, 0.01f);
        lega(w + 9, c->sblocco_totale_post, "SLIP %1.0f%%", nullptr, 0.01f);
    }
    for (int u = 0; u < v->controlli_asr.numero; ++u, w += 30) {
        controllo_asr_dy* c = v->controlli_asr.voci[u];
        acceso_spento(w, c->attivo(), [c](bool si) { c->attiva(si); });
        lega(w, c->inizio_lo, "SLIP %1.0f%%", nullptr, 0.01f);
        lega(w + 3, c->taglio_lo, "SLIP %1.0f%%", nullptr, 0.01f);
        lega(w + 6, c->inizio_hi, "SLIP %1.0f%%", nullptr, 0.01f);
        lega(w + 9, c->taglio_hi, "SLIP %1.0f%%", nullptr, 0.01f);
        lega(w + 12, c->soglia, "%4.0f RAD/S");
    }
    for (int u = 0; u < v->kers.numero; ++u, w += 30) {
        kers_dy* k = v->kers.voci[u];
        lega(w, k->inizio_carica, "%3.0f KPH");
        lega(w + 3, k->taglio_carica, "%3.0f KPH");
        lega(w + 6, k->inizio_potenza, "%3.0f KPH");
        lega(w + 9, k->taglio_potenza, "%3.0f KPH");
        lega(w + 12, k->max_coppia_carica, "%3.1f KGM");
        lega(w + 15, k->max_coppia_potenza, "%3.1f KGM");
    }
    // The program from before the input is brought into the table range, and below it falls back
    // to 0 again for a map with fewer programs.
    int programma = programma_inizio;
    if (programma < 0 || programma >= MAX_PROGRAMMI_DY)
        programma = 0;
    const int32_t primo_programma = v->mappature.numero > 0 ? v->mappature.voci[0]->programma : 0;
    for (int u = 0; u < v->mappature.numero; ++u) {
        controllo_mappatura_dy* m = v->mappature.voci[u];
        for (int j = 0; j < 20; ++j) {
            // The lit button follows the first map's program, while a press changes the map that
            // owns the button.
            if (!leggi)
                pannello.imposta_selezionato(w + j, primo_programma == j);
            else if (a == w + j)
                m->seleziona_programma(j);
        }
        // The gears the map covers, as the file gives them: kept within the tables, whose programs are
        // the map's own.
        const int p = programma < m->programmi() ? programma : 0;
        int n = 0;
        // The upper bound is not included: 1 to 7 gives six gears and 36 widgets. A gear outside
        // the tables is skipped, but n still advances, so the following gears keep their widgets.
        for (int g = m->rapporti.valore; g < m->rapporti.valore2; ++g, ++n) {
            if (g < 0 || g >= MAX_MARCE_DY)
                continue;
            lega(w + 20 + 6 * n, m->mappa_gas[p][g], "GAS: %3.0f%%");
            lega(w + 23 + 6 * n, m->mappa_freno[p][g], "BRAKE: %3.0f%%");
        }
        // The next map starts after the 20 program buttons and six widgets per gear.
        w += 20 + 6 * n;
    }
}

void toolbox_gui::trasmissione(gui& pannello, bool leggi)
{
    veicolo_modello* v = veicolo;
    const legatura lega{pannello, leggi};
    const int a = leggi ? pannello.widget_attivato : -1;
    int w = 10;
    for (int d = 0; d < v->differenziali.numero; ++d, w += 30) {
        differenziale_dy* x = v->differenziali.voci[d];
        // Bit 0 chooses the unit. Without it the value is shown as a percentage of its own
        // maximum: 100 with a maximum of 400 is divided by 4 and reads 25%.
        const bool tbr = (x->tipo_blocco_reazione.valore & 1) != 0;
        regolazione_dy* blocchi[4] = {&x->tiro_lo, &x->tiro_hi, &x->rilascio_lo, &x->rilascio_hi};
        for (int k = 0; k < 4; ++k) {
            if (tbr)
                lega(w + 3 * k, *blocchi[k], "TBR %2.1f:1");
            else
                lega(w + 3 * k, *blocchi[k], "%3.0f%%", nullptr, blocchi[k]->massimo * 0.01f);
        }
        lega(w + 12, x->soglia, "%4.0f RAD/S");
        lega(w + 15, x->ripartizione, "%3.0f%%", nullptr, 0.01f);
        lega(w + 18, x->precarica, "%3.1f KGM");
        lega.attuale(w + 21, x->rapporto_ponte, "%2.2f:1", inverso(x->rapporto_ponte.valore));
    }
    for (int c = 0; c < v->cambi.numero; ++c) {
        scatola_cambio_dy* s = v->cambi.voci[c];
        // The count comes from the car's data and indexes marce below, so it is held between 0 and
        // the size of the table.
        int marce = s->numero_marce.valore;
        if (marce < 0)
            marce = 0;
        if (marce > MAX_MARCE_DY)
            marce = MAX_MARCE_DY;
        for (int j = 0; j < marce; ++j) {
            // The stored ratio is the inverse of the one on screen: with scale 1, 0.4 shows as
            // 2.50:1. In the reading pass a raised gear pushes up those after it, one by one: 0.5,
            // 0.4, 0.45 becomes 0.5, 0.5, 0.5.
            lega.attuale(w + 3 * j, s->marce[j], "%2.2f:1", inverso(s->marce[j].valore));
            // Gears never go below the one before.
            if (leggi && j >= 1 && e_cursore(pannello, w + 3 * j) && e_cursore(pannello, w + 3 * (j - 1)) &&
                s->marce[j].valore < s->marce[j - 1].valore)
                s->marce[j].valore = s->marce[j - 1].valore;
        }
        const int e = w + 3 * marce;
        if (!leggi) {
            // One of the three is lit for any mode: 1 the first, 2 and 3 the second, 0 the third.
            // modi maps a press back in the same order.
            const int modo = s->modo();
            pannello.imposta_selezionato(e, (modo & 3) == 1);
            pannello.imposta_selezionato(e + 1, (modo & 2) != 0);
            pannello.imposta_selezionato(e + 2, (modo & 3) == 0);
        } else if (a >= e && a <= e + 2) {
            static const int modi[3] = {1, 2, 0};
            s->imposta_modo(modi[a - e]);
        }
        // The buttons get ten numbers after the last gear, so where the next gearbox starts
        // depends on this one's gear count.
        w = e + 10;
    }
}

void toolbox_gui::bilanciamento(gui& pannello, bool leggi)
{
    veicolo_modello* v = veicolo;
    const legatura lega{pannello, leggi};
    // A car without a tank has no fuel to show: the page goes on without it.
    if (v->serbatoi.numero > 0)
        lega(16, v->serbatoi.voci[0]->dimensioni, "%3.0f KG");
    // Fuel has its fixed slider at 16, and the counted widgets start at 20 whether or not there is
    // a tank.
    int w = 20;
    for (int i = 0; i < v->pompe_freno.numero; ++i, w += 20) {
        pompa_freno_dy* p = v->pompe_freno.voci[i];
        lega(w, p->ripartizione, "%3.0f %%");
        lega(w + 3, p->frenata_max, "%4.0f KG");
    }
    auto regolazioni = [&](elemento_aerodinamico_dy* e) {
        // A missing table counts as no adjustments. Otherwise each takes ten numbers, fairings
        // first and wings after, through the same w.
        const int n = e->regolazioni ? e->num_regolazioni.valore : 0;
        for (int k = 0; k < n; ++k, w += 10)
            lega(w, e->regolazioni[k], "%3.0f %%");
    };
    for (int i = 0; i < v->carenature.numero; ++i)
        regolazioni(v->carenature.voci[i]);
    for (int i = 0; i < v->alettoni.numero; ++i)
        regolazioni(v->alettoni.voci[i]);
}

// Save/load page ------------------------------------------------------------------------------------------

void toolbox_gui::riempi_pagina_setup(gui& pannello)
{
    // Starting choices, first slot for qualifying and second for the race, set before the stored
    // choice is asked for.
    slot_qualifica = 0;
    slot_gara = 1;
    veicolo->carica_scelta_setup(circuito, slot_qualifica, slot_gara);
    for (int i = 0; i < numero_slot; ++i) {
        try {
            // Slots count from 0 here and from 1 in the vehicle's setup calls.
            veicolo->leggi_nome_setup(circuito, i + 1, nomi[i]);
        } catch (...) {
            // A slot file that is not a setup counts as an empty slot: saving over it stays possible.
            nomi[i][0] = '\0';
        }
        // An empty name is what marks a slot as empty: it shows the placeholder and cannot be
        // loaded or chosen.
        const bool nome = nomi[i][0] != '\0';
        pannello.imposta_testo_input(widget_nome + 2 * i, nomi[i]);
        pannello.imposta_testo(widget_etichetta + 2 * i, nome ? nomi[i] : senza_setup);
        pannello.imposta_abilitato(widget_carica + 2 * i, nome);
        pannello.imposta_abilitato(widget_qualifica + i, nome);
        pannello.imposta_abilitato(widget_gara + i, nome);
        // Cleared for every slot first, because the step below lights the chosen one and does not
        // put out the others.
        pannello.imposta_selezionato(widget_qualifica + i, false);
        pannello.imposta_selezionato(widget_gara + i, false);
    }
    // A choice outside the three slots (a hand-edited file) names no setup.
    auto scelta = [&](int32_t slot, int etichetta, int primo) {
        // The range is tested before the slot is used as an index.
        const bool valido = slot >= 0 && slot < numero_slot && nomi[slot][0] != '\0';
        pannello.imposta_testo(etichetta, valido ? nomi[slot] : senza_setup);
        if (valido)
            pannello.imposta_selezionato(primo + slot, true);
    };
    scelta(slot_qualifica, widget_nome_qualifica, widget_qualifica);
    scelta(slot_gara, widget_nome_gara, widget_gara);
}

bool toolbox_gui::pagina_salvacarica(gui& pannello)
{
    for (int i = 0; i < numero_slot; ++i) {
        // While a name is being typed all save buttons are off and only that slot's field is open,
        // so the text cannot end up in another slot.
        pannello.imposta_abilitato(widget_salva + 2 * i, slot_in_nome < 0);
        pannello.imposta_abilitato(widget_nome + 2 * i, slot_in_nome == i);
    }
    pannello.gestisci_input();
    const int a = pannello.widget_attivato;
    if (pannello.effetto == effetto_richiesta) {
        // Yes empties the name field and selects it for typing; no gives up the save. slot_in_nome
        // was set when the save button opened the request.
        if (a == widget_si) {
            pannello.chiudi_richiesta();
            if (slot_in_nome >= 0 && slot_in_nome < numero_slot) {
                pannello.imposta_testo_input(widget_nome + 2 * slot_in_nome, "");
                pannello.imposta_selezionato(widget_nome + 2 * slot_in_nome, true);
            }
        } else if (a == widget_no) {
            pannello.chiudi_richiesta();
            slot_in_nome = -1;
        }
    } else if (a >= 0) {
        // Activating a widget with no request open ends the naming. This comes before the loop
        // below, where a save button sets the slot again; in the other order that choice would be
        // lost.
        slot_in_nome = -1;
    }
    for (int j = 0; j < numero_slot; ++j) {
        if (a == widget_salva + 2 * j) {
            pannello.carica_richiesta("salvasetup.req");
            slot_in_nome = j;
            pannello.mostra_richiesta();
        } else if (a == widget_nome + 2 * j) {
            // Decided on the field itself: an empty one reads back as "...".
            char nome[elemento_gui::lunghezza_laterale + 1];
            std::snprintf(nome, sizeof nome, "%s", pannello.widget(widget_nome + 2 * j).testo_laterale);
            const size_t n = std::strlen(nome);
            // One trailing '^' is taken off before the name is used.
            if (n > 0 && nome[n - 1] == '^')
                nome[n - 1] = '\0';
            try {
                // An unnamed setup is stored as "NO_NAME", since with an empty name the slot would
                // count as empty and could not be loaded again.
                veicolo->salva_setup(circuito, j + 1, nome[0] != '\0' ? nome : "NO_NAME");
                pannello.carica_richiesta("oksalvataggio.req");
            } catch (...) {
                pannello.carica_richiesta("nosalvataggio.req");
            }
            // Refills the page after success and failure alike, so the names shown come from the
            // stored slots and not from what was typed.
            riempi_pagina_setup(pannello);
            pannello.mostra_richiesta();
        } else if (a == widget_carica + 2 * j) {
            try {
                veicolo->carica_setup(circuito, j + 1);
                pannello.carica_richiesta("okcaricamento.req");
            } catch (...) {
                pannello.carica_richiesta("nocaricamento.req");
            }
            pannello.mostra_richiesta();
        }
    }
    if (a >= widget_qualifica && a < widget_qualifica + numero_slot) {
        slot_qualifica = a - widget_qualifica;
        try {
            // Both choices are written together. A failed write is not reported: the refill asks
            // for the stored choice again, so the page does not depend on the press.
            veicolo->salva_scelta_setup(circuito, slot_qualifica, slot_gara);
        } catch (...) {
        }
        riempi_pagina_setup(pannello);
    } else if (a >= widget_gara && a < widget_gara + numero_slot) {
        slot_gara = a - widget_gara;
        try {
            veicolo->salva_scelta_setup(circuito, slot_qualifica, slot_gara);
        } catch (...) {
        }
        riempi_pagina_setup(pannello);
    }
    return a == widget_indietro;
}

// Drawing -------------------------------------------------------------------------------------------------

void toolbox_gui::disegna(gui& pannello)
{
    // The layout is loaded in aggiorna, so in this state there is nothing to draw yet; that
    // includes the frame in which a page is left.
    if (stato == stato_entrata)
        return;
    pannello.disegna_sfondo();
    // The view stays 0 when the state is none of the six page bits, and then there is no preview.
    int vista = 0;
    for (int k = 0; k < 6; ++k)
        if (stato == (1 << k))
            vista = k + 1;
    if (vista > 0 && presentazione) {
        glEnable(GL_DEPTH_TEST);
        // The depth left by earlier drawing would hide parts of the car. The preview goes over the
        // background and under the widgets.
        glClear(GL_DEPTH_BUFFER_BIT);
        presentazione->disegna_anteprima(vista);
        glDisable(GL_DEPTH_TEST);
        // Both matrices go back to identity after the preview, so that its camera does not carry
        // over to the widgets.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    pannello.disegna_widget();
}
