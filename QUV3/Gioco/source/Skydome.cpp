/*
 * Builds the sky dome, the terrain of the circuit and two OpenGL lights from a scene file and a
 * sky configuration, then draws the sky behind the world. The constructor loads the resources in a
 * fixed order and releases them again if a step throws. At run time posiziona_sole turns the sun,
 * prepara blends the sky for that sun height and hands the colours to the lights, and disegna
 * draws with the latest blend, so they belong in that order. Drawing uses the shader when its
 * program exists and a textured pyramid otherwise.
 */
#include "Skydome.h"

#include "CircuitoModello.h"
#include "KQ_CaricatoreBMP.h"
#include "KQ_File.h"
#include "Kr8_GL.h"
#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Kr8_Shader.h"
#include "Kr8_Terreno.h"
#include "Kr8_Texture2d.h"
#include "QUV3base.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* testo_impossibile_circuito = "Impossibile caricare il Circuito";

void imposta4(float* v, float a, float b, float c, float d)
{
    v[0] = a, v[1] = b, v[2] = c, v[3] = d;
}

}  // namespace

// The pointers start null so that libera can run after a failure at whatever step. nome_sfondo
// must point to a string; the text "NULL" means that the scene names no background.
skydome::skydome(const char* nome_sfondo, circuito_modello* m, std::FILE* f)
    : entita3d("skybox"), modello(nullptr), sfondo(nullptr), materiale_terreno(nullptr), terreno(nullptr),
      nuvole(nullptr), shader(nullptr), geometria(nullptr), copertura(0.0f), ultimo_disegno(1000000),
      fase_nuvole(0), numero_fotogrammi(0), fotogrammi(nullptr), sole(nullptr), cielo(nullptr), lucentezza(0.0f),
      matrice_camera(), indici()
{
    priorita = (opzioni_correnti.skyboxhack & 1) ? -2 : 2;
    imposta4(ambiente, 0, 0, 0, 1);
    imposta4(diffusa, 0, 0, 0, 1);
    imposta4(speculare, 0, 0, 0, 1);
    imposta4(emissione, 0, 0, 0, 1);
    imposta4(colore_ambiente_texture, 0.6f, 0, 0, 0);
    sole = new luce3d("Sole", GL_LIGHT0);
    cielo = new luce3d("Cielo", GL_LIGHT1);
    calcola_direzione_sole(sole->posizione, 0.7853403f, 0.0f, 0.0f, 3.14f);
    // A fourth component of 0 makes OpenGL read the position as a direction, so the light is
    // infinitely far away.
    sole->posizione[3] = 0.0f;
    imposta4(cielo->posizione, 0, -1, 0, 0);
    try {
        if (std::strcmp(nome_sfondo, "NULL") != 0)
            sfondo = texture2d::carica(nome_sfondo, 1, 0, 0);

        // The background above and the terrain material are loaded before the directories change
        // below, so their names are resolved in the directories that the caller had set.
        lettore_scena l(f);
        descrizione_terreno t;
        leggi_terreno(l, m->dimensione_griglia() > 0, t);
        modello = m;   // borrowed until the end of construction
        costruisci_terreno(t);

        texture2d::imposta_directory("materiali/");
        shader3d::imposta_directory("materiali/");
        materiale3d::imposta_directory("materiali/");
        // Without a background from the scene, one of two stock images is taken, depending on
        // whether the track is wet. It must exist, since disegna draws nothing while sfondo is
        // null.
        if (!sfondo)
            sfondo = texture2d::carica(m->pista_bagnata ? "sfondolato_b" : "sfondolato", 1, 0, 0);
        carica_fotogrammi();
        nuvole = texture2d::carica("cloud_noise", 1, 0, 0);
        shader = shader3d::carica("day_skydome_shader");
        costruisci_cupola();
    } catch (...) {
        // No reference to the circuit is held yet, so the pointer is cleared first; otherwise
        // libera would give back one that belongs to the caller. The destructor does not run for a
        // constructor that throws, hence the explicit call.
        modello = nullptr;
        libera();
        LOG_QUV(2, testo_impossibile_circuito, 0);
        throw testo_impossibile_circuito;
    }
    // From here on the circuit is shared, and libera returns this reference.
    oggetto::trattieni(m);
}

