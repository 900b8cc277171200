// The vehicle presentation: the file veicolo.y3dv, read in two halves (the description of what it names,
// then the loads of those resources), and the presentation's life.
#include "Veicolo3d.h"

#include "KQ_File.h"
#include "KQ_Log.h"
#include "Kr8_Composizione.h"
#include "Kr8_Font.h"
#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"
#include "LettoreConfig.h"
#include "MeccanicaRuotaDYX.h"
#include "Rombex.h"
#include "SoundDevice.h"
#include "VeicoloModello.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Both factors assume 500 steps a second: 1 km/h is 1 / 3.6 m/s, and divided by 500 that is
// 0.00055556 m per step. So 300 km/h becomes about 0.1667.
constexpr float giri_per_minuto = 0.00020933335f;  // rad per step per rpm
constexpr float km_h = 0.00055555557f;            // m per step per km/h

const char* const testo_caricamento = "Impossibile caricare y3dv";

// The position of a word is stored as the instrument type and compared with the strumento_
// constants, so the order here must match theirs. The same holds for the styles below and the
// stile_ constants.
const char* const parole_tipo[] = {"LEGENDA", "CONTAGIRI", "TACHIMETRO", "TACHIMETRO_MPH", "NMARCIA",
                                   "CARBURANTE", "ABS", "ASR", "KERS", "CARICAKERS", "FDUCT", "MULTIINFO", "INFO"};
const char* const parole_stile[] = {"LANCETTA", "DIGITALE", "BARRA", "SPIA"};

template <int N>
int32_t indice_parola(const char* const (&parole)[N], const char* parola)
{
    // The match is exact and case-sensitive; a word not in the table is a load error, not a
    // default.
    for (int i = 0; i < N; ++i)
        if (std::strcmp(parole[i], parola) == 0)
            return i;
    FALLISCI_CONFIG("Strumentazione sconosciuta", 0);
}

void copia_testo(char* destinazione, size_t dimensione, const char* testo)
{
    // Text that is too long is cut and still terminated. Going through "%s" keeps percent signs in
    // the text from being taken as conversions.
    std::snprintf(destinazione, dimensione, "%s", testo);
}

// A count in 0..massimo, else the section's own failure (a negative count fails as too many do).
int32_t conteggio(lettore_config& l, int32_t massimo, const char* messaggio)
{
    const int32_t n = l.intero();
    if (n < 0 || n > massimo)
        FALLISCI_CONFIG(messaggio, n);
    return n;
}

void leggi_reali(lettore_config& l, float* v, int n)
{
    for (int i = 0; i < n; ++i)
        v[i] = l.reale();
}

// Reads one sample. The first word decides how many values follow the four common ones: 7 tokens
// for an engine map, 12 for an engine sample and 3 for the rest. Reading the wrong number would
// shift everything after it in the file.
void leggi_campione(lettore_config& l, descrizione_veicolo3d& d, int i)
{
    campione_veicolo& c = d.campioni[i];
    const std::string tipo = l.token();
    d.file_campioni[i] = l.token();
    c.guadagno = l.reale();
    c.soglia = l.reale();
    c.volume_max = l.reale();
    c.fattore = l.reale();
    // Only the start of the word is compared, so longer words with the same beginning also match.
    // A word that fits neither test is read as a plain sample.
    if (tipo.compare(0, 16, "SAMPLEMAP_MOTORE") == 0) {
        d.database_campioni[i] = l.token();
        leggi_reali(l, c.motore, 6);
        c.mappa_motore = 1;
    } else if (tipo.compare(0, 13, "SAMPLE_MOTORE") == 0) {
        c.frequenza = l.reale();
        c.frequenza_max = l.reale();
        c.pendenza_frequenza = l.reale();
        c.doppio_base = l.reale();
        c.doppio_pendenza = l.reale();
        c.doppio_ritardo = l.reale();
        leggi_reali(l, c.motore, 6);
    } else {
        c.frequenza = l.reale();
        c.frequenza_max = l.reale();
        c.pendenza_frequenza = l.reale();
    }
}

