/*
 * Loads a circuit's 3D scene and draws it one render pass at a time. Loading reads the scene file
 * through a single stream, first the models and trackside cameras, then the sky's terrain section,
 * and groups the models' materials into batches; a failure at any step undoes everything already
 * loaded. Each draw turns the pass mask into a few rules, then draws either the reflected models
 * one by one or the material batches, with rubber, tyre marks, smoke and rain on top. Culling and
 * the eye position come from the current modelview matrix, so the camera must be in place before
 * drawing.
 */
#include "Circuito3d.h"

#include "CircuitoModello.h"
#include "KQ_File.h"
#include "KQ_Rumore.h"
#include "Kr8_Composizione.h"
#include "Kr8_GL.h"
#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Kr8_Shader.h"
#include "Kr8_Terreno.h"
#include "Kr8_Texture2d.h"
#include "LetturaScena.h"
#include "QUV3base.h"
#include "Skydome.h"
#include "SoundDevice.h"
#include "StrisceCircuito.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Thrown as a plain pointer, which stays valid in the handler because the literal has static
// storage.
constexpr const char* testo_impossibile_circuito = "Impossibile caricare il Circuito";

// The eye-space test of a world point under the current modelview.
struct visibilita_mondo {
    mondo3d* mondo;
    int operator()(const float* p, float raggio, float minima, float* lod) const
    {
        // The matrix is fetched on every call, so the test follows whatever modelview is current
        // at that moment, not the one in force when the object was made.
        const float* m = mondo->ottieni_matrice(GL_MODELVIEW);
        const float x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
        const float y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
        const float z = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
        return mondo->calcola_visibilita(lod, x, y, z, raggio, minima);
    }
};

// Quad strips straight to GL.
struct striscia_gl {
    void apri() { glBegin(GL_QUAD_STRIP); }
    void chiudi() { glEnd(); }
    void vertice(float alfa, float s, float t, float x, float y, float z)
    {
        glColor4f(0.0f, 0.0f, 0.0f, alfa);
        glTexCoord2f(s, t);
        glVertex3f(x, y, z);
    }
};

// One smoke quad: four vertices at the puff with the corner code in w, which the shader expands.
struct fumo_gl {
    void sbuffo(const float* normale, const float* colore, const float* p)
    {
        // Normal and texture coordinate are set once before the vertices, so all four corners
        // carry the same age and colour.
        glNormal3f(normale[0], normale[1], normale[2]);
        glTexCoord4f(colore[0], colore[1], colore[2], colore[3]);
        glVertex4f(p[0], p[1], p[2], -3.0f);
        glVertex4f(p[0], p[1], p[2], 3.0f);
        glVertex4f(p[0], p[1], p[2], 1.0f);
        glVertex4f(p[0], p[1], p[2], -1.0f);
    }
};

// The camera's world position -R^T t of a column-major modelview.
void posizione_camera(const float* m, float* out)
{
    // Using the transpose as the inverse holds only for a modelview of rotation and translation,
    // without scale. With no rotation and a translation of (0, 0, -5) the camera is at (0, 0, 5).
    out[0] = -(m[0] * m[12] + m[1] * m[13] + m[2] * m[14]);
    out[1] = -(m[4] * m[12] + m[5] * m[13] + m[6] * m[14]);
    out[2] = -(m[8] * m[12] + m[9] * m[13] + m[10] * m[14]);
}

float limita01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

}  // namespace

// Batching ------------------------------------------------------------------------------------------

int raggruppa_materiali(std::vector<lotto_materiale>& lotti, const elenco<composizione3d>& modelli)
{
    // Batches appear in the order their material is first met. Materials are compared by address,
    // so two equal ones loaded separately stay apart. With model 0 using A and B and model 1 using
    // B, the result is two batches: A with (0, 0), and B with (0, 1) and (1, 0).
    lotti.clear();
    size_t coppie = 0;
    for (int m = 0; m < modelli.numero; ++m)
        coppie += static_cast<size_t>(modelli.elemento(m)->materiali.numero);
    // There can be no more batches than pairs, so the vector does not reallocate while it fills.
    lotti.reserve(coppie);
    for (int m = 0; m < modelli.numero; ++m) {
        const composizione3d* c = modelli.elemento(m);
        for (int k = 0; k < c->materiali.numero; ++k) {
            const materiale3d* mat = c->materiali.elemento(k);
            lotto_materiale* trovato = nullptr;
            for (lotto_materiale& l : lotti) {
                // A batch receives a pair as soon as it is created, so front() exists, and its
                // material stands for the whole batch.
                const coppia_lotto& prima = l.coppie.front();
                if (modelli.elemento(prima.modello)->materiali.elemento(prima.materiale) == mat) {
                    trovato = &l;
                    break;
                }
            }
            if (!trovato) {
                lotti.emplace_back();
                trovato = &lotti.back();
            }
            trovato->coppie.push_back({m, k});
        }
    }
    return static_cast<int>(lotti.size());
}

