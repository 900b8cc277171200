// The driver parameter file veicoli/<v>/config/ia.config: one table gives every line's key, values,
// default and unit conversion, so the reader, the writer and the defaults cannot drift apart.
#include "InfoCircuitoIA.h"

#include <cmath>
#include <cstddef>

namespace {

// The kind fixes both the scanf format and the number of values on a line, so a new kind needs a
// case in memorizza, leggi_riga and scrivi_predefiniti.
enum tipo_valore { esadecimale, reale, intero, due_interi, due_reali };
// Applies to real values alone; hexadecimal and integer rows are stored as read, whatever their
// operation says.
enum conversione { come_letto, moltiplica, dividi };

// Unit constants of the file; learned files and replays depend on these exact values.
constexpr float kmh = 1.0f / 1800.0f;         // km/h to metres per step
// SBANDATAMAX shows its use: 6000 in the file becomes 6000 x 3.92e-5 = 0.2352 in memory.
constexpr float g_passo = 3.92e-5f;           // g to metres per step squared
// GIRIMOTOREMAX 7000 becomes about 1.4653 radians per step.
constexpr float rpm = 0.00020933335f;         // rpm to radians per step
// This one divides: FDISTBASE 160 becomes about 16000.
constexpr float centimetri = 0.010000001f;    // the braking distance factor's file unit

struct riga_parametro {
    const char* chiave;
    tipo_valore tipo;
    // memorizza writes through this offset with the type named by tipo, so the field in
    // parametri_ia must have exactly that type, and two consecutive elements for the paired kinds.
    size_t posizione;  // offsetof into parametri_ia
    // Held in file units, before conversion. Hexadecimal defaults also pass through float, which
    // is exact for whole numbers up to 2^24 = 16777216; 0x828aaa is 8555178 and fits.
    float predefinito[2];
    conversione operazione;
    float costante;
    // Affects the written file alone; the reader's scanf skips blank lines anyway.
    bool riga_vuota_dopo;
};

#define P(campo) offsetof(parametri_ia, campo)
// Row order is the order of lines in the file, for reading and writing alike. More rows than
// parametri_ia::numero do not compile, while fewer would leave zero-filled rows with a null key at
// the end.
const riga_parametro righe[parametri_ia::numero] = {
    {"DANNIRIENTROBOX", esadecimale, P(danni_rientro_box), {0x280000, 0}, come_letto, 0, false},
    {"DANNIRITIRO", esadecimale, P(danni_ritiro), {0x828aaa, 0}, come_letto, 0, true},
    {"RIDUZSTACCATA", reale, P(riduz_staccata), {0.005f, 0}, come_letto, 0, false},
    {"TOLLSTACCATA", reale, P(toll_staccata), {10.0f, 0}, moltiplica, kmh, false},
    {"FDISTBASE", reale, P(f_dist_base), {160.0f, 0}, dividi, centimetri, false},
    {"RIDUZVELOCITA", reale, P(riduz_velocita), {0.005f, 0}, moltiplica, g_passo, false},
    {"FVELBASE", reale, P(f_vel_base), {0.75f, 0}, moltiplica, g_passo, false},
    {"LIMITEGRIP", reale, P(limite_grip), {0.97f, 0}, come_letto, 0, false},
    {"SBANDATAMAX", reale, P(sbandata_max), {6000.0f, 0}, moltiplica, g_passo, false},
    {"RAPPORTOMIN", reale, P(rapporto_min), {0.2975f, 0}, come_letto, 0, false},
    {"GIRIMOTOREMAX", reale, P(giri_motore_max), {7000.0f, 0}, moltiplica, rpm, false},
    {"FILTROSBANDATA", reale, P(filtro_sbandata), {0.05f, 0}, come_letto, 0, false},
    {"FILTROGIRIMOT", reale, P(filtro_giri_mot), {0.01f, 0}, come_letto, 0, true},
    {"VELMINIMA", reale, P(vel_minima), {20.0f, 0}, moltiplica, -kmh, false},
    {"VELSPOSTAMENTO", reale, P(vel_spostamento), {15.0f, 0}, moltiplica, kmh, false},
    {"ANTICIPOBASETRA", reale, P(anticipo_base_tra), {1.0f, 0}, come_letto, 0, false},
    {"ANTICIPOVELTRA", reale, P(anticipo_vel_tra), {10.0f, 0}, dividi, 0.2f, false},
    {"STERZOMULTFACT", reale, P(sterzo_mult_fact), {1.0f, 0}, come_letto, 0, false},
    {"STERZOVELIMBARD", reale, P(sterzo_vel_imbard), {0.0f, 0}, dividi, 0.6f, false},
    {"STERZOSMORZIMBARD", reale, P(sterzo_smorz_imbard), {0.2f, 0}, come_letto, 0, false},
    {"ANTICIPOCURVBOX", reale, P(anticipo_curv_box), {0.2f, 0}, moltiplica, 1800.0f, false},
    {"FATTCURVBOX", reale, P(fatt_curv_box), {0.7f, 0}, come_letto, 0, false},
    {"VELMINUSOBOOST", reale, P(vel_min_uso_boost), {20.0f, 0}, moltiplica, -kmh, false},
    {"GRIPMINUSOBOOST", reale, P(grip_min_uso_boost), {1.1f, 0}, come_letto, 0, false},
    {"MINDISTUSOBOOST", reale, P(min_dist_uso_boost), {100.0f, 0}, come_letto, 0, false},
    {"LIVMAXUSOBOOST", reale, P(liv_max_uso_boost), {0.75f, 0}, come_letto, 0, false},
    {"RISERVABOOSTBASE", reale, P(riserva_boost_base), {0.5f, 0}, come_letto, 0, false},
    {"RISERVABOOSTSORP", reale, P(riserva_boost_sorp), {0.0f, 0}, come_letto, 0, false},
    {"RIFMESCOLAUSURA", due_interi, P(rif_mescola_usura), {-1, -1}, come_letto, 0, false},
    {"FATTMOLTUSURA", due_reali, P(fatt_molt_usura), {1.0f, 1.0f}, come_letto, 0, false},
    {"MESCOLABASE", due_interi, P(mescola_base), {0, 0}, come_letto, 0, false},
    {"MINCURVALETTONI", due_reali, P(min_curv_alettoni), {0.0027f, 0.002f}, come_letto, 0, false},
    {"MAXCURVALETTONI", due_reali, P(max_curv_alettoni), {0.005f, 0.004f}, come_letto, 0, false},
    {"MINCARBURANTEG", reale, P(min_carburante_g), {0.4f, 0}, come_letto, 0, false},
    {"MAXCARBURANTEG", reale, P(max_carburante_g), {0.8f, 0}, come_letto, 0, true},
    {"TOLLERVCURV", intero, P(toller_v_curv), {3, 0}, come_letto, 0, false},
    {"TOLLERPSTAC", intero, P(toller_p_stac), {6, 0}, come_letto, 0, false},
    {"DISTRIENTRO", reale, P(dist_rientro), {150.0f, 0}, come_letto, 0, false},
    {"INVCURVALENTA", reale, P(inv_curva_lenta), {0.03f, 0}, come_letto, 0, false},
    {"INVCURVAVELOCE", reale, P(inv_curva_veloce), {0.003f, 0}, come_letto, 0, false},
    {"LATOPISTALENTA", reale, P(lato_pista_lenta), {0.4f, 0}, come_letto, 0, false},
    {"LATOPISTAVELOCE", reale, P(lato_pista_veloce), {0.7f, 0}, come_letto, 0, false},
    {"LATOPISTAESTERNO", reale, P(lato_pista_esterno), {1.3f, 0}, come_letto, 0, false},
    {"LATOPISTAMURO", reale, P(lato_pista_muro), {2.0f, 0}, come_letto, 0, false},
    {"RIDUZLATOUSABILE", reale, P(riduz_lato_usabile), {0.6f, 0}, come_letto, 0, true},
    {"GIRIRICERCA", intero, P(giri_ricerca), {500, 0}, come_letto, 0, false},
    {"FORZARICERCA", intero, P(forza_ricerca), {200, 0}, come_letto, 0, false},
    {"LIVELLORICERCA", intero, P(livello_ricerca), {4, 0}, come_letto, 0, false},
    {"LIVELLORILASS", intero, P(livello_rilass), {200000, 0}, come_letto, 0, false},
    {"TERMINERICERC", reale, P(termine_ricerc), {0.00001f, 0}, come_letto, 0, false},
    {"FATTCAMBIOCURV", reale, P(fatt_cambio_curv), {0.99f, 0}, come_letto, 0, false},
    {"FATTPRECCURV", reale, P(fatt_prec_curv), {1.0f, 0}, come_letto, 0, false},
    {"FATTSUCCCURV", reale, P(fatt_succ_curv), {0.6f, 0}, come_letto, 0, false},
    {"FATTRELAXBASE", reale, P(fatt_relax_base), {0.125f, 0}, come_letto, 0, false},
    {"FATTRELAXMOLT", reale, P(fatt_relax_molt), {0.008f, 0}, come_letto, 0, false},
    {"FATTRELAXPARAB", reale, P(fatt_relax_parab), {0.125f, 0}, come_letto, 0, true},
    {"MINDISTOGGETTOPREC", reale, P(min_dist_oggetto_prec), {5.0f, 0}, come_letto, 0, false},
    {"MINDISTOGGETTOSUCC", reale, P(min_dist_oggetto_succ), {7.0f, 0}, come_letto, 0, false},
    {"MINDISTOGGETTOLATO", reale, P(min_dist_oggetto_lato), {3.5f, 0}, come_letto, 0, false},
    {"MAXDISTOGGETTOLATO", reale, P(max_dist_oggetto_lato), {4.0f, 0}, come_letto, 0, false},
    {"DISTOGGETTOIGNORABILE", reale, P(dist_oggetto_ignorabile), {6.0f, 0}, come_letto, 0, false},
    {"SUCCMULTFACT", reale, P(succ_mult_fact), {1.28f, 0}, moltiplica, -500.0f, false},
    {"SUCCMULTPRECAUZ", reale, P(succ_mult_precauz), {1.92f, 0}, moltiplica, -500.0f, false},
    {"MAXDISTCAMBIOTRA", reale, P(max_dist_cambio_tra), {128.0f, 0}, come_letto, 0, false},
    {"MAXMASSAIGNORABILE", reale, P(max_massa_ignorabile), {100.0f, 0}, come_letto, 0, false},
};
#undef P

// Rows of the two optional groups.
constexpr int riga_vel_min_uso_boost = 22;
// These constants are positions in righe, counted from 0. Adding or removing a row above one of
// them means renumbering it, because the static_asserts in leggi compare the constants with one
// another and not with the table.
constexpr int riga_grip_min_uso_boost = 23;
constexpr int riga_min_dist_uso_boost = 24;
constexpr int riga_riserva_boost_sorp = 27;
constexpr int riga_rif_mescola_usura = 28;
constexpr int riga_fatt_molt_usura = 29;
constexpr int riga_mescola_base = 30;

// One shared text for a missing line, a malformed value and a number that is not finite; it is
// thrown as a pointer to this literal.
const char* const testo_file_corto = "file ia incompleto";

// Goes from file unit to internal unit. A negative constant also flips the sign: VELMINIMA 20 with
// -kmh becomes -0.0111, and SUCCMULTFACT 1.28 with -500 becomes -640.
float converti(const riga_parametro& r, float v)
{
    switch (r.operazione) {
    case moltiplica:
        return v * r.costante;
    case dividi:
        return v / r.costante;
    default:
        return v;
    }
}

// Works in bytes, since posizione is a byte offset; the caller casts the result to the field's
// type.
char* indirizzo(parametri_ia& p, const riga_parametro& r) { return reinterpret_cast<char*>(&p) + r.posizione; }

// Stores file values a and b (as read) into row r.
void memorizza(parametri_ia& p, const riga_parametro& r, float a, float b, uint32_t esa, int32_t ia, int32_t ib)
{
    char* q = indirizzo(p, r);
    // Just the arguments that belong to the row's kind are used, so callers may pass zeros for the
    // others.
    switch (r.tipo) {
    case esadecimale:
        *reinterpret_cast<uint32_t*>(q) = esa;
        break;
    case reale:
        *reinterpret_cast<float*>(q) = converti(r, a);
        break;
    case intero:
        *reinterpret_cast<int32_t*>(q) = ia;
        break;
    case due_interi:
        reinterpret_cast<int32_t*>(q)[0] = ia;
        reinterpret_cast<int32_t*>(q)[1] = ib;
        break;
    case due_reali:
        reinterpret_cast<float*>(q)[0] = converti(r, a);
        reinterpret_cast<float*>(q)[1] = converti(r, b);
        break;
    }
}

// Reads one line (key and values of row r's kind) into row r; returns the key's first letter. Its own
// rule, kept apart from the foundation's words: scanf's "%63s" for the key (a longer key is split).
char leggi_riga(std::FILE* f, parametri_ia& p, const riga_parametro& r)
{
    char chiave[64];
    // The key is read together with its colon and is not compared with r.chiave: a line's place in
    // the file decides which row it fills. The width 63 leaves room for the terminator.
    if (std::fscanf(f, "%63s", chiave) != 1)
        throw testo_file_corto;
    float a = 0.0f, b = 0.0f;
    unsigned int esa = 0;
    int ia = 0, ib = 0;
    // attesi is raised to 2 for paired kinds, so a line with one of its two numbers counts as
    // short.
    int letti = 0, attesi = 1;
    switch (r.tipo) {
    case esadecimale:
        letti = std::fscanf(f, "%x", &esa);
        break;
    case reale:
        letti = std::fscanf(f, "%f", &a);
        break;
    case intero:
        letti = std::fscanf(f, "%d", &ia);
        break;
    case due_interi:
        letti = std::fscanf(f, "%d %d", &ia, &ib);
        attesi = 2;
        break;
    case due_reali:
        letti = std::fscanf(f, "%f %f", &a, &b);
        attesi = 2;
        break;
    }
    // scanf accepts words such as "inf" and "nan" for %f, which is why the count alone is not
    // enough.
    if (letti != attesi || !std::isfinite(a) || !std::isfinite(b))
        throw testo_file_corto;  // a short line, or a number that is not finite
    // Reached after all checks have passed, so a bad line leaves its field as it was.
    memorizza(p, r, a, b, esa, ia, ib);
    // The first letter is enough for leggi to tell an optional line from the one that would
    // otherwise stand there.
    return chiave[0];
}

}  // namespace

