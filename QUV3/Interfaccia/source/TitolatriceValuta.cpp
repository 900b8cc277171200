// The race display's evaluation: page switching, the page tests, each element's driver, condition and
// content, and the time texts. No GL here; the drawing takes what this gives.
#include "Titolatrice.h"

#include "Classifica.h"
#include "CircuitoModello.h"
#include "Conseguimenti.h"
#include "GLcontext.h"
#include "InputDevice.h"
#include "KQ_Log.h"
#include "MondoQUVmodello.h"
#include "Pilota.h"
#include "VeicoloModello.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Status bits of the flag conditions, in priority order, with their condition codes.
struct bit_bandiera {
    // A mask: one matching bit in the driver's status is enough, as with 0x3000.
    uint32_t bit;
    int32_t codice;
};
constexpr bit_bandiera bandiere[] = {
    {0x3000u, 42}, {0x80000u, 33}, {0x100000u, 34}, {0x200u, 41}, {0x20000u, 31}, {0x40000u, 32}, {0x10000u, 30},
};

// 1 km/h is 0.27778 m/s, so this value corresponds to 500 steps a second; 9.8 / 500^2 = 3.92e-5 in
// passo_g agrees. Dividing a per-step quantity by its constant gives the unit shown on screen.
constexpr float passo_kmh = 0.00055555557f;   // m/step per km/h
constexpr float passo_mph = 0.0008938889f;
constexpr float passo_rpm = 0.00020933335f;   // rad/step per rpm
constexpr float passo_g = 3.92e-5f;           // m/step^2 per g

// The attribute lets the compiler check the arguments against the format. The text goes to the
// shared buffer_testo, cut to its size, and replaces whatever was there.
void scrivi(const char* formato, ...) __attribute__((format(printf, 1, 2)));
void scrivi(const char* formato, ...)
{
    va_list a;
    va_start(a, formato);
    std::vsnprintf(buffer_testo, dimensione_buffer_testo, formato, a);
    va_end(a);
}

// Appends to the time text under construction.
struct testo_tempo {
    char* p = buffer_testo;
    // One byte is held back, so p can reach this position and the closing zero still fits.
    // Characters beyond it are dropped silently.
    char* fine = buffer_testo + dimensione_buffer_testo - 1;
    void c(char x)
    {
        if (p < fine)
            *p++ = x;
    }
    void numero(int64_t v, bool due)
    {
        char t[24];
        std::snprintf(t, sizeof t, due ? "%02lld" : "%lld", static_cast<long long>(v));
        for (const char* q = t; *q; ++q)
            c(*q);
    }
};

bool in_elenco(int32_t numero, int32_t i) { return i >= 0 && i < numero; }

int sessione_tipo(const classifica* c) { return c ? static_cast<int>(c->tipo_sessione & 3u) : 0; }

// Time into the lap and the sector of the subject.
int settore(const pilota* s, const quadro_titolatrice& q)
{
    // The low 16 bits of the track code are the segment. With sector ends 40 and 90, segment 39 is
    // in sector 0, 40 in sector 1 and 90 in sector 2. The driver must have a vehicle model.
    const int32_t segmento = s->modello->tracciamento.codice_pista & 0xFFFF;
    if (segmento < q.fine_settore1)
        return 0;
    if (segmento >= q.fine_settore2)
        return 2;
    return 1;
}

