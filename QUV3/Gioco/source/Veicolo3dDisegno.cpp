// Drawing the vehicle presentation: the car in the world's passes, its wings' deformation, debris,
// projected shadow, dashboard instruments and the preview of the selection and setup screens.
#include "Veicolo3d.h"

#include "AerodinamicaDYX.h"
#include "KQ_Rumore.h"
#include "KQ_Tempo.h"
#include "Kr8_Composizione.h"
#include "Kr8_Font.h"
#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Kr8_Texture2d.h"
#include "MeccanicaDYX.h"
#include "MeccanicaRuotaDYX.h"
#include "MeccanicaSterzoDYX.h"
#include "MeccanicaTrasmissioneDYX.h"
#include "ElettronicaDYX.h"
#include "VeicoloModello.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr float gradi = 57.3f;  // degrees per radian, as the files mean it
// Speeds divided by this read in km/h: 0.0555556 / km_h = 100. The value is the distance in metres
// that 1 km/h covers in 2 ms, and mph and giri_per_minuto follow the same time step.
constexpr float km_h = 0.00055555557f;
constexpr float mph = 0.0008938889f;
constexpr float giri_per_minuto = 0.00020933335f;

// A car with no steering element reads 0, so the wheel and the instruments mounted on it stay
// straight.
float angolo_sterzo(const veicolo_modello* v)
{
    return v->sterzi.numero > 0 ? v->sterzi.elemento(0)->sterzo : 0.0f;
}

// The quad lies in the z = 0 plane of the current matrix and uses whatever material is active,
// with texture corner (0,0) at (x0,y0).
void quad_texture(float x0, float y0, float x1, float y1)
{
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(x0, y0, 0);
    glTexCoord2f(1, 0);
    glVertex3f(x1, y0, 0);
    glTexCoord2f(1, 1);
    glVertex3f(x1, y1, 0);
    glTexCoord2f(0, 1);
    glVertex3f(x0, y1, 0);
    glEnd();
}

}  // namespace

// Pure pieces ----------------------------------------------------------------------------------------

void matrice_stiramento(const float montaggio[3], const float riposo[3], const float ruota[3], float out[16])
{
    // Starts from the identity and changes just the first column: x is scaled, y and z are sheared
    // in proportion to x. A vertex at the mount (x = 0) stays still while the resting outer end
    // lands on the wheel. With mount x 0.3, rest x 0.8 and the wheel 0.05 higher, out[1] = 0.1, so
    // a vertex at x = 0.5 rises 0.05 and one at 0.25 rises 0.025.
    std::fill(out, out + 16, 0.0f);
    out[0] = out[5] = out[10] = out[15] = 1.0f;
    const float d = riposo[0] - montaggio[0];
    // With no lateral distance between mount and rest there is nothing to stretch along; the
    // identity stays and the division by zero is avoided.
    if (d == 0.0f)
        return;
    const float k = 1.0f / d;
    out[0] = 1.0f + (ruota[0] - riposo[0]) * k;
    out[1] = (ruota[1] - riposo[1]) * k;
    out[2] = (ruota[2] - riposo[2]) * k;
}

void matrice_ombra(const float piano[4], const float luce[4], float out[16])
{
    // The matrix is (plane · light) * I - light * plane, stored by columns. For the plane
    // (0,1,0,0) and a light at (0,10,0,1), pl = 10 and the point (1,2,0,1) becomes (10,0,0,8),
    // which is x = 1.25 on the ground after the divide by w. The result relies on that divide.
    const float pl = piano[0] * luce[0] + piano[1] * luce[1] + piano[2] * luce[2] + piano[3] * luce[3];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c * 4 + r] = (r == c ? pl : 0.0f) - luce[r] * piano[c];
}

