// The circuit layout: a closed centre line of straights and arcs, cross-sections of boundary points every
// segment, written in the section format or, with the model builder's own triangles, normals and walls,
// in the mesh format.
#include "GeneratoreCircuito.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr double pi = 3.14159265358979323846;

// One piece of centre line in the (x, z) plane.
struct pezzo {
    // For an arc this is radius times turned angle, so both kinds of piece are walked by distance.
    double lunghezza;
    double x0, z0;        // start point
    double dx, dz;        // straight: direction
    double cx, cz, raggio, angolo0, verso;  // arc: centre, radius, start angle, +1 counter-clockwise
    bool arco;
    // testo_mesh picks straights by this number, so inserting a straight earlier in the loop
    // shifts which ones get its flag.
    int indice_rettilineo;  // straights counted from the main straight, -1 for arcs
};

// A closed loop: the pieces must join end to end and lunghezza must be their sum, as punto wraps
// distances by it.
struct linea_centrale {
    std::vector<pezzo> pezzi;
    double lunghezza = 0.0;
    double inizio = 0.0;  // lap distance 0 lies this far along the pieces

    // Turns a lap distance into a point and a unit tangent by subtracting piece lengths until the
    // remainder falls inside one. On the demo loop distance 0 becomes 520, which lies in the first
    // straight of about 621 m. The piece found is returned through quale if that is not null.
    void punto(double s, double& x, double& z, double& tx, double& tz, const pezzo** quale = nullptr) const
    {
        s = std::fmod(s + inizio, lunghezza);
        // fmod keeps the sign of its input, so a negative distance needs one more lap added.
        if (s < 0)
            s += lunghezza;
        for (const pezzo& p : pezzi) {
            // The last piece takes whatever is left, so a rounding remainder just past its end
            // still yields a point.
            if (s <= p.lunghezza || &p == &pezzi.back()) {
                if (quale)
                    *quale = &p;
                if (!p.arco) {
                    x = p.x0 + p.dx * s;
                    z = p.z0 + p.dz * s;
                    tx = p.dx;
                    tz = p.dz;
                } else {
                    const double a = p.angolo0 + p.verso * s / p.raggio;
                    x = p.cx + p.raggio * std::cos(a);
                    z = p.cz + p.raggio * std::sin(a);
                    // The tangent is the derivative of the point above; verso turns it round when
                    // the angle decreases along the arc.
                    tx = -std::sin(a) * p.verso;
                    tz = std::cos(a) * p.verso;
                }
                return;
            }
            s -= p.lunghezza;
        }
    }
};

// A polygon with each corner rounded to its radius; the lap starts 520 m into the first straight.
linea_centrale anello_demo()
{
    // Counter-clockwise in (u, v); z = -v makes it turn right-handed in (x, z): left-hand corners.
    const double V[5][2] = {{0, 0}, {800, 0}, {800, 350}, {480, 210}, {120, 340}};
    const double R[5] = {70, 80, 60, 100, 60};
    const int n = 5;
    double ax[5], az[5], bx[5], bz[5], t[5], phi[5];
    for (int i = 0; i < n; ++i) {
        const double* p = V[(i + n - 1) % n];
        const double* c = V[i];
        const double* q = V[(i + 1) % n];
        // Incoming and outgoing sides of the corner, with the second coordinate negated to go from
        // v to z.
        double a[2] = {c[0] - p[0], -(c[1] - p[1])}, b[2] = {q[0] - c[0], -(q[1] - c[1])};
        const double la = std::hypot(a[0], a[1]), lb = std::hypot(b[0], b[1]);
        ax[i] = a[0] / la, az[i] = a[1] / la, bx[i] = b[0] / lb, bz[i] = b[1] / lb;
        // Signed turn from the incoming to the outgoing direction. Corner 1 goes from (1, 0) to
        // (0, -1), which gives -90 degrees; corner 3 is the one with a positive angle.
        phi[i] = std::atan2(ax[i] * bz[i] - az[i] * bx[i], ax[i] * bx[i] + az[i] * bz[i]);
        // Distance from the corner to where its arc touches each side: corner 1 has 80 * tan(45
        // degrees) = 80 m.
        t[i] = R[i] * std::tan(std::fabs(phi[i]) / 2);
    }
    linea_centrale l;
    int rettilineo = 0;
    for (int k = 0; k < n; ++k) {
        const int i = k, j = (k + 1) % n;  // the straight from corner i to corner j, then corner j
        const double xi = V[i][0], zi = -V[i][1], xj = V[j][0], zj = -V[j][1];
        const double L = std::hypot(xj - xi, zj - zi);
        pezzo s{};
        s.arco = false;
        s.dx = bx[i];
        s.dz = bz[i];
        s.x0 = xi + bx[i] * t[i];
        s.z0 = zi + bz[i] * t[i];
        // Both corners cut into the side, so the first straight is 800 - 98.9 - 80 = 621.1 m. New
        // corners or radii must keep L above t[i] + t[j], or the length turns negative and the
        // pieces overlap.
        s.lunghezza = L - t[i] - t[j];
        s.indice_rettilineo = rettilineo++;
        l.pezzi.push_back(s);
        pezzo a{};
        a.arco = true;
        a.indice_rettilineo = -1;
        a.raggio = R[j];
        a.verso = phi[j] > 0 ? 1.0 : -1.0;
        // The arc starts where the straight ends. For corner 1 that is (720, 0), with the centre
        // 80 m to the side at (720, -80).
        const double sx = xj - ax[j] * t[j], sz = zj - az[j] * t[j];
        // The centre lies on the side the line turns to.
        const double nx = -az[j] * a.verso, nz = ax[j] * a.verso;
        a.cx = sx + nx * R[j];
        a.cz = sz + nz * R[j];
        // Angle of the start point seen from the centre, 90 degrees for corner 1; punto then runs
        // it down to 0, which ends the arc at (800, -80).
        a.angolo0 = std::atan2(sz - a.cz, sx - a.cx);
        a.lunghezza = R[j] * std::fabs(phi[j]);
        a.x0 = sx;
        a.z0 = sz;
        l.pezzi.push_back(a);
    }
    for (const pezzo& p : l.pezzi)
        l.lunghezza += p.lunghezza;
    // Must lie inside the first straight for the lap to start there; it shifts distances but not
    // the shape.
    l.inizio = 520.0;
    return l;
}

