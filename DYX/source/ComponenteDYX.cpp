/*
 * Reads component data from text files and gives components their default behaviour. A tokenizer
 * feeds the line readers, which scale the numbers into parameter records and pass them to value
 * checks; a bad value is remembered rather than thrown, and the loader asks for it afterwards with
 * valore_rifiutato_dy. Parameter tables read from the same path are shared when their contents
 * match. The base component supplies neutral hooks, so that a body can call them on any component
 * while derived classes replace those they need.
 */
#include "ComponenteDYX.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KQ_Cache.h"
#include "KQ_File.h"
#include "KQ_Parole.h"
#include "SagomaDYX.h"

// ---------------------------------------------------------------------------------------------
// Failures and the models directory.

void errore_dy(const char* messaggio, const char* sorgente, int linea)
{
    scrivi_log(2, messaggio, 0, sorgente, linea);
    // The exception is the pointer itself, so the text has to stay valid after the stack is
    // unwound.
    throw messaggio;
}

// File names are joined to this prefix with no separator added, so it must end in one, as the
// initial value does.
char directory_modelli[128] = ":modelli:";

void imposta_directory_modelli(const char* directory)
{
    if (strlen(directory) >= sizeof directory_modelli)
        scrivi_log(3, directory, 0, __FILE__, __LINE__);
    strcpy(directory_modelli, directory);
}

const char* percorso_componente(const char* nome, const char* estensione)
{
    // One static buffer serves all calls: the next call overwrites the path returned by this one.
    static char percorso[1024];
    int n = snprintf(percorso, sizeof percorso, "%s%s%s", directory_modelli, nome, estensione);
    // snprintf returns the length it needed, so a result of 1024 or more means the path was cut.
    if (n < 0 || n >= (int)sizeof percorso)
        ERRORE_DY(testo_da_lanciare(percorso));
    return percorso;
}

// ---------------------------------------------------------------------------------------------
// Tokenizer.

namespace {

// The first character after the whitespace, or EOF.
int salta_spazi(FILE* f)
{
    int c;
    do {
        c = fgetc(f);
    } while (spazio_parola(c));
    return c;
}

}  // namespace

lettore_dyx::lettore_dyx(file& f) : flusso_(f.flusso), inizio_ultimo_(-1) { buffer_[0] = 0; }

// The returned word lies in buffer_ and lasts until the next read. At the end of the file the
// result is null and the mark used by rimetti is cleared.
const char* lettore_dyx::token()
{
    int c = salta_spazi(flusso_);
    if (c == EOF) {
        inizio_ultimo_ = -1;
        buffer_[0] = 0;
        return nullptr;
    }
    // The character goes back first, so that the word read next still begins with it.
    ungetc(c, flusso_);
    inizio_ultimo_ = ftell(flusso_);
    prossima_parola(flusso_, buffer_, sizeof buffer_);
    return buffer_;
}

// Goes back by one word at most: the mark is cleared here, so a second call in a row does nothing,
// as does a call after the end of the file.
void lettore_dyx::rimetti()
{
    if (inizio_ultimo_ >= 0)
        fseek(flusso_, inizio_ultimo_, SEEK_SET);
    inizio_ultimo_ = -1;
}

// When the next word is not a number it is put back and v keeps its value. The line readers rely
// on this for optional numbers, since the word may be the key of the next line.
bool lettore_dyx::numero(float& v)
{
    const char* t = token();
    if (!t)
        return false;
    char* fine;
    // strtof takes the longest numeric start of the word, so "12abc" gives 12 and the rest is
    // dropped. It also accepts "nan" and "inf", which controlla_valore rejects later.
    float x = strtof(t, &fine);
    if (fine == t) {
        rimetti();
        return false;
    }
    v = x;
    return true;
}

bool lettore_dyx::intero(int32_t& v)
{
    const char* t = token();
    if (!t)
        return false;
    char* fine;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // mistaken for a new one.
    errno = 0;
    long x = strtol(t, &fine, 10);
    if (fine == t) {
        rimetti();
        return false;
    }
    // Out of range values saturate: 3000000000 becomes 2147483647. The errno test serves platforms
    // with a 32-bit long, the comparisons those with a 64-bit one.
    if (errno == ERANGE || x > INT32_MAX || x < INT32_MIN)
        x = x < 0 ? INT32_MIN : INT32_MAX;
    v = (int32_t)x;
    return true;
}