// The decision near a timing point: 'N' no comparison, 'X' line, 'R' first, 'V' second, 'T' PROXINT alone.
char esito_vicino(const record_gara& s, const record_gara* c, int settore_s, int64_t dt)
{
    if (!c)
        return 'N';
    const bool l = dt <= 7999;
    // The a tests hold until 4 s after the subject's own last time at a point; the b tests start 4
    // s before the rival's best there. With a best lap of 90000, b0 becomes true at dt 86001.
    const bool a0 = dt - s.ultimo_giro <= 3999, a1 = dt - s.ultimo_intertempo1 <= 3999,
               a2 = dt - s.ultimo_intertempo2 <= 3999;
    const bool b0 = c->miglior_giro - dt <= 3999, b1 = c->miglior_intertempo1 - dt <= 3999,
               b2 = c->miglior_intertempo2 - dt <= 3999;
    // The fallbacks are layered: z is the line or nothing, w puts the second split ahead of it,
    // and passo_q also asks that the subject's own second split is not more than 4 s old.
    const char z = a0 && b0 ? 'X' : 'T';
    const char w = b2 ? 'V' : z;
    const char passo_q = !a2 ? z : (settore_s == 2 ? 'V' : w);
    // The first 8 s of a lap belong to the line just crossed, whatever the other tests say.
    if (l)
        return 'X';
    // In sector 1 the first split has been passed, so a recent own time is enough: dt 31000 after
    // a split of 30000 gives 'R'. The other sectors also ask that the rival's best is near or
    // past.
    if (settore_s == 1)
        return a1 ? 'R' : passo_q;
    if (settore_s == 2)
        return a1 && b1 ? 'R' : passo_q;
    if (a1)
        return b1 ? 'R' : passo_q;
    return a2 ? w : z;
}

// Whether the element shows; k gets its timing point.
bool condizione_vera(const elemento_titolatrice& e, const pilota* s, const pilota* c, const quadro_titolatrice& q,
                     int32_t& k)
{
    const int32_t cond = e.condizione;
    // k is 0 for the line, 1 and 2 for the two splits. It is set even where a condition needs
    // none, because the content reads it afterwards.
    k = 0;
    // The light conditions come before the test on the subject, so they work with no driver
    // followed.
    if (cond >= 50 && cond <= 52) {
        const uint32_t w = q.semaforo;
        if ((w & 0xFFu) == 0)
            return false;
        if (w & 0x8u)
            return cond == 52;
        // Bits 4 to 6 are compared with f1 in units of 16: f1 3 and a word of 0x40 give 64 > 48,
        // so condition 51 shows and 50 does not. The product is 64-bit so that a large f1 cannot
        // overflow.
        const bool rossa = static_cast<int64_t>(w & 0x70u) > 16LL * e.f1;
        return cond == (rossa ? 51 : 50);
    }
    if (cond == 70) {
        if (!q.traguardi || q.traguardi->ultimo < 0)
            return false;
        // Shows for the 4 s after the last achievement, starting one tick after its time.
        const int64_t t0 = q.traguardi->tempo_ultimo;
        return t0 < q.tempo && q.tempo <= t0 + 3999;
    }
    // Without a subject only the unconditional code 0 passes; everything below reads the driver's
    // record.
    if (!s)
        return cond == 0;
    const record_gara& r = s->gara;
    const int sett = settore(s, q);
    // Time since the subject last crossed the line, widened to 64 bits so the subtraction cannot
    // overflow.
    const int64_t dt = static_cast<int64_t>(q.tempo) - r.fine_ultimo_giro;
    switch (cond) {
    case 1: case 2: case 3:
        k = sett;
        return sett == cond - 1;
    case 12:
        k = sett;
        return r.posizione >= 1;
    case 13:
        k = sett;
        return c && c != s;
    case 30: case 31: case 32: case 33: case 34: case 41: case 42:
        // The first match in the table decides, and a lower one is hidden: status 0x80200
        // satisfies 33 and not 41.
        for (const bit_bandiera& b : bandiere)
            if (r.stato & b.bit)
                return b.codice == cond;
        return false;
    case 40:
        return (s->flag & flag_pilota::in_box) != 0;
    case 60: case 61: case 62:
        // Codes 60, 61 and 62 stand for positions 1, 2 and 3, in sessions of type 2 and with one
        // of the two status bits set.
        return (r.stato & 0x180000u) && sessione_tipo(q.piloti) == 2 && r.posizione == cond - 59;
    case 8: case 9: case 10: case 11:
        // Code 8 is true throughout, while 11, 9 and 10 open for 8 s after the line and up to 4 s
        // after the first or second split. Outside these windows k stays 0, which the time
        // contents use to run the clock.
        if (dt <= 7999)
            return cond == 8 || cond == 11;
        if (sett == 1 && dt - r.ultimo_intertempo1 <= 3999) {
            k = 1;
            return cond == 8 || cond == 9;
        }
        if (sett == 2 && dt - r.ultimo_intertempo2 <= 3999) {
            k = 2;
            return cond == 8 || cond == 10;
        }
        return cond == 8;
    case 4: case 5: case 6: case 7:
        // The same scheme as 8 to 11, but the moment also depends on the rival's best times. With
        // no rival all four codes pass, with the current sector as timing point.
        switch (esito_vicino(r, c ? &c->gara : nullptr, sett, dt)) {
        case 'N': k = sett; return true;
        case 'X': return cond == 4 || cond == 7;
        case 'R': k = 1; return cond == 4 || cond == 5;
        case 'V': k = 2; return cond == 4 || cond == 6;
        default: return cond == 4;
        }
    default:
        k = sett;
        return true;
    }
}

