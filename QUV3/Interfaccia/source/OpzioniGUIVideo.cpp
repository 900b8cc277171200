// The options screen's video page and its calibration page of the axis controls with force feedback.
#include "OpzioniGUI.h"

#include "GLcontext.h"
#include "GUI.h"
#include "InputDevice.h"
#include "Kr8_CapacitaGL.h"
#include "MondoQUV3d.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

using namespace passi_opzioni;

namespace {

// Display flags (SCREENMODES' last value) and render passes (the Kr8: section's first value).
constexpr int32_t video_shader = 0x1;
constexpr int32_t video_vbo = 0x2;
constexpr int32_t video_fbo = 0x4;
constexpr int32_t video_compressione = 0x10;
constexpr int32_t video_stereo_gl = 0x100;
constexpr int32_t video_stereo_affiancato = 0x200;
constexpr int32_t passata_riflessi = 0x1;
constexpr int32_t passata_ombre = 0x8;

// Calibration bounds that any movement widens; the input device reads them as its empty range.
constexpr int32_t minimo_calibrazione = 0x7F000000;
// The pair is deliberately inverted: the minimum starts at 2130706432 and the maximum at
// -2147483648, so the first reading lies below the one and above the other and replaces both.
constexpr int32_t massimo_calibrazione = static_cast<int32_t>(0x80000000u);
// Degrees in one radian, rounded. The steering slider is both written and read with this same
// constant, so a position survives the round trip.
constexpr float gradi_per_radiante = 57.3f;

// Blinks with a period of 512 ms: the question mark for the first 256, nothing for the rest. At
// 600 ms the remainder is 88 and it shows, at 800 ms it is 288 and it does not.
const char* lampeggio() { return contesto_gl.tempo_ms() % 512 >= 256 ? "" : "?"; }

void testo(gui& g, int w, const char* t) { g.imposta_testo(w, t); }

}  // namespace

// Video ------------------------------------------------------------------------------------------------