// Whitespace is consumed, but the first other character is put back for the next token.
bool lettore_dyx::fine_file()
{
    int c = salta_spazi(flusso_);
    if (c == EOF)
        return true;
    ungetc(c, flusso_);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Values a component cannot run with.

namespace {

// Keys of physical quantities (mass, inertia, thermal capacity, stiffness, radius, area) that must be
// positive: zero or less turns the step's divisions and square roots into NaN.
const char* const chiavi_positive[] = {
    // wheels and tyres
    "MASSA", "INERZIA", "RAGGIO", "RCERCHIO", "LARGHEZZA", "KCERC", "CAPACTERMICA(PERMC)", "SPESSORETOT",
    "SPESSORECONTATTO", "ARAFFREDARIA", "KYEQUIVP1", "KZEQUIVP1", "KXEQUIVP1", "KZBATTISTRADAP1",
    "KXBATTISTRADAP1",
    // brakes and pumps
    "MASSAD1", "INERZIAD1", "RAGGIOFRENOD1", "ARAFFREDAMD1", "CAPACTERMICAD1", "AREAPOMPANTIP1", "AREACILINANT",
    "AREACILINPOS", "AREATOTCIL",
    // suspension
    "MASSANONSOSP", "KLINEARE", "KTAMPONE",
    // collapsible elements
    "KBUMP", "AREABUMP",
    // the vehicle's body
    "MASSAAVUOTO", "R2INERZIABASE",
};

// Above this a physical quantity overflows the step's products (1e12 kg, N/m, J/K, m, m2...).
constexpr float massimo_fisico = 1e12f;

bool deve_essere_positivo(const char* etichetta)
{
    for (const char* k : chiavi_positive)
        if (strcmp(etichetta, k) == 0)
            return true;
    return false;
}

// The first value the line readers could not take since the record was last read: key and reason.
thread_local char valore_rifiutato[200] = "";

// Keeps the first rejection alone; later ones are ignored until valore_rifiutato_dy empties the
// buffer.
void rifiuta_valore(const char* etichetta, const char* motivo)
{
    if (valore_rifiutato[0] == '\0')
        snprintf(valore_rifiutato, sizeof valore_rifiutato, "Valore %s per %s", motivo, etichetta);
}

}  // namespace

// Records a bad value without changing it or stopping the load. Finiteness is required of any key,
// sign and scale of the listed ones: a zero KBUMP is recorded as "Valore non positivo per KBUMP",
// while a zero LBUMP passes.
void controlla_valore(const char* etichetta, float valore)
{
    if (!std::isfinite(valore))
        rifiuta_valore(etichetta, "non finito");
    else if (deve_essere_positivo(etichetta) && !(valore > 0.0f))
        rifiuta_valore(etichetta, "non positivo");
    else if (deve_essere_positivo(etichetta) && valore > massimo_fisico)
        rifiuta_valore(etichetta, "fuori scala");
}

// Returns null if nothing was rejected. Reading the message also clears it, and since the buffer
// is per thread, the call must come from the thread that did the loading.
const char* valore_rifiutato_dy()
{
    if (valore_rifiutato[0] == '\0')
        return nullptr;
    const char* t = testo_da_lanciare(valore_rifiutato);
    valore_rifiutato[0] = '\0';
    return t;
}

// ---------------------------------------------------------------------------------------------
// Headers.

bool controlla_intestazione_dyx(file& f, const char* tipo, const char* versione_minima)
{
    // Five words are consumed: one starting with DYXM, one ignored, the type, one ignored, the
    // version. On success the stream stands just after the version.
    lettore_dyx l(f);
    const char* t = l.token();
    if (!t || strncmp(t, "DYXM", 4) != 0)
        return false;
    if (!l.token())
        return false;
    t = l.token();
    if (!t || strcmp(t, tipo) != 0)
        return false;
    if (!l.token())
        return false;
    t = l.token();
    // Versions compare as text, character by character: "1.05" passes a minimum of "1.04", but
    // "10" sorts before "9".
    return t && strcmp(t, versione_minima) >= 0;
}

void richiedi_intestazione_dyx(file& f, const char* tipo, const char* versione_minima, const char* messaggio,
                               const char* sorgente, int linea)
{
    if (!controlla_intestazione_dyx(f, tipo, versione_minima))
        errore_dy(messaggio, sorgente, linea);
}

// Throws on a mismatch instead of returning false. The second, fourth and fifth words are consumed
// without being examined.
void controlla_intestazione_quvm(file& f, const char* tipo)
{
    lettore_dyx l(f);
    const char* t = l.token();
    if (!t || strncmp(t, "QUVM", 4) != 0)
        ERRORE_DY("File non QUVM");
    l.token();
    t = l.token();
    if (!t || strcmp(t, tipo) != 0)
        ERRORE_DY("file di tipo errato!");
    l.token();
    l.token();
}

// ---------------------------------------------------------------------------------------------
// Parameter lines.

void leggi_regolazione(lettore_dyx& l, regolazione_dy& r, const char* etichetta, float scala)
{
    // Only the pointer to the key is kept, so the string must outlive r.
    r.etichetta = etichetta;
    r.scala = scala;
    // The key in the file is skipped, not compared with etichetta, so calls have to follow the
    // order of the lines in the file.
    l.token();
    float a, b;
    int32_t passi;
    bool ha_a = l.numero(a);
    // The second number is tried only after a first one; a word that is no number stays in the
    // stream for the next reader.
    bool ha_b = ha_a && l.numero(b);
    if (ha_a)
        r.minimo = a * scala;
    if (ha_b)
        r.massimo = b * scala;
    if (ha_b && l.intero(passi))
        r.passi = passi;
    // With both limits present the value starts at their midpoint: 10 and 30 at scale 0.5 give
    // limits 5 and 15 and value 10. With one number, the upper limit and the value stay as they
    // were.
    if (ha_b)
        r.valore = (r.minimo + r.massimo) * 0.5f;
    controlla_valore(etichetta, r.minimo);
    controlla_valore(etichetta, r.massimo);
    controlla_valore(etichetta, r.valore);
}

// Without a number the old value stays, and it is still checked. A file value of 100 at scale
// 0.00392 is stored as 0.392.
void leggi_parametro(lettore_dyx& l, parametro_dy& p, const char* etichetta, float scala)
{
    p.etichetta = etichetta;
    p.scala = scala;
    l.token();
    float x;
    if (l.numero(x))
        p.valore = x * scala;
    controlla_valore(etichetta, p.valore);
}

void leggi_parametro_doppio(lettore_dyx& l, parametro_dy& p, const char* etichetta, float scala)
{
    p.etichetta = etichetta;
    p.scala = scala;
    l.token();
    float x;
    // Without a first number both values stay as they were and neither is checked.
    if (!l.numero(x))
        return;
    p.valore = x * scala;
    controlla_valore(etichetta, p.valore);
    if (l.numero(x)) {
        p.valore2 = x * scala;
        controlla_valore(etichetta, p.valore2);
    }
}

void leggi_parametro_intero(lettore_dyx& l, parametro_intero_dy& p, const char* etichetta, int32_t scala)
{
    p.etichetta = etichetta;
    p.scala = scala;
    l.token();
    float x;
    // The bounds keep the conversion to int32_t defined, and NaN fails them too. The fraction is
    // cut before scaling, so 2.9 at scale 10 gives 20.
    if (l.numero(x) && x > -2147483648.0f && x < 2147483648.0f)
        p.valore = (int32_t)x * scala;
}

void leggi_parametro_intero_doppio(lettore_dyx& l, parametro_intero_dy& p, const char* etichetta,
                                   int32_t scala)
{
    p.etichetta = etichetta;
    p.scala = scala;
    l.token();
    int32_t x;
    if (!l.intero(x))
        return;
    p.valore = x * scala;
    if (l.intero(x))
        p.valore2 = x * scala;
}

// Stops at the first word that is not a number: components already read keep their new value, the
// others their old one. Signs are free here, so only finiteness is checked.
void leggi_vettore(lettore_dyx& l, parametro_vettore_dy& p, const char* etichetta, float scala)
{
    p.etichetta = etichetta;
    p.scala = scala;
    l.token();
    for (int i = 0; i < 3; i++) {
        float x;
        if (!l.numero(x))
            return;
        p.valore[i] = x * scala;
        if (!std::isfinite(p.valore[i]))
            rifiuta_valore(etichetta, "non finito");
    }
}

// Divides by the scale so that the file holds unscaled units; leggi_regolazione_setup multiplies
// it back. The scale must not be zero.
void scrivi_regolazione_setup(file& f, const regolazione_dy& r)
{
    fprintf(f.flusso, "%s %f\n", r.etichetta, r.valore / r.scala);
}

void leggi_regolazione_setup(lettore_dyx& l, regolazione_dy& r)
{
    l.token();
    float x;
    if (!l.numero(x) || x != x)  // not a number keeps the value, as a failed scan does
        return;
    float v = x * r.scala;
    // The limits may be stored in descending order, so they are sorted before clamping: with
    // limits 15 and 5, a value of 20 becomes 15.
    float basso = r.minimo < r.massimo ? r.minimo : r.massimo;
    float alto = r.minimo < r.massimo ? r.massimo : r.minimo;
    if (v < basso)
        v = basso;
    if (v > alto)
        v = alto;
    r.valore = v;
}

// Adds the bit pattern instead of the number, so no rounding enters and the sum wraps modulo 2^32;
// 1.0f adds 0x3F800000.
uint32_t somma_checksum(uint32_t somma, float valore)
{
    uint32_t bit;
    memcpy(&bit, &valore, sizeof bit);
    return somma + bit;
}

uint32_t somma_checksum(uint32_t somma, int32_t valore)
{
    return somma + (uint32_t)valore;
}

// Sums the limits but not the current value, so moving a setting within its range leaves the
// checksum unchanged.
uint32_t somma_intervallo(uint32_t somma, const regolazione_dy& r)
{
    return somma_checksum(somma_checksum(somma, r.minimo), r.massimo);
}

namespace {
// Registered by the path of their file; a hit is shared only when its entries are those just read.
cache<tabella_parametri_dy*, 256> cache_parametri;
}  // namespace

// A count of zero or less still allocates one entry, while numero is 0, so voci is a valid array
// and loops over it do nothing.
tabella_parametri_dy::tabella_parametri_dy(int32_t n)
    : oggetto(crea_etichetta("TPAR")), voci(new parametro_dy[n > 0 ? n : 1]), numero(n > 0 ? n : 0)
{
}

tabella_parametri_dy::~tabella_parametri_dy()
{
    // Leaves the cache before the entries are freed, so that a later lookup cannot find a dead
    // table. This also runs for tables that were not registered.
    cache_parametri.rimuovi(this);
    delete[] voci;
}

bool tabella_parametri_dy::uguale(const tabella_parametri_dy& altra) const
{
    if (numero != altra.numero)
        return false;
    for (int32_t i = 0; i < numero; i++) {
        const parametro_dy& a = voci[i];
        const parametro_dy& b = altra.voci[i];
        // Bit patterns, so that a NaN or a signed zero read from the file is not taken for another number.
        if (std::memcmp(&a.valore, &b.valore, sizeof a.valore) != 0 ||
            std::memcmp(&a.valore2, &b.valore2, sizeof a.valore2) != 0 ||
            std::memcmp(&a.scala, &b.scala, sizeof a.scala) != 0 || std::strcmp(a.etichetta, b.etichetta) != 0)
            return false;
    }
    return true;
}

// Consumes the caller's reference to letta and returns one reference to the table to use. If the
// path is known but the contents differ, letta is returned unregistered and the earlier table
// keeps its place in the cache.
tabella_parametri_dy* condividi_parametri(const char* percorso, tabella_parametri_dy* letta)
{
    tabella_parametri_dy* condivisa = cache_parametri.trova(percorso);
    if (condivisa != nullptr && condivisa->uguale(*letta)) {
        rilascia(letta);
        return condivisa;
    }
    rilascia(condivisa);
    if (condivisa == nullptr)
        cache_parametri.registra(percorso, letta);
    return letta;
}

// ---------------------------------------------------------------------------------------------
// Command block and AI record.

void comandi_veicolo_dy::azzera()
{
    for (int i = 0; i < NUM_CANALI_DY; i++) {
        canale[i].intero = 0;
        canale[i].flag = 0;
    }
}

// One block is shared by the whole program, so writing through the returned pointer would move the
// controls of every component still using it.
comandi_veicolo_dy* comandi_zero_dy()
{
    static comandi_veicolo_dy zero = {};
    return &zero;
}

void dati_guida_ia_dy::inizializza()
{
    static const float iniziali[14] = {-0.1f, 0.1f, 0.0f, 0.0f, 1.0f, 0.0f,  0.0f,
                                       0.0f,  0.0f, 100.0f, 3.92e-5f, 100.0f, 1.0f, 1.0f};
    for (int i = 0; i < 14; i++)
        parola[i] = iniziali[i];
}

void dati_guida_ia_dy::azzera()
{
    // Both limits are saved first because inizializza overwrites all 14 words; they are the two
    // that outlive a reset.
    float zmin = parola[IA_Z_MINIMA], zmax = parola[IA_Z_MASSIMA];
    inizializza();
    parola[IA_Z_MINIMA] = zmin;
    parola[IA_Z_MASSIMA] = zmax;
}

// ---------------------------------------------------------------------------------------------
// Component.

componente_dy::componente_dy(const char* nome)
    : nodo(nome), flag(0), flag_salvati(0), cinematica(nullptr), sagome(1)
{
    priorita = 0;
    azzera_forze();
}

componente_dy::~componente_dy()
{
    rilascia(cinematica);
    cinematica = nullptr;
}

void componente_dy::azzera_forze()
{
    for (int i = 0; i < 3; i++)
        forza[i] = coppia[i] = 0.0f;
}

// Shapes already in sagome are not moved to the new frame, so the frame should be set before they
// are loaded, as elemento_collassabile_dy does.
void componente_dy::imposta_cinematica(cinematica_dy* nuova)
{
    if (nuova)
        oggetto::trattieni(nuova);
    rilascia(cinematica);
    cinematica = nuova;
}

void componente_dy::aggiungi_sagoma(sagoma_dy* s)
{
    if (!s)
        ERRORE_FATALE("Tentativo di trattenere puntatore nullo!", 0);
    sagome.aggiungi(s);
}

uint32_t componente_dy::calcola_checksum(uint32_t seme) { return seme; }
void componente_dy::scrivi_setup(file&) {}
void componente_dy::leggi_setup(file&) {}
void componente_dy::applica_setup() {}

void componente_dy::azzera()
{
    // The low 16 bits hold running state, the high 16 survive a reset: 0x00030005 becomes
    // 0x00030000.
    flag &= 0xFFFF0000u;
    azzera_forze();
}

// Zero load is the neutral answer: controlla_collisione then drops a pair of moving bodies,
// because the load is under its minimum.
void componente_dy::fornisci_parametri_contatto(contatto_dy& c) { c.carico = 0.0f; }
void componente_dy::calcola_contatto(contatto_dy&, float*, float*) {}
void componente_dy::calcola_forze(terreno_dy*, const ambiente_dy&, float*, float*) {}
// Forces pile up during a step and are cleared here, so an override has to call this or clear them
// itself.
void componente_dy::aggiorna(int) { azzera_forze(); }
void componente_dy::registra_stato(registratore&, uint32_t&, int32_t&) {}

void componente_dy::inizia_riproduzione(registratore& r)
{
    flag_salvati = flag;
    flag |= (r.tipo == tipo_registratore_rete) ? RIPRODUZIONE_RETE : RIPRODUZIONE_REPLAY;
}

void componente_dy::leggi_stato_registrato(registratore&, uint32_t&, int32_t&, int, int) {}

void componente_dy::termina_riproduzione()
{
    // Undoes what playback did to the low half of the flags; changes made meanwhile to the high
    // half stay.
    flag = (flag & 0xFFFF0000u) | (flag_salvati & 0xFFFFu);
    azzera_forze();
}
