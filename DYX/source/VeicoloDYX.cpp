// The vehicle: assembly from its definition file, the step, the driver's commands and the setups.
#include "VeicoloDYX.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KQ_Log.h"

namespace {

// Builds a vehicle from its definition file and then runs it step by step. Loading reads the base
// data, then the sections in file order: each built-in one makes a component, puts it in the list
// of its kind and in componenti_ordinati, and finds the parts it needs by their index in lists
// already filled, so a part must come before its users. Once loaded, the sorted components get the
// shared commands and join the body. In the step they add into somma_forze and somma_coppie, which
// the AI correction may adjust before the base class integrates them.
const char* const CARICAMENTO_FALLITO = "ERRORE FATALE: impossibile caricare veicolo";

creatore_componenti_custom_dy creatore_predefinito;
// Shared by all vehicles and never null. Comparing it with the address of creatore_predefinito is
// how the loader knows that no custom creator is installed.
creatore_componenti_custom_dy* creatore_attuale = &creatore_predefinito;

// Update priorities of the sections (highest first in the step).
enum priorita_dy {
    PRIORITA_SERBATOIO = 100,
    PRIORITA_SOSPENSIONE = 200,
    PRIORITA_SOSPENSIONE_CENTRALE = 210,
    PRIORITA_BARRA = 220,
    // Wheels, differentials, gearboxes, couplings and engines share this value. Among equals the
    // last one added runs first, so an engine is updated before the gearbox it names.
    PRIORITA_TRASMISSIONE = 300,
    PRIORITA_STERZO = 400,
    PRIORITA_FRENO = 500,
    PRIORITA_FRENO_MANO = 510,
    PRIORITA_POMPA = 520,
    PRIORITA_AERO = 600,
    PRIORITA_ELETTRONICA = 700,
};

// Most index lines a section may announce: beyond any real car, and a bound on a hostile count.
constexpr int MAX_INDICI_SEZIONE = 64;

// An index line ("%d"); a number that fails to scan is an index out of every list.
int32_t leggi_indice(lettore_dyx& l)
{
    int32_t i = -1;
    if (!l.intero(i))
        i = -1;
    return i;
}

// The result of the scan is not checked; x starts at 0 so that it is defined before the reader is
// asked to fill it.
float leggi_float(lettore_dyx& l)
{
    float x = 0.0f;
    l.numero(x);
    return x;
}

// Entry i of a typed list: out of range logs the index's role, then the list access is fatal.
template <class T>
T* voce(elenco<T>& e, int32_t i, const char* ruolo)
{
    if (i < 0 || i >= e.numero)
        LOG_QUV(2, ruolo, i);
    return e.elemento(i);
}

// Passes 0 to 64 through unchanged; -1 or 65 stops the load before any index line is read.
int32_t conteggio_indici(int32_t n)
{
    if (n < 0 || n > MAX_INDICI_SEZIONE)
        ERRORE_DY("Troppi indici nella sezione del veicolo");
    return n;
}

// Shared by the public accessors below. The raw read of voci relies on ERRORE_FATALE not
// returning.
template <class T>
T* accedi(elenco<T>& e, int i, const char* messaggio)
{
    if (i < 0 || i >= e.numero)
        ERRORE_FATALE(messaggio, i);
    return e.voci[i];
}

}  // namespace

veicolo_dy::veicolo_dy(const char* nome, const char* formato_directory)
    : corpo_rigido_dy(nome), componenti_ordinati(32), elementi_rotanti(16), elementi_aerodinamici(4), ruote(4),
      differenziali(1), cambi(1), accoppiamenti(1), sterzi(1), freni(4), pompe_freno(1), freni_stazionamento(1),
      sospensioni(4), barre_rollio(2), sospensioni_centrali(1), motori(1), kers(1), carenature(1), alettoni(1),
      cerniere(1), controlli_abs(1), controlli_asr(1), mappature(1), masse_aggiuntive(1), serbatoi(1),
      riepilogo_danni(0)
{
    comandi.azzera();
    // Must come before carica, because each wheel section compares its z with the extremes kept in
    // this data.
    dati_guida_ia.inizializza();
    try {
        carica(formato_directory);
    } catch (...) {
        // A constructor that throws never gets its destructor run, so the lists have to be emptied
        // here.
        svuota_elenchi();
        // A component's own check may have stopped the load first: the key read wrong is named too.
        if (const char* t = valore_rifiutato_dy())
            LOG_QUV(2, t, 0);
        LOG_QUV(2, CARICAMENTO_FALLITO, 0);
        // Whatever stopped the load is replaced by this one text pointer, so callers have a single
        // type to catch; the details are only in the log.
        throw CARICAMENTO_FALLITO;
    }
}

veicolo_dy::~veicolo_dy() { svuota_elenchi(); }