void deforma_punto(const float p[3], const float centro[3], const float vettore[3], float out[3])
{
    const float d[3] = {p[0] - centro[0], p[1] - centro[1], p[2] - centro[2]};
    // The dent fades with the square of the distance and ends one unit from the centre: at 0.5 w
    // is 0.75, beyond 1 it is negative and the point is copied unchanged.
    const float w = 1.0f - (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float k = w >= 0.0f ? 0.25f * w * rumore_interpolato(20.0f * w) : 0.0f;
    out[0] = p[0] + vettore[0] * k;
    out[2] = p[2] + vettore[2] * k;
    // The vertical shift comes from the size of the horizontal push, a quarter of it; the vector's
    // own y component plays no part.
    out[1] = p[1] + (std::fabs(vettore[0]) + std::fabs(vettore[2])) * k * 0.25f;
}

bool frammenti_visibili(int32_t tempo, int32_t impatto)
{
    // The unsigned comparison also rejects impacts that lie ahead of the clock: a difference of
    // -500 wraps to more than four billion. The limit of 2000 itself still counts as visible.
    return static_cast<uint32_t>(tempo - impatto) <= 2000u;
}

int32_t indice_anteprima(int32_t n, int32_t numero)
{
    // An empty list gives -1, which disegna_anteprima takes as nothing to draw. Other requests are
    // clamped: with 3 previews, 5 becomes 2 and -4 becomes 0.
    if (numero <= 0)
        return -1;
    return n < 0 ? 0 : n >= numero ? numero - 1 : n;
}

int32_t slot_urto(int32_t ala)
{
    // Folds the wing index into the sixteen entries of urti_applicati: wing 17 maps to 1.
    return ala % 16;
}

// The car -------------------------------------------------------------------------------------------

void veicolo3d::disegna(mondo3d* mondo, maschera_passate m, int tempo)
{
    veicolo_modello* v = modello_veicolo;
    // This bit suppresses the whole car, debris and shadow included; aggiorna_suoni tests the same
    // bit to silence it.
    if (v->flag & 1u)
        return;
    const float* frame = &v->cinematica->matrice_mondo[0][0];
    bool a_bordo_disegno = false;
    float lod = 0.0f;
    matrice4 corpo;
    std::copy(frame, frame + 16, corpo.m);
    // The driver's own view, where this car is the single entity being drawn: no visibility test
    // applies to the car as a whole, and the level of detail comes from the projection alone,
    // without a distance.
    if (a_bordo && mondo->entita_singola == this) {
        mondo->salva_matrice();
        mondo->moltiplica_matrice(corpo);
        lod = 0.25f * mondo->scala_proiezione * mondo->fattore_lod;
        if (m == PASSATA_RIFLESSO) {
            abitacolo->disegna(mondo, PASSATA_RIFLESSO, lod);
            mondo->ripristina_matrice();
            // The loop runs one index past the wings on purpose: disegna_frammenti turns an index
            // beyond the vehicle's wings into the first carenatura. The car's matrix is restored
            // beforehand because debris is placed in world coordinates.
            for (int j = 0; j <= alettoni3d.numero; ++j)
                disegna_frammenti(mondo, m, j, tempo);
            return;
        }
        a_bordo_disegno = true;
    } else {
        // The camera is in this car but the world is being drawn: the outer body would surround
        // the eye, so it takes part only in passes with bit 0 set, and in the shadow pass only if
        // tipo_ombra allows it. A car that is itself the reflecting entity is left out of the
        // former.
        if (a_bordo) {
            if (m == PASSATA_OMBRE) {
                if (!(tipo_ombra & 2))
                    return;
            } else if (!(m & 1) || mondo->entita_riflettente == this) {
                return;
            }
        }
        mondo->salva_matrice();
        mondo->moltiplica_matrice(corpo);
        // The body's frame is already multiplied in, so elements 12 to 14 hold the car's origin in
        // eye space. The radius is kept at 0.25 or more for the test.
        const float* mv = mondo->ottieni_matrice(GL_MODELVIEW);
        if (mondo->calcola_visibilita(&lod, mv[12], mv[13], mv[14], std::max(telaio->raggio, 0.25f), 0.0f) == 0) {
            mondo->ripristina_matrice();
            return;
        }
        if (m == PASSATA_RIFLESSO) {
            telaio->disegna(mondo, PASSATA_RIFLESSO, lod);
            mondo->ripristina_matrice();
            for (int j = 0; j <= alettoni3d.numero; ++j)
                disegna_frammenti(mondo, m, j, tempo);
            return;
        }
        // disegna_ombra builds its own matrix starting from the view. The body's frame has to come
        // off first, or the car's transform would be applied twice, and then goes back on for the
        // batches.
        if (m & PASSATA_TRASPARENTE) {
            mondo->ripristina_matrice();
            disegna_ombra(mondo, m);
            mondo->salva_matrice();
            mondo->moltiplica_matrice(corpo);
        }
    }

    // Material 0 is switched fully on or off by command channel 2, with 0.01 as the dead zone.
    // This has to precede disegna_lotti, which opens the material's pass.
    if (m != PASSATA_OMBRE && m != PASSATA_RIFLESSO && materiali.numero > 0) {
        materiale3d* luci = materiali.elemento(0);
        const float acceso = v->comandi.canale[2].valore > 0.01f ? 1.0f : 0.0f;
        luci->parametri[0][0] = luci->parametri[0][1] = luci->parametri[0][2] = acceso;
    }
    // The depth shift is a static setting shared by the materials, so it is put back to 0 once the
    // car's batches and instruments are done.
    materiale3d::sposta_profondita_ombre(-0.35f);
    disegna_lotti(mondo, m, lod, a_bordo_disegno, tempo);
    // Instruments are positioned in the car's frame, hence drawn before the matrix is restored.
    if (a_bordo_disegno && (m == 2 || m == 10))
        disegna_strumenti(mondo, tempo);
    materiale3d::sposta_profondita_ombre(0.0f);
    mondo->ripristina_matrice();
    for (int j = 0; j <= alettoni3d.numero; ++j)
        disegna_frammenti(mondo, m, j, tempo);
}

// Places model i of modelli in the car's frame; false when it is not drawn in this pass.
bool veicolo3d::posiziona_modello(mondo3d* mondo, int i, maschera_passate m, bool a_bordo_disegno, int tempo)
{
    // Model indices form consecutive ranges, and the chain of tests below depends on their order:
    // driver, steering wheel, chassis, cockpit, tyres, hubs, suspensions, wings. The caller saves
    // the matrix before the call and restores it afterwards whatever the result.
    veicolo_modello* v = modello_veicolo;
    auto frame_di = [](cinematica_dy* c) {
        matrice4 r;
        std::copy(&c->matrice_locale[0][0], &c->matrice_locale[0][0] + 16, r.m);
        return r;
    };
    if (i == 0) {
        // The driver is seen just from outside, and only when bit 1 of the vehicle's flag is set.
        if (a_bordo_disegno || !(v->flag & 2u))
            return false;
        mondo->trasla(posizione_pilota[0], posizione_pilota[1], posizione_pilota[2]);
        return true;
    }
    if (i == 1) {
        if (!a_bordo_disegno || (m & 1))
            return false;
        mondo->trasla(posizione_volante[0], posizione_volante[1], posizione_volante[2]);
        // The tilt comes before the steering turn so that the wheel spins about its own inclined
        // column; swapped, it would spin about the car's z axis. disegna_strumenti repeats the
        // same three steps and must stay in line with these.
        mondo->ruota(inclinazione_volante / gradi, 1, 0, 0);
        mondo->ruota(angolo_sterzo(v), 0, 0, 1);
        return true;
    }
    if (i == inizio_telaio)
        return !a_bordo_disegno;
    if (i == inizio_telaio + 1)
        return a_bordo_disegno && !(m & 1);
    if (i < inizio_mozzi) {
        // Each wheel owns eight consecutive models, one per compound value. Offset 19 from
        // inizio_ruote is wheel 2, compound 3, and it is drawn only while that wheel carries
        // compound 3.
        const int w = (i - inizio_ruote) / 8;
        ruota_dy* r = v->ruote.elemento(w);
        if ((i - inizio_ruote) % 8 != r->mescola.valore)
            return false;
        mondo->moltiplica_matrice(frame_di(r->cinematica));
        // The sign of the wheel's x tells the side of the car. The quarter turn (90 / 57.3
        // radians) points the model's z axis outwards on both sides, so camber and roll need the
        // sign as well: with it, both sides lean and roll the same way in the wheel's frame.
        const float verso = r->cinematica->matrice_locale[3][0] > 0.0f ? 1.0f : -1.0f;
        mondo->ruota(verso * 1.5706806f, 0, 1, 0);
        mondo->ruota(-verso * r->campanatura, 1, 0, 0);
        mondo->ruota(verso * r->angolo_rotolamento, 0, 0, 1);
        return true;
    }
    if (i < inizio_sospensioni) {
        sospensione_dy* s = v->sospensioni.elemento(i - inizio_mozzi);
        // The hub takes the wheel's frame without the roll angle, so it follows travel and
        // steering but does not spin.
        mondo->moltiplica_matrice(frame_di(s->ruota->cinematica));
        return true;
    }
    if (i < inizio_alettoni) {
        sospensione_dy* s = v->sospensioni.elemento(i - inizio_sospensioni);
        // The arm's model has its origin at the mount. It is moved there and stretched so that its
        // resting outer end follows the wheel's present position.
        const float* montaggio = s->numeri_costruzione;
        const float* ruota = s->ruota->cinematica->matrice_locale[3];
        mondo->trasla(montaggio[0], montaggio[1], montaggio[2]);
        matrice4 stira;
        matrice_stiramento(montaggio, s->mozzo_costruzione, ruota, stira.m);
        mondo->moltiplica_matrice(stira);
        return true;
    }
    const int e = i - inizio_alettoni;
    alettone_dy* a = v->alettoni.elemento(e);
    if (a->distrutto())
        return false;
    composizione3d* c = modelli.elemento(i);
    mondo->moltiplica_matrice(frame_di(a->cinematica));
    if (a->flag & COMPONENTE_DANNEGGIATO) {
        // Wings come through here for several batches and passes, so the impact time last applied
        // is remembered and the vertices are recomputed only when a different impact is recorded.
        if (a->tempo_impatto != urti_applicati[slot_urto(e)]) {
            deforma(c, a, 1);
            urti_applicati[slot_urto(e)] = a->tempo_impatto;
        }
        c->seleziona_geometria(1);
        const float u = v->velocita_avanti();
        // A damaged wing flutters: speed sets both how fast the noise is sampled and how wide the
        // swing is. At 0.0555556 (100 km/h) a noise value of 1 gives 0.5 * 0.1 = 0.05 radians; a
        // standing car gives 0. The axis (0, 0.6, 0.8) already has unit length.
        const float angolo = (rumore_profilo(0, 0, tempo * u / 4.4444447f) - 0.5f) * u / 0.5555556f;
        mondo->ruota(angolo, 0, 0.6f, 0.8f);
    } else {
        c->seleziona_geometria(0);
    }
    return true;
}

void veicolo3d::disegna_lotti(mondo3d* mondo, maschera_passate m, float lod, bool a_bordo_disegno, int tempo)
{
    // These passes use the material's shadow begin and end calls; the choice is made once so that
    // the opening and closing calls always match.
    const bool solo_ombre = m == 0 || m == PASSATA_OMBRE;
    for (int b = 0; b < numero_lotti; ++b) {
        const lotto_materiale& lotto = lotti[static_cast<size_t>(b)];
        // A batch gathers the model and material pairs that can be drawn under one material pass.
        // The material of the first pair stands for them all, so a batch must hold at least one
        // pair.
        const coppia_lotto& prima = lotto.coppie.front();
        materiale3d* mat = modelli.elemento(prima.modello)->materiali.elemento(prima.materiale);
        if (!lotto_nella_passata(m, static_cast<unsigned>(mat->maschera_passate)))
            continue;
        if (!solo_ombre) {
            materiale3d::imposta_ombre((m & PASSATA_OMBRE) != 0);
            mat->inizia_passata();
        } else {
            mat->inizia_passata_ombra();
        }
        for (const coppia_lotto& c : lotto.coppie) {
            mondo->salva_matrice();
            if (posiziona_modello(mondo, c.modello, m, a_bordo_disegno, tempo)) {
                composizione3d* comp = modelli.elemento(c.modello);
                float lod_modello = lod;
                const float* mv = mondo->ottieni_matrice(GL_MODELVIEW);
                // From outside, the test on the whole car has already been made. From inside,
                // models from the tyres onwards are tested one by one and may get their own level
                // of detail, while driver, wheel, chassis and cockpit skip the test.
                const bool visibile = !a_bordo_disegno || c.modello < inizio_ruote ||
                                      mondo->calcola_visibilita(&lod_modello, mv[12], mv[13], mv[14], comp->raggio, 0.0f) != 0;
                if (visibile) {
                    // Asked for after posiziona_modello, which may have just switched a wing
                    // between its intact and damaged geometry.
                    geometria3d* g = comp->geometria();
                    g->attiva_array();
                    g->imposta_array(static_cast<unsigned>(mat->array_richiesti));
                    // Node groups run parallel to the composition's materials: group k holds the
                    // primitives of material k.
                    gruppo_nodi3d* gruppo = comp->gruppi.elemento(c.materiale);
                    for (int k = 0; k < gruppo->numero; ++k)
                        static_cast<primitiva3d*>(gruppo->elemento(k))->disegna(mondo, g, lod_modello);
                    g->disattiva_array();
                }
            }
            mondo->ripristina_matrice();
        }
        if (!solo_ombre)
            mat->termina_passata();
        else
            mat->termina_passata_ombra();
    }
}

void veicolo3d::deforma(composizione3d* c, elemento_collassabile_dy* elemento, int indice)
{
    if (c->geometrie.numero <= indice)
        return;
    // The source is geometry 0, the intact shape, so a second impact replaces the first dent
    // instead of adding to it.
    geometria3d* sorgente = c->geometrie.elemento(0);
    geometria3d* bersaglio = c->geometrie.elemento(indice);
    c->seleziona_geometria(indice);
    // The impact point and vector in the element's frame.
    const float* pi = elemento->punto_impatto;
    const float* ni = elemento->normale_impatto;
    const float* mm = &elemento->cinematica->matrice_mondo[0][0];
    float centro[3], vettore[3];
    for (int r = 0; r < 3; ++r) {
        // World to element: subtract the origin, then project on the three axes, which inverts a
        // frame made of rotation and translation only. The impact vector is a direction, so it is
        // projected without the subtraction.
        const float d[3] = {pi[0] - mm[12], pi[1] - mm[13], pi[2] - mm[14]};
        centro[r] = d[0] * mm[r * 4 + 0] + d[1] * mm[r * 4 + 1] + d[2] * mm[r * 4 + 2];
        vettore[r] = ni[0] * mm[r * 4 + 0] + ni[1] * mm[r * 4 + 1] + ni[2] * mm[r * 4 + 2];
    }
    // The smaller count keeps both vertex arrays within bounds if the two geometries differ.
    const int n = std::min(sorgente->numero_vertici, bersaglio->numero_vertici);
    for (int k = n - 1; k >= 0; --k)
        deforma_punto(sorgente->posizione(k), centro, vettore, bersaglio->posizione(k));
}

void veicolo3d::disegna_frammenti(mondo3d* mondo, maschera_passate m, int j, int tempo)
{
    if (!(m & PASSATA_OPACA))
        return;
    veicolo_modello* v = modello_veicolo;
    elemento_collassabile_dy* e = nullptr;
    // Indices below the wing count pick a wing; a larger one picks the first carenatura, or
    // nothing if the car has none.
    if (j < v->alettoni.numero)
        e = v->alettoni.elemento(j);
    else if (v->carenature.numero > 0)
        e = v->carenature.elemento(0);
    if (e == nullptr || !(e->flag & COMPONENTE_DANNEGGIATO) || !frammenti_visibili(tempo, e->tempo_impatto))
        return;
    // Half the elapsed time, matching the 2 ms step of the speeds. At 1000 after the impact s is
    // 500 and the fall below is 1.96e-5 * 500 * 500 = 4.9, the drop of one second at 9.8 m/s².
    const float s = static_cast<float>(static_cast<uint32_t>(tempo - e->tempo_impatto)) / 2.0f;
    const float* p = e->posizione_impatto;
    const float* w = e->velocita_impatto;
    const float modulo = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    // The cloud's scale grows with impact speed and time, and equals the distance its centre has
    // travelled apart from the fall: speed 0.05 at s = 500 gives 12.5 for both.
    const float r = modulo * 0.5f * s;
    mondo->salva_matrice();
    mondo->trasla(p[0] + w[0] * s / 2, p[1] + w[1] * s / 2 - 1.96e-5f * s * s, p[2] + w[2] * s / 2);
    glDisable(GL_TEXTURE_2D);
    // The fragments are single triangles seen from either side, so culling is lifted while they
    // are drawn.
    glDisable(GL_CULL_FACE);
    const float grigio[4] = {0.2f, 0.2f, 0.2f, 1}, lucido[4] = {0.5f, 0.5f, 0.5f, 1}, nero[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, grigio);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, grigio);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, lucido);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, nero);
    glBegin(GL_TRIANGLES);
    for (const frammento_veicolo& f : frammenti) {
        // Only the offset is scaled by r; the two edges keep their length, so the pieces move
        // apart without growing.
        const float a[3] = {f.offset[0] * r, f.offset[1] * r, f.offset[2] * r};
        glNormal3fv(f.normale);
        glTexCoord2f(f.coordinate[0], f.coordinate[1]);
        glVertex3fv(a);
        glTexCoord2f(f.coordinate[0] + 0.1f, f.coordinate[1]);
        glVertex3f(a[0] + f.lato1[0], a[1] + f.lato1[1], a[2] + f.lato1[2]);
        glTexCoord2f(f.coordinate[0], f.coordinate[1] + 0.1f);
        glVertex3f(a[0] + f.lato2[0], a[1] + f.lato2[1], a[2] + f.lato2[2]);
    }
    glEnd();
    glEnable(GL_CULL_FACE);
    mondo->ripristina_matrice();
}

