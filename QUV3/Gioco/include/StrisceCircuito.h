// The marks a circuit draws over its models, as walks that hand their vertices to an output: the rubber
// on the racing line and the tyre marks as quad strips, the smoke as one shader-built quad per puff.
// The scene draws them with GL; tests collect them. No GL and no allocation here.
//
// Visibility V: int V(const float p[3], float raggio, float distanza_minima, float* lod), the world
// point's sphere test (0 culled). Strip output U: apri(), chiudi(), vertice(alfa, s, t, x, y, z), with
// colour (0, 0, 0, alfa) and texture coordinate (s, t). Smoke output F: sbuffo(normale[3], colore[4],
// posizione[3]).
#pragma once

#include "CircuitoModello.h"

// Rubber records k = 0, 1, ...: culled in groups of 16 by record 16g's first point (hidden from LOD
// distance 256 on), records of level 0.01 or less skipped, each strip opening with a transparent pair.
template <class V, class U>
void strisce_gommatura(const punto_gommatura* r, int numero, V&& visibile, U&& uscita)
{
    bool aperta = false;
    bool gruppo_visibile = false;
    for (int k = 0; k < numero; ++k) {
        if (k % 16 == 0) {
            float lod = 0.0f;
            gruppo_visibile = visibile(r[k].punto1, 128.0f, 0.0f, &lod) != 0 && lod < 256.0f;
        }
        if (!gruppo_visibile || r[k].livello <= 0.01f) {
            if (aperta)
                uscita.chiudi();
            aperta = false;
            continue;
        }
        float alfa = r[k].livello;
        if (!aperta) {
            uscita.apri();
            aperta = true;
            alfa = 0.0f;
        }
        uscita.vertice(alfa, 0.0f, 0.5f, r[k].punto2[0], r[k].punto2[1], r[k].punto2[2]);
        uscita.vertice(alfa, 2.0f, 0.5f, r[k].punto1[0], r[k].punto1[1], r[k].punto1[2]);
    }
    if (aperta)
        uscita.chiudi();
}

// The tyre marks of one wheel slot's h points in index order. Point i is drawn at its own position
// from i = 1 on with the opacity of point i - 1; point 0 never. A gap over 1 m (horizontal) closes the
// strip with a transparent pair and opens the next one transparent; marks laid after tempo are
// transparent. Visibility is tested at every 128th point, at gaps and at the last point (hidden from
// LOD distance 32 on).
template <class V, class U>
void striscia_segni(const segno_pneumatico* p, int h, int tempo, V&& visibile, U&& uscita)
{
    bool aperta = false;
    float c[3] = {0.0f, 0.0f, 0.0f};
    float a = 0.0f;
    for (int i = 0; i < h; ++i) {
        const bool ultimo = i + 1 >= h;
        const float* n = ultimo ? c : p[i + 1].posizione;
        bool salto = true;
        if (!ultimo) {
            const float dx = n[0] - c[0];
            const float dz = n[2] - c[2];
            salto = dx * dx + dz * dz > 1.0f;
        }
        bool disegna = aperta;
        if (i % 128 == 0 || salto) {
            float lod = 0.0f;
            const bool vista = visibile(n, 128.0f, 0.0f, &lod) != 0 && lod < 32.0f;
            if (!vista) {
                if (aperta) {
                    const float hx = p[i].semi_larghezza[0], hz = p[i].semi_larghezza[1];
                    uscita.vertice(0.0f, 0.0f, 0.5f, c[0] - hz, c[1], c[2] + hx);
                    uscita.vertice(0.0f, 1.0f, 0.5f, c[0] + hz, c[1], c[2] - hx);
                    uscita.chiudi();
                    aperta = false;
                }
                disegna = false;
            } else if (!aperta) {
                uscita.apri();
                aperta = true;
                a = 0.0f;
                c[0] = n[0], c[1] = n[1], c[2] = n[2];
                continue;
            }
        }
        if (disegna) {
            const float alfa = salto ? 0.0f : (p[i].tempo <= tempo ? a : 0.0f);
            const float hx = p[i].semi_larghezza[0], hz = p[i].semi_larghezza[1];
            uscita.vertice(alfa, 0.0f, 0.5f, c[0] - hz, c[1], c[2] + hx);
            uscita.vertice(alfa, 1.0f, 0.5f, c[0] + hz, c[1], c[2] - hx);
            a = p[i].opacita;
            if (salto) {
                uscita.chiudi();
                uscita.apri();
                a = 0.0f;
            }
        } else {
            a = p[i].opacita;
        }
        c[0] = n[0], c[1] = n[1], c[2] = n[2];
    }
    if (aperta)
        uscita.chiudi();
}

// Every wheel slot of the circuit with marks.
template <class V, class U>
void strisce_segni(const circuito_modello& m, int tempo, V&& visibile, U&& uscita)
{
    for (int s = 0; s < ruote_segni_circuito; ++s) {
        int h = m.massimo_segni[s];
        if (h > punti_segno_circuito)
            h = punti_segno_circuito;
        if (h > 0)
            striscia_segni(m.segni_ruota(s), h, tempo, visibile, uscita);
    }
}

// The puffs alive at tempo (start <= tempo <= end), oldest first from the ring's write position: the
// normal carries the age, the colour entry of the puff's kind (its alpha the time left / 6000) goes as
// the texture coordinate. colori: 16 entries of 4 floats, written.
template <class F>
void sbuffi_fumo(const sbuffo_fumo* s, int numero, int inizio, int tempo, float (*colori)[4], F&& uscita)
{
    if (numero <= 0)
        return;
    if (inizio < 0 || inizio >= numero)
        inizio = 0;
    for (int j = 0; j < numero; ++j) {
        const sbuffo_fumo& b = s[(inizio + j) % numero];
        if (b.inizio > tempo || tempo > b.fine)
            continue;
        const float normale[3] = {0.1f, static_cast<float>(tempo - b.riferimento) / 1800.0f, 0.1f};
        float* colore = colori[b.tipo & 15];
        colore[3] = static_cast<float>(b.fine - tempo) / 6000.0f;
        uscita.sbuffo(normale, colore, b.posizione);
    }
}