// The per-slot conversions of the samples read (a slot beyond the count is left alone).
void converti_campioni(descrizione_veicolo3d& d)
{
    // The conversion depends on the slot, not on the type word, so the order of samples in the
    // file matters. The factor 1800 equals 1 / km_h.
    campione_veicolo* c = d.campioni;
    const int n = d.numero_campioni;
    if (n > 0)
        c[0].fattore *= 1800.0f;
    if (n > 1) {
        c[1].fattore /= 0.00043555556f;
        c[1].pendenza_frequenza *= 500.0f;
    }
    if (n > 2) {
        c[2].fattore *= 1800.0f;
        c[2].pendenza_frequenza *= 1800.0f;
    }
    if (n > 3) {
        c[3].fattore *= 1800.0f;
        // Marks a sample to be played once; carica_suoni turns this into a source that does not
        // loop.
        d.non_ripete[3] = true;
    }
    if (n > 4) {
        // A slope per rpm becomes one per radian per step: 1 turns into about 4777.
        c[4].pendenza_frequenza /= giri_per_minuto;
        c[4].motore[1] /= giri_per_minuto;
    }
    if (n > 7)
        d.non_ripete[7] = true;
    if (n > 8)
        d.non_ripete[8] = true;
    if (n > 9)
        c[9].fattore *= 500.0f;
    if (n > 10)
        c[10].fattore *= 500.0f;
    if (n > 11)
        c[11].fattore *= 0.00055555557f;
}

// Fields are read strictly in file order, including those kept as non_usati, because the format
// has no names to find them by.
void leggi_telecamera(lettore_config& l, telecamera_veicolo& t)
{
    leggi_reali(l, t.posizione, 3);
    leggi_reali(l, t.angoli, 3);
    t.vicino = l.reale();
    t.non_usati[0] = l.reale();
    t.non_usati[1] = l.reale();
    t.lontano = l.reale();
    t.semialtezza = l.reale();
    t.guadagno = l.reale();
    t.limite_ombre = l.reale();
    t.intervallo_ombre = l.reale();
    t.parametro_materiali = l.reale();
    const int32_t tipo = l.intero();
    // Types 1, 2 and 3 select their own mode; other numbers fall back to the fixed camera without
    // an error.
    t.modo = tipo == 2 ? telecamera_sterzo : tipo == 3 ? telecamera_oscillante : tipo == 1 ? telecamera_fissa_2 : telecamera_fissa;
    // The two speeds are given in km/h and kept in metres per step, the unit of the model's
    // speeds.
    t.scala_ambiente[0] = l.reale() * km_h;
    t.scala_ambiente[1] = l.reale() * km_h;
    t.distanza_riferimento = l.reale();
    t.livello_filtro = l.reale();
    t.livello_secco = l.reale();
    t.taglio = l.reale();
    // The file groups gain, delay and feedback per echo, while the structure keeps one array for
    // each of the three.
    for (int k = 0; k < 3; ++k) {
        t.guadagni_eco[k] = l.reale();
        t.ritardi_eco[k] = l.reale();
        t.retroazione_eco[k] = l.intero();
    }
    // The closing integer is read and dropped so that the next camera starts at the right token.
    l.intero();
}

