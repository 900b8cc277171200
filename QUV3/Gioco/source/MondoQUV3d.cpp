// The world's 3D view: building it from the world, the camera keys, the frame (shadow map, sky, eyes,
// environment map, post-processing), the sounds; the pit board; the shared shadow frame buffer and
// post-processing pipeline.
#include "MondoQUV3d.h"

#include "Circuito3d.h"
#include "CircuitoModello.h"
#include "GLcontext.h"
#include "InputDevice.h"
#include "KQ_Drawer.h"
#include "KQ_Log.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_Composizione.h"
#include "Kr8_Framebuffer.h"
#include "Kr8_GL.h"
#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"
#include "MondoQUVmodello.h"
#include "Ostacolo3d.h"
#include "OstacoloModello.h"
#include "QUV3base.h"
#include "SagomaDYX.h"
#include "Skydome.h"
#include "SoundDevice.h"
#include "Veicolo3d.h"
#include "VeicoloModello.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

// While this is null, disegna draws the shadow map in the window and copies it out from there.
// imposta_fbo_ombre creates and releases the buffer.
framebuffer2d* fbo_ombre = nullptr;
postprocessor2d* postprocessore_corrente = nullptr;

namespace {

const char* const testo_mondo = "Impossibile caricare Mondo3d";

// Key bindings the view reads.
constexpr int tasto_indietro = 9, tasto_avanti = 10, tasto_propria = 12, tasto_camera2 = 13, tasto_esterna = 14,
              tasto_pista = 15;

// Halves massimo until it fits in limite, so a power of two stays one: 4096 against 1280 goes to
// 2048 and then 1024. It stops at 1, even for a limit of zero.
int dimezza_finche_sopra(int massimo, int limite)
{
    int a = massimo;
    while (a > limite && a > 1)
        a /= 2;
    return a;
}

}  // namespace

// Gives both angles in radians, with 3.14 for half a turn, so 24 hours or 365 days make a full
// one. The division by 60000 is on integers and the sun moves in steps of a minute: tempo 90000
// with ora 2 counts one whole minute, or 2.0167 hours, an angle of about 0.528.
void angoli_sole(int32_t tempo, float ora, float giorno, float& orario, float& stagione)
{
    orario = (static_cast<float>(tempo / 60000) / 60.0f + ora) * 3.14f / 12.0f;
    stagione = (8.0f + giorno) * 3.14f / 182.5f;
}

// The pit board -------------------------------------------------------------------------------------

lecca_lecca::lecca_lecca(mondoQUV_modello* mondo) : entita3d("lecca lecca"), modello_mondo(mondo), composizione(nullptr)
{
    oggetto::trattieni(modello_mondo);
    try {
        texture2d::imposta_directory("materiali/", 0);
        materiale3d::imposta_directory("materiali/");
        shader3d::imposta_directory("materiali/");
        composizione3d::imposta_directory("oggetti/");
        geometria3d::imposta_parametri(1.0f, 1.0f, 1.0f);
        composizione = composizione3d::carica("leccalecca", 0, 0, 0, 1);
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the reference
        // taken above is given back here.
        rilascia(modello_mondo);
        throw;
    }
}

lecca_lecca::~lecca_lecca()
{
    rilascia(composizione);
    rilascia(modello_mondo);
}

