/*
 * Moves the world's bodies in fixed steps, live or in replay. avanza either steps the live clock
 * and records a keyframe once per period, or plays the recorded keyframes and steps the replay
 * clock; both ways end in passo. There a body is in one of three lists, awake, resting or
 * suspended, which decides how it is treated. Awake and resting bodies are also linked in a ring
 * in track order, each holding in distacco the gap to the one ahead, and the gaps add up to one
 * lap. Code that changes the ring must keep that sum.
 */
#include "MondoQUVmodello.h"

#include <cmath>

#include "CircuitoModello.h"
#include "KQ_Liste.h"
#include "OstacoloModello.h"
#include "PassoDYX.h"
#include "RegistratoreMemoria.h"
#include "VeicoloModello.h"

namespace {

// A wake stronger than 1 km/h (in m/step, |x| + |y| + |z|) puts the body in slipstream.
constexpr float soglia_scia = 1.0f / 1800.0f;
// A body found this far (|dx| + |dz|, m) from its last track update was placed elsewhere.
constexpr float soglia_spostamento = 1.0f;

// Compares x and z alone, so a change of height does not count. Shifts of 0.6 and 0.5 m add up to
// 1.1 and mean moved. passo records the position again after integrating, so ordinary travel does
// not trigger this.
bool spostato(const corpo_rigido_dy* c)
{
    const float* p = c->cinematica->matrice_mondo[3];
    const float* u = c->tracciamento.posizione_ultimo_aggiornamento;
    return std::fabs(p[0] - u[0]) + std::fabs(p[2] - u[1]) >= soglia_spostamento;
}

// Brings a difference of track distances to within half a lap by adding or taking one lap: with a
// lap of 5000, -4990 becomes 10.
float avvolgi(float d, float giro)
{
    if (d < -0.5f * giro)
        d += giro;
    if (d > 0.5f * giro)
        d -= giro;
    return d;
}

// The wake a body leaves in the segment it has just left, and the strongest wake it is in.
class scia_mondo : public aria_corpi_dy {
public:
    explicit scia_mondo(circuito_modello* c) : circuito_(c) {}

    // Reached from passo_corpi_dy. The codes differ only when the last track update changed
    // segment, so the wake is left once, in the segment just left. The strongest wake in the
    // present segment then becomes the wind in aria.
    void prepara(corpo_rigido_dy* q, int t, ambiente_dy& aria) override
    {
        tracciamento_pista_dy& tq = q->tracciamento;
        if (tq.codice_pista != tq.codice_precedente) {
            float scia[3];
            const float peso = q->calcola_scia(aria, scia);
            circuito_->aggiungi_scia(static_cast<codice_posizione>(tq.codice_precedente), scia, t, tq.laterale_pista,
                                     peso);
        }
        float vento[3];
        circuito_->scia_massima(static_cast<codice_posizione>(tq.codice_pista), t, vento, tq.laterale_pista);
        if (std::fabs(vento[0]) + std::fabs(vento[1]) + std::fabs(vento[2]) > soglia_scia)
            q->flag |= CORPO_IN_SCIA;
        else
            q->flag &= ~CORPO_IN_SCIA;
        aria.vento[0] = vento[0];
        aria.vento[1] = vento[1];
        aria.vento[2] = vento[2];
    }

private:
    // Not retained: the object lives only for the length of one passo.
    circuito_modello* circuito_;
};

// In the ring precedente is the body ahead and successivo the one behind.
corpo_rigido_dy* davanti(corpo_rigido_dy* c) { return static_cast<corpo_rigido_dy*>(c->precedente); }
corpo_rigido_dy* dietro(corpo_rigido_dy* c) { return static_cast<corpo_rigido_dy*>(c->successivo); }

}  // namespace