// Reads the part common to all instruments, then the fields of its style. The material name goes
// to the caller separately, since the material itself is loaded later by carica.
void leggi_strumento(lettore_config& l, strumento_veicolo& s, std::string& materiale)
{
    // Clears leftovers, because each style fills just some of the fields; the text in particular
    // must start empty.
    s = strumento_veicolo{};
    s.tipo = indice_parola(parole_tipo, l.token());
    s.stile = indice_parola(parole_stile, l.token());
    s.montaggio = l.intero();
    l.salta();
    materiale = l.token();
    leggi_reali(l, s.posizione, 3);
    s.inclinazione = l.reale();
    s.dimensione = l.reale();
    const bool contagiri = s.tipo == strumento_contagiri;
    switch (s.stile) {
    case stile_lancetta:
        s.altezza = l.reale();
        s.base = l.reale();
        s.soglia = l.reale();
        s.scala = l.reale();
        if (contagiri) {
            // The threshold is a speed and is multiplied, while the scale is a movement per unit
            // of speed and is divided. Their product stays the same: 1000 rpm becomes about 0.209
            // and a scale of 0.02 about 95.5. TACHIMETRO_MPH keeps its values as read.
            s.soglia *= giri_per_minuto;
            s.scala /= giri_per_minuto;
        } else if (s.tipo == strumento_tachimetro) {
            s.soglia *= km_h;
            s.scala /= km_h;
        }
        break;
    case stile_digitale:
        if (s.tipo == strumento_multiinfo) {
            copia_testo(s.testo, sizeof s.testo, l.token());
            const std::string info = l.token();
            // Names other than these two give -1.
            s.param1 = info == "BILFRENATA" ? 2 : info == "MAPPAMOTORE" ? 4 : -1;
            s.param2 = l.intero();
        } else if (s.tipo == strumento_info) {
            s.param1 = l.intero();
            s.param2 = l.intero();
        } else if (s.tipo != strumento_nmarcia) {
            copia_testo(s.testo, sizeof s.testo, l.token());
        }
        // A text that is not an acceptable number format is flagged for display as it stands. An
        // empty text, as for the gear, passes the check and is not flagged.
        s.testo_letterale = !formato_strumento_sicuro(s.testo);
        break;
    case stile_barra:
        s.param1 = l.intero();
        s.param2 = l.intero();
        // The two numbers are also kept as characters. The zero left between them at testo[1]
        // makes testo[0] a one-character string: 65 reads as "A".
        s.testo[0] = static_cast<char>(s.param1);
        s.testo[2] = static_cast<char>(s.param2);
        s.altezza = l.reale();
        s.base = l.reale();
        s.soglia = l.reale();
        s.scala = l.reale();
        if (contagiri) {
            // Unlike the needle, the bar has its scale in the same unit as the threshold, so both
            // are multiplied and their ratio is unchanged.
            s.soglia *= giri_per_minuto;
            s.scala *= giri_per_minuto;
        }
        break;
    default:  // stile_spia
        s.altezza = l.reale();
        s.soglia = l.reale();
        s.scala = l.reale();
        // Here the scale stays as read and just the threshold is converted.
        if (contagiri)
            s.soglia *= giri_per_minuto;
        break;
    }
}

// "<cartella><nome>" into a path buffer of 256 characters; a path that does not fit is a load error.
std::string percorso_in(const char* cartella, const std::string& nome)
{
    std::string p = std::string(cartella) + nome;
    // The limit is 255 characters plus the terminating zero.
    if (p.size() > 255)
        FALLISCI_CONFIG(p.c_str(), 0);
    return p;
}

int32_t numero_mescole(ruota_dy* r)
{
    // Only wheels of this derived type have several compounds; the cast gives null for others,
    // which count as one.
    if (auto* t = dynamic_cast<ruota_ttm_dy*>(r))
        return t->numero_mescole();
    return 1;
}

// Moves the caller's reference of a loaded composition into the list.
void aggiungi_caricata(elenco<composizione3d>& lista, composizione3d* c)
{
    lista.aggiungi(c);
    rilascia(c);
}

}  // namespace

void rilascia_campione(campione_veicolo& c)
{
    // Slots that were never loaded have no source and are skipped. The sound is stopped before its
    // reference is dropped, so the device is not left playing a source that may be gone.
    if (c.sorgente != nullptr) {
        dispositivo_audio.ferma_suono(c.sorgente);
        rilascia(c.sorgente);
        c.sorgente = nullptr;
    }
}

// The parsing half ---------------------------------------------------------------------------------

bool formato_strumento_sicuro(const char* testo)
{
    // Accepts text with at most one floating-point conversion, whose width and precision have up
    // to two digits. "%3.1f" and "100%%" pass; "%d", "%s", "%-5f", "%123f" and "%f %f" do not,
    // since the text is meant to be formatted with a single number.
    int conversioni = 0;
    for (const char* p = testo; *p != '\0'; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        int cifre = 0;
        while (*p >= '0' && *p <= '9') {
            ++p;
            ++cifre;
        }
        if (cifre > 2)
            return false;
        if (*p == '.') {
            ++p;
            cifre = 0;
            while (*p >= '0' && *p <= '9') {
                ++p;
                ++cifre;
            }
            if (cifre > 2)
                return false;
        }
        // This also catches a percent sign at the end of the text: p then stands on the
        // terminating zero, and returning here keeps the loop from stepping past it.
        if (*p != 'f' && *p != 'e' && *p != 'g')
            return false;
        if (++conversioni > 1)
            return false;
    }
    return true;
}

