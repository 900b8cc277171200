// The vehicle presentation's point of view and voice: camera set-up with its acoustics, the circuit's
// surface sounds bound to the car, and the once-a-frame sound update from the vehicle's dynamics.
#include "Veicolo3d.h"

#include "AerodinamicaDYX.h"
#include "CircuitoModello.h"
#include "GLcontext.h"
#include "Kr8_Materiale.h"
#include "Kr8_Matrici.h"
#include "MeccanicaDYX.h"
#include "MeccanicaRuotaDYX.h"
#include "MeccanicaSterzoDYX.h"
#include "MeccanicaTrasmissioneDYX.h"
#include "MondoQUV3d.h"
#include "QUV3base.h"
#include "Rombex.h"
#include "SoundDevice.h"
#include "VeicoloModello.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float gradi = 57.3f;
// Rotation speeds divided by this give revolutions per minute: 2.0933335 reads as 10000.
constexpr float giri_per_minuto = 0.00020933335f;

float limita(float x, float a, float b)
{
    return x < a ? a : x > b ? b : x;
}

}  // namespace

// Cameras -------------------------------------------------------------------------------------------

int32_t indice_telecamera(int32_t k, int32_t numero)
{
    // Past the end, cameras wrap among those from 3 on, so stepping forward does not return to the
    // trackside view (0) or the two aboard views (1 and 2). With 6 cameras, 6 gives 3 and 7 gives
    // 4. With fewer than 4 the whole list wraps, and an empty one gives -1.
    if (numero <= 0)
        return -1;
    if (k < 0)
        k = 0;
    if (k < numero)
        return k;
    return numero < 4 ? k % numero : 3 + k % (numero - 3);
}

void matrice_rotazione(float out[16], float angolo, float x, float y, float z)
{
    matrice4 m;
    costruisci_identita(m);
    ruota_matrice(m, angolo, x, y, z);
    std::copy(m.m, m.m + 16, out);
}

// The inverse of a rigid transform (rotation and translation), column-major.
void inverti_rigida(const float m[16], float out[16])
{
    // The inverse of a rotation is its transpose, and the translation is then turned back and
    // negated. A frame with scaling would come out wrong, and out must not be the same array as m,
    // which is still read after out is written.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[c * 4 + r] = m[r * 4 + c];
    for (int r = 0; r < 3; ++r)
        out[12 + r] = -(out[r] * m[12] + out[4 + r] * m[13] + out[8 + r] * m[14]);
    out[3] = out[7] = out[11] = 0.0f;
    out[15] = 1.0f;
}

void veicolo3d::applica_acustica(const telecamera_veicolo& t, bool bagnato)
{
    sound_device& s = dispositivo_audio;
    // Each camera carries two reference speeds for the sound device, dry first and wet second.
    s.velocita_riferimento = bagnato ? t.scala_ambiente[1] : t.scala_ambiente[0];
    // A camera without a positive distance leaves the device's previous value in force.
    if (t.distanza_riferimento > 0.0f)
        s.distanza_riferimento = t.distanza_riferimento;
    s.imposta_filtro(t.livello_filtro, t.livello_secco, t.taglio);
    for (int k = 0; k < 3; ++k)
        s.imposta_eco(k, t.guadagni_eco[k], t.retroazione_eco[k] != 0, t.ritardi_eco[k]);
}

