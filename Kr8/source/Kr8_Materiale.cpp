// Materials: construction, queries and the GL state of the render passes.
#include "Kr8_Materiale.h"

#include "Kr8_Cache.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_GL.h"
#include "Kr8_Lettore.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"

#include "KQ_Log.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <cmath>
#include <cstring>

// Scales the emission at the start of every colour pass, so a change takes effect with the next
// one.
float esposizione_luci = 1.0f;

float materiale3d::posizione_osservatore[3] = {0.0f, 0.0f, 0.0f};
float materiale3d::parametro_camera = 0.005f;
float materiale3d::peso_ombra = 1.0f;
float materiale3d::piani_ombra[4][4] = {};
// Unshifted copy of the third row of piani_ombra, from which the two depth adjustments start.
float materiale3d::piano_r_base[4] = {};

namespace {

void imposta4(float* v, float a, float b, float c, float d)
{
    v[0] = a;
    v[1] = b;
    v[2] = c;
    v[3] = d;
}

// Binds the texture of a unit, or nothing when the slot is empty.
void lega(texture2d* t)
{
    glBindTexture(GL_TEXTURE_2D, t ? t->id_gl : 0);
}

void attiva_unita(int i)
{
    kr8gl::ActiveTexture(GL_TEXTURE0 + i);
}

// Binds the textures of units n - 1 down to 0.
void lega_unita(texture2d* const* texture, int n)
{
    // Counting down leaves unit 0 active, and code that sets a texture environment or plane
    // afterwards acts on that unit.
    for (int i = n - 1; i >= 0; --i) {
        attiva_unita(i);
        lega(texture[i]);
    }
}

// Unbinds units n - 1 down to 0.
void slega_unita(int n)
{
    for (int i = n - 1; i >= 0; --i) {
        attiva_unita(i);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void carica_piani_ombra()
{
    // The planes go to whichever unit is active, so attiva_unita has to come first.
    glTexGenfv(GL_S, GL_OBJECT_PLANE, materiale3d::piani_ombra[0]);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, materiale3d::piani_ombra[1]);
    glTexGenfv(GL_R, GL_OBJECT_PLANE, materiale3d::piani_ombra[2]);
    glTexGenfv(GL_Q, GL_OBJECT_PLANE, materiale3d::piani_ombra[3]);
}

// Units above the count of the program, when a slot index could exceed the material's arrays.
int limita_unita(int n)
{
    return n < 0 ? 0 : n > materiale3d::massimo_unita ? materiale3d::massimo_unita : n;
}

}  // namespace

void carica_piano_ricentrato(unsigned coordinata, const float* piano)
{
    const float* o = materiale3d::posizione_osservatore;
    // This is the coordinate the plane yields at the observer. Taking its whole part off the
    // offset keeps coordinates near the observer small, and a repeating texture looks the same
    // after a whole-number shift. With plane (1, 0, 0, 0.25) and the observer at x = 100, u is
    // 100.25, floored to 100; the offset becomes -99.75 and the coordinate there 0.25.
    float u = o[0] * piano[0] + o[1] * piano[1] + o[2] * piano[2] + piano[3];
    // From 8388608, which is 2 to the 23rd, a float has no fraction left and floor would change
    // nothing.
    if (std::fabs(u) < 8388608.0f)
        u = std::floor(u);
    float p[4] = {piano[0], piano[1], piano[2], piano[3]};
    // Shifts of up to 16 are not worth making, so the plane is then loaded unchanged. The work is
    // done on a copy, and the material keeps its own plane.
    if (std::fabs(u) > 16.0f)
        p[3] = piano[3] - u;
    glTexGenfv(coordinata, GL_OBJECT_PLANE, p);
}

// A new material has flag_materiale 0, which sends every pass to the older layout's methods until
// a loader sets flags. The index -1 means that no program is chosen, and alpha blending starts
// switched on.
materiale3d::materiale3d(const char* nome_materiale)
    : oggetto(crea_etichetta("Kr8M")), esponente_speculare(32), fattore_fresnel(0.0f), unita_fisse(0),
      unita_lette(0), unita_stencil(0), indice_shader(-1), indice_shader_ombra(-1), maschera_passate(0),
      array_richiesti(0), numero_unita(0), numero_shader(0), numero_shader_ombra(0), flag_materiale(0), brillante(0),
      trasparente_v5(0), alfablending_v5(1), stencil_v5(0), additivo(0), premoltiplicato(0), ombreggiato_v5(0),
      ombreggiante_v5(0), colore_spec_separato(0)
{
    if (std::strlen(nome_materiale) > static_cast<size_t>(lunghezza_nome))
        ERRORE_FATALE(nome_materiale, 0);
    std::strcpy(nome, nome_materiale);
    imposta4(riflessione, 1, 1, 1, 1);
    imposta4(ambiente, 0, 0, 0, 1);
    imposta4(coeff_lambert, 0, 0, 0, 0);
    imposta4(speculare, 0, 0, 0, 0);
    imposta4(emissione, 0, 0, 0, 0);
    imposta4(speculare_fisso, 0, 0, 0, 0);
    imposta4(emissione_corrente, 0, 0, 0, 1);
    // The slots must be null from the start, because the destructor and imposta_texture release
    // whatever they hold.
    std::memset(texture, 0, sizeof texture);
    std::memset(flag_unita, 0, sizeof flag_unita);
    std::memset(flag_unita_v5, 0, sizeof flag_unita_v5);
    std::memset(parametri, 0, sizeof parametri);
    std::memset(piano_s, 0, sizeof piano_s);
    std::memset(piano_t, 0, sizeof piano_t);
    std::memset(shader, 0, sizeof shader);
}

materiale3d::~materiale3d()
{
    // All slots are walked, not just the first numero_unita, so the count need not be right for
    // everything to be released.
    for (int i = 0; i < massimo_unita; ++i) {
        rilascia(shader[i]);
        rilascia(texture[i]);
    }
    cache_materiali.rimuovi(this);
}

void materiale3d::imposta_directory(const char* testo)
{
    cache_materiali.imposta_directory(testo);
}

void materiale3d::imposta_texture(int unita, texture2d* t)
{
    if (!t)
        FALLISCI(nome);
    // numero_unita starts at 0, so it has to be set before any texture can be assigned.
    if (unita < 0 || unita >= numero_unita || unita >= massimo_unita)
        FALLISCI(t->nome);
    // The new texture is retained before the old one is released. If both are the same object, the
    // reverse order could destroy it in between.
    oggetto::trattieni(t);
    rilascia(texture[unita]);
    texture[unita] = t;
}

// A material belongs to one of two layouts: separate fields for the older one, bits of
// flag_materiale for the current one. These queries accept the mark of either, except con_envmap,
// which knows just the bit.
bool materiale3d::riflettente() const { return brillante || (flag_materiale & MAT_RIFLETTENTE); }
bool materiale3d::con_envmap() const { return flag_materiale & MAT_ENVMAP; }
bool materiale3d::trasparente() const { return trasparente_v5 || (flag_materiale & MAT_TRASPARENTE); }
bool materiale3d::alfablending() const { return alfablending_v5 || (flag_materiale & MAT_ALFABLENDING); }
bool materiale3d::stencil() const { return stencil_v5 || (flag_materiale & MAT_STENCIL); }
bool materiale3d::ombreggiato() const { return ombreggiato_v5 || (flag_materiale & MAT_OMBREGGIATO); }
bool materiale3d::ombreggiante() const { return ombreggiante_v5 || (flag_materiale & MAT_OMBREGGIANTE); }

void materiale3d::imposta_trasparente(bool si)
{
    // The older layout can be switched both ways, while in the current one the bit can be added
    // but false is ignored. Setting a bit while flag_materiale is 0 would turn the material into
    // one of the current layout, so that case uses the field. The alpha blending and shadow
    // casting setters follow the same scheme.
    if (flag_materiale == 0)
        trasparente_v5 = si;
    else if (si)
        flag_materiale |= MAT_TRASPARENTE;
}

void materiale3d::imposta_alfablending(bool si)
{
    if (flag_materiale == 0)
        alfablending_v5 = si;
    else if (si)
        flag_materiale |= MAT_ALFABLENDING;
}

void materiale3d::imposta_ombreggiato(bool si)
{
    ombreggiato_v5 = si;
}

void materiale3d::imposta_ombreggiante(bool si)
{
    if (flag_materiale == 0)
        ombreggiante_v5 = si;
    else if (si)
        flag_materiale |= MAT_OMBREGGIANTE;
}

int materiale3d::campionatori_colore() const
{
    // The current layout keeps its colour program in slot 0, the older one in the slot named by
    // indice_shader. Without a program the count is 0 and no unit is bound.
    const shader3d* s = flag_materiale ? shader[0] : (indice_shader >= 0 ? shader[indice_shader] : nullptr);
    return s ? limita_unita(s->numero_campionatori) : 0;
}

int materiale3d::campionatori_ombra() const
{
    return shader[1] ? limita_unita(shader[1]->numero_campionatori) : 0;
}

int materiale3d::unita_ombra_v5() const
{
    // Without a colour program the shadow program's own sampler count is bound.
    if (indice_shader >= 0 && shader[indice_shader])
        return limita_unita(shader[indice_shader]->numero_campionatori);
    if (indice_shader_ombra >= 0 && shader[indice_shader_ombra])
        return limita_unita(shader[indice_shader_ombra]->numero_campionatori);
    return 0;
}

// Current layout ---------------------------------------------------------------------------------------

void materiale3d::inizia_passata()
{
    // Sets up blending, material colours, textures and program for the current layout, and leaves
    // in array_richiesti the vertex arrays the geometry must supply. termina_passata has to follow
    // before another material begins.
    if (flag_materiale == 0) {
        inizia_passata_v5();
        return;
    }
    const uint32_t F = flag_materiale;
    // Passes start from the usual alpha blend function, which the end of a pass restores, so plain
    // alpha blending needs no call here. The later tests override the earlier ones: with both
    // special bits set, the premultiplied function stays.
    if (!((F & MAT_ALFABLENDING) && !(F & MAT_STENCIL)))
        glBlendFunc(GL_ONE, GL_ZERO);
    if (F & MAT_SOVRAIMPRESSO)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    if (F & MAT_PREMOLTALFA)
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    for (int i = 0; i < 3; ++i) {
        // In this layout the ambient colour follows the reflection colour and is overwritten on
        // every pass.
        ambiente[i] = riflessione[i];
        emissione_corrente[i] = emissione[i] * esposizione_luci;
    }
    // The alpha of the emission carries the shadow weight. A material that receives no shadows
    // gets 1, the same value imposta_ombre stores when shadows are off.
    emissione_corrente[3] = (F & MAT_OMBREGGIATO) ? peso_ombra : 1.0f;
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambiente);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, riflessione);
    glMaterialfv(GL_FRONT, GL_SPECULAR, speculare);
    glMaterialfv(GL_FRONT, GL_EMISSION, emissione_corrente);
    glMateriali(GL_FRONT, GL_SHININESS, esponente_speculare);

    array_richiesti = (F & MAT_TANGENTE_EXTRA1) ? ARRAY_NORMALI | ARRAY_AUSILIARI : ARRAY_NORMALI;
    // The order ends on unit 0, the one imposta_parametri_oggetto then writes to.
    for (int i = campionatori_colore() - 1; i >= 0; --i) {
        attiva_unita(i);
        lega(texture[i]);
        const uint32_t u = flag_unita[i];
        // The masks are tested separately, so one flag can count in several. Flags 0x02 meet both
        // 0xBA and 0x46: no coordinate array, but both planes. Flags 0x04 miss 0xBA and meet 0x46:
        // the array is requested and the planes are loaded too.
        if (!(u & 0xBA))
            array_richiesti |= ARRAY_COORD_TEX;
        if (u & UNITA_COORDTEX_EXTRA1)
            array_richiesti |= ARRAY_AUSILIARI;
        if (u & 0x46) {
            carica_piano_ricentrato(GL_S, piano_s[i]);
            carica_piano_ricentrato(GL_T, piano_t[i]);
        }
        if (u & UNITA_COORDTEX_SHADOWMAP)
            carica_piani_ombra();
        // This comes after the shadow planes because both write the R plane; when a unit has both
        // flags, the parameters win.
        if (u & UNITA_MODO_PARAMETRI)
            glTexGenfv(GL_R, GL_OBJECT_PLANE, parametri[i]);
    }
    if (shader[0])
        shader[0]->attiva();
}