void lecca_lecca::disegna(mondo3d* mondo, maschera_passate maschera, int tempo)
{
    if (!(maschera & PASSATA_OPACA))
        return;
    mondoQUV_modello* w = modello_mondo;
    if (w->indice_locale < 0)
        return;
    corpo_rigido_dy* corpo = w->corpo(w->indice_locale);
    const zona_pista zona = zona_di(static_cast<codice_posizione>(corpo->tracciamento.codice_pista));
    if (zona != zona_corsia_box && zona != zona_area_box)
        return;
    float punto[3];
    const float angolo = w->circuito->posizione_lecca_lecca(w->indice_locale, punto, corpo->sagoma->raggio);
    const float r = composizione->raggio;
    mondo->salva_matrice();
    mondo->trasla(punto[0], punto[1], punto[2]);
    mondo->ruota(angolo, 0, 1, 0);
    if (zona == zona_corsia_box) {
        // In the pit lane the board sways with a period of 2048 ms: at tempo 512 the sine is about
        // 1, which lifts it by 5% of its radius and tilts it by -0.05.
        const float s = std::sin(static_cast<float>(tempo % 2048) * 6.283f / 2048.0f);
        mondo->trasla(0, 0.05f * s * r, 0);
        mondo->ruota(-0.05f * s, 1, 0, 0);
    }
    // Read after the moves above, so elements 12 to 14, OpenGL's translation column, place the
    // board relative to the camera. A zero from calcola_visibilita skips the drawing.
    const float* m = mondo->ottieni_matrice(GL_MODELVIEW);
    float lod = 0.0f;
    if (mondo->calcola_visibilita(&lod, m[12], m[13], m[14], r, 0.25f) != 0)
        composizione->disegna(mondo, maschera, lod);
    mondo->ripristina_matrice();
}

// The view ------------------------------------------------------------------------------------------

mondoQUV3d::mondoQUV3d(mondoQUV_modello* mondo, mondoQUV3d** s)
    : modello_mondo(mondo), slot(s), scena(nullptr), oggetti(mondo != nullptr && mondo->corpi.numero > 0 ? mondo->corpi.numero : 1),
      tabellone(nullptr), mappa_ambiente(nullptr), mappa_ombre(nullptr), colore_nebbia{0, 0, 0, 1},
      densita_nebbia(0.0f), tempo_disegno(0), ultimo_tasto(0), modo_telecamera(1)
{
    if (modello_mondo != nullptr)
        oggetto::trattieni(modello_mondo);
}

// Runs on an object already constructed: if something here throws, the destructor can still take
// down the part that was built. That is why the destructor tests scena and tabellone for null.
void mondoQUV3d::costruisci()
{
    mondoQUV_modello* w = modello_mondo;
    scena = w->circuito->ottieni_circuito3d();
    aggiungi_entita(scena);
    if (scena->cielo != nullptr)
        aggiungi_entita(scena->cielo);
    if (scena->terreno != nullptr)
        aggiungi_entita(scena->terreno);
    // Vehicles go in first and obstacles second, the order in which the model fills corpi. An
    // index such as indice_seguito therefore names the same body in both lists; another order here
    // would make the camera follow the wrong one.
    for (int i = 0; i < w->veicoli.numero; ++i) {
        oggetto3d* o = w->veicoli.elemento(i)->ottieni_veicolo3d();
        o->azzera_stato_vista();
        oggetti.aggiungi(o);
        aggiungi_entita(o);
        o->imposta_suoni_circuito(scena);
        rilascia(o);
    }
    for (int i = 0; i < w->ostacoli.numero; ++i) {
        oggetto3d* o = w->ostacoli.elemento(i)->ottieni_ostacolo3d();
        o->azzera_stato_vista();
        oggetti.aggiungi(o);
        aggiungi_entita(o);
        o->imposta_suoni_circuito(scena);
        rilascia(o);
    }
    tabellone = new lecca_lecca(w);
    aggiungi_entita(tabellone);
    if (luce3d* sole = scena->luce_sole())
        aggiungi_luce(sole);
    imposta_luce_principale(scena->luce_cielo());
    esposizione_luci = scena->valore_luce();
    imposta_passate(opzioni_correnti.passate_render);
    imposta_fattore_lod(opzioni_correnti.fattore_lod);
    mappa_ambiente = texture2d::trova_o_crea("environment", 256, 256, 3);
    mappa_ambiente->imposta_bersaglio_colore(true);
    // The sky's blend starts from its last keyframe, and a frame reads the light value before it
    // blends: blend it once for the sun of the world's time, so that the first frame is lit by it.
    float orario, stagione;
    angoli_sole(static_cast<int32_t>(w->tempo()), w->ora, w->giorno, orario, stagione);
    scena->posiziona_sole(orario, stagione);
    scena->prepara_cielo(mappa_ambiente, colore_nebbia, &densita_nebbia, scena->valore_luce());
    esposizione_luci = scena->valore_luce();
    // imposta_fbo_ombre asks for the same name, so both reach one texture. If the frame buffer
    // exists, the surface was allocated there; if not, the texture becomes a depth target here,
    // because disegna copies the window's depth into it.
    mappa_ombre = texture2d::trova_o_crea("shadowmap", 16, 16, 4);
    if (fbo_ombre == nullptr)
        mappa_ombre->imposta_bersaglio_profondita(true);
}