// Fills d without loading any resource. The format is positional: skipped tokens are labels or
// unused values, so adding or removing a read moves all that follow.
void leggi_descrizione_veicolo3d(std::FILE* f, descrizione_veicolo3d& d)
{
    lettore_config l(f);
    if (std::strncmp(l.token(), "Y3DV", 4) != 0)
        FALLISCI_CONFIG("File non Y3DV", 0);
    l.salta(4);
    l.salta(2);  // chassis
    l.salta(2);  // cockpit
    l.salta(2);  // steering wheel
    leggi_reali(l, d.posizione_volante, 3);
    d.inclinazione_volante = l.reale();
    leggi_reali(l, d.volante_non_usati, 2);
    l.salta(2);
    l.salta(2);  // driver
    leggi_reali(l, d.posizione_pilota, 3);
    l.salta(2);  // wheels
    l.salta();
    // These three flags decide whether carica_modelli looks for hub, suspension and wing models.
    d.mozzi = l.intero() != 0;
    l.salta();
    d.sospensioni = l.intero() != 0;
    l.salta();
    d.alettoni = l.intero() != 0;

    l.salta();
    const int32_t materiali = l.intero();
    // There is no upper limit because the names go into a growing list; the integer after each
    // name is read and dropped.
    if (materiali < 0)
        FALLISCI_CONFIG("numero errato", materiali);
    for (int32_t i = 0; i < materiali; ++i) {
        l.salta();
        d.materiali.emplace_back(l.token());
        l.intero();
    }

    l.salta(5);
    const char* chiave = l.token();
    // The shadow type is optional. If the keyword is there, its number and one further token are
    // consumed; if not, the token just read was already that further one. Either way the five
    // shadow values come next.
    if (std::strncmp(chiave, "SHA", 3) == 0) {
        d.tipo_ombra = l.intero();
        l.token();
    }
    // The file gives elements 1 to 4 first and element 0 last.
    leggi_reali(l, d.ombra + 1, 4);
    d.ombra[0] = l.reale();

    l.salta();
    d.numero_campioni = conteggio(l, massimo_campioni_veicolo, "Troppi Sample Base");
    for (int i = 0; i < d.numero_campioni; ++i)
        leggi_campione(l, d, i);
    // Runs after the whole list is read, since the conversions need the final count.
    converti_campioni(d);

    // An older layout has a different word here and is refused before its numbers are misread as
    // cameras.
    if (std::strncmp(l.token(), "TEL", 3) != 0)
        FALLISCI_CONFIG("Vecchio Formato Telecamere!", 0);
    d.numero_telecamere = conteggio(l, massimo_telecamere_veicolo, "Troppe telecamere");
    for (int i = 0; i < d.numero_telecamere; ++i)
        leggi_telecamera(l, d.telecamere[i]);

    l.salta();
    l.intero();
    d.numero_strumenti = conteggio(l, massimo_strumenti_veicolo, "Troppa strumentaz");
    for (int i = 0; i < d.numero_strumenti; ++i)
        leggi_strumento(l, d.strumenti[i], d.materiali_strumenti[i]);

    l.salta();
    d.numero_anteprime = conteggio(l, massimo_anteprime_veicolo, "Troppi schemini");
    for (int i = 0; i < d.numero_anteprime; ++i) {
        anteprima_veicolo& a = d.anteprime[i];
        leggi_reali(l, a.finestra, 4);
        leggi_reali(l, a.angoli, 3);
        leggi_reali(l, a.colore, 4);
    }
}

// Normalised cross product of a and b. Swapping them flips the result: a = (1, 0, 0) and b = (0,
// 0, 1) give (0, -1, 0).
void normale_frammento(const float a[3], const float b[3], float normale[3])
{
    const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float lunghezza = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Parallel or zero edges have no normal, and dividing by their length would give invalid
    // numbers, so straight up is used.
    if (lunghezza < 1e-36f) {
        normale[0] = 0.0f;
        normale[1] = 1.0f;
        normale[2] = 0.0f;
        return;
    }
    for (int i = 0; i < 3; ++i)
        normale[i] = n[i] / lunghezza;
}