void veicolo3d::trasformazione_telecamera(int32_t k, float occhio, float vicino, float semialtezza, float out[16])
{
    veicolo_modello* v = modello_veicolo;
    const telecamera_veicolo& t = telecamere[k];
    // The result is the camera's frame in the world, not a view matrix; imposta_telecamera inverts
    // it. Camera angles are in degrees, matrix rotations in radians.
    float p[3] = {t.posizione[0], t.posizione[1], t.posizione[2]};
    float imbardata = t.angoli[1];
    if (t.modo == telecamera_oscillante) {
        const float* vel = v->cinematica->vel_lineare_ass;
        float c = 0.0f;
        // Below a speed of about 0.00124 the direction of travel is too uncertain to follow, so
        // the swing stays 0. Otherwise the view turns towards the direction of motion: velocity
        // (0.01, 0, -0.05) gives about 11.3 degrees, then held within plus or minus guadagno.
        if (vel[0] * vel[0] + vel[1] * vel[1] + vel[2] * vel[2] > 1.5432099e-6f)
            c = -gradi * std::atan2(-vel[0], -vel[2]);
        c = limita(c, -std::fabs(t.guadagno), std::fabs(t.guadagno));
        // An outside camera also moves round the car by the same angle, which keeps the car in its
        // view; an aboard camera turns on the spot.
        if (!a_bordo) {
            const float r = c / gradi, x = p[0], z = p[2];
            p[0] = x * std::cos(r) - z * std::sin(r);
            p[2] = x * std::sin(r) + z * std::cos(r);
        }
        imbardata += c;
    } else if (t.modo == telecamera_sterzo) {
        // Here guadagno is the number of degrees the view turns per unit of steering.
        imbardata += t.guadagno * (v->sterzi.numero > 0 ? v->sterzi.elemento(0)->sterzo : 0.0f);
    }
    // Sideways shift of the eye for stereo: its sign follows occhio, and occhio 0 gives none. Zero
    // viewer distance or half height switches it off, since both are divisors.
    const float spostamento = semialtezza != 0.0f && opzioni_correnti.distanza_osservatore != 0.0f
                                  ? 0.035f * occhio * opzioni_correnti.separazione_stereo *
                                        (opzioni_correnti.larghezza_schermo_m / 2 * vicino) /
                                        (opzioni_correnti.distanza_osservatore * semialtezza)
                                  : 0.0f;
    // The steps build on each other from the car's frame: position in the car, roll, yaw, pitch,
    // and last the eye shift, which thus runs along the camera's own horizontal axis.
    matrice4 m;
    std::copy(&v->cinematica->matrice_mondo[0][0], &v->cinematica->matrice_mondo[0][0] + 16, m.m);
    trasla_matrice(m, p[0], p[1], p[2]);
    ruota_matrice(m, t.angoli[2] / gradi, 0, 0, 1);
    ruota_matrice(m, -imbardata / gradi, 0, 1, 0);
    ruota_matrice(m, -t.angoli[0] / gradi, 1, 0, 0);
    trasla_matrice(m, spostamento, 0, 0);
    std::copy(m.m, m.m + 16, out);
    // Kept for imposta_telecamera, which needs the final yaw, swing or steering included, to
    // orient the listener.
    ultima_imbardata = imbardata;
}