skydome::~skydome()
{
    libera();
}

// Serves both the destructor and a half-finished constructor. Pointers are cleared after release
// so that a second call finds nothing to free again.
void skydome::libera()
{
    rilascia(modello);
    modello = nullptr;
    rilascia(geometria);
    geometria = nullptr;
    rilascia(shader);
    shader = nullptr;
    rilascia(nuvole);
    nuvole = nullptr;
    rilascia(terreno);
    terreno = nullptr;
    rilascia(materiale_terreno);
    materiale_terreno = nullptr;
    rilascia(sfondo);
    sfondo = nullptr;
    delete[] fotogrammi;
    fotogrammi = nullptr;
    rilascia(cielo);
    cielo = nullptr;
    rilascia(sole);
    sole = nullptr;
}

// Chooses between three cases: no terrain, heights written in the scene file, or heights taken
// from the grid the circuit already has. In the first case terreno stays null, which disegna
// allows for.
void skydome::costruisci_terreno(const descrizione_terreno& t)
{
    if (t.forma == descrizione_terreno::nessuno)
        return;
    if (t.forma == descrizione_terreno::in_linea) {
        materiale_terreno = materiale3d::carica(t.materiale.c_str());
        const int n = t.celle;
        // Every height is in hand before the circuit's grid is rebuilt.
        modello->distruggi_griglia();
        // The circuit's grid gets the same cell count and side as the visible terrain, so the
        // surface used by the model and the one drawn agree point by point.
        modello->crea_griglia(n, t.lato);
        terreno = new terreno3d("terreno", n, t.lato);
        terreno->imposta_materiale(materiale_terreno);
        terreno->imposta_fattore_dettaglio(t.fattore_dettaglio);
        terreno->imposta_parametro_ausiliario(t.ausiliario);
        std::memcpy(terreno->ottieni_piano_s(), t.piano_s, sizeof t.piano_s);
        std::memcpy(terreno->ottieni_piano_t(), t.piano_t, sizeof t.piano_t);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // Heights are stored row by row: with n = 4, the point i = 1, j = 2 is element 2 *
                // 4 + 1 = 9.
                const float h = t.altezze[static_cast<size_t>(j) * n + i];
                terreno->imposta_altezza(i, j, h);
                modello->imposta_altezza_griglia(i, j, h);
            }
        // The blocks come last because they are built from the heights set in the loop.
        terreno->costruisci_blocchi();
        return;
    }
    // In the remaining case the circuit's grid is the source and is left unchanged; an empty grid
    // gives no terrain.
    const int n = modello->dimensione_griglia();
    if (n <= 0)
        return;
    materiale_terreno = materiale3d::carica(t.materiale.c_str());
    terreno = new terreno3d("terreno", n, modello->lato_cella());
    terreno->imposta_materiale(materiale_terreno);
    terreno->imposta_fattore_dettaglio(t.fattore_dettaglio);
    terreno->imposta_parametro_ausiliario(t.ausiliario);
    std::memcpy(terreno->ottieni_piano_s(), t.piano_s, sizeof t.piano_s);
    std::memcpy(terreno->ottieni_piano_t(), t.piano_t, sizeof t.piano_t);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            terreno->imposta_altezza(i, j, modello->altezza_griglia(i, j));
    terreno->costruisci_blocchi();
}

