// The racing-line search: relaxes the line's lateral offsets over the AI path's sections until the
// effective curvature is as even as the limits allow, coarse spacing first; at the finest spacing the same
// sweep finds the braking points and keeps the bands the drivers may use. Nothing here allocates.
#include "InfoCircuitoIA.h"

#include "CircuitoModello.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

codice_posizione sezione(int i) { return static_cast<codice_posizione>(i); }

float limita(float v, float minimo, float massimo) { return std::min(std::max(v, minimo), massimo); }

// (line point of section a at lateral la) - (that of b at lb), x and z: the centres' difference first, so
// that world coordinates of hundreds of metres do not drown changes of the offsets in rounding.
void vettore_linea(const circuito_modello* c, int a, int b, float la, float lb, float out[3])
{
    const segmento_circuito& sa = c->segmenti[a];
    const segmento_circuito& sb = c->segmenti[b];
    out[0] = (sa.centro[0] - sb.centro[0]) + (sa.coseno * la - sb.coseno * lb);
    out[2] = (sa.centro[2] - sb.centro[2]) + (sb.seno * lb - sa.seno * la);
}

// F^1.5 with F at least 0.001 (3.162278e-5 at the floor).
float potenza_tre_mezzi(float f) { return f * std::sqrt(f); }

}  // namespace

float info_circuito_ia::curvatura_effettiva(float k, float banco, float verticale)
{
    float t = k > 0.0f ? k * (1.0f - banco) : k * (1.0f + banco);
    if (verticale < -std::fabs(t))
        return 0.01f * k;  // a dip stronger than the curve
    if (t > 0.0f)
        t += verticale;
    else if (t < 0.0f)
        t -= verticale;
    if (std::fabs(t) < 0.01f * std::fabs(k))
        return 0.01f * k;
    if (std::fabs(t) > 2.0f * std::fabs(k))
        return 2.0f * k;
    return t;
}

void info_circuito_ia::calcola_curvature(circuito_modello* circuito)
{
    const int n = numero_sezioni;
    if (n < 3)
        return;
    for (int i = 1; i <= n - 2; ++i) {
        float a[3], b[3], c[3], normale[3] = {0.0f, 1.0f, 0.0f};
        circuito->punto_laterale(sezione(i - 1), a, offset_tra_i_muri(circuito, i - 1), 0.0f);
        circuito->punto_laterale(sezione(i + 1), b, offset_tra_i_muri(circuito, i + 1), 0.0f);
        circuito->punto_laterale(sezione(i), c, offset_tra_i_muri(circuito, i), 0.0f);
        const float ha = circuito->calcola_altezza(a);
        const float hb = circuito->calcola_altezza(b);
        const float hc = circuito->calcola_altezza(c, normale);
        const float dx = b[0] - a[0], dz = b[2] - a[2];
        float d = std::sqrt(dx * dx + dz * dz);
        float q;
        if (d < 0.0001f) {
            d = 0.0001f;
            q = 2.4999998e-9f;
        } else {
            q = 0.25f * d * d;
        }
        curvatura_verticale[i] = (2.0f * hc - (ha + hb)) / q;
        inclinazione[i] = dx / d * normale[2] - dz / d * normale[0];
    }
    const float a = parametri.fatt_relax_parab;
    float yv = 0.0f, yi = 0.0f;
    for (int i = 1; i <= n - 2; ++i) {
        yv = yv * (1.0f - a) + curvatura_verticale[i] * a;
        yi = yi * (1.0f - a) + inclinazione[i] * a;
        curvatura_verticale[i] = yv;
        inclinazione[i] = yi;
    }
}

void info_circuito_ia::passo_ricerca(circuito_modello* circuito)
{
    const int n = numero_sezioni;
    if (n < 3)
        return;
    const int b = livello;
    // The window of previous point, centre, next and next-but-one, b sections apart; it does not wrap
    // modulo n but restarts at section 0.
    int d = indice + b, c = indice + 2 * b, l = indice + 3 * b, m = indice + 4 * b;
    const bool fine_passata = d >= n;
    if (fine_passata) {
        d = 0;
        c = b;
        l = 2 * b;
        m = 3 * b;
    }
    if (c >= n) {
        c = 0;
        l = b;
        m = 2 * b;
    }
    if (l >= n) {
        l = 0;
        m = b;
    }
    if (m >= n)
        m = 0;
    indice = d;

    if (fine_passata) {
        ++passate;
        variazione_ultima_passata = variazione_passata;
        variazione_passata = 0.0f;
        const int passi_livello = std::max(parametri.livello_rilass, 1);
        const bool fermo = variazione_ultima_passata < parametri.termine_ricerc;
        if (passate % passi_livello == 0 || fermo) {
            if (b > 1) {
                calcola_curvature(circuito);
                if (static_cast<int64_t>(passate) >= static_cast<int64_t>(passi_livello) * b || fermo) {
                    livello = b - 1;
                    passate = 0;
                    variazione_ultima_passata = variazione_passata = 1.0f;
                }
            } else if (forza > 1) {
                forza = 1;
                consegna_traiettoria(circuito);
                passate = 0;
            }
        }
    }

    if (b > 1 || forza > 1)
        rilassa(circuito, b, d, c, l, m);
    if (b == 1)
        scansiona_staccate(circuito);
}

