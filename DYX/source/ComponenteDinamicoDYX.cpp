// Dynamic component bases: dynamic, rotating, added mass, collapsible element.
#include <cmath>
#include <cstring>

#include "ComponenteDYX.h"
#include "QUV3base.h"
#include "SagomaDYX.h"

// Starts on the shared zero block, so the command pointer can be read before a real block is
// assigned.
componente_dinamico_dy::componente_dinamico_dy(const char* nome)
    : componente_dy(nome), comandi(comandi_zero_dy()), dati_guida_ia(nullptr)
{
}

// The pointer is stored without taking a reference, so the caller must keep the record alive. The
// flag follows it, letting other code test the flag instead of the pointer.
void componente_dinamico_dy::imposta_dati_guida_ia(dati_guida_ia_dy* d)
{
    dati_guida_ia = d;
    if (d)
        flag |= COMPONENTE_GUIDA_IA;
    else
        flag &= ~COMPONENTE_GUIDA_IA;
}

void componente_dinamico_dy::calcola_dinamica(float*, float*) {}

componente_rotante_dy::componente_rotante_dy(const char* nome)
    : componente_dinamico_dy(nome), inerzia(1.0f), velocita_rotazione(0.0f)
{
}

float componente_rotante_dy::rapporto_totale(float) { return 1.0f; }

// ---------------------------------------------------------------------------------------------
// Collapsible element.

namespace {

// Velocity scale of the damage thresholds: km/h to metres per step.
constexpr float KMH_DY = 1.0f / 1800.0f;
// Load at which the friction turns from viscous to sliding; replays depend on the exact value.
constexpr float CARICO_VISCOSO = 0.0001568f;

// Turns a failed read into an exception. With reads chained by &&, the first failure stops the
// rest.
void pretendi(bool letto, const char* messaggio)
{
    if (!letto)
        ERRORE_DY(messaggio);
}

const char* const FINE_SAGOME = "fine file nella lista sagome";

}  // namespace

elemento_collassabile_dy::elemento_collassabile_dy(const char* nome, cinematica_dy* genitore, float x, float y,
                                                   float z)
    : componente_dinamico_dy(nome)
{
    termini_attrito[0] = 0.0f;
    termini_attrito[1] = 0.0f;
    termini_attrito[2] = 0.2f;
    cinematica_dy* c = new cinematica_dy();
    c->matrice_locale[3][0] = x;
    c->matrice_locale[3][1] = y;
    c->matrice_locale[3][2] = z;
    // Set after the origin, because imposta_genitore calls aggiorna and so computes the world
    // matrix from it.
    c->imposta_genitore(genitore);
    imposta_cinematica(c);
    // Gives up the reference from new; the one taken by imposta_cinematica remains, and the
    // component owns the frame.
    rilascia(c);
    azzera_stato_impatto();
}

// A tempo_impatto of 0 means that a stamp is due, so the first aggiorna after a reset also records
// position and velocity. The quaternion returns to the identity and the normal to straight up.
void elemento_collassabile_dy::azzera_stato_impatto()
{
    flag_ultimo_contatto = 0;
    raschiamento = 0.0f;
    picco_avvicinamento = 0.0f;
    tempo_impatto = 0;
    for (int i = 0; i < 3; i++)
        posizione_impatto[i] = velocita_impatto[i] = punto_impatto[i] = normale_impatto[i] = 0.0f;
    normale_impatto[1] = 1.0f;
    affondamento = 0.0f;
    quaternione[0] = 1.0f;
    quaternione[1] = quaternione[2] = quaternione[3] = 0.0f;
}