void skydome::carica_fotogrammi()
{
    descrizione_cielo d;
    {
        file f("materiali/skydome.config", file_lettura);
        lettore_scena l(f.flusso);
        leggi_cielo(l, d);
    }
    numero_fotogrammi = static_cast<int>(d.fotogrammi.size());
    // One slot more than the frames read, so that fotogrammi[k + 1] exists for the last frame too.
    // It is filled below with a copy of that frame.
    fotogrammi = new fotogramma_cielo[numero_fotogrammi + 1]();
    for (int k = 0; k < numero_fotogrammi; ++k) {
        const fotogramma_letto& letto = d.fotogrammi[static_cast<size_t>(k)];
        fotogramma_cielo& out = fotogrammi[k];
        out.altezza_sole = letto.altezza_sole;
        out.base_nuvole = letto.base_nuvole;
        out.terzo_valore = letto.terzo_valore;
        // A level of 0 in the file counts as not given and becomes 1.
        out.livello_mappa = letto.livello_mappa == 0.0f ? 1.0f : letto.livello_mappa;
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 3; ++j)
                out.colori[i][j] = letto.colori[i][j];
        std::memcpy(out.valori, letto.valori, sizeof out.valori);

        const std::string percorso = "materiali/" + letto.mappa;
        // These hold the wanted size going in and are compared with the required size after the
        // load.
        int w = lato_mappa_cielo, h = lato_mappa_cielo, b = 3;
        unsigned char* pixel = carica_bmp(percorso.c_str(), nullptr, w, h, b);
        if (w != lato_mappa_cielo || h != lato_mappa_cielo || b < 3) {
            // The pixels are freed by hand before the throw; the frames allocated so far are left
            // to libera, called by the constructor's handler.
            delete[] pixel;
            LOG_QUV(2, testo_env_map_errata, w);
            throw testo_env_map_errata;
        }
        // Source pixels are b bytes apart but the map keeps 3 of them. With b = 4, pixel 2 is
        // copied from bytes 8 to 10 into bytes 6 to 8.
        for (int p = 0; p < lato_mappa_cielo * lato_mappa_cielo; ++p)
            std::memcpy(out.mappa + p * 3, pixel + static_cast<size_t>(p) * b, 3);
        delete[] pixel;
    }
    fotogrammi[numero_fotogrammi] = fotogrammi[numero_fotogrammi - 1];
    stato = stato_miscela_cielo();
    imposta4(colore_ambiente_texture, 0.6f, 0, 0, 0);
}

// Makes 16 spokes of 32 vertices, 512 in total, which must match the capacity given to the
// geometry. Spokes are about 22.5 degrees apart.
void skydome::costruisci_cupola()
{
    geometria = new geometria3d("SkyDome", 512, 3);
    for (int i = 0; i < 16; ++i) {
        const float a = static_cast<float>(i) * 6.283f * 0.0625f;
        for (int j = 0; j < 32; ++j) {
            // The radius runs from 0.1 to 2000.1; the 0.1 keeps the innermost ring from collapsing
            // into a single point.
            const float d = static_cast<float>(j) * 2000.0f / 31.0f + 0.1f;
            float* v = geometria->posizione(geometria->aggiungi_vertice());
            v[0] = std::cos(a) * d;
            // The height falls with the square of the radius: 50 near the centre, 0 at 1000 and
            // about -150 at the rim, so the edge lies below the horizon.
            v[1] = 50.0f - d * (50.0f * d) / 1000000.0f;
            v[2] = -std::sin(a) * d;
        }
    }
    geometria->calcola_raggio();
    geometria->carica_vbo();
    int k = 0;
    for (int i = 0; i < 16; ++i) {
        const uint32_t b = static_cast<uint32_t>(32 * i);
        // The modulo joins the last spoke to the first: for i = 15, c is 0. The first quad is 0,
        // 1, 33, 32, and the loops write 16 * 31 * 4 = 1984 indices.
        const uint32_t c = static_cast<uint32_t>(32 * ((i + 1) % 16));
        for (uint32_t j = 0; j < 31; ++j) {
            indici[k++] = b + j;
            indici[k++] = b + j + 1;
            indici[k++] = c + j + 1;
            indici[k++] = c + j;
        }
    }
}

void skydome::posiziona_sole(float latitudine, float rotazione, float ora, float stagione)
{
    calcola_direzione_sole(sole->posizione, latitudine, rotazione, ora, stagione);
    sole->posizione[3] = 0.0f;
}