// The three state lists have room for the whole set of bodies, so it can gather in any one of
// them. Bodies start suspended, and the first passo locates those not held and links them into the
// ring.
mondoQUV_modello::mondoQUV_modello(registratore_memoria* m, circuito_modello* c, elenco<veicolo_modello>* v,
                                   elenco<ostacolo_modello>* o)
    : oggetto(crea_etichetta("MMOD")),
      vista(nullptr),
      memoria(m),
      circuito(c),
      veicoli(v ? v->numero : 0),
      ostacoli(o ? o->numero : 0),
      corpi((v ? v->numero : 0) + (o ? o->numero : 0)),
      corpi_attivi((v ? v->numero : 0) + (o ? o->numero : 0)),
      corpi_fermi((v ? v->numero : 0) + (o ? o->numero : 0)),
      corpi_sospesi((v ? v->numero : 0) + (o ? o->numero : 0)),
      giorno(127.0f),
      ora(2.0f),
      scala_tempo(1),
      offset_tempo(0),
      tempo_live(0),
      tempo_replay(0),
      indice_seguito(0),
      indice_locale(-1),
      indice_fotogramma(0),
      in_replay(false)
{
    oggetto::trattieni(memoria);
    oggetto::trattieni(circuito);
    for (int i = 0; v && i < v->numero; ++i) {
        corpi_sospesi.aggiungi(v->voci[i]);
        corpi.aggiungi(v->voci[i]);
        veicoli.aggiungi(v->voci[i]);
    }
    for (int i = 0; o && i < o->numero; ++i) {
        corpi_sospesi.aggiungi(o->voci[i]);
        corpi.aggiungi(o->voci[i]);
        ostacoli.aggiungi(o->voci[i]);
    }
    azzera(0);
}

mondoQUV_modello::~mondoQUV_modello()
{
    rilascia(memoria);
    rilascia(circuito);
    // Unlinked before the lists let go of them: a body still held elsewhere would otherwise keep
    // links to neighbours that may be gone.
    for (int i = 0; i < corpi.numero; ++i)
        scollega_nodo(corpi.voci[i]);
    // The lists release their elements, each from the last, as members.
}

void mondoQUV_modello::azzera(tempo_mondo t)
{
    memoria->azzera(dettaglio_registratore_completo);
    circuito->azzera();
    for (int i = 0; i < corpi.numero; ++i)
        corpi.voci[i]->azzera();
    tempo_live = t;
    tempo_replay = 0;
    indice_fotogramma = 0;
    in_replay = false;
}

void mondoQUV_modello::imposta_giorno_ora(float g, float o)
{
    giorno = g;
    ora = o;
}

// ---------------------------------------------------------------------------------------------
// Clock.

void mondoQUV_modello::imposta_scala_tempo(int32_t s)
{
    // World time is offset + e * scale, or offset + e / |scale| for a negative scale, which slows
    // it. The offset is corrected so that time does not jump: with e 1000, going from scale 1 and
    // offset 0 to -2 gives 1000 - 500 = 500, and 500 + 500 is still 1000.
    const int32_t e = orologio.tempo();
    if (scala_tempo >= 0)
        offset_tempo += e * scala_tempo;
    else
        offset_tempo -= e / scala_tempo;
    if (s >= 0)
        offset_tempo -= e * s;
    else
        offset_tempo += e / s;
    scala_tempo = s;
}

void mondoQUV_modello::avvia_orologio(tempo_mondo t)
{
    orologio.avvia(t);
    const int32_t e = orologio.tempo();
    // Makes world time equal t at reading e: with scale 2 and both at 1000 the offset is -1000,
    // and -1000 + 2000 gives 1000.
    offset_tempo = scala_tempo >= 0 ? t - e * scala_tempo : t + e / scala_tempo;
}

void mondoQUV_modello::anticipa_orologio(tempo_mondo t)
{
    if (t > orologio.tempo())
        avvia_orologio(t);
}

// ---------------------------------------------------------------------------------------------
// The tick.

void mondoQUV_modello::avanza()
{
    if (in_replay) {
        riproduci_fotogramma(tempo_replay);
        tempo_replay += passo_mondo_ms;
        passo(tempo_replay);
    } else {
        tempo_live += passo_mondo_ms;
        passo(tempo_live);
        // Recorded after the step, so the stored pose belongs to tempo_live. The remainder reaches
        // zero only if the start time given to azzera is in step with the period.
        if (tempo_live % periodo_fotogramma_ms == 0)
            registra_fotogramma(tempo_live);
    }
}

// Added before it is removed, so the body stays referenced throughout. Callers loop from the last
// index down, so a removal does not make them skip a body.
void mondoQUV_modello::sposta(elenco<corpo_rigido_dy>& da, int i, elenco<corpo_rigido_dy>& a)
{
    a.aggiungi(da.voci[i]);
    da.rimuovi(i);
}

