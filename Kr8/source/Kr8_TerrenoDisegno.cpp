// The terrain's tiles and its drawing: tiled strips repeated with the grid's period, the immediate-mode
// path for grids too small for tiles, and the skirt ring.
#include "Kr8_Terreno.h"

#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Kr8_Mondo.h"

#include "KQ_Log.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// Where the next sphere test starts: the plane that culled last, shared by all terrains.
int piano_iniziale = 0;

// Division rounded towards minus infinity, where C++ rounds towards zero: -1 over 4 gives -1, not
// 0, and -5 over 4 gives -2. Tiles at negative positions thus land in the right repetition of the
// grid.
int dividi_per_difetto(int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

// A sphere is culled only when it lies wholly behind one plane, so one near a frustum corner may
// still pass. The starting plane affects how soon the answer comes, not the answer. disegna must
// have filled piani_oggetto first.
int terreno3d::sfera_visibile(float x, float y, float z, float r) const
{
    for (int k = 0; k < 6; ++k) {
        const int p = (piano_iniziale + k) % 6;
        const float* piano = piani_oggetto[p];
        if (piano[0] * x + piano[1] * y + piano[2] * z + piano[3] < -r) {
            piano_iniziale = p;
            return 0;
        }
    }
    return 1;
}

void terreno3d::libera_blocchi()
{
    rilascia(blocchi);
    blocchi = nullptr;
    for (int l = 0; l < massimo_livelli; ++l) {
        delete[] indici_lod[l];
        indici_lod[l] = nullptr;
        numero_indici_lod[l] = 0;
    }
    blocchi_per_lato = 0;
}

// Copies the heights into per-tile vertices, so a later change of the grid shows only after
// another call. Each tile has t + 3 vertices per side: t + 1 for its cells plus a ring for the
// skirt.
void terreno3d::costruisci_blocchi()
{
    libera_blocchi();
    const int t = dimensione_blocco;
    const int per_lato = n / t;
    if (per_lato < 2) {
        LOG_QUV(1, "troppo poche geometrie x terreno!", per_lato);
        return;
    }
    const int lato = t + 3;
    try {
        blocchi = new elenco<geometria3d>(per_lato * per_lato);
        for (int tz = 0; tz < per_lato; ++tz) {
            for (int tx = 0; tx < per_lato; ++tx) {
                geometria3d* g = new geometria3d("G_TERRENO", lato * lato, 3);
                // Added in the order tx + per_lato * tz, which disegna_blocchi relies on for its
                // lookup.
                blocchi->aggiungi(g);
                rilascia(g);   // the list holds it
                float minimo = ottieni_altezza(tx * t, tz * t);
                for (int k = -1; k <= t + 1; ++k) {
                    for (int l = -1; l <= t + 1; ++l) {
                        const int v = g->aggiungi_vertice();
                        const int gx = l + tx * t, gz = k + tz * t;
                        const float h = ottieni_altezza(gx, gz);
                        float* p = g->valore(v, 0);
                        p[0] = static_cast<float>(l) * passo + static_cast<float>(tx * t) * passo;
                        p[1] = h;
                        p[2] = static_cast<float>(k) * passo + static_cast<float>(tz * t) * passo;
                        // Central differences across two cells give the negated slope. With
                        // heights 3 on the left and 1 on the right and passo 1, nx is 1: the
                        // normal leans towards the lower side.
                        float nx = (ottieni_altezza(gx - 1, gz) - ottieni_altezza(gx + 1, gz)) / (2.0f * passo);
                        float ny = 1.0f;
                        float nz = (ottieni_altezza(gx, gz - 1) - ottieni_altezza(gx, gz + 1)) / (2.0f * passo);
                        const float lunghezza = std::sqrt(nx * nx + ny * ny + nz * nz);
                        if (lunghezza < 1e-36f) {
                            nx = nz = 0.0f;
                            ny = 1.0f;
                        } else {
                            nx /= lunghezza;
                            ny /= lunghezza;
                            nz /= lunghezza;
                        }
                        float* nn = g->valore(v, 1);
                        nn[0] = nx;
                        nn[1] = ny;
                        nn[2] = nz;
                        // The ring's heights belong to neighbouring tiles and stay out of the
                        // minimum.
                        if (k >= 0 && k <= t && l >= 0 && l <= t && h < minimo)
                            minimo = h;
                    }
                }
                // Skirt: the outer ring copies its inner neighbours, lowered to the tile's minimum.
                auto gonna = [&](int da, int a) {
                    g->copia_vertice(g, da, a);
                    g->valore(a, 0)[1] = minimo;
                };
                // The skirt keeps the x and z of the edge and so hangs straight down, covering
                // gaps beside tiles drawn at another level. The ring's four corners are written
                // too, but the strips do not index them.
                for (int c = 0; c <= t + 2; ++c) {
                    gonna(1 * lato + c, 0 * lato + c);
                    gonna((t + 1) * lato + c, (t + 2) * lato + c);
                    gonna(c * lato + 1, c * lato + 0);
                    gonna(c * lato + t + 1, c * lato + t + 2);
                }
                g->carica_vbo();
            }
        }
        // One index list per level, shared by all tiles, with the step doubling while it fits: t =
        // 64 gives steps 1 to 64, seven lists if massimo_livelli allows. Unused entries stay null,
        // which ends the level search when drawing.
        for (int l = 0, s = 1; l < massimo_livelli; ++l, s *= 2) {
            numero_indici_lod[l] = costruisci_striscia_lod(t, s, nullptr);
            indici_lod[l] = new uint32_t[numero_indici_lod[l]];
            costruisci_striscia_lod(t, s, indici_lod[l]);
            if (2 * s > t)
                break;
        }
    } catch (...) {
        LOG_QUV(1, "Impossibile creare geometria x terreno!", 0);
        // A half-built set is dropped whole, which leaves the terrain to the immediate path.
        libera_blocchi();
        return;
    }
    blocchi_per_lato = per_lato;
    celle_blocco = t;
    vertici_lato = lato;
    lato_blocco = static_cast<float>(t) * passo;
}

void terreno3d::disegna(mondo3d* mondo, unsigned passate)
{
    if (materiale == nullptr || !mondo_valido(mondo))
        return;
    const float* m = mondo->ottieni_matrice(GL_MODELVIEW);
    for (int p = 0; p < 6; ++p) {
        const piano_frustum& f = mondo->piani[p];
        // Multiplying the plane, as a row, by the column-major modelview matrix moves it into
        // object space, so tile centres can be tested untransformed.
        for (int j = 0; j < 4; ++j)
            piani_oggetto[p][j] = f.a * m[4 * j] + f.b * m[4 * j + 1] + f.c * m[4 * j + 2] + f.d * m[4 * j + 3];
    }
    // Minus the transposed rotation times the translation, which inverts the matrix only while it
    // holds no scaling. A pure translation of (0, -5, 0) puts the camera at y = 5.
    for (int i = 0; i < 3; ++i)
        camera[i] = -(m[12] * m[4 * i] + m[13] * m[4 * i + 1] + m[14] * m[4 * i + 2]);
    // A camera beyond 2^30 cells, or not a number, has no cell to stand on: there is nothing to draw.
    constexpr float celle_massime = 1073741824.0f;
    if (!(std::fabs(camera[0] * inverso_passo) < celle_massime && std::fabs(camera[2] * inverso_passo) < celle_massime))
        return;

    materiale3d::imposta_ombre((passate & PASSATA_OMBRE) != 0);
    materiale->inizia_passata();
    dettaglio_effettivo = mondo->scala_proiezione * mondo->fattore_lod * fattore_dettaglio;
    if (blocchi != nullptr)
        disegna_blocchi(mondo);
    else
        disegna_immediato();
    materiale->termina_passata();
}

void terreno3d::disegna_blocchi(mondo3d* mondo)
{
    const float w = lato_blocco;
    const int t = celle_blocco;
    const int per_lato = blocchi_per_lato;
    const int blocco_x = static_cast<int>(std::floor(camera[0] / w));
    const int blocco_z = static_cast<int>(std::floor(camera[2] / w));
    // Half the tiles per side: raggio_vista 256 and t = 64 give 2, so i runs from blocco_x - 2 to
    // blocco_x + 1.
    const int mezzo = raggio_vista / (2 * t);
    // t + 4 is one row plus one column, so this is the middle vertex of the diagonal: for t = 64,
    // 33 * 68 is row 33, column 33.
    const int centro = (vertici_lato / 2) * (t + 4);
    const float raggio = 0.71f * w;

    mondo->imposta_modo_matrice(GL_MODELVIEW);
    mondo->salva_matrice();
    float ultimo_x = 1e7f, ultimo_z = 1e7f;
    for (int i = blocco_x - mezzo; i < blocco_x + mezzo; ++i) {
        for (int j = blocco_z - mezzo; j < blocco_z + mezzo; ++j) {
            // The mask works as a modulo when per_lato is a power of two. With per_lato = 4, i =
            // -1 picks tile 3, and ox is -4 * w, which moves that tile from 3 * w to -w.
            geometria3d* g = blocchi->elemento((i & (per_lato - 1)) + per_lato * (j & (per_lato - 1)));
            const float ox = static_cast<float>(dividi_per_difetto(i, per_lato)) * static_cast<float>(per_lato) * w;
            const float oz = static_cast<float>(dividi_per_difetto(j, per_lato)) * static_cast<float>(per_lato) * w;
            const float* c = g->valore(centro, 0);
            const float cx = c[0] + ox, cy = c[1], cz = c[2] + oz;
            if (!sfera_visibile(cx, cy, cz, raggio))
                continue;
            // State changes only when the tile falls in another repetition. Restoring and saving
            // again returns to the base matrix, so translations do not add up.
            if (ox != ultimo_x || oz != ultimo_z) {
                mondo->ripristina_matrice();
                mondo->salva_matrice();
                mondo->trasla(ox, 0.0f, oz);
                // Object-plane texture coordinates use the vertex before the translation, so the
                // shift goes into the constant term: an ox of 256 with piano_s[0] = 0.5 adds 128.
                // The base constant comes from the material, as piano_s[3] is overwritten here.
                piano_s[3] = piano_s[0] * ox + piano_s[2] * oz + materiale->piano_s[0][3];
                piano_t[3] = piano_t[0] * ox + piano_t[2] * oz + materiale->piano_t[0][3];
                glTexGenfv(GL_S, GL_OBJECT_PLANE, piano_s);
                glTexGenfv(GL_T, GL_OBJECT_PLANE, piano_t);
                ultimo_x = ox;
                ultimo_z = oz;
            }
            const float dx = cx - camera[0], dz = cz - camera[2];
            // Tiles within one tile width of the camera keep full detail; beyond that, each
            // doubling of e adds a level. An e of 5 goes to 2.5, 1.25 and 0.625, which gives level
            // 3, a step of 8 cells.
            float e = dettaglio_effettivo * (std::sqrt(dx * dx + dz * dz) - w);
            int livello = 0;
            while (e > 1.0f && livello + 1 < massimo_livelli && indici_lod[livello + 1] != nullptr) {
                ++livello;
                e *= 0.5f;
            }
            g->attiva_array();
            g->imposta_array(static_cast<unsigned>(materiale->array_richiesti));
            glDrawElements(GL_TRIANGLE_STRIP, numero_indici_lod[livello], GL_UNSIGNED_INT, indici_lod[livello]);
            g->disattiva_array();
        }
    }
    mondo->ripristina_matrice();
    piano_s[3] = materiale->piano_s[0][3];
    piano_t[3] = materiale->piano_t[0][3];
    glTexGenfv(GL_S, GL_OBJECT_PLANE, piano_s);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, piano_t);
}