// The blend is redone when da_rimiscelare asks for it, while the lights and fog are recomputed on
// each call. env, nebbia and densita may be null.
void skydome::prepara(texture2d* env, float* nebbia, float* densita, float luce)
{
    const float a = sole->posizione[1];
    if (da_rimiscelare(stato, a, luce)) {
        // The blend writes into env's own pixels, so env is first brought to the map size; if it
        // is absent or cannot be resized, the blend runs without a map.
        unsigned char* mappa = env && env->ridimensiona(lato_mappa_cielo, lato_mappa_cielo, 3) ? env->pixel : nullptr;
        aggiorna_miscela_cielo(fotogrammi, numero_fotogrammi, stato, a, luce, mappa);
        // A non-null mappa implies a non-null env. A texture that is a colour render target is not
        // uploaded.
        if (mappa && !env->bersaglio_colore)
            env->invia_pixel();
    }
    luci_cielo l;
    calcola_luci_cielo(miscelato(), luce, l);
    std::memcpy(cielo->ambiente, l.cielo_ambiente, sizeof l.cielo_ambiente);
    std::memcpy(cielo->diffusa, l.cielo_diffusa, sizeof l.cielo_diffusa);
    std::memcpy(cielo->speculare, l.cielo_speculare, sizeof l.cielo_speculare);
    imposta4(cielo->posizione, 0, -1, 0, 0);
    std::memcpy(sole->ambiente, l.sole_ambiente, sizeof l.sole_ambiente);
    std::memcpy(sole->diffusa, l.sole_diffusa, sizeof l.sole_diffusa);
    std::memcpy(sole->speculare, l.sole_speculare, sizeof l.sole_speculare);
    // New colours reach OpenGL at the lights' next intensity push, which skips an unchanged intensity.
    sole->intensita_applicata = -1.0f;
    cielo->intensita_applicata = -1.0f;
    if (nebbia)
        std::memcpy(nebbia, l.nebbia, sizeof l.nebbia);
    if (densita)
        *densita = l.densita_nebbia;
}