// A circle of about 5 m segments, at least 40 m in radius.
linea_centrale anello_cerchio(int segmenti)
{
    linea_centrale l;
    pezzo a{};
    a.arco = true;
    a.indice_rettilineo = -1;
    // The floor applies up to 50 segments, where the segments become longer than 5 m: 20 of them
    // share a circumference of 251.3 m, about 12.6 m each.
    a.raggio = std::max(40.0, segmenti * 5.0 / (2 * pi));
    // Decreasing angle, which gives the sections a positive radius like four of the demo loop's
    // five corners.
    a.verso = -1.0;
    a.cx = 0;
    a.cz = 0;
    a.angolo0 = 0;
    a.lunghezza = 2 * pi * a.raggio;
    l.pezzi.push_back(a);
    l.lunghezza = a.lunghezza;
    return l;
}

// Cell kinds: zone in the low four bits, 0x10 pit lane, 0x20 box area.
struct cella {
    // The section format writes the whole value, while the mesh format and the caller's info take
    // the low four bits. Zones used are 0 track, 1 pit lane, 2 boxes, 3 run-off and 4 outer edge.
    int tipo;
    int superficie;  // 0 tarmac, 1 sand
    float rilievo_a, rilievo_f;
};

// One segment of the circuit, as the two rows of boundary points at its start and end plus the
// cells between neighbouring points: cell j lies between points j and j + 1.
struct sezione {
    float centro[3];
    // Direction of travel plus pi, and signed corner radius, 10000 on straights.
    float angolo, raggio;
    std::vector<float> entrata, uscita;  // 3 (n + 1) each
    std::vector<cella> celle;
};

// Coordinates are worked out in double and narrowed here once, so both text formats start from the
// same floats.
float leggi_come_file(double v)
{
    return static_cast<float>(v);
}

void aggiungi(std::string& t, const char* formato, ...) __attribute__((format(printf, 2, 3)));
// Appends formatted text through a fixed buffer, so one call adds at most 511 characters and
// anything longer is cut. Lines of many values are therefore built from several calls or by direct
// appending.
void aggiungi(std::string& t, const char* formato, ...)
{
    char b[512];
    va_list a;
    va_start(a, formato);
    std::vsnprintf(b, sizeof b, formato, a);
    va_end(a);
    t += b;
}