// Gives a fragment a random place, shape and texture point. Offsets run from -1 to 0.999 sideways
// and 0 to 0.999 upwards, edges from -0.2 to 0.199; a draw of 1500 gives a sideways offset of 0.5.
void inizializza_frammento(frammento_veicolo& f)
{
    auto r = [](int n) { return static_cast<float>(std::rand() % n); };
    f.offset[0] = r(2000) / 1000.0f - 1.0f;
    f.offset[1] = r(1000) / 1000.0f;
    f.offset[2] = r(2000) / 1000.0f - 1.0f;
    for (int i = 0; i < 3; ++i)
        f.lato1[i] = r(400) / 1000.0f - 0.2f;
    for (int i = 0; i < 3; ++i)
        f.lato2[i] = r(400) / 1000.0f - 0.2f;
    // Needs both edges, so it follows the two loops.
    normale_frammento(f.lato1, f.lato2, f.normale);
    f.coordinate[0] = r(1000) / 1000.0f;
    f.coordinate[1] = r(1000) / 1000.0f;
}

// The presentation -----------------------------------------------------------------------------------

veicolo3d::veicolo3d(veicolo_modello* m, veicolo3d** slot)
    : oggetto3d(m), modello_veicolo(m), collegamento(slot), carattere(nullptr), telaio(nullptr),
      abitacolo(nullptr), volante(nullptr), posizione_volante{0, 0, 0}, inclinazione_volante(0.0f),
      volante_non_usati{0, 0}, pilota3d(nullptr), posizione_pilota{0, 0, 0},
      ruote(m->ruote.numero * 8 > 0 ? m->ruote.numero * 8 : 1),
      mozzi(m->sospensioni.numero > 0 ? m->sospensioni.numero : 1),
      sospensioni3d(m->sospensioni.numero > 0 ? m->sospensioni.numero : 1),
      alettoni3d(m->alettoni.numero > 0 ? m->alettoni.numero : 1), modelli(8), numero_lotti(0), inizio_telaio(0),
      inizio_ruote(0), inizio_mozzi(0), inizio_sospensioni(0), inizio_alettoni(0), urti_applicati{}, materiali(8),
      frammenti{}, tipo_ombra(1), mappa_occlusione(nullptr), ombra{0, 0, 0, 0, 0}, matrice_vista{},
      punto_telecamera{0, 0, 0}, numero_campioni(0), numero_suoni_superficie(0), picco_urto(0.0f),
      velocita_motore_prec(0.0f), tempo_motore_prec(0), guasto_motore_prec(0), marcia_prec(0), telecamere{},
      conteggio_telecamere(0), strumenti{}, numero_strumenti(0), anteprime{}, numero_anteprime(0), a_bordo(false), ultima_imbardata(0.0f)
{
    // Keeps the model alive as long as its presentation. Loading is left to carica, so that a
    // failure there meets a complete object whose destructor can clean up.
    oggetto::trattieni(modello_veicolo);
}

veicolo3d::~veicolo3d()
{
    // The count covers just the instruments whose material was loaded, as carica raises it one at
    // a time.
    for (int i = 0; i < numero_strumenti; ++i)
        rilascia(strumenti[i].materiale);
    for (campione_veicolo& c : suoni_superficie)
        rilascia_campione(c);
    for (campione_veicolo& c : campioni)
        rilascia_campione(c);
    rilascia(mappa_occlusione);
    rilascia(telaio);
    rilascia(abitacolo);
    rilascia(volante);
    rilascia(pilota3d);
    rilascia(carattere);
    // The slot lies inside the model, so it is cleared before the model's reference is returned
    // below, which may destroy it. The comparison spares a slot that now points to another
    // presentation.
    if (collegamento != nullptr && *collegamento == this)
        *collegamento = nullptr;
    rilascia(modello_veicolo);
}

corpo_rigido_dy* veicolo3d::modello()
{
    return modello_veicolo;
}

void veicolo3d::prepara_frame() {}

int32_t veicolo3d::numero_telecamere()
{
    return conteggio_telecamere;
}

void veicolo3d::azzera_stato_vista()
{
    a_bordo = false;
}