void veicolo3d::imposta_telecamera(mondoQUV3d* vista, circuito3d* circuito, int32_t indice, int32_t tempo)
{
    const int32_t k = indice_telecamera(indice, conteggio_telecamere);
    if (k < 0)
        return;
    veicolo_modello* v = modello_veicolo;
    mondo3d* mondo = vista;
    const telecamera_veicolo& t = telecamere[k];
    const float altezza_vp = static_cast<float>(contesto_gl.viewport[3]);
    // A viewport of zero height falls back to a square aspect.
    const float a = altezza_vp > 0.0f ? contesto_gl.viewport[2] * contesto_gl.fattore_aspetto / altezza_vp : 1.0f;
    const float occhio = opzioni_correnti.occhio;
    const float separazione = opzioni_correnti.separazione_stereo;
    const float h = t.semialtezza;
    const float* pos = v->cinematica->matrice_mondo[3];
    const bool bagnato = circuito != nullptr && circuito->modello != nullptr && circuito->modello->pista_bagnata != 0;
    sound_device& s = dispositivo_audio;

    // Camera 0 stands beside the track and looks at the car. This branch sets everything itself
    // and returns.
    if (k == 0) {
        a_bordo = false;
        // Without a circuit the camera stays at this fixed point; otherwise the circuit picks it
        // from the car's distance along the track.
        float punto[3] = {0, 4, 0};
        if (circuito != nullptr)
            circuito->punto_telecamera(punto, v->tracciamento.distanza_pista);
        const float d[3] = {punto[0] - pos[0], punto[1] - pos[1], punto[2] - pos[2]};
        const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // The near plane moves out with distance while its half height stays the same, which
        // narrows the view like a zoom. With guadagno 0.02, vicino 0.5 and h 0.25, the view spans
        // a half height of 10 at distance 100 and about 11.1 at 200, so the car keeps nearly the
        // same size.
        const float n = dist * t.guadagno + t.vicino;
        const float sh = occhio * separazione * n / 500.0f;
        mondo->imposta_modo_matrice(GL_PROJECTION);
        mondo->carica_identita();
        mondo->moltiplica_frustum(-sh - a * h, a * h - sh, -h, h, n, t.lontano);
        mondo->imposta_modo_matrice(GL_MODELVIEW);
        mondo->imposta_offset_ombre(opzioni_correnti.shadowoffsetshack[2]);
        mondo->imposta_offset_ombre_z(opzioni_correnti.shadowoffsetshack[3]);
        mondo->imposta_limite_ombre(t.limite_ombre * n);
        mondo->imposta_intervallo_ombre(0.0f, std::min(n * t.intervallo_ombre, 1000.0f));
        materiale3d::parametro_camera = t.parametro_materiali;
        // The view matrix is built directly as an inverse: eye shift, pitch, yaw, then the move by
        // minus the camera point. d runs from the car to the camera, so turning it onto +z puts
        // the car ahead along -z.
        mondo->carica_identita();
        mondo->trasla(-occhio * separazione * (n + 0.1f) / 500.0f, 0, 0);
        mondo->ruota(std::atan2(d[1], dist), 1, 0, 0);
        mondo->ruota(-std::atan2(d[0], d[2]), 0, 1, 0);
        mondo->trasla(-punto[0], -punto[1], -punto[2]);
        std::copy(punto, punto + 3, s.posizione_ascoltatore);
        // This listener stands still, so the car's speed alone counts in the sound.
        std::fill(s.velocita_ascoltatore, s.velocita_ascoltatore + 3, 0.0f);
        s.direzione_ascoltatore = std::atan2(d[0], d[2]);
        std::copy(punto, punto + 3, punto_telecamera);
        applica_acustica(t, bagnato);
        return;
    }

    // Cameras 1 and 2 are inside the car; disegna reads this flag to choose between cockpit and
    // body, so the camera must be set before drawing.
    a_bordo = k == 1 || k == 2;
    const float n = t.vicino;
    const float sh = opzioni_correnti.distanza_osservatore != 0.0f
                         ? 0.035f * occhio * separazione * n / opzioni_correnti.distanza_osservatore
                         : 0.0f;
    mondo->imposta_modo_matrice(GL_PROJECTION);
    mondo->carica_identita();
    mondo->moltiplica_frustum(-sh - a * h, a * h - sh, -h, h, n, t.lontano);
    mondo->imposta_modo_matrice(GL_MODELVIEW);
    mondo->imposta_offset_ombre(opzioni_correnti.shadowoffsetshack[2]);
    mondo->imposta_offset_ombre_z(opzioni_correnti.shadowoffsetshack[3]);
    mondo->imposta_limite_ombre(n * t.limite_ombre);
    mondo->imposta_intervallo_ombre(0.0f, n * t.intervallo_ombre);
    materiale3d::parametro_camera = t.parametro_materiali;

    float mondo_camera[16], vista_camera[16];
    // Must run before the listener's direction is worked out below, because it updates
    // ultima_imbardata.
    trasformazione_telecamera(k, occhio, n, h, mondo_camera);
    inverti_rigida(mondo_camera, vista_camera);
    mondo->carica_matrice(vista_camera);
    std::copy(mondo_camera + 12, mondo_camera + 15, punto_telecamera);

    // Aboard, the listener sits at the car's origin, the very point where suona_campione puts the
    // sources; from outside it is at the camera. Either way it shares the car's velocity, so there
    // is no relative motion with the car's own sounds.
    const float* sorgente = a_bordo ? pos : mondo_camera + 12;
    std::copy(sorgente, sorgente + 3, s.posizione_ascoltatore);
    std::copy(v->cinematica->vel_lineare_mondo, v->cinematica->vel_lineare_mondo + 3, s.velocita_ascoltatore);
    const float* z = v->cinematica->matrice_mondo[2];
    s.direzione_ascoltatore = std::atan2(z[0], z[2]) - ultima_imbardata / gradi;
    applica_acustica(t, bagnato);
}