float indicatore(float p1, float p2, float p3, float p4, float x)
{
    // A clamped straight line. With p1 0, p2 270, p3 1000 and p4 0.03, x 6000 gives 150, and 20000
    // gives 570, cut to 270. p1 must not exceed p2, or every input gives p2.
    float g = p1 + (x - p3) * p4;
    if (g < p1)
        g = p1;
    if (g > p2)
        g = p2;
    return g;
}

int32_t tempo_k(const record_gara& r, int k)
{
    // Any k other than 1 and 2 means the full lap.
    return k == 1 ? r.ultimo_intertempo1 : k == 2 ? r.ultimo_intertempo2 : r.ultimo_giro;
}
int32_t migliore_k(const record_gara& r, int k)
{
    return k == 1 ? r.miglior_intertempo1 : k == 2 ? r.miglior_intertempo2 : r.miglior_giro;
}

// The gap at the last crossing (DULTIMOCRONO); a and b the two crossing times.
bool distacco(const pilota* s, const pilota* c, int64_t a, int64_t b, const elemento_titolatrice& e)
{
    // The subject has not yet reached the point on this pass if its crossing is older than the
    // rival's, so there is no gap to show. A rival with more completed laps is answered in laps
    // before any time is formed.
    if (a - b < 0) {
        scrivi("--.---");
        return true;
    }
    if (c->gara.giri_completati > s->gara.giri_completati) {
        scrivi("%d LAPS(S)", c->gara.giri_completati - s->gara.giri_completati);
        return true;
    }
    formatta_tempo_hud(static_cast<int32_t>(a), static_cast<int32_t>(b), 1, e.f1, e.f2, e.f3, e.f4);
    return true;
}

float velocita_avanti(const veicolo_dy* v)
{
    // The absolute value makes the sign of the axis irrelevant: speed reads positive in reverse
    // too.
    return v->cinematica ? std::fabs(v->cinematica->vel_lineare_ass[2]) : 0.0f;
}

}  // namespace

