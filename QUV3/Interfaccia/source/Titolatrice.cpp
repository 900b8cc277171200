// The race display's layout reader.
#include "Titolatrice.h"

#include "KQ_CaricatoreBMP.h"
#include "KQ_File.h"
#include "KQ_Log.h"
#include "KQ_Parole.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_Font.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Pairs a layout keyword with its number. The tables are searched from the top by exact spelling,
// so the order of entries has no effect as long as the words differ.
struct parola_codice {
    const char* parola;
    int codice;
};

// No code is negative, which leaves -1 free to mean an unknown word.
const parola_codice condizioni[] = {
    {"STATICO", 0},         {"NELT1", 1},           {"NELT2", 2},           {"NELTF", 3},
    {"PROXINT", 4},         {"PROXT1", 5},          {"PROXT2", 6},          {"PROXTF", 7},
    {"DOPOINT", 8},         {"DOPOT1", 9},          {"DOPOT2", 10},         {"DOPOTF", 11},
    {"INCLASS", 12},        {"DIVERSOCFR", 13},     {"NONZERO", 14},        {"BANDIERABIANCA", 30},
    {"BANDIERABLU", 31},    {"BANDIERAGIALLA", 32}, {"BANDIERAROSSA", 33},  {"BANDIERASCACCHI", 34},
    {"PITSTOP", 40},        {"STOPNGO", 41},        {"SQUALIFICA", 42},     {"FLAGSEMAFOROSPENTO", 50},
    {"FLAGSEMAFOROROSSO", 51}, {"FLAGSEMAFOROVERDE", 52}, {"PRIMOFINEGARA", 60}, {"SECONDOFINEGARA", 61},
    {"TERZOFINEGARA", 62},  {"NUOVOCONSEGUIMENTO", 70},
};

// The code also decides how the element is read: contenuto_legenda and the codes from
// contenuto_primo_icona upwards take one more word from the file, so a new entry's number matters.
const parola_codice contenuti[] = {
    {"SFONDO", 1},              {"LEGENDA", 2},             {"NOMEPILOTA", 3},          {"NOMESCUDERIA", 4},
    {"POSPILOTA", 5},           {"GIRIEFFETTUATI", 7},      {"GIROVELOCE", 8},          {"ULTIMOGIRO", 9},
    {"GIROCORRENTEINT", 10},    {"DGIROVELOCECORRINT", 11}, {"GIROVELOCEINT", 12},      {"DGIROVELOCEINT", 13},
    {"GIROVELOCET1", 14},       {"GIROVELOCET2", 15},       {"DGIROVELOCET1", 16},      {"DGIROVELOCET2", 17},
    {"DGIROVELOCE", 18},        {"DULTIMOCRONO", 19},       {"DULTIMOCRONOINT", 20},    {"POSPILOTACFR", 21},
    {"NOMEPILOTACFR", 22},      {"GIROVELOCECFRINT", 23},   {"NOMESESSIONE", 30},       {"GIRISESSIONE", 31},
    {"TEMPOSESSIONE", 32},      {"TEMPORIMANENTE", 33},     {"NOMENUOVOCONSEGUIMENTO", 39}, {"CONTAGIRI", 40},
    {"TACHIMETRO", 41},         {"MARCIA", 42},             {"CARBURANTE", 43},         {"TACHIMETRO_MPH", 44},
    {"DEBUGVAL1", 45},          {"DEBUGVAL2", 46},          {"DEBUGVAL3", 47},          {"DEBUGVAL4", 48},
    {"FRAMEPERSECONDO", 49},    {"ICONA", 250},             {"ICONAR_CONTAGIRI", 251},  {"ICONAR_TACHIMETRO", 252},
    {"ICONAB_CONTAGIRI", 253},  {"ICONAB_TACHIMETRO", 254}, {"ICONAB_GAS", 255},        {"ICONAB_FRENO", 256},
    {"ICONA_KERS", 257},        {"ICONA_FDUCT", 258},       {"ICONAR_CARICAKERS", 259}, {"ICONAB_CARICAKERS", 260},
    {"ICONABV_CARICAKERS", 261}, {"ICONAR_CARBURANTE", 262}, {"ICONAB_CARBURANTE", 263}, {"ICONA_ABS", 264},
    {"ICONA_ASR", 265},         {"FFEEDBACK", 50},          {"ACCELERAZIONE", 59},      {"ANGVEICOLO", 58},
};

// These words are completed by a wheel digit counted from 1. The bases lie 20 apart, so the wheels
// of one quantity do not run into the next.
const parola_codice prefissi_ruota[] = {
    {"POSRUOTA", 60},  {"ANGRUOTA", 80},       {"FORZERUOTA", 100},
    {"TEMPRUOTA", 120}, {"TEMPPRESSRUOTA", 140}, {"USURADEGRADORUOTA", 160},
};