// Takes entries from the end, so none has to move. The same component sits in several lists, for
// instance a wheel in elementi_rotanti, ruote and componenti_ordinati, and all of them must let go
// of it.
void veicolo_dy::svuota_elenchi()
{
    auto svuota = [](auto& e) {
        while (e.numero > 0)
            e.rimuovi(e.numero - 1);
    };
    svuota(elementi_rotanti);
    svuota(elementi_aerodinamici);
    svuota(ruote);
    svuota(differenziali);
    svuota(cambi);
    svuota(accoppiamenti);
    svuota(sterzi);
    svuota(freni);
    svuota(pompe_freno);
    svuota(freni_stazionamento);
    svuota(sospensioni);
    svuota(barre_rollio);
    svuota(sospensioni_centrali);
    svuota(motori);
    svuota(kers);
    svuota(carenature);
    svuota(alettoni);
    svuota(cerniere);
    svuota(controlli_abs);
    svuota(controlli_asr);
    svuota(mappature);
    svuota(masse_aggiuntive);
    svuota(serbatoi);
    svuota(componenti_ordinati);
}

// Null restores the default. The pointer is kept without ownership, so the creator must live as
// long as vehicles can still be loaded; vehicles already loaded are not touched.
void veicolo_dy::imposta_creatore_componenti(creatore_componenti_custom_dy* creatore)
{
    creatore_attuale = creatore ? creatore : &creatore_predefinito;
}

// ---------------------------------------------------------------------------------------------
// Loading.

void veicolo_dy::carica(const char* formato_directory)
{
    char directory[1024];
    // formato_directory is itself the printf format and must take exactly one string, the
    // vehicle's name. snprintf returns the length it needed, so 1024 or more means the path was
    // cut, and a negative value means formatting failed.
    int n = snprintf(directory, sizeof directory, formato_directory, nome);
    if (n < 0 || n >= (int)sizeof directory)
        ERRORE_DY("Directory del veicolo troppo lunga");
    imposta_directory_modelli(directory);

    file f(percorso_componente("veicolo"), file_lettura_binaria);
    RICHIEDI_INTESTAZIONE_DYX(f, "VEICOLO", "2.0", "File veicolo non compatibile DYXM");
    lettore_dyx l(f);
    l.token();
    const char* versione = l.token();
    // The token before the version is read and dropped. Versions are compared as text: an equal or
    // lower one passes, a missing one is refused like a newer one.
    if (!versione || strcmp(versione, VERSIONE_DYX) > 0)
        ERRORE_DY("veicolo richiede versione DYX piu recente!");

    valore_rifiutato_dy();  // a note left by an earlier load is not this vehicle's
    leggi_base(l);
    // No added mass is listed yet, so this gives the body its bare empty-vehicle values while the
    // sections are read.
    aggiorna_masse();

    // A value no component can run with stops the load at the section that read it, naming its key.
    auto controlla_valori = [] {
        if (const char* t = valore_rifiutato_dy())
            ERRORE_DY(t);
    };
    controlla_valori();
    for (;;) {
        // The end of the input closes the section list just as END does.
        const char* t = l.token();
        if (!t || strcmp(t, "END") == 0)
            break;
        // The word is copied because it is still compared after leggi_sezione has read more
        // tokens.
        char parola[lettore_dyx::MAX_TOKEN];
        snprintf(parola, sizeof parola, "%s", t);
        if (creatore_attuale != &creatore_predefinito) {
            // A custom creator is offered each word first, even the built-in ones; null hands the
            // word on to leggi_sezione. Its component enters only the ordered list here, with the
            // priority it brings, so this loop leaves the indices of the typed lists unchanged.
            componente_dinamico_dy* c = creatore_attuale->crea(parola, f, this);
            if (c) {
                aggiungi_componente_dinamico(c, c->priorita);
                rilascia(c);
                controlla_valori();
                continue;
            }
        }
        leggi_sezione(parola, l);
        controlla_valori();
    }

    // Done after the last section because only then is the priority order final; the components
    // join the body in that order.
    for (int i = 0; i < componenti_ordinati.numero; i++) {
        componente_dinamico_dy* c = componenti_ordinati.voci[i];
        c->imposta_comandi(&comandi);
        aggiungi_componente(c);
    }
}

