// The menu panel: construction, widgets, input and drawing.
#include "GUI.h"

#include "GLcontext.h"
#include "InputDevice.h"
#include "KQ_CaricatoreBMP.h"
#include "KQ_Log.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_Font.h"
#include "Kr8_GL.h"
#include "SoundDevice.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Runs a menu panel on a virtual plane of 80 x 60 units with the origin at the bottom left.
// Widgets live in fixed slots: the low ones belong to the screen, those from
// primo_widget_richiesta to a dialog that takes over the input while open. Each frame
// gestisci_input turns mouse and key into widget flags and widget_attivato; then disegna_sfondo
// must run before disegna_widget, which inherits its transform. effetto selects the transition or
// the dialog, timed by orologio_transizione. Construction and drawing need a current GL context.
const char* const gui::nomi_skin[gui::numero_skin] = {
    "bot_preferito", "bot_preferito_focus", "bot_normale", "bot_normale_focus", "bot_selezionato",
    "bot_disabilitato", "cornice", "prop", "prop_focus", "input", "input_focus", "prop_barra",
    "prop_barra_focus", "input_barra", "input_barra_focus", "prop_divisione", "linea", "ombra", "prop_sfondo",
    "prop_sfondo_focus", "input_barra_selezionato", "pointer", "pointer_premuto",
};

namespace {

const char* const testo_niente_gui = "Niente GUI";

// Copies at most n characters and terminates; null gives the empty text.
void copia_testo(char* destinazione, const char* sorgente, int n)
{
    // destinazione needs room for n + 1 characters.
    int i = 0;
    if (sorgente)
        for (; i < n && sorgente[i] != '\0'; ++i)
            destinazione[i] = sorgente[i];
    destinazione[i] = '\0';
}

int lunghezza(const char* t) { return static_cast<int>(std::strlen(t)); }

bool inseribile(int tasto)
{
    if ((tasto >= 'A' && tasto <= 'Z') || (tasto >= 'a' && tasto <= 'z') || (tasto >= '0' && tasto <= '9'))
        return true;
    // The test for 0 is needed because strchr also finds the string's terminator, which would make
    // "no key" insertable.
    return tasto != 0 && std::strchr(" !%'()+,-./:;<=>?", tasto) != nullptr;
}

// The t coordinates run downward: t0 goes to the top edge y1 and t1 to the bottom edge y0, so t =
// 0 is the top of a picture.
void quad(uint32_t texture, float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t1);
    glVertex2f(x0, y0);
    glTexCoord2f(s0, t0);
    glVertex2f(x0, y1);
    glTexCoord2f(s1, t0);
    glVertex2f(x1, y1);
    glTexCoord2f(s1, t1);
    glVertex2f(x1, y0);
    glEnd();
}

// Fills with the current colour. Texturing is switched back on because the other drawing code here
// expects it enabled.
void quad_pieno(float x0, float y0, float x1, float y1)
{
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x0, y1);
    glVertex2f(x1, y1);
    glVertex2f(x1, y0);
    glEnd();
    glEnable(GL_TEXTURE_2D);
}

// The nine-part body over a widget of l x a with knob size k: it extends k / 3 beyond every side, its
// corners (4k / 3 wide) show the texture's quarters and the edges and centre stretch its middle line.
// limite > 0 draws from the left end and clips the centre at x = limite (the right end only once the
// limit passes it); limite < 0 starts the centre at x = -limite and draws the right end; 0 draws it whole.
void nove_parti(uint32_t texture, float x, float y, float l, float a, float k, float limite = 0.0f)
{
    // With x = 0, l = 20 and k = 2, e is 0.67 and c is 2.67, so the columns fall at -0.67, 2, 18
    // and 20.67.
    const float e = k / 3.0f, c = 4.0f * k / 3.0f;
    const float cx[4] = {x - e, x - e + c, x + l + e - c, x + l + e};
    const float cy[4] = {y - e, y - e + c, y + a + e - c, y + a + e};
    // The repeated 0.5 gives the centre a single line of the texture, which stretches to any
    // length without distorting the corners.
    const float s[4] = {0.0f, 0.5f, 0.5f, 1.0f};
    const float t[4] = {1.0f, 0.5f, 0.5f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        float x0 = cx[i], x1 = cx[i + 1];
        if (limite > 0.0f) {
            if (i == 1)
                x1 = std::min(x1, limite);
            if (i == 2 && limite <= cx[2])
                continue;
        } else if (limite < 0.0f) {
            if (i == 0)
                continue;
            if (i == 1)
                x0 = std::max(x0, -limite);
        }
        // A centre clipped to nothing is skipped, which also covers a limit that lies before its
        // start.
        if (i == 1 && x1 - x0 < 0.001f)
            continue;
        for (int j = 0; j < 3; ++j)
            quad(texture, x0, cy[j], x1, cy[j + 1], s[i], t[j + 1], s[i + 1], t[j]);
    }
}

// Half the height, at most 2: a widget of height 3 gets 1.5, and from height 4 upward it stays 2.
float knob(const elemento_gui& e) { return std::min(e.altezza / 2.0f, 2.0f); }

}  // namespace

float quantizza_cursore(float valore, int passi)
{
    // NaN would pass through the clamp below, and its conversion to int is undefined.
    if (std::isnan(valore))
        valore = 0.0f;
    valore = std::min(std::max(valore, 0.0f), 1.0f);
    if (passi <= 0)
        return valore;
    // Truncates, with 0.1 of a step to absorb rounding errors. With 20 steps 0.68 gives 13.7,
    // hence step 13 and 0.65, while a product of 13.9999 still reaches 14. With steps at 0 or
    // below the value stays continuous.
    int n = static_cast<int>(valore * static_cast<float>(passi) + 0.1f);
    n = std::min(std::max(n, 0), passi);
    return static_cast<float>(n) / static_cast<float>(passi);
}