// Reads a key and a shape count, then the shapes by their first letters: S with a radius, PO with
// vertices and faces, C with six numbers, anything else a single point. A friction section and
// seven parameter lines follow in fixed order. The frame must already exist, since the shapes are
// attached to it.
void elemento_collassabile_dy::carica(file& f)
{
    lettore_dyx l(f);
    int32_t n = 0;
    l.token();
    l.intero(n);
    for (int s = 0; s < n; s++) {
        const char* t = l.token();
        pretendi(t != nullptr, FINE_SAGOME);
        sagoma_dy* sagoma = nullptr;
        if (t[0] == 'S') {
            float r = 0.0f;
            pretendi(l.numero(r), FINE_SAGOME);
            sagoma = crea_sagoma(SAGOMA_SFERA, 0, 0, r);
        } else if (t[0] == 'P' && t[1] == 'O') {
            int32_t nv = 0, nf = 0;
            pretendi(l.intero(nv) && l.intero(nf), FINE_SAGOME);
            sagoma = crea_sagoma(SAGOMA_CONVESSA, nv, nf, 0.0f);
            // The shape is a bare counted pointer, so a short vertex or face list must release it
            // before the exception goes on.
            try {
                for (int i = 0; i < nv; i++) {
                    float v[3];
                    pretendi(l.numero(v[0]) && l.numero(v[1]) && l.numero(v[2]), FINE_SAGOME);
                    sagoma->aggiungi_vertice(v[0], v[1], v[2]);
                }
                for (int i = 0; i < nf; i++) {
                    int32_t v[4];
                    pretendi(l.intero(v[0]) && l.intero(v[1]) && l.intero(v[2]) && l.intero(v[3]), FINE_SAGOME);
                    sagoma->aggiungi_faccia(v[0], v[1], v[2], v[3]);
                }
            } catch (...) {
                rilascia(sagoma);
                throw;
            }
        } else if (t[0] == 'C') {
            // The six numbers are read before the shape is created, so a failed read has nothing
            // to release.
            float a[6];
            for (int i = 0; i < 6; i++)
                pretendi(l.numero(a[i]), FINE_SAGOME);
            sagoma = crea_sagoma(SAGOMA_CUBO, 8, 6, 0.0f);
            sagoma->imposta(a[0], a[1], a[2], a[3], a[4], a[5]);
        } else {
            float x, y, z;
            pretendi(l.numero(x) && l.numero(y) && l.numero(z), FINE_SAGOME);
            // A lone point becomes a spike: its tip is the point and three more vertices lie at
            // height 0.2 around it. For x = 0 and z = 1 these are (0, 0.2, 1.2), (-0.2, 0.2, 1)
            // and (0.2, 0.2, 1). The three faces all meet at the tip, with -1 filling the unused
            // fourth index.
            sagoma = crea_sagoma(SAGOMA_CONVESSA, 4, 3, 0.0f);
            sagoma->aggiungi_vertice(x, y, z);
            sagoma->aggiungi_vertice(x, 0.2f, z + 0.2f);
            sagoma->aggiungi_vertice(x - 0.2f, 0.2f, z);
            sagoma->aggiungi_vertice(x + 0.2f, 0.2f, z);
            sagoma->aggiungi_faccia(0, 1, 2, -1);
            sagoma->aggiungi_faccia(0, 2, 3, -1);
            sagoma->aggiungi_faccia(0, 3, 1, -1);
        }
        sagoma->imposta_cinematica(cinematica);
        aggiungi_sagoma(sagoma);
        // Drops the creating reference, leaving the shape to the list.
        rilascia(sagoma);
    }

    // Friction keeps these constants whatever the file says. The friction section is read only to
    // reach the parameter lines after it.
    attrito.valore = 0.8f;
    termini_attrito[0] = 0.0f;
    termini_attrito[1] = 0.0f;
    termini_attrito[2] = 0.2f;

    const char* t = l.token();
    // A table starting with A is stepped over by its count, so 4 entries skip 12 words, or fewer
    // at the end of the file. Otherwise the next word must start with S.
    if (t && t[0] == 'A') {
        int32_t m = 0;
        l.intero(m);
        // Three terms per entry; the count is the file's, so the product is taken wide.
        for (int64_t i = 0; i < 3 * static_cast<int64_t>(m) && l.token(); i++) {
        }
    } else {
        t = l.token();
        if (!t || t[0] != 'S')
            ERRORE_DY("Modello di attrito sconosciuto!");
    }

    leggi_parametro(l, kbump, "KBUMP", 0.00392f);
    leggi_parametro(l, lbump, "LBUMP", 0.002f);
    leggi_parametro(l, sensibilita, "SENSITIVITY", 0.0000392f);
    leggi_parametro(l, areabump, "AREABUMP", 1.0f);
    leggi_parametro(l, maxdeformaz, "MAXDEFORMAZ", 1.0f);
    leggi_parametro(l, maxveldann, "MAXVELDANN", KMH_DY);
    leggi_parametro(l, maxveldistr, "MAXVELDISTR", KMH_DY);
}