void veicolo3d::disegna_ombra(mondo3d* mondo, maschera_passate m)
{
    if (!(m & PASSATA_TRASPARENTE))
        return;
    luce3d* luce = mondo->prima_luce();
    if (luce == nullptr)
        return;
    veicolo_modello* v = modello_veicolo;
    matrice4 s;
    // The order is view, shadow, body: a vertex goes to world space, is flattened there on the
    // ground plane, and is then viewed. Plane and light must therefore both be in world
    // coordinates.
    matrice_ombra(v->piano_suolo, luce->posizione, s.m);
    mondo->copia_matrice(GL_MODELVIEW, matrice_vista);
    mondo->moltiplica_matrice(s);
    matrice4 corpo;
    std::copy(&v->cinematica->matrice_mondo[0][0], &v->cinematica->matrice_mondo[0][0] + 16, corpo.m);
    mondo->moltiplica_matrice(corpo);
    // The saved groups cover the enables, blend function, depth mask and polygon offset. Current
    // colour and texture binding are not among them, which is why they are reset by hand before
    // the pop.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The flattened quad lies in the ground plane; the negative offset pulls it towards the viewer
    // so that it does not flicker against the ground.
    glPolygonOffset(-1.0f, -2.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, mappa_occlusione->id_gl);
    // ombra holds the opacity first, then the x limits and the z limits of the quad in the car's
    // frame.
    glColor4f(0, 0, 0, ombra[0]);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(ombra[1], 0, ombra[3]);
    glTexCoord2f(1, 0);
    glVertex3f(ombra[2], 0, ombra[3]);
    glTexCoord2f(1, 1);
    glVertex3f(ombra[2], 0, ombra[4]);
    glTexCoord2f(0, 1);
    glVertex3f(ombra[1], 0, ombra[4]);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(1, 1, 1, 1);
    glPopAttrib();
    mondo->carica_matrice(matrice_vista);
}