void mondoQUV_modello::esci_da_anello(corpo_rigido_dy* c)
{
    if (c->solo())
        return;
    corpo_rigido_dy* a = davanti(c);
    corpo_rigido_dy* b = dietro(c);
    if (a == b) {
        // The one left forms the ring alone.
        b->tracciamento.distacco = circuito->lunghezza_totale;
    } else {
        // The body behind inherits the gap to the one ahead. Across the finish line, 100 - 4900 is
        // -4800, and a lap of 5000 makes it 200.
        float d = a->tracciamento.distanza_pista - b->tracciamento.distanza_pista;
        if (d < 0.0f)
            d += circuito->lunghezza_totale;
        b->tracciamento.distacco = d;
    }
    scollega_nodo(c);
}

void mondoQUV_modello::aggiorna_posizione_pista(corpo_rigido_dy* c)
{
    tracciamento_pista_dy& t = c->tracciamento;
    const float* o = c->cinematica->matrice_mondo[3];
    const float p[3] = {o[0], o[1], o[2]};
    // Saved before the new code is written; scia_mondo compares the two to see a change of
    // segment.
    t.codice_precedente = t.codice_pista;
    triangolo_terreno_dy* suggerimento = static_cast<triangolo_terreno_dy*>(t.triangolo_pista);
    const codice_posizione codice =
        circuito->localizza(p, static_cast<codice_posizione>(t.codice_pista), &suggerimento);
    t.triangolo_pista = suggerimento;
    t.codice_pista = static_cast<int32_t>(codice);
    t.posizione_ultimo_aggiornamento[0] = p[0];
    t.posizione_ultimo_aggiornamento[1] = p[2];
    t.frazione_pista = circuito->frazione_segmento(p, codice);
    t.laterale_pista = circuito->coordinata_laterale(p, codice);
    const segmento_circuito& s =
        circuito->segmenti[segmento_di(codice) % static_cast<uint32_t>(circuito->num_segmenti)];
    // A segment that starts at 1200 m and is 80 m long, with a fraction of 0.25, gives 1220 m.
    t.distanza_pista = s.lunghezza * t.frazione_pista + s.distanza_inizio;
    t.fattore_pista = circuito->fattore_posizione(codice, t.frazione_pista);
}

void mondoQUV_modello::aggiorna_anello(corpo_rigido_dy* q)
{
    if (q->solo())
        return;
    const float giro = circuito->lunghezza_totale;
    tracciamento_pista_dy& tq = q->tracciamento;
    corpo_rigido_dy* a = davanti(q);
    // The old gap is corrected, not computed afresh, so an overtaking shows as a small negative
    // gap instead of nearly a lap. With an old gap of 3, a body ahead at 100 and q at 102, the
    // correction is -5 and the gap becomes -2.
    tq.distacco += avvolgi(a->tracciamento.distanza_pista - tq.distanza_pista - tq.distacco, giro);
    corpo_rigido_dy* b = dietro(q);
    tracciamento_pista_dy& tb = b->tracciamento;
    tb.distacco += avvolgi(tq.distanza_pista - tb.distanza_pista - tb.distacco, giro);

    if (tb.distacco < 0.0f) {
        // b has passed q: q goes behind b. In a ring of two the body behind b is q itself.
        dietro(b)->tracciamento.distacco += tb.distacco;
        // Read after the line above, which in a ring of two has just changed this very gap. With a
        // lap of 5000, tq 5002 and tb -2, tq drops to 5000, then becomes 2, and tb becomes 4998:
        // again one lap.
        const float vecchio = tq.distacco;
        tq.distacco = -tb.distacco;
        tb.distacco = vecchio + tb.distacco;
        scollega_nodo(q);
        collega_nodo_dopo(b, q);
    }
    if (tq.distacco < 0.0f) {
        // q has passed the body now ahead of it: q goes ahead of it.
        corpo_rigido_dy* p = davanti(q);
        // With gaps of 10 behind q, -2 for q and 20 for p, the swap leaves 8, 18 and 2, so the sum
        // stays 28.
        dietro(q)->tracciamento.distacco += tq.distacco;
        const float vecchio = p->tracciamento.distacco;
        p->tracciamento.distacco = -tq.distacco;
        tq.distacco = vecchio + tq.distacco;
        scollega_nodo(q);
        collega_nodo_prima(p, q);
    }
}