constexpr int lunghezza_token = dimensione_buffer_testo - 1;

// Words of one stream (prossima_parola), cut to the shared buffer's size. Its own rule: a token that is
// not a number reads as 0 and the reading goes on.
class lettore_token {
public:
    explicit lettore_token(std::FILE* f) : f_(f) {}
    // The next token, or null at the end of the file.
    const char* prossimo() { return prossima_parola(f_, token_, sizeof token_) ? token_ : nullptr; }
    // False means only that the file has ended, in which case v keeps its old value. The other two
    // readers follow the same rule.
    bool numero(float& v)
    {
        const char* t = prossimo();
        if (!t)
            return false;
        v = std::strtof(t, nullptr);
        return true;
    }
    bool intero(int32_t& v)
    {
        const char* t = prossimo();
        if (!t)
            return false;
        v = static_cast<int32_t>(std::strtol(t, nullptr, 10));
        return true;
    }
    bool esadecimale(uint32_t& v)
    {
        const char* t = prossimo();
        if (!t)
            return false;
        v = static_cast<uint32_t>(std::strtoul(t, nullptr, 16));
        return true;
    }
    // Fills n values through the reader passed as a member pointer. It stops at the first missing
    // word, and the values already read stay written, so a caller that needs all or nothing reads
    // into a local array.
    template <class T, class F>
    bool gruppo(T* v, int n, F leggi)
    {
        for (int i = 0; i < n; ++i)
            if (!(this->*leggi)(v[i]))
                return false;
        return true;
    }

private:
    std::FILE* f_;
    char token_[lunghezza_token + 1];
};

// The two named modes are single bits, and any other word is taken as a hexadecimal value: "40"
// gives the same 64 as STANDARD.
uint32_t modo_pagina(const char* t)
{
    if (std::strcmp(t, "STANDARD") == 0)
        return 64;
    if (std::strcmp(t, "HUD") == 0)
        return 128;
    return static_cast<uint32_t>(std::strtoul(t, nullptr, 16));
}

// Writes n + 1 characters, so d needs room for one more than n. The final zero is set by hand
// because strncpy adds none when s has n characters or more.
void copia(char* d, const char* s, int n)
{
    std::strncpy(d, s, static_cast<size_t>(n));
    d[n] = '\0';
}

}  // namespace

int codice_condizione(const char* parola)
{
    for (const parola_codice& c : condizioni)
        if (std::strcmp(c.parola, parola) == 0)
            return c.codice;
    return -1;
}

// Exact words are tried first, then the wheel prefixes. The digit after the prefix is added to the
// base with '1' (49) counting as zero: POSRUOTA1 gives 60 + 49 - 49 = 60 and POSRUOTA4 gives 63.
int codice_contenuto(const char* parola)
{
    for (const parola_codice& c : contenuti)
        if (std::strcmp(c.parola, parola) == 0)
            return c.codice;
    for (const parola_codice& c : prefissi_ruota) {
        const size_t n = std::strlen(c.parola);
        if (std::strncmp(c.parola, parola, n) == 0)
            return c.codice + static_cast<signed char>(parola[n]) - 49;
    }
    return -1;
}

// The trailing parentheses zero the elements. scarica depends on this, as it releases the font of
// every element, even those never read.
titolatrice::titolatrice()
    : oggetto(crea_etichetta("TITO")), serie{}, elementi(new elemento_titolatrice[numero_elementi]()), pagine{},
      nomi_icone{}, texture_icone{}, numero_icone(0), maschera_pagine(0), bit_hud(0), ultimo_tasto(0), fps_lisci(0.0f),
      ultimo_campione_fps(0)
{
}

titolatrice::~titolatrice()
{
    scarica();
    delete[] elementi;
}