// Instruments ---------------------------------------------------------------------------------------

namespace {

// The value a needle or bar reads.
float valore_strumento(const veicolo_modello* v, int32_t tipo)
{
    // Values stay in internal units, so an instrument's soglia and scala must be given in those
    // units too; testo_strumento is where conversions to readable units happen.
    switch (tipo) {
    case strumento_contagiri:
        return v->motori.numero > 0 ? v->motori.elemento(0)->velocita_rotazione : 0.0f;
    case strumento_tachimetro:
        return std::fabs(v->velocita_avanti());
    case strumento_carburante:
        return v->serbatoi.numero > 0 ? v->serbatoi.elemento(0)->carburante() : 0.0f;
    default:
        return 0.0f;
    }
}

}  // namespace

void testo_strumento(veicolo_modello* v, const strumento_veicolo& s, int32_t tempo, char* out, size_t n)
{
    // An empty text is the signal for nothing to show: disegna_strumenti skips the font for it.
    // The buffer must hold at least one character.
    out[0] = '\0';
    // Unless marked literal, the instrument's text is itself the printf format and must expect one
    // double.
    auto formato = [&](float x) {
        if (s.testo_letterale)
            std::snprintf(out, n, "%s", s.testo);
        else
            std::snprintf(out, n, s.testo, static_cast<double>(x));
    };
    auto testo = [&](bool acceso) {
        if (acceso)
            std::snprintf(out, n, "%s", s.testo);
    };
    switch (s.tipo) {
    case strumento_legenda:
        testo(true);
        break;
    case strumento_contagiri:
        if (v->motori.numero > 0)
            formato(v->motori.elemento(0)->velocita_rotazione / giri_per_minuto);
        else
            std::snprintf(out, n, "-");
        break;
    case strumento_tachimetro:
        formato(std::fabs(v->velocita_avanti()) / km_h);
        break;
    case strumento_tachimetro_mph:
        formato(std::fabs(v->velocita_avanti()) / mph);
        break;
    case strumento_nmarcia:
        std::snprintf(out, n, "%c", v->cambi.numero > 0 ? v->cambi.elemento(0)->lettera_marcia() : '-');
        break;
    case strumento_carburante: {
        const float c = v->serbatoi.numero > 0 ? v->serbatoi.elemento(0)->carburante() : 0.0f;
        // Negative fuel is shown as zero.
        formato(c < 0.0f ? 0.0f : c);
        break;
    }
    case strumento_abs:
        testo(v->controlli_abs.numero > 0 && v->controlli_abs.elemento(0)->attivo());
        break;
    case strumento_asr:
        testo(v->controlli_asr.numero > 0 && v->controlli_asr.elemento(0)->attivo());
        break;
    case strumento_kers:
    case strumento_caricakers:
        if (s.tipo == strumento_caricakers)
            std::snprintf(out, n, "-");
        break;
    case strumento_fduct:
        testo(v->comandi.canale[70].valore > 0.1f);
        break;
    case strumento_multiinfo:
        if (mostra_info(v->info_tipo, v->info_inizio, s.param1, s.param2, tempo))
            formato(v->valore_info());
        break;
    case strumento_info:
        std::snprintf(out, n, "%s", v->testo_info(s.param1, s.param2));
        break;
    default:
        break;
    }
}