void veicolo_dy::leggi_base(lettore_dyx& l)
{
    parametro_dy raggio;
    leggi_parametro(l, raggio, "RAGGIO", 1.0f);
    sagoma->imposta_raggio(raggio.valore);
    leggi_parametro(l, massa_a_vuoto, "MASSAAVUOTO", 1.0f);
    leggi_vettore(l, baricentro_base, "POSBASECDM", 1.0f);
    inerzia_base.etichetta = "R2INERZIABASE";
    // The file gives the inertia per unit of empty mass, so the mass has to be read first: with a
    // mass of 1000, an entry of 1.5 becomes 1500.
    inerzia_base.scala = massa_a_vuoto.valore;
    l.token();
    for (int i = 0; i < 4; ++i) {
        float x;
        // With fewer than four numbers the remaining entries keep what they held, and the test at
        // the end of the method judges the result.
        if (!l.numero(x))
            break;
        inerzia_base.valore[i] = x * inerzia_base.scala;
        // The three moments are physical; the product of inertia may be zero or negative.
        controlla_valore(i < 3 ? "R2INERZIABASE" : "R2INERZIABASE(XY)", inerzia_base.valore[i]);
    }
    leggi_parametro(l, rigidezza_torsionale, "RIGTORS", 1.0f);
    leggi_vettore(l, posizione_pilota, "POSPILOTA", 1.0f);

    // A massless or rotationally singular body would fill the world with NaN at the first step.
    const float* I = inerzia_base.valore;
    // Determinant of the block that couples the second and third axes. Moments of 1500 and 400
    // with a product of 100 give 600000 - 10000 = 590000 and pass; a product of 800 gives -40000
    // and is refused. Double keeps the large products accurate.
    double det = (double)I[1] * I[2] - (double)I[3] * I[3];
    // Written as a negated list of conditions because a NaN makes every comparison false and so is
    // refused too. An infinite I[1] or I[2] is caught through det, which is then not finite.
    if (!(massa_a_vuoto.valore > 0.0f && std::isfinite(massa_a_vuoto.valore) && I[0] > 0.0f &&
          std::isfinite(I[0]) && I[1] > 0.0f && I[2] > 0.0f && det > 0.0 && std::isfinite(det)))
        ERRORE_DY("Massa o inerzia del veicolo non valida");
}