mondoQUV3d::~mondoQUV3d()
{
    dispositivo_audio.ferma_suoni();
    rilascia(mappa_ambiente);
    rilascia(mappa_ombre);
    if (scena != nullptr && scena->luce_sole() != nullptr)
        rimuovi_luce(scena->luce_sole());
    imposta_luce_principale(nullptr);
    if (tabellone != nullptr) {
        rimuovi_entita(tabellone);
        rilascia(tabellone);
    }
    for (int i = 0; i < oggetti.numero; ++i)
        rimuovi_entita(oggetti.elemento(i));
    if (scena != nullptr) {
        if (scena->terreno != nullptr)
            rimuovi_entita(scena->terreno);
        if (scena->cielo != nullptr)
            rimuovi_entita(scena->cielo);
        rimuovi_entita(scena);
        rilascia(scena);
    }
    // Cleared only while it still points here. After a failed build ottieni_mondoQUV3d has already
    // emptied it.
    if (slot != nullptr && *slot == this)
        *slot = nullptr;
    // Comes last because slot points into the model: this may be its final reference, and the
    // write above needs it alive.
    rilascia(modello_mondo);
}

void mondoQUV3d::segui(int32_t indice)
{
    if (indice >= 0 && indice < modello_mondo->corpi.numero)
        modello_mondo->indice_seguito = indice;
}

// A key acts once while the device keeps reporting it, since an unchanged value counts as none. A
// 0 from the device is stored too, so the same key can act again after it.
void mondoQUV3d::gestisci_tasti_telecamera()
{
    int32_t tasto = static_cast<int32_t>(dispositivo_input.ultimo_tasto());
    if (tasto == ultimo_tasto)
        tasto = 0;
    else
        ultimo_tasto = tasto;
    for (int i = oggetti.numero - 1; i >= 0; --i)
        oggetti.elemento(i)->prepara_frame();
    applica_tasto(tasto);
}