quadro_immagine disponi_immagine(int modo, float x, float y, float l, float a, int lp, int ap, float r)
{
    quadro_immagine q{x, y, x + l, y + a, 0.0f, 0.0f, 1.0f, 1.0f};
    // Stretching uses the whole rectangle and the whole picture. Missing sizes end here too, since
    // the lines below divide by them.
    if (modo == immagine_stirata || lp <= 0 || ap <= 0 || r <= 0.0f)
        return q;
    // The height that suits the full width, and the width that suits the full height. A 1024 x 512
    // picture in 80 x 60 with r = 1 gives 40 and 120: by width it is centred from y = 10 to 50.
    const float altezza_esatta = static_cast<float>(ap) * l / (static_cast<float>(lp) * r);
    const float larghezza_esatta = r * a * static_cast<float>(lp) / static_cast<float>(ap);
    bool per_larghezza = modo == immagine_larghezza_esatta;
    // Needs the covering modes to have the highest values of the enumeration. Covering picks the
    // side that leaves no gap: in the example above 40 is below 60, so it goes by height.
    if (modo >= immagine_copertura)
        per_larghezza = altezza_esatta > a;
    if (per_larghezza) {
        if (altezza_esatta <= a) {
            q.y0 = y + (a - altezza_esatta) / 2.0f;
            q.y1 = q.y0 + altezza_esatta;
        } else {
            // Too tall: the full rectangle is used and the picture is cropped instead, keeping its
            // top, its bottom or its middle.
            const float visibile = a / altezza_esatta;
            if (modo == immagine_copertura_alta) {
                q.t0 = 0.0f;
                q.t1 = visibile;
            } else if (modo == immagine_copertura_bassa) {
                q.t0 = 1.0f - visibile;
                q.t1 = 1.0f;
            } else {
                q.t0 = (1.0f - visibile) / 2.0f;
                q.t1 = 1.0f - q.t0;
            }
        }
    } else {
        if (larghezza_esatta <= l) {
            q.x0 = x + (l - larghezza_esatta) / 2.0f;
            q.x1 = q.x0 + larghezza_esatta;
        } else {
            // Too wide: both sides are cropped equally. A width of 120 in 80 shows two thirds,
            // from s = 0.167 to 0.833.
            const float visibile = l / larghezza_esatta;
            q.s0 = (1.0f - visibile) / 2.0f;
            q.s1 = 1.0f - q.s0;
        }
    }
    return q;
}

// Construction -------------------------------------------------------------------------------------

gui::gui(const char* c, const char* nome_font, const char* cm)
    : oggetto(::crea_etichetta("GUI0")), font(nullptr), campione_selezione(nullptr), campione_focus(nullptr),
      campione_finestra(nullptr), suono_selezione(nullptr), suono_focus(nullptr), suono_finestra(nullptr),
      effetto(0), direzione_scorrimento(0), parametri_transizione{}, durata_transizione(0),
      intero_transizione(0), widget_{}, immagini{}, skin{}, texture_logo(0), rettangolo_logo{-1, -1, -1, -1},
      percorso_musica{}, musica_in_corso(0), musica_ciclica(false), puntatore_premuto(false), mouse{},
      widget_attivato(-1), tasto(0), ultimo_tasto_grezzo(0), testo_letto{}
{
    // File names are appended directly to this prefix, so it must end with its separator.
    copia_testo(cartella, c, sizeof cartella - 1);
    copia_testo(cartella_musica, cm, sizeof cartella_musica - 1);
    char percorso[512];
    try {
        // The directory has to be set before the font is loaded by name.
        texture_font2d::imposta_directory(cartella, 0);
        font = texture_font2d::carica(nome_font);
        font->larghezza_carattere = 1.0f;
        font->altezza_carattere = 1.0f;

        struct {
            const char* nome;
            suono_buffer** campione;
            suono_campionato** sorgente;
        } suoni[3] = {{"selezione.aiff", &campione_selezione, &suono_selezione},
                      {"focus.aiff", &campione_focus, &suono_focus},
                      {"finestra.aiff", &campione_finestra, &suono_finestra}};
        // A failure logs the file and rethrows to the outer handler, which frees whatever was
        // already loaded.
        for (auto& s : suoni) {
            std::snprintf(percorso, sizeof percorso, "%s%s", cartella, s.nome);
            try {
                *s.campione = carica_campione(percorso);
            } catch (...) {
                LOG_QUV(2, percorso, 0);
                throw;
            }
            *s.sorgente = new suono_campionato(*s.campione, 1);
        }

        // nomi_skin must keep the order of the skin_ constants, which index the resulting
        // textures. The extra last turn loads the logo with its own texture flags.
        for (int i = 0; i <= numero_skin; ++i) {
            const bool logo = i == numero_skin;
            std::snprintf(percorso, sizeof percorso, "%s%s.bmp", cartella, logo ? "logosim" : nomi_skin[i]);
            int w = 0, h = 0, byte_pixel = 1;
            unsigned char* pixel = carica_bmp(percorso, nullptr, w, h, byte_pixel);
            // Rows are tightly packed, and with one byte per pixel their length need not be a
            // multiple of GL's default alignment of 4.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            const unsigned int t = crea_texture_da_pixel(w, h, byte_pixel, logo ? 0x700 : 0x100, pixel);
            delete[] pixel;
            (logo ? texture_logo : skin[i]) = t;
        }
    } catch (...) {
        // The destructor does not run when a constructor throws, so the resources are freed here.
        // The initialiser list has set every handle to null or 0, which lets this run after a
        // failure at any step.
        libera();
        LOG_QUV(2, testo_niente_gui, 0);
        throw testo_niente_gui;
    }
    // Comes after the font is loaded, because each empty widget takes it as its default.
    svuota();
}