// h, m and s are the wrap values of their fields, and 0 leaves a field out; f sets the decimals.
// Mode 0 prints the absolute difference, with dashes for equal values; mode 1 a signed gap; any
// other value prints like 0 but shows zero as a time. The result lives in buffer_testo until the
// next text.
const char* formatta_tempo_hud(int32_t v, int32_t r, int32_t modo, int32_t h, int32_t m, int32_t s, int32_t f)
{
    testo_tempo o;
    int64_t t;
    // First field: 0 hours, 1 minutes, 2 seconds.
    int primo;
    if (modo == 0 && v == r) {
        scrivi("--.---");
        return buffer_testo;
    }
    if (modo == 1) {
        // A zero on either side counts as a time not set, so no gap is formed from it.
        if (v == 0 || r == 0) {
            scrivi("--.---");
            return buffer_testo;
        }
        t = static_cast<int64_t>(v) - r;
        if (t >= 0) {
            o.c('+');
        } else {
            o.c('-');
            t = -t;
        }
        // A gap drops leading fields it does not fill: under a minute it starts at the seconds,
        // even when m is given. The other modes start at the largest field asked for.
        primo = t >= 3600000 && h != 0 ? 0 : t >= 60000 && m != 0 ? 1 : 2;
    } else {
        t = std::llabs(static_cast<int64_t>(v) - r);
        primo = h != 0 ? 0 : m != 0 ? 1 : 2;
    }
    // 0 the seconds field (first), 1 after the minutes, 2 after the seconds, 3 the fraction without '.'.
    int passo;
    // With 24, 60, 60, 1000 in mode 0, 3725000 gives 1, leaves 125000, then 02, leaves 5000, then
    // 05 and 000: "1:02:05.000".
    if (primo == 0) {
        o.numero((t / 3600000) % h, false);
        t %= 3600000;
        if (m == 0) {
            passo = 0;
        } else {
            o.c(':');
            if (modo == 1 && t / 60000 == 0) {
                passo = 0;
            } else {
                o.numero((t / 60000) % m, true);
                t %= 60000;
                passo = 1;
            }
        }
    } else if (primo == 1) {
        // The leading field is not padded: 83456 with h 0 and m 60 gives 1, leaves 23456, and ends
        // as "1:23.456".
        o.numero((t / 60000) % m, false);
        t %= 60000;
        passo = 1;
    } else {
        passo = 0;
    }
    // Seconds are padded to two digits when minutes stand before them, and unpadded when they
    // lead.
    if (passo == 1) {
        if (s == 0) {
            passo = 3;
        } else {
            o.c(':');
            o.numero((t / 1000) % s, true);
            passo = 2;
        }
    } else if (passo == 0) {
        if (s == 0) {
            passo = 3;
        } else {
            o.numero((t / 1000) % s, false);
            passo = 2;
        }
    }
    if (passo == 2) {
        if (f == 0) {
            *o.p = '\0';
            return buffer_testo;
        }
        o.c('.');
    }
    // Decimals are cut, not rounded. f 10, 100 and 1000 give one, two and three digits, so 456 ms
    // with f 100 prints "45".
    const int64_t ms = t % 1000;
    if (f > 9)
        o.c(static_cast<char>('0' + (ms / 100) % 10));
    if (f > 99)
        o.c(static_cast<char>('0' + (ms / 10) % 10));
    if (f > 999)
        o.c(static_cast<char>('0' + ms % 10));
    *o.p = '\0';
    return buffer_testo;
}

const pilota* pilota_per_confronto(const pilota* seguito, const classifica* piloti, int32_t valore)
{
    // 0 is the followed driver, a positive number a place in the ranking counted from 1, and any
    // negative number the driver just ahead. With A, B, C in order, following C gives B, and
    // following A gives A itself.
    if (valore == 0)
        return seguito;
    if (!piloti)
        return nullptr;
    if (valore > 0) {
        int32_t i = 1;
        // The list is a ring with the ranking object as its end marker, so a walk stops on meeting
        // piloti, not on null. Every node in it is taken to be a driver.
        for (const nodo* n = piloti->primo(); n != piloti; n = n->successivo, ++i)
            if (i == valore)
                return static_cast<const pilota*>(n);
        return nullptr;
    }
    if (!seguito)
        return nullptr;
    const pilota* davanti = nullptr;
    for (const nodo* n = piloti->primo(); n != piloti; n = n->successivo) {
        if (n == seguito)
            return davanti ? davanti : seguito;
        davanti = static_cast<const pilota*>(n);
    }
    return nullptr;
}

void titolatrice::azzera_pagine()
{
    maschera_pagine = 0;
    bit_hud = 0;
    ultimo_tasto = 0;
}

void titolatrice::aggiorna_pagine() { aggiorna_pagine(dispositivo_input.ultimo_tasto()); }

void titolatrice::aggiorna_pagine(codice_tasto k)
{
    const codice_tasto* tasti = opzioni_correnti.tasti;
    // A held key acts once: the same code on the next call is turned into 0. A different code, 0
    // included, is remembered and arms the key again.
    if (k == ultimo_tasto)
        k = 0;
    else
        ultimo_tasto = k;
    uint32_t m = maschera_pagine;
    if (k == tasti[16]) {
        // The page keys replace the whole mask instead of adding to it. Starting from 64, the
        // first press of tasti[16] ends at 65 and the second at 66, since bit 64 is put back
        // below.
        m = (m & 1u) ? 2u : 1u;
        if (k == tasti[17])
            m = 4u;
    } else if (k == tasti[17]) {
        m = (m & 4u) ? 8u : 4u;
    }
    if (k == tasti[18])
        m = 16u;
    if (k == 116 && (opzioni_correnti.extrahackflag & 1))
        m = 32u;
    // Bit 128 is removed here because bit_hud decides it afresh below; otherwise switching the HUD
    // off would leave the old bit in the mask.
    const uint32_t base = k == tasti[19] ? 0u : (m & ~128u);
    if (k == tasti[20])
        bit_hud = bit_hud ? 0u : 128u;
    if (k == tasti[12] || k == tasti[13] || k == tasti[15])
        bit_hud = 0u;
    if (k == tasti[14]) {
        bit_hud = 128u;
        m = 128u | base | 64u;
    } else {
        m = bit_hud | base | 64u;
    }
    maschera_pagine = m;
}