// Reads what follows the section word in the vehicle file and builds the component. The order of
// the reads is the file format, so neither reads nor sections can be reordered without changing
// the files.
void veicolo_dy::leggi_sezione(const char* parola, lettore_dyx& l)
{
    static const char* const rifiutate[][2] = {
        {"JDAMPER", "OBSOLETO, non usare JDAMPER, usare SOSPENSIONECENTRALE"},
        {"BARRACENTRALE", "OBSOLETO, non usare BARRACENTRALE, usare SOSPENSIONECENTRALE"},
        {"KERS", "Rivedere!!! Deve essere un elemento del powertrain!"},
        {"CERNIERA", "Rivedere!!! Deve collegare un elemento collassabile?"},
    };
    // Tested before the real sections, so these words stop the load with their own message instead
    // of the generic one for an unknown component.
    for (const auto& r : rifiutate)
        if (strcmp(parola, r[0]) == 0)
            ERRORE_DY(r[1]);

    char nome_c[nodo::lunghezza_nome + 1];
    // A name longer than nodo::lunghezza_nome is cut, and a missing one becomes empty.
    auto leggi_nome = [&]() {
        const char* t = l.token();
        snprintf(nome_c, sizeof nome_c, "%s", t ? t : "");
    };

    if (strcmp(parola, "SERBATOIO") == 0) {
        leggi_nome();
        // Separate declarators are evaluated from left to right, which keeps x, y, z in file
        // order. As arguments of one call the reads could happen in any order.
        float x = leggi_float(l), y = leggi_float(l), z = leggi_float(l);
        serbatoio_dy* c = new serbatoio_dy(nome_c, baricentro_base.valore, x, y, z);
        // Being in masse_aggiuntive is what makes aggiorna_masse count the tank; the serbatoi list
        // gives the index that engines use.
        masse_aggiuntive.aggiungi(c);
        serbatoi.aggiungi(c);
        aggiungi_componente_dinamico(c, PRIORITA_SERBATOIO);
        // Gives up the reference held since new; the lists keep the component alive, which is why
        // other sections still use c after this call.
        rilascia(c);
    } else if (strcmp(parola, "RUOTA") == 0) {
        leggi_nome();
        float x = leggi_float(l), y = leggi_float(l), z = leggi_float(l);
        ruota_ttm_dy* c = new ruota_ttm_dy(nome_c, cinematica, x, y, z);
        // A wheel gets an index in two lists. Drivetrain sections count in elementi_rotanti, while
        // brakes, steering and suspensions count in ruote: after four wheels, a differential takes
        // index 4 of the first list and none of the second.
        elementi_rotanti.aggiungi(c);
        ruote.aggiungi(c);
        aggiungi_componente_dinamico(c, PRIORITA_TRASMISSIONE);
        float zr = c->cinematica->matrice_locale[3][2];
        // Tracks the extreme z of the wheels. passo_guida_ia uses half their distance as the lever
        // arm for its yaw torque.
        if (zr < dati_guida_ia.parola[IA_Z_MINIMA])
            dati_guida_ia.parola[IA_Z_MINIMA] = zr;
        if (zr > dati_guida_ia.parola[IA_Z_MASSIMA])
            dati_guida_ia.parola[IA_Z_MASSIMA] = zr;
        rilascia(c);
    } else if (strcmp(parola, "DIFFERENZIALE") == 0) {
        leggi_nome();
        int32_t s = leggi_indice(l), d = leggi_indice(l);
        componente_rotante_dy* a = voce(elementi_rotanti, s, "IDs fuori range");
        componente_rotante_dy* b = voce(elementi_rotanti, d, "IDd fuori range");
        differenziale_dy* c = new differenziale_dy(nome_c, a, b);
        // The differential becomes a rotating element itself, so a later gearbox or coupling can
        // name it as the element it is joined to.
        elementi_rotanti.aggiungi(c);
        differenziali.aggiungi(c);
        aggiungi_componente_dinamico(c, PRIORITA_TRASMISSIONE);
        rilascia(c);
    } else if (strcmp(parola, "SCATOLACAMBIO") == 0) {
        leggi_nome();
        componente_rotante_dy* v = voce(elementi_rotanti, leggi_indice(l), "IDv fuori range");
        scatola_cambio_dy* c = new scatola_cambio_dy(nome_c, v);
        elementi_rotanti.aggiungi(c);
        cambi.aggiungi(c);
        aggiungi_componente_dinamico(c, PRIORITA_TRASMISSIONE);
        rilascia(c);
    } else if (strcmp(parola, "ACCOPPIAMENTO") == 0) {
        leggi_nome();
        componente_rotante_dy* v = voce(elementi_rotanti, leggi_indice(l), "IDv fuori range");
        accoppiamento_dy* c = new accoppiamento_dy(nome_c, v);
        elementi_rotanti.aggiungi(c);
        accoppiamenti.aggiungi(c);
        aggiungi_componente_dinamico(c, PRIORITA_TRASMISSIONE);
        rilascia(c);
    } else if (strcmp(parola, "SCATOLASTERZO") == 0) {
        leggi_nome();
        scatola_sterzo_dy* c = new scatola_sterzo_dy(nome_c);
        sterzi.aggiungi(c);
        aggiungi_componente_dinamico(c, PRIORITA_STERZO);
        rilascia(c);
        // The count belongs to the component and is known only once it is built, while the indices
        // follow in the vehicle file. By now the lists own c, so a bad index that stops the load
        // does not leak it.
        int32_t n = conteggio_indici(c->numero_ruote.valore);
        for (int i = 0; i < n; i++)
            c->aggiungi_ruota(voce(ruote, leggi_indice(l), "IDr fuori range"));
    } else if (strcmp(parola, "FRENORUOTA") == 0) {
        leggi_nome();
        int32_t r = leggi_indice(l), s = leggi_indice(l);
        ruota_dy* ruota = voce(ruote, r, "IDr fuori range");
        // Unlike the other references this one is optional: -1, or a suspension not loaded yet,
        // gives a brake without a support instead of an error.
        sospensione_dy* supporto = (s >= 0 && s < sospensioni.numero) ? sospensioni.voci[s] : nullptr;
        freno_ruota_dy* c = new freno_ruota_dy(nome_c, ruota, supporto);
        freni.aggiungi(c);
        aggiungi_componente_dinamico(c, PRIORITA_FRENO);
        rilascia(c);
    } else if (strcmp(parola, "POMPAFRENO") == 0) {
        leggi_nome();
        pompa_freno_dy* c = new pompa_freno_dy(nome_c);
        pompe_freno.aggiungi(c);
        aggiungi_componente_dinamico(c, PRIORITA_POMPA);
        rilascia(c);
        // Each count is checked by itself, so the sum may reach 128. The indices form a single
        // run: 2 and 2 mean four lines, and they point into freni, not ruote.
        int32_t n = conteggio_indici(c->ruote_anteriori.valore) + conteggio_indici(c->ruote_posteriori.valore);
        for (int i = 0; i < n; i++)
            c->aggiungi_freno(voce(freni, leggi_indice(l), "IDv fuori range"));
    } else if (strcmp(parola, "FRENOSTAZIONAMENTO") == 0) {
        leggi_nome();
        freno_stazionamento_dy* c = new freno_stazionamento_dy(nome_c);
        freni_stazionamento.aggiungi(c);
        aggiungi_componente_dinamico(c, PRIORITA_FRENO_MANO);
        rilascia(c);
        int32_t n = conteggio_indici(c->numero_ruote.valore);
        for (int i = 0; i < n; i++)
            c->aggiungi_freno(voce(freni, leggi_indice(l), "IDv fuori range"));
    } else if (strcmp(parola, "SOSPENSIONE") == 0) {
        leggi_nome();
        ruota_dy* ruota = voce(ruote, leggi_indice(l), "IDr fuori range");
        float x = leggi_float(l), y = leggi_float(l), z = leggi_float(l);
        sospensione_dy* c = new sospensione_dy(nome_c, ruota, x, y, z);
        sospensioni.aggiungi(c);
        aggiungi_componente_dinamico(c, PRIORITA_SOSPENSIONE);
        rilascia(c);
    } else if (strcmp(parola, "BARRAROLLIO") == 0 || strcmp(parola, "SOSPENSIONECENTRALE") == 0) {
        leggi_nome();
        int32_t s = leggi_indice(l), d = leggi_indice(l);
        sospensione_dy* a = voce(sospensioni, s, "IDs fuori range");
        sospensione_dy* b = voce(sospensioni, d, "IDd fuori range");
        // The two sections have the same layout up to here, and the first letter is enough to tell
        // the two words apart.
        if (parola[0] == 'B') {
            barra_rollio_dy* c = new barra_rollio_dy(nome_c, a, b);
            barre_rollio.aggiungi(c);
            aggiungi_componente_dinamico(c, PRIORITA_BARRA);
            rilascia(c);
        } else {
            sospensione_centrale_dy* c = new sospensione_centrale_dy(nome_c, a, b);
            sospensioni_centrali.aggiungi(c);
            aggiungi_componente_dinamico(c, PRIORITA_SOSPENSIONE_CENTRALE);
            rilascia(c);
        }
    } else if (strcmp(parola, "MOTORE") == 0) {
        leggi_nome();
        int32_t v = leggi_indice(l), s = leggi_indice(l);
        float x = leggi_float(l), y = leggi_float(l), z = leggi_float(l), ax = leggi_float(l), az = leggi_float(l);
        componente_rotante_dy* condotto = voce(elementi_rotanti, v, "IDv fuori range");
        serbatoio_dy* serbatoio = voce(serbatoi, s, "IDs fuori range");
        motore_dy* c = new motore_dy(nome_c, condotto, serbatoio, x, y, z, ax, az);
        elementi_rotanti.aggiungi(c);
        motori.aggiungi(c);
        aggiungi_componente_dinamico(c, PRIORITA_TRASMISSIONE);
        rilascia(c);
        // Called after the engine was added, so the number includes it: with four wheels, a
        // differential and a gearbox before it, the engine has index 6 and the value passed is 7.
        condotto->collega_motore(elementi_rotanti.numero);
    } else if (strcmp(parola, "CARENATURA") == 0 || strcmp(parola, "CARROZZERIA") == 0) {
        leggi_nome();
        carenatura_dy* c = new carenatura_dy(nome_c, cinematica);
        elementi_aerodinamici.aggiungi(c);
        carenature.aggiungi(c);
        aggiungi_componente_dinamico(c, PRIORITA_AERO);
        rilascia(c);
    } else if (strcmp(parola, "ALETTONE") == 0 || strcmp(parola, "APPENDICE") == 0) {
        leggi_nome();
        float x = leggi_float(l), y = leggi_float(l), z = leggi_float(l);
        alettone_dy* c = new alettone_dy(nome_c, cinematica, x, y, z);
        elementi_aerodinamici.aggiungi(c);
        alettoni.aggiungi(c);
        aggiungi_componente_dinamico(c, PRIORITA_AERO);
        rilascia(c);
    } else if (strcmp(parola, "ABS") == 0) {
        leggi_nome();
        controllo_abs_dy* c = new controllo_abs_dy(nome_c);
        controlli_abs.aggiungi(c);
        aggiungi_componente_dinamico(c, PRIORITA_ELETTRONICA);
        rilascia(c);
        // The pump index comes before the brake indices in the file, and the pump section must
        // already have been read.
        c->imposta_pompa(voce(pompe_freno, leggi_indice(l), "IDv fuori range"));
        int32_t n = conteggio_indici(c->ruote_anteriori.valore) + conteggio_indici(c->ruote_posteriori.valore);
        for (int i = 0; i < n; i++)
            c->aggiungi_freno(voce(freni, leggi_indice(l), "IDv fuori range"));
    } else if (strcmp(parola, "ASR") == 0) {
        leggi_nome();
        controllo_asr_dy* c = new controllo_asr_dy(nome_c);
        controlli_asr.aggiungi(c);
        aggiungi_componente_dinamico(c, PRIORITA_ELETTRONICA);
        rilascia(c);
        c->imposta_motore(voce(motori, leggi_indice(l), "IDv fuori range"));
        int32_t n = conteggio_indici(c->numero_ruote.valore);
        for (int i = 0; i < n; i++)
            c->aggiungi_ruota(voce(ruote, leggi_indice(l), "IDr fuori range"));
    } else if (strcmp(parola, "MAPPAMOTORE") == 0) {
        leggi_nome();
        controllo_mappatura_dy* c = new controllo_mappatura_dy(nome_c);
        mappature.aggiungi(c);
        aggiungi_componente_dinamico(c, PRIORITA_ELETTRONICA);
        rilascia(c);
        // Two separate statements, so the engine index is always read before the gearbox index.
        c->imposta_motore(voce(motori, leggi_indice(l), "IDv fuori range"));
        c->imposta_cambio(voce(cambi, leggi_indice(l), "IDv fuori range"));
    } else {
        // An unknown word cannot be skipped, since nothing tells how many tokens belong to it.
        ERRORE_DY("Componente sconosciuto!");
    }
}