// Each handle is cleared after its release, so a second call finds nothing left to free.
void gui::libera()
{
    for (uint32_t& t : skin) {
        elimina_texture_gl(t);
        t = 0;
    }
    elimina_texture_gl(texture_logo);
    texture_logo = 0;
    // Includes textures handed over through imposta_immagine, which the panel owns from then on.
    for (immagine_gui& im : immagini) {
        elimina_texture_gl(im.texture);
        im.texture = 0;
    }
    // The sources go before the sample buffers they were built on, and each is stopped in the
    // device before its release.
    for (suono_campionato** s : {&suono_selezione, &suono_focus, &suono_finestra}) {
        if (*s) {
            dispositivo_audio.ferma_suono(*s);
            rilascia(*s);
            *s = nullptr;
        }
    }
    for (suono_buffer** b : {&campione_selezione, &campione_focus, &campione_finestra}) {
        rilascia(*b);
        *b = nullptr;
    }
    rilascia(font);
    font = nullptr;
}

gui::~gui()
{
    if (musica_in_corso)
        dispositivo_audio.ferma_musica();
    libera();
}

// Returns to an empty layout. Picture textures are hidden by their mode but not deleted, so
// carica_immagine can refill one of the same size.
void gui::svuota()
{
    for (elemento_gui& e : widget_) {
        e = elemento_gui{};
        e.tipo = widget_vuoto;
        e.larghezza = e.altezza = 1.0f;
        e.font = font;
        e.abilitato = true;
        e.lunghezza_barra = 1.0f;
        e.passi = 20;
    }
    for (immagine_gui& im : immagini) {
        im.modo = immagine_nessuna;
        im.x = im.y = 0.0f;
        im.larghezza = im.altezza = 1.0f;
    }
    percorso_musica[0] = '\0';
    for (float& v : rettangolo_logo)
        v = -1.0f;
    effetto = effetto_nulla;
    durata_transizione = 0;
    intero_transizione = 0;
    musica_ciclica = false;
    // The flag is set by suona_musica_layout alone; music started by a screen directly on the
    // device is left running.
    if (musica_in_corso) {
        musica_in_corso = 0;
        dispositivo_audio.ferma_musica();
    }
}

void gui::suona(suono_campionato* s)
{
    if (!s)
        return;
    // Without the rewind a sound triggered again would not start from its beginning.
    s->riavvolgi();
    dispositivo_audio.suona(s);
}

void gui::suona_musica_layout()
{
    if (percorso_musica[0] == '\0')
        return;
    dispositivo_audio.avvia_musica(percorso_musica, musica_ciclica);
    musica_in_corso = 1;
}

// The effect value does two jobs: it limits the input to the dialog's widgets and makes
// disegna_widget draw them, dropping in over a duration of 500.
void gui::mostra_richiesta()
{
    effetto = effetto_richiesta;
    durata_transizione = 500;
    orologio_transizione.avvia(0);
    suona(suono_finestra);
}

void gui::chiudi_richiesta() { effetto = effetto_nulla; }

// Pictures -----------------------------------------------------------------------------------------

void gui::carica_immagine(int slot, const char* percorso, int modo, float x, float y, float l, float a)
{
    if (slot < 0 || slot >= numero_immagini)
        return;
    immagine_gui& im = immagini[slot];
    try {
        int w = 0, h = 0, byte_pixel = 4;
        unsigned char* pixel = carica_bmp(percorso, nullptr, w, h, byte_pixel);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A picture of the same size is sent into the existing texture; any other size needs a new
        // one.
        if (im.texture != 0 && im.larghezza_pixel == w && im.altezza_pixel == h) {
            invia_livello_texture(im.texture, w, h, 4, 0x900, 0, pixel);
        } else {
            elimina_texture_gl(im.texture);
            im.texture = crea_texture_da_pixel(w, h, 4, 0x900, pixel);
        }
        delete[] pixel;
        // Sizes and placement change after a successful load, so a failed one leaves the old
        // picture consistent.
        im.larghezza_pixel = w;
        im.altezza_pixel = h;
    } catch (...) {
        return;   // the loader has logged it; the slot stays as it was
    }
    im.modo = modo;
    im.x = x;
    im.y = y;
    im.larghezza = l;
    im.altezza = a;
}

// Takes ownership of the texture: a later replacement or libera deletes it.
void gui::imposta_immagine(int slot, uint32_t texture, int modo, int lp, int ap, float x, float y, float l, float a)
{
    if (slot < 0 || slot >= numero_immagini)
        return;
    immagine_gui& im = immagini[slot];
    // Passing the same texture again changes its placement; deleting it here would destroy the
    // picture being set.
    if (im.texture != 0 && im.texture != texture)
        elimina_texture_gl(im.texture);
    im.texture = texture;
    im.modo = modo;
    im.larghezza_pixel = lp;
    im.altezza_pixel = ap;
    im.x = x;
    im.y = y;
    im.larghezza = l;
    im.altezza = a;
}

// Widgets ------------------------------------------------------------------------------------------

elemento_gui& gui::widget(int w)
{
    // A wrong index is a fatal error here, while the setters below ignore it.
    if (w < 0 || w >= numero_widget)
        ERRORE_FATALE("errore gad", w);
    return widget_[w];
}