void skydome::disegna(mondo3d* mondo, maschera_passate maschera, int tempo)
{
    if (!(maschera & PASSATA_OPACA) || !sfondo)
        return;
    const fotogramma_cielo& b = miscelato();
    const float k = 0.25f * esposizione_luci;
    // The material settings serve as shader inputs here: sky colours travel in the first three
    // components and unrelated values of the blend in the fourth.
    imposta4(ambiente, b.colori[7][0], b.colori[7][1], b.colori[7][2], 0.25f * b.valori[1]);
    imposta4(diffusa, b.colori[8][0], b.colori[8][1], b.colori[8][2], b.valori[2]);
    imposta4(speculare, b.colori[5][0] * k, b.colori[5][1] * k, b.colori[5][2] * k, b.valori[3]);
    imposta4(emissione, b.colori[4][0] * k, b.colori[4][1] * k, b.colori[4][2] * k, b.valori[0]);
    lucentezza = b.valori[4];

    // A world time that went back by more than 100 s (and the first draw) draws a new cloud cover.
    if (ultimo_disegno - tempo > 100000) {
        // The random part lies between 0 and 0.0495, so a base of 0.5 gives a cover from 0.45 to
        // 0.4995. The next line keeps the result within 0 to 1.
        copertura = b.base_nuvole - 0.05f + static_cast<float>(std::rand() % 100) / 2000.0f;
        copertura = copertura < 0.0f ? 0.0f : (copertura > 1.0f ? 1.0f : copertura);
        fase_nuvole = (std::rand() % 32768) * 100;
    }
    ultimo_disegno = tempo;
    // The sum is made in 64 bits so that it cannot overflow. A phase of 12000000 wraps to 2000000,
    // sent below as 0.4; the correction after it keeps negative times in range.
    long long fase = (static_cast<long long>(tempo) + fase_nuvole) % 5000000;
    if (fase < 0)
        fase += 5000000;
    imposta4(colore_ambiente_texture, 1.0f - copertura, 0, 0, static_cast<float>(fase) * 2e-7f);

    // The dome turns with the camera but never moves with it.
    glBlendFunc(GL_ONE, GL_ZERO);
    mondo->copia_matrice(GL_MODELVIEW, matrice_camera);
    // Elements 12 to 14 are the translation of a column-major OpenGL matrix.
    matrice_camera[12] = matrice_camera[13] = matrice_camera[14] = 0.0f;
    mondo->salva_matrice();
    mondo->carica_matrice(matrice_camera);
    // Squeezes the sky into the far end of the depth range, so that nearer objects win the depth
    // test whatever the dome's real size.
    glDepthRange(0.9999, 1.0);

    if (shader && shader->id_programma != 0) {
        glMaterialfv(GL_FRONT, GL_AMBIENT, ambiente);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, diffusa);
        glMaterialfv(GL_FRONT, GL_SPECULAR, speculare);
        glMaterialfv(GL_FRONT, GL_EMISSION, emissione);
        // OpenGL rejects a shininess outside 0 to 128.
        glMaterialf(GL_FRONT, GL_SHININESS, lucentezza < 0.0f ? 0.0f : (lucentezza > 128.0f ? 128.0f : lucentezza));
        glBindTexture(GL_TEXTURE_2D, nuvole->id_gl);
        // The texture environment colour carries the cloud cover and phase to the shader.
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colore_ambiente_texture);
        shader->attiva();
        geometria->attiva_array();
        geometria->imposta_array(0);
        glDrawElements(GL_QUADS, numero_indici, GL_UNSIGNED_INT, indici);
        geometria->disattiva_array();
        kr8gl::UseProgram(0);
        glBindTexture(GL_TEXTURE_2D, 0);
    } else {
        const bool bagnata = modello->pista_bagnata != 0;
        // The picture is shown in its own colours, so lighting is off. Fog is switched off on a
        // dry track but still tints the sky on a wet one.
        glDisable(GL_LIGHTING);
        if (!bagnata)
            glDisable(GL_FOG);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, sfondo->id_gl);
        glColor4f(1, 1, 1, 1);
        const float l = 1150.0f;
        // Four triangles form a pyramid with its tip 1150 above the camera. Neighbouring sides use
        // upright and inverted triangles of the image in turn, and the last reaches s = 1.25, so
        // the texture has to repeat.
        glBegin(GL_TRIANGLES);
        glTexCoord2f(0, 0), glVertex3f(-l, 0, -l);
        glTexCoord2f(0.25f, 0.707f), glVertex3f(0, l, 0);
        glTexCoord2f(0.5f, 0), glVertex3f(l, 0, -l);
        glTexCoord2f(0.25f, 1), glVertex3f(l, 0, -l);
        glTexCoord2f(0.5f, 0.293f), glVertex3f(0, l, 0);
        glTexCoord2f(0.75f, 1), glVertex3f(l, 0, l);
        glTexCoord2f(0.5f, 0), glVertex3f(l, 0, l);
        glTexCoord2f(0.75f, 0.707f), glVertex3f(0, l, 0);
        glTexCoord2f(1, 0), glVertex3f(-l, 0, l);
        glTexCoord2f(0.75f, 1), glVertex3f(-l, 0, l);
        glTexCoord2f(1, 0.293f), glVertex3f(0, l, 0);
        glTexCoord2f(1.25f, 1), glVertex3f(-l, 0, -l);
        glEnd();
        glBindTexture(GL_TEXTURE_2D, 0);
        if (!bagnata)
            glEnable(GL_FOG);
        glEnable(GL_LIGHTING);
        if (terreno)
            terreno->disegna_contorno(mondo, maschera, 1150.0f, 0.4f);
    }

    // Later drawing expects the full depth range, the saved matrix and ordinary alpha blending, so
    // this part must run after both branches.
    glDepthRange(0.0, 1.0);
    mondo->ripristina_matrice();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