void terreno3d::vertice_immediato(int a, int r) const
{
    const float hh = ottieni_altezza(a, r);
    const float nx = (hh - ottieni_altezza(a + 1, r)) * inverso_passo;
    const float nz = (hh - ottieni_altezza(a, r + 1)) * inverso_passo;
    // The vertical part approximates the square root of 1 - nx * nx - nz * nz for gentle slopes:
    // nx = 0.2 gives 0.98 against 0.9798.
    glNormal3f(nx, 1.0f - (nx * nx + nz * nz) * 0.5f, nz);
    glVertex3f(static_cast<float>(a) * passo, hh, static_cast<float>(r) * passo);
}

void terreno3d::disegna_immediato()
{
    const int t = dimensione_blocco;
    // For a power-of-two t this snaps the centre to the nearest multiple of 2 * t: with t = 64,
    // cell 100 gives 164 & -128 = 128. The block layout therefore stays put during small camera
    // moves.
    const int cx = static_cast<int>(camera[0] * inverso_passo + static_cast<float>(t)) & -(2 * t);
    const int cz = static_cast<int>(camera[2] * inverso_passo + static_cast<float>(t)) & -(2 * t);
    const int r = raggio_vista / 2;
    const float raggio = 1.74f * static_cast<float>(t) * passo;
    for (int e = cz - r + t; e < cz + r; e += 2 * t) {
        for (int g = cx - r + t; g < cx + r; g += 2 * t) {
            if (!sfera_visibile(static_cast<float>(g) * passo, ottieni_altezza(g, e), static_cast<float>(e) * passo,
                                raggio))
                continue;
            const float dg = static_cast<float>(g - cx), de = static_cast<float>(e - cz);
            const float distanza = std::sqrt(dg * dg + de * de) * dettaglio_effettivo;
            int u = 1;
            if (distanza >= 1.0f) {
                // Finds the first power of two above distanza, capped at t: 3 gives a step of 4
                // cells, 4 gives 8.
                while (static_cast<float>(u) <= distanza && u < t)
                    u *= 2;
                if (u > t)
                    u = t;
            }
            for (int v = e - t; v < e + t; v += u) {
                glBegin(GL_QUAD_STRIP);
                for (int a = g - t; a <= g + t; a += u) {
                    vertice_immediato(a, v + u);
                    vertice_immediato(a, v);
                }
                glEnd();
            }
        }
    }
}

// Draws a band from a square of half side 16 at height -c to one of half side b at height 0. The
// fifth pass repeats the first corner pair to close it.
void terreno3d::disegna_contorno(mondo3d*, unsigned passate, float b, float c)
{
    if (materiale == nullptr)
        return;
    materiale3d::imposta_ombre((passate & PASSATA_OMBRE) != 0);
    materiale->inizia_passata();
    glBegin(GL_QUAD_STRIP);
    glNormal3f(0.0f, 1.0f, 0.0f);
    const float esterni[4][2] = {{-16.0f, -16.0f}, {16.0f, -16.0f}, {16.0f, 16.0f}, {-16.0f, 16.0f}};
    const float interni[4][2] = {{-b, -b}, {b, -b}, {b, b}, {-b, b}};
    for (int k = 0; k <= 4; ++k) {
        glVertex3f(esterni[k % 4][0], -c, esterni[k % 4][1]);
        glVertex3f(interni[k % 4][0], 0.0f, interni[k % 4][1]);
    }
    glEnd();
    materiale->termina_passata();
}