// Sounds --------------------------------------------------------------------------------------------

void veicolo3d::imposta_suoni_circuito(circuito3d* circuito)
{
    // The previous circuit's sounds are released before the slots are reused; a null circuit ends
    // here with no surface sounds.
    for (int i = 0; i < numero_suoni_superficie; ++i)
        rilascia_campione(suoni_superficie[i]);
    numero_suoni_superficie = 0;
    if (circuito == nullptr)
        return;
    for (int i = 0; i < circuito3d::numero_suoni_superficie() && i < massimo_suoni_superficie; ++i) {
        const voce_suono_superficie& e = circuito->suono_superficie(i);
        campione_veicolo& c = suoni_superficie[i];
        c = campione_veicolo{};
        // A surface without a sample keeps its slot with a null source, because aggiorna_suoni
        // matches slot numbers with the surface number in the wheel's contact flag. The sound
        // created here belongs to the slot until the next release.
        if (e.campione != nullptr)
            c.sorgente = new suono_campionato(e.campione, 0);
        c.guadagno = e.guadagno;
        c.soglia = e.soglia;
        c.volume_max = e.volume_max;
        c.fattore = e.fattore;
        c.frequenza = e.frequenza;
        c.frequenza_max = e.frequenza_max;
        c.pendenza_frequenza = e.pendenza_frequenza;
        numero_suoni_superficie = i + 1;
    }
}

void veicolo3d::suona_campione(campione_veicolo& c, float frequenza, float livello)
{
    suono* s = c.sorgente;
    if (s == nullptr)
        return;
    const veicolo_modello* v = modello_veicolo;
    for (int i = 0; i < 3; ++i) {
        s->posizione[i] = static_cast<float>(v->cinematica->matrice_mondo[3][i]);
        s->velocita[i] = v->cinematica->vel_lineare_mondo[i];
    }
    s->guadagno = limita(c.guadagno, 0.0f, 1.0f);
    s->frequenza = limita(frequenza, 1.0f, 88200.0f);
    // The sample's own ceiling applies first, then the 0 to 1 range.
    s->volume = limita(std::min(c.volume_max, livello), 0.0f, 1.0f);
    dispositivo_audio.suona(s);
}

void veicolo3d::ferma_campione(campione_veicolo& c)
{
    if (c.sorgente != nullptr)
        dispositivo_audio.ferma_suono(c.sorgente);
}

void veicolo3d::guida_campione(campione_veicolo& c, float frequenza, float livello)
{
    // A level equal to the threshold counts as silence.
    if (livello > c.soglia)
        suona_campione(c, frequenza, livello);
    else
        ferma_campione(c);
}

void veicolo3d::avvia_colpo(campione_veicolo& c)
{
    if (c.sorgente == nullptr)
        return;
    // Stopping first makes a shot that is still playing start again from the beginning. For these
    // shots soglia is the volume, not a threshold, and it is written after suona_campione, which
    // has just set the volume to 0.
    dispositivo_audio.ferma_suono(c.sorgente);
    suona_campione(c, c.frequenza, 0.0f);
    c.sorgente->volume = limita(c.soglia, 0.0f, 1.0f);
}