bool gui::crea_widget(int slot, uint32_t tipo, const char* testo, texture_font2d* f, float x, float y, float l,
                      float a)
{
    // A slot already in use is refused and left unchanged; svuota frees them all.
    if (slot < 0 || slot >= numero_widget || widget_[slot].tipo != widget_vuoto)
        return false;
    elemento_gui& e = widget_[slot];
    e.tipo = tipo;
    e.x = x;
    e.y = y;
    e.larghezza = l;
    e.altezza = a;
    e.font = f ? f : font;
    copia_testo(e.testo, testo, elemento_gui::lunghezza_testo);
    e.selezionato = false;
    e.abilitato = true;
    e.premuto = false;
    e.hover = false;
    switch (tipo) {
    case widget_linea:
        e.texture_normale = skin[skin_linea];
        break;
    case widget_riquadro:
        e.texture_normale = skin[skin_cornice];
        e.texture_disabilitato = skin[skin_bot_disabilitato];
        break;
    case widget_bottone: {
        // The first slot of the layout and of the dialog get the preferred look. Slot 0 is also
        // the one Escape activates.
        const bool preferito = slot == 0 || slot == primo_widget_richiesta;
        e.texture_normale = skin[preferito ? skin_bot_preferito : skin_bot_normale];
        e.texture_focus = skin[preferito ? skin_bot_preferito_focus : skin_bot_normale_focus];
        e.texture_selezionato = skin[skin_bot_selezionato];
        e.texture_disabilitato = skin[skin_bot_disabilitato];
        break;
    }
    case widget_cursore:
        e.texture_normale = skin[skin_prop];
        e.texture_focus = e.texture_selezionato = skin[skin_prop_focus];
        e.texture_disabilitato = skin[skin_bot_disabilitato];
        e.texture_barra = skin[skin_prop_barra];
        e.texture_barra_focus = skin[skin_prop_barra_focus];
        e.texture_sfondo = skin[skin_prop_sfondo];
        e.texture_sfondo_focus = skin[skin_prop_sfondo_focus];
        e.texture_divisioni = skin[skin_prop_divisione];
        break;
    case widget_campo_testo:
        e.texture_normale = skin[skin_input];
        e.texture_focus = e.texture_selezionato = skin[skin_input_focus];
        e.texture_disabilitato = skin[skin_bot_disabilitato];
        e.texture_barra = skin[skin_input_barra];
        e.texture_barra_focus = skin[skin_input_barra_focus];
        e.texture_barra_modifica = skin[skin_input_barra_selezionato];
        break;
    default:
        break;
    }
    if (tipo == widget_cursore || tipo == widget_campo_testo) {
        const float k = knob(e);
        const float inizio = k == 2.0f ? 5.0f : 2.0f * k + 1.0f;
        // The bar starts after the label, counted at half the height per character. With a = 4, l
        // = 60 and a label of 6 characters it starts at 5 + 12 = 17 and is 60 - 2 - 17 = 41 long.
        // Changing the label later does not move it.
        e.inizio_barra = inizio + static_cast<float>(lunghezza(e.testo)) * a / 2.0f;
        e.lunghezza_barra = l - k - e.inizio_barra;
        e.valore = tipo == widget_cursore ? 0.5f : 0.0f;
        e.passi = 20;
        copia_testo(e.testo_laterale, tipo == widget_cursore ? " %" : "", elemento_gui::lunghezza_laterale);
    }
    return true;
}

bool gui::crea_etichetta(int s, const char* t, texture_font2d* f, float x, float y, float l, float a)
{
    return crea_widget(s, widget_etichetta, t, f, x, y, l, a);
}
bool gui::crea_riquadro(int s, const char* t, texture_font2d* f, float x, float y, float l, float a)
{
    return crea_widget(s, widget_riquadro, t, f, x, y, l, a);
}
bool gui::crea_bottone(int s, const char* t, texture_font2d* f, float x, float y, float l, float a)
{
    return crea_widget(s, widget_bottone, t, f, x, y, l, a);
}
bool gui::crea_cursore(int s, const char* t, texture_font2d* f, float x, float y, float l, float a)
{
    return crea_widget(s, widget_cursore, t, f, x, y, l, a);
}
bool gui::crea_campo_testo(int s, const char* t, texture_font2d* f, float x, float y, float l, float a)
{
    return crea_widget(s, widget_campo_testo, t, f, x, y, l, a);
}
bool gui::crea_linea(int s, float x, float y, float l, float a)
{
    return crea_widget(s, widget_linea, nullptr, nullptr, x, y, l, a);
}

namespace {
// The setters and readers below act on layout slots; dialog widgets are out of their reach.
bool nel_layout(int w) { return w >= 0 && w < gui::widget_layout; }
}

void gui::imposta_selezionato(int w, bool si)
{
    if (nel_layout(w) && (widget_[w].tipo == widget_bottone || widget_[w].tipo == widget_campo_testo))
        widget_[w].selezionato = si;
}

void gui::imposta_abilitato(int w, bool si)
{
    // The range test needs button, slider and text field to be consecutive, in that order, in the
    // enumeration.
    if (nel_layout(w) && widget_[w].tipo >= widget_bottone && widget_[w].tipo <= widget_campo_testo)
        widget_[w].abilitato = si;
}

void gui::imposta_valore_cursore(int w, const char* testo, float valore)
{
    if (!nel_layout(w) || widget_[w].tipo != widget_cursore)
        return;
    elemento_gui& e = widget_[w];
    // Rounds to the steps in force now, so the steps have to be set before the value.
    e.valore = quantizza_cursore(valore, e.passi);
    // gestisci_input passes the widget's own text when the mouse moves the bar; copying it onto
    // itself is skipped.
    if (testo != e.testo_laterale)
        copia_testo(e.testo_laterale, testo, elemento_gui::lunghezza_testo);
}

void gui::imposta_passi_cursore(int w, int passi)
{
    // The stored value is not rounded again until it is next set.
    if (nel_layout(w) && widget_[w].tipo == widget_cursore)
        widget_[w].passi = passi;
}

void gui::imposta_testo(int w, const char* testo)
{
    if (nel_layout(w) && widget_[w].tipo != widget_vuoto)
        copia_testo(widget_[w].testo, testo, elemento_gui::lunghezza_testo);
}