void materiale3d::termina_passata()
{
    if (flag_materiale == 0) {
        termina_passata_v5();
        return;
    }
    // The blend function is left alone when 0x8 is the one bit set among those in 0x708. Flags
    // 0x008 skip the call, 0x108 make it.
    if ((flag_materiale & 0x708) != 0x8)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    kr8gl::UseProgram(0);
    // The count comes from the same method as at the start, so the units bound there are the ones
    // cleared.
    slega_unita(campionatori_colore());
}

void materiale3d::inizia_passata_ombra()
{
    if (flag_materiale == 0) {
        inizia_passata_ombra_v5();
        return;
    }
    // Depth needs positions alone, so the mask starts empty except for billboards, which also need
    // normals. Textures are bound just for MAT_STENCIL, and termina_passata_ombra tests the same
    // bit before clearing them.
    array_richiesti = (flag_materiale & MAT_BILLBOARD) ? ARRAY_NORMALI : 0;
    if (flag_materiale & MAT_STENCIL) {
        array_richiesti |= ARRAY_COORD_TEX;
        lega_unita(texture, campionatori_ombra());
    }
    if (shader[1])
        shader[1]->attiva();
}

void materiale3d::termina_passata_ombra()
{
    if (flag_materiale == 0) {
        termina_passata_ombra_v5();
        return;
    }
    kr8gl::UseProgram(0);
    if (flag_materiale & MAT_STENCIL)
        slega_unita(campionatori_ombra());
}

