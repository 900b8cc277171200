// Bitmap fonts: the atlas with its mip chain, and the text layout into the font's quad mesh.
#include "Kr8_Font.h"

#include "KQ_CaricatoreBMP.h"
#include "KQ_Log.h"
#include "Kr8_Cache.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_MeshPoligoni.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int vertici_font = 4 * texture_font2d::massimo_caratteri;
constexpr int float_vertice_font = 8;   // position, normal, texture u v
constexpr float lato_cella = 1.0f / 8.0f;
const char* const testo_niente_font = "Niente TextureFont2d";

// The image as luminance 255 and alpha = its value (the first byte of each pixel).
std::vector<unsigned char> leggi_immagine(const char* percorso, int& w, int& h)
{
    w = h = 0;
    int byte_pixel = 2;
    unsigned char* p = carica_bmp(percorso, nullptr, w, h, byte_pixel);
    std::vector<unsigned char> out(static_cast<size_t>(w) * h * 2);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        out[2 * i] = 255;
        out[2 * i + 1] = p[i * byte_pixel];
    }
    delete[] p;
    return out;
}

}  // namespace

void cella_carattere(unsigned char c, int& colonna, int& riga)
{
    if (c < 32 || c > 127) {
        colonna = riga = 0;
        return;
    }
    colonna = c % 8;
    riga = c <= 96 ? (c - 32) / 8 : (c - 64) / 8;
}

texture_font2d::texture_font2d(unsigned int t)
    : oggetto(crea_etichetta("TFNT")), texture(t), mesh(nullptr), caratteri_disposti(0), cursore{0.0f, 0.0f},
      larghezza_carattere(1.0f), altezza_carattere(1.0f), inclinazione(0.0f)
{
    mesh = new mesh_poligoni3d("mesh_font", vertici_font, float_vertice_font, massimo_caratteri, 4, MESH_DINAMICA);
    mesh->aggiungi_vertici(vertici_font);
    for (int v = 0; v < vertici_font; ++v)
        mesh->componente_vertice(v, ARRAY_NORMALI)[2] = 1.0f;
}

texture_font2d::~texture_font2d()
{
    rilascia(mesh);
    elimina_texture_gl(texture);
    cache_font.rimuovi(this);
}

void texture_font2d::imposta_directory(const char* testo, int usa_directory)
{
    cache_font.imposta_directory(testo, usa_directory != 0);   // kept to 127 characters
}

texture_font2d* texture_font2d::carica(const char* nome)
{
    if (texture_font2d* f = cache_font.trova(nome))
        return f;
    const char* percorso = cache_font.percorso(nome, ".bmp");   // fatal with the name when too long

    unsigned int t = 0;
    try {
        int w, h;
        std::vector<unsigned char> pixel = leggi_immagine(percorso, w, h);
        t = crea_texture_da_pixel(w, h, 2, 0x100, pixel.data());

        // Pre-made levels: <name><width/2>.bmp while such a file exists; the chain ends at width 1.
        int livello = 0;
        bool mip_da_file = false;
        char nome_livello[256];
        while (w > 1) {
            std::snprintf(nome_livello, sizeof nome_livello, "%s%d", nome, w / 2);
            if (!cache_font.esiste(nome_livello, ".bmp"))
                break;
            const char* mip = cache_font.percorso(nome_livello, ".bmp");
            // A level file of any other size than half the last is passed over like a missing one: it
            // would leave the chain incomplete, or, as wide as the last, name itself again for ever.
            int lw = 0, lh = 0;
            std::vector<unsigned char> pixel_livello = leggi_immagine(mip, lw, lh);
            if (lw != w / 2 || lh != (h > 1 ? h / 2 : 1)) {
                LOG_QUV(1, (std::string("Mipmap di misura errata: ") + mip).c_str(), 0);
                break;
            }
            w = lw;
            h = lh;
            pixel.swap(pixel_livello);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            invia_livello_texture(t, w, h, 2, 0x700, ++livello, pixel.data());
            mip_da_file = true;
        }
        // The rest of the chain by halving the last image read.
        if (mip_da_file) {
            while (w > 1) {
                dimezza_immagine(w, h, 2, 0, pixel.data(), pixel.data());
                w /= 2;
                h = h > 1 ? h / 2 : 1;
                invia_livello_texture(t, w, h, 2, 0x200, ++livello, pixel.data());
            }
        }
    } catch (...) {
        elimina_texture_gl(t);
        LOG_QUV(2, testo_niente_font, 0);
        throw testo_niente_font;
    }
    texture_font2d* f = new texture_font2d(t);
    cache_font.registra(nome, f);
    return f;
}

void texture_font2d::inizia_disegno(uint32_t array)
{
    if (texture != 0)
        glBindTexture(GL_TEXTURE_2D, texture);
    mesh->attiva_array(array);
}

void texture_font2d::termina_disegno()
{
    mesh->disattiva_array();
    glBindTexture(GL_TEXTURE_2D, 0);
}

void texture_font2d::disegna_testo(const char* testo, float x, float y)
{
    cursore[0] = x;
    cursore[1] = y;
    const float w = larghezza_carattere, h = altezza_carattere, spostamento = altezza_carattere * inclinazione;
    int n = 0;
    for (; testo[n] != '\0' && n < massimo_caratteri; ++n) {
        int colonna, riga;
        cella_carattere(static_cast<unsigned char>(testo[n]), colonna, riga);
        const float l = static_cast<float>(colonna) * lato_cella, r = l + lato_cella;
        const float alto = static_cast<float>(riga) * lato_cella, basso = alto + lato_cella;
        // The mesh's own layout: position at 0, normal at 3, texture at 6 of 8 floats.
        auto vertice = [&](int k, float vx, float vy, float u, float v) {
            float* p = mesh->vertici.voci + (4 * n + k) * float_vertice_font;
            p[0] = vx;
            p[1] = vy;
            p[2] = 0.0f;
            p[6] = u;
            p[7] = v;
        };
        vertice(0, cursore[0], cursore[1], l, basso);
        vertice(1, cursore[0] + spostamento, cursore[1] + h, l, alto);
        cursore[0] += w;
        vertice(2, cursore[0] + spostamento, cursore[1] + h, r, alto);
        vertice(3, cursore[0], cursore[1], r, basso);
    }
    caratteri_disposti = n;
    mesh->aggiorna_array();
    mesh->disegna_poligoni(0, n);
}