void gui::imposta_testo_input(int w, const char* testo)
{
    if (nel_layout(w) && widget_[w].tipo == widget_campo_testo)
        copia_testo(widget_[w].testo_laterale, testo, elemento_gui::lunghezza_testo);
}

float gui::leggi_valore_cursore(int w) const
{
    return nel_layout(w) && widget_[w].tipo == widget_cursore ? widget_[w].valore : 0.0f;
}

// The returned text sits in one buffer shared by all fields and lasts until the next call; copy it
// to keep it. A trailing '^', the typing mark, is removed, and an empty field or a wrong widget
// gives "...".
const char* gui::leggi_testo_input(int w)
{
    if (!nel_layout(w) || widget_[w].tipo != widget_campo_testo)
        return "...";
    copia_testo(testo_letto, widget_[w].testo_laterale, elemento_gui::lunghezza_laterale);
    const int n = lunghezza(testo_letto);
    if (n > 0 && testo_letto[n - 1] == '^')
        testo_letto[n - 1] = '\0';
    return testo_letto[0] != '\0' ? testo_letto : "...";
}

const char* gui::leggi_testo(int w) const
{
    return nel_layout(w) && widget_[w].tipo != widget_vuoto ? widget_[w].testo : "";
}

// Input --------------------------------------------------------------------------------------------

void gui::gestisci_campo(elemento_gui& e, int indice)
{
    char* t = e.testo_laterale;
    // Enter ends the typing, removes the mark and reports the field as the activated widget, which
    // is how a screen learns the text is ready.
    if (tasto == tasto_invio) {
        e.selezionato = false;
        const int n = lunghezza(t);
        if (n > 0 && t[n - 1] == '^')
            t[n - 1] = '\0';
        widget_attivato = indice;
        return;
    }
    int n = lunghezza(t);
    // The mark is the last character of the text itself, so n counts it from here on.
    if ((n == 0 || t[n - 1] != '^') && n < massimo_caratteri_campo) {
        t[n++] = '^';
        t[n] = '\0';
    }
    if (inseribile(tasto)) {
        // Bounded by the bar's room and by the text's own size.
        const bool c_e_posto = static_cast<float>(n + 1) * e.altezza / 2.0f < e.lunghezza_barra - 0.5f &&
                               n + 1 <= massimo_caratteri_campo;
        // With height 4 and a bar of 41, (n + 1) x 2 must stay below 40.5, so n + 1 can reach 20.
        if (c_e_posto) {
            char c = static_cast<char>(tasto);
            if (c == ' ') {
                c = '_';
                tasto = '_';
            }
            // The new character takes the place of the mark, which moves one on: "AB^" and C give
            // "ABC^".
            t[n - 1] = c;
            t[n] = '^';
            t[n + 1] = '\0';
        }
    } else if (tasto == tasto_cancella && n >= 2) {
        t[n - 2] = '^';
        t[n - 1] = '\0';
    }
}

void gui::gestisci_input()
{
    float u = 0.0f, v = 0.0f;
    dispositivo_input.posizione_mouse(u, v);
    // Device coordinates run from 0 to 1 with v downward, so v is flipped: (0.25, 0.25) becomes
    // (20, 45).
    mouse[0] = larghezza_virtuale * u;
    mouse[1] = altezza_virtuale - altezza_virtuale * v;
    puntatore_premuto = dispositivo_input.pulsante_mouse();

    const int grezzo = dispositivo_input.ultimo_tasto();
    tasto = 0;
    // A key counts in the frame its raw code changes, so holding it does not repeat. Typing the
    // same letter twice needs a different code in between.
    if (grezzo != ultimo_tasto_grezzo) {
        tasto = grezzo;
        ultimo_tasto_grezzo = grezzo;
    }
    widget_attivato = -1;

    // With a dialog open the scan covers its slots alone, so the layout under it takes no clicks
    // and no Escape.
    const bool richiesta = effetto == effetto_richiesta;
    const int da = richiesta ? primo_widget_richiesta : 0;
    const int a = richiesta ? numero_widget : widget_layout;
    auto attiva = [&](int i) {
        widget_attivato = i;
        const elemento_gui& e = widget_[i];
        // A widget centred right of x = 40 gives 1, any other 2, for a following transition.
        direzione_scorrimento = e.x + e.larghezza / 2.0f > larghezza_virtuale / 2.0f ? 1 : 2;
    };
    for (int i = da; i < a; ++i) {
        elemento_gui& e = widget_[i];
        if (e.tipo < widget_bottone || e.tipo > widget_campo_testo || !e.abilitato)
            continue;
        // A selected widget never counts as hovered, so a selected button cannot be pressed again.
        const bool dentro = mouse[0] > e.x && mouse[0] < e.x + e.larghezza && mouse[1] > e.y &&
                            mouse[1] < e.y + e.altezza && !e.selezionato;
        // Tests the previous frame's flag, so the sound plays once on entering.
        if (dentro && !e.hover)
            suona(suono_focus);
        e.hover = dentro;

        switch (e.tipo) {
        case widget_bottone:
            // A button is pressed while hovered and activates on release; the release counts even
            // if the pointer has moved off it.
            if (puntatore_premuto) {
                if (e.hover && !e.premuto) {
                    suona(suono_selezione);
                    e.premuto = true;
                }
            } else if (e.premuto) {
                e.premuto = false;
                attiva(i);
            }
            if (i == 0 && tasto == tasto_escape)
                attiva(i);
            break;
        case widget_cursore:
            // A slider follows the pointer while the button is held over it, and is reported as
            // activated in each of those frames.
            if (puntatore_premuto && e.hover) {
                const float lb = e.lunghezza_barra != 0.0f ? e.lunghezza_barra : 1.0f;
                imposta_valore_cursore(i, e.testo_laterale, (mouse[0] - e.x - e.inizio_barra) / lb);
                widget_attivato = i;
            }
            break;
        case widget_campo_testo:
            if (puntatore_premuto) {
                if (e.hover && !e.premuto) {
                    suona(suono_selezione);
                    e.premuto = true;
                }
                // A press anywhere ends the typing in every enabled field and removes its mark;
                // the release then selects the field that was pressed.
                e.selezionato = false;
                const int n = lunghezza(e.testo_laterale);
                if (n > 0 && e.testo_laterale[n - 1] == '^')
                    e.testo_laterale[n - 1] = '\0';
            } else if (e.premuto) {
                e.premuto = false;
                e.selezionato = true;
            }
            if (e.selezionato)
                gestisci_campo(e, i);
            break;
        default:
            break;
        }
    }
}