// Appends c and moves it forward past every entry whose priority is not higher. Adding 300 to 700,
// 300, 100 passes the 100 and the older 300 and stops behind the 700, so among equals the newest
// comes first.
void veicolo_dy::aggiungi_componente_dinamico(componente_dinamico_dy* c, int p)
{
    c->priorita = p;
    componenti_ordinati.aggiungi(c);
    for (int i = componenti_ordinati.numero - 1; i > 0; i--) {
        if (componenti_ordinati.voci[i - 1]->priorita > p)
            break;
        componenti_ordinati.scambia(i - 1, i);
    }
}

// Starts again from the empty-vehicle values on each call, so repeated calls do not pile up the
// added masses. Anything that changes a mass shows in the body only after this has run.
void veicolo_dy::aggiorna_masse()
{
    massa = massa_a_vuoto.valore;
    for (int i = 0; i < 3; i++)
        baricentro[i] = baricentro_base.valore[i];
    for (int i = 0; i < 4; i++)
        inerzia[i] = inerzia_base.valore[i];
    for (int i = masse_aggiuntive.numero - 1; i >= 0; i--) {
        massa_aggiuntiva_dy* m = masse_aggiuntive.voci[i];
        // Copies of the centre of mass, and below of the moments, let the added mass read the
        // values from before it while the new ones are written over the members.
        float cdm[3] = {baricentro[0], baricentro[1], baricentro[2]};
        float totale = massa;
        m->combina_baricentro(cdm, baricentro, totale, massa);
        massa = totale;
        float in[3] = {inerzia[0], inerzia[1], inerzia[2]};
        m->aggiungi_inerzia(in, inerzia);
    }
}