// Pure rules --------------------------------------------------------------------------------------

int indice_punto_telecamera(const float* distanze, int n, float x, float lunghezza_giro)
{
    // The search for the point behind x takes the last index with a smaller distance, so the
    // points must be stored in increasing lap distance.
    if (n < 2)
        return -1;
    int d = -1;
    for (int i = 0; i < n; ++i)
        if (distanze[i] < x)
            d = i;
    // Before the first point of the lap, the point behind is the last one of the previous lap.
    if (d < 0)
        d = n - 1;
    const int e = d == n - 1 ? 0 : d + 1;
    // Both gaps are measured along the lap, and one that crosses the start line comes out negative
    // until the lap length is added.
    float f = distanze[e] - x;
    float c = x - distanze[d];
    if (f < 0.0f)
        f += lunghezza_giro;
    if (c < 0.0f)
        c += lunghezza_giro;
    // The view moves on to the next point a third of the way along the gap. With points at 100 and
    // 400, x = 190 gives 105 > 90 and keeps the first, while x = 210 gives 95 against 110 and
    // takes the second.
    return 0.5f * f > c ? d : e;
}

// The shadow setting cancels only a pass that is purely shadows, while the reflection setting
// cancels any pass with the reflection bit. A transparent reflection pass at reflection level 1
// still draws the batches but leaves out marks and rain, which need level 2 there.
regole_passata_scena regole_passata(maschera_passate p, int ombre, int riflessi, bool bagnata)
{
    regole_passata_scena r{false, false, false, false};
    if (((p & PASSATA_RIFLESSO) && riflessi <= 0) || (p == PASSATA_OMBRE && ombre <= 0)) {
        r.niente = true;
        return r;
    }
    if (p == PASSATA_RIFLESSO) {
        r.solo_riflesso = true;
        return r;
    }
    r.segni = (p & PASSATA_TRASPARENTE) && (!(p & PASSATA_RIFLESSO) || riflessi > 1);
    r.pioggia = r.segni && bagnata;
    return r;
}

// Terrain and rain entities ---------------------------------------------------------------------------

terreno_circuito::terreno_circuito(circuito_modello* m, terreno3d* t) : entita3d("terreno"), modello(m), terreno(t)
{
    // The scene itself has priority -1, so this option bit moves the terrain from above the
    // scene's value to below it.
    priorita = (opzioni_correnti.skyboxhack & 2) ? -3 : 1;
    oggetto::trattieni(modello);
    if (terreno)
        oggetto::trattieni(terreno);
}

terreno_circuito::~terreno_circuito()
{
    rilascia(modello);
    rilascia(terreno);
}

void terreno_circuito::disegna(mondo3d* mondo, maschera_passate maschera, int)
{
    if (!(maschera & PASSATA_OPACA) || !terreno)
        return;
    const bool trucco = (opzioni_correnti.skyboxhack & 2) != 0;
    // With GL_LESS, terrain at exactly the depth already in the buffer is rejected; GL_LEQUAL is
    // put back afterwards for the drawing that follows.
    if (trucco)
        glDepthFunc(GL_LESS);
    // Squeezing the terrain into the far half of the depth range makes it lose to models at the
    // same distance: a depth of 0.9 is stored as 0.95. The full range must be restored, or later
    // drawing would be squeezed too.
    glDepthRange(0.5, 1.0);
    terreno->disegna(mondo, maschera);
    glDepthRange(0.0, 1.0);
    if (trucco)
        glDepthFunc(GL_LEQUAL);
}