// Drawing ------------------------------------------------------------------------------------------

float gui::correzione_aspetto()
{
    const float w = static_cast<float>(contesto_gl.larghezza_schermo());
    const float h = static_cast<float>(contesto_gl.altezza_schermo());
    if (w <= 0.0f || h <= 0.0f)
        return 1.0f;
    // The width factor that keeps shapes undistorted on the stretched plane: at 1920 x 1080 it is
    // 1.333 x 0.5625 = 0.75. Without a valid screen size it is 1.
    return (larghezza_virtuale / altezza_virtuale) * (h / w);
}

// Goes from 0 to 1 over the duration. With no duration the transition counts as complete.
float gui::progresso() const
{
    if (durata_transizione <= 0)
        return 1.0f;
    const int32_t t = orologio_transizione.tempo();
    if (t >= durata_transizione)
        return 1.0f;
    return t <= 0 ? 0.0f : static_cast<float>(t) / static_cast<float>(durata_transizione);
}

namespace {
void prepara_proiezione()
{
    // The menu is drawn with the fixed pipeline, so a shader left active by other drawing is
    // switched off.
    kr8gl::UseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The depth range of 80 on both sides leaves room for the page effects, which can turn the
    // 80-unit width fully towards the viewer.
    glOrtho(0.0, gui::larghezza_virtuale, 0.0, gui::altezza_virtuale, 80.0, -80.0);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}
}  // namespace

void gui::disegna_sfondo()
{
    prepara_proiezione();
    // The model matrix is reset here and not in prepara_proiezione, so the transition set below
    // also moves the widgets drawn afterwards.
    glLoadIdentity();
    // The clock starts at the first frame drawn, so time spent loading does not eat into the
    // transition.
    if (!orologio_transizione.in_corsa)
        orologio_transizione.avvia(0);
    const float a = progresso();
    // The square of the remaining part slows the slide at its end: halfway through, d is 0.5 and
    // the offset is 20 units of 80.
    const float d = 1.0f - a;
    switch (effetto) {
    case effetto_scorri_sinistra: glTranslatef(80.0f * d * d, 0.0f, 0.0f); break;
    case effetto_scorri_destra: glTranslatef(-80.0f * d * d, 0.0f, 0.0f); break;
    case effetto_scorri_su: glTranslatef(0.0f, -60.0f * d * d, 0.0f); break;
    case effetto_scorri_giu: glTranslatef(0.0f, 60.0f * d * d, 0.0f); break;
    case effetto_pagina_sinistra: glRotatef(90.0f * a - 90.0f, 0.0f, 1.0f, 0.0f); break;
    case effetto_pagina_destra:
        // Moves the axis to the right edge, x = 80, so the page turns around that side.
        glTranslatef(80.0f, 0.0f, 0.0f);
        glRotatef(90.0f - 90.0f * a, 0.0f, 1.0f, 0.0f);
        glTranslatef(-80.0f, 0.0f, 0.0f);
        break;
    case effetto_ruota_sinistra: glRotatef(90.0f * a - 90.0f, 0.0f, 0.0f, 1.0f); break;
    case effetto_ruota_destra:
        glTranslatef(80.0f, 0.0f, 0.0f);
        glRotatef(90.0f - 90.0f * a, 0.0f, 0.0f, 1.0f);
        glTranslatef(-80.0f, 0.0f, 0.0f);
        break;
    default: break;
    }
    for (const immagine_gui& im : immagini)
        disegna_immagine(im);
}

void gui::disegna_immagine(const immagine_gui& im) const
{
    if (im.modo == immagine_nessuna || im.texture == 0)
        return;
    const quadro_immagine q = disponi_immagine(im.modo, im.x, im.y, im.larghezza, im.altezza, im.larghezza_pixel,
                                               im.altezza_pixel, correzione_aspetto());
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    quad(im.texture, q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1);
}

void gui::disegna_logo(float x, float y, float l, float a)
{
    // Corrects the width for the screen and keeps the logo centred in its rectangle.
    const float w = correzione_aspetto() * l;
    const float x0 = x + (l - w) / 2.0f;
    quad(texture_logo, x0, y, x0 + w, y + a, 0.0f, 0.0f, 1.0f, 1.0f);
}

void gui::scrivi_testo(const char* testo, float x, float y, float alfa)
{
    if (!font || !testo)
        return;
    glColor4f(1.0f, 1.0f, 1.0f, alfa);
    // The font object is shared with the widgets, which leave their own sizes in it, so size and
    // slant are set on each call.
    font->larghezza_carattere = 1.0f;
    font->altezza_carattere = 1.0f;
    font->inclinazione = 0.0f;
    font->inizia_disegno(0x600);
    font->disegna_testo(testo, x, y);
    font->termina_disegno();
}