// ---------------------------------------------------------------------------------------------
// Body overrides.

void veicolo_dy::applica_setup()
{
    corpo_rigido_dy::applica_setup();
    // Runs after the base class has applied the setup, so the body's mass data follow the values
    // now in force.
    aggiorna_masse();
}

void veicolo_dy::azzera()
{
    comandi.azzera();
    dati_guida_ia.azzera();
    riepilogo_danni = 0;
    corpo_rigido_dy::azzera();
    aggiorna_masse();
}

void veicolo_dy::calcola_forze(terreno_dy* terreno, const ambiente_dy& ambiente, int tempo)
{
    // An AI car whose brake command is above 0.01 gets its forces computed in still air. The wind
    // is cleared in a copy, so the caller's environment stays as it was for other bodies.
    if ((flag & CORPO_GUIDA_IA) && comandi.canale[CANALE_FRENO].valore > 0.01f) {
        ambiente_dy calma = ambiente;
        calma.vento[0] = calma.vento[1] = calma.vento[2] = 0.0f;
        corpo_rigido_dy::calcola_forze(terreno, calma, tempo);
        return;
    }
    corpo_rigido_dy::calcola_forze(terreno, ambiente, tempo);
}

void veicolo_dy::integra(int tempo)
{
    componente_dinamico_dy** c = componenti_ordinati.voci;
    const int n = componenti_ordinati.numero;
    // The order lets a component use what those before it left in the same step: electronics at
    // 700, then the pump at 520, the brakes at 500, the drivetrain at 300 and the suspensions at
    // 200.
    for (int i = 0; i < n; i++)
        c[i]->calcola_dinamica(somma_forze, somma_coppie);
    // Needs the complete sums of forces and torques, and must change them before they are
    // integrated.
    if (flag & CORPO_GUIDA_IA)
        passo_guida_ia();
    aggiorna_masse();
    corpo_rigido_dy::integra(tempo);
    aggiorna_riepilogo_danni();
}

// Each group uses two neighbouring bits, the given one for a failed component and the next for a
// damaged one, so a bit of 4 also claims 8. The DANNI values must leave that gap. One affected
// component is enough to set a bit.
void veicolo_dy::aggiorna_riepilogo_danni()
{
    uint32_t r = 0;
    auto somma = [&r](const auto& e, uint32_t bit) {
        for (int i = 0; i < e.numero; i++) {
            uint32_t f = e.voci[i]->flag;
            if (f & COMPONENTE_GUASTO)
                r |= bit;
            if (f & COMPONENTE_DANNEGGIATO)
                r |= bit << 1;
        }
    };
    somma(ruote, DANNI_RUOTE);
    somma(cambi, DANNI_CAMBIO);
    somma(motori, DANNI_MOTORE);
    somma(carenature, DANNI_CARROZZERIA);
    somma(alettoni, DANNI_ALETTONI);
    riepilogo_danni = r;
}