void materiale3d::cambia(materiale3d* precedente)
{
    // The old material must finish first: its end resets blending, program and textures, and would
    // undo the new material's state if it ran later. Null is accepted for the first material of a
    // sequence.
    if (precedente)
        precedente->termina_passata();
    inizia_passata();
}

// Older layouts ----------------------------------------------------------------------------------------

void materiale3d::inizia_passata_v5()
{
    // Same scheme as in inizia_passata, with fields in place of bits: the last matching test
    // decides the blend function.
    if (alfablending_v5 == 0 || stencil_v5)
        glBlendFunc(GL_ONE, GL_ZERO);
    if (additivo)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    if (premoltiplicato)
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    for (int i = 0; i < 3; ++i)
        emissione_corrente[i] = emissione[i] * esposizione_luci;
    emissione_corrente[3] = ombreggiato_v5 ? peso_ombra : 1.0f;
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambiente);
    glMateriali(GL_FRONT, GL_SHININESS, esponente_speculare);
    glMaterialfv(GL_FRONT, GL_EMISSION, emissione_corrente);
    array_richiesti = ARRAY_NORMALI;

    // With a usable program this branch does everything and returns; the fixed-function setup
    // below serves materials without one.
    if (indice_shader >= 0 && shader[indice_shader]) {
        // The alpha of the diffuse colour carries the Fresnel factor to the program. It is written
        // into riflessione itself and stays there after the pass.
        riflessione[3] = fattore_fresnel;
        glMaterialfv(GL_FRONT, GL_DIFFUSE, riflessione);
        glMaterialfv(GL_FRONT, GL_SPECULAR, speculare);
        for (int i = campionatori_colore() - 1; i >= 0; --i) {
            attiva_unita(i);
            lega(texture[i]);
            // The unit's parameters travel as its texture environment colour. On unit 0 the last
            // two are replaced in the local copy by the camera parameter and the shadow weight, so
            // parametri keeps its values.
            float colore[4] = {parametri[i][0], parametri[i][1], parametri[i][2], parametri[i][3]};
            if (i == 0) {
                colore[2] = parametro_camera;
                colore[3] = emissione_corrente[3];
            }
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colore);
            const uint32_t v = flag_unita_v5[i];
            // A unit with any bit of 0x7F00 does not ask for the coordinate array. With 0x0400 it
            // asks for the auxiliary array instead, since that bit is also in 0xC00.
            if (!(v & 0x7F00))
                array_richiesti |= ARRAY_COORD_TEX;
            if (v & 0xC00)
                array_richiesti |= ARRAY_AUSILIARI;
            if (v & UNITA5_SHADOWMAP)
                carica_piani_ombra();
            if (v & UNITA5_UVOBJ) {
                const float zero[4] = {0, 0, 0, 0};
                carica_piano_ricentrato(GL_S, piano_s[i]);
                carica_piano_ricentrato(GL_T, piano_t[i]);
                glTexGenfv(GL_R, GL_OBJECT_PLANE, zero);
                glTexGenfv(GL_Q, GL_OBJECT_PLANE, zero);
            }
            // This has to follow the previous block, which zeroes the R and Q planes; with both
            // flags these two planes replace the zeros.
            if (v & UNITA5_UVALT) {
                glTexGenfv(GL_R, GL_OBJECT_PLANE, piano_s[i]);
                glTexGenfv(GL_Q, GL_OBJECT_PLANE, piano_t[i]);
            }
        }
        shader[indice_shader]->attiva();
        return;
    }

    // With the alpha test on, fragments pass above an alpha of 0.6. termina_passata_v5 puts
    // GL_ALWAYS back.
    if (stencil_v5)
        glAlphaFunc(GL_GREATER, 0.6f);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, riflessione);
    glMaterialfv(GL_FRONT, GL_SPECULAR, speculare_fisso);
    // Adds the specular part after texturing, so that the texture does not darken the highlights.
    if (colore_spec_separato)
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    // termina_passata_v5 leaves texturing enabled on unit 0, so a material without fixed units has
    // to switch it off itself.
    if (unita_fisse < 1)
        glDisable(GL_TEXTURE_2D);
    for (int i = limita_unita(unita_fisse) - 1; i >= 0; --i) {
        attiva_unita(i);
        glEnable(GL_TEXTURE_2D);
        lega(texture[i]);
        const uint32_t v = flag_unita_v5[i];
        // Three ways to combine a unit with the previous result: multiply, add when the first
        // parameter exceeds 0.5, or mix by a constant colour.
        if (v & UNITA5_MODULA) {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        } else if (parametri[i][0] > 0.5f) {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
        } else {
            // GL_INTERPOLATE weighs the texture by the constant and the previous colour by the
            // remainder: a component of 0.25 gives 0.25 of the texture plus 0.75 of what came
            // before. The alphas are multiplied.
            const float costante[4] = {parametri[i][0], parametri[i][1], parametri[i][2], 1.0f};
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, costante);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_CONSTANT);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PREVIOUS);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
        }
        if (!(v & 0x7F00))
            array_richiesti |= ARRAY_COORD_TEX;
        if (v & 0xC00)
            array_richiesti |= ARRAY_AUSILIARI;
        if (v & UNITA5_UVSFERA) {
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glEnable(GL_TEXTURE_GEN_S);
            glEnable(GL_TEXTURE_GEN_T);
        }
        // Tested after the sphere map, so object planes win when a unit has both flags.
        if (v & UNITA5_UVOBJ) {
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
            carica_piano_ricentrato(GL_S, piano_s[i]);
            carica_piano_ricentrato(GL_T, piano_t[i]);
            glEnable(GL_TEXTURE_GEN_S);
            glEnable(GL_TEXTURE_GEN_T);
        }
    }
}