// Defaults take the same path as file values, conversion included, so TOLLSTACCATA 10 is stored as
// 10 / 1800 = 0.00556, just as if it had been read.
void parametri_ia::imposta_predefiniti()
{
    for (const riga_parametro& r : righe) {
        const float a = r.predefinito[0], b = r.predefinito[1];
        // Only the row's own kind is converted: a negative default would not fit the unsigned word.
        const uint32_t esa = r.tipo == esadecimale ? static_cast<uint32_t>(a) : 0u;
        memorizza(*this, r, a, b, esa, static_cast<int32_t>(a), static_cast<int32_t>(b));
    }
}

// Expects the stream to stand at the first parameter line, with the header that scrivi_predefiniti
// writes already consumed. Lines fill the rows in table order. An exception part way leaves the
// earlier rows already changed, and an absent optional line leaves its field at the value it had
// before, so defaults should be set first.
void parametri_ia::leggi(std::FILE* f)
{
    for (int i = 0; i < numero; ++i) {
        if (i == riga_grip_min_uso_boost || i == riga_rif_mescola_usura)
            continue;  // optional: read, when present, in place of the line after it
        if (i == riga_min_dist_uso_boost) {
            // After VELMINUSOBOOST: either GRIPMINUSOBOOST then MINDISTUSOBOOST, or MINDISTUSOBOOST alone.
            parametri_ia prova = *this;
            // The line is read into a copy because its key is unknown until it has been consumed.
            // Both candidates are single reals stored as read, so the row for MINDISTUSOBOOST can
            // parse either one.
            if (leggi_riga(f, prova, righe[i]) == 'G') {
                // The key began with G, so the number parsed as a distance is really the grip
                // value; the distance follows on the next line.
                grip_min_uso_boost = prova.min_dist_uso_boost;
                leggi_riga(f, *this, righe[i]);
            } else {
                // The key was not the optional one, so the value already belongs to this row.
                min_dist_uso_boost = prova.min_dist_uso_boost;
            }
            continue;
        }
        // Skipped here because it is read with its group, when the row for MESCOLABASE is reached.
        if (i == riga_fatt_molt_usura)
            continue;
        if (i == riga_mescola_base) {
            // After RISERVABOOSTSORP: either RIFMESCOLAUSURA, FATTMOLTUSURA, MESCOLABASE, or MESCOLABASE alone.
            parametri_ia prova = *this;
            // The same method as above: RIFMESCOLAUSURA and MESCOLABASE are both pairs of
            // integers, and R against M tells them apart.
            if (leggi_riga(f, prova, righe[i]) == 'R') {
                rif_mescola_usura[0] = prova.mescola_base[0];
                rif_mescola_usura[1] = prova.mescola_base[1];
                // The optional lines come as a group: once the first is present, the second is
                // required, and then the row that is there in both forms.
                leggi_riga(f, *this, righe[riga_fatt_molt_usura]);
                leggi_riga(f, *this, righe[i]);
            } else {
                mescola_base[0] = prova.mescola_base[0];
                mescola_base[1] = prova.mescola_base[1];
            }
            continue;
        }
        leggi_riga(f, *this, righe[i]);
    }
    // The loop depends on each optional group standing directly after the row before it, since
    // that is where the file may or may not have it.
    static_assert(riga_vel_min_uso_boost + 1 == riga_grip_min_uso_boost, "optional group 1 follows VELMINUSOBOOST");
    static_assert(riga_riserva_boost_sorp + 1 == riga_rif_mescola_usura, "optional group 2 follows RISERVABOOSTSORP");
}