bool mostra_info(int32_t tipo_info, int32_t inizio, int32_t param1, int32_t durata, int32_t adesso)
{
    // Both ends are excluded: with start 1000 and duration 500 the message shows from 1001 to
    // 1499.
    const int32_t trascorso = adesso - inizio;
    return tipo_info == param1 && trascorso > 0 && trascorso < durata;
}

int32_t segmenti_barra(float soglia, float scala, int32_t segmenti, float valore)
{
    // Segment c lights when the value reaches soglia + c * scala. With soglia 1, scala 0.25 and
    // value 1.6 the steps 1, 1.25 and 1.5 are reached, so 3 light up; segmenti caps the count.
    int32_t c = 0;
    while (c < segmenti && soglia + c * scala <= valore)
        ++c;
    return c;
}

float lettura_lancetta(int32_t tipo, const veicolo_modello* v)
{
    return valore_strumento(v, tipo);
}

bool spia_accesa(const veicolo_modello* v, const strumento_veicolo& s)
{
    // soglia changes meaning with the type: a rev limit to exceed, a gear number to match, a fuel
    // level to fall below.
    switch (s.tipo) {
    case strumento_contagiri:
        return v->motori.numero > 0 && v->motori.elemento(0)->velocita_rotazione > s.soglia;
    case strumento_nmarcia:
        return v->cambi.numero > 0 && v->cambi.elemento(0)->marcia_inserita == static_cast<int32_t>(s.soglia);
    case strumento_carburante:
        return v->serbatoi.numero > 0 && v->serbatoi.elemento(0)->carburante() < s.soglia;
    case strumento_abs:
    case strumento_asr: {
        bool acceso = s.tipo == strumento_abs ? v->controlli_abs.numero > 0 && v->controlli_abs.elemento(0)->attivo()
                                              : v->controlli_asr.numero > 0 && v->controlli_asr.elemento(0)->attivo();
        // Above 0.5 soglia inverts the lamp, which then also lights on a car without that system.
        return s.soglia > 0.5f ? !acceso : acceso;
    }
    case strumento_fduct:
        return v->comandi.canale[70].valore > 0.1f;
    default:
        return false;
    }
}