void mondoQUV_modello::reinserisci(corpo_rigido_dy* p)
{
    const float giro = circuito->lunghezza_totale;
    tracciamento_pista_dy& tp = p->tracciamento;
    corpo_rigido_dy* vicino = nullptr;
    // Two laps exceed any distance between two points of one lap, so the first body found is
    // accepted.
    float migliore = 2.0f * giro;
    for (elenco<corpo_rigido_dy>* l : {&corpi_fermi, &corpi_attivi}) {
        for (int i = 0; i < l->numero; ++i) {
            corpo_rigido_dy* r = l->voci[i];
            const float d = std::fabs(tp.distanza_pista - r->tracciamento.distanza_pista);
            if (d < migliore) {
                migliore = d;
                vicino = r;
            }
        }
    }
    if (vicino == nullptr) {
        tp.distacco = giro;
        return;
    }
    const float d = vicino->tracciamento.distanza_pista - tp.distanza_pista;
    if (d > 0.0f) {
        // Fetched before the link changes it. With p at 300, vicino at 320 and the next one back
        // at 250, p gets a gap of 20 and the one behind drops from 70 to 50.
        corpo_rigido_dy* dietro_vicino = dietro(vicino);
        collega_nodo_dopo(vicino, p);
        tp.distacco = d;
        dietro_vicino->tracciamento.distacco -= d;
    } else {
        collega_nodo_prima(vicino, p);
        tp.distacco = vicino->tracciamento.distacco + d;
        vicino->tracciamento.distacco = -d;
    }
}

void mondoQUV_modello::passo(tempo_mondo t)
{
    // 1-2. Upkeep: held or moved bodies leave the ring; awake bodies come to rest.
    for (int i = corpi_attivi.numero - 1; i >= 0; --i) {
        corpo_rigido_dy* q = corpi_attivi.voci[i];
        if ((q->flag & CORPO_FERMO) || spostato(q)) {
            esci_da_anello(q);
            sposta(corpi_attivi, i, corpi_sospesi);
        } else if (q->flag & CORPO_A_RIPOSO) {
            // A resting body changes list but keeps its place in the ring.
            sposta(corpi_attivi, i, corpi_fermi);
        }
    }
    for (int i = corpi_fermi.numero - 1; i >= 0; --i) {
        corpo_rigido_dy* q = corpi_fermi.voci[i];
        if ((q->flag & CORPO_FERMO) || spostato(q)) {
            esci_da_anello(q);
            sposta(corpi_fermi, i, corpi_sospesi);
        }
    }

    // 3-6. Contacts (awake pairs, awake against resting, each awake body against the circuit; a woken
    // body joins the awake ones at once), wakes and forces, integration.
    const record_ambiente ambiente{{0.0f, 0.0f, 0.0f}, circuito->pista_bagnata ? 20.0f : 30.0f, 1.0f};
    scia_mondo scia(circuito);
    passo_corpi_dy(corpi_attivi, &corpi_fermi, circuito, ambiente, t, &scia);

    // 7. Track ring.
    for (int i = 0; i < corpi_attivi.numero; ++i) {
        corpo_rigido_dy* q = corpi_attivi.voci[i];
        aggiorna_posizione_pista(q);
        aggiorna_anello(q);
    }

    // 8. Track effects of the vehicles that move.
    for (int i = 0; i < veicoli.numero; ++i) {
        veicolo_modello* v = veicoli.voci[i];
        if (!(v->flag & (CORPO_FERMO | CORPO_A_RIPOSO)))
            v->emetti_effetti_pista(circuito, t);
    }

    // 9. Bodies outside the ring: integrated, located and put next to the nearest ring body.
    for (int i = corpi_sospesi.numero - 1; i >= 0; --i) {
        corpo_rigido_dy* p = corpi_sospesi.voci[i];
        if (p->flag & CORPO_FERMO)
            continue;
        // passo_corpi_dy was given only the other two lists, so these bodies are integrated here.
        p->integra(t);
        aggiorna_posizione_pista(p);
        // A body placed here did not travel from its old segment: it leaves no wake there.
        p->tracciamento.codice_precedente = p->tracciamento.codice_pista;
        esci_da_anello(p);
        reinserisci(p);
        // Moved after reinserisci, which searches the awake list and would otherwise find p itself
        // at distance zero.
        sposta(corpi_sospesi, i, corpi_attivi);
    }
}