void gui::disegna_testo_widget(const elemento_gui& e) const
{
    texture_font2d* f = e.font ? e.font : font;
    if (!f)
        return;
    const bool con_barra = e.tipo == widget_cursore || e.tipo == widget_campo_testo;
    // A frame taller than 4 carries its text as a title, 1 unit high near its top edge; the others
    // centre it at half their height.
    const bool riquadro_alto = e.tipo == widget_riquadro && e.altezza > 4.0f;
    const float th = riquadro_alto ? 1.0f : e.altezza / 2.0f;
    const float base = con_barra ? e.larghezza / 2.0f : e.larghezza;
    const int n = lunghezza(e.testo);
    // Characters narrow when the text does not fit, with one character of margin on each side. 18
    // characters in a button of 20 x 4 get 20 / 20 = 1 instead of 2. The + 2 also avoids dividing
    // by 0 for an empty text.
    const float passo = std::min(th, base / static_cast<float>(n + 2));
    const float y = riquadro_alto ? e.altezza - 1.5f : (e.altezza - th) / 2.0f;
    f->altezza_carattere = th;
    f->larghezza_carattere = passo;
    f->inclinazione = 0.0f;
    const float grigio = e.abilitato ? 1.0f : 0.5f;
    f->inizia_disegno(0x600);
    if (!con_barra) {
        const float x = (e.larghezza - static_cast<float>(n) * passo) / 2.0f;
        if (e.tipo == widget_etichetta) {   // slanted, over its shadow
            glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
            f->inclinazione = 0.15f;
            f->disegna_testo(e.testo, x + 0.15f, y - 0.15f);
        }
        glColor4f(grigio, grigio, grigio, 1.0f);
        f->disegna_testo(e.testo, x, y);
    } else {
        glColor4f(grigio, grigio, grigio, 1.0f);
        f->disegna_testo(e.testo, knob(e), y);
        // The side text at one character per half height: the room a field's typing is bounded by.
        // A longer text set from outside (a stored address) is narrowed to stay inside the bar.
        const int nl = lunghezza(e.testo_laterale);
        const float posto = e.lunghezza_barra - 0.5f;
        const float passo_laterale =
            nl > 0 && posto > 0.0f && static_cast<float>(nl) * th > posto ? posto / static_cast<float>(nl) : th;
        f->larghezza_carattere = passo_laterale;
        float x = e.inizio_barra;
        // A slider's value is centred on the bar; a field's text starts at its left end.
        if (e.tipo == widget_cursore)
            x = e.inizio_barra + (e.lunghezza_barra - static_cast<float>(nl) * passo_laterale) / 2.0f;
        if (e.tipo == widget_cursore) {   // over its dark shadow: the value stays readable on the filled bar
            glColor4f(0.0f, 0.0f, 0.0f, 0.8f);
            f->disegna_testo(e.testo_laterale, x + 0.15f, y - 0.15f);
        }
        glColor4f(grigio, grigio, 0.0f, 1.0f);
        f->disegna_testo(e.testo_laterale, x, y);
    }
    f->termina_disegno();
    // Other users of the same font expect it upright.
    f->inclinazione = 0.0f;
}