bool titolatrice::pagina_visibile(int p, uint32_t maschera, uint32_t tipo_sessione) const
{
    // The low byte lists the mask bits that show the page, the next byte those that hide it, and
    // bits 16 to 19 the session types allowed. For 0x50241, mask 65 shows it in types 0 and 2,
    // while mask 66 hides it: 0x40 matches, but 0x02 forbids.
    const uint32_t w = pagine[p];
    return (maschera & w & 0xFFu) != 0 && (maschera & (w >> 8) & 0xFFu) == 0 &&
           (w & (1u << (16 + (tipo_sessione & 3u)))) != 0;
}

void titolatrice::riempi_quadro(quadro_titolatrice& q, int32_t tempo, const classifica* piloti,
                                const mondoQUV_modello* mondo, const conseguimenti* traguardi,
                                uint32_t override_pagine) const
{
    q = quadro_titolatrice();
    q.tempo = tempo;
    q.piloti = piloti;
    q.traguardi = traguardi;
    // An override replaces the page mask for this evaluation and leaves maschera_pagine untouched.
    q.maschera = override_pagine > 0 ? override_pagine : maschera_pagine;
    q.adesso_ms = contesto_gl.tempo_ms();
    if (mondo) {
        q.indice_seguito = mondo->indice_seguito;
        if (const circuito_modello* c = mondo->circuito) {
            q.fine_settore1 = c->settore1;
            q.fine_settore2 = c->settore2;
            q.semaforo = c->stato & stato_circuito_luci;
        }
    }
    if (piloti)
        for (const nodo* n = piloti->primo(); n != piloti; n = n->successivo)
            if (static_cast<const pilota*>(n)->numero == q.indice_seguito) {
                q.seguito = static_cast<const pilota*>(n);
                break;
            }
}

void titolatrice::valuta(const quadro_titolatrice& q, destinazione_titolatrice& d)
{
    const uint32_t tipo = q.piloti ? q.piloti->tipo_sessione : 0u;
    for (int i = 0; i < numero_elementi; ++i) {
        // The page is tested at its first element. A hidden page is skipped by moving to its last
        // element, and the loop's own increment then reaches the next page.
        if (i % elementi_pagina == 0 && !pagina_visibile(i / elementi_pagina, q.maschera, tipo)) {
            i += elementi_pagina - 1;
            continue;
        }
        // Not const: the evaluation stores needle angles, fills and smoothed values back in the
        // element.
        elemento_titolatrice& e = elementi[i];
        if (e.contenuto == 0)
            continue;
        // Flags 0x10 and 0x20 blink in opposite halves of a 1024 ms cycle, and 0x30 at twice the
        // rate. At 600 ms bit 0x200 is set, so 0x10 shows, 0x20 does not, and 0x30 is hidden
        // because bit 0x100 is clear.
        if ((e.flag == 0x10u && !(q.tempo & 0x200)) || (e.flag == 0x20u && (q.tempo & 0x200)) ||
            (e.flag == 0x30u && !(q.tempo & 0x100)))
            continue;
        const resa_elemento r = valuta_elemento(e, q);
        if (r.tipo != resa_nulla)
            d.elemento(e, r);
    }
}