// Covers configuration, not running state, so the sum stays the same while the element is used.
uint32_t elemento_collassabile_dy::calcola_checksum(uint32_t seme)
{
    uint32_t s = somma_checksum(seme, attrito.valore);
    for (float t : termini_attrito)
        s = somma_checksum(s, t);
    const parametro_dy* urto[7] = {&kbump, &lbump, &sensibilita, &areabump, &maxdeformaz, &maxveldann, &maxveldistr};
    for (const parametro_dy* p : urto)
        s = somma_checksum(s, p->valore);
    return s;
}

void elemento_collassabile_dy::scrivi_quaternione_in_cinematica()
{
    if (!cinematica)
        return;
    quaternione_in_matrice(quaternione[0], quaternione[1], quaternione[2], quaternione[3], cinematica->matrice_locale);
    // Carries the rotation into the world matrix and also picks up the parent's latest pose and
    // speed.
    cinematica->aggiorna();
}

void elemento_collassabile_dy::azzera()
{
    componente_dy::azzera();
    azzera_stato_impatto();
    scrivi_quaternione_in_cinematica();
}

void elemento_collassabile_dy::fornisci_parametri_contatto(contatto_dy& c)
{
    float profondita = c.profondita;
    // Depth already sunk into the ground is taken off, unless one of the 0xF000 bits is set.
    if ((c.superficie.flag & 0xF000u) == 0)
        profondita -= affondamento;
    if (profondita < 0.0f)
        profondita = 0.0f;
    if (profondita > 0.2f)
        profondita = 0.2f;
    c.profondita = profondita;
    // Speeds are in metres per step, so this keeps one step's approach within the depth. Depth 0.3
    // with sinkage 0.05 gives 0.25, cut to 0.2, and a speed of 0.5 then becomes 0.2 as well.
    if (c.velocita_avvicinamento > profondita)
        c.velocita_avvicinamento = profondita;
    float carico = profondita * kbump.valore + c.velocita_avvicinamento * lbump.valore;
    // While the surfaces part, the damping term is negative and could make the contact pull; the
    // load stops at zero instead.
    c.carico = carico < 0.0f ? 0.0f : carico;
    // With both bits clear, the default case in calcola_contatto will use this fixed friction.
    if ((c.superficie.flag & 0x300u) == 0)
        c.superficie.attrito = 0.4f;
}