void rainbox::disegna(mondo3d* mondo, maschera_passate maschera, int tempo)
{
    if ((maschera & 5) != PASSATA_TRASPARENTE)
        return;
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    const float* l = dispositivo_audio.posizione_ascoltatore;
    const float* v = dispositivo_audio.velocita_ascoltatore;
    // Rounds the listener to the nearest multiple of 64, also for negative coordinates: 100 gives
    // 128 with a remainder of -28, and -40 gives -64 with a remainder of 24. Anchoring the drops
    // to this grid keeps them still in the world while the listener moves through them.
    const int gx = (static_cast<int>(l[0]) + 32) & ~63;
    const int gz = (static_cast<int>(l[2]) + 32) & ~63;
    const float rx = l[0] - static_cast<float>(gx);
    const float rz = l[2] - static_cast<float>(gz);
    mondo->salva_matrice();
    mondo->trasla(static_cast<float>(gx), l[1], static_cast<float>(gz));
    // Streaks trail against the listener's motion, 2.5 units for each unit of speed: a speed of 20
    // draws them 50 long.
    const float tx = -v[0] * 500.0f / 200.0f;
    const float tz = -v[2] * 500.0f / 200.0f;
    glBegin(GL_LINES);
    for (int i = 0; i < 1000; ++i) {
        // The noise is sampled at arguments that depend only on i, so each drop keeps its column
        // from frame to frame without any stored state.
        float x = 128.0f * rumore_interpolato(static_cast<float>(3 * i)) - 64.0f;
        float z = 128.0f * rumore_interpolato(static_cast<float>(5 * i)) - 64.0f;
        // Each drop falls from 20 above the listener to 20 below in 2000 ms and starts again; the
        // 2 * i term spreads the 1000 drops evenly over that cycle. At time 500, drop 250 is at 20
        // - 1000 / 50 = 0.
        const float y = 20.0f - static_cast<float>((tempo + 2 * i) % 2000) / 50.0f;
        // A drop more than 32 from the listener is moved by one 64 cell, so those left behind
        // reappear ahead. With rx = -28, a drop at 10 exceeds 4 and goes to -54.
        if (x > rx + 32.0f)
            x -= 64.0f;
        else if (x < rx - 32.0f)
            x += 64.0f;
        if (z > rz + 32.0f)
            z -= 64.0f;
        else if (z < rz - 32.0f)
            z += 64.0f;
        glColor4f(0.3f, 0.6f, 1.0f, 0.0f);
        glVertex3f(x, y, z);
        glColor4f(0.9f, 0.95f, 1.0f, 1.0f);
        glVertex3f(x + tx, y - 0.1f, z + tz);
    }
    glEnd();
    mondo->ripristina_matrice();
    glEnable(GL_FOG);
    glEnable(GL_LIGHTING);
}

// Scene -------------------------------------------------------------------------------------------------

circuito3d* circuito_modello::ottieni_circuito3d()
{
    // The slot holds no reference of its own; the scene's destructor empties it. The first caller
    // owns the reference from construction and later callers get one each. If construction throws,
    // the slot stays null and the next call tries again.
    if (scena) {
        oggetto::trattieni(scena);
        return scena;
    }
    scena = new circuito3d(this, &scena);
    return scena;
}

circuito3d::circuito3d(circuito_modello* m, circuito3d** s)
    : entita3d(m->nome), modello(m), slot(s), numero_lotti(0), modelli(100), raggi(), centri(),
      numero_telecamere(0), distanze_telecamere(), punti_telecamere(), latitudine(0.7853403f), rotazione(0.0f),
      cielo(nullptr), terreno(nullptr), pioggia(nullptr), fumo(), texture_segni(nullptr), texture_gomma(nullptr),
      shader_fumo(nullptr), suoni_superficie(), vento(nullptr), suono_pioggia(nullptr), folla(nullptr)
{
    priorita = -1;
    // sbuffi_fumo overwrites the fourth component for every puff it hands out, so only the first
    // three keep this value.
    for (auto& c : colori_fumo)
        c[0] = c[1] = c[2] = c[3] = 0.6f;
    try {
        costruisci();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the partly built
        // scene has to be released here.
        libera();
        LOG_QUV(2, testo_impossibile_circuito, 0);
        throw testo_impossibile_circuito;
    }
    // Retained only once the build has succeeded, because the failure path does not release the
    // model.
    oggetto::trattieni(modello);
}

