// The material file (.kr8m): the current layout ("VERSIONE: 7.0"), the older one ("VERSIONE: 5.0") and the
// oldest one without a version line; the current and older layouts are written back.
#include "Kr8_Materiale.h"

#include "Kr8_Cache.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_Lettore.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"

#include "KQ_File.h"
#include "KQ_Log.h"

#include <algorithm>
#include <cstring>

namespace {

// A row may set several bits at once: SOVRAIMPRESSO as read is 0x208, its own 0x200 plus the 0x8
// of ALFABLENDING.
struct parola_bit {
    const char* parola;
    uint32_t bit;
};

// Material flag words as read (TRASPARENTE and the blending words imply alpha blending).
const parola_bit parole_materiale_lette[] = {
    {"RIFLETTENTE", 0x1},     {"TRASPARENTE", 0xA},        {"ALFABLENDING", 0x8},    {"ALFAOPACITA", 0x18},
    {"NONLAMBERTIANO", 0x20}, {"EMISSIVO", 0x40},          {"SOMMAEMISSIONE", 0x80}, {"STENCIL", 0x100},
    {"SOVRAIMPRESSO", 0x208}, {"PREMOLTALFA", 0x408},      {"OMBREGGIANTE", 0x1000}, {"OMBREGGIATO", 0x2000},
    {"TANGENTE_EXTRA1", 0x10000}, {"TANGENTE_DANORMALE", 0x20000}, {"BILLBOARD", 0x100000},
    {"ALTLUCEDIFFUSA", 0x400000},
};

// Material flag words as written, one per bit, in this order.
const parola_bit parole_materiale_scritte[] = {
    {"RIFLETTENTE", 0x1},      {"TRASPARENTE", 0x2},       {"ENVMAP", 0x4},          {"ALFABLENDING", 0x8},
    {"ALFAOPACITA", 0x10},     {"NONLAMBERTIANO", 0x20},   {"EMISSIVO", 0x40},       {"SOMMAEMISSIONE", 0x80},
    {"STENCIL", 0x100},        {"SOVRAIMPRESSO", 0x200},   {"PREMOLTALFA", 0x400},   {"OMBREGGIANTE", 0x1000},
    {"OMBREGGIATO", 0x2000},   {"TANGENTE_EXTRA1", 0x10000}, {"TANGENTE_DANORMALE", 0x20000},
    {"BILLBOARD", 0x100000},   {"ALTLUCEDIFFUSA", 0x400000},
};

// Unit words, in the order they are written; the aliases after them are only read.
const parola_bit parole_unita[] = {
    {"COORDTEX_STANDARD", 0x1},      {"COORDTEX_OBJPLANE", 0x2},     {"COORDTEX_MOLTOBJPLANE", 0x4},
    {"COORDTEX_EXTRA1", 0x8},        {"COORDTEX_SPHEREMAP", 0x10},   {"COORDTEX_SHADOWMAP", 0x20},
    {"TANGENTE_OBJPLANE", 0x40},     {"ANIMAZIONE_ACQUA", 0x80},     {"RGB_COLORE", 0x100},
    {"RGB_SOMMACOLORE", 0x200},      {"RGB_NORMALE", 0x400},         {"RGB_MIXMAP", 0x800},
    {"ALFA_OPACITA", 0x1000},        {"ALFA_SPECULARITA", 0x2000},   {"ALFA_OCCLUSION", 0x4000},
    {"ALFA_COLORE", 0x8000},         {"ALFA_BUMPMAP", 0x10000},      {"ALFA_SPLATMAP", 0x20000},
    {"ALFA_EMISSIONE", 0x40000},     {"RGBA_PARALLAXGLOBALE", 0x100000}, {"RGBA_ENVMAP", 0x200000},
    {"RGBA_BLENDING", 0x400000},
};
// Every row of parole_unita is written, so a second spelling of a bit belongs in alias_unita; in
// the main table it would be printed beside the first one.
const int parole_unita_scritte = sizeof parole_unita / sizeof parole_unita[0];
// The PARAMETRI values are a number from 1 to 3 stored from bit 28 up, not independent flags:
// 0x10000000 and 0x20000000 combined give 0x30000000, which is PARAMETRI_MOLTEMISSIONE.
const parola_bit alias_unita[] = {
    {"ALFA_TRASPARENZA", 0x1000},
    {"PARAMETRI_MOLTBUMP", 0x10000000},      {"PARAMETRI_BUMPMOLT", 0x10000000},
    {"PARAMETRI_CLAMPTCOLORHI", 0x20000000}, {"PARAMETRI_CLAMPTCOLRHI", 0x20000000},
    {"PARAMETRI_MOLTEMISSIONE", 0x30000000},
};
// Indexed by the unit flags shifted right by 28; the trailing spaces separate the word from what
// follows, since it is printed with a bare %s.
const char* const parole_modo[] = {"", "PARAMETRI_MOLTBUMP ", "PARAMETRI_CLAMPTCOLORHI ", "PARAMETRI_MOLTEMISSIONE "};

// Bounds the flag loops of leggi_v7, so that a list without its closing word cannot keep them
// running.
constexpr int parole_massime_flag = 100;

// Exact match only. An unknown word gives 0, which callers can OR in without a check, so unknown
// flags in a file are ignored.
uint32_t bit_di(const char* parola, const parola_bit* tabella, int n)
{
    for (int i = 0; i < n; ++i)
        if (std::strcmp(parola, tabella[i].parola) == 0)
            return tabella[i].bit;
    return 0;
}

void leggi_reali(std::FILE* f, float* v, int n)
{
    for (int i = 0; i < n; ++i)
        v[i] = leggi_reale(f);
}

// Skips a key word, then reads n floats.
void riga_reali(std::FILE* f, float* v, int n)
{
    salta_parole(f, 1);
    leggi_reali(f, v, n);
}

// Tells whether a word closes a unit's flag list: one of the unit's value rows, the next unit's
// texture word or the first program line. Texture words are matched by prefix because options are
// appended to them. A new key must be added here, or the flag loop would swallow it as an unknown
// flag.
bool fine_flag_unita(const char* p)
{
    return std::strcmp(p, "OBJPLANES:") == 0 || std::strcmp(p, "OBJPLANET:") == 0 ||
           std::strcmp(p, "PARAMETRI:") == 0 || std::strcmp(p, "Kr8S") == 0 || inizia_con(p, "Kr8T") ||
           inizia_con(p, "BMP") || inizia_con(p, "SHADOWMAP");
}

// No image is loaded for a shadow map: the texture is looked up or created by name and marked as a
// depth target on each call.
texture2d* texture_ombra(const char* nome)
{
    texture2d* t = texture2d::trova_o_crea(nome, 16, 16, 4);
    t->imposta_bersaglio_profondita(true);
    return t;
}

// Options are found as substrings, in any order: "Kr8T_2D_NOMIPMAP_SRGB" gives nomipmap and srgb.
// The caller supplies the bits because the two layouts store them in different flag words.
uint32_t opzioni_texture(const char* parola, uint32_t compressa, uint32_t nomipmap, uint32_t srgb)
{
    // The search starts at the second character; an empty word is left alone so that the pointer
    // does not pass its terminator.
    const char* resto = parola[0] ? parola + 1 : parola;
    uint32_t v = 0;
    if (std::strstr(resto, "COMPRESSA"))
        v |= compressa;
    if (std::strstr(resto, "NOMIPMAP"))
        v |= nomipmap;
    if (std::strstr(resto, "SRGB"))
        v |= srgb;
    return v;
}

void fallisci_troppe_texture()
{
    FALLISCI("Troppe texture!");
}

// Current layout, after the version word.
void leggi_v7(std::FILE* f, materiale3d* m)
{
    char p[lunghezza_parola];
    float v[3];
    // Keys are skipped unread, so the rows count by position. The fourth components come from rows
    // of their own: ambiente[3] from the next one, riflessione[3] from the one after the specular
    // rows.
    riga_reali(f, v, 3);
    for (int i = 0; i < 3; ++i)
        m->riflessione[i] = m->ambiente[i] = v[i];
    riga_reali(f, &m->ambiente[3], 1);
    riga_reali(f, m->speculare, 3);
    // This key is kept, because its fifth letter decides whether the specular values count.
    leggi_parola(f, p);
    m->speculare[3] = leggi_reale(f);
    // SPECULARITA has U as its fifth letter; with any other key all four specular values are
    // cleared. Testing the letters from the left keeps a short word from being read past its end.
    if (p[0] == '\0' || p[1] == '\0' || p[2] == '\0' || p[3] == '\0' || p[4] != 'U')
        std::fill(m->speculare, m->speculare + 4, 0.0f);
    riga_reali(f, &m->riflessione[3], 1);
    salta_parole(f, 1);
    m->esponente_speculare = leggi_intero(f);
    riga_reali(f, m->emissione, 3);
    m->emissione[3] = 1.0f;

    salta_parole(f, 1);   // FLAG:
    // Starts from the version bit rather than 0, since scrivi_corpo takes a flag_materiale of 0 as
    // the sign of the older layout.
    m->flag_materiale = MAT_VERSIONE_7;
    for (int i = 0; i < parole_massime_flag; ++i) {
        leggi_parola(f, p);
        if (std::strcmp(p, "UNITATEXTURE:") == 0)
            break;
        // ENVMAP is written among these words but is not in the table read here; that bit is set
        // again below from the unit word RGBA_ENVMAP.
        m->flag_materiale |= bit_di(p, parole_materiale_lette, sizeof parole_materiale_lette / sizeof(parola_bit));
    }
    const int n = leggi_intero(f);
    if (n < 0 || n > 15)
        fallisci_troppe_texture();
    m->numero_unita = n;
    salta_parole(f, 1);   // NUMSHADER:
    // The count is read only to move past it: this layout has two programs, and scrivi_corpo
    // writes a fixed 2.
    leggi_intero(f);

    // From here p runs one word ahead: at the top of each pass it holds the texture word of unit
    // i, and after the last unit it holds Kr8S. With n at 0 it is Kr8S at once.
    leggi_parola(f, p);   // the first unit's texture word, or Kr8S
    for (int i = 0; i < n; ++i) {
        char nome_texture[lunghezza_parola];
        leggi_parola(f, nome_texture);
        if (p[0] == 'S') {
            // This bit alone does not mark the material as shadowed; that takes the unit word
            // COORDTEX_SHADOWMAP below or OMBREGGIATO among the material flags.
            m->flag_unita[i] = UNITA_COORDTEX_SHADOWMAP;
            m->texture[i] = texture_ombra(nome_texture);
        } else {
            // The load options stay in the unit flags so that scrivi_corpo can rebuild the texture
            // word from them.
            m->flag_unita[i] = opzioni_texture(p, UNITA_TEXTURE_COMPRESSA, UNITA_TEXTURE_NOMIPMAP, UNITA_TEXTURE_SRGB);
            const uint32_t u = m->flag_unita[i];
            m->texture[i] = texture2d::carica(nome_texture, (u & UNITA_TEXTURE_NOMIPMAP) != 0,
                                              (u & UNITA_TEXTURE_COMPRESSA) != 0, (u & UNITA_TEXTURE_SRGB) != 0);
        }
        salta_parole(f, 1);   // FLAG:
        for (int k = 0; k < parole_massime_flag; ++k) {
            leggi_parola(f, p);
            if (fine_flag_unita(p))
                break;
            // Aliases are tried second and share the bit of the main word: ALFA_TRASPARENZA gives
            // 0x1000 and is written back as ALFA_OPACITA.
            uint32_t bit = bit_di(p, parole_unita, parole_unita_scritte);
            if (!bit)
                bit = bit_di(p, alias_unita, sizeof alias_unita / sizeof(parola_bit));
            m->flag_unita[i] |= bit;
            // Some unit words imply a material flag. Comparing the bit, not the word, makes the
            // aliases count too, and the flags must be complete before the programs are chosen at
            // the end.
            if (bit == UNITA_COORDTEX_SHADOWMAP)
                m->flag_materiale |= MAT_OMBREGGIATO;
            if (bit == UNITA_ALFA_OPACITA)
                m->flag_materiale |= MAT_ALFABLENDING;
            if (bit == UNITA_RGBA_ENVMAP)
                m->flag_materiale |= MAT_ENVMAP;
        }
        // The three rows are optional but are recognised only in this order. Each one reads the
        // following word into p, which keeps p one word ahead for the next unit.
        if (std::strcmp(p, "OBJPLANES:") == 0) {
            leggi_reali(f, m->piano_s[i], 4);
            leggi_parola(f, p);
        }
        if (std::strcmp(p, "OBJPLANET:") == 0) {
            leggi_reali(f, m->piano_t[i], 4);
            leggi_parola(f, p);
        }
        if (std::strcmp(p, "PARAMETRI:") == 0) {
            leggi_reali(f, m->parametri[i], 4);
            leggi_parola(f, p);
        }
    }
    char colore[lunghezza_parola], ombra[lunghezza_parola];
    leggi_parola(f, colore);   // after the Kr8S word left over by the units
    salta_parole(f, 1);
    leggi_parola(f, ombra);

    // A shadowed material always has a shadow-map unit: at 0 without units, else at 1.
    bool ha_ombra = false;
    for (int i = 0; i < m->numero_unita; ++i)
        ha_ombra = ha_ombra || (m->flag_unita[i] & UNITA_COORDTEX_SHADOWMAP);
    // With three units a, b, c the result is a, shadow, b, c and a count of 4. The total stays
    // within 15, the same limit as for units read from the file.
    if ((m->flag_materiale & MAT_OMBREGGIATO) && !ha_ombra) {
        int posto = 0;
        if (m->numero_unita > 0) {
            if (m->numero_unita > 14)
                fallisci_troppe_texture();
            // Runs from the top down so that no unit is overwritten before it has been moved;
            // every per-unit array has to be shifted here, or a unit would lose its own data.
            for (int i = m->numero_unita; i > 1; --i) {
                m->texture[i] = m->texture[i - 1];
                m->flag_unita[i] = m->flag_unita[i - 1];
                m->flag_unita_v5[i] = m->flag_unita_v5[i - 1];
                std::memcpy(m->parametri[i], m->parametri[i - 1], sizeof m->parametri[i]);
                std::memcpy(m->piano_s[i], m->piano_s[i - 1], sizeof m->piano_s[i]);
                std::memcpy(m->piano_t[i], m->piano_t[i - 1], sizeof m->piano_t[i]);
            }
            posto = 1;
        }
        // The slot still holds the pointer just copied to slot 2. It is cleared before
        // texture_ombra is called, because leggi releases the material if that call throws.
        m->texture[posto] = nullptr;
        m->flag_unita[posto] = UNITA_COORDTEX_SHADOWMAP;
        m->flag_unita_v5[posto] = 0;
        std::fill(m->parametri[posto], m->parametri[posto] + 4, 0.0f);
        std::fill(m->piano_s[posto], m->piano_s[posto] + 4, 0.0f);
        std::fill(m->piano_t[posto], m->piano_t[posto] + 4, 0.0f);
        ++m->numero_unita;
        m->texture[posto] = texture_ombra("shadowmap");
    }

    // Taken after the shadow unit may have been added, so that the programs are chosen for the
    // final unit count.
    const uint32_t F = m->flag_materiale;
    const int n_unita = m->numero_unita;
    // A name starting with "intgr" asks for a built-in program chosen with the flags and units;
    // any other name is loaded, and refused if it needs more samplers than the material has units.
    if (inizia_con(colore, "intgr")) {
        m->shader[0] = shader3d::ottieni_integrato(colore, F, n_unita, m->flag_unita);
    } else {
        m->shader[0] = shader3d::carica(colore);
        if (m->shader[0]->numero_campionatori > n_unita)
            FALLISCI(m->nome);
    }
    // For a built-in shadow program the name in the file is not used beyond its prefix: the flags
    // select it again. BILLBOARD is tested before STENCIL, and without units both end with
    // intgr_scheletro.
    if (inizia_con(ombra, "intgr")) {
        const char* predefinito = "intgr_scheletro";
        if (F & MAT_BILLBOARD) {
            if (n_unita >= 1)
                predefinito = "intgr_bbtexturestencil";
        } else if ((F & MAT_STENCIL) && n_unita >= 1) {
            predefinito = "intgr_texturestencil";
        }
        m->shader[1] = shader3d::ottieni_integrato(predefinito, F, n_unita, m->flag_unita);
    } else {
        m->shader[1] = shader3d::carica(ombra);
        if (m->shader[1]->numero_campionatori > n_unita)
            FALLISCI(m->nome);
    }

    // Slot 0 is the colour program and slot 1 the shadow program.
    m->numero_shader = 2;
    m->array_richiesti = ARRAY_NORMALI | ARRAY_COORD_TEX;
    if (F & MAT_RIFLETTENTE)
        m->maschera_passate |= 1;
    // Exactly one of 4 and 2 is added here. A reflecting, transparent material that casts shadows
    // adds 1, 4 and 8, that is 13.
    m->maschera_passate |= (F & MAT_TRASPARENTE) ? 4 : 2;
    if (F & MAT_OMBREGGIANTE)
        m->maschera_passate |= 8;
}

// One unit line of the older layout.
void leggi_unita_v5(std::FILE* f, materiale3d* m, int i, bool un_valore)
{
    char p[lunghezza_parola], nome_texture[lunghezza_parola];
    leggi_parola(f, p);
    leggi_parola(f, nome_texture);
    if (p[0] == 'S') {
        m->flag_unita_v5[i] = UNITA5_SHADOWMAP;
        m->texture[i] = texture_ombra(nome_texture);
    } else {
        uint32_t v = UNITA5_TEXTURE_2D | opzioni_texture(p, UNITA5_COMPRESSA, UNITA5_NOMIPMAP, UNITA5_SRGB);
        // The first unit is compressed whatever its word says, and will be written back with
        // _COMPRESSA.
        if (i == 0)
            v |= UNITA5_COMPRESSA;
        m->flag_unita_v5[i] = v;
        m->texture[i] = texture2d::carica(nome_texture, (v & UNITA5_NOMIPMAP) != 0, (v & UNITA5_COMPRESSA) != 0,
                                          (v & UNITA5_SRGB) != 0);
    }
    leggi_parola(f, p);   // mode
    // Counts shadow maps and stencil units as well; leggi_v5 later compares each program's
    // samplers with this total.
    ++m->unita_lette;
    if (std::strcmp(p, "S") == 0) {
        m->flag_unita_v5[i] |= UNITA5_STENCIL;
    } else {
        // Counts the units whose mode is not S. The stencil count below depends on stencil_v5, so
        // the TRASLUCENTE value must be read before any unit.
        ++m->unita_fisse;
        if (std::strcmp(p, "*") == 0) {
            m->flag_unita_v5[i] |= UNITA5_MODULA;
            if (m->stencil_v5)
                ++m->unita_stencil;
        }
    }
    // The layout without a version line gives one value per unit, spread over the first three
    // parameters: 0.5 becomes 0.5, 0.5, 0.5.
    if (un_valore) {
        const float v = leggi_reale(f);
        std::fill(m->parametri[i], m->parametri[i] + 3, v);
    } else {
        leggi_reali(f, m->parametri[i], 4);
    }
    leggi_parola(f, p);
    // UVMAP and UVSHADOW, which the writer also prints, are not listed: they give 0 and leave the
    // flags as they are.
    static const parola_bit parole_uv[] = {{"UVSFERA", 0x100}, {"UVEXTRA", 0x400}, {"UVSPACE", 0x800},
                                           {"UVOBJ", 0x2000},  {"UVEYE", 0x1000},  {"UVALT", 0x4000}};
    m->flag_unita_v5[i] |= bit_di(p, parole_uv, sizeof parole_uv / sizeof(parola_bit));
    // 0x7000 joins UVEYE, UVOBJ and UVALT, the only words followed by two planes of four values.
    // The writer tests the same mask; if the two differed, the reader would lose its place.
    if (m->flag_unita_v5[i] & 0x7000) {
        leggi_reali(f, m->piano_s[i], 4);
        leggi_reali(f, m->piano_t[i], 4);
    }
}

// Older layouts: with a version line (versione5) or without one (the first key word already read).
void leggi_v5(std::FILE* f, materiale3d* m, bool versione5)
{
    char p[lunghezza_parola];
    if (versione5) {
        float inutile[4];
        riga_reali(f, m->riflessione, 4);
        // The COEFFAMBIENT row is read to move past it; the writer fills it with zeros.
        riga_reali(f, inutile, 4);
        riga_reali(f, m->coeff_lambert, 4);
        riga_reali(f, m->speculare, 4);
        riga_reali(f, m->emissione, 4);
    } else {
        // No key is skipped before this first row, because leggi has already consumed it while
        // looking for a version line.
        leggi_reali(f, m->ambiente, 4);
        riga_reali(f, m->riflessione, 4);
        riga_reali(f, m->speculare, 4);
        riga_reali(f, m->emissione, 4);
        // Colours of the oldest layout are halved, 0.8 becoming 0.4, while emission and the fourth
        // reflection value are kept as read.
        for (int i = 0; i < 3; ++i) {
            m->riflessione[i] *= 0.5f;
            m->ambiente[i] *= 0.5f;
            m->speculare[i] *= 0.5f;
        }
        m->speculare[3] *= 0.5f;
    }
    // Whichever rows were read, ambiente ends up equal to riflessione, including the fourth value,
    // which the writer later takes from ambiente[3].
    std::memcpy(m->ambiente, m->riflessione, sizeof m->ambiente);

    // Optional rows, known by their first letter and accepted in any order. The first other word
    // ends the loop and is the key of the value read next. For C the number is read before support
    // is tested, so it is consumed in either case.
    for (leggi_parola(f, p);; leggi_parola(f, p)) {
        if (p[0] == 'S')
            m->esponente_speculare = leggi_intero(f);
        else if (p[0] == 'F')
            m->fattore_fresnel = leggi_reale(f);
        else if (p[0] == 'C')
            m->colore_spec_separato = leggi_intero(f) > 0 && specular_separato_supportato();
        else
            break;
    }
    m->brillante = leggi_intero(f) == 1;

    char chiave_traslucenza[lunghezza_parola];
    leggi_parola(f, chiave_traslucenza);
    // One code covers several states: -1 no blending, 0 plain blending, 1 transparent, 2 stencil,
    // 3 additive, 4 premultiplied, 5 premultiplied and transparent. scrivi_corpo_v5 rebuilds it as
    // a sum.
    const int traslucenza = leggi_intero(f);
    m->alfablending_v5 = traslucenza != -1;
    m->trasparente_v5 = traslucenza == 1 || traslucenza == 5;
    m->stencil_v5 = traslucenza == 2;
    m->additivo = traslucenza == 3;
    m->premoltiplicato = traslucenza == 4 || traslucenza == 5;

    leggi_parola(f, p);
    const int ombra = leggi_intero(f);
    int programmi = 0;
    // An O key means that full unit lines and program names follow, and its value holds casting in
    // bit 0 and receiving in bit 1, so 3 is both. With any other key the value is dropped and the
    // units are bare texture names.
    if (p[0] == 'O') {
        m->ombreggiante_v5 = ombra & 1;
        m->ombreggiato_v5 = (ombra >> 1) & 1;
        // Both branches keep speculare_fisso equal to speculare times a quarter of the exponent:
        // 0.5 with exponent 8 gives 1.0. Here the file holds speculare; in the other branch it
        // holds the fixed value and speculare is divided out of it.
        for (int i = 0; i < 3; ++i)
            m->speculare_fisso[i] = m->speculare[i] * m->esponente_speculare * 0.25f;
        leggi_parola(f, p);
        if (p[0] != 'U')
            FALLISCI(m->nome);
        const int n = leggi_intero(f);
        salta_parole(f, 1);
        const int k = leggi_intero(f);
        leggi_parola(f, p);
        const int j = leggi_intero(f);
        int ombra_programmi = 0;
        // Files without a shadow program count go straight to FLAG:, in which case p and j have
        // already consumed that key and its value.
        if (p[0] == 'N') {
            ombra_programmi = j;
            salta_parole(f, 2);   // FLAG: and its value
        }
        // Unit and program counts index arrays of 16: refuse any beyond them.
        if (n < 0 || n > materiale3d::massimo_unita || k < 0 || ombra_programmi < 0 ||
            k > materiale3d::massimo_unita || ombra_programmi > materiale3d::massimo_unita - k)
            FALLISCI(m->nome);
        m->numero_unita = n;
        // Both groups share one array, shadow programs last: with k at 3 and one shadow program,
        // indices 0 to 2 are colour and 3 is shadow.
        m->numero_shader = programmi = k + ombra_programmi;
        m->numero_shader_ombra = ombra_programmi;
        for (int i = 0; i < n; ++i)
            leggi_unita_v5(f, m, i, !versione5);
    } else {
        for (int i = 0; i < 3; ++i) {
            m->speculare_fisso[i] = m->speculare[i];
            m->speculare[i] /= m->esponente_speculare * 0.25f;
        }
        m->ombreggiato_v5 = m->ombreggiante_v5 = 0;
        salta_parole(f, 1);
        const int n = leggi_intero(f);
        if (n < 0 || n > materiale3d::massimo_unita)
            FALLISCI(m->nome);
        m->numero_unita = n;
        for (int i = 0; i < n; ++i) {
            char nome_texture[lunghezza_parola];
            leggi_parola(f, nome_texture);
            m->texture[i] = texture2d::carica(nome_texture, 0, i == 0, 0);
            // A bare name has no mode or parameters, so it becomes a modulating unit with factors
            // of 1.
            m->flag_unita_v5[i] = UNITA5_TEXTURE_2D | UNITA5_MODULA;
            std::fill(m->parametri[i], m->parametri[i] + 3, 1.0f);
            ++m->unita_fisse;
            if (m->stencil_v5)
                ++m->unita_stencil;
        }
    }
    // The file's fourth value includes the mean of the three colours; only the excess is kept.
    // Colours 0.3, 0.6, 0.9 with 0.8 leave 0.2. This must follow the branches, since one of them
    // rescales the colours.
    m->speculare[3] -= (m->speculare[0] + m->speculare[1] + m->speculare[2]) / 3.0f;

    for (int i = 0; i < programmi; ++i) {
        char nome_shader[lunghezza_parola];
        salta_parole(f, 1);   // Kr8S
        leggi_parola(f, nome_shader);
        m->shader[i] = shader3d::carica(nome_shader);
        if (m->shader[i]->numero_campionatori > m->unita_lette)
            FALLISCI(m->nome);
    }

    // The first program of each group that linked: files list them from the most demanding down.
    const int N = m->numero_shader, S = m->numero_shader_ombra;
    // An index that is still negative after its loop means that no program of that group has a
    // stato of at least 1.
    for (int i = 0; i < N - S && m->indice_shader < 0; ++i)
        if (m->shader[i]->stato >= 1)
            m->indice_shader = i;
    for (int i = N - S; i < N && m->indice_shader_ombra < 0; ++i)
        if (m->shader[i]->stato >= 1)
            m->indice_shader_ombra = i;
    // Code 0 with programs is accepted only under a key whose fifth letter is L, as in
    // TRASLUCENTE. Under TRASPARENTE, for example, blending is switched off and the case logged.
    // The length test comes first to protect the index.
    if (N > 0 && traslucenza == 0 && (std::strlen(chiave_traslucenza) < 5 || chiave_traslucenza[4] != 'L')) {
        char testo[lunghezza_parola + 32];
        std::snprintf(testo, sizeof testo, "ERRORE TRASP %s!", m->nome);
        LOG_QUV(1, testo, 0);
        m->alfablending_v5 = 0;
    }
    if (m->brillante)
        m->maschera_passate |= 1;
    m->maschera_passate |= m->trasparente_v5 ? 4 : 2;
    if (m->ombreggiante_v5)
        m->maschera_passate |= 8;
    m->array_richiesti = ARRAY_NORMALI | ARRAY_COORD_TEX;
}

}  // namespace