// Writes the table's defaults in file units, not the values of a parametri_ia object. Both
// optional groups are included, so reading the result back takes the longer branch in each case.
void parametri_ia::scrivi_predefiniti(std::FILE* f)
{
    std::fprintf(f, "CNFG\n\n");
    std::fprintf(f, "CONFIG: IAPILOTA\n");
    std::fprintf(f, "VERSIONE: 1.0\n\n");
    for (const riga_parametro& r : righe) {
        const float a = r.predefinito[0], b = r.predefinito[1];
        switch (r.tipo) {
        case esadecimale:
            // Written without a 0x prefix, as the reader's %x accepts: 0x280000 appears as 280000.
            std::fprintf(f, "%s: %x\n", r.chiave, static_cast<unsigned int>(a));
            break;
        case reale:
            // %f keeps six decimals. The smallest non-zero default, 0.00001, still survives as
            // 0.000010; one below 0.0000005 would be written as zero.
            std::fprintf(f, "%s: %f\n", r.chiave, a);
            break;
        case intero:
            std::fprintf(f, "%s: %d\n", r.chiave, static_cast<int>(a));
            break;
        case due_interi:
            std::fprintf(f, "%s: %d %d\n", r.chiave, static_cast<int>(a), static_cast<int>(b));
            break;
        case due_reali:
            std::fprintf(f, "%s: %f %f\n", r.chiave, a, b);
            break;
        }
        if (r.riga_vuota_dopo)
            std::fprintf(f, "\n");
    }
}