bool opzioni_gui::video(gui& g)
{
    // Each call runs in three steps: the settings are written into the widgets, the input is
    // handled, then the activated widget changes the settings. A change therefore appears on the
    // widgets at the next call.
    const int W = contesto_gl.larghezza_schermo(), H = contesto_gl.altezza_schermo();
    const int massimo_texture = dimensione_max_texture();
    char t[96];
    const int indice = opz.indice_modo();
    std::snprintf(t, sizeof t, "%dX%d", opz.larghezze_modo[indice], opz.altezze_modo[indice]);
    testo(g, 13, t);
    // The cases for 12 and 14 step modo_corrente without testing it, so they rely on these two
    // lines to keep it between 0 and numero_modi - 1. The arrows of the other values work in the
    // same way.
    g.imposta_abilitato(12, opz.modo_corrente > 0);
    g.imposta_abilitato(14, opz.modo_corrente < opz.numero_modi - 1);
    std::snprintf(t, sizeof t, "%dBIT", opz.bit_colore);
    testo(g, 17, t);
    g.imposta_abilitato(16, opz.bit_colore > 16);
    g.imposta_abilitato(18, opz.bit_colore < 32);
    std::snprintf(t, sizeof t, "%dBIT", opz.bit_profondita);
    testo(g, 21, t);
    g.imposta_abilitato(20, opz.bit_profondita > 16);
    g.imposta_abilitato(22, opz.bit_profondita < 32);

    // The count from before the input, with 0 for off; cases 82 and 84 start from this copy.
    const int ms = opz.campioni_multisample;
    const bool con_effetto = opz.effetto_postprocessing != 0;
    if (ms == 0)
        std::snprintf(t, sizeof t, "OFF");
    else
        std::snprintf(t, sizeof t, "%dX", ms);
    testo(g, 83, t);
    // Multisampling and a post-processing effect exclude each other: a chosen effect locks these
    // arrows, and any sample count other than 0 locks the effect's arrows 36 and 38.
    g.imposta_abilitato(82, ms >= 1 && !con_effetto);
    g.imposta_abilitato(84, ms <= 15 && !con_effetto);

    // A limit of 0 or less means no limit, and the label then shows the size that the driver
    // reports.
    const bool senza_limite = opz.limite_texture <= 0;
    if (senza_limite)
        std::snprintf(t, sizeof t, "MAX (NOW: %d)", massimo_texture);
    else
        std::snprintf(t, sizeof t, "%dX%d", opz.limite_texture, opz.limite_texture);
    testo(g, 62, t);
    // Having no limit is the top of the scale, so down is open from there and up is closed. At 256
    // down closes.
    g.imposta_abilitato(61, senza_limite || opz.limite_texture > 256);
    g.imposta_abilitato(63, !senza_limite);

    std::snprintf(t, sizeof t, "%1.0f", static_cast<double>(opz.anisotropia));
    testo(g, 25, t);
    // The bounds sit just inside 1 and 32 so that a float slightly off either end still closes its
    // arrow.
    g.imposta_abilitato(24, opz.anisotropia > 1.1f);
    g.imposta_abilitato(26, opz.anisotropia < 31.9f);

    const bool fbo = (opz.flag_video & video_fbo) != 0;
    g.imposta_selezionato(32, !fbo);
    g.imposta_selezionato(33, fbo);
    if (opz.effetto_postprocessing == 0) {
        std::snprintf(t, sizeof t, "(NO EFFECT)");
    } else {
        char nome[64];
        nome_postprocessing(nome);
        std::snprintf(t, sizeof t, "%d: %s", opz.effetto_postprocessing, nome);
    }
    testo(g, 37, t);
    g.imposta_abilitato(36, fbo && ms == 0 && opz.effetto_postprocessing >= 1);
    g.imposta_abilitato(38, fbo && ms == 0);
    g.imposta_abilitato(37, fbo);

    std::snprintf(t, sizeof t, "%s: %1.2f", nome_dettaglio(opz.fattore_lod), static_cast<double>(opz.fattore_lod));
    testo(g, 43, t);
    // A smaller factor means finer detail, so the arrow on the low side, 42, calls
    // dettaglio_piu_fine and 44 the coarser one.
    g.imposta_abilitato(42, opz.fattore_lod > 0.35f);
    g.imposta_abilitato(44, opz.fattore_lod < 1.9f);

    g.imposta_selezionato(46, true);
    g.imposta_abilitato(47, false);
    const bool shader = (opz.flag_video & video_shader) != 0;
    g.imposta_selezionato(50, !shader);
    g.imposta_selezionato(51, shader);
    // Widget 50 only shows the state: shaders can be turned on from this page with 51, but no case
    // turns them off.
    g.imposta_abilitato(50, false);

    const bool riflessi = (opz.passate_render & passata_riflessi) != 0;
    g.imposta_selezionato(54, !riflessi);
    // Qualities 0 to 2 map to widgets 55 to 57. With the pass off none of them is lit, whatever
    // quality is stored, and 54 is lit instead.
    for (int i = 0; i < 3; ++i)
        g.imposta_selezionato(55 + i, riflessi && opz.qualita_riflessi == i);
    const bool ombre = (opz.passate_render & passata_ombre) != 0;
    g.imposta_selezionato(65, !ombre);
    for (int i = 0; i < 3; ++i) {
        g.imposta_selezionato(66 + i, ombre && opz.qualita_ombre == i);
        // The shadow qualities need shaders, while 65, which turns shadows off, is left as it is.
        g.imposta_abilitato(66 + i, shader);
    }
    const int32_t stereo = opz.flag_video & (video_stereo_gl | video_stereo_affiancato);
    g.imposta_selezionato(71, stereo == 0);
    g.imposta_selezionato(72, (stereo & video_stereo_gl) != 0);
    g.imposta_selezionato(73, (stereo & video_stereo_affiancato) != 0);
    const bool compressione = (opz.flag_video & video_compressione) != 0;
    g.imposta_selezionato(75, !compressione);
    g.imposta_selezionato(76, compressione);

    g.gestisci_input();
    const int w = g.widget_attivato;
    // Taken before the switch because cases 71 and 73 clear the bit and then still need to know
    // whether GL stereo was on.
    const bool stereo_gl = (opz.flag_video & video_stereo_gl) != 0;
    switch (w) {
    // The cases that raise ricostruisci only store the new value and leave the rebuilding to
    // whoever reads the flag.
    case 12: --opz.modo_corrente; ricostruisci = true; break;
    case 14: ++opz.modo_corrente; ricostruisci = true; break;
    case 16: opz.bit_colore = bit_giu(opz.bit_colore); ricostruisci = true; break;
    case 18: opz.bit_colore = bit_su(opz.bit_colore); ricostruisci = true; break;
    case 20: opz.bit_profondita = bit_giu(opz.bit_profondita); ricostruisci = true; break;
    case 22: opz.bit_profondita = bit_su(opz.bit_profondita); ricostruisci = true; break;
    case 82: opz.campioni_multisample = multisample_giu(ms); ricostruisci = true; break;
    case 84: opz.campioni_multisample = multisample_su(ms); ricostruisci = true; break;
    case 61: opz.limite_texture = limite_texture_giu(opz.limite_texture, massimo_texture); ricostruisci = true; break;
    case 63: opz.limite_texture = limite_texture_su(opz.limite_texture, massimo_texture); ricostruisci = true; break;
    case 24: opz.anisotropia = anisotropia_giu(opz.anisotropia); ricostruisci = true; break;
    case 26: opz.anisotropia = anisotropia_su(opz.anisotropia); ricostruisci = true; break;
    case 32:
        // The effect and the shadow buffers are shut down, but the effect's number is not reset
        // here, so case 33 can load the same one again.
        opz.flag_video &= ~video_fbo;
        imposta_postprocessing(0, 0, 0);
        imposta_fbo_ombre(false, 0, 0);
        break;
    case 33:
        opz.flag_video |= video_fbo;
        opz.applica();   // clears the bit again where frame buffers are not supported
        // The bit is read again after applica, and buffers of the screen's size are made only if
        // it survived.
        if (opz.flag_video & video_fbo) {
            imposta_fbo_ombre(true, W, H);
            imposta_postprocessing(opz.effetto_postprocessing, W, H);
        }
        break;
    case 36:
        if (opz.effetto_postprocessing > 0) {
            // Going from 1 to 0 asks the loader for no effect.
            --opz.effetto_postprocessing;
            imposta_postprocessing(opz.effetto_postprocessing, W, H);
        }
        break;
    case 38: {
        // The loader answers the number of effects + 1: an index past the last loads nothing.
        const int n = imposta_postprocessing(opz.effetto_postprocessing + 1, W, H);
        // With 5 effects the answer is 6: from 4 the test 5 < 6 moves on to 5, while from 5 the
        // test 6 < 6 fails and the number stays.
        if (opz.effetto_postprocessing + 1 < n)
            ++opz.effetto_postprocessing;
        break;
    }
    case 42: opz.fattore_lod = dettaglio_piu_fine(opz.fattore_lod); break;
    case 44: opz.fattore_lod = dettaglio_piu_grossolano(opz.fattore_lod); break;
    case 51:
        opz.flag_video |= video_shader;
        opz.applica();
        // As with the frame buffers, applica may take the bit back, and then there is nothing to
        // rebuild.
        if (opz.flag_video & video_shader)
            ricostruisci = true;
        break;
    case 54: opz.passate_render &= ~passata_riflessi; break;
    case 55:
    case 56:
    case 57:
        opz.passate_render |= passata_riflessi;
        // The offset from the first quality widget is the quality itself, so 57 gives 2. Choosing
        // a quality also turns the pass on.
        opz.qualita_riflessi = w - 55;
        break;
    case 65: opz.passate_render &= ~passata_ombre; break;
    case 66:
    case 67:
    case 68:
        opz.passate_render |= passata_ombre;
        opz.qualita_ombre = w - 66;
        break;
    case 71:
        opz.flag_video &= ~(video_stereo_gl | video_stereo_affiancato);
        // Only leaving GL stereo calls for a rebuild; going from side by side to mono does not.
        // The OR keeps a request that was already pending.
        ricostruisci = ricostruisci || stereo_gl;
        break;
    case 72:
        // The two stereo bits exclude each other, so setting one clears the other in the same
        // step.
        opz.flag_video = (opz.flag_video & ~video_stereo_affiancato) | video_stereo_gl;
        ricostruisci = true;
        break;
    case 73:
        opz.flag_video = (opz.flag_video & ~video_stereo_gl) | video_stereo_affiancato;
        ricostruisci = ricostruisci || stereo_gl;
        break;
    case 75: opz.flag_video &= ~video_compressione; ricostruisci = true; break;
    case 76: opz.flag_video |= video_compressione; ricostruisci = true; break;
    default: break;
    }
    // Widget 0 closes the page; every other value, handled or not, keeps it open.
    return w == 0;
}