// Returns the cached material if there is one; otherwise checks the Kr8M marker and leaves parsing
// and registration to leggi. Any failure on the way is reported again under the material's name.
materiale3d* materiale3d::carica(const char* nome_materiale)
{
    if (materiale3d* m = cache_materiali.trova(nome_materiale))
        return m;
    const char* percorso = cache_materiali.percorso(nome_materiale, ".kr8m");
    try {
        file f(percorso, file_lettura_binaria);
        char parola[lunghezza_parola];
        leggi_parola(f.flusso, parola);
        if (std::strncmp(parola, "Kr8M", 4) != 0)
            FALLISCI(parola);
        return leggi(f.flusso, nome_materiale);
    } catch (...) {
        FALLISCI(nome_materiale);
    }
}

// Expects the stream just after the marker. A word starting with V announces a version, of which
// only 7 selects the current layout; any other first word is already the first key of the oldest
// layout.
materiale3d* materiale3d::leggi(std::FILE* f, const char* nome_materiale)
{
    materiale3d* m = new materiale3d(nome_materiale);
    try {
        char p[lunghezza_parola];
        leggi_parola(f, p);
        if (p[0] == 'V') {
            leggi_parola(f, p);
            if (p[0] == '7')
                leggi_v7(f, m);
            else
                leggi_v5(f, m, true);
        } else {
            leggi_v5(f, m, false);
        }
    } catch (...) {
        // The material is not registered yet, so a file that fails halfway leaves no partial entry
        // in the cache.
        rilascia(m);
        FALLISCI(nome_materiale);
    }
    // The name may already be registered, as when this is called without going through carica. The
    // existing object wins and the new one is released, keeping one material per name.
    if (materiale3d* gia = cache_materiali.trova(nome_materiale)) {
        rilascia(m);
        return gia;
    }
    cache_materiali.registra(nome_materiale, m);
    return m;
}