void circuito3d::costruisci()
{
    const std::string cartella = std::string("circuiti/") + modello->nome;
    const std::string oggetti = cartella + "/oggetti/";
    const std::string materiali = cartella + "/materiali/";
    file f((oggetti + "circuito.y3dc").c_str(), file_lettura);

    // These directories are shared by all later loads, so they must be set before the first
    // composition is loaded.
    texture2d::imposta_directory(materiali.c_str());
    shader3d::imposta_directory(materiali.c_str());
    materiale3d::imposta_directory(materiali.c_str());
    composizione3d::imposta_directory(oggetti.c_str());
    geometria3d::imposta_parametri(1, 2, 1);

    lettore_scena l(f.flusso);
    descrizione_scena d;
    leggi_scena(l, d);

    for (size_t i = 0; i < d.modelli.size(); ++i) {
        const modello_scena& ms = d.modelli[i];
        composizione3d* c = composizione3d::carica(ms.nome.c_str(), 0, 0, 0, 1);
        modelli.aggiungi(c);
        // The list keeps its own reference, so the one returned by the load is given back.
        rilascia(c);
        // Model, centre and radius share the index i; the culling tests and the batches rely on
        // that.
        std::memcpy(centri[i], ms.centro, sizeof centri[i]);
        raggi[i] = ms.raggio;
    }
    numero_lotti = raggruppa_materiali(lotti, modelli);

    numero_telecamere = static_cast<int>(d.telecamere.size() / 3);
    for (int i = 0; i < numero_telecamere; ++i) {
        std::memcpy(punti_telecamere[i], &d.telecamere[static_cast<size_t>(3 * i)], sizeof punti_telecamere[i]);
        int s = modello->segmento_piu_vicino(punti_telecamere[i]);
        // The modulo keeps the index inside the segment table, and the checks on num_segmenti
        // avoid a division by zero on a circuit without segments, whose cameras all get distance
        // 0.
        s = modello->num_segmenti > 0 ? s % modello->num_segmenti : 0;
        distanze_telecamere[i] = modello->num_segmenti > 0 ? modello->segmenti[s].distanza_inizio : 0.0f;
    }
    latitudine = d.latitudine;
    rotazione = d.rotazione;

    // The sky goes on reading where leggi_scena stopped, so nothing may move the stream in
    // between. It also has to come before the terrain entity, which takes the terrain it built.
    cielo = new skydome("NULL", modello, f.flusso);
    terreno = new terreno_circuito(modello, cielo->terreno);
    pioggia = new rainbox();

    texture2d::imposta_directory("materiali/");
    // Every slot takes its own reference, which libera gives back slot by slot.
    for (auto& t : fumo)
        t = texture2d::carica("fumo", 0, 0, 0);
    texture_segni = texture2d::carica("sgumma1", 0, 0, 0);
    texture_gomma = texture2d::carica("sgumma2", 0, 0, 0);
    shader3d::imposta_directory("materiali/");
    shader_fumo = shader3d::carica("smoke_shader");

    for (int i = 0; i < numero_voci_superficie; ++i) {
        voce_suono_superficie& v = suoni_superficie[i];
        // Slot 0 is water and the others are sand. Base and maximum frequency are equal and the
        // slope is 0.
        const bool acqua = i == 0;
        v.campione = carica_campione(acqua ? "suoni/acqua.raw" : "suoni/sabbia.raw");
        v.guadagno = 1.0f;
        v.soglia = acqua ? 0.005f : 0.025f;
        v.volume_max = 1.0f;
        v.fattore = acqua ? 0.2f : 2.0f;
        v.frequenza = 22050.0f;
        v.frequenza_max = 22050.0f;
        v.pendenza_frequenza = 0.0f;
    }

    // Ambient loops, positioned; each source keeps its own reference on its sample.
    auto ambiente = [](const char* percorso) {
        suono_buffer* b = carica_campione(percorso);
        suono_campionato* s = nullptr;
        // If the source cannot be created, the sample's reference would be lost, so it is released
        // before the exception reaches the constructor's cleanup.
        try {
            s = new suono_campionato(b, 0);
        } catch (...) {
            rilascia(b);
            throw;
        }
        rilascia(b);
        s->frequenza = 22050.0f;
        s->ciclico = 1;
        return s;
    };
    vento = ambiente("suoni/vento.raw");
    suono_pioggia = ambiente("suoni/pioggia.raw");
    folla = ambiente("suoni/folla.raw");
}

// The slot is a member of the circuit model, so it must be cleared before the model is released.
// Comparing it with this avoids wiping a slot that points to another scene.
circuito3d::~circuito3d()
{
    libera();
    if (slot && *slot == this)
        *slot = nullptr;
    rilascia(modello);
    modello = nullptr;
}