// Corrects the summed forces and torques of an AI car, stores the results in the IA_RISULTATO
// fields and the longitudinal grip, and then clears the working values for the next step. It must
// therefore run once per step, after the components.
void veicolo_dy::passo_guida_ia()
{
    float* w = dati_guida_ia.parola;
    const float* v = cinematica->vel_lineare_rel;
    const float* r = cinematica->vel_angolare_rel;
    float* F = somma_forze;
    float* T = somma_coppie;

    float b = w[IA_LIMITE_LATERALE];
    if (b < GRAVITA_DY)
        flag &= ~CORPO_SOLO_RUOTE;

    // Largest yaw torque the correction may add: half the distance between the extreme wheels
    // times the lateral limit. Wheels at -1.3 and 1.4 with a limit of 10000 give 1.35 * 10000 =
    // 13500.
    float e = (w[IA_Z_MASSIMA] - w[IA_Z_MINIMA]) * 0.5f * b;
    // Torque still missing to correct the yaw rate, whose target is the negated curvature sum
    // times the forward speed. With inertia 1500, sum -0.01, speed 40, current rate 0.3 and 50
    // already in T[1], it is 1500 * (0.4 - 0.3) - 50 = 100.
    float obiettivo = inerzia[1] * (-(w[IA_CURVATURA_POSTERIORE] + w[IA_CURVATURA_ANTERIORE]) * v[2] - r[1]) - T[1];
    if (obiettivo > e)
        obiettivo = e;
    if (obiettivo < -e)
        obiettivo = -e;
    T[1] += obiettivo;

    float S = 0.0f;
    float eccesso = w[IA_ECCESSO_LATERALE];
    if (eccesso > 0.0f && (flag & CORPO_SOLO_RUOTE)) {
        float mv = massa * v[0];
        if (w[IA_FORZA_LATERALE] > 0.0f) {
            S = eccesso;
            // Keeps the push from reversing the sideways motion it opposes, taking the force as if
            // it acted for one second. With mass 1000 and speed -2, an excess of 3000 is cut to
            // 2000, while 1500 is used whole.
            if (v[0] < 0.0f && mv + eccesso > 0.0f)
                S = -mv;
        } else {
            S = -eccesso;
            if (v[0] > 0.0f && mv - eccesso < 0.0f)
                S = -mv;
        }
        F[0] += S;
        // The two torque lines are the cross product of baricentro with the force (S, 0, 0), so
        // the push acts with the centre of mass as its arm.
        T[1] += baricentro[2] * S;
        T[2] -= baricentro[1] * S;
    }
    float laterale = S + w[IA_FORZA_LATERALE];
    w[IA_RISULTATO_ECCESSO] = std::fabs(laterale) + GRAVITA_DY - w[IA_LIMITE_UTILE];
    // What the lateral force leaves of a friction circle of radius b, as a share of b: with b 5000
    // and 3000 sideways, sqrt(25000000 - 9000000) / 5000 = 0.8. A force at or over the limit gives
    // 0, and the test on b avoids dividing by almost nothing.
    float radicando = b * b - laterale * laterale;
    w[IA_ADERENZA_LONGITUDINALE] = (b > GRAVITA_DY && radicando > 0.0f) ? std::sqrt(radicando) / b : 0.0f;
    // Copied before the resets below, so the result stays readable until the next step.
    w[IA_RISULTATO_FRENATA] = w[IA_RAPPORTO_FRENATA];
    w[IA_CURVATURA_POSTERIORE] = w[IA_CURVATURA_ANTERIORE] = 0.0f;
    w[IA_LIMITE_LATERALE] = w[IA_LIMITE_UTILE] = w[IA_FORZA_LATERALE] = w[IA_ECCESSO_LATERALE] = 0.0f;
    // Restarts from 100 rather than 0, so a step in which nothing writes the ratio reports 100.
    w[IA_RAPPORTO_FRENATA] = 100.0f;
}

// ---------------------------------------------------------------------------------------------
// Setups.

void veicolo_dy::scrivi_setup(file& f)
{
    fprintf(f.flusso, "CHECKSUM %x\n", calcola_checksum(0));
    // leggi_setup walks the components in this same backward order; the two loops must stay alike
    // or a component would read another's values.
    for (int i = componenti.numero - 1; i >= 0; i--)
        componenti.voci[i]->scrivi_setup(f);
}

void veicolo_dy::leggi_setup(file& f)
{
    lettore_dyx l(f);
    const char* chiave = l.token();
    const char* numero = chiave ? l.token() : nullptr;
    // A missing or unreadable checksum counts as a mismatch.
    bool valido = false;
    if (numero) {
        char* fine;
        unsigned long x = strtoul(numero, &fine, 16);
        // The whole token has to be a hexadecimal number, so trailing characters count as a
        // mismatch. The test comes before any component reads, so a refused setup changes none of
        // them.
        valido = fine != numero && *fine == '\0' && x == calcola_checksum(0);
    }
    if (!valido)
        ERRORE_DY("Checksum errato");
    for (int i = componenti.numero - 1; i >= 0; i--)
        componenti.voci[i]->leggi_setup(f);
    // Applied once at the end, when every component has read its values; this also rebuilds the
    // masses.
    applica_setup();
}

// Uses the bodywork with the largest wake factor; on a tie the one with the higher index wins, as
// the loop runs backward and asks for strictly more. With no factor above 0 the wake is zero and
// the result is 1. A factor of 0.3 at speed 60 with a wind of 10 along the same axis gives 0.3 *
// 50 = 15.
float veicolo_dy::calcola_scia(const ambiente_dy& ambiente, float scia[3])
{
    carenatura_dy* migliore = nullptr;
    float fattore = 0.0f;
    for (int i = carenature.numero - 1; i >= 0; i--) {
        carenatura_dy* c = carenature.voci[i];
        if (c->fattore_scia.valore > fattore) {
            fattore = c->fattore_scia.valore;
            migliore = c;
        }
    }
    if (!migliore) {
        scia[0] = scia[1] = scia[2] = 0.0f;
        return 1.0f;
    }
    for (int i = 0; i < 3; i++)
        scia[i] = fattore * (cinematica->vel_lineare_mondo[i] - ambiente.vento[i]);
    return migliore->dispersione_scia.valore;
}

// ---------------------------------------------------------------------------------------------
// Operations of the game.