void veicolo3d::aggiorna_suoni(int32_t tempo)
{
    veicolo_modello* v = modello_veicolo;
    if (v->flag & 1u) {
        for (int i = 0; i < numero_suoni_superficie; ++i)
            ferma_campione(suoni_superficie[i]);
        for (int i = 0; i < numero_campioni; ++i)
            ferma_campione(campioni[i]);
        return;
    }
    const int nr = v->ruote.numero;
    for (int i = 0; i < numero_suoni_superficie; ++i) {
        campione_veicolo& c = suoni_superficie[i];
        // A surface with a threshold this close to zero is treated as mute.
        if (c.soglia < 1e-4f) {
            ferma_campione(c);
            continue;
        }
        float somma = 0.0f;
        for (int w = 0; w < nr; ++w) {
            ruota_dy* r = v->ruote.elemento(w);
            // The low byte of the last contact is the surface number. Levels count with their sign
            // reversed: two wheels at -0.3 and -0.2 add up to 0.5.
            if (static_cast<int>(r->flag_ultimo_contatto & 0xFF) == i)
                somma += -r->livello_superficie;
        }
        guida_campione(c, c.frequenza, c.fattore * somma);
    }
    // Samples have fixed places in the array, so each group plays only if the count reaches its
    // highest index.
    if (numero_campioni >= 2) {
        float potenza = 0.0f, pesata = 0.0f, rombo = 0.0f;
        for (int w = 0; w < nr; ++w) {
            ruota_dy* r = v->ruote.elemento(w);
            potenza += std::fabs(r->potenza_attrito);
            pesata += std::fabs(r->potenza_attrito * r->misura_strisciamento);
            rombo += r->max_vel_avvicinamento;
        }
        campione_veicolo& stridio = campioni[1];
        // The pitch follows the mean slip weighted by friction power: powers 3 and 1 with slips
        // 0.2 and 0.6 give 1.2 / 4 = 0.3, times the slope. With no friction the sample's own
        // frequency avoids dividing zero by zero.
        const float frequenza =
            potenza > 0.0f ? std::min(stridio.frequenza_max, stridio.pendenza_frequenza * pesata / potenza) : stridio.frequenza;
        guida_campione(stridio, frequenza, stridio.fattore * potenza);
        guida_campione(campioni[0], campioni[0].frequenza, campioni[0].fattore * rombo);
    }
    auto elementi_aero = [&](auto f) {
        for (int e = 0; e < v->alettoni.numero; ++e)
            f(v->alettoni.elemento(e));
        for (int e = 0; e < v->carenature.numero; ++e)
            f(v->carenature.elemento(e));
    };
    if (numero_campioni >= 3) {
        float vento = 0.0f;
        elementi_aero([&](elemento_aerodinamico_dy* e) {
            // An element is left out of the wind only when both bits are set.
            if ((e->flag & 0x300u) != 0x300u) {
                const float* u = e->cinematica->vel_lineare_ass;
                vento += std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
            }
        });
        guida_campione(campioni[2], campioni[2].frequenza, campioni[2].fattore * vento);
    }
    if (numero_campioni >= 4) {
        float urto = 0.0f;
        elementi_aero([&](elemento_aerodinamico_dy* e) { urto += e->picco_avvicinamento; });
        campione_veicolo& c = campioni[3];
        const float livello = c.fattore * urto;
        if (livello > c.soglia && c.sorgente != nullptr) {
            const float volume = std::min(c.volume_max, livello);
            const bool libero = c.sorgente->solo();
            // While the crash sample is still playing, its volume can only go up: 0.4 followed by
            // 0.6 gives 0.6, and a later 0.3 changes nothing. Once it is free, the peak starts
            // over from the new hit. It is not stopped below the threshold, so it plays to its
            // end.
            if (libero || volume > picco_urto)
                picco_urto = volume;
            if (libero) {
                suona_campione(c, c.frequenza, picco_urto);
            } else {
                c.sorgente->volume = limita(picco_urto, 0.0f, 1.0f);
            }
        }
    }
    if (numero_campioni >= 8 && v->motori.numero > 0) {
        motore_dy* m = v->motori.elemento(0);
        campione_veicolo& gas = campioni[6];
        const float t = m->stato_gas;
        guida_campione(gas, std::min(gas.frequenza_max, t * gas.pendenza_frequenza + gas.frequenza), gas.fattore * t);
        campione_veicolo& motore = campioni[4];
        if (m->flag & (COMPONENTE_GUASTO | COMPONENTE_DANNEGGIATO)) {
            ferma_campione(motore);
            // The failure time differs from the stored one just once per failure, so the bang
            // sounds once.
            if ((m->flag & COMPONENTE_DANNEGGIATO) && m->tempo_guasto != guasto_motore_prec)
                avvia_colpo(campioni[7]);
        } else if (m->velocita_rotazione > 0.0020933335f && motore.sorgente != nullptr) {
            const float c = m->carico, F = motore.motore[0];
            float d;
            if (c > 0.0f) {
                // A zero step would divide by zero, and a gap over 1000 either way says nothing
                // about the present rev change; both count as 1.
                int32_t dt = tempo - tempo_motore_prec;
                if (dt > 1000 || dt < -1000 || (dt < 1 && dt > -1))
                    dt = 1;
                motore.sorgente->imposta_tremolo(std::fabs(m->velocita_rotazione - velocita_motore_prec) / dt *
                                                     motore.motore[1] * c,
                                                 motore.motore[3]);
                // Volume factor under load, from F at no load to 1 at full load: F 0.4 and load
                // 0.5 give 0.7. The branch for negative load mirrors it, so the two meet at F when
                // the load is 0.
                d = (1 - F) * c + F;
                tempo_motore_prec = tempo;
                velocita_motore_prec = m->velocita_rotazione;
            } else {
                motore.sorgente->imposta_fluttuazione(-c * motore.motore[4], motore.motore[5]);
                d = F - (1 - F) * c;
            }
            float frequenza = motore.frequenza;
            if (motore.mappa_motore) {
                // The cast relies on mappa_motore being set only for sources of this type. The
                // generator takes revolutions per minute, so the playing frequency stays as
                // configured.
                static_cast<rumore_motore*>(motore.sorgente)->generatore.imposta_giri(m->velocita_rotazione / giri_per_minuto);
            } else {
                frequenza = limita(motore.pendenza_frequenza * m->velocita_rotazione, 1.0f, 88200.0f);
                motore.sorgente->imposta_ritardo_doppio(d * motore.doppio_pendenza + motore.doppio_base, motore.doppio_ritardo);
            }
            suona_campione(motore, frequenza, 1.0f);
            // Written after suona_campione, so this volume replaces the one set there and is not
            // held by volume_max.
            motore.sorgente->volume = limita(d * motore.fattore, 0.0f, 1.0f);
        } else {
            ferma_campione(motore);
        }
        guasto_motore_prec = m->tempo_guasto;
    }
    if (numero_campioni >= 10 && v->cambi.numero > 0) {
        scatola_cambio_dy* g = v->cambi.elemento(0);
        // Remembering the last gear gives one shot per change.
        if (g->marcia_inserita != marcia_prec) {
            avvia_colpo(campioni[8]);
            marcia_prec = g->marcia_inserita;
        }
        campione_veicolo& danno = campioni[9];
        const float livello = danno.fattore * g->velocita_rotazione;
        // The damage noise needs a failed gearbox that is also turning fast enough.
        if (livello > danno.soglia && (g->flag & COMPONENTE_GUASTO))
            suona_campione(danno, danno.frequenza, livello);
        else
            ferma_campione(danno);
    }
    if (numero_campioni >= 11) {
        float somma = 0.0f;
        const float motore = v->motori.numero > 0 ? v->motori.elemento(0)->velocita_rotazione : 0.0f;
        // Each gearbox adds a tenth of the engine speed and each differential its full speed:
        // engine 2, one gearbox and a differential at 0.5 give 0.7.
        for (int g = 0; g < v->cambi.numero; ++g)
            somma += 0.1f * motore;
        for (int d = 0; d < v->differenziali.numero; ++d)
            somma += v->differenziali.elemento(d)->velocita_rotazione;
        guida_campione(campioni[10], campioni[10].frequenza, campioni[10].fattore * somma);
    }
}