void mondoQUV3d::applica_tasto(int32_t tasto)
{
    if (tasto == 0)
        return;
    const auto& t = opzioni_correnti.tasti;
    auto legato = [&](int b) { return static_cast<int32_t>(t[b]) == tasto; };
    mondoQUV_modello* w = modello_mondo;
    if (legato(tasto_propria)) {
        modo_telecamera = 1;
        segui(w->indice_locale);
    }
    // One key bound to both actions gives mode 3. With tasto_esterna alone, modes 0, 1 and 2 go to
    // 3, and from there a press adds one, so 3 becomes 4.
    if (legato(tasto_camera2))
        modo_telecamera = legato(tasto_esterna) ? 3 : 2;
    else if (legato(tasto_esterna))
        modo_telecamera = modo_telecamera + 1 > 2 ? modo_telecamera + 1 : 3;
    if (legato(tasto_pista))
        modo_telecamera = 0;
    if ((legato(tasto_indietro) || legato(tasto_avanti)) && w->indice_seguito < oggetti.numero && w->indice_seguito >= 0) {
        const bool indietro = legato(tasto_indietro);
        corpo_rigido_dy* b = oggetti.elemento(w->indice_seguito)->modello();
        auto oggetto_di = [&](corpo_rigido_dy* c) {
            for (int i = oggetti.numero - 1; i >= 0; --i) {
                oggetto3d* o = oggetti.elemento(i);
                if (o->modello() == c && o->numero_telecamere() > 0)
                    return i;
            }
            return -1;
        };
        // The model takes a held body out of the track ring, so it has no neighbours to step to.
        // Either key then picks the highest index whose body is not held and has a camera.
        if (b->flag & CORPO_FERMO) {
            for (int i = oggetti.numero - 1; i >= 0; --i) {
                oggetto3d* o = oggetti.elemento(i);
                if (!(o->modello()->flag & CORPO_FERMO) && o->numero_telecamere() > 0) {
                    segui(i);
                    break;
                }
            }
        } else {
            // successivo leads to the body behind on the track, precedente to the one ahead. The
            // walk skips bodies without a camera and ends on coming back to b, with the followed
            // body unchanged.
            nodo* n = indietro ? b->successivo : b->precedente;
            while (n != nullptr && n != b) {
                const int i = oggetto_di(static_cast<corpo_rigido_dy*>(n));
                if (i >= 0) {
                    segui(i);
                    break;
                }
                n = indietro ? n->successivo : n->precedente;
            }
        }
    }
}

// The copy in contesto_gl has to match GL, because disegna reads the window's rectangle from it
// instead of asking GL.
void mondoQUV3d::imposta_viewport(int x, int y, int w, int h)
{
    glViewport(x, y, w, h);
    contesto_gl.viewport[0] = x;
    contesto_gl.viewport[1] = y;
    contesto_gl.viewport[2] = w;
    contesto_gl.viewport[3] = h;
}

