// The race display's GL drawing: an orthographic 45-unit-high box centred on a 60 x 45 layout, and each
// element the evaluation lets through drawn in its own rotated frame.
#include "Titolatrice.h"

#include "GLcontext.h"
#include "Kr8_Font.h"

#include <GL/gl.h>

#include <cstring>

namespace {

// Receives elements one at a time from valuta and carries two things between them: the open font
// batch in font_ and the last icon texture in legata. Texture mapping is expected on at entry, so
// a branch that turns it off for a plain quad turns it on again. Anything drawn without the font
// closes the batch first.
class disegno_gl : public destinazione_titolatrice {
public:
    ~disegno_gl() override { chiudi_font(); }

    void elemento(const elemento_titolatrice& e, const resa_elemento& r) override
    {
        if (r.tipo == resa_icona && e.texture == 0)
            return;
        glPushMatrix();
        // GL applies the last transform first: a vertex is moved by minus half the size, rotated,
        // then moved to the centre, so the element turns about its middle. With x 10, l 4 and no
        // rotation, local 0 goes to -2 and lands at 10.
        glTranslatef(e.x + e.l / 2.0f, e.y + e.a / 2.0f, 0.0f);
        glRotatef(e.rotazione, 0.0f, 0.0f, 1.0f);
        glTranslatef(-e.l / 2.0f, -e.a / 2.0f, 0.0f);
        const float* colore = r.attivo ? e.colore_attivo : e.colore_base;
        switch (r.tipo) {
        case resa_testo: testo(e, r.testo, colore); break;
        case resa_icona: icona(e, colore); break;
        default: sfondo(e); break;
        }
        glPopMatrix();
    }

    void chiudi_font()
    {
        // Clearing font_ makes a second call do nothing, which matters because both disegna and
        // the destructor call it.
        if (font_) {
            font_->termina_disegno();
            font_ = nullptr;
        }
    }
    uint32_t legata = 0;   // texture bound last by an icon

private:
    void testo(const elemento_titolatrice& e, const char* t, const float* colore)
    {
        if (!e.font)
            return;
        if (e.colore_sfondo[3] > 0.1f) {
            chiudi_font();
            glDisable(GL_TEXTURE_2D);
            glColor4fv(e.colore_sfondo);
            glBegin(GL_QUADS);
            glVertex2f(0.0f, 0.0f);
            glVertex2f(0.0f, e.a);
            glVertex2f(e.l, e.a);
            glVertex2f(e.l, 0.0f);
            glEnd();
            glEnable(GL_TEXTURE_2D);
        }
        glColor4fv(colore);
        // Consecutive texts in the same font share one batch; a change of font ends the old batch
        // before starting the new one.
        if (e.font != font_) {
            chiudi_font();
            e.font->inizia_disegno(0x600);
            font_ = e.font;
        }
        e.font->larghezza_carattere = e.p1;
        e.font->altezza_carattere = e.p2;
        const float n = static_cast<float>(std::strlen(t));
        float x = 0.0f, y = (e.a - e.p2) / 2.0f;
        // Flag 1 centres, 2 aligns right, 3 continues from the font's cursor, and other values
        // start at the left. With l 20, p1 1 and four characters, x is 8 centred and 16 on the
        // right.
        if (e.flag == 1)
            x = (e.l - n * e.p1) / 2.0f;
        else if (e.flag == 2)
            x = e.l - n * e.p1;
        else if (e.flag == 3) {
            x = e.font->cursore[0];
            y = e.font->cursore[1];
        }
        e.font->disegna_testo(t, x, y);
        // The font may have bound its own texture, so the next icon must bind again even if it
        // repeats the last one.
        legata = 0;
    }

    void icona(const elemento_titolatrice& e, const float* colore)
    {
        // The batch's atlas binding would be lost to the icon's texture.
        chiudi_font();
        glColor4fv(colore);
        if (e.texture != legata) {
            glBindTexture(GL_TEXTURE_2D, e.texture);
            legata = e.texture;
        }
        // The fills cut the quad and its texture coordinates together, so the picture is cropped
        // and not squeezed: u 0.5 draws the left half of the icon at its normal scale.
        const float u = e.riempimento_u, v = e.riempimento_v;
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(0.0f, 1.0f - v);
        glVertex2f(0.0f, e.a * v);
        glTexCoord2f(u, 1.0f - v);
        glVertex2f(e.l * u, e.a * v);
        glTexCoord2f(u, 1.0f);
        glVertex2f(e.l * u, 0.0f);
        glEnd();
    }

    void sfondo(const elemento_titolatrice& e)
    {
        chiudi_font();
        glDisable(GL_TEXTURE_2D);
        // The colour comes from colore_sfondo, while the four numbers of colore_base serve as the
        // alphas of the four corners, starting at the origin and going up first.
        const float* c = e.colore_sfondo;
        glBegin(GL_QUADS);
        glColor4f(c[0], c[1], c[2], e.colore_base[0]);
        glVertex2f(0.0f, 0.0f);
        glColor4f(c[0], c[1], c[2], e.colore_base[1]);
        glVertex2f(0.0f, e.a);
        glColor4f(c[0], c[1], c[2], e.colore_base[2]);
        glVertex2f(e.l, e.a);
        glColor4f(c[0], c[1], c[2], e.colore_base[3]);
        glVertex2f(e.l, 0.0f);
        glEnd();
        glEnable(GL_TEXTURE_2D);
        legata = 0;
    }

    texture_font2d* font_ = nullptr;
};

}  // namespace

void titolatrice::disegna(int32_t tempo, const classifica* piloti, const mondoQUV_modello* mondo,
                          const conseguimenti* traguardi, uint32_t override_pagine)
{
    quadro_titolatrice q;
    riempi_quadro(q, tempo, piloti, mondo, traguardi, override_pagine);

    // The height stays 45 and the width follows the viewport: 1600 x 900 with factor 1 gives 80,
    // so x runs from -10 to 70. A zero height would divide by zero, hence the preset.
    float w = 45.0f;
    if (contesto_gl.viewport[3] != 0)
        w = 45.0f * contesto_gl.fattore_aspetto * static_cast<float>(contesto_gl.viewport[2]) /
            static_cast<float>(contesto_gl.viewport[3]);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho((60.0f - w) / 2.0f, w / 2.0f + 30.0f, 0.0, 45.0, 1.0, -1.0);
    // The caller's model-view (a camera, after the 3D view) is kept and the display drawn from identity.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    {
        // The inner scope ends the batch through the destructor even if valuta throws; on the
        // normal path it is closed before the matrices are popped.
        disegno_gl d;
        valuta(q, d);
        d.chiudi_font();
        if (d.legata != 0)
            glBindTexture(GL_TEXTURE_2D, 0);
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // The matrix mode is not among the pushed attribute groups, so it is set by hand.
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}