void veicolo_dy::imposta_guida_ia(bool attiva)
{
    bool attuale = (flag & CORPO_GUIDA_IA) != 0;
    if (attiva == attuale)
        return;
    // The components receive a pointer to this vehicle's own data, or null when the AI is switched
    // off; the early return keeps them from being set twice to the same state.
    for (int i = componenti_ordinati.numero - 1; i >= 0; i--)
        componenti_ordinati.voci[i]->imposta_dati_guida_ia(attiva ? &dati_guida_ia : nullptr);
    if (attiva)
        flag |= CORPO_GUIDA_IA;
    else
        flag &= ~CORPO_GUIDA_IA;
}

// A negative index changes all the wheels; an index past the last wheel changes none.
void veicolo_dy::cambia_gomme(int indice)
{
    for (int i = ruote.numero - 1; i >= 0; i--)
        if (indice < 0 || i == indice)
            ruote.voci[i]->monta_gomme_nuove();
}

// Only lowers wear: with a limit of 0.5, wheels at 0.6 and 0.2 end at 0.5 and 0.2.
void veicolo_dy::limita_usura_gomme(float x)
{
    for (int i = ruote.numero - 1; i >= 0; i--)
        if (ruote.voci[i]->usura() > x)
            ruote.voci[i]->imposta_usura(x);
}

void veicolo_dy::azzera_degrado_gomme()
{
    for (int i = ruote.numero - 1; i >= 0; i--)
        ruote.voci[i]->azzera_degrado();
}

float veicolo_dy::calcola_carico_aero(float velocita)
{
    float somma = 0.0f;
    for (int i = carenature.numero - 1; i >= 0; i--)
        somma += carenature.voci[i]->forza_verticale(velocita);
    for (int i = alettoni.numero - 1; i >= 0; i--)
        somma += alettoni.voci[i]->forza_verticale(velocita);
    // Upward force is positive in the components, so the sign is turned to make downforce
    // positive: -1500 and -2500 give 4000.
    return -somma;
}

float veicolo_dy::calcola_fattore_carico_aero(float velocita)
{
    float L = calcola_carico_aero(velocita);
    float We = massa_a_vuoto.valore * GRAVITA_DY;
    float W = massa * GRAVITA_DY;
    float k = dati_guida_ia.parola[IA_ADERENZA_LATERALE];
    // A net lift beyond the empty weight has no meaningful factor: fall back to the no-aero value.
    float denominatore = (We + L) * W;
    // Without aero load this reduces to k, so the result is sqrt(k), the same as the fallback.
    // With empty weight 10000, actual weight 12000, load 6000 and k 1.5 it is 270000000 /
    // 192000000 = 1.406, and the factor is about 1.186.
    float radicando = denominatore > 0.0f ? (L + W) * k * We / denominatore : -1.0f;
    // The negated test also sends a NaN to the fallback.
    if (!(radicando >= 0.0f))
        return std::sqrt(k > 0.0f ? k : 0.0f);
    return std::sqrt(radicando);
}

// These accessors take the position of the part among those of its kind, in loading order. The
// pointer is lent without a new reference, so it must not outlive the vehicle unless the caller
// takes one.
ruota_dy* veicolo_dy::ruota(int i) { return accedi(ruote, i, "ruota fuori range"); }
differenziale_dy* veicolo_dy::differenziale(int i) { return accedi(differenziali, i, "diff fuori range"); }
scatola_cambio_dy* veicolo_dy::cambio(int i) { return accedi(cambi, i, "cambio fuori range"); }
scatola_sterzo_dy* veicolo_dy::sterzo(int i) { return accedi(sterzi, i, "sterzo fuori range"); }
freno_ruota_dy* veicolo_dy::freno(int i) { return accedi(freni, i, "freno fuori range"); }
sospensione_dy* veicolo_dy::sospensione(int i) { return accedi(sospensioni, i, "sosp fuori range"); }
sospensione_centrale_dy* veicolo_dy::sospensione_centrale(int i)
{
    return accedi(sospensioni_centrali, i, "sospensione centrale fuori range");
}
motore_dy* veicolo_dy::motore(int i) { return accedi(motori, i, "motore fuori range"); }
kers_dy* veicolo_dy::unita_kers(int i) { return accedi(kers, i, "kers fuori range"); }
carenatura_dy* veicolo_dy::carenatura(int i) { return accedi(carenature, i, "carrozzeria fuori range"); }
alettone_dy* veicolo_dy::alettone(int i) { return accedi(alettoni, i, "alettone fuori range"); }
controllo_abs_dy* veicolo_dy::abs(int i) { return accedi(controlli_abs, i, "abs fuori range"); }
controllo_asr_dy* veicolo_dy::asr(int i) { return accedi(controlli_asr, i, "asr fuori range"); }
controllo_mappatura_dy* veicolo_dy::mappatura(int i) { return accedi(mappature, i, "mappatura fuori range"); }
serbatoio_dy* veicolo_dy::serbatoio(int i) { return accedi(serbatoi, i, "serbatoio fuori range"); }