void materiale3d::termina_passata_v5()
{
    // This is the exact opposite of the case in which inizia_passata_v5 left the blend function
    // alone, so it is restored whenever it was changed.
    if (!(alfablending_v5 && !stencil_v5 && !additivo && !premoltiplicato))
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (indice_shader >= 0 && shader[indice_shader]) {
        kr8gl::UseProgram(0);
        slega_unita(campionatori_colore());
        return;
    }
    if (stencil_v5)
        glAlphaFunc(GL_ALWAYS, 0.0f);
    if (colore_spec_separato)
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
    for (int i = limita_unita(unita_fisse) - 1; i >= 0; --i) {
        attiva_unita(i);
        glBindTexture(GL_TEXTURE_2D, 0);
        // Unit 0 stays enabled and returns to modulation, the state the next material may expect.
        // The higher units are switched off, or they would go on texturing later geometry.
        if (i > 0)
            glDisable(GL_TEXTURE_2D);
        else
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // Generated coordinates take precedence over the coordinate array, so generation left on
        // would affect the next user of the unit.
        if (flag_unita_v5[i] & 0x2100) {
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
        }
    }
}

void materiale3d::inizia_passata_ombra_v5()
{
    // Three cases: a shadow program, a cut-out drawn with the fixed alpha test, or plain depth
    // without textures. termina_passata_ombra_v5 repeats the first two tests, so the fields they
    // read must not change between the two calls.
    if (indice_shader_ombra >= 0 && shader[indice_shader_ombra]) {
        array_richiesti = ARRAY_NORMALI | ARRAY_COORD_TEX;
        lega_unita(texture, unita_ombra_v5());
        shader[indice_shader_ombra]->attiva();
        return;
    }
    if (stencil_v5 && unita_stencil > 0) {
        glAlphaFunc(GL_GREATER, 0.6f);
        array_richiesti = ARRAY_COORD_TEX;
        for (int i = limita_unita(unita_fisse) - 1; i >= 0; --i) {
            // Units that add or mix are skipped; the alpha test works on the modulated textures.
            if (!(flag_unita_v5[i] & UNITA5_MODULA))
                continue;
            attiva_unita(i);
            glEnable(GL_TEXTURE_2D);
            lega(texture[i]);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        return;
    }
    array_richiesti = 0;
    glDisable(GL_TEXTURE_2D);
}

void materiale3d::termina_passata_ombra_v5()
{
    if (indice_shader_ombra >= 0 && shader[indice_shader_ombra]) {
        kr8gl::UseProgram(0);
        slega_unita(unita_ombra_v5());
        return;
    }
    if (stencil_v5 && unita_stencil > 0) {
        glAlphaFunc(GL_ALWAYS, 0.0f);
        for (int i = limita_unita(unita_fisse) - 1; i >= 0; --i) {
            if (!(flag_unita_v5[i] & UNITA5_MODULA))
                continue;
            attiva_unita(i);
            glBindTexture(GL_TEXTURE_2D, 0);
            glDisable(GL_TEXTURE_2D);
        }
    }
}

// Engine-wide values -----------------------------------------------------------------------------------

void materiale3d::imposta_parametri_oggetto(float a, float b, float c, float d)
{
    // Meant to follow the start of a pass, which leaves unit 0 active. The current layout receives
    // all four values as the R plane. The older one takes a and b, and repeats the camera
    // parameter and shadow weight that inizia_passata_v5 put in the same colour; c and d are not
    // used there.
    if (flag_materiale) {
        const float piano[4] = {a, b, c, d};
        glTexGenfv(GL_R, GL_OBJECT_PLANE, piano);
    } else {
        const float colore[4] = {a, b, parametro_camera, ombreggiato_v5 ? peso_ombra : 1.0f};
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colore);
    }
}