void gui::disegna_un_widget(const elemento_gui& e, int) const
{
    glPushMatrix();
    // A pressed widget drops by 0.2 units with all its parts.
    glTranslatef(e.x, e.y - (e.premuto ? 0.2f : 0.0f), 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const float k = knob(e);
    auto corpo = [&]() {
        uint32_t t = e.texture_normale;
        // The order sets the priority: disabled wins over selected, and selected over focus. A
        // text field being typed in uses the focus look.
        if (!e.abilitato)
            t = e.texture_disabilitato;
        else if (e.selezionato && e.tipo == widget_bottone)
            t = e.texture_selezionato;
        else if (e.hover || (e.selezionato && e.tipo == widget_campo_testo))
            t = e.texture_focus;
        nove_parti(t, 0.0f, 0.0f, e.larghezza, e.altezza, k);
    };
    switch (e.tipo) {
    case widget_linea: {
        // Width and height are the run and rise of a line from (0, 0) to (l, a), 2 units thick.
        // The texture repeats l + a times, so its pattern keeps about the same scale at any
        // length.
        const float l = e.larghezza, a = e.altezza, ripetizioni = l + a;
        glBindTexture(GL_TEXTURE_2D, e.texture_normale);
        glBegin(GL_QUADS);
        if (l > a) {   // thickness measured vertically
            glTexCoord2f(0.0f, 1.0f);
            glVertex2f(0.0f, -1.0f);
            glTexCoord2f(0.0f, 0.0f);
            glVertex2f(0.0f, 1.0f);
            glTexCoord2f(ripetizioni, 0.0f);
            glVertex2f(l, a + 1.0f);
            glTexCoord2f(ripetizioni, 1.0f);
            glVertex2f(l, a - 1.0f);
        } else {
            glTexCoord2f(0.0f, 1.0f);
            glVertex2f(-1.0f, 0.0f);
            glTexCoord2f(0.0f, 0.0f);
            glVertex2f(1.0f, 0.0f);
            glTexCoord2f(ripetizioni, 0.0f);
            glVertex2f(l + 1.0f, a);
            glTexCoord2f(ripetizioni, 1.0f);
            glVertex2f(l - 1.0f, a);
        }
        glEnd();
        break;
    }
    case widget_etichetta:
        disegna_testo_widget(e);
        break;
    case widget_riquadro:
        nove_parti(e.abilitato ? e.texture_normale : e.texture_disabilitato, 0.0f, 0.0f, e.larghezza, e.altezza, k);
        disegna_testo_widget(e);
        break;
    case widget_bottone:
        corpo();
        disegna_testo_widget(e);
        break;
    case widget_cursore: {
        corpo();
        if (e.abilitato) {
            const float inizio = e.inizio_barra, fine = e.inizio_barra + e.lunghezza_barra;
            const float posizione = inizio + e.valore * e.lunghezza_barra;
            const float ab = e.altezza;
            // The filled part stops at the value and the background starts there. With the bar at
            // 17, length 41 and value 0.5 they meet at 37.5. Each is skipped when it would be
            // empty.
            if (e.valore > 0.0f)
                nove_parti(e.hover ? e.texture_barra_focus : e.texture_barra, inizio, 0.0f, e.lunghezza_barra, ab, k,
                           std::max(posizione, inizio + 0.0001f));
            if (e.valore < 1.0f)
                nove_parti(e.hover ? e.texture_sfondo_focus : e.texture_sfondo, inizio, 0.0f, e.lunghezza_barra, ab,
                           k, -posizione);
            // With 20 steps on a bar of 41 a step is 2.05, and the quad reaches 1.025 beyond each
            // end, so its 21 repeats are each centred on a step. Above 100 steps no marks are
            // drawn.
            if (e.passi > 0 && e.passi <= 100) {
                // One mark on each step: the texture repeated steps + 1 times across the bar.
                const float passo = e.lunghezza_barra / static_cast<float>(e.passi);
                const float r = static_cast<float>(e.passi + 1);
                quad(e.texture_divisioni, inizio - passo / 2.0f, 0.0f, fine + passo / 2.0f, ab, 0.0f, 0.0f, r, 1.0f);
            }
        }
        disegna_testo_widget(e);
        break;
    }
    case widget_campo_testo:
        corpo();
        if (e.abilitato) {
            const uint32_t t = e.selezionato ? e.texture_barra_modifica : e.hover ? e.texture_barra_focus : e.texture_barra;
            nove_parti(t, e.inizio_barra, 0.0f, e.lunghezza_barra, e.altezza, k);
        }
        disegna_testo_widget(e);
        break;
    default:
        break;
    }
    glPopMatrix();
}

void gui::disegna_widget()
{
    // Keeps the model matrix left by disegna_sfondo, so widgets slide or turn together with the
    // pictures.
    prepara_proiezione();
    for (int i = 0; i < widget_layout; ++i)
        if (widget_[i].tipo != widget_vuoto)
            disegna_un_widget(widget_[i], i);

    float a = progresso();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The logo stays at the rectangle in parametri_transizione for the first half. In the second
    // half it moves to the layout's own logo, or fades out if there is none: at a = 0.75, m is
    // 0.5, halfway there, or the opacity is 0.5.
    if (effetto == effetto_sbianca_logo && a < 1.0f) {
        float r[4] = {parametri_transizione[0], parametri_transizione[1], parametri_transizione[2],
                      parametri_transizione[3]};
        float alfa = 1.0f;
        if (a > 0.5f) {
            const float m = 2.0f * a - 1.0f;
            // svuota sets the rectangle to -1, so a negative width means the layout has no logo.
            if (rettangolo_logo[2] < 0.0f) {
                alfa = 2.0f - 2.0f * a;
            } else {
                for (int i = 0; i < 4; ++i)
                    r[i] = (1.0f - m) * r[i] + m * rettangolo_logo[i];
            }
        }
        glColor4f(1.0f, 1.0f, 1.0f, alfa);
        disegna_logo(r[0], r[1], r[2], r[3]);
    } else if (rettangolo_logo[2] > 0.0f) {
        disegna_logo(rettangolo_logo[0], rettangolo_logo[1], rettangolo_logo[2], rettangolo_logo[3]);
    }

    // Drops the transition's movement, so the dialog, the fades and the pointer stay fixed to the
    // screen.
    glLoadIdentity();
    if (effetto == effetto_richiesta) {
        // Starts from reversed extremes, so the first dialog widget sets both. The dark band then
        // covers the widgets with 2 units of margin above and below.
        float basso = 60.0f, alto = 0.0f;
        for (int i = primo_widget_richiesta; i < numero_widget; ++i) {
            const elemento_gui& e = widget_[i];
            if (e.tipo == widget_vuoto)
                continue;
            basso = std::min(basso, e.y);
            alto = std::max(alto, e.y + e.altezza);
        }
        glColor4f(0.0f, 0.0f, 0.0f, a / 2.0f);
        quad_pieno(0.0f, 0.0f, 80.0f, 60.0f);
        glPushMatrix();
        // The dialog falls from above, slowing as it arrives: halfway through it is still 15 units
        // high.
        glTranslatef(0.0f, 60.0f * (1.0f - a) * (1.0f - a), 0.0f);
        glColor4f(0.0f, 0.0f, 0.0f, 0.9f * a);
        quad_pieno(0.0f, basso - 2.0f, 80.0f, alto + 2.0f);
        for (int i = primo_widget_richiesta; i < numero_widget; ++i)
            if (widget_[i].tipo != widget_vuoto)
                disegna_un_widget(widget_[i], i);
        glPopMatrix();
    } else if (effetto == effetto_scolora) {
        glColor4f(parametri_transizione[0], parametri_transizione[1], parametri_transizione[2], 1.0f - a);
        quad_pieno(0.0f, 0.0f, 80.0f, 60.0f);
    } else if (effetto == effetto_sbianca_logo) {
        // The white cover clears in the first half, before the logo starts to move: at a = 0.25
        // its opacity is 0.5.
        if (a < 0.5f) {
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f - 2.0f * a);
            quad_pieno(0.0f, 0.0f, 80.0f, 60.0f);
        }
    } else if (effetto == effetto_sbianca) {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f - a);
        quad_pieno(0.0f, 0.0f, 80.0f, 60.0f);
    }

    // The pointer is drawn last, over everything. The active point lies 0.3 units inside its upper
    // left corner, and the factor keeps the 2.4-unit picture square on screen.
    const float r = correzione_aspetto();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    quad(skin[puntatore_premuto ? skin_pointer_premuto : skin_pointer], mouse[0] - 0.3f * r, mouse[1] - 2.1f,
         mouse[0] + 2.1f * r, mouse[1] + 0.3f, 0.0f, 0.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
}