// Parses the whole description first, then loads what it names. Meant to run once on a new object;
// exceptions pass to ottieni_veicolo3d, which discards the object.
void veicolo3d::carica()
{
    const char* nome = modello_veicolo->nome;
    char cartella[256];
    // snprintf returns the length it needed, so a value not below the buffer size means the path
    // was cut.
    if (std::snprintf(cartella, sizeof cartella, "veicoli/%s/", nome) >= static_cast<int>(sizeof cartella))
        FALLISCI_CONFIG(nome, 0);
    const std::string percorso = percorso_in(cartella, "oggetti/veicolo.y3dv");

    auto d = std::make_unique<descrizione_veicolo3d>();
    {
        file f(percorso.c_str(), file_lettura_binaria);
        leggi_descrizione_veicolo3d(f.flusso, *d);
    }

    const std::string materiali_dir = percorso_in(cartella, "materiali/");
    const std::string oggetti_dir = percorso_in(cartella, "oggetti/");
    // These directories are shared by the whole program and must be set before the loads below,
    // which pass bare names.
    texture2d::imposta_directory(materiali_dir.c_str(), 0);
    shader3d::imposta_directory(materiali_dir.c_str());
    materiale3d::imposta_directory(materiali_dir.c_str());
    composizione3d::imposta_directory(oggetti_dir.c_str());
    geometria3d::imposta_parametri(1.0f, 1.0f, 1.0f);
    carattere = new texture_font2d(0);

    std::copy(d->posizione_volante, d->posizione_volante + 3, posizione_volante);
    inclinazione_volante = d->inclinazione_volante;
    std::copy(d->volante_non_usati, d->volante_non_usati + 2, volante_non_usati);
    std::copy(d->posizione_pilota, d->posizione_pilota + 3, posizione_pilota);
    carica_modelli(*d);

    for (const std::string& m : d->materiali) {
        materiale3d* mat = materiale3d::carica(m.c_str());
        materiali.aggiungi(mat);
        // The list keeps its own reference, so the one from the load is given back.
        rilascia(mat);
    }
    tipo_ombra = d->tipo_ombra;
    std::copy(d->ombra, d->ombra + 5, ombra);
    const std::string occlusione = std::string("occlusionmap_") + nome;
    mappa_occlusione = texture2d::carica(occlusione.c_str());

    carica_suoni(*d, cartella);

    conteggio_telecamere = d->numero_telecamere;
    std::copy(d->telecamere, d->telecamere + conteggio_telecamere, telecamere);
    for (int i = 0; i < d->numero_strumenti; ++i) {
        strumenti[i] = d->strumenti[i];
        // The pointer copied from the description is cleared and the count raised only after the
        // load, so a throw leaves no instrument half counted.
        strumenti[i].materiale = nullptr;
        strumenti[i].materiale = materiale3d::carica(d->materiali_strumenti[i].c_str());
        numero_strumenti = i + 1;
    }
    numero_anteprime = d->numero_anteprime;
    std::copy(d->anteprime, d->anteprime + numero_anteprime, anteprime);
}

void veicolo3d::carica_modelli(const descrizione_veicolo3d& d)
{
    const veicolo_modello* v = modello_veicolo;
    const std::string livrea = v->suffisso_livrea;
    telaio = composizione3d::carica(("chassis_" + livrea).c_str(), 0, 0, 0, 0);
    abitacolo = composizione3d::carica(("cockpit_" + livrea).c_str());
    volante = composizione3d::carica("volante");
    pilota3d = composizione3d::carica(v->nome_modello_pilota);

    for (int w = 0; w < v->ruote.numero; ++w) {
        ruota_dy* r = v->ruote.elemento(w);
        const int32_t mescole = numero_mescole(r);
        // Each wheel gets eight entries even with fewer compounds, so compound i of wheel w is at
        // w * 8 + i: wheel 2, compound 3 is entry 19. Missing variants are filled with the wheel's
        // base model.
        for (int i = 0; i < 8; ++i) {
            const std::string con_mescola = std::string(r->nome) + "_" + static_cast<char>('0' + i);
            const bool propria = i < mescole && composizione3d::esiste(con_mescola.c_str());
            aggiungi_caricata(ruote, composizione3d::carica(propria ? con_mescola.c_str() : r->nome));
        }
    }
    // Hubs are named after the suspensions, one for each.
    if (d.mozzi)
        for (int s = 0; s < v->sospensioni.numero; ++s)
            aggiungi_caricata(mozzi, composizione3d::carica(
                                         (std::string("mozzo_") + v->sospensioni.elemento(s)->nome).c_str()));
    if (d.sospensioni)
        for (int s = 0; s < v->sospensioni.numero; ++s)
            aggiungi_caricata(sospensioni3d, composizione3d::carica(v->sospensioni.elemento(s)->nome));
    if (d.alettoni)
        for (int a = 0; a < v->alettoni.numero; ++a)
            aggiungi_caricata(alettoni3d, composizione3d::carica(
                                              (std::string(v->alettoni.elemento(a)->nome) + "_" + livrea).c_str(),
                                              0, 1, 0, 0));

    // The order of this list is fixed and the inizio_ fields record where each group starts. With
    // four wheels the chassis starts at 2, the wheels at 4 and the hubs at 4 + 32 = 36. A group
    // that was not loaded is empty and shares its start with the next.
    modelli.aggiungi(pilota3d);
    modelli.aggiungi(volante);
    inizio_telaio = modelli.numero;
    modelli.aggiungi(telaio);
    modelli.aggiungi(abitacolo);
    inizio_ruote = modelli.numero;
    for (int i = 0; i < ruote.numero; ++i)
        modelli.aggiungi(ruote.elemento(i));
    inizio_mozzi = modelli.numero;
    for (int i = 0; i < mozzi.numero; ++i)
        modelli.aggiungi(mozzi.elemento(i));
    inizio_sospensioni = modelli.numero;
    for (int i = 0; i < sospensioni3d.numero; ++i)
        modelli.aggiungi(sospensioni3d.elemento(i));
    inizio_alettoni = modelli.numero;
    for (int i = 0; i < alettoni3d.numero; ++i)
        modelli.aggiungi(alettoni3d.elemento(i));
    // Grouping by material needs the complete list, so no model should be added after it.
    numero_lotti = raggruppa_materiali(lotti, modelli);

    // Each wing gets a copy of its geometry, which the deformation rebuilds.
    for (int a = 0; a < alettoni3d.numero; ++a) {
        composizione3d* c = alettoni3d.elemento(a);
        geometria3d* copia = c->geometria()->clona();
        c->aggiungi_geometria(copia);
        rilascia(copia);
        // The counters are reused beyond 16 wings: wing 16 shares the one of wing 0.
        urti_applicati[a % 16] = 0;
    }
    for (frammento_veicolo& f : frammenti)
        inizializza_frammento(f);
}