// Serves both the destructor and a failed constructor, so it must cope with members never loaded;
// each pointer is nulled after its release.
void circuito3d::libera()
{
    for (suono_campionato** s : {&vento, &suono_pioggia, &folla}) {
        if (*s) {
            // Stopped first, so that the device is not left playing a source that has been
            // released.
            dispositivo_audio.ferma_suono(*s);
            rilascia(*s);
            *s = nullptr;
        }
    }
    for (voce_suono_superficie& v : suoni_superficie) {
        rilascia(v.campione);
        v.campione = nullptr;
    }
    rilascia(shader_fumo);
    shader_fumo = nullptr;
    rilascia(texture_gomma);
    texture_gomma = nullptr;
    rilascia(texture_segni);
    texture_segni = nullptr;
    for (auto& t : fumo) {
        rilascia(t);
        t = nullptr;
    }
    rilascia(pioggia);
    pioggia = nullptr;
    rilascia(cielo);
    cielo = nullptr;
    rilascia(terreno);
    terreno = nullptr;
    // Batches refer to models by index, so they are emptied before the model list.
    lotti.clear();
    numero_lotti = 0;
    // Last model first.
    while (modelli.numero > 0)
        modelli.rimuovi(modelli.numero - 1);
}

// With fewer than two cameras there is no choice to make, and the fixed point (0, 4, 0) is
// returned.
void circuito3d::punto_telecamera(float* out, float distanza) const
{
    const int i = indice_punto_telecamera(distanze_telecamere, numero_telecamere, distanza, modello->lunghezza_totale);
    if (i < 0) {
        out[0] = 0.0f, out[1] = 4.0f, out[2] = 0.0f;
        return;
    }
    std::memcpy(out, punti_telecamere[i], 3 * sizeof(float));
}

// The source takes the listener's own position and velocity, so it has no direction or Doppler
// shift. Volume grows linearly with speed for rain and with its square for wind: at half the
// reference speed they give 0.5 and 0.25. At rest wind is silent, while rain keeps a minimum speed
// of 0.05.
void circuito3d::aggiorna_suono_ambiente()
{
    const float* p = dispositivo_audio.posizione_ascoltatore;
    const float* v = dispositivo_audio.velocita_ascoltatore;
    const float s = dispositivo_audio.velocita_riferimento;
    const float v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    suono_campionato* sorgente = modello->pista_bagnata ? suono_pioggia : vento;
    std::memcpy(sorgente->posizione, p, sizeof sorgente->posizione);
    std::memcpy(sorgente->velocita, v, sizeof sorgente->velocita);
    // A reference speed of 0 would divide by zero: silence.
    if (!(s > 0.0f))
        sorgente->volume = 0.0f;
    else if (modello->pista_bagnata)
        sorgente->volume = limita01(std::fmax(0.05f, std::sqrt(v2)) / s);
    else
        sorgente->volume = limita01(v2 / (s * s));
    dispositivo_audio.suona(sorgente);
}

void circuito3d::posiziona_sole(float ora, float stagione)
{
    cielo->posiziona_sole(latitudine, rotazione, ora, stagione);
}

void circuito3d::prepara_cielo(texture2d* env, float* nebbia, float* densita, float luce)
{
    cielo->prepara(env, nebbia, densita, luce);
}

float circuito3d::valore_luce() const
{
    return cielo->valore_luce();
}

luce3d* circuito3d::luce_sole() const
{
    return cielo->sole;
}

luce3d* circuito3d::luce_cielo() const
{
    return cielo->cielo;
}

// Drawing ---------------------------------------------------------------------------------------------

void circuito3d::disegna(mondo3d* mondo, maschera_passate maschera, int tempo)
{
    const regole_passata_scena r = regole_passata(maschera, opzioni_correnti.qualita_ombre,
                                                  opzioni_correnti.qualita_riflessi, modello->pista_bagnata != 0);
    if (r.niente)
        return;
    if (r.solo_riflesso) {
        disegna_modelli_riflesso(mondo);
        return;
    }
    // Batches come before the marks, which are laid over the surfaces already drawn.
    disegna_lotti(mondo, maschera);
    if (r.segni)
        disegna_segni(mondo, maschera, tempo);
}

// Models are drawn singly because the observer is placed at each model's own centre, which
// batching by material could not do. The observer is shared by all materials, so it goes back to
// the origin at the end.
void circuito3d::disegna_modelli_riflesso(mondo3d* mondo)
{
    visibilita_mondo visibile{mondo};
    for (int i = 0; i < modelli.numero; ++i) {
        composizione3d* c = modelli.elemento(i);
        if (!(c->flag_passate & PASSATA_RIFLESSO))
            continue;
        float lod = 0.0f;
        if (visibile(centri[i], raggi[i], 25.0f, &lod) == 0)
            continue;
        materiale3d::imposta_posizione_osservatore(centri[i][0], centri[i][1], centri[i][2]);
        c->disegna(mondo, PASSATA_RIFLESSO, lod);
    }
    materiale3d::imposta_posizione_osservatore(0.0f, 0.0f, 0.0f);
}