// Calibration ------------------------------------------------------------------------------------------

bool opzioni_gui::calibrazione(gui& g)
{
    // The page has four rows and uses the first four entries of comandi, so the count is clamped:
    // -1 gives 0 and 6 gives 4.
    const int n = opz.numero_assi < 0 ? 0 : (opz.numero_assi > 4 ? 4 : opz.numero_assi);
    char t[96];
    // The rows lie 10 widgets apart. For j = 2 the assign button is 33, the axis number 34, the
    // arrows 35 and 36, the slider 37 and the inversion 38.
    for (int j = 0; j < 4; ++j) {
        const bool attivo = j < n;
        const int asse = opz.comandi[j].asse.asse;
        g.imposta_passi_cursore(17 + 10 * j, 1000);
        g.imposta_abilitato(13 + 10 * j, attivo);
        g.imposta_abilitato(17 + 10 * j, attivo);
        g.imposta_abilitato(18 + 10 * j, attivo);
        // These limits hold the axis number between 0 and 31, as the arrow code further down adds
        // or subtracts 1 without a test.
        g.imposta_abilitato(15 + 10 * j, attivo && asse > 0);
        g.imposta_abilitato(16 + 10 * j, attivo && asse < 31);
    }

    const bool forza = dispositivo_input.forza_presente();
    // There is no separate switch for the force: a gain of practically zero is what off means.
    // Without a device neither 90 nor 92 is selected.
    const bool acceso = forza && opz.guadagno_forza > 0.001f;
    g.imposta_abilitato(90, forza);
    g.imposta_abilitato(92, forza);
    g.imposta_selezionato(90, acceso);
    g.imposta_selezionato(92, forza && !acceso);
    for (int w : {91, 93, 94, 95, 100})
        g.imposta_passi_cursore(w, 20);
    g.imposta_passi_cursore(101, 15);
    if (acceso)
        std::snprintf(t, sizeof t, "%3.0f%%", static_cast<double>(100.0f * opz.guadagno_forza));
    else
        std::snprintf(t, sizeof t, "OFF");
    // The slider's 0 to 1 covers gains from 0 to 2, so a gain of 1 sits in the middle. Reading it
    // back doubles the value.
    g.imposta_valore_cursore(91, t, opz.guadagno_forza / 2.0f);
    std::snprintf(t, sizeof t, "%3.0fMSEC", static_cast<double>(millisecondi_filtro(opz.filtro_forza)));
    g.imposta_valore_cursore(93, t, cursore_filtro(opz.filtro_forza));
    std::snprintf(t, sizeof t, "%dMSEC", opz.ritardo_forza);
    g.imposta_valore_cursore(94, t, static_cast<float>(opz.ritardo_forza) / 40.0f);
    std::snprintf(t, sizeof t, "%3.0f%%", static_cast<double>(100.0f * opz.forma_forza));
    g.imposta_valore_cursore(95, t, opz.forma_forza);
    for (int w : {91, 93, 94, 95})
        g.imposta_abilitato(w, acceso);

    // The controls are read before the settings are fetched back, so that the ranges shown include
    // what this reading may have widened.
    dispositivo_input.leggi_controlli(n, valori_controlli, opz.noautocalibrationhack != 0);
    for (int j = 0; j < n; ++j) {
        impostazione_asse& a = opz.comandi[j].asse;
        dispositivo_input.leggi_impostazione_controllo(j, a.minimo, a.massimo, a.fattore, a.invertito, a.asse);
        const float valore = valori_controlli[j];
        if (j == 0) {
            // Steering runs from -1 to 1 and is shown as an angle: 0.5 with an angolo_sterzo of
            // 2.6178012 gives 75. The slider needs 0 to 1, so 0.5 lands at 0.75.
            std::snprintf(t, sizeof t, "%1.0f[  (%d/%d)",
                          static_cast<double>(valore * opz.angolo_sterzo * gradi_per_radiante), a.minimo, a.massimo);
            g.imposta_valore_cursore(17, t, (1.0f + valore) / 2.0f);
        } else {
            std::snprintf(t, sizeof t, "%1.0f%%  (%d/%d)", static_cast<double>(100.0f * valore), a.minimo, a.massimo);
            // The other controls are used as 0 to 1 directly, without the shift that steering
            // needs.
            g.imposta_valore_cursore(17 + 10 * j, t, valore);
        }
    }
    for (int j = 0; j < 4; ++j) {
        if (asse_in_assegnazione == j)
            std::snprintf(t, sizeof t, "%s", lampeggio());
        else
            std::snprintf(t, sizeof t, "%d", opz.comandi[j].asse.asse);
        testo(g, 14 + 10 * j, t);
    }

    std::snprintf(t, sizeof t, "%dMSEC", opz.anticipo_sterzo);
    g.imposta_valore_cursore(100, t, static_cast<float>(opz.anticipo_sterzo) / 100.0f);
    // A stored angle of 1 is a marker rather than an angle in radians. It cannot be confused with
    // a slider value, since the slider never gives less than 150 / 57.3, about 2.62.
    const bool angolo_proprio = opz.angolo_sterzo < 1.1f;
    g.imposta_abilitato(101, !angolo_proprio);
    if (!angolo_proprio) {
        // The stored angle is the lock to one side, so the text doubles it: 150 degrees stored
        // shows as 300.
        std::snprintf(t, sizeof t, "%1.0f[", static_cast<double>(opz.angolo_sterzo * 2.0f * gradi_per_radiante));
        g.imposta_valore_cursore(101, t, (gradi_per_radiante * opz.angolo_sterzo - 150.0f) / 450.0f);
    }
    // The texts of 102, 39 and 49 name what a press will do, not the present state.
    testo(g, 102, angolo_proprio ? "USE_MAX_ANGLE" : "USE_FULL_STEERING");
    testo(g, 39, n > 2 ? "DISABLE_SEPARATE_THROTTLE/BRAKE" : "ENABLE_SEPARATE_THROTTLE/BRAKE");
    testo(g, 49, n > 3 ? "DISABLE_CLUTCH_PEDAL" : "ENABLE_CLUTCH_PEDAL");

    g.gestisci_input();
    const int w = g.widget_attivato;
    // Every change to an axis has to go through here: the next call fetches the settings back from
    // the device, and a change made only in opz would be overwritten.
    auto applica_asse = [&](int j) {
        const impostazione_asse& a = opz.comandi[j].asse;
        dispositivo_input.imposta_controllo(j, a.minimo, a.massimo, a.invertito, a.asse, a.fattore);
    };
    // Another axis has another range, so calibration starts again from the empty one. Inversion
    // and factor are kept.
    auto nuovo_asse = [&](int j, int asse) {
        impostazione_asse& a = opz.comandi[j].asse;
        a.asse = asse;
        a.minimo = minimo_calibrazione;
        a.massimo = massimo_calibrazione;
        applica_asse(j);
    };
    for (int j = 0; j < n; ++j) {
        impostazione_asse& a = opz.comandi[j].asse;
        if (w == 13 + 10 * j) {
            // The raw positions at the moment of the press are the reference, so an axis that
            // rests away from zero is not taken for a movement.
            for (int k = 0; k < numero_assi_grezzi; ++k)
                assi_ricordati[k] = dispositivo_input.leggi_asse(k);
            asse_in_assegnazione = j;
        } else if (w == 15 + 10 * j || w == 16 + 10 * j) {
            asse_in_assegnazione = -1;
            // Stepping by hand also ends a pending assignment, which could otherwise replace the
            // number just chosen.
            nuovo_asse(j, a.asse + (w == 15 + 10 * j ? -1 : 1));
        } else if (w == 18 + 10 * j) {
            a.invertito = a.invertito ? 0 : 1;
            applica_asse(j);
        }
    }
    // The call in which the button is pressed is skipped, as the reference has only just been
    // taken.
    if (asse_in_assegnazione >= 0 && asse_in_assegnazione < n && w != 13 + 10 * asse_in_assegnazione) {
        // The first axis, in index order, that moves more than 20 raw units from its reference
        // wins; a smaller drift is ignored.
        for (int k = 0; k < numero_assi_grezzi; ++k)
            if (std::abs(dispositivo_input.leggi_asse(k) - assi_ricordati[k]) > 20) {
                nuovo_asse(asse_in_assegnazione, k);
                asse_in_assegnazione = -1;
                break;
            }
    }
    if (w == 39) {
        // Axes are dropped from the end, so going from 4 to 2 takes the clutch away too. The
        // pending assignment is cancelled because its row may be gone.
        opz.numero_assi = n > 2 ? 2 : 3;
        asse_in_assegnazione = -1;
    } else if (w == 49) {
        // From 2 axes this goes straight to 4, since the clutch is the last one and needs the
        // third before it.
        opz.numero_assi = n > 3 ? 3 : 4;
        asse_in_assegnazione = -1;
    }
    if (w == 90)
        opz.guadagno_forza = 1.0f;
    else if (w == 92)
        opz.guadagno_forza = 0.0f;
    else if (w == 91)
        opz.guadagno_forza = 2.0f * g.leggi_valore_cursore(91);
    if (w == 93) {
        const float v = g.leggi_valore_cursore(93);
        // Maps the slider to a filter of 0 up to about 0.99, never 1: 0 gives 0, 0.01 gives 0.5
        // and 1 gives 0.990.
        opz.filtro_forza = v / (v + 0.01f);
    } else if (w == 94) {
        // The cast drops the fraction, so a slider at 0.52 gives 20.8 and stores 20 ms.
        opz.ritardo_forza = static_cast<int32_t>(40.0f * g.leggi_valore_cursore(94));
    } else if (w == 95) {
        opz.forma_forza = g.leggi_valore_cursore(95);
    } else if (w == 100) {
        opz.anticipo_sterzo = static_cast<int32_t>(100.0f * g.leggi_valore_cursore(100));
    } else if (w == 101 && opz.angolo_sterzo > 1.0f) {
        // Half way gives 375 degrees to one side, stored as about 6.54 radians. The marker value 1
        // is excluded by the condition above.
        opz.angolo_sterzo = (450.0f * g.leggi_valore_cursore(101) + 150.0f) / gradi_per_radiante;
    } else if (w == 102) {
        // Switches between the marker and the slider's lowest position, 150 degrees; an angle set
        // before is not remembered.
        opz.angolo_sterzo = opz.angolo_sterzo > 1.0f ? 1.0f : 2.6178012f;
    }
    // Leaving the page drops a pending assignment, so it does not wake up at the next visit.
    if (w == 0)
        asse_in_assegnazione = -1;
    return w == 0;
}