// Exact float text: reading it back gives the same float.
std::string f9(float v)
{
    // Nine significant digits tell any two floats apart, and the longest results, such as
    // -1.17549435e-38, fit well within the buffer.
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

// Set p first, then call costruisci, which fills the other fields; the text writers only read the
// result. Segment numbers passed to the tests below run from 0 to p.segmenti - 1.
struct circuito_generato {
    parametri_circuito p;
    linea_centrale linea;
    std::vector<float> laterali;  // boundary laterals
    std::vector<sezione> sezioni;
    double delta = 0;

    // Both ends are included and a negative start means no pit lane. The range does not wrap, so
    // the start must not exceed the end.
    bool corsia(int i) const { return p.inizio_corsia_box >= 0 && i >= p.inizio_corsia_box && i <= p.fine_corsia_box; }
    bool area_box(int i) const
    {
        if (p.inizio_corsia_box < 0)
            return false;
        // The boxes stop 6 segments before the lane ends and take 5 segments each, plus 5 more.
        // With 3 boxes and a lane ending at 100 this gives segments 75 to 94.
        const int fine = p.fine_corsia_box - 6;
        const int inizio = fine - 5 * (p.numero_box + 1) + 1;
        return i >= inizio && i <= fine;
    }
    // Cells between the track and the pit lane are tarmac where the pit line crosses.
    bool raccordo(int i) const
    {
        if (p.inizio_corsia_box < 0)
            return false;
        const int n = p.segmenti;
        // True for the 50 segments before the lane and the 50 after it, wrapping over the lap
        // start. A lane from 100 to 200 gives 50 to 99 and 201 to 250.
        return (p.inizio_corsia_box - i + n) % n - 1 < 50 && (p.inizio_corsia_box - i + n) % n >= 1 ? true
               : (i - p.fine_corsia_box - 1 + n) % n < 50;
    }
    // On the demo loop the run-off cell inside a corner is paved: the cars' lines there run as close to
    // the edge as their margins allow, which puts the inside wheels just past it.
    bool interno_curva(int i, int j) const
    {
        // The 300 matches the choice of the demo loop in costruisci, and the radius limit leaves
        // out straights with their 10000. The section's radius must already be set when this is
        // called.
        if (p.segmenti < 300 || std::fabs(sezioni[i].raggio) >= 1000.0f)
            return false;
        // A positive radius has its inside at low laterals, hence cell 1; a negative one uses the
        // first cell beyond the tarmac, unless the pit lane runs alongside.
        return sezioni[i].raggio > 0.0f ? j == 1 : j == p.celle - 4 && !corsia(i);
    }
    double altezza(double s, double laterale) const
    {
        // One full sine wave per lap, so the height closes on itself at the lap start, plus a
        // constant cross slope: 0.05 at lateral 4 adds 0.2.
        return p.ampiezza_altezza * std::sin(2 * pi * s / linea.lunghezza) + p.pendenza_laterale * laterale;
    }
    void costruisci();
};

// Builds line, boundary laterals, sections and cells in that order, then the headings in a second
// pass because each needs the next section's centre. Needs at least one segment, and at least 7
// cells for one to be tarmac.
void circuito_generato::costruisci()
{
    linea = p.segmenti >= 300 ? anello_demo() : anello_cerchio(p.segmenti);
    const int n = p.celle;
    // The other six cells are, from low to high lateral, an edge and a run-off, then after the
    // tarmac a run-off, the pit lane, the box strip and an edge.
    const int asfalto = n - 6;
    // With an even number of cells a boundary would fall on 0; the shift by 1 m moves it.
    // costruisci_mesh starts its search from the cell whose boundaries lie strictly on either side
    // of the centre.
    const double spostamento = asfalto % 2 == 0 ? 1.0 : 0.0;  // one tarmac cell strictly across lateral 0
    laterali.clear();
    // Lateral where the low run-off begins. For 10 cells it is -11, and the boundaries come out as
    // -12, -11, -7, -3, 1, 5, 9, 13, 18, 24, 25.
    double l = -2.0 * asfalto + spostamento - 4.0;
    laterali.push_back(static_cast<float>(l - 1.0));
    laterali.push_back(static_cast<float>(l));
    for (int k = 0; k <= asfalto; ++k)
        laterali.push_back(static_cast<float>(l + 4.0 + 4.0 * k));
    l = laterali.back();
    laterali.push_back(static_cast<float>(l + 4.0));
    laterali.push_back(static_cast<float>(l + 9.0));
    laterali.push_back(static_cast<float>(l + 15.0));
    laterali.push_back(static_cast<float>(l + 16.0));
    // The shift moves the boundaries but not the section centres, which stay at lateral 0. For the
    // mesh format it must leave a tarmac cell strictly across 0.
    for (float& v : laterali)
        v += p.spostamento_laterale;

    // Actual segment length, since the lap is divided evenly and need not be a multiple of 5 m.
    delta = linea.lunghezza / p.segmenti;
    sezioni.assign(p.segmenti, sezione{});
    auto punto_a = [&](double s, double laterale, float out[3]) {
        double x, z, tx, tz;
        linea.punto(s, x, z, tx, tz);
        // Lateral axis (-tz, tx): positive on the right of travel.
        out[0] = leggi_come_file(x - tz * laterale);
        out[1] = leggi_come_file(altezza(s, laterale));
        out[2] = leggi_come_file(z + tx * laterale);
    };
    for (int i = 0; i < p.segmenti; ++i) {
        sezione& g = sezioni[i];
        punto_a((i + 0.5) * delta, 0.0, g.centro);
        g.entrata.resize(3 * (n + 1));
        g.uscita.resize(3 * (n + 1));
        for (int j = 0; j <= n; ++j) {
            punto_a(i * delta, laterali[j], &g.entrata[3 * j]);
            // The next segment computes its entry from the same product, so the two rows match
            // exactly and leave no gap.
            punto_a((i + 1) * delta, laterali[j], &g.uscita[3 * j]);
        }
        const pezzo* q;
        double x, z, tx, tz;
        // The piece under the middle of the segment decides, so a segment lying across a joint
        // counts wholly as straight or as corner.
        linea.punto((i + 0.5) * delta, x, z, tx, tz, &q);
        // Positive for a corner whose inside is on the low-lateral side.
        g.raggio = q->arco ? static_cast<float>(q->raggio * (q->verso > 0 ? -1.0 : 1.0)) : 10000.0f;
        g.celle.resize(n);
        for (int j = 0; j < n; ++j) {
            // Sand run-off is the default and the first matching case below replaces it, so the
            // order matters: the pit lane takes cell n - 3 before the link cells can.
            cella c{3, 1, p.rilievi ? 0.02f : 0.0f, p.rilievi ? 0.7f : 0.0f};  // run-off
            if (j == 0 || j == n - 1)
                c = {4, 0, 0.0f, 0.0f};
            else if (j >= 2 && j < 2 + asfalto)
                c = {0, 0, 0.0f, 0.0f};
            else if (j == n - 3 && corsia(i))
                c = {0x11, 0, 0.0f, 0.0f};
            else if (j == n - 2 && area_box(i))
                c = {0x22, 0, 0.0f, 0.0f};
            else if (j == n - 4 && raccordo(i))
                c = {0, 0, 0.0f, 0.0f};
            else if (j == n - 3 && raccordo(i))
                c = {3, 0, 0.0f, 0.0f};  // the pit line's way between the pit lane and the track: tarmac
            else if (interno_curva(i, j))
                c = {3, 0, 0.0f, 0.0f};  // a paved apex
            g.celle[j] = c;
        }
    }
    for (int i = 0; i < p.segmenti; ++i) {
        sezione& g = sezioni[i];
        const sezione& h = sezioni[(i + 1) % p.segmenti];
        const double dx = h.centro[0] - g.centro[0], dz = h.centro[2] - g.centro[2];
        // Travel along +x has dx > 0 and dz = 0, so the heading is pi/2 + pi = 3 pi/2. The last
        // section looks to section 0 through the modulo.
        g.angolo = static_cast<float>(std::atan2(dx, dz) + pi);
    }
}

void scrivi_ostacoli(std::string& t, const circuito_generato& c)
{
    if (!c.p.ostacoli) {
        return;
    }
    // Cones by the pit entry, blocks on the run-off of the main straight.
    const int segmenti[6] = {c.p.segmenti - 110, c.p.segmenti - 109, c.p.segmenti - 108, c.p.segmenti - 107,
                             c.p.segmenti - 60, c.p.segmenti - 40};
    for (int k = 0; k < 6; ++k) {
        // The double modulo keeps short circuits in range: with 50 segments, -10 first stays -10
        // and then becomes 40.
        const sezione& g = c.sezioni[((segmenti[k] % c.p.segmenti) + c.p.segmenti) % c.p.segmenti];
        // On the edge of the tarmac, or in the middle of the low run-off.
        const int j = k < 4 ? c.p.celle - 4 : 1;
        float q[3];
        for (int d = 0; d < 3; ++d) {
            q[d] = 0.5f * (g.entrata[3 * j + d] + g.uscita[3 * j + d]);
            // Averages the boundary midpoint with that of the next boundary, which gives the
            // centre of the cell. With 10 cells and no shift the blocks stand at lateral -9 and
            // the cones at 9.
            if (k >= 4)
                q[d] = 0.5f * q[d] + 0.25f * (g.entrata[3 * (j + 1) + d] + g.uscita[3 * (j + 1) + d]);
        }
        aggiungi(t, "OSTACOLO %s %s %s %s %s 0 0\n", k < 4 ? "cono" : "blocco", f9(q[0]).c_str(), f9(q[1]).c_str(),
                 f9(q[2]).c_str(), f9(g.angolo).c_str());
    }
}

int numero_ostacoli(const circuito_generato& c)
{
    // Must equal the number of lines scrivi_ostacoli writes, because both formats state the count
    // before them.
    return c.p.ostacoli ? 6 : 0;
}

std::string testo_sezioni(const circuito_generato& c)
{
    const parametri_circuito& p = c.p;
    std::string t;
    aggiungi(t, "QUVM TIPO CIRCUITO a b VERSIONE 1.20\nGEOMETRIA %d\n", p.tipo_geometria);
    // Integer division places the sector ends: 400 segments give 133 and 266.
    aggiungi(t, "OSTACOLI %d\nCELLE %d\nSEZIONI %d\nSETTORE1 %d\nSETTORE2 %d\n", numero_ostacoli(c), p.celle,
             p.segmenti, p.segmenti / 3, 2 * p.segmenti / 3);
    t += "ANTICIPOTRAG 3\nLATOPARTENZA 0\nSPAZIOPARTENZA 4\nSPAZIOBOX 5\nSTARTTRAIET 0.0\n";
    t += "V1 0.25\nV3 1.5 2.5 3.5\nV1 0.75\nV2 4.5 5.5\nV2 6.5 7.5\n";
    scrivi_ostacoli(t, c);
    // A negative value writes all sections. A smaller count shortens the body while the SEZIONI
    // line above still states p.segmenti.
    const int scritte = p.sezioni_scritte >= 0 ? p.sezioni_scritte : p.segmenti;
    for (int i = 0; i < scritte && i < p.segmenti; ++i) {
        const sezione& g = c.sezioni[i];
        aggiungi(t, "SEZIONE %d DATI %s %s %s %s %s 0 0 0 0 0 0 K K K\n", i, f9(g.centro[0]).c_str(),
                 f9(g.centro[1]).c_str(), f9(g.centro[2]).c_str(), f9(g.angolo).c_str(), f9(g.raggio).c_str());
        for (int j = 0; j <= p.celle; ++j) {
            const float* e = &g.entrata[3 * j];
            const float* x = &g.uscita[3 * j];
            aggiungi(t, " %s %s %s %s %s %s\n", f9(e[0]).c_str(), f9(e[1]).c_str(), f9(e[2]).c_str(),
                     f9(x[0]).c_str(), f9(x[1]).c_str(), f9(x[2]).c_str());
            // Cells alternate with boundaries, and the last boundary has no cell after it.
            if (j < p.celle) {
                const cella& k = g.celle[j];
                // The kind goes out in decimal with its flag bits, so 0x11 appears as 17 and 0x22
                // as 34.
                aggiungi(t, "  %d 1.0 %d 0.5 0.5 0.5 0.25 0.25 0.25 1 1 1 2 2 2 0.1 0.2 %s %s 0 0\n", k.tipo,
                         k.superficie, f9(k.rilievo_a).c_str(), f9(k.rilievo_f).c_str());
            }
        }
        t += "FINESEZ\n";
    }
    t += "END -1\n";
    return t;
}

// The model builder's geometry for the mesh format: vertex rows, slope normals, triangles, walls, limits.
struct geometria_mesh {
    // Flat x, y, z triples. Normals are stored two per row and cell, for the cell's low and high
    // side, so neighbouring cells can keep different slopes along their common boundary.
    std::vector<float> vertici, normali;
    struct triangolo { unsigned codice; int v[3], n[3], superficie; float a, f; };
    struct muro { unsigned codice; int a, b; };
    std::vector<triangolo> triangoli;
    std::vector<muro> muri;
    std::vector<float> limiti;  // 4 per segment
    std::vector<float> punti;   // pit point then box point, 6 per segment
};

// Slope of triangle a, b, c from the cross product of its edges at b, scaled to a vertical part of
// 1. If ok is false the triangle is too small in plan, upright or facing down; n is then left
// unscaled and must not be used.
void faccia_pendenza(const float* a, const float* b, const float* c, float n[3], bool& ok)
{
    const float u[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    const float v[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    ok = n[1] > 1e-4f;
    if (ok) {
        n[0] /= n[1];
        n[2] /= n[1];
        n[1] = 1.0f;
    }
}

geometria_mesh costruisci_mesh(const circuito_generato& c)
{
    const int n = c.p.celle, N = c.p.segmenti;
    geometria_mesh m;
    const int riga = n + 1;
    // One row more than there are segments: the last row repeats the place of row 0 with vertices
    // of its own.
    m.vertici.resize(3 * (N + 1) * riga);
    m.normali.assign(3 * 2 * (N + 1) * riga, 0.0f);
    // Each normal starts as (0, 1, 0), which stays in place where no usable face replaces it.
    for (size_t k = 1; k < m.normali.size(); k += 3)
        m.normali[k] = 1.0f;
    auto V = [&](int r, int j) { return &m.vertici[3 * (r * riga + j)]; };
    auto Vi = [&](int r, int j) { return r * riga + j; };
    auto Nm = [&](int r, int j, int s) { return &m.normali[3 * (2 * (r * riga + j) + s)]; };
    auto Ni = [&](int r, int j, int s) { return 2 * (r * riga + j) + s; };
    for (int j = 0; j <= n; ++j)
        for (int k = 0; k < 3; ++k)
            V(0, j)[k] = c.sezioni[0].entrata[3 * j + k];
    // Tarmac range of the previous segment, carried along as the starting range for the next; -1
    // until the first search.
    int ia = -1, ib = -1;
    for (int i = 0; i < N; ++i) {
        const sezione& g = c.sezioni[i];
        for (int j = 0; j <= n; ++j)
            for (int k = 0; k < 3; ++k)
                V(i + 1, j)[k] = g.uscita[3 * j + k];
        const unsigned seg = static_cast<unsigned>(i);
        // Outer wall of the low side. Cell 0 comes next and replaces it with a wall on its own
        // inner boundary.
        m.muri.push_back({(4u << 24) | seg, Vi(i + 1, 0), Vi(i, 0)});
        std::vector<float> offset(n + 1);
        // Signed plan distance of each boundary from the centre, positive to the right of travel.
        // With heading 3 pi/2 (travel along +x) the test value reduces to dz, and +z is the
        // right-hand side there.
        const float co = std::cos(g.angolo), si = std::sin(g.angolo);
        // Both points stay at the section's centre when the segment has no cell of that zone.
        float pit[3] = {g.centro[0], g.centro[1], g.centro[2]}, box[3] = {g.centro[0], g.centro[1], g.centro[2]};
        for (int j = 0; j <= n; ++j) {
            float M[3];
            for (int k = 0; k < 3; ++k)
                M[k] = 0.5f * (g.entrata[3 * j + k] + g.uscita[3 * j + k]);
            const float dx = M[0] - g.centro[0], dz = M[2] - g.centro[2];
            const float d = std::sqrt(dx * dx + dz * dz);
            offset[j] = (co * dx - si * dz) < 0.0f ? -d : d;
        }
        for (int j = 0; j < n; ++j) {
            const int zona = g.celle[j].tipo & 0xF;
            if (zona == 1 || zona == 2) {
                float* dove = zona == 1 ? pit : box;
                for (int k = 0; k < 3; ++k)
                    dove[k] = 0.25f * (g.entrata[3 * j + k] + g.uscita[3 * j + k] + g.entrata[3 * (j + 1) + k] +
                                       g.uscita[3 * (j + 1) + k]);
            }
            // Zone in the top byte and segment number below: zone 3 in segment 5 gives 0x3000005.
            // Segment numbers must therefore stay below 2^24.
            const unsigned codice = (static_cast<unsigned>(zona) << 24) | seg;
            const int sup = g.celle[j].superficie;
            geometria_mesh::triangolo t1{codice, {Vi(i, j), Vi(i + 1, j), Vi(i + 1, j + 1)},
                                         {Ni(i, j, 0), Ni(i + 1, j, 0), Ni(i + 1, j, 1)}, sup,
                                         g.celle[j].rilievo_a, g.celle[j].rilievo_f};
            geometria_mesh::triangolo t2{codice, {Vi(i, j), Vi(i + 1, j + 1), Vi(i, j + 1)},
                                         {Ni(i, j, 0), Ni(i + 1, j, 1), Ni(i, j, 1)}, sup,
                                         g.celle[j].rilievo_a, g.celle[j].rilievo_f};
            float* E0 = V(i, j);
            float* E1 = V(i, j + 1);
            float* X0 = V(i + 1, j);
            float* X1 = V(i + 1, j + 1);
            float q[3];
            bool ok;
            faccia_pendenza(X0, X1, E1, q, ok);
            // Normals at the exit row are written whole and those at the entry row averaged with
            // what the previous segment left there, which smooths the slope along the track: -0.02
            // followed by -0.04 becomes -0.03.
            if (ok)
                std::copy(q, q + 3, Nm(i + 1, j, 1));
            faccia_pendenza(E1, E0, X0, q, ok);
            if (ok)
                for (int k = 0; k < 3; ++k)
                    Nm(i, j, 0)[k] = 0.5f * (Nm(i, j, 0)[k] + q[k]);
            // This face is t1 itself, so its test also decides whether t1 is kept; the next one
            // does the same for t2.
            faccia_pendenza(E0, X0, X1, q, ok);
            if (ok) {
                std::copy(q, q + 3, Nm(i + 1, j, 0));
                m.triangoli.push_back(t1);
            }
            faccia_pendenza(X1, E1, E0, q, ok);
            if (ok) {
                for (int k = 0; k < 3; ++k)
                    Nm(i, j, 1)[k] = 0.5f * (Nm(i, j, 1)[k] + q[k]);
                m.triangoli.push_back(t2);
            }
            if (zona == 4) {
                const geometria_mesh::muro w1{(4u << 24) | seg, Vi(i, j), Vi(i + 1, j)};
                const geometria_mesh::muro w2{(4u << 24) | seg, Vi(i + 1, j + 1), Vi(i, j + 1)};
                // A wall that runs back along the one just stored cancels it. In cell 0 this drops
                // the outer wall and leaves the inner one; in the last cell nothing matches, so
                // both are added.
                if (!m.muri.empty() && m.muri.back().a == Vi(i + 1, j) && m.muri.back().b == Vi(i, j))
                    m.muri.back() = w2;
                else {
                    m.muri.push_back(w1);
                    m.muri.push_back(w2);
                }
            }
        }
        // Runs opposite to the wall the last cell has just added on the same boundary.
        m.muri.push_back({(4u << 24) | seg, Vi(i, n), Vi(i + 1, n)});
        // Drivable limits and walls as the builder finds them.
        auto z = [&](int k) { return g.celle[k].tipo & 0xF; };
        // Needed for the first segment; later ones start from the range found before.
        if (ia < 0 || ib < 0)
            for (int k = 0; k < n; ++k)
                if (offset[k] < 0.0f && offset[k + 1] > 0.0f)
                    ia = ib = k;
        // Among the tarmac cells of the previous range, takes the one whose middle is nearest the
        // centre. The sum compared is twice that distance: cell -3 to 1 scores 2 and beats cell 1
        // to 5 with 6.
        float migliore = 1e6f;
        int a = ia;
        for (int k = ia; k <= ib && k < n; ++k)
            if (z(k) == 0 && std::fabs(offset[k] + offset[k + 1]) < migliore)
                a = k, migliore = std::fabs(offset[k] + offset[k + 1]);
        int b = a;
        // Widens the range over adjoining tarmac, so a paved link cell of zone 0 next to the track
        // is counted in.
        while (a > 0 && z(a - 1) == 0)
            --a;
        while (b + 1 <= n - 1 && z(b + 1) == 0)
            ++b;
        ia = a;
        ib = b;
        int k = a;
        // Goes on outwards past run-off and pit cells to the nearest edge cell of zone 4.
        while (k > 0 && z(k - 1) != 4)
            --k;
        int q2 = b + 1;
        while (q2 < n && z(q2) != 4)
            ++q2;
        // Tarmac limit then outer limit, first low side, then high side. With 10 cells on a
        // straight away from the pit links this is -7, -11, 9, 24.
        m.limiti.insert(m.limiti.end(), {offset[a], offset[k], offset[b + 1], offset[q2]});
        m.punti.insert(m.punti.end(), {pit[0], pit[1], pit[2], box[0], box[1], box[2]});
    }
    return m;
}

std::string testo_mesh(const circuito_generato& c)
{
    const parametri_circuito& p = c.p;
    // Built before any text, as the segment lines and the counts in the header need the finished
    // geometry.
    const geometria_mesh m = costruisci_mesh(c);
    std::string t;
    aggiungi(t, "QUVM TIPO CIRCUITO a b VERSIONE 1.20\nGEOMETRIA %d\n", p.tipo_geometria);
    aggiungi(t, "OSTACOLI %d\n", numero_ostacoli(c));
    scrivi_ostacoli(t, c);
    aggiungi(t, "SEGMENTI DATI\nNUMSEGMENTI %d\n", p.segmenti);
    for (int i = 0; i < p.segmenti; ++i) {
        const sezione& g = c.sezioni[i];
        unsigned flag = 0;
        if (c.corsia(i))
            flag |= 0x10000000u | 0x1000000u;
        if (c.area_box(i))
            flag |= 0x20000000u;
        const pezzo* q;
        double x, z, tx, tz;
        // Same midpoint as in costruisci, so straight or corner agrees with the radius written for
        // the segment.
        c.linea.punto((i + 0.5) * c.delta, x, z, tx, tz, &q);
        // The circle has no straights, so this flag appears on the demo loop alone.
        if (!q->arco && (q->indice_rettilineo == 0 || q->indice_rettilineo == 3))
            flag |= 0x2000000u;
        const float* pp = &m.punti[6 * i];
        const float* l = &m.limiti[4 * i];
        aggiungi(t, "SEG %x", flag);
        for (float v : {g.centro[0], g.centro[1], g.centro[2], pp[0], pp[1], pp[2], pp[3], pp[4], pp[5], g.angolo,
                        g.raggio, l[0], l[1], l[2], l[3]})
            t += " " + f9(v);
        t += "\n";
    }
    aggiungi(t, "FINESEGMENTI\nGRIGLIA %d\nSETTORE1 %d\nSETTORE2 %d\nLATOPARTENZA 0\nSPAZIOPARTENZA 4\n"
                "SPAZIOBOX 5\nSTARTTRAIET 0.0\nSUPERFICI DATI\n",
             p.segmenti - 3, p.segmenti / 3, 2 * p.segmenti / 3);
    // Tarmac and sand with the section format's values (the reader scales parameters 2 and 4 of sand by 0.4).
    t += "NUMSUPERFICI 2\n";
    t += "SUP 0\nASCIUTTO 0.0005 4.5 1.6750001 0.82500005\nBAGNATO 0.0004 4.0 1.5 0.8\n";
    t += "SUP 1\nASCIUTTO 0.68 2 0.95 0 0.1 0.01\nBAGNATO 0.6 2 0.9 0 0.1 0.01\n";
    // The vectors are flat, so their sizes are divided by 3 to count points.
    aggiungi(t, "FINESUPERFICI\nVERSIONEMESH 1\nNUMTRIANGOLI %zu\nNUMMURI %zu\nGEOMETRIA DATI\nNUMVERTICI %zu\n"
                "NUMNORMALI %zu\n",
             m.triangoli.size(), m.muri.size(), m.vertici.size() / 3, m.normali.size() / 3);
    for (size_t k = 0; k < m.vertici.size(); k += 3)
        t += f9(m.vertici[k]) + " " + f9(m.vertici[k + 1]) + " " + f9(m.vertici[k + 2]) + "\n";
    for (size_t k = 0; k < m.normali.size(); k += 3)
        t += f9(m.normali[k]) + " " + f9(m.normali[k + 1]) + " " + f9(m.normali[k + 2]) + "\n";
    t += "TRIANGOLI\n";
    // Indices count from 0 in the order of the vertex and normal lines above, so those lists must
    // not be reordered on their own.
    for (const auto& r : m.triangoli)
        aggiungi(t, "T D C %x %d %d %d %d %d %d %d %s %s F\n", r.codice, r.v[0], r.v[1], r.v[2], r.n[0], r.n[1], r.n[2],
                 r.superficie, f9(r.a).c_str(), f9(r.f).c_str());
    for (const auto& w : m.muri)
        aggiungi(t, "M D C %x %d %d K K K K 0 F\n", w.codice, w.a, w.b);
    t += "GRIGLIA DATI\nLATO 32\nCELLA 64.0\nSUPDEFAULT 0\n";
    // Writes 1024 equal values as 32 lines of 32, breaking after k = 31, 63 and so on.
    for (int k = 0; k < 32 * 32; ++k)
        t += (k % 32 == 31) ? "-3.0\n" : "-3.0 ";
    t += "FINE\nV3 0.5 0.5 0.5\nV1 1.0\n";
    return t;
}

}  // namespace

// Builds the circuit once and takes both the text and the optional info from it, so the two agree.
// Pass null for info when it is not wanted.
std::string testo_circuito(const parametri_circuito& p, info_circuito* info)
{
    circuito_generato c;
    c.p = p;
    c.costruisci();
    if (info) {
        info->lunghezza = c.linea.lunghezza;
        info->celle = p.celle;
        info->laterali_confine = c.laterali;
        // Cleared first so that a reused struct does not keep earlier cells. Cell j of segment i
        // then starts at 3 * (i * celle + j), and its zone is at i * celle + j.
        info->centroidi.clear();
        info->zone.clear();
        for (const sezione& g : c.sezioni)
            for (int j = 0; j < p.celle; ++j) {
                for (int k = 0; k < 3; ++k)
                    info->centroidi.push_back(0.25f * (g.entrata[3 * j + k] + g.uscita[3 * j + k] +
                                                       g.entrata[3 * (j + 1) + k] + g.uscita[3 * (j + 1) + k]));
                info->zone.push_back(g.celle[j].tipo & 0xF);
            }
    }
    // Types up to 9 get the section format, 10 and above the mesh format.
    return p.tipo_geometria <= 9 ? testo_sezioni(c) : testo_mesh(c);
}

bool scrivi_testo(const std::string& percorso, const std::string& testo)
{
    std::error_code e;
    // The error code keeps this from throwing; if the folder is still missing, opening the file
    // fails and the function returns false.
    std::filesystem::create_directories(std::filesystem::path(percorso).parent_path(), e);
    std::ofstream f(percorso, std::ios::binary);
    f << testo;
    return static_cast<bool>(f);
}

bool scrivi_circuito(const std::string& cartella, const std::string& nome, const parametri_circuito& p,
                     info_circuito* info)
{
    // The text is made before the write begins, so info is filled even when this returns false.
    return scrivi_testo(cartella + "/circuiti/" + nome + "/modelli/circuito.quvm", testo_circuito(p, info));
}