void veicolo3d::disegna_strumenti(mondo3d* mondo, int tempo)
{
    veicolo_modello* v = modello_veicolo;
    // Instruments do not write depth, so overlapping ones on the same panel do not hide each other
    // and the array order decides what lies on top.
    glDepthMask(GL_FALSE);
    materiale3d* attivo = nullptr;
    for (int i = 0; i < numero_strumenti; ++i) {
        const strumento_veicolo& s = strumenti[i];
        mondo->salva_matrice();
        if (s.montaggio == 1) {
            mondo->trasla(posizione_volante[0], posizione_volante[1], posizione_volante[2]);
            mondo->ruota(inclinazione_volante / gradi, 1, 0, 0);
            mondo->ruota(angolo_sterzo(v), 0, 0, 1);
        }
        mondo->trasla(s.posizione[0], s.posizione[1], s.posizione[2]);
        mondo->ruota(s.inclinazione / gradi, 1, 0, 0);
        // Neighbouring instruments with the same material share one pass. The old pass is closed
        // before the next one opens, and the last is closed after the loop; a null material opens
        // none.
        if (s.materiale != attivo) {
            if (attivo != nullptr)
                attivo->termina_passata();
            attivo = s.materiale;
            if (attivo != nullptr)
                attivo->inizia_passata();
        }
        switch (s.stile) {
        case stile_lancetta:
            // The needle rests at base degrees until the value passes soglia, then turns scala
            // degrees per unit: soglia 0.4, scala 150, base -120 and value 1.4 give 30 degrees.
            mondo->ruota((s.scala * std::max(0.0f, valore_strumento(v, s.tipo) - s.soglia) + s.base) / gradi, 0, 0, 1);
            quad_texture(-s.dimensione, -s.altezza, s.dimensione, s.altezza);
            break;
        case stile_digitale: {
            char testo[lunghezza_testo_strumento + 32];
            testo_strumento(v, s, tempo, testo, sizeof testo);
            if (testo[0] != '\0' && carattere != nullptr) {
                carattere->larghezza_carattere = s.dimensione;
                carattere->altezza_carattere = s.dimensione;
                carattere->inizia_disegno(0x600);
                carattere->disegna_testo(testo, 0, 0);
                carattere->termina_disegno();
            }
            break;
        }
        case stile_barra: {
            const int32_t accesi = segmenti_barra(s.soglia, s.scala, s.param2,
                                                  s.tipo == strumento_contagiri ? valore_strumento(v, s.tipo) : 0.0f);
            const char glifo[2] = {s.testo[0], '\0'};
            for (int32_t c = 0; c < accesi && carattere != nullptr; ++c) {
                // A negative dimensione lays the bar out towards the left, so the glyph width
                // needs the absolute value. Heights change by base per segment: 0.02 with base
                // 0.005 gives 0.035 for segment 3.
                carattere->larghezza_carattere = std::fabs(s.dimensione);
                carattere->altezza_carattere = s.altezza + c * s.base;
                carattere->inizia_disegno(0x600);
                carattere->disegna_testo(glifo, c * s.dimensione, 0);
                carattere->termina_disegno();
            }
            break;
        }
        default: {
            // The quad is drawn whether the lamp is on or off; just the object parameters change,
            // and they are set per lamp because several may share one pass.
            const float l = spia_accesa(v, s) ? 1.0f : 0.0f;
            if (s.materiale != nullptr)
                s.materiale->imposta_parametri_oggetto(l, l, l, 1);
            quad_texture(0, 0, s.dimensione, s.altezza);
            break;
        }
        }
        mondo->ripristina_matrice();
    }
    if (attivo != nullptr)
        attivo->termina_passata();
    glDepthMask(GL_TRUE);
}