void info_circuito_ia::rilassa(circuito_modello* circuito, int b, int d, int c, int l, int m)
{
    const parametri_ia& p = parametri;
    float vp[3] = {0.0f, 0.0f, 0.0f}, vq[3] = {0.0f, 0.0f, 0.0f}, vr[3] = {0.0f, 0.0f, 0.0f};
    vettore_linea(circuito, d, c, offset[d], offset[c], vp);
    vettore_linea(circuito, l, c, offset[l], offset[c], vq);
    vettore_linea(circuito, m, l, offset[m], offset[l], vr);

    const float f = std::max(-(vp[0] * vq[0] + vp[2] * vq[2]), 0.001f);
    const float kc = (vq[0] * vp[2] - vq[2] * vp[0]) / potenza_tre_mezzi(f);
    const float g = std::max(vq[0] * vr[0] + vq[2] * vr[2], 0.001f);
    const float kl = (vr[0] * -vq[2] - vr[2] * -vq[0]) / potenza_tre_mezzi(g);

    const float ec = curvatura_effettiva(kc, inclinazione[c], curvatura_verticale[c]);
    const float el = curvatura_effettiva(kl, inclinazione[l], curvatura_verticale[l]);
    curvatura[c] = ec;
    curvatura[l] = el;

    float delta = (el - ec) * p.fatt_relax_base;
    if (b <= p.livello_ricerca / 2) {
        delta *= std::fabs(ec) > std::fabs(el) ? p.fatt_succ_curv : p.fatt_prec_curv;
        if (ec * el < 0.0f)  // an S-bend
            delta += (std::fabs((ec + el) / (ec - el)) * p.fatt_cambio_curv - p.fatt_cambio_curv) * delta;
    }

    // The centre and the next point move apart by the difference of their curvatures, weighted by the
    // squared spans around them, and stay within their limits.
    const float precedente = offset_precedente;
    offset_precedente = offset[l];
    offset[c] = limita(offset[c] - f * delta, limite_min[c], limite_max[c]);
    offset[l] = limita(offset[l] + g * delta, limite_min[l], limite_max[l]);
    ultima_variazione = precedente - offset[c];
    variazione_passata = std::max(variazione_passata, std::fabs(ultima_variazione));

    if (b > 1) {
        // The skipped sections lie on the straight line between d and c.
        const int intervallo = (c - d + numero_sezioni) % numero_sezioni;
        for (int j = 1; j < intervallo; ++j) {
            const int i = (d + j) % numero_sezioni;
            const float t = static_cast<float>(j) / static_cast<float>(intervallo);
            offset[i] = offset[d] + t * (offset[c] - offset[d]);
            curvatura[i] = curvatura[d] + t * (curvatura[c] - curvatura[d]);
        }
    }
}

void info_circuito_ia::registra_staccata(int32_t s, float x)
{
    const int64_t tolleranza = parametri.toller_p_stac;  // wide: a file may give any value
    int k = std::min(std::max(cursore_staccate, 0), numero_staccate);
    bool fatto = false;
    while (k < numero_staccate) {
        const int64_t sk = sezione_staccata[k];
        if (sk + tolleranza < s) {
            // Insert before k; a full list drops its last point.
            const int ultimo = numero_staccate < massimo_staccate ? numero_staccate : massimo_staccate - 1;
            for (int q = ultimo; q > k; --q) {
                sezione_staccata[q] = sezione_staccata[q - 1];
                curvatura_staccata[q] = curvatura_staccata[q - 1];
                distanza_staccata[q] = distanza_staccata[q - 1];
                accelerazione_staccata[q] = accelerazione_staccata[q - 1];
            }
            if (numero_staccate < massimo_staccate)
                ++numero_staccate;
            sezione_staccata[k] = s;
            curvatura_staccata[k] = x;
            distanza_staccata[k] = parametri.f_dist_base;
            accelerazione_staccata[k] = parametri.f_vel_base;
            fatto = true;
            break;
        }
        if (sk - tolleranza <= s) {
            // The same braking point found again: it keeps what it learned.
            sezione_staccata[k] = s;
            curvatura_staccata[k] = x;
            fatto = true;
            break;
        }
        // A stale point the scan has passed without finding it.
        for (int q = k; q < numero_staccate - 1; ++q) {
            sezione_staccata[q] = sezione_staccata[q + 1];
            curvatura_staccata[q] = curvatura_staccata[q + 1];
            distanza_staccata[q] = distanza_staccata[q + 1];
            accelerazione_staccata[q] = accelerazione_staccata[q + 1];
        }
        --numero_staccate;
    }
    if (!fatto) {
        if (numero_staccate >= massimo_staccate)
            return;
        k = numero_staccate++;
        sezione_staccata[k] = s;
        curvatura_staccata[k] = x;
        distanza_staccata[k] = parametri.f_dist_base;
        accelerazione_staccata[k] = parametri.f_vel_base;
    }
    cursore_staccate = k + 1;
}