// ---------------------------------------------------------------------------------------------
// Keyframes and replay.

void mondoQUV_modello::registra_fotogramma(tempo_mondo t)
{
    // Time, circuit, then bodies in the order of corpi: riproduci_fotogramma reads them back in
    // this same order.
    memoria->inizia_fotogramma();
    memoria->scrivi(t);
    circuito->registra_stato(*memoria);
    for (int i = 0; i < corpi.numero; ++i)
        corpi.voci[i]->registra_stato(*memoria);
}

// indice_fotogramma is the next key to be reached. With keys at 0, 100 and 200 and the index at 1,
// nothing happens before t 100; then the index becomes 2 and the bodies get key 200 as their
// target, with t as the start.
void mondoQUV_modello::riproduci_fotogramma(tempo_mondo t)
{
    if (memoria->dimensione <= 0)
        return;
    memoria->vai_a_fotogramma(indice_fotogramma);
    if (t < memoria->leggi())
        return;
    ++indice_fotogramma;
    if (indice_fotogramma >= memoria->numero_fotogrammi())
        return;
    memoria->vai_a_fotogramma(indice_fotogramma);
    const tempo_mondo chiave = memoria->leggi();
    circuito->leggi_stato(*memoria);
    for (int i = 0; i < corpi.numero; ++i)
        corpi.voci[i]->leggi_stato_registrato(*memoria, chiave, t);
}

void mondoQUV_modello::cerca_replay(tempo_mondo obiettivo)
{
    // An earlier replay is closed first, so that the begin and end calls on circuit and bodies
    // stay paired.
    if (in_replay)
        termina_riproduzione();
    circuito->inizia_replay();
    for (int i = 0; i < corpi.numero; ++i)
        corpi.voci[i]->inizia_riproduzione(*memoria);
    in_replay = true;
    const tempo_mondo ultimo = tempo_ultimo_fotogramma();
    if (ultimo < obiettivo)
        obiettivo = ultimo;
    const tempo_mondo primo = tempo_primo_fotogramma();
    // The run starts up to a second early and is simulated up to the target. With the first key at
    // 0, a period of 100 and a target of 5400, it starts at 4400 with key 44; this relies on
    // evenly spaced keys.
    tempo_replay = obiettivo - 1000;
    if (tempo_replay < primo)
        tempo_replay = primo;
    indice_fotogramma = (tempo_replay - primo) / periodo_fotogramma_ms;
    // Each keyframe is played at the time of the pose the bodies hold, before the step, as avanza does:
    // a body measures its blend from the key against that pose.
    while (tempo_replay < obiettivo) {
        riproduci_fotogramma(tempo_replay);
        tempo_replay += passo_mondo_ms;
        passo(tempo_replay);
    }
}

void mondoQUV_modello::termina_riproduzione()
{
    circuito->termina_replay();
    for (int i = 0; i < corpi.numero; ++i)
        corpi.voci[i]->termina_riproduzione();
    // Replay leaves tempo_live alone, so the next avanza goes on from the live time where it
    // stopped.
    in_replay = false;
}

void mondoQUV_modello::esci_replay()
{
    if (in_replay)
        termina_riproduzione();
}

tempo_mondo mondoQUV_modello::tempo_primo_fotogramma()
{
    if (memoria->numero_fotogrammi() <= 0)
        return 0;
    memoria->vai_a_fotogramma(0);
    return memoria->leggi();
}

tempo_mondo mondoQUV_modello::tempo_ultimo_fotogramma()
{
    if (memoria->numero_fotogrammi() <= 0)
        return 0;
    memoria->fotogramma_precedente();
    return memoria->leggi();
}

int32_t mondoQUV_modello::calcola_checksum(int32_t seme)
{
    // Each result seeds the next, so the value depends on the order of the bodies as well as on
    // their state.
    uint32_t v = static_cast<uint32_t>(circuito->checksum(seme));
    for (int i = corpi.numero - 1; i >= 0; --i)
        v = corpi.voci[i]->calcola_checksum(v);
    return static_cast<int32_t>(v);
}
