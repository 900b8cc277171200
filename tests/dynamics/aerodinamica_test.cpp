/*
 * Checks aerodynamic surfaces, the fairing and spoiler elements that carry them, the wake buffer
 * and the six-vector simple model against forces worked out by hand. Most tests write a small
 * model text into a temporary folder, load it through the real reader and then call the force
 * methods directly. Surfaces receive a flow direction with a drag factor and a lift factor;
 * elements derive those factors from speed curves, air density, damage and boost before they call
 * their surfaces. Loaded objects and frames are reference counted, so the tests release what they
 * create, and loading errors arrive as thrown C strings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "AerodinamicaDYX.h"
#include "TerrenoDYX.h"
#include "foundation/cartella_temporanea.h"

namespace {

// The files give forces in KGP and the loaded fields hold them times this factor, so expected
// values read as the file's number x K.
constexpr float K = KGF_DY;

// A surface read from the text, and the token that follows it.
template <class T>
T* superficie_da(const std::string& testo, std::string* dopo = nullptr)
{
    // The text goes into the temporary folder, so the calling test must keep a cartella_temporanea
    // alive. The caller owns the returned surface and has to release it.
    cartella_temporanea::scrivi("s.dyxm", testo);
    file f("s.dyxm", file_lettura_binaria);
    lettore_dyx l(f);
    superficie_aerodinamica_dy* s = crea_superficie_aerodinamica(l.token());
    try {
        // The type word is already consumed, and carica() goes on from there in the same file. If
        // it throws, the half-loaded surface is released here, since the caller never receives a
        // pointer to it.
        s->carica(f);
    } catch (...) {
        rilascia(s);
        throw;
    }
    if (dopo) {
        // A second reader on the same file starts where carica() stopped, which shows whether an
        // optional line was taken or left.
        lettore_dyx l2(f);
        const char* t = l2.token();
        *dopo = t ? t : "";
    }
    T* t = dynamic_cast<T*>(s);
    EXPECT_NE(t, nullptr);
    return t;
}

const char* const CORPO_COLLASSABILE =
    "SAGOME 0\nMODELLOATTRITO SEMPLICE\nKBUMP 100\nLBUMP 10\nSENSITIVITY 100\nAREABUMP 1\n"
    "MAXDEFORMAZ 0.1\nMAXVELDANN 30\nMAXVELDISTR 60\n";

// The pieces of an element file, in the order testo() joins them, so that a test replaces one
// piece and keeps the rest valid. The default is a fairing with one section whose force is (0, -1,
// -1) and whose drag and lift curves both reach 4 at 200 km/h.
struct parti_elemento {
    std::string tipo = "CARENATURA";
    std::string regolazioni = "REGOLAZIONI 0\n";
    std::string superfici = "SUPERFICI 1\nSezione\nNORMALE 0 0 1\nCENTRO_P 0 0.5 0\nF_AEROMINREG(KGP) 0 -1 -1\n";
    std::string smorzamento = "M_ANGOLARE_AERO(KGM) 0 0 0\n";
    std::string curve = "VELOCITA(KPH) 3\nV 0 100 200\nDRAG 0 1 4\nLIFT 0 1 4\n";
    std::string boost = "TIPOAEROBOOST 0\n";
    std::string moltiplicatori =
        "DRAGMDANN 1.2\nLIFTMDANN 0.8\nDRAGMDISTR 1.5\nLIFTMDISTR 0.5\nDRAGEFFETTOSCIA 1\nLIFTEFFETTOSCIA 1\n";
    std::string coda = "FATTORESCIA 0.5\nDISPERSIONESCIA 0.3\n";

    std::string testo() const
    {
        std::string t = "DYXM CONFIG: " + tipo + " VERSIONE: 4.0\n";
        // The two kinds differ in layout: a spoiler file has one more line after the header, and a
        // fairing file ends with the two wake values.
        if (tipo == "ALETTONE")
            t += "a b c d e f g h i j\n";
        return t + CORPO_COLLASSABILE + regolazioni + superfici + smorzamento + curve + boost + moltiplicatori +
               (tipo == "CARENATURA" ? coda : "");
    }
};

carenatura_dy* carenatura_da(const parti_elemento& p, cinematica_dy* genitore)
{
    imposta_directory_modelli("");
    cartella_temporanea::scrivi("carena.dyxm", p.testo());
    // The constructor adds the extension to the name, so "carena" with an empty model directory
    // finds the file written just above.
    return new carenatura_dy("carena", genitore);
}

// Returns the thrown text, or an empty string when nothing was thrown, so a test can also expect
// success by comparing with "". Exceptions of another type pass through to the test framework.
std::string errore_di(const std::function<void()>& f)
{
    try {
        f();
    } catch (const char* e) {
        return e;
    }
    return "";
}

// A parent frame moving forward at v (m/step) with the given wind-free pose.
cinematica_dy* genitore_in_moto(float vz)
{
    cinematica_dy* c = new cinematica_dy();
    c->vel_lineare_rel[2] = vz;
    c->aggiorna();
    return c;
}

}  // namespace

TEST(SuperficiAerodinamiche, SoloLaPrimaLetteraSceglieIlTipo)
{
    cartella_temporanea c;
    struct caso {
        const char* parola;
        int tipo;
    };
    for (caso k : {caso{"Sezione", 0}, caso{"S", 0}, caso{"Ala", 1}, caso{"Alettone", 1}, caso{"Mappa", 2}}) {
        superficie_aerodinamica_dy* s = crea_superficie_aerodinamica(k.parola);
        EXPECT_EQ(s->tipo, k.tipo) << k.parola;
        rilascia(s);
    }
    // The letter is case sensitive: a lower-case "sezione" is refused, and the same message must
    // also reach the log.
    EXPECT_EQ(errore_di([] { crea_superficie_aerodinamica("sezione"); }), "Superficie Aerodinamica sconosciuta");
    EXPECT_NE(cartella_temporanea::ultima_riga_log().find("Superficie Aerodinamica sconosciuta"), std::string::npos);
}

TEST(SuperficiAerodinamiche, SezioneSenzaIndiceNonLeggeLaForzaMassima)
{
    cartella_temporanea c;
    std::string dopo;
    auto* s = superficie_da<sezione_aerodinamica_dy>(
        "Sezione\nNORMALE 0 0 2\nCENTRO_P 0 0.5 0\nF_AEROMINREG(KGP) 0 -1 -2\nSEGUENTE 1 2 3\n", &dopo);
    // Without INDICEREGOLAZ the index is -1 and the loader does not look for a maximum force, so
    // the word after the minimum force is still unread.
    EXPECT_EQ(s->indice_regolazione, -1);
    EXPECT_EQ(dopo, "SEGUENTE");
    EXPECT_FLOAT_EQ(s->normale.valore[2], 1.0f);  // normalised
    EXPECT_EQ(s->forza_max_reg.valore[2], 0.0f);
    regolazione_dy r;
    r.minimo = 0;
    r.massimo = 1;
    r.valore = 1;
    s->applica_regolazione(&r, 1);
    EXPECT_FLOAT_EQ(s->forza_lavoro[2], -2 * K);  // never moved by an adjustment

    // Straight flow from the front: drag along -z with D, downforce with L, torque CP x f.
    float d[3] = {0, 0, -1}, F[3] = {}, T[3] = {};
    // The last two arguments are the drag and lift factors. Drag scales z, -2 K x 2 = -4 K, and
    // lift scales y, -1 K x 3 = -3 K.
    s->calcola_forza(d, F, T, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(F[0], 0.0f);
    EXPECT_FLOAT_EQ(F[1], -3 * K);
    EXPECT_FLOAT_EQ(F[2], -4 * K);
    EXPECT_FLOAT_EQ(T[0], 0.5f * -4 * K);
    EXPECT_FLOAT_EQ(s->forza_verticale(3.0f), 0.0f);  // n.z >= 0

    // Flow in the plane of the section passes the sign test with zero force; flow from behind gives none.
    for (float dz : {0.0f, 1.0f}) {
        float d2[3] = {dz == 0.0f ? 1.0f : 0.0f, 0, dz}, F2[3] = {}, T2[3] = {};
        s->calcola_forza(d2, F2, T2, 1, 1);
        EXPECT_EQ(F2[0] + F2[1] + F2[2], 0.0f);
    }
    rilascia(s);
}

TEST(SuperficiAerodinamiche, SezioneRegolataTraLeDueForze)
{
    cartella_temporanea c;
    auto* s = superficie_da<sezione_aerodinamica_dy>(
        "Sezione\nINDICEREGOLAZ 1\nAEROBOOST 0.5\nNORMALE 0 0 -1\nCENTRO_P 0 0 0\nF_AEROMINREG(KGP) 0 -10 0\n"
        "F_AEROMAXREG(KGP) 0 -30 0\n");
    EXPECT_EQ(s->indice_regolazione, 1);
    EXPECT_FLOAT_EQ(s->fattore_boost, 0.5f);
    regolazione_dy r[2];
    r[1].minimo = 2;
    r[1].massimo = 4;
    r[1].valore = 3;
    // Halfway between the limits, (3 - 2) / (4 - 2) = 0.5, the force is halfway too: -10 + 0.5 x
    // (-30 + 10) = -20.
    s->applica_regolazione(r, 2);
    EXPECT_FLOAT_EQ(s->forza_lavoro[1], -20 * K);
    EXPECT_FLOAT_EQ(s->forza_verticale(1.0f), -20 * K);  // -n.z F.y L
    // With equal limits the fraction would divide by zero, so the surface has to fall back to its
    // minimum force.
    r[1].massimo = 2;                                     // equal limits: the minimum end
    s->applica_regolazione(r, 2);
    EXPECT_FLOAT_EQ(s->forza_lavoro[1], -10 * K);
    s->applica_regolazione(r, 1);  // the index names no entry: unchanged
    EXPECT_FLOAT_EQ(s->forza_lavoro[1], -10 * K);
    rilascia(s);
}

TEST(SuperficiAerodinamiche, AlaStalloEAssi)
{
    cartella_temporanea c;
    auto* s = superficie_da<superficie_alare_dy>(
        "Ala\nNORMALEMINREG 0 2 0\nCENTRO_P 0 0 -1\nMINDRAG(KGP) 2\nMINLIFT(KGP) 1\nF_STATICA(KGP) 100\n"
        "COEFFMAXLIFT 3\nANGOLOSTALLO 12\nANGLARGSTALLO 6\nCOEFFLATERALE 0.5\n");
    // The gain is computed in this call and not while loading, so it is needed even with no
    // adjustments: 3 x 100 K = 300 K.
    s->applica_regolazione(nullptr, 0);  // sets K whatever the index
    float Kg = 300 * K, Fs = 100 * K;
    EXPECT_FLOAT_EQ(s->guadagno, Kg);
    float a = s->angolo_stallo.valore, w = s->larghezza_stallo.valore;
    EXPECT_FLOAT_EQ(a, 12 * 0.01745f);
    EXPECT_FLOAT_EQ(s->guadagno_portanza(0.0f), Fs + Kg);
    EXPECT_FLOAT_EQ(s->guadagno_portanza(-a), Fs + Kg);  // exactly at the threshold: u = 0
    // Full gain holds up to the stall angle and then falls in a straight line over the width.
    // Halfway down, half of the extra part is left; past the end the static force remains.
    EXPECT_NEAR(s->guadagno_portanza(a + 0.5f * w), Fs + 0.5f * Kg, 1e-8);
    EXPECT_FLOAT_EQ(s->guadagno_portanza(a + w * 1.01f), Fs);

    // n = (0, 1, 0): span l = (-1, 0, 0). Flow d = (0, -0.1, -0.995): no lateral loss.
    EXPECT_FLOAT_EQ(s->apertura[0], -1.0f);
    float d[3] = {0, -0.1f, -0.995f}, F[3] = {}, T[3] = {};
    s->calcola_forza(d, F, T, 2.0f, 3.0f);
    // The flow is about 0.1 rad off the wing, below the stall angle of 0.209, so the full gain
    // applies: 400 K x -0.1 + 1 K = -39 K. The minimum drag adds -0.2 K along y, and lift factor 3
    // makes Fy = -117.6 K.
    float q = (Fs + Kg) * -0.1f + 1 * K;
    EXPECT_NEAR(F[1], (q + d[1] * 2 * K) * 3.0f, 1e-9);
    EXPECT_NEAR(F[2], (d[2] * 2 * K) * 2.0f, 1e-9);
    EXPECT_NEAR(T[0], -1.0f * F[1] * -1.0f, 1e-9);  // (0, 0, -1) x (0, Fy, Fz) = (Fy, 0, 0)
    rilascia(s);

    // A normal along z gets the span (0, 1, 0); a zero normal falls back to (0, 1, 0) with span (-1, 0, 0).
    s = superficie_da<superficie_alare_dy>("Ala\nNORMALEMINREG 0 0 -1\nCENTRO_P 0 0 0\n");
    EXPECT_FLOAT_EQ(s->apertura[1], 1.0f);
    rilascia(s);
    s = superficie_da<superficie_alare_dy>("Ala\nNORMALEMINREG 0 0 0\nCENTRO_P 0 0 0\n");
    EXPECT_FLOAT_EQ(s->normale[1], 1.0f);
    EXPECT_FLOAT_EQ(s->apertura[0], -1.0f);
    rilascia(s);
}

namespace {
// Type-2 map, one ground point at (0, -0.5, 0) with three ride heights.
const char* const MAPPA_TIPO2 =
    "Mappa\nNORMALE 0 0 1\nCENTRO 0 0.2 0.3\nFORZA 5 7 9\nCOEFFDRAGLAT 0\nCOEFFLIFTLAT 0\nTIPOMAPPA 2\n"
    "NUMDIMENSMAPPA 1 0 1\nPUNTO 0 -0.5 0\nNUMHDATERRA 3\nH 0.05 0.1 0.15\n"
    "FZ 10 20 30\nFY -100 -200 -300\n";
}  // namespace

TEST(MappaAero, TipoDueSegueLAltezzaDaTerra)
{
    cartella_temporanea c;
    auto* m = superficie_da<mappa_aero_dy>(MAPPA_TIPO2);
    EXPECT_FLOAT_EQ(m->vettore[5], 5 * K);  // force x, stored reversed
    cinematica_dy* cin = new cinematica_dy();
    ambiente_dy aria = {{0, 0, 0}, 20, 1};
    struct caso {
        float y, fz, fy;
    };
    // Ride height = world y of the point without terrain; outside the breakpoints the end values hold.
    for (caso k : {caso{0.575f, 15, -150}, caso{0.5f, 10, -100}, caso{0.6f, 20, -200}, caso{0.7f, 30, -300},
                   caso{0.0f, 10, -100}, caso{0.65f, 30, -300}, caso{0.625f, 25, -250}}) {
        // The point lies 0.5 below the frame, so y = 0.575 gives a height of 0.075, halfway
        // between 0.05 and 0.1: FZ is then 15 and FY is -150.
        cin->matrice_locale[3][1] = k.y;
        cin->aggiorna();
        // aggiorna_terreno() turns the pose into the table coordinate and calcola_forza() looks
        // the table up, so the order matters. The frame must also have been updated after its
        // matrix was changed.
        m->aggiorna_terreno(nullptr, aria, cin);
        float d[3] = {0, 0, -1}, F[3] = {}, T[3] = {};
        m->calcola_forza(d, F, T, 2.0f, 1.0f);
        EXPECT_NEAR(F[2], k.fz * K * 2, 1e-8) << k.y;
        EXPECT_NEAR(F[1], k.fy * K, 1e-8) << k.y;
        EXPECT_NEAR(F[0], 5 * K * 2, 1e-8) << k.y;
        EXPECT_NEAR(T[0], 0.2f * F[2] - 0.3f * F[1], 1e-8);
        EXPECT_NEAR(m->forza_verticale(1.0f), 0.0f, 0.0f);
    }
    // Flow from behind the normal: no lookup, the map vector keeps its values.
    float prima = m->vettore[3];
    // The last case left 25 K in the vector, while this height of 0 would give 10 K, so a lookup
    // made by mistake would show.
    cin->matrice_locale[3][1] = 0.5f;
    cin->aggiorna();
    m->aggiorna_terreno(nullptr, aria, cin);
    float d[3] = {0, 0, 1}, F[3] = {}, T[3] = {};
    m->calcola_forza(d, F, T, 1, 1);
    EXPECT_EQ(m->vettore[3], prima);
    EXPECT_EQ(F[2], 0.0f);
    rilascia(cin);
    rilascia(m);
}

TEST(MappaAero, DueDimensioniEOrdineDeiPunti)
{
    cartella_temporanea c;
    // Two ground points: the first block in the file is the last point (dimension 1). Point 0 sits at
    // x = +1, point 1 at x = -1; each has two ride heights. Rows: dimension 1 node, dimension 0 fastest.
    auto* m = superficie_da<mappa_aero_dy>(
        "Mappa\nNORMALE 0 0 1\nCENTRO 0 0 0\nFORZA 0 0 0\nCOEFFDRAGLAT 0\nCOEFFLIFTLAT 0\nTIPOMAPPA 2\n"
        "NUMDIMENSMAPPA 2 0 2\n"
        "PUNTO -1 0 0\nNUMHDATERRA 2\nH 0 1\n"
        "PUNTO 1 0 0\nNUMHDATERRA 2\nH 0 10\n"
        "FZ 0 1\nFZ 10 11\nFY 0 0\nFY 0 0\n");
    // The three counts are dimensions, adjustments and ground points. As the points are filled
    // from the last to the first, the second block, with its 0 to 10 axis, becomes point 0.
    EXPECT_FLOAT_EQ(m->punti_terra[0][0], 1.0f);
    EXPECT_FLOAT_EQ(m->assi[0].punti[1], 10.0f);
    EXPECT_FLOAT_EQ(m->assi[1].punti[1], 1.0f);
    // The coordinates are set by hand, without a terrain update, so that the interpolation is
    // tested alone.
    m->coordinate[0] = 2.5f;   // point 0: weight 0.25 along its 0..10 axis
    m->coordinate[1] = 0.5f;   // point 1: weight 0.5 along its 0..1 axis
    float d[3] = {0, 0, -1}, F[3] = {}, T[3] = {};
    m->calcola_forza(d, F, T, 1, 1);
    // Bilinear: (1-0.5)((1-0.25) 0 + 0.25 1) + 0.5((1-0.25) 10 + 0.25 11) = 0.125 + 5.125
    EXPECT_NEAR(m->vettore[3], 5.25f * K, 1e-9);

    // An adjustment curve fills the coordinate after the ground points.
    rilascia(m);
    m = superficie_da<mappa_aero_dy>(
        "Mappa\nNORMALE 0 0 1\nCENTRO 0 0 0\nFORZA 0 0 0\nCOEFFDRAGLAT 0\nCOEFFLIFTLAT 0\nTIPOMAPPA 3\n"
        "NUMDIMENSMAPPA 1 1 0\nCURVAREGOLAZIONE 2\nR 0 4\nCX 0 8\nCY 1 1\nCZ 2 2\n");
    // Type 3 also tabulates the centre, which fills the first three entries of the vector. Value 1
    // on the axis 0 to 4 has weight 0.25, so CX is 0.25 x 8 = 2, while CZ is 2 at both ends.
    regolazione_dy r;
    r.valore = 1.0f;
    m->applica_regolazione(&r, 1);
    m->calcola_forza(d, F, T, 1, 1);
    EXPECT_FLOAT_EQ(m->vettore[0], 2.0f);  // centre tables are not scaled
    EXPECT_FLOAT_EQ(m->vettore[2], 2.0f);
    rilascia(m);
}

TEST(MappaAero, RifiutaTipoEDimensioniImpossibili)
{
    cartella_temporanea c;
    const std::string testa = "Mappa\nNORMALE 0 0 1\nCENTRO 0 0 0\nFORZA 0 0 0\nCOEFFDRAGLAT 0\nCOEFFLIFTLAT 0\n";
    struct caso {
        const char* coda;
        const char* messaggio;
    };
    // Each row stops the loader one step later than the kind before it: first the type, then the
    // dimension counts, then an axis whose number of points is zero or negative.
    const caso casi[] = {
        {"TIPOMAPPA 7\n", "Mappa Aerodinamica sconosciuta!"},
        {"TIPOMAPPA 1\n", "Mappa Aerodinamica sconosciuta!"},
        {"TIPOMAPPA 2\nNUMDIMENSMAPPA 0 0 0\n", "Mappa aerodinamica senza dimensioni valide"},
        {"TIPOMAPPA 2\nNUMDIMENSMAPPA 1 -1 1\n", "Mappa aerodinamica senza dimensioni valide"},
        {"TIPOMAPPA 2\nNUMDIMENSMAPPA 1 0 1\nP 0 0 0\nNUMHDATERRA 0\nH\n", "Asse di mappa aerodinamica senza punti"},
        {"TIPOMAPPA 2\nNUMDIMENSMAPPA 1 1 0\nCURVAREGOLAZIONE -3\n", "Asse di mappa aerodinamica senza punti"},
    };
    for (const caso& k : casi) {
        EXPECT_EQ(errore_di([&] {
                      superficie_aerodinamica_dy* s = superficie_da<mappa_aero_dy>(testa + k.coda);
                      // Reached only if a bad map is accepted; errore_di() then returns an empty
                      // string and the comparison fails.
                      rilascia(s);
                  }),
                  k.messaggio)
            << k.coda;
    }
}

TEST(ElementoAerodinamico, AdattamentoDelleCurve)
{
    cartella_temporanea c;
    cinematica_dy* g = new cinematica_dy();
    struct caso {
        const char* curve;
        float c[4];
        bool fermata;
    };
    // The curves are fitted over speed in the model's own unit, so a slope of 3 per 100 km/h
    // becomes 3 / v1.
    const float v1 = 100 * KMH_AERO_DY;
    const caso casi[] = {
        // Two points: a line through the origin, whatever the file says at the first point.
        {"VELOCITA(KPH) 2\nV 50 100\nDRAG 7 3\nLIFT 0 6\n", {0, 3 / v1}, false},
        // Second speed 0: the back substitution stops, c1 keeps y1.
        {"VELOCITA(KPH) 2\nV 0 0\nDRAG 0 3\nLIFT 0 6\n", {0, 3}, true},
    };
    for (const caso& k : casi) {
        parti_elemento p;
        p.curve = k.curve;
        carenatura_dy* e = carenatura_da(p, g);
        EXPECT_NEAR(e->curve.valori[0][0], k.c[0], 1e-3) << k.curve;
        EXPECT_NEAR(e->curve.valori[0][1], k.c[1], std::fabs(k.c[1]) * 1e-5) << k.curve;
        // The whole log is searched and both cases share one folder, so the case that must leave
        // no message comes first.
        bool loggato = cartella_temporanea::leggi("log/log.txt").find("interrotta") != std::string::npos;
        EXPECT_EQ(loggato, k.fermata) << k.curve;
        rilascia(e);
    }

    // Four points (0 is forced to the origin): the cubic passes through every point.
    parti_elemento p;
    // These values are 33 and 15 times the square of speed / 100, so the cubic term should come
    // out close to zero. The tolerance has an absolute part because the first point is 0.
    p.curve = "VELOCITA(KPH) 4\nV 0 100 200 300\nDRAG 0 33 132 297\nLIFT 0 15 60 135\n";
    carenatura_dy* e = carenatura_da(p, g);
    const float punti[4][3] = {{0, 0, 0}, {100, 33, 15}, {200, 132, 60}, {300, 297, 135}};
    for (const auto& q : punti) {
        EXPECT_NEAR(e->drag(q[0] * KMH_AERO_DY), q[1], 1e-3f * q[1] + 1e-4f);
        EXPECT_NEAR(e->lift(q[0] * KMH_AERO_DY), q[2], 1e-3f * q[2] + 1e-4f);
    }
    rilascia(e);

    // The first point is replaced by the origin, so a single point would leave nothing to fit and
    // is refused.
    p.curve = "VELOCITA(KPH) 1\nV 0\nDRAG 0\nLIFT 0\n";
    EXPECT_EQ(errore_di([&] { carenatura_da(p, g); }), "Troppi pochi punti curve di drag/lift!");
    rilascia(g);
}

TEST(ElementoAerodinamico, ForzeDiUnaCarenaturaInMoto)
{
    cartella_temporanea c;
    const float v = 200 * KMH_AERO_DY;  // D = L = 4 at 200 km/h
    cinematica_dy* g = genitore_in_moto(v);
    comandi_veicolo_dy comandi;
    comandi.azzera();
    carenatura_dy* e = carenatura_da(parti_elemento{}, g);
    e->imposta_comandi(&comandi);
    e->cinematica->aggiorna();
    ambiente_dy aria = {{0, 0, 0}, 20, 1};

    float F[3] = {}, T[3] = {};
    // At 200 km/h both curves give 4 and the section's force is -1 K on y and z, so both
    // components come to -4 K.
    e->calcola_forze(nullptr, aria, F, T);
    EXPECT_NEAR(F[2], -4 * K, 1e-8);
    EXPECT_NEAR(F[1], -4 * K, 1e-8);

    // A tail wind at the car's speed leaves no airflow: S is 1/1800 and the section gives nothing.
    ambiente_dy coda = {{0, 0, v}, 20, 1};
    float F0[3] = {}, T0[3] = {};
    e->calcola_forze(nullptr, coda, F0, T0);
    EXPECT_EQ(F0[1], 0.0f);
    EXPECT_EQ(F0[2], 0.0f);

    // Density, damage and destruction scale the factors; destroyed uses the DISTR multipliers alone.
    struct caso {
        uint32_t flag;
        float densita, drag, lift;
    };
    // From a base of 4, density 0.5 gives 2 and 2, damage gives 4.8 and 3.2, destruction gives 6
    // and 2. The density is set again in every case, so the first one does not carry over.
    for (caso k : {caso{0, 0.5f, 2, 2}, caso{COMPONENTE_DANNEGGIATO, 1, 4 * 1.2f, 4 * 0.8f},
                   caso{COMPONENTE_DISTRUTTO, 1, 4 * 1.5f, 4 * 0.5f}}) {
        e->flag = k.flag;
        aria.densita = k.densita;
        float F1[3] = {}, T1[3] = {};
        e->calcola_forze(nullptr, aria, F1, T1);
        EXPECT_NEAR(-F1[2], k.drag * K, 1e-8) << k.flag;
        EXPECT_NEAR(-F1[1], k.lift * K, 1e-8) << k.flag;
    }
    EXPECT_FLOAT_EQ(e->forza_verticale(-v), -4 * K * 0.0f);  // the section's n.z >= 0 gives 0
    rilascia(e);
    rilascia(g);
}

TEST(ElementoAerodinamico, BoostRiscrittoNelCanale)
{
    cartella_temporanea c;
    const float v = 200 * KMH_AERO_DY;
    cinematica_dy* g = genitore_in_moto(v);
    comandi_veicolo_dy comandi;
    comandi.azzera();
    parti_elemento p;
    p.boost = "TIPOAEROBOOST 1\nDRAGMOLTBOOST 0.25\nLIFTMOLTBOOST 0.5\n";
    carenatura_dy* e = carenatura_da(p, g);
    e->imposta_comandi(&comandi);
    ambiente_dy aria = {{0, 0, 0}, 20, 1};
    struct caso {
        float canale, atteso;
    };
    // The channel value is limited to 0..1 and written back for its other readers. At 1.7 it
    // becomes 1, so drag is 4 x 0.75 = 3 and lift 4 x 0.5 = 2; at 0.5 they are 3.5 and 3.
    for (caso k : {caso{1.7f, 1.0f}, caso{-0.2f, 0.0f}, caso{0.5f, 0.5f}}) {
        comandi.canale[CANALE_SPINTA_AERO].valore = k.canale;
        float F[3] = {}, T[3] = {};
        e->calcola_forze(nullptr, aria, F, T);
        EXPECT_EQ(comandi.canale[CANALE_SPINTA_AERO].valore, k.atteso);
        EXPECT_NEAR(-F[2], 4 * K * (1 - 0.25f * k.atteso), 1e-8);
        EXPECT_NEAR(-F[1], 4 * K * (1 - 0.5f * k.atteso), 1e-8);
    }
    comandi.canale[CANALE_SPINTA_AERO].flag = FLAG_COMANDO_SCRITTO;
    // Resetting the element also clears the shared channel, both its value and its written flag.
    e->azzera();
    EXPECT_EQ(comandi.canale[CANALE_SPINTA_AERO].valore, 0.0f);
    EXPECT_EQ(comandi.canale[CANALE_SPINTA_AERO].flag, 0u);
    rilascia(e);
    rilascia(g);
}

TEST(ElementoAerodinamico, AlettoneRegolatoDalSetup)
{
    cartella_temporanea c;
    cinematica_dy* g = new cinematica_dy();
    parti_elemento p;
    p.tipo = "ALETTONE";
    // Limits written high to low: the setup clamps into the same closed interval.
    p.regolazioni = "REGOLAZIONI 1\nANGOLO 10 0 10\n";
    p.superfici =
        "SUPERFICI 1\nAla\nINDICEREGOLAZ 0\nNORMALEMINREG 0 1 0\nNORMALEMAXREG 0 1 1\nCENTRO_P 0 0 0\n"
        "MINDRAG(KGP) 0\nMINLIFT(KGP) 0\nF_STATICA(KGP) 10\nCOEFFMAXLIFT 0\nANGOLOSTALLO 90\nANGLARGSTALLO 1\n"
        "COEFFLATERALE 0\n";
    imposta_directory_modelli("");
    cartella_temporanea::scrivi("ala.dyxm", p.testo());
    alettone_dy* e = new alettone_dy("ala", g, 0, 0.9f, -2.0f);
    EXPECT_FLOAT_EQ(e->cinematica->matrice_locale[3][2], -2.0f);
    ASSERT_EQ(e->num_regolazioni.valore, 1);
    // A loaded adjustment starts at the middle of its limits and is applied at once: halfway
    // between the two normals is (0, 1, 0.5), whose z is 0.5 / sqrt(1.25) = sqrt(0.2).
    EXPECT_FLOAT_EQ(e->regolazioni[0].valore, 5.0f);
    auto* ala = static_cast<superficie_alare_dy*>(e->superfici.voci[0]);
    EXPECT_NEAR(ala->normale[2], std::sqrt(0.2f), 1e-6);  // (0, 1, 0.5) normalised

    struct caso {
        const char* riga;
        float valore;
    };
    // The last case leaves 2.5 in the adjustment, and the checks after the loop depend on it.
    for (caso k : {caso{"REGOLAZIONE 25\n", 10}, caso{"REGOLAZIONE -5\n", 0}, caso{"REGOLAZIONE 2.5\n", 2.5f}}) {
        cartella_temporanea::scrivi("s.setup", k.riga);
        {
            file f("s.setup", file_lettura_binaria);
            e->leggi_setup(f);
        }
        EXPECT_FLOAT_EQ(e->regolazioni[0].valore, k.valore) << k.riga;
    }
    // Reading a setup stores the value; this call is what carries it to the surfaces, so it has to
    // come before the normal is checked.
    e->applica_setup();
    EXPECT_NEAR(ala->normale[2], 0.6f, 1e-6);  // t = (2.5 - 10) / (0 - 10): (0, 1, 0.75) normalised
    {
        // The inner block closes the file, so the text is complete on disk before it is read back.
        file f("s.setup", file_scrittura_binaria);
        e->scrivi_setup(f);
    }
    EXPECT_EQ(cartella_temporanea::leggi("s.setup"), "REGOLAZIONE 2.500000\n");

    // The checksum counts the limits, not the value.
    uint32_t prima = e->calcola_checksum(0);
    e->regolazioni[0].valore = 7;
    EXPECT_EQ(e->calcola_checksum(0), prima);
    e->regolazioni[0].minimo = 9;
    EXPECT_NE(e->calcola_checksum(0), prima);
    rilascia(e);
    rilascia(g);
}

TEST(ElementoAerodinamico, FileMancanteOIntestazioneErrata)
{
    cartella_temporanea c;
    cinematica_dy* g = new cinematica_dy();
    imposta_directory_modelli("");
    // For a missing file the thrown text is the file name. When a constructor throws, the language
    // frees the memory that new took, so there is no pointer to release.
    EXPECT_EQ(errore_di([&] { new carenatura_dy("assente", g); }), "assente.dyxm");
    parti_elemento p;
    p.tipo = "ALETTONE";
    cartella_temporanea::scrivi("carena.dyxm", p.testo());
    EXPECT_EQ(errore_di([&] { new carenatura_dy("carena", g); }), "File carenatura non compatibile DYXM");
    // The same file loads as a spoiler, which shows that the refusal just before came from the
    // kind and not from a broken text.
    EXPECT_EQ(errore_di([&] { rilascia(new alettone_dy("carena", g, 0, 0, 0)); }), "");
    p.tipo = "CARENATURA";
    cartella_temporanea::scrivi("carena.dyxm", p.testo());
    EXPECT_EQ(errore_di([&] { new alettone_dy("carena", g, 0, 0, 0); }), "File alettone non compatibile DYXM");
    p.superfici = "SUPERFICI 1\nXsuperficie\n";
    EXPECT_EQ(errore_di([&] { carenatura_da(p, g); }), "Superficie Aerodinamica sconosciuta");
    // The elements take a reference to the parent through their own frame. A count of 1 shows that
    // every failed constructor gave its reference back.
    EXPECT_EQ(g->riferimenti, 1);  // no failed element kept its frame (and so its parent)
    rilascia(g);
}

TEST(Scia, CampioniEContributi)
{
    scia_dy s;
    s.inizializza();
    float w[3] = {1, 1, 1};
    // With no samples yet, the output must be overwritten with zeros and not left at the ones it
    // had.
    s.trova_massima(-3600000, w, 0);
    EXPECT_EQ(w[0] + w[1] + w[2], 0.0f);

    const float forte[3] = {0, 0, 0.05f}, debole[3] = {0, 0, 0.0005f};
    s.aggiungi_campione(1000, debole, 0, 0.5f);  // under 1 km/h: refused
    EXPECT_EQ(s.indice, 0);
    s.aggiungi_campione(1000, forte, 0, 0.5f);
    s.aggiungi_campione(1000, forte, 0, 0.5f);  // equal times are accepted
    EXPECT_EQ(s.indice, 2);

    float out[3];
    s.trova_massima(1000, out, 0);
    EXPECT_FLOAT_EQ(out[2], 0.05f);
    s.trova_massima(1301, out, 0);  // about half after 301 ms
    EXPECT_NEAR(out[2], 0.025f, 0.0002f);
    // The strength falls with the cosine of half the angle given, so at 3.2 it is cos(1.6),
    // slightly negative, and is cut to zero.
    s.trova_massima(1000, out, 3.2f);  // cos(1.6) < 0
    EXPECT_EQ(out[2], 0.0f);

    // Going back before the newest sample: no wake, and samples are refused until time passes it.
    s.trova_massima(999, out, 0);
    EXPECT_EQ(out[2], 0.0f);
    s.aggiungi_campione(999, forte, 0, 0.5f);
    EXPECT_EQ(s.indice, 2);

    // A seventh sample overwrites the first.
    for (int i = 0; i < 5; i++) {
        const float v[3] = {0, 0, 0.01f * (i + 1)};
        s.aggiungi_campione(2000 + i, v, 0, 0);
    }
    EXPECT_EQ(s.indice, 1);
    EXPECT_EQ(s.campioni[0].tempo, 2004);
}

TEST(AeroSemplice, FormaCompletaEVecchia)
{
    cartella_temporanea c;
    const std::string punti = "PX 0 0 0 0 0 0\nPY 1 2 3 4 5 6\nPZ 0 0 0 0 0 0\n";
    aero_semplice_dy a;
    struct caso {
        const char* terza;
        bool completa;
    };
    // The third line's name decides the form. In the full form, vector i takes column i of the
    // three lines, so vector 1 is (2, 8, 14). The old form comes last because the force check
    // after the loop uses the object it leaves behind.
    for (caso k : {caso{"AEROZ", true}, caso{"AERO", true}, caso{"AERX", false}}) {
        cartella_temporanea::scrivi("a.dyxm", std::string("AEROX 1 2 3 4 5 6\nAEROY 7 8 9 10 11 12\n") + k.terza +
                                                  " 13 14 15 16 17 18\n" + punti);
        file f("a.dyxm", file_lettura_binaria);
        a.leggi(f);
        if (k.completa) {
            EXPECT_FLOAT_EQ(a.coefficienti[1][0], 2 * K);
            EXPECT_FLOAT_EQ(a.coefficienti[1][1], 8 * K);
            EXPECT_FLOAT_EQ(a.coefficienti[1][2], 14 * K);
        } else {
            // Own-axis coefficients from the first line only.
            EXPECT_FLOAT_EQ(a.coefficienti[0][2], 1 * K);
            EXPECT_FLOAT_EQ(a.coefficienti[1][2], 2 * K);
            EXPECT_FLOAT_EQ(a.coefficienti[2][1], 3 * K);
            EXPECT_FLOAT_EQ(a.coefficienti[5][0], 6 * K);
            // The same object held the full form before, with 1 K and 7 K in vector 0, so these
            // zeros show that a new read clears old components.
            EXPECT_EQ(a.coefficienti[0][0] + a.coefficienti[0][1] + a.coefficienti[4][1], 0.0f);
        }
        EXPECT_FLOAT_EQ(a.punti[3][1], 4.0f);
    }

    // Old form: a purely longitudinal flow gives a longitudinal force at the point of vector 1.
    float flusso[3] = {0, 0, -2}, F[3] = {}, T[3] = {};
    a.calcola_forza(flusso, F, T, 3, 5);
    EXPECT_EQ(F[0], 0.0f);
    EXPECT_EQ(F[1], 0.0f);
    EXPECT_FLOAT_EQ(F[2], 2 * K * 3 * -2);
    EXPECT_FLOAT_EQ(T[0], 2.0f * F[2]);  // point (0, 2, 0) x (0, 0, Fz)

    // Full form: cross components take q |c|; a zero component picks the first vector and adds nothing.
    for (auto& v : a.coefficienti)
        v[0] = v[1] = v[2] = 1;
    float laterale[3] = {-2, 0, 0}, G[3] = {}, U[3] = {};
    // The component along the flow keeps its sign and uses the drag factor, 3 x -2 = -6. The other
    // two use the lift factor and the size of the flow, 5 x 2 = 10.
    a.calcola_forza(laterale, G, U, 3, 5);
    EXPECT_FLOAT_EQ(G[0], 3 * -2.0f);
    EXPECT_FLOAT_EQ(G[1], 5 * 2.0f);
    EXPECT_FLOAT_EQ(G[2], 5 * 2.0f);

    float smorz[3] = {1, 2, 3}, w[3] = {1, 1, -1}, Fs[3] = {}, Ts[3] = {};
    // The torque is coefficient x angular speed x factor, axis by axis: on z, 3 x -1 x -0.5 = 1.5.
    // Damping adds no force.
    calcola_smorzamento_angolare(smorz, w, Fs, Ts, -0.5f);
    EXPECT_FLOAT_EQ(Ts[2], 1.5f);
    EXPECT_EQ(Fs[0] + Fs[1] + Fs[2], 0.0f);
    // The sum starts from the value passed in, 1, and adds the raw 32-bit patterns of 1.0f, 2.0f
    // and 3.0f, so even the smallest change in a float alters it.
    EXPECT_EQ(somma_checksum_vettore(smorz, 1), 1u + 0x3f800000u + 0x40000000u + 0x40400000u);
}