void materiale3d::imposta_ombre(bool si)
{
    // The weight is inverted: 0 with shadows on, 1 with shadows off.
    peso_ombra = si ? 0.0f : 1.0f;
}

void materiale3d::imposta_proiezione_ombre(int unita, const float* m)
{
    if (unita < 0 || unita > numero_unita_texture())
        return;
    // The matrix is stored by columns while a plane needs a row, so row 0 collects m[0], m[4],
    // m[8] and m[12].
    for (int r = 0; r < 4; ++r)
        imposta4(piani_ombra[r], m[r], m[4 + r], m[8 + r], m[12 + r]);
    // A new projection resets the base, and with it any earlier depth shift or tilt.
    std::memcpy(piano_r_base, piani_ombra[2], sizeof piano_r_base);
}

void materiale3d::sposta_profondita_ombre(float x)
{
    // Starts from the stored base, so repeated calls do not add up: with base -0.5 and x = 0.01
    // the result is -0.49 however often it is called. inclina_profondita_ombre does the same for
    // the z coefficient.
    piani_ombra[2][3] = piano_r_base[3] + x;
}

void materiale3d::inclina_profondita_ombre(float x)
{
    piani_ombra[2][2] = piano_r_base[2] + x;
}

void materiale3d::imposta_parametro_camera(float x)
{
    parametro_camera = x;
}

void materiale3d::imposta_posizione_osservatore(float x, float y, float z)
{
    // Planes are recentred when a pass begins, so the position must be set before the materials of
    // a frame start.
    posizione_osservatore[0] = x;
    posizione_osservatore[1] = y;
    posizione_osservatore[2] = z;
}

void materiale3d::ripristina_stato_gl()
{
    // Brings back the state that the passes take for granted, for use after other code has drawn.
    // Units 1 and 0 are reset, ending with unit 0 active; higher units are not touched.
    glAlphaFunc(GL_ALWAYS, 0.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_FOG);
    kr8gl::UseProgram(0);
    for (int i = 1; i >= 0; --i) {
        attiva_unita(i);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
}