// Writes the body without the Kr8M marker, which salva passes separately. Rows must keep the order
// leggi_v7 expects, since it reads most of them by position.
void materiale3d::scrivi_corpo(std::FILE* f)
{
    if (flag_materiale == 0) {
        scrivi_corpo_v5(f);
        return;
    }
    try {
        scrivi(f, "VERSIONE: 7.0\n\n");
        scrivi(f, "RIFLESSIONE:  %1.6f %1.6f %1.6f\n", riflessione[0], riflessione[1], riflessione[2]);
        // Both keys label the same value; the reader skips the key, so the choice does not affect
        // loading.
        if (flag_materiale & MAT_NONLAMBERTIANO)
            scrivi(f, "FATTLAMBERT:  %1.6f\n", ambiente[3]);
        else
            scrivi(f, "OPACITA:      %1.6f\n", ambiente[3]);
        scrivi(f, "METALLICITA:  %1.6f %1.6f %1.6f\n", speculare[0], speculare[1], speculare[2]);
        scrivi(f, "SPECULARITA:  %1.6f\n", speculare[3]);
        scrivi(f, "FATTFRESNEL:  %1.6f\n", riflessione[3]);
        scrivi(f, "SPECEXP:      %d\n", esponente_speculare);
        scrivi(f, "EMISSIONE:    %1.6f %1.6f %1.6f\n", emissione[0], emissione[1], emissione[2]);
        scrivi(f, "\nFLAG: ");
        for (const parola_bit& p : parole_materiale_scritte)
            if (flag_materiale & p.bit)
                scrivi(f, "%s ", p.parola);
        scrivi(f, "\n\nUNITATEXTURE: %d\n", numero_unita);
        scrivi(f, "NUMSHADER: 2\n\n");
        for (int i = 0; i < numero_unita && i < massimo_unita; ++i) {
            const uint32_t u = flag_unita[i];
            const char* nome_texture = texture[i] ? texture[i]->nome : "";
            if (u & UNITA_COORDTEX_SHADOWMAP) {
                scrivi(f, "SHADOWMAP %s\n", nome_texture);
            } else {
                scrivi(f, "Kr8T_2D%s%s%s %s\n", (u & UNITA_TEXTURE_NOMIPMAP) ? "_NOMIPMAP" : "",
                       (u & UNITA_TEXTURE_COMPRESSA) ? "_COMPRESSA" : "", (u & UNITA_TEXTURE_SRGB) ? "_SRGB" : "",
                       nome_texture);
            }
            scrivi(f, "\tFLAG: ");
            for (int k = 0; k < parole_unita_scritte; ++k)
                if (u & parole_unita[k].bit)
                    scrivi(f, "%s ", parole_unita[k].parola);
            // The mode is a number, so it is not in the word table: 0x20000000 gives 2,
            // PARAMETRI_CLAMPTCOLORHI. Only 1 to 3 have a word.
            const int modo = static_cast<int>((u >> 28) & 7);
            if (modo >= 1 && modo <= 3)
                scrivi(f, "%s", parole_modo[modo]);
            scrivi(f, "\n");
            // 0x46 joins COORDTEX_OBJPLANE, COORDTEX_MOLTOBJPLANE and TANGENTE_OBJPLANE, the flags
            // whose units store planes.
            if (u & 0x46) {
                scrivi(f, "\tOBJPLANES: %1.8f %1.8f %1.8f %1.8f\n", piano_s[i][0], piano_s[i][1], piano_s[i][2],
                       piano_s[i][3]);
                scrivi(f, "\tOBJPLANET: %1.8f %1.8f %1.8f %1.8f\n", piano_t[i][0], piano_t[i][1], piano_t[i][2],
                       piano_t[i][3]);
            }
            if (modo)
                scrivi(f, "\tPARAMETRI: %1.6f %1.6f %1.6f %1.6f\n", parametri[i][0], parametri[i][1],
                       parametri[i][2], parametri[i][3]);
            scrivi(f, "\n");
        }
        // Two program lines are written even when a slot is empty, because leggi_v7 expects both
        // names.
        scrivi(f, "Kr8S %s\n", shader[0] ? shader[0]->nome : "intgr_scheletro");
        scrivi(f, "Kr8S %s\n", shader[1] ? shader[1]->nome : "intgr_scheletro");
    } catch (...) {
        FALLISCI(nome);
    }
}