// Preview -------------------------------------------------------------------------------------------

void veicolo3d::disegna_anteprima(int n)
{
    n = indice_anteprima(n, numero_anteprime);
    if (n < 0)
        return;
    veicolo_modello* v = modello_veicolo;
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const float a = vp[3] > 0 ? static_cast<float>(vp[2]) / vp[3] : 1.0f;
    const anteprima_veicolo& p = anteprime[n];
    // Both matrices are overwritten without being saved, so the caller has to set its own again
    // after the preview.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (n == 0) {
        glMatrixMode(GL_PROJECTION);
        glFrustum(-0.1 * a, 0.1 * a, -0.1, 0.1, 0.2, 100);
        glMatrixMode(GL_MODELVIEW);
        // The frustum's half height is half the distance, and the car stands as far away as the
        // window is tall, so the window exactly fills the view: limits -1 and 1 give distance 2
        // and a visible height of 2.
        glTranslatef(-(p.finestra[0] + p.finestra[1]) / 2, -(p.finestra[2] + p.finestra[3]) / 2,
                     p.finestra[2] - p.finestra[3]);
        glRotatef(p.angoli[0], 1, 0, 0);
        // The remainder runs from 0 to 10799 ms, and dividing by 30 makes it one full turn every
        // 10.8 seconds.
        glRotatef(static_cast<float>(SDL_GetTicks() % 10800) / 30.0f + p.angoli[1], 0, 1, 0);
        glRotatef(p.angoli[2], 0, 0, 1);
    } else {
        glMatrixMode(GL_PROJECTION);
        glOrtho(p.finestra[0] * a, p.finestra[1] * a, p.finestra[2], p.finestra[3], 100, -100);
        glMatrixMode(GL_MODELVIEW);
        glRotatef(p.angoli[0], 1, 0, 0);
        glRotatef(p.angoli[1], 0, 1, 0);
        glRotatef(p.angoli[2], 0, 0, 1);
    }
    glColor4fv(p.colore);
    // With no mondo to keep the matrices, the parts are placed by direct GL calls.
    telaio->disegna(nullptr, 0, 0.0f);
    for (int i = 0; i < mozzi.numero && i < v->ruote.numero; ++i) {
        const float* w = v->ruote.elemento(i)->cinematica->matrice_locale[3];
        glPushMatrix();
        glTranslatef(w[0], w[1], w[2]);
        mozzi.elemento(i)->disegna(nullptr, 0, 0.0f);
        glPopMatrix();
    }
    for (int i = 0; i < sospensioni3d.numero; ++i) {
        // The arms are shown at their mounts in resting shape, without the stretch used on track.
        const float* mnt = v->sospensioni.elemento(i)->numeri_costruzione;
        glPushMatrix();
        glTranslatef(mnt[0], mnt[1], mnt[2]);
        sospensioni3d.elemento(i)->disegna(nullptr, 0, 0.0f);
        glPopMatrix();
    }
    for (int w = 0; w < v->ruote.numero; ++w) {
        cinematica_dy* c = v->ruote.elemento(w)->cinematica;
        glPushMatrix();
        glMultMatrixf(&c->matrice_locale[0][0]);
        glRotatef(c->matrice_locale[3][0] > 0.0f ? 90.0f : -90.0f, 0, 1, 0);
        // The first of the wheel's eight compound models stands in for whichever compound is
        // fitted.
        ruote.elemento(w * 8)->disegna(nullptr, 0, 0.0f);
        glPopMatrix();
    }
    for (int e = 0; e < alettoni3d.numero; ++e) {
        glPushMatrix();
        glMultMatrixf(&v->alettoni.elemento(e)->cinematica->matrice_locale[0][0]);
        alettoni3d.elemento(e)->disegna(nullptr, 0, 0.0f);
        glPopMatrix();
    }
    // The preview's colour would otherwise tint whatever is drawn next.
    glColor4f(1, 1, 1, 1);
}