// Answers by trying to open the same path that carica builds, so a true result says the file can
// be opened, not that its content is valid.
bool titolatrice::esiste(const char* serie, const char* veicolo)
{
    char percorso[512];
    std::snprintf(percorso, sizeof percorso, "veicoli/%s/gui/titolatrice_%s.hud", veicolo, serie);
    std::FILE* f = std::fopen(percorso, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// Empties the display but keeps the element array for the next carica. It deletes OpenGL textures,
// so the context that owns them must be current, also when the destructor calls it.
void titolatrice::scarica()
{
    // With the name gone, the next carica cannot take the emptied display for one already loaded.
    serie[0] = '\0';
    if (numero_icone > 0) {
        GLuint nomi[massimo_icone];
        for (int i = 0; i < numero_icone; ++i)
            nomi[i] = texture_icone[i];
        // Textures are deleted from the icon list and not from the elements, because several
        // elements can share one. The elements only have their copy of the number cleared.
        glDeleteTextures(numero_icone, nomi);
    }
    numero_icone = 0;
    for (int i = 0; i < numero_elementi; ++i) {
        elemento_titolatrice& e = elementi[i];
        e.contenuto = 0;
        e.texture = 0;
        rilascia(e.font);   // also of an element disabled while it was read
        e.font = nullptr;
    }
    for (uint32_t& p : pagine)
        p = 0;
}

// Reads the file word by word: PAGINA opens a page, other words begin an element, and END stops.
// Reading also stops at an unknown keyword or when the file ends early, and the elements completed
// until then stay in place.
void titolatrice::carica(const char* nome_serie, const char* veicolo)
{
    // The comparison covers lunghezza_serie characters because copia cuts the stored name to that
    // length; a longer name still matches itself.
    if (std::strncmp(nome_serie, serie, lunghezza_serie) == 0 && serie[0] != '\0')
        return;
    std::snprintf(buffer_testo, dimensione_buffer_testo, "veicoli/%s/gui/", veicolo);
    texture_font2d::imposta_directory(buffer_testo, 0);
    const size_t n = std::strlen(buffer_testo);
    // The file name is appended after the directory already in the shared buffer. Fonts must
    // receive the directory first, while the buffer holds nothing else.
    std::snprintf(buffer_testo + n, dimensione_buffer_testo - n, "titolatrice_%s.hud", nome_serie);
    // Opened before scarica, so an exception raised here leaves the display already loaded
    // untouched.
    file origine(buffer_testo, file_lettura_binaria);

    scarica();
    copia(serie, nome_serie, lunghezza_serie);

    lettore_token t(origine.flusso);
    int pagine_aperte = 0;
    int cursore = 0;
    const char* parola = t.prossimo();
    while (parola) {
        if (std::strcmp(parola, "END") == 0)
            return;
        if (std::strcmp(parola, "PAGINA") == 0) {
            if (pagine_aperte == numero_pagine)
                return;
            const char* m = t.prossimo();
            if (!m)
                return;
            // The mode is converted at once, since m points into the reader's buffer and the next
            // read replaces it.
            const uint32_t modo = modo_pagina(m);
            uint32_t nascosta = 0, sessioni = 0;
            // The two words before the hexadecimal values are skipped without being checked, so
            // only their position matters.
            if (!t.prossimo() || !t.esadecimale(nascosta) || !t.prossimo() || !t.esadecimale(sessioni))
                return;
            // Three values share one number: mode in the low bits, nascosta from bit 8 and
            // sessioni from bit 16. STANDARD with 1 and 3 gives 64 + 256 + 196608 = 196928.
            pagine[pagine_aperte] = modo | nascosta << 8 | sessioni << 16;
            // A page starts at its own fixed block of elements, however few the page before it
            // used. The unused ones keep contenuto 0 from scarica.
            cursore = pagine_aperte * elementi_pagina;
            ++pagine_aperte;
            parola = t.prossimo();
            if (!parola)
                return;
        }

        // One element, its condition keyword in parola.
        if (cursore >= numero_elementi)
            return;
        const int condizione = codice_condizione(parola);
        if (condizione < 0)
            return;
        const char* c = t.prossimo();
        const int contenuto = c ? codice_contenuto(c) : -1;
        if (contenuto < 0)
            return;
        elemento_titolatrice& e = elementi[cursore++];
        // The assignment below overwrites the font pointer, so the hold on the font has to be
        // given up first.
        rilascia(e.font);
        e = elemento_titolatrice{};
        e.condizione = condizione;
        e.contenuto = contenuto;
        e.riempimento_u = e.riempimento_v = 1.0f;
        for (int i = 0; i < 4; ++i) {
            e.colore_base[i] = 1.0f;
            e.colore_attivo[i] = 1.0f;
        }
        // These four stand unless FORMTEMPI or FORMICONE replaces them all.
        e.f1 = 100;
        e.f2 = 60;
        e.f3 = 60;
        e.f4 = 100;
        float r[4];
        if (!t.gruppo(r, 4, &lettore_token::numero))
            return;
        e.x = r[0];
        e.y = r[1];
        e.l = r[2];
        e.a = r[3];
        // Without DIMFONT or PARAMETRI the first two parameters follow the element's height.
        e.p1 = e.p2 = e.a;

        if (contenuto == contenuto_legenda) {
            const char* legenda = t.prossimo();
            if (!legenda)
                return;
            copia(e.testo, legenda, elemento_titolatrice::lunghezza_testo);
        } else if (contenuto >= contenuto_primo_icona) {
            const char* icona = t.prossimo();
            if (!icona)
                return;
            // The name is cut before the search, so it is compared with list entries cut to the
            // same length. Two elements naming one icon then share a single texture.
            copia(e.testo, icona, elemento_titolatrice::lunghezza_icona);
            int trovata = -1;
            for (int i = 0; i < numero_icone && trovata < 0; ++i)
                if (std::strcmp(nomi_icone[i], e.testo) == 0)
                    trovata = i;
            if (trovata >= 0)
                e.texture = texture_icone[trovata];
            if (e.texture == 0) {
                if (numero_icone >= massimo_icone) {
                    LOG_QUV(2, "troppe texture", 0);
                    // The element is disabled but the loop goes on, so its remaining words are
                    // still consumed and the next element starts at the right place.
                    e.contenuto = 0;
                } else {
                    char percorso[512];
                    std::snprintf(percorso, sizeof percorso, "veicoli/%s/icone/%s", veicolo, e.testo);
                    try {
                        int w = 0, h = 0, byte_pixel = 1;
                        unsigned char* pixel = carica_bmp(percorso, nullptr, w, h, byte_pixel);
                        // Pixel rows are tightly packed. At three bytes a pixel a row of 5 takes
                        // 15 bytes, while OpenGL's default alignment of 4 would expect 16 and skew
                        // the picture.
                        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                        const unsigned int tex = crea_texture_da_pixel(w, h, byte_pixel, 0x100, pixel);
                        delete[] pixel;
                        // The icon enters the list only once its texture exists, so a failed load
                        // takes no place and a later element with the same name tries again.
                        copia(nomi_icone[numero_icone], e.testo, elemento_titolatrice::lunghezza_icona);
                        texture_icone[numero_icone++] = tex;
                        e.texture = tex;
                    } catch (...) {
                        e.contenuto = 0;
                    }
                }
            }
        }

        // Options, each in its fixed place; the first other word closes the element.
        const char* o = t.prossimo();
        if (!o)
            return;
        if (std::strcmp(o, "FONT") == 0) {
            const char* nome_font = t.prossimo();
            if (!nome_font)
                return;
            try {
                e.font = texture_font2d::carica(nome_font);
            } catch (...) {
                // A named font that cannot be loaded costs only this element; reading continues
                // with its options.
                e.contenuto = 0;
            }
            o = t.prossimo();
        } else {
            e.font = texture_font2d::carica("Titol_Font");   // its failure ends the load
        }
        auto opzione = [&](const char* chiave) { return o && std::strcmp(o, chiave) == 0; };
        // A failed read clears o, so the later options do not match and the check at the end stops
        // the load. After a good read, o moves to the next word.
        auto avanti = [&](bool letto) {
            o = letto ? t.prossimo() : nullptr;
        };
        if (opzione("CONFRONTO")) {
            // The pair goes through a local array so that the element takes both numbers or
            // neither.
            int32_t v[2];
            const bool ok = t.gruppo(v, 2, &lettore_token::intero);
            if (ok) {
                e.soggetto = v[0];
                e.confronto = v[1];
            }
            avanti(ok);
        }
        if (opzione("DIMFONT"))
            avanti(t.numero(e.p1) && t.numero(e.p2));
        if (opzione("PARAMETRI"))
            avanti(t.numero(e.p1) && t.numero(e.p2) && t.numero(e.p3) && t.numero(e.p4));
        if (opzione("COLOREBASE")) {
            const bool ok = t.gruppo(e.colore_base, 4, &lettore_token::numero);
            // The active colour follows the base colour unless COLOREATTIVO, which is tested
            // later, replaces it. In the opposite order COLOREBASE would be taken as the closing
            // word.
            for (int i = 0; i < 4; ++i)
                e.colore_attivo[i] = e.colore_base[i];
            avanti(ok);
        }
        if (opzione("COLORESFONDO"))
            avanti(t.gruppo(e.colore_sfondo, 4, &lettore_token::numero));
        if (opzione("COLOREATTIVO"))
            avanti(t.gruppo(e.colore_attivo, 4, &lettore_token::numero));
        // Both keywords fill the same four fields, and an element can use only one of them, since
        // the test is made once.
        if (opzione("FORMTEMPI") || opzione("FORMICONE")) {
            int32_t v[4];
            const bool ok = t.gruppo(v, 4, &lettore_token::intero);
            if (ok) {
                e.f1 = v[0];
                e.f2 = v[1];
                e.f3 = v[2];
                e.f4 = v[3];
            }
            avanti(ok);
        }
        // o is the closing word; the flags follow.
        if (!o || !t.esadecimale(e.flag))
            return;
        parola = t.prossimo();
    }
}