// Draws one frame for time t. Sun, camera and shadow map are done once; sky, fog, scene and
// post-processing are repeated for each eye. The viewport found on entry is taken as the window
// and is back in place on exit.
void mondoQUV3d::disegna(int32_t t)
{
    mondoQUV_modello* w = modello_mondo;
    imposta_tempo(t);
    float orario, stagione;
    angoli_sole(t, w->ora, w->giorno, orario, stagione);
    scena->posiziona_sole(orario, stagione);
    glPushMatrix();
    imposta_modo_matrice(GL_PROJECTION);
    carica_identita();
    imposta_modo_matrice(GL_MODELVIEW);
    carica_identita();
    const bool seguito = w->indice_seguito < oggetti.numero;
    oggetto3d* segue = seguito ? oggetti.elemento(w->indice_seguito) : nullptr;
    // With the eye offset at zero, the shadow map and a one-eyed picture are made from the centre;
    // the stereo modes place the camera again inside the loop.
    if (segue != nullptr) {
        opzioni_correnti.occhio = 0.0f;
        segue->imposta_telecamera(this, scena, modo_telecamera, t);
    }
    const int X = contesto_gl.viewport[0], Y = contesto_gl.viewport[1], W = contesto_gl.viewport[2],
              H = contesto_gl.viewport[3];
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    const int M = dimensione_max_texture();
    const bool ombre = (opzioni_correnti.passate_render & PASSATA_OMBRE) != 0;
    if (ombre) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(opzioni_correnti.shadowoffsetshack[0], opzioni_correnti.shadowoffsetshack[1]);
        if (fbo_ombre != nullptr) {
            kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo_ombre->id_gl);
            imposta_viewport(0, 0, fbo_ombre->larghezza, fbo_ombre->altezza);
            glClear(GL_DEPTH_BUFFER_BIT);
            disegna_mappa_ombre(0);
            kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        } else {
            // Without a frame buffer the map is drawn in the window's lower left corner, its sides
            // halved from M until they fit: 1280 by 720 with M at 4096 gives 1024 by 512. It must
            // be copied out before the eye loop clears the depth.
            const int a = dimezza_finche_sopra(M, X + W), b = dimezza_finche_sopra(M, Y + H);
            imposta_viewport(0, 0, a, b);
            glClear(GL_DEPTH_BUFFER_BIT);
            disegna_mappa_ombre(0);
            mappa_ombre->copia_da_schermo(0, 0, a, b);
        }
        imposta_viewport(X, Y, W, H);
        glPolygonOffset(-0.5f, -0.5f);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    int modo = 0;
    // The later tests win: side by side (2) beats the stereo3d pipeline (3), which beats separate
    // left and right buffers (1). A viewport that does not start at 0,0 gets one eye and no
    // pipeline.
    if (X == 0 && Y == 0) {
        if (opzioni_correnti.flag_video & 0x100)
            modo = 1;
        if (postprocessore_corrente != nullptr && std::strcmp(postprocessore_corrente->nome, "stereo3d") == 0)
            modo = 3;
        if (opzioni_correnti.flag_video & 0x200)
            modo = 2;
    }
    const int occhi = modo != 0 ? 2 : 1;
    const bool pipeline = postprocessore_corrente != nullptr && X == 0 && Y == 0;
    int dt = 0;
    for (int occhio = 0; occhio < occhi; ++occhio) {
        if (modo == 1)
            glDrawBuffer(occhio == 0 ? GL_BACK_LEFT : GL_BACK_RIGHT);
        float luce = scena->valore_luce();
        // Each eye gets half the width: with W at 1920 the second starts at 960. The aspect factor
        // makes up for the narrower viewport and returns to 1 after the loop. The pipeline is left
        // out of this mode, here and at the end of the eye.
        if (modo == 2) {
            imposta_viewport((occhio * W) / 2, 0, W / 2, H);
            contesto_gl.fattore_aspetto = 2.0f;
            luce = esposizione_luci;
        } else if (pipeline) {
            postprocessore_corrente->occhio = occhio;
            postprocessore_corrente->inizia();
            imposta_viewport(0, 0, postprocessore_corrente->larghezza, postprocessore_corrente->altezza);
            luce = scena->valore_luce() * postprocessore_corrente->fattore_esposizione;
        }
        esposizione_luci = luce;
        // Fills the fog colour and density, so it has to come before the fog calls that read them.
        scena->prepara_cielo(mappa_ambiente, colore_nebbia, &densita_nebbia, luce);
        glFogi(GL_FOG_MODE, GL_EXP);
        glFogf(GL_FOG_DENSITY, densita_nebbia);
        glFogfv(GL_FOG_COLOR, colore_nebbia);
        // Side by side, the clear stays inside this eye's half.
        if (modo == 2) {
            // glClear ignores the viewport but obeys the scissor box; without it the second eye's
            // clear would wipe out the first eye's picture.
            glScissor(contesto_gl.viewport[0], contesto_gl.viewport[1], contesto_gl.viewport[2], contesto_gl.viewport[3]);
            glEnable(GL_SCISSOR_TEST);
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (modo == 2)
            glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
        glEnable(GL_FOG);
        if (modo != 0) {
            carica_identita();
            if (segue != nullptr) {
                // Gives -1 for the first eye and +1 for the second. The identity is loaded first
                // because the matrix still holds the camera set before the loop or for the other
                // eye.
                opzioni_correnti.occhio = static_cast<float>(2 * occhio - 1);
                segue->imposta_telecamera(this, scena, modo_telecamera, t);
            }
        }
        if (ombre)
            prepara_proiezione_ombre(0);
        mondo3d::disegna();
        if (mappa_ambiente != nullptr && (modo == 0 || occhio == 1)) {
            const int X2 = contesto_gl.viewport[0], Y2 = contesto_gl.viewport[1], W2 = contesto_gl.viewport[2],
                      H2 = contesto_gl.viewport[3];
            // The copied area is centred sideways and flush with the top: a 1280 by 720 viewport
            // with M at 4096 gives 1024 by 512, starting at x 128 and y 208.
            const int s = dimezza_finche_sopra(M, W2), u = dimezza_finche_sopra(M, H2);
            if (modo_telecamera != 0) {
                if (!mappa_ambiente->bersaglio_colore)
                    mappa_ambiente->imposta_bersaglio_colore(true);
                mappa_ambiente->copia_da_schermo(X2 + (W2 - s) / 2, Y2 + H2 - u, s, u);
            } else if (mappa_ambiente->bersaglio_colore) {
                // In mode 0 the map goes back to its own pixels; the flag then keeps them from
                // being sent again on the next frame.
                mappa_ambiente->imposta_bersaglio_colore(false);
                mappa_ambiente->invia_pixel();
            }
        }
        // This drawing of the followed object comes after the copy, so it does not show in the
        // environment map.
        if (segue != nullptr) {
            if (modo_telecamera == 1 || modo_telecamera == 2)
                disegna_entita(segue);
            segue->azzera_stato_vista();
        }
        glDisable(GL_FOG);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        // Measured at the first eye alone: at the second, tempo_disegno would already equal t and
        // dt would be 0. A clock that jumps back gives 0, a gap of 5000 ms gives 1000.
        if (occhio == 0) {
            dt = t - tempo_disegno;
            tempo_disegno = t;
            dt = dt < 0 ? 0 : dt > 1000 ? 1000 : dt;
        }
        if (modo != 2 && pipeline) {
            imposta_modo_matrice(GL_PROJECTION);
            carica_identita();
            imposta_modo_matrice(GL_MODELVIEW);
            carica_identita();
            glDisable(GL_TEXTURE_2D);
            glAlphaFunc(GL_ALWAYS, 0.0f);
            glEnable(GL_BLEND);
            // In the stereo3d pipeline the second eye is added to the first instead of blended
            // over it, so both stay visible.
            if (modo == 3 && occhio == 1)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            postprocessore_corrente->tempo_frame = static_cast<float>(dt) / 1000.0f;
            postprocessore_corrente->esegui(X, Y, W, H);
            imposta_viewport(X, Y, W, H);
        }
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (modo == 1)
        glDrawBuffer(GL_BACK);
    if (modo == 2) {
        imposta_viewport(X, Y, W, H);
        contesto_gl.fattore_aspetto = 1.0f;
    }
    glPopMatrix();
}

void mondoQUV3d::aggiorna_suoni(int32_t tempo)
{
    scena->aggiorna_suono_ambiente();
    for (int i = 0; i < oggetti.numero; ++i)
        oggetti.elemento(i)->aggiorna_suoni(tempo);
}

// The caller receives a reference to release. vista itself is not counted, so the view goes away
// with its last holder and its destructor empties vista. Whatever was thrown during the build, the
// caller gets the testo_mondo string.
mondoQUV3d* mondoQUV_modello::ottieni_mondoQUV3d()
{
    if (vista != nullptr) {
        oggetto::trattieni(vista);
        return vista;
    }
    mondoQUV3d* v = nullptr;
    try {
        v = new mondoQUV3d(this, &vista);
        vista = v;
        v->costruisci();
    } catch (...) {
        // Both pointers are emptied before the release, so the half-built view's destructor leaves
        // the slot alone.
        vista = nullptr;
        if (v != nullptr) {
            v->slot = nullptr;
            rilascia(v);
        }
        LOG_QUV(2, testo_mondo, 0);
        throw testo_mondo;
    }
    return v;
}

// The shared frame buffer and pipeline ----------------------------------------------------------------

int imposta_fbo_ombre(bool acceso, int larghezza, int altezza)
{
    // Returns 1 when a frame buffer is ready, otherwise 0. An existing one keeps its size: switch
    // it off first to apply new measures.
    if (!acceso) {
        rilascia(fbo_ombre);
        fbo_ombre = nullptr;
        return 0;
    }
    if (fbo_ombre != nullptr)
        return 1;
    texture2d* t = nullptr;
    try {
        const int M = dimensione_max_texture();
        int a = M, b = M;
        // The side ends at the largest halving of M within 8/3 of the window side it is tested
        // against: for altezza 720 the limit is 1920, so 4096 goes to 2048 and then 1024.
        while (3 * a > 8 * altezza && a > 1)
            a /= 2;
        while (3 * b > 8 * larghezza && b > 1)
            b /= 2;
        t = texture2d::trova_o_crea("shadowmap", 16, 16, 4);
        t->alloca_superficie(a, b, 0, 0, opzioni_correnti.bit_profondita > 23 ? 3 : 2, 0);
        fbo_ombre = new framebuffer2d("fbshadowmap", a, b, 1, 0, 0, 0);
        fbo_ombre->collega_profondita(t);
        if (!fbo_ombre->completo()) {
            LOG_QUV(1, "Niente FBO ombre con Z - tento default", opzioni_correnti.bit_profondita);
            // The texture is taken off before its surface is allocated again in the fallback
            // format, then attached anew and tested once more below.
            fbo_ombre->collega_profondita(nullptr);
            t->alloca_superficie(a, b, 0, 0, 1, 0);
            fbo_ombre->collega_profondita(t);
        }
        rilascia(t);
        t = nullptr;
        if (fbo_ombre->completo())
            return 1;
        LOG_QUV(2, "FBO ombre incompleto!", 0);
    } catch (...) {
        rilascia(t);
    }
    // Reached after an incomplete buffer or an exception; either way fbo_ombre ends null and
    // disegna falls back on the window copy.
    LOG_QUV(1, "problemi con FBO Ombre", 0);
    rilascia(fbo_ombre);
    fbo_ombre = nullptr;
    return 0;
}

// Loads the pipeline file at position indice, counting from 1, and returns the number of files
// plus one. With three files, indice 2 loads the second and returns 4, while indice 5 keeps the
// current pipeline and also returns 4. The loop runs on after a load because the result needs the
// full count.
int imposta_postprocessing(int indice, int larghezza, int altezza)
{
    if (indice <= 0) {
        rilascia(postprocessore_corrente);
        postprocessore_corrente = nullptr;
        return 1;
    }
    int numero = 0;
    drawer* d = nullptr;
    try {
        d = new drawer("postprocessing/");
        shader3d::imposta_directory("postprocessing/");
        postprocessor2d::imposta_directory("postprocessing/");
        while (d->prossimo_con_estensione(".kr8f")) {
            ++numero;
            if (numero != indice)
                continue;
            if (postprocessore_corrente != nullptr && std::strcmp(postprocessore_corrente->nome, d->voce) == 0)
                continue;
            rilascia(postprocessore_corrente);
            // Emptied before carica, so that if it throws, the handler finds null and not a
            // pointer already released.
            postprocessore_corrente = nullptr;
            postprocessore_corrente = postprocessor2d::carica(d->voce, larghezza, altezza,
                                                              opzioni_correnti.bit_profondita > 23 ? 3 : 2,
                                                              opzioni_correnti.fbostencilhack);
            if (!postprocessore_corrente->completo()) {
                rilascia(postprocessore_corrente);
                postprocessore_corrente = nullptr;
            }
        }
        rilascia(d);
        return numero + 1;
    } catch (...) {
        rilascia(d);
        LOG_QUV(1, "problemi con FBO postprocessing", 0);
        rilascia(postprocessore_corrente);
        postprocessore_corrente = nullptr;
        return numero + 1;
    }
}

void nome_postprocessing(char* testo)
{
    // The name cut to the 63 characters the caller has room for.
    std::snprintf(testo, 64, "%.63s", postprocessore_corrente != nullptr ? postprocessore_corrente->nome : "(UNAVAILABLE)");
}