resa_elemento titolatrice::valuta_elemento(elemento_titolatrice& e, const quadro_titolatrice& q)
{
    // The result starts as nothing to draw, so a plain return hides the element. A text is a
    // pointer to the shared buffer: it must be drawn before the next element is evaluated, as
    // valuta does.
    resa_elemento r{resa_nulla, buffer_testo, nullptr, nullptr, false, 0};
    const pilota* s = pilota_per_confronto(q.seguito, q.piloti, e.soggetto);
    const pilota* c = pilota_per_confronto(q.seguito, q.piloti, e.confronto);
    r.soggetto = s;
    r.confronto = c;
    r.attivo = s && s == q.seguito;
    if (!condizione_vera(e, s, c, q, r.k))
        return r;
    const int k = r.k;
    const int32_t codice = e.contenuto;
    auto t = [&](int32_t v, int32_t rif, int32_t modo) {
        formatta_tempo_hud(v, rif, modo, e.f1, e.f2, e.f3, e.f4);
        r.tipo = resa_testo;
    };
    auto testo = [&](const char* formato, auto... valori) {
        std::snprintf(buffer_testo, dimensione_buffer_testo, formato, valori...);
        r.tipo = resa_testo;
    };
    auto icona = [&]() { r.tipo = resa_icona; };
    const uint32_t tipo_sess = q.piloti ? q.piloti->tipo_sessione : 0u;
    if (codice == 1) {
        r.tipo = resa_rettangolo;
        return r;
    }
    if (codice == 2) {
        testo("%s", e.testo);
        return r;
    }
    if (codice == 30 || codice == 31) {
        const int32_t v = codice == 30 ? static_cast<int32_t>((tipo_sess >> 4) & 0xFu) : (q.piloti ? q.piloti->giri : 0);
        // Condition 14 has no case of its own and passes as the default; here it means that a zero
        // is left blank.
        if (!(v == 0 && e.condizione == 14))
            testo("%d", v);
        return r;
    }
    if (codice == 33) {
        const int64_t resto = q.piloti ? static_cast<int64_t>(q.piloti->durata) - q.tempo : 0;
        // Time left is held at zero after the end, and mode -1 prints that zero as a time where
        // mode 0 would give dashes.
        t(resto > 0 ? static_cast<int32_t>(resto) : 0, 0, -1);
        return r;
    }
    if (codice == 39) {
        if (q.traguardi && q.traguardi->ultimo >= 0)
            testo("%s", q.traguardi->nome(q.traguardi->ultimo));
        return r;
    }
    if (codice == 45) {
        if (s)
            testo("%1.0f %1.0f %1.0f %1.3f", static_cast<double>(s->diagnostica[0]), static_cast<double>(s->diagnostica[1]),
                  static_cast<double>(s->diagnostica[2]), static_cast<double>(s->diagnostica[3]));
        else
            testo("%s", "");
        return r;
    }
    if (codice == 46) {
        testo("%f", static_cast<double>(ultima_forza));
        return r;
    }
    if (codice == 47 || codice == 48) {
        testo("%f", 0.0);
        return r;
    }
    if (codice == 49) {
        const int32_t adesso = q.adesso_ms;
        // The clock was sampled once for the frame, so a second element with this code finds a
        // difference of 0 and neither divides by it nor smooths twice. From 60, a frame of 20 ms
        // gives 0.125 * 50 + 0.875 * 60 = 58.75.
        if (adesso - ultimo_campione_fps > 0) {
            fps_lisci = 0.125f * 1000.0f / static_cast<float>(adesso - ultimo_campione_fps) + 0.875f * fps_lisci;
            ultimo_campione_fps = adesso;
        }
        testo("%3.1f", static_cast<double>(fps_lisci));
        return r;
    }
    if (codice == 250) {
        icona();
        return r;
    }
    // Contents of a comparison alone.
    if (codice >= 21 && codice <= 23) {
        if (!c)
            return r;
        if (codice == 21)
            c->gara.posizione == 0 ? testo("%s", "-") : testo("%d", c->gara.posizione);
        else if (codice == 22)
            testo("%s", c->nome);
        else
            t(migliore_k(c->gara, k), 0, 0);
        return r;
    }
    if (!s)
        return r;
    const record_gara& g = s->gara;
    veicolo_modello* v = s->modello;
    const int64_t dt = static_cast<int64_t>(q.tempo) - g.fine_ultimo_giro;
    const bool classificati = c && g.posizione >= 1 && c->gara.posizione >= 1;
    switch (codice) {
    case 3: testo("%s", s->nome); break;
    case 4: testo("%s", v->nome_esposto); break;
    case 5: g.posizione == 0 ? testo("%s", "-") : testo("%d", g.posizione); break;
    case 7: testo("%d", g.giri_completati); break;
    case 8: t(g.miglior_giro, 0, 0); break;
    case 9: t(g.ultimo_giro, 0, 0); break;
    case 10:
        // The clock runs once the 8 s after the line are over. Before that, or at a split, the
        // stored time stays on show: at dt 5000 the last lap, at 12000 the running time.
        if (k == 0 && dt >= 8000)
            t(static_cast<int32_t>(dt), 0, 0);
        else
            t(tempo_k(g, k), 0, 0);
        break;
    case 11:
        if (k == 0 && dt >= 8000)
            t(static_cast<int32_t>(dt), 0, 0);
        else if (classificati)
            t(tempo_k(g, k), migliore_k(c->gara, k), 1);
        else
            t(tempo_k(g, k), 0, 0);
        break;
    case 12: t(migliore_k(g, k), 0, 0); break;
    case 13:
        // A driver compared with himself gets no gap on a lap that is his own best, since the
        // difference would be against that same lap.
        if (classificati && !(s == c && k == 0 && static_cast<int64_t>(g.ultimo_giro) - c->gara.miglior_giro <= 0))
            t(tempo_k(g, k), migliore_k(c->gara, k), 1);
        break;
    case 14: t(g.miglior_intertempo1, 0, 0); break;
    case 15: t(g.miglior_intertempo2, 0, 0); break;
    case 16: if (c) t(g.miglior_intertempo1, c->gara.miglior_intertempo1, 1); break;
    case 17: if (c) t(g.miglior_intertempo2, c->gara.miglior_intertempo2, 1); break;
    case 18: if (c) t(g.miglior_giro, c->gara.miglior_giro, 1); break;
    case 19:
    case 20:
        if (c && c != s) {
            int64_t a = g.fine_ultimo_giro, b = c->gara.fine_ultimo_giro;
            // A split is stored from the start of its lap, so adding it to the line crossing gives
            // the moment of passage: 100000 + 30500 against 99000 + 30200 is a gap of 1300.
            if (codice == 20 && k != 0) {
                a += tempo_k(g, k);
                b += tempo_k(c->gara, k);
            }
            distacco(s, c, a, b, e);
            r.tipo = resa_testo;
        }
        break;
    case 41: testo("%3.0f", static_cast<double>(velocita_avanti(v) / passo_kmh)); break;
    case 42:
        if (v->cambi.numero > 0)
            testo("%c", v->cambio(0)->lettera_marcia());
        break;
    case 43: testo("%3.0f", v->serbatoi.numero > 0 ? static_cast<double>(v->serbatoio(0)->carburante()) : 0.0); break;
    case 44: testo("%3.0f", static_cast<double>(velocita_avanti(v) / passo_mph)); break;
    case 50: testo("FFEEDBACK: %1.2f", static_cast<double>(s->coppia_volante)); break;
    case 58:
        if (v->cinematica) {
            const float (&m)[4][4] = v->cinematica->matrice_mondo;
            // The matrix terms are taken as small angles in radians and turned into degrees by
            // 57.3. p3 and p4 hold the smoothed values from frame to frame, so here they are state
            // and not settings.
            const float beccheggio = -m[2][1], rollio = m[0][1];   // forward is the body's -z
            e.p4 = 0.125f * 57.3f * rollio + 0.875f * e.p4;
            e.p3 = 0.125f * 57.3f * beccheggio + 0.875f * e.p3;
            testo("PITCH:%1.1f[ ROLL:%1.1f[", static_cast<double>(e.p3), static_cast<double>(e.p4));
        }
        break;
    case 59:
        e.p4 = 0.125f * -v->accelerazione_lineare[2] / passo_g + 0.875f * e.p4;
        e.p3 = 0.125f * v->accelerazione_lineare[0] / passo_g + 0.875f * e.p3;
        testo("GX:%1.2f GZ:%1.2f", static_cast<double>(e.p3), static_cast<double>(e.p4));
        break;
    case 251: case 253:
        if (v->motori.numero > 0) {
            // The same reading either turns the icon or crops it along u. The drawing picks up
            // whichever field of the element was written.
            const float g1 = indicatore(e.p1, e.p2, e.p3, e.p4, v->motore(0)->velocita_rotazione / passo_rpm);
            (codice == 251 ? e.rotazione : e.riempimento_u) = g1;
            icona();
        }
        break;
    case 252: case 254: {
        const float g1 = indicatore(e.p1, e.p2, e.p3, e.p4, velocita_avanti(v) / passo_kmh);
        (codice == 252 ? e.rotazione : e.riempimento_u) = g1;
        icona();
        break;
    }
    case 255: case 256:
        e.riempimento_u = indicatore(e.p1, e.p2, e.p3, e.p4, v->comandi.canale[codice == 255 ? 1 : 2].valore);
        icona();
        break;
    case 257:
        if (v->kers.numero > 0 && v->unita_kers(0)->erogazione != 0)
            icona();
        break;
    case 258:
        if (v->comandi.canale[70].valore > 0.1f)
            icona();
        break;
    case 259: case 260: case 261:
        if (v->kers.numero > 0) {
            const float g1 = indicatore(e.p1, e.p2, e.p3, e.p4, v->unita_kers(0)->carica);
            (codice == 259 ? e.rotazione : codice == 260 ? e.riempimento_u : e.riempimento_v) = g1;
            icona();
        }
        break;
    case 264:
        if (v->controlli_abs.numero > 0 && v->abs(0)->indicatore != 0)
            icona();
        break;
    case 265:
        if (v->controlli_asr.numero > 0 && v->asr(0)->indicatore != 0)
            icona();
        break;
    default:
        if (codice >= 60 && codice < 180) {
            // Twenty codes per family, one for each wheel: 103 gives 43, so family 2 and wheel 3,
            // its load.
            const int famiglia = (codice - 60) / 20, i = (codice - 60) % 20;
            if (!in_elenco(v->ruote.numero, i))
                break;
            ruota_dy* w = v->ruota(i);
            switch (famiglia) {
            case 0: {
                if (!w->cinematica)
                    break;
                const float* p = w->cinematica->matrice_locale[3];
                // Row 3 of the local matrix is the wheel's position. H is the travel left where
                // the wheel has a suspension, and otherwise the radius less the wheel's height.
                if (in_elenco(v->sospensioni.numero, i)) {
                    const sospensione_dy* z = v->sospensione(i);
                    const float corsa = z->cinematica_sosp.corsa;
                    testo("%1.3f %1.3f %1.3f (H:%1.3f C:%1.3f)", static_cast<double>(p[0]), static_cast<double>(p[1]),
                          static_cast<double>(p[2]), static_cast<double>(z->unita.corsa.massimo - corsa),
                          static_cast<double>(corsa));
                } else {
                    testo("%1.3f %1.3f %1.3f (H:%1.3f)", static_cast<double>(p[0]), static_cast<double>(p[1]),
                          static_cast<double>(p[2]), static_cast<double>(w->raggio.valore - p[1]));
                }
                break;
            }
            case 1:
                testo("CONV:%1.2f CAMP:%1.2f", static_cast<double>(w->convergenza / 0.0175f),
                      static_cast<double>(w->campanatura / 0.0175f));
                break;
            case 2:
                // Much slower smoothing than above, about 1/64 of each new reading, kept in p4.
                e.p4 = 0.0156f * w->carico_normale / passo_g + 0.984375f * e.p4;
                testo("PESO: %1.1f", static_cast<double>(e.p4));
                break;
            case 3:
                testo("%1.0f[ %1.0f[ %1.0f[", static_cast<double>(w->temperatura(0)),
                      static_cast<double>(w->temperatura(1)), static_cast<double>(w->temperatura(2)));
                break;
            case 4:
                testo("%1.0f[ %1.0f[ %1.0f[ %1.2fBAR", static_cast<double>(w->temperatura(3)),
                      static_cast<double>(w->temperatura(4)), static_cast<double>(w->temperatura(5)),
                      static_cast<double>(w->pressione() / 0.4f));
                break;
            default:
                testo("U:%1.1f%% D:%1.1f%%", static_cast<double>(w->usura() * 100.0f),
                      static_cast<double>(w->degrado() * 100.0f));
                break;
            }
        }
        break;
    }
    return r;
}