void veicolo3d::carica_suoni(const descrizione_veicolo3d& d, const char* cartella)
{
    const std::string suoni = percorso_in(cartella, "suoni/");
    for (int i = 0; i < d.numero_campioni; ++i) {
        campione_veicolo& c = campioni[i];
        c = d.campioni[i];
        // Cleared before the first load that can throw, because the destructor looks at the source
        // of all slots, not just those counted.
        c.sorgente = nullptr;
        suono_buffer* b = carica_campione(percorso_in(suoni.c_str(), d.file_campioni[i]).c_str());
        try {
            if (c.mappa_motore)
                c.sorgente = new rumore_motore(b, percorso_in(suoni.c_str(), d.database_campioni[i]).c_str());
            else
                c.sorgente = new suono_campionato(b, 0);
        } catch (...) {
            // The local reference to the buffer is returned on both paths, here when the source
            // could not be built and below when it was.
            rilascia(b);
            throw;
        }
        rilascia(b);
        // The gain from the file is limited to 0 to 1 on the source; c.guadagno keeps the
        // original.
        c.sorgente->guadagno = c.guadagno < 0.0f ? 0.0f : c.guadagno > 1.0f ? 1.0f : c.guadagno;
        if (d.non_ripete[i])
            c.sorgente->ciclico = 0;
        numero_campioni = i + 1;
    }
}

// The model's presentation --------------------------------------------------------------------------

veicolo3d* veicolo_modello::ottieni_veicolo3d()
{
    // Returns a reference that the caller must release. The model's own pointer holds none: it
    // lets later callers share the presentation and is cleared by the destructor once the last of
    // them lets go.
    if (presentazione != nullptr) {
        oggetto::trattieni(presentazione);
        return presentazione;
    }
    veicolo3d* v = nullptr;
    try {
        v = new veicolo3d(this, &presentazione);
        // Set before loading, so a request made while carica runs gets this same object.
        presentazione = v;
        v->carica();
    } catch (...) {
        presentazione = nullptr;
        if (v != nullptr) {
            // Cut off from the slot, which is already null, the object is then destroyed with
            // whatever it had loaded. If the constructor itself threw, v is still null and there
            // is nothing to release.
            v->collegamento = nullptr;
            rilascia(v);
        }
        LOG_QUV(2, testo_caricamento, 0);
        // Whatever the cause, callers see this one text, and a later call tries the load afresh.
        throw testo_caricamento;
    }
    return v;
}