void materiale3d::scrivi_corpo_v5(std::FILE* f)
{
    try {
        scrivi(f, "VERSIONE: 5.0\n\n");
        scrivi(f, "RIFLESSIONE:  %1.6f %1.6f %1.6f %1.6f\n", riflessione[0], riflessione[1], riflessione[2],
               ambiente[3]);
        scrivi(f, "COEFFAMBIENT: %1.6f %1.6f %1.6f %1.6f\n", 0.0, 0.0, 0.0, 0.0);
        scrivi(f, "COEFFLAMBERT: %1.6f %1.6f %1.6f %1.6f\n", coeff_lambert[0], coeff_lambert[1], coeff_lambert[2],
               coeff_lambert[3]);
        // Undoes the subtraction made on reading: a stored 0.2 with a colour mean of 0.6 is
        // written as 0.8.
        scrivi(f, "SPECULARITA:  %1.6f %1.6f %1.6f %1.6f\n", speculare[0], speculare[1], speculare[2],
               (speculare[0] + speculare[1] + speculare[2]) / 3.0f + speculare[3]);
        scrivi(f, "EMISSIONE:    %1.6f %1.6f %1.6f %1.6f\n", emissione[0], emissione[1], emissione[2], 1.0);
        scrivi(f, "SPECESPON:    %d\n", esponente_speculare);
        scrivi(f, "FRESNELFAT:   %f\n", fattore_fresnel);
        scrivi(f, "\nCOLORSPECSEP: %d\n", colore_spec_separato);
        scrivi(f, "BRILLANTE: %d ", brillante);
        // Inverse of the code split in leggi_v5: premultiplied, transparent and blending give 4 +
        // 1 + 1 - 1 = 5, and no flag at all gives -1.
        scrivi(f, "TRASLUCENTE: %d ",
               3 * additivo + 4 * premoltiplicato + 2 * stencil_v5 + trasparente_v5 + alfablending_v5 - 1);
        scrivi(f, "OMBRA: %d\n", ombreggiante_v5 + 2 * ombreggiato_v5);
        scrivi(f, "\nUNITATEXTURE: %d\n", numero_unita);
        // numero_shader counts both groups, so the shadow programs are taken off here and listed
        // on the next line.
        scrivi(f, "NUMSHADER: %d\n", numero_shader - numero_shader_ombra);
        scrivi(f, "NUMSHADEROMBRA: %d\n", numero_shader_ombra);
        scrivi(f, "\nFLAG: ");
        scrivi(f, "0\n\n");
        for (int i = 0; i < numero_unita && i < massimo_unita; ++i) {
            const uint32_t v = flag_unita_v5[i];
            const char* nome_texture = texture[i] ? texture[i]->nome : "";
            if (v & UNITA5_SHADOWMAP)
                scrivi(f, "SHADOWMAP %s\n", nome_texture);
            else
                scrivi(f, "Kr8T_2D%s%s%s %s\n", (v & UNITA5_NOMIPMAP) ? "_NOMIPMAP" : "",
                       (v & UNITA5_COMPRESSA) ? "_COMPRESSA" : "", (v & UNITA5_SRGB) ? "_SRGB" : "", nome_texture);
            scrivi(f, "%s", (v & UNITA5_STENCIL) ? "\tS " : (v & UNITA5_MODULA) ? "\t* " : "\t+ ");
            scrivi(f, "%1.6f %1.6f %1.6f %1.6f ", parametri[i][0], parametri[i][1], parametri[i][2], parametri[i][3]);
            // One word is written even if several bits are set, the first match winning. UVSHADOW
            // is only a label: the reader recognises a shadow map by the SHADOWMAP word.
            const char* uv = "UVMAP\n";
            if (v & UNITA5_UVSFERA)
                uv = "UVSFERA\n";
            else if (v & UNITA5_UVEXTRA)
                uv = "UVEXTRA\n";
            else if (v & UNITA5_UVSPACE)
                uv = "UVSPACE\n";
            else if (v & UNITA5_UVOBJ)
                uv = "UVOBJ\n";
            else if (v & UNITA5_UVEYE)
                uv = "UVEYE\n";
            else if (v & UNITA5_UVALT)
                uv = "UVALT\n";
            else if (v & UNITA5_SHADOWMAP)
                uv = "UVSHADOW\n";
            scrivi(f, "%s", uv);
            if (v & 0x7000) {
                scrivi(f, "\t%1.8f %1.8f %1.8f %1.8f\n", piano_s[i][0], piano_s[i][1], piano_s[i][2], piano_s[i][3]);
                scrivi(f, "\t%1.8f %1.8f %1.8f %1.8f\n", piano_t[i][0], piano_t[i][1], piano_t[i][2], piano_t[i][3]);
            }
        }
        scrivi(f, "\n");
        // Array order puts the colour programs before the shadow ones, as the two counts above
        // require.
        for (int i = 0; i < numero_shader && i < massimo_unita; ++i)
            scrivi(f, "Kr8S %s\n", shader[i] ? shader[i]->nome : "");
    } catch (...) {
        FALLISCI(nome);
    }
}

// A null folder means the material cache's directory and a null file name the material's own name.
// The body layout is chosen by scrivi_corpo.
void materiale3d::salva(const char* cartella, const char* nome_file)
{
    salva_file(cartella ? cartella : cache_materiali.directory, nome_file ? nome_file : nome, ".kr8m", 6, "Kr8M",
               [&](std::FILE* f) { scrivi_corpo(f); });
}
