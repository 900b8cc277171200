// The race display's GL drawing under the virtual display: SFONDO's corner opacities and the three text
// alignments, on a 4:3 and a 16:9 window, and the caller's matrices and viewport kept.
#include "ui/banco_ui.h"
#include "ui/sequenza.h"

#include "GLcontext.h"
#include "Kr8_Font.h"
#include "Titolatrice.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace banco_ui;

namespace {

elemento_titolatrice& metti(titolatrice& t, int i, int contenuto, float x, float y, float l, float a)
{
    elemento_titolatrice& e = t.elementi[i];
    e = elemento_titolatrice();
    e.contenuto = contenuto;
    e.x = x, e.y = y, e.l = l, e.a = a;
    e.p1 = e.p2 = a;
    e.riempimento_u = e.riempimento_v = 1;
    e.f1 = 100, e.f2 = 60, e.f3 = 60, e.f4 = 100;
    for (int c = 0; c < 4; ++c)
        e.colore_base[c] = e.colore_attivo[c] = 1;
    return e;
}

// Window pixel of a layout point: the 45-unit-high box is centred on the 60 x 45 layout.
struct mappa {
    int l, a;
    float px(float x) const
    {
        const float w = 45.0f * static_cast<float>(l) / static_cast<float>(a);
        return (x - (60.0f - w) / 2.0f) / w * static_cast<float>(l);
    }
    float py(float y) const { return y / 45.0f * static_cast<float>(a); }
};

void prova_disegno(int larghezza, int altezza)
{
    impostazioni imp;
    imp.larghezza = larghezza;
    imp.altezza = altezza;
    banco b(imp);
    const int esito = b.esegui(sequenza({
        {0, [&](banco& b, gui&) {
             texture_font2d::imposta_directory("veicoli/gt86/gui/", 0);
             texture_font2d* f = texture_font2d::carica("Titol_Font");
             titolatrice* t = new titolatrice();
             t->pagine[0] = 0x70040;
             t->maschera_pagine = 64;
             // SFONDO in white with the corner opacities 1, 0.5, 0.25, 0 (lower left, upper left, upper
             // right, lower right), at the layout's far corners so that the window shape shows.
             elemento_titolatrice& s = metti(*t, 0, 1, 0, 0, 60, 20);
             const float alfa[4] = {1.0f, 0.5f, 0.25f, 0.0f};
             std::memcpy(s.colore_base, alfa, sizeof alfa);
             s.colore_sfondo[0] = s.colore_sfondo[1] = s.colore_sfondo[2] = 1.0f;
             for (int i = 0; i < 3; ++i) {
                 elemento_titolatrice& e = metti(*t, 1 + i, 2, 10, 24 + 7 * i, 40, 4);
                 std::strcpy(e.testo, "HHHH");
                 e.flag = static_cast<uint32_t>(i);   // 0 left, 1 centred, 2 right
                 e.font = f;
                 oggetto::trattieni(f);
             }

             glViewport(0, 0, larghezza, altezza);
             contesto_gl.viewport[0] = contesto_gl.viewport[1] = 0;
             contesto_gl.viewport[2] = larghezza;
             contesto_gl.viewport[3] = altezza;
             glClearColor(0, 0, 0, 1);
             glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
             glMatrixMode(GL_MODELVIEW);
             glLoadIdentity();
             glTranslatef(123.0f, 0.0f, 0.0f);   // a camera left by the 3D view
             t->disegna(0, nullptr, nullptr, nullptr, 0);

             GLfloat mv[16];
             glGetFloatv(GL_MODELVIEW_MATRIX, mv);
             EXPECT_FLOAT_EQ(mv[12], 123.0f);
             glLoadIdentity();

             const mappa m{larghezza, altezza};
             auto vicino = [&](float x, float y) {
                 return b.pixel(static_cast<int>(m.px(x)), static_cast<int>(m.py(y)));
             };
             // Corners, just inside.
             EXPECT_NEAR(vicino(0.3f, 0.3f).r, 255, 12);
             EXPECT_NEAR(vicino(0.3f, 19.7f).r, 128, 12);
             EXPECT_NEAR(vicino(59.7f, 19.7f).r, 64, 12);
             EXPECT_NEAR(vicino(59.7f, 0.3f).r, 0, 12);
             // The box stays on the layout: left of x = 0 nothing is drawn (16:9 has room there).
             if (m.px(0) > 4.0f) {
                 EXPECT_EQ(b.pixel(static_cast<int>(m.px(0)) - 3, static_cast<int>(m.py(10))).r, 0);
             }

             // Each text's lit columns along the middle of its box.
             for (int i = 0; i < 3; ++i) {
                 const float y = 24 + 7 * i + 2;
                 int primo = -1, ultimo = -1;
                 for (int px = 0; px < larghezza; ++px)
                     if (b.pixel(px, static_cast<int>(m.py(y))).r > 100) {
                         if (primo < 0)
                             primo = px;
                         ultimo = px;
                     }
                 ASSERT_GE(primo, 0) << "text " << i << " not drawn";
                 const float carattere = m.px(4) - m.px(0);
                 if (i == 0) {
                     EXPECT_NEAR(primo, m.px(10), carattere) << "left";
                 } else if (i == 1) {
                     EXPECT_NEAR((primo + ultimo) / 2.0f, m.px(30), carattere / 2) << "centred";
                 } else {
                     EXPECT_NEAR(ultimo, m.px(50), carattere) << "right";
                     EXPECT_GT(primo, m.px(30));
                 }
             }
             b.salva_schermata("display");
             rilascia(t);
             rilascia(f);
         }},
    }));
    EXPECT_EQ(esito, 0);
}

}  // namespace

TEST(TitolatriceDisegno, CornerOpacitiesAndAlignmentsAtFourThirds) { prova_disegno(800, 600); }

TEST(TitolatriceDisegno, CornerOpacitiesAndAlignmentsAtSixteenNinths) { prova_disegno(1280, 720); }
