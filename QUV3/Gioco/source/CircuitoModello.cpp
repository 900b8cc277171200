// Track queries, marks and replay state of the circuit model; loading is in CircuitoCaricamento.cpp.
#include "CircuitoModello.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "KQ_Log.h"

namespace {

// World point of (lateral a, longitudinal b) in a segment's frame, x and z.
void punto_segmento(const segmento_circuito& s, float a, float b, float& x, float& z)
{
    x = s.centro[0] + s.coseno * a + s.seno * b;
    z = s.centro[2] - s.seno * a + s.coseno * b;
}

// A time in ms as an int; beyond the int range it stops at its ends, NaN is 0.
int32_t ms_limitati(float v)
{
    if (v != v)
        return 0;
    // The limit is the largest float below 2^31. Casting a float of 2^31 or more to int32_t is
    // undefined, so the test must come before the cast.
    if (v >= 2147483520.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Signed value of the point against a plane: zero on it, positive on the side direzione points to.
// It is a true distance only when direzione has unit length.
float piano(const float direzione[3], float offset, const float p[3])
{
    return direzione[0] * p[0] + direzione[1] * p[1] + direzione[2] * p[2] + offset;
}

}  // namespace

segmento_circuito& circuito_modello::segmento(codice_posizione c)
{
    const uint32_t i = segmento_di(c);
    // Compared in 64 bits, so a large unsigned index cannot turn negative and pass the test.
    if (static_cast<int64_t>(i) >= num_segmenti)
        ERRORE_FATALE("Ctp errato", static_cast<int>(i));
    return segmenti[i];
}

const segmento_circuito& circuito_modello::segmento(codice_posizione c) const
{
    return const_cast<circuito_modello*>(this)->segmento(c);
}

int circuito_modello::segmento_piu_vicino(const float p[3]) const
{
    int migliore = 0;
    // Squared search radius: a centre counts only when closer than 1000 units. If none is, the
    // result stays 0, which a caller cannot tell from segment 0 being nearest. On a tie the lower
    // index wins.
    float distanza = 1000.0f * 1000.0f;
    for (int i = 0; i < num_segmenti; ++i) {
        const float* c = segmenti[i].centro;
        const float dx = p[0] - c[0], dy = p[1] - c[1], dz = p[2] - c[2];
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < distanza) {
            distanza = d;
            migliore = i;
        }
    }
    return migliore;
}

// The terrain triangle under the point supplies the zone and a first guess of the segment; the
// segment planes then settle the exact one. Without a triangle, the search starts from the
// previous code's segment and the zone becomes off track.
codice_posizione circuito_modello::localizza(const float p[3], codice_posizione precedente,
                                             triangolo_terreno_dy** suggerimento)
{
    const triangolo_terreno_dy* t = trova_triangolo(p[0], p[1], p[2], suggerimento);
    uint32_t s, zona;
    if (t) {
        s = segmento_di(static_cast<uint32_t>(t->etichetta));
        zona = zona_di(static_cast<uint32_t>(t->etichetta));
    } else {
        s = segmento_di(precedente);
        zona = zona_fuori_pista;
    }
    if (static_cast<int64_t>(s) >= num_segmenti)
        ERRORE_FATALE("Ctp errato", static_cast<int>(s));
    // The pit lane and pit area have their own set of dividing planes, so the zone must be known
    // before any plane is tested.
    const bool corsia = zona == zona_corsia_box || zona == zona_area_box;
    const int n = num_segmenti;
    auto piano_segmento = [&](int c) {
        const segmento_circuito& g = segmenti[c];
        return corsia ? piano(g.direzione_corsia, g.offset_piano_corsia, p) : piano(g.direzione, g.offset_piano, p);
    };
    // Candidates s, s, s + 1, s - 1, s + 2, s - 2, ...: n tries in all.
    for (int k = 0; k < n; ++k) {
        // With s = 0 and n = 5 the tries are 0, 1, 4, 2, 3, so each segment is tested once. Planes
        // have no sideways limit and a distant segment may also enclose the point, so working
        // outwards from the guess favours the closest index.
        const int passo = (k + 1) / 2;
        const int scarto = (k % 2 == 1) ? passo : -passo;
        // The offset can be negative, and % keeps the sign in C++; adding n and reducing again
        // brings the index into 0 to n - 1.
        const int c = ((static_cast<int>(s) + (k == 0 ? 0 : scarto)) % n + n) % n;
        const int prima = (c + n - 1) % n;
        // A segment's plane marks its end: the point must be at or past the previous segment's
        // plane and not beyond its own. A point exactly on a shared plane fits both, and the first
        // one tried wins.
        if (piano_segmento(prima) >= 0.0f && piano_segmento(c) <= 0.0f)
            return crea_codice_posizione(zona, static_cast<uint32_t>(c));
    }
    return 0;
}

// Progress through the segment, from 0 at the previous segment's plane to 1 at its own. Needs at
// least one segment, because the index is reduced modulo their number.
float circuito_modello::frazione_segmento(const float p[3], codice_posizione c) const
{
    const int n = num_segmenti;
    // Callers pass codes of this circuit; an index past the end wraps rather than reading outside.
    const int s = static_cast<int>(segmento_di(c) % static_cast<uint32_t>(n));
    const int prima = (s + n - 1) % n;
    const zona_pista zona = zona_di(c);
    const bool corsia = zona == zona_corsia_box || zona == zona_area_box;
    const segmento_circuito& a = segmenti[prima];
    const segmento_circuito& b = segmenti[s];
    float g = corsia ? piano(a.direzione_corsia, a.offset_piano_corsia, p) : piano(a.direzione, a.offset_piano, p);
    const float f =
        corsia ? piano(b.direzione_corsia, b.offset_piano_corsia, p) : piano(b.direzione, b.offset_piano, p);
    // Inside the segment g is positive and f negative, so g - f spans both planes: g = 3 and f =
    // -1 give 0.75. When the span is almost zero the division is skipped, and the raw g goes on to
    // the clamp below.
    if (g - f > 1e-6f)
        g = g / (g - f);
    if (g < 0.0f)
        return 0.0f;
    return g < 1.0f ? g : 1.0f;
}

// Inverse of punto_segmento for the lateral part: with sine and cosine of one angle, the
// longitudinal terms cancel out. Height plays no part.
float circuito_modello::coordinata_laterale(const float p[3], codice_posizione c) const
{
    const segmento_circuito& s = segmento(c);
    return s.coseno * (p[0] - s.centro[0]) - s.seno * (p[2] - s.centro[2]);
}

float circuito_modello::fattore_posizione(codice_posizione, float) const
{
    return 1.0f;
}

// Horizontal vector from the point on b to the point on a. Only out[0] and out[2] are written, so
// the caller must not rely on out[1].
void circuito_modello::vettore_tra_punti(codice_posizione a, codice_posizione b, float out[3], float la,
                                         float lb) const
{
    const segmento_circuito& sa = segmenti[segmento_di(a) % static_cast<uint32_t>(num_segmenti)];
    const segmento_circuito& sb = segmenti[segmento_di(b) % static_cast<uint32_t>(num_segmenti)];
    float xa, za, xb, zb;
    punto_segmento(sa, la, 0.0f, xa, za);
    punto_segmento(sb, lb, 0.0f, xb, zb);
    out[0] = xa - xb;
    out[2] = za - zb;
}

void circuito_modello::punto_locale(codice_posizione c, float out[3], float laterale, float longitudinale,
                                    float frazione) const
{
    const segmento_circuito& s = segmento(c);
    // The last segment is followed by segment 0, which closes the lap.
    const segmento_circuito& t = segmenti[(segmento_di(c) + 1) % static_cast<uint32_t>(num_segmenti)];
    float px, pz, qx, qz;
    punto_segmento(s, laterale, longitudinale, px, pz);
    punto_segmento(t, laterale, longitudinale, qx, qz);
    out[0] = px + frazione * (qx - px);
    // Height comes from the first segment alone and is not interpolated, unlike x and z.
    out[1] = s.centro[1] + 0.3f;
    out[2] = pz + frazione * (qz - pz);
}

void circuito_modello::punto_laterale(codice_posizione c, float out[3], float laterale, float frazione) const
{
    punto_locale(c, out, laterale, 0.0f, frazione);
}

namespace {
// Linear blend of one field between a segment and the next: values 2 and 4 with frazione 0.25 give
// 2.5. The fraction is not clamped, so values outside 0 to 1 extrapolate.
template <class F>
float interpola(const circuito_modello& m, codice_posizione c, float frazione, F campo)
{
    const segmento_circuito& s = m.segmento(c);
    const segmento_circuito& t = m.segmenti[(segmento_di(c) + 1) % static_cast<uint32_t>(m.num_segmenti)];
    return campo(s) + frazione * (campo(t) - campo(s));
}
}  // namespace

float circuito_modello::laterale_corsia_box(codice_posizione c, float f) const
{
    return interpola(*this, c, f, [](const segmento_circuito& s) { return s.linea_corsia; });
}
float circuito_modello::longitudinale_corsia_box(codice_posizione c, float f) const
{
    return interpola(*this, c, f, [](const segmento_circuito& s) { return s.longitudinale_corsia; });
}
float circuito_modello::laterale_box(codice_posizione c, float f) const
{
    return interpola(*this, c, f, [](const segmento_circuito& s) { return s.laterale_box; });
}
float circuito_modello::longitudinale_box(codice_posizione c, float f) const
{
    return interpola(*this, c, f, [](const segmento_circuito& s) { return s.longitudinale_box; });
}

void circuito_modello::imposta_traiettoria(codice_posizione c, float offset)
{
    segmenti[segmento_di(c) % static_cast<uint32_t>(num_segmenti)].traiettoria = offset;
}

// Places one strip, 3 units wide, at every fourth segment, centred on the stored line. It must run
// again after imposta_traiettoria for the strips to follow the new line. The rubber level of each
// strip is left alone.
void circuito_modello::costruisci_gommatura()
{
    for (int k = 0; k < num_gommatura; ++k) {
        punto_gommatura& g = gommatura[k];
        const codice_posizione c = static_cast<codice_posizione>(4 * k);
        const float linea = segmenti[4 * k].traiettoria;
        punto_laterale(c, g.punto1, linea - 1.5f, 0.0f);
        punto_laterale(c, g.punto2, linea + 1.5f, 0.0f);
        // punto_laterale has already written a provisional height into the point that
        // calcola_altezza receives, so this must come after it. The 0.05 lifts the strip above the
        // computed ground.
        g.punto1[1] = calcola_altezza(g.punto1) + 0.05f;
        g.punto2[1] = calcola_altezza(g.punto2) + 0.05f;
    }
}

void circuito_modello::aggiungi_scia(codice_posizione c, const float scia[3], int32_t tempo, float laterale,
                                     float forza)
{
    segmenti[segmento_di(c) % static_cast<uint32_t>(num_segmenti)].scia.aggiungi_campione(tempo, scia, laterale,
                                                                                           forza);
}

void circuito_modello::scia_massima(codice_posizione c, int32_t tempo, float out[3], float laterale) const
{
    segmenti[segmento_di(c) % static_cast<uint32_t>(num_segmenti)].scia.trova_massima(tempo, out, laterale);
}

void circuito_modello::deposita_gomma(codice_posizione c, float laterale, float tasso, float ingresso)
{
    if (stato & stato_circuito_replay)
        return;
    const segmento_circuito& s = segmento(c);
    // Rubber is laid only within 2 units of the stored line; cars running wider leave the level
    // unchanged.
    if (std::fabs(laterale - s.traiettoria) > 2.0f)
        return;
    // Target level for this call: an input of 0.02 gives 0.32, and from 0.03125 upwards the cap of
    // 0.5 holds. The level moves a small share of the way to the target, so a low input can also
    // bring it down.
    float u = 16.0f * ingresso;
    if (u > 0.5f)
        u = 0.5f;
    // Four neighbouring segments share a strip, for example 8 to 11 use strip 2. The modulo sends
    // any segments left over at the end of the lap back to the first strips.
    punto_gommatura& g = gommatura[(segmento_di(c) / 4) % static_cast<uint32_t>(num_gommatura)];
    // The rate constant is part of the rubber a replay and a peer see: keep it as it is.
    g.livello += (u - g.livello) * tasso * 0.00049999997f;
    stato |= stato_circuito_gommatura;
}

void circuito_modello::aggiungi_segno(int ruota, int32_t tempo, float x, float y, float z, float opacita,
                                      float larghezza)
{
    if (ruota < 0)
        ERRORE_FATALE("Ruota illegale", ruota);
    if (opacita < 0.01f || (stato & stato_circuito_replay))
        return;
    if (opacita > 0.5f)
        opacita = 0.5f;
    // Wheel numbers past the number of rings wrap, so such wheels share a ring.
    const int h = ruota % ruote_segni_circuito;
    segno_pneumatico* anello = segni_ruota(h);
    int l = posizione_segni[h];
    // posizione_segni holds the next slot to write, so the last point is one behind it; adding the
    // ring size first keeps the index valid when l is 0.
    const segno_pneumatico& p = anello[(l + punti_segno_circuito - 1) % punti_segno_circuito];
    const float dx = x - p.posizione[0], dz = z - p.posizione[2];
    const float d2 = dx * dx + dz * dz;
    // Points less than 0.5 units from the last one are dropped. This also keeps d2 above zero for
    // the division by its square root.
    if (d2 < 0.25f)
        return;
    // Scales the travel direction to half the width: a step of (3, 4) with width 0.2 gives k =
    // 0.02 and the vector (0.06, 0.08), of length 0.1.
    const float k = 0.5f * larghezza / std::sqrt(d2);
    segno_pneumatico& q = anello[l];
    q.tempo = tempo;
    q.posizione[0] = x;
    q.posizione[1] = y + 0.05f;
    q.posizione[2] = z;
    q.opacita = opacita;
    q.semi_larghezza[0] = dx * k;
    q.semi_larghezza[1] = dz * k;
    l = (l + 1) % punti_segno_circuito;
    // Highest next-slot value reached so far. It does not fall when the ring wraps to 0, and
    // azzera uses it to tell used slots from untouched ones.
    if (l > massimo_segni[h])
        massimo_segni[h] = l;
    posizione_segni[h] = l;
}

void circuito_modello::aggiungi_fumo(int tipo, int32_t tempo, float x, float y, float z, float intensita,
                                     float velocita)
{
    // Thins out the puffs by time: of each 50 ms only the first three pass, so 100 to 102 are
    // accepted and 103 to 149 dropped.
    if (tempo % 50 > 2 || intensita < 0.01f)
        return;
    sbuffo_fumo& s = fumo[posizione_fumo];
    s.inizio = tempo;
    // Lifetime grows with the square root of intensity and stops at 6 seconds: 0.25 lasts 3000 ms.
    s.fine = ms_limitati(static_cast<float>(tempo) + 6000.0f * (intensita > 1.0f ? 1.0f : std::sqrt(intensita)));
    s.riferimento = ms_limitati(static_cast<float>(tempo) - 1800.0f * velocita);
    s.tipo = tipo & 15;
    s.posizione[0] = x;
    s.posizione[1] = y;
    s.posizione[2] = z;
    // Once the ring is full, the next puff overwrites the oldest.
    posizione_fumo = (posizione_fumo + 1) % sbuffi_fumo_circuito;
}

void circuito_modello::registra_stato(registratore& r) const
{
    r.scrivi(stato);
}

void circuito_modello::leggi_stato(registratore& r)
{
    // The replay flag is added whatever was recorded, so that restoring a state does not let
    // deposita_gomma and aggiungi_segno write during playback.
    stato = r.leggi_u() | stato_circuito_replay;
}

void circuito_modello::inizia_replay()
{
    // Saved before the replay flag is set, so the copy holds the state from before the replay. A
    // second call without termina_replay would overwrite that copy.
    stato_salvato = stato;
    stato |= stato_circuito_replay;
    posizione_fumo = 0;
    std::memset(fumo, 0, sizeof(sbuffo_fumo) * sbuffi_fumo_circuito);
}

void circuito_modello::termina_replay()
{
    // The low 16 bits return to their saved values while the high 16 keep what the replay left:
    // 0x00050003 with 0x00010008 saved becomes 0x00050008.
    stato = (stato & 0xFFFF0000u) | (stato_salvato & 0xFFFFu);
}

void circuito_modello::azzera()
{
    stato &= 0xFFFF0000u;
    for (int i = 0; i < num_segmenti; ++i)
        segmenti[i].scia.inizializza();
    for (int h = 0; h < ruote_segni_circuito; ++h) {
        segno_pneumatico* anello = segni_ruota(h);
        for (int k = 0; k < punti_segno_circuito; ++k) {
            // Slots already used lose only their time and keep their position, which
            // aggiungi_segno still measures the next point against.
            if (k < massimo_segni[h])
                anello[k].tempo = 0;
            else
                anello[k] = segno_pneumatico{};
        }
    }
    posizione_fumo = 0;
    std::memset(fumo, 0, sizeof(sbuffo_fumo) * sbuffi_fumo_circuito);
    costruisci_gommatura();
}

int circuito_modello::numero_box() const
{
    // In 64 bits: the offsets and spacings come from the file.
    int n = 0;
    // Counting runs backwards from the end of the lap, starting half a spacing before box 0. With
    // 500 segments, offset 20 and spacing 10, box 0 is at 480 and the tests fall on 475, 465, 455
    // and so on, until one lies outside the pit area.
    int64_t s = static_cast<int64_t>(num_segmenti) - anticipo_box - spazio_box / 2;
    // The range tests must precede the flag, since they guard the array read.
    while (s > 0 && s < num_segmenti && (segmenti[s].flag & flag_segmento_area_box)) {
        ++n;
        // Without a positive spacing s would never move down towards the end of the loop, so one
        // box at most is counted.
        if (spazio_box <= 0)
            break;
        s -= spazio_box;
    }
    return n;
}

namespace {
// Segment count - offset - i x spacing; a negative result is the fatal error of the caller's kind, one
// past the last segment "Ctp errato" through the segment accessor.
codice_posizione segmento_contato(const circuito_modello& m, int64_t anticipo, int64_t i, int64_t spazio,
                                  const char* errore)
{
    const int64_t s = static_cast<int64_t>(m.num_segmenti) - anticipo - i * spazio;
    // The value is limited to the int range only for the message.
    if (s < 0)
        ERRORE_FATALE(errore, static_cast<int>(std::max<int64_t>(s, INT32_MIN)));
    if (s >= m.num_segmenti)
        ERRORE_FATALE("Ctp errato", static_cast<int>(std::min<int64_t>(s, INT32_MAX)));
    return static_cast<codice_posizione>(s);
}
codice_posizione segmento_box(const circuito_modello& m, int box)
{
    return segmento_contato(m, m.anticipo_box, box, m.spazio_box, "Box errato");
}
}  // namespace

float circuito_modello::distanza_box(int box) const
{
    return segmento(segmento_box(*this, box)).distanza_inizio;
}

// Writes the box centre and returns the segment's heading. out[1] is a plain 0, not the ground
// height.
float circuito_modello::posizione_box(int box, float out[3]) const
{
    const segmento_circuito& s = segmento(segmento_box(*this, box));
    punto_segmento(s, s.laterale_box, s.longitudinale_box, out[0], out[2]);
    out[1] = 0.0f;
    return s.angolo;
}

float circuito_modello::posizione_lecca_lecca(int box, float out[3], float indietro) const
{
    const segmento_circuito& s = segmento(segmento_box(*this, box));
    punto_segmento(s, s.laterale_box, s.longitudinale_box - indietro, out[0], out[2]);
    out[1] = 1.0f;
    // About a quarter turn from the segment's heading, in opposite directions for boxes on either
    // side of the centre line.
    return s.laterale_box > 0.0f ? s.angolo - 1.5700001f : s.angolo + 1.5700001f;
}

float circuito_modello::posizione_griglia(int posto, float out[3]) const
{
    const segmento_circuito& s = segmento(segmento_contato(*this, anticipo_griglia, posto, spazio_partenza, "Griglia errata"));
    // Alternate places take alternate sides, and an odd lato_partenza swaps them. The sum is made
    // in 64 bits so it cannot overflow.
    const bool dispari = ((static_cast<int64_t>(posto) + lato_partenza) & 1) != 0;
    // A quarter of the width in from either limit: with limits -4 and 4, odd gives 2 and even
    // gives -2.
    const float laterale = dispari ? 0.75f * s.limite_alto + 0.25f * s.limite_basso
                                   : 0.25f * s.limite_alto + 0.75f * s.limite_basso;
    punto_segmento(s, laterale, 0.0f, out[0], out[2]);
    out[1] = 0.0f;
    return s.angolo;
}

// Checked access that posizione_ostacolo and rotazione_ostacolo both go through; each then copies
// three floats, so their out must have room for three.
const ostacolo_circuito& circuito_modello::ostacolo(int i) const
{
    if (i < 0 || i >= num_ostacoli)
        ERRORE_FATALE("Ostacolo errato", i);
    return ostacoli[i];
}

void circuito_modello::posizione_ostacolo(int i, float out[3]) const
{
    std::memcpy(out, ostacolo(i).posizione, sizeof(float) * 3);
}

void circuito_modello::rotazione_ostacolo(int i, float out[3]) const
{
    std::memcpy(out, ostacolo(i).rotazione, sizeof(float) * 3);
}