void circuito3d::disegna_lotti(mondo3d* mondo, maschera_passate p)
{
    visibilita_mondo visibile{mondo};
    // True when no bit other than the shadow one is set; the batches then use the materials'
    // shadow pass instead of the full one.
    const bool solo_ombre = (p & ~static_cast<maschera_passate>(PASSATA_OMBRE)) == 0;
    for (int b = 0; b < numero_lotti; ++b) {
        const lotto_materiale& lotto = lotti[static_cast<size_t>(b)];
        const coppia_lotto& prima = lotto.coppie.front();
        materiale3d* mat = modelli.elemento(prima.modello)->materiali.elemento(prima.materiale);
        if (!lotto_nella_passata(p, static_cast<unsigned>(mat->maschera_passate)))
            continue;
        // The material is started only at the first visible model, so a fully culled batch changes
        // no state, and the matching end call is made only if it was started.
        bool iniziata = false;
        for (const coppia_lotto& c : lotto.coppie) {
            float lod = 0.0f;
            if (visibile(centri[c.modello], raggi[c.modello], 25.0f, &lod) == 0)
                continue;
            composizione3d* comp = modelli.elemento(c.modello);
            if (!iniziata) {
                float occhio[3];
                posizione_camera(mondo->ottieni_matrice(GL_MODELVIEW), occhio);
                materiale3d::imposta_posizione_osservatore(occhio[0], occhio[1], occhio[2]);
                if (!solo_ombre) {
                    materiale3d::imposta_ombre((p & PASSATA_OMBRE) != 0);
                    mat->inizia_passata();
                } else {
                    mat->inizia_passata_ombra();
                }
                iniziata = true;
            }
            geometria3d* g = comp->geometria();
            g->attiva_array();
            g->imposta_array(static_cast<unsigned>(mat->array_richiesti));
            // A composition's groups run parallel to its materials, so the pair's material index
            // also selects the primitives to draw. The cast below is unchecked: these groups must
            // hold only primitiva3d nodes.
            gruppo_nodi3d* gruppo = comp->gruppi.elemento(c.materiale);
            for (int k = 0; k < gruppo->numero; ++k)
                static_cast<primitiva3d*>(gruppo->elemento(k))->disegna(mondo, g, lod);
            g->disattiva_array();
        }
        if (iniziata) {
            if (!solo_ombre)
                mat->termina_passata();
            else
                mat->termina_passata_ombra();
        }
    }
    materiale3d::imposta_posizione_osservatore(0.0f, 0.0f, 0.0f);
}

void circuito3d::disegna_segni(mondo3d* mondo, maschera_passate maschera, int tempo)
{
    visibilita_mondo visibile{mondo};
    striscia_gl striscia;
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The marks lie on the road surface; the negative offset pulls them slightly towards the
    // viewer so they do not flicker against it.
    glPolygonOffset(-1.0f, -2.0f);
    glBindTexture(GL_TEXTURE_2D, texture_gomma->id_gl);
    strisce_gommatura(modello->gommatura, modello->num_gommatura, visibile, striscia);
    glBindTexture(GL_TEXTURE_2D, texture_segni->id_gl);
    strisce_segni(*modello, tempo, visibile, striscia);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // The strips leave black with some alpha as the current colour, which would tint later drawing
    // that sets none.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_LIGHTING);

    // Only the shader can interpret the corner codes in w, so without a program the smoke is
    // skipped.
    if (shader_fumo->id_programma != 0) {
        glBindTexture(GL_TEXTURE_2D, fumo[15]->id_gl);
        shader_fumo->attiva();
        fumo_gl quadrato;
        glBegin(GL_QUADS);
        sbuffi_fumo(modello->fumo, sbuffi_fumo_circuito, modello->posizione_fumo, tempo, colori_fumo, quadrato);
        glEnd();
        kr8gl::UseProgram(0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Rain comes last, over marks and smoke, and applies its own test to the pass mask.
    if (modello->pista_bagnata)
        pioggia->disegna(mondo, maschera, tempo);
}