void info_circuito_ia::scansiona_staccate(circuito_modello* circuito)
{
    const parametri_ia& p = parametri;
    const int n = numero_sezioni;
    const int r = n - 1 - indice;
    const int j = r - 1 < 0 ? n - 1 : r - 1;
    const int jj = j - 1 < 0 ? n - 1 : j - 1;
    const float ej = curvatura[j], ejj = curvatura[jj];
    const float lo = limite_min[j], hi = limite_max[j];

    if (j == n - 1 && inizio_zona < 0) {
        // The scan wrapped past section 0: the points beyond the cursor were not found again.
        numero_staccate = std::min(numero_staccate, cursore_staccate);
        cursore_staccate = 0;
    }

    const float salita = std::fabs(ej) - std::fabs(ejj);
    const float prodotto = std::fabs(ej * ejj);
    if (salita > 0.4f * prodotto && std::fabs(ej) > p.inv_curva_veloce) {
        if (inizio_zona < 0)
            inizio_zona = j;
        else
            fine_zona = -1;
    } else if ((salita < 0.2f * prodotto || std::fabs(ej) < p.inv_curva_veloce) && inizio_zona >= 0) {
        if (fine_zona < 0) {
            if ((inizio_zona - j + n) % n < p.toller_v_curv)
                inizio_zona = -1;  // too short to be a corner entry
            else
                fine_zona = j;
        } else if ((fine_zona - j + n) % n >= p.toller_v_curv) {
            if (cursore_staccate < massimo_staccate) {
                registra_staccata(inizio_zona, curvatura[inizio_zona]);
                if (forza == 1)
                    for (int i = fine_zona; i != inizio_zona; i = (i + 1) % n)
                        marcatori[i] |= marcatore_zona_frenata;
            }
            if (fine_zona > inizio_zona) {
                // The zone straddled section 0.
                numero_staccate = std::min(numero_staccate, cursore_staccate);
                cursore_staccate = 0;
            }
            inizio_zona = fine_zona = -1;
        }
    }

    // Bands and corridors.
    const segmento_circuito& sj = circuito->segmenti[j];
    const segmento_circuito& sjj = circuito->segmenti[jj];
    const float lato_j = sj.limite_basso + sj.limite_alto - 2.0f * offset[j];
    const float lato_jj = sjj.limite_basso + sjj.limite_alto - 2.0f * offset[jj];
    distanza_incrocio[jj] = (lato_j < 0.0f) != (lato_jj < 0.0f) ? 0.0f : distanza_incrocio[j] + 2.0f;
    const float w = 10.0f * p.vel_spostamento;
    corridoio_min[j] = std::max(corridoio_min[r] - w, lo);
    corridoio_max[j] = std::min(corridoio_max[r] + w, hi);
    banda_min[j] = lo;
    banda_max[j] = hi;
    if (distanza_incrocio[j] < p.dist_rientro) {
        const float usabile = p.riduz_lato_usabile;
        if (offset[j] > offset[jj] - 0.1f) {
            const float v = std::min((1.0f - usabile) * lo + usabile * hi, offset[j] + 1.5f * p.max_dist_oggetto_lato);
            banda_max[j] = std::max(v, offset[j]);
        }
        if (offset[j] < offset[jj] + 0.1f) {
            const float v = std::max(usabile * lo + (1.0f - usabile) * hi, offset[j] - 1.5f * p.max_dist_oggetto_lato);
            banda_min[j] = std::min(v, offset[j]);
        }
    }

    // Where the line is already on the pit lane's side before the pit entry.
    if (inizio_lato_box < 0.0f && sj.distanza_inizio < circuito->distanza_ingresso_box) {
        const float lato = circuito->laterale_ingresso_box;
        if ((lato > 0.0f && offset[j] > sj.linea_corsia) || (lato < 0.0f && offset[j] < sj.linea_corsia))
            inizio_lato_box = sj.distanza_inizio;
    }
}