// Needs the load and the limited speed left by fornisci_parametri_contatto. Force and torque are
// added to the outputs, so several contacts can share one pair of accumulators.
void elemento_collassabile_dy::calcola_contatto(contatto_dy& c, float forza_out[3], float coppia_out[3])
{
    float carico = c.carico;
    if (carico < 0.0f)
        return;
    float v = c.velocita_avvicinamento;
    // Damage is tested only on a new peak. The peak fades by 5% a step in aggiorna, so one long
    // contact is not counted again at each step, yet a later blow can be.
    if (v > picco_avvicinamento) {
        picco_avvicinamento = v;
        if (v > maxveldann.valore) {
            // During playback the damage bits come from the recording, so they are not worked out
            // here.
            if (!in_riproduzione() && (flag_simulazione & SIMULAZIONE_DANNI)) {
                flag |= COMPONENTE_DANNEGGIATO;
                if (v > maxveldistr.valore)
                    flag |= COMPONENTE_DISTRUTTO;
            }
            // Asks the next aggiorna to stamp time, position and velocity of this impact.
            tempo_impatto = 0;
            for (int i = 0; i < 3; i++) {
                punto_impatto[i] = c.punto[i];
                normale_impatto[i] = c.normale[i];
            }
        }
    }

    const superficie_dy& s = c.superficie;
    float limite;
    // The two bits choose the friction limit. With peso_area 2, peso_carico 0.5, area 0.1 and load
    // 4, case 0x200 gives 5 and case 0x300 gives 0.2 + 2 = 2.2.
    switch (s.flag & 0x300u) {
    case 0x200u:
        limite = (s.peso_carico + s.peso_area) * 0.5f * carico;
        break;
    case 0x300u:
        limite = s.peso_area * areabump.valore + s.peso_carico * carico;
        break;
    default:
        limite = s.attrito * carico;
        break;
    }
    // Sinks only when both bits are set. With one steady contact per step, this gain of 0.05
    // balances the 0.95 decay in aggiorna: for a pressure term of 0.02, 0.019 + 0.001 is 0.020,
    // which decays to 0.019 again.
    if ((s.flag & 0xC00u) == 0xC00u)
        affondamento += carico * s.affondamento / (0.4f * areabump.valore) * 0.05f;

    float vt[3];
    for (int i = 0; i < 3; i++)
        vt[i] = c.velocita[i] - c.normale[i] * v;
    float scorrimento = lunghezza(vt);

    float t = c.profondita * scorrimento;
    // The first contact of a step replaces the old value, later ones can only raise it. The flag
    // tells them apart, so it is set after this test.
    if (!(flag & COMPONENTE_CONTATTO) || t > raschiamento)
        raschiamento = t;

    // The limit shrinks as the load grows; when the load equals the sensitivity it is halved.
    float f = limite * sensibilita.valore / (carico + sensibilita.valore);
    // Under the limit the force grows in proportion to the slip; above it, dividing by the slip
    // gives a force of size f. The two agree at the switch, and zero slip takes the first form,
    // avoiding a division by zero.
    float fattore =
        (scorrimento > 0.0f && carico * scorrimento / CARICO_VISCOSO > f) ? f / scorrimento : carico / CARICO_VISCOSO;

    float F[3];
    for (int i = 0; i < 3; i++) {
        F[i] = c.normale[i] * carico + vt[i] * fattore;
        // From here on the contact's velocity field holds the force, so a caller must not read it
        // as a speed.
        c.velocita[i] = F[i];
        forza_out[i] += F[i];
    }
    float momento[3];
    prodotto_vettoriale(c.punto, F, momento);
    for (int i = 0; i < 3; i++)
        coppia_out[i] += momento[i];

    flag |= COMPONENTE_CONTATTO;
    flag_ultimo_contatto = s.flag;
}

void elemento_collassabile_dy::aggiorna(int tempo)
{
    if (flag & COMPONENTE_CONTATTO) {
        raschiamento *= 0.95f;
        flag &= ~COMPONENTE_CONTATTO;
    } else {
        raschiamento = 0.0f;
    }
    picco_avvicinamento *= 0.95f;
    affondamento *= 0.95f;
    // Uses the frame before it is refreshed below, that is, the pose in which the contact was
    // worked out.
    if (tempo_impatto == 0 && cinematica) {
        tempo_impatto = tempo;
        for (int i = 0; i < 3; i++) {
            posizione_impatto[i] = cinematica->matrice_mondo[3][i];
            velocita_impatto[i] = cinematica->vel_lineare_ass[i];
        }
    }
    scrivi_quaternione_in_cinematica();
    componente_dy::aggiorna(tempo);
}

void elemento_collassabile_dy::registra_stato(registratore& r, uint32_t& parola, int32_t& bit)
{
    // The field is two bits wide, and leggi_stato_registrato must read the same width or the
    // fields after it would shift.
    r.scrivi_bit(parola, bit, flag & COMPONENTE_DISTRUTTO, 2);
}

void elemento_collassabile_dy::inizia_riproduzione(registratore& r)
{
    componente_dy::inizia_riproduzione(r);
    quaternione[0] = 1.0f;
    quaternione[1] = quaternione[2] = quaternione[3] = 0.0f;
}

void elemento_collassabile_dy::leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int, int)
{
    uint32_t danni = r.leggi_bit(parola, bit, 2);
    flag = (flag & ~COMPONENTE_DISTRUTTO) | danni;
}
