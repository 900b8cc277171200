// The track knowledge of one circuit with one vehicle: construction (parameter file, initial line, learned
// file or a new search) and the learned file circuiti/<c>/config/ia_<v>.config written at the end.
#include "InfoCircuitoIA.h"

#include "CircuitoModello.h"
#include "KQ_File.h"
#include "VeicoloModello.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Unit constants of the learned file; the files depend on these exact values.
constexpr float centimetri = 0.010000001f;  // braking distance factor's file unit
// Used in both directions, multiplying on load and dividing on save, so a stored acceleration
// keeps its meaning.
constexpr float g_passo = 3.92e-5f;         // g to metres per step squared

// Logs the cause at level 2 and throws it.
[[noreturn]] void errore_appreso(const char* causa, int valore)
{
    LOG_QUV(2, causa, valore);
    throw causa;
}

const char* const testo_appreso_corto = "file ia circuito incompleto";

// Its own rule, kept apart from the foundation's words: scanf's "%63s" (a longer key is split) and a
// missing key or value is a load failure.
void leggi_chiave(std::FILE* f, char* chiave)
{
    // The buffer must hold 64 characters, 63 and the terminator. The text of the key is not
    // checked here.
    if (std::fscanf(f, "%63s", chiave) != 1)
        errore_appreso(testo_appreso_corto, 0);
}

// The format must match T, since fscanf writes through the pointer on the word of the format
// alone.
template <class T>
void leggi_valore(std::FILE* f, const char* formato, T* v)
{
    if (std::fscanf(f, formato, v) != 1)
        errore_appreso(testo_appreso_corto, 0);
}
// A number that is not finite ends the read like a missing one.
template <>
void leggi_valore<float>(std::FILE* f, const char* formato, float* v)
{
    if (std::fscanf(f, formato, v) != 1 || !std::isfinite(*v))
        errore_appreso(testo_appreso_corto, 0);
}

// The key stays in the caller's buffer, where leggi_appreso looks at it to recognise optional
// lines.
float leggi_riga_reale(std::FILE* f, char* chiave)
{
    float v = 0.0f;
    leggi_chiave(f, chiave);
    leggi_valore(f, "%f", &v);
    return v;
}

int leggi_riga_intera(std::FILE* f, char* chiave)
{
    int v = 0;
    leggi_chiave(f, chiave);
    leggi_valore(f, "%d", &v);
    return v;
}

unsigned leggi_riga_esadecimale(std::FILE* f, char* chiave)
{
    unsigned v = 0;
    leggi_chiave(f, chiave);
    leggi_valore(f, "%x", &v);
    return v;
}

}  // namespace

void info_circuito_ia::componi_nome(char* testo, const circuito_modello* circuito, const veicolo_modello* veicolo)
{
    // Cut as a node name is, so that a composed name compares equal to the name of the object it named.
    char completo[256];
    std::snprintf(completo, sizeof completo, "circuiti/%s/config/ia_%s%s", circuito->nome, veicolo->nome,
                  circuito->pista_bagnata ? "_b" : "");
    std::memcpy(testo, completo, nodo::lunghezza_nome);
    // Needed when the composed name fills all of lunghezza_nome; a shorter one already carries its
    // own terminator.
    testo[nodo::lunghezza_nome] = '\0';
}

// The order of the steps matters. The parameters come first, because linea_iniziale and
// nuova_ricerca take margins and search limits from them; the arrays are sized next, because both
// write to them by section index. Whatever carica_appreso throws, the constructor goes on with a
// new search.
info_circuito_ia::info_circuito_ia(veicolo_modello* veicolo, circuito_modello* circuito)
    : nodo("INFO"),
      checksum_veicolo(veicolo->calcola_checksum(0)),
      checksum_pista(static_cast<uint32_t>(circuito->checksum(0))),
      numero_staccate(0),
      inizio_lato_box(-1.0f),
      riservato(0.0f),
      variazione_ultima_passata(1.0f),
      variazione_passata(1.0f),
      offset_precedente(0.0f),
      ultima_variazione(0.0f),
      livello(1),
      forza(1),
      passate(0),
      indice(0),
      fine_zona(-1),
      inizio_zona(-1),
      cursore_staccate(massimo_staccate)
{
    char nome_oggetto[nodo::lunghezza_nome + 1];
    componi_nome(nome_oggetto, circuito, veicolo);
    imposta_nome(nome_oggetto);

    parametri.imposta_predefiniti();
    leggi_parametri(veicolo->nome);

    const bool bagnata = circuito->pista_bagnata != 0;
    consumo_giro = 2.5f;
    usura_giro = 0.05f;
    inclinazione_alettoni = bagnata ? 0.8f : 0.5f;
    rapporto_massimo = parametri.rapporto_min;
    mescola = parametri.mescola_base[bagnata ? 1 : 0];
    bandiera = 0;
    giri_effettuati = 0;
    // A negative count becomes 0; cast to size_t below it would ask for a huge array.
    numero_sezioni = std::max(circuito->num_segmenti, 0);

    // Sized once from the circuit: a segment index has 16 bits, so no fixed size would do.
    for (std::vector<float>* a : {&banda_min, &banda_max, &corridoio_min, &corridoio_max, &limite_min, &limite_max,
                                  &distanza, &distanza_incrocio, &offset, &curvatura, &curvatura_verticale,
                                  &inclinazione})
        a->assign(static_cast<size_t>(numero_sezioni), 0.0f);
    marcatori.assign(static_cast<size_t>(numero_sezioni), 0u);
    for (int k = 0; k < massimo_staccate; ++k) {
        sezione_staccata[k] = 0;
        curvatura_staccata[k] = 0.0f;
        distanza_staccata[k] = 0.0f;
        accelerazione_staccata[k] = 0.0f;
    }

    // Laid even when a learned file exists, because the load fills just offsets, curvatures and
    // markers. Bands, corridors and limits keep the values set here.
    linea_iniziale(circuito);
    try {
        carica_appreso(circuito, veicolo->nome);
    } catch (...) {
        // Setup values read before the failure, such as consumo_giro and mescola, stay as the file
        // gave them; the line and the braking points are reset.
        nuova_ricerca(circuito);
    }
}

info_circuito_ia::~info_circuito_ia()
{
    // Only level 1 is saved. A loaded file sets that level, while a new search may set a higher
    // one, and the file on disk is then left alone.
    if (livello != 1)
        return;
    char percorso[nodo::lunghezza_nome + 16];
    std::snprintf(percorso, sizeof percorso, "%s.config", nome);
    // An exception leaving a destructor would end the program, so a failed save becomes a warning.
    try {
        file f(percorso, file_scrittura);
        scrivi_appreso(f.flusso);
    } catch (...) {
        LOG_QUV(1, "ATTENZIONE: impossibile salvare file ia config", 0);
    }
}

void info_circuito_ia::leggi_parametri(const char* nome_veicolo)
{
    char percorso[256];
    std::snprintf(percorso, sizeof percorso, "veicoli/%s/config/ia.config", nome_veicolo);
    try {
        // Opened only to see whether the file exists. If it doesn't, the defaults are written out
        // for later editing, and the ones set by the constructor stay in force.
        std::FILE* prova = std::fopen(percorso, "r");
        if (prova == nullptr) {
            file f(percorso, file_scrittura);
            parametri_ia::scrivi_predefiniti(f.flusso);
            return;
        }
        std::fclose(prova);
        file f(percorso, file_lettura);
        char parola[64];
        if (std::fscanf(f.flusso, "%63s", parola) != 1 || std::strcmp(parola, "CNFG") != 0) {
            LOG_QUV(2, "file non ia!", 0);
            throw "file non ia!";
        }
        for (int i = 0; i < 4; ++i)
            if (std::fscanf(f.flusso, "%63s", parola) != 1)
                throw "file non ia!";
        parametri.leggi(f.flusso);
    } catch (...) {
        LOG_QUV(1, "ATTENZIONE: niente iacn - valori di default", 0);
    }
}

// Lays a first line from the corner radii alone. Sections are visited from last to first because a
// straight with no corner after it copies the offset of the next section, which must already be
// settled.
void info_circuito_ia::linea_iniziale(circuito_modello* circuito)
{
    const int n = numero_sezioni;
    if (n == 0)
        return;
    const parametri_ia& p = parametri;
    offset[n - 1] = circuito->traiettoria_partenza;
    // Two rounds downwards, so that a straight takes the outside of the corner after it.
    for (int giro = 0; giro < 2; ++giro) {
        // The first round starts at n - 2, since n - 1 holds the starting offset as its seed; the
        // second also recomputes n - 1 from section 0. With 100 sections the rounds run 98 to 0,
        // then 99 to 0.
        for (int i = giro == 0 ? n - 2 : n - 1; i >= 0; --i) {
            const segmento_circuito& s = circuito->segmenti[i];
            // After the last section comes section 0. A section of radius 5000 followed by one of
            // radius 200 takes banda_max, the outside of that left-hand corner.
            const segmento_circuito& prossimo = circuito->segmenti[(i + 1) % n];
            banda_min[i] = corridoio_min[i] = s.limite_basso + p.lato_pista_esterno;
            banda_max[i] = corridoio_max[i] = s.limite_alto - p.lato_pista_esterno;
            distanza_incrocio[i] = 0.0f;
            distanza[i] = 2.0f;
            curvatura[i] = curvatura_verticale[i] = inclinazione[i] = 0.0f;
            marcatori[i] = 0;
            // A positive radius is a left-hand corner, whose inside is the low lateral side.
            if (std::fabs(s.raggio) < 1000.0f)
                offset[i] = s.raggio > 0.0f ? banda_min[i] : banda_max[i];
            else if (std::fabs(prossimo.raggio) < 1000.0f)
                offset[i] = prossimo.raggio > 0.0f ? banda_max[i] : banda_min[i];
            else
                offset[i] = offset[(i + 1) % n];
            // A radius of 0 counts as no curvature, which avoids the division; a radius of 200
            // gives 0.005.
            const float c = s.raggio != 0.0f ? 1.0f / s.raggio : 0.0f;
            // Tests the sharper threshold first, so inv_curva_lenta has to be the larger of the
            // two for the middle margin to be reached.
            auto margine = [&p](float k) {
                if (k > p.inv_curva_lenta)
                    return p.lato_pista_lenta;
                if (k > p.inv_curva_veloce)
                    return p.lato_pista_veloce;
                return p.lato_pista_esterno;
            };
            // The low side tests c and the high side -c, so at radius 200 they see 0.005 and
            // -0.005: with positive thresholds, only the inside of a corner can get a corner
            // margin. Of wall and track edge, the one that leaves less room wins.
            limite_min[i] = std::max(s.muro_basso + p.lato_pista_muro, s.limite_basso + margine(c));
            limite_max[i] = std::min(s.muro_alto - p.lato_pista_muro, s.limite_alto - margine(-c));
        }
    }
    // Replaces what the loop gave section 0, so that the line has one offset on both sides of the
    // lap's seam.
    offset[0] = offset[n - 1];
    inizio_lato_box = -1.0f;
}

// Looks under the circuit first, then under the vehicle with the two names swapped:
// circuiti/a/config/ia_b.config, then veicoli/b/config/ia_a.config. It throws when neither opens
// or when leggi_appreso refuses the content.
void info_circuito_ia::carica_appreso(circuito_modello* circuito, const char* nome_veicolo)
{
    const char* finale = circuito->pista_bagnata ? "_b.config" : ".config";
    char percorso[256];
    std::snprintf(percorso, sizeof percorso, "circuiti/%s/config/ia_%s%s", circuito->nome, nome_veicolo, finale);
    std::FILE* prova = std::fopen(percorso, "r");
    if (prova == nullptr) {
        std::snprintf(percorso, sizeof percorso, "veicoli/%s/config/ia_%s%s", nome_veicolo, circuito->nome, finale);
        prova = std::fopen(percorso, "r");
    }
    if (prova == nullptr) {
        // No learned file yet, as before the first race of this pair: a new search, not a fault.
        LOG_QUV(1, percorso, 0);
        throw "nessun file appreso";
    }
    std::fclose(prova);
    file f(percorso, file_lettura);
    leggi_appreso(f.flusso, circuito);
}

// Mirrors scrivi_appreso: values are found by their position, and the text of a key is tested only
// for CNFG, the optional 'U' line and the 'P' that announces the reference lines. A change of
// order has to be made in both methods.
void info_circuito_ia::leggi_appreso(std::FILE* f, circuito_modello* circuito)
{
    char chiave[64];
    leggi_chiave(f, chiave);
    if (std::strcmp(chiave, "CNFG") != 0)
        errore_appreso("file non cnfg", 0);
    // Skips the four words of the CONFIG and VERSIONE lines.
    for (int i = 0; i < 4; ++i)
        leggi_chiave(f, chiave);

    const uint32_t cv = leggi_riga_esadecimale(f, chiave);
    const uint32_t cp = leggi_riga_esadecimale(f, chiave);
    // A checksum of 0 in the file switches the test off. It stands before any member is stored, so
    // a file of another vehicle changes nothing.
    if (cv != 0 && cv != checksum_veicolo)
        errore_appreso("checks veicolo errato - default", static_cast<int>(cv));

    consumo_giro = leggi_riga_reale(f, chiave);
    const float v = leggi_riga_reale(f, chiave);
    // The USURAGOMME line may be absent. Then v already belongs to inclinazione_alettoni, and
    // usura_giro keeps the 0.05 set by the constructor.
    if (chiave[0] == 'U') {
        usura_giro = v;
        inclinazione_alettoni = leggi_riga_reale(f, chiave);
    } else {
        inclinazione_alettoni = v;
    }
    rapporto_massimo = leggi_riga_reale(f, chiave);
    mescola = leggi_riga_intera(f, chiave);
    bandiera = leggi_riga_intera(f, chiave);
    // Tested only after the setup values are stored, so that they outlive the throw when just the
    // line has to be redone.
    if (cp != 0 && cp != checksum_pista)
        errore_appreso("checks pista errato - traiettoria da rifare", static_cast<int>(cp));

    giri_effettuati = leggi_riga_intera(f, chiave);
    const int n = leggi_riga_intera(f, chiave);
    // The arrays were sized from the circuit, so another count would run past them or leave
    // sections unfilled.
    if (n != numero_sezioni)
        errore_appreso("traiettoria da rifare!", n);
    for (int i = 0; i < n; ++i) {
        // Index and marker are read to step over their columns: the place of the row decides the
        // section, and marcatori starts from 0.
        int indice_letto = 0;
        unsigned marcatore = 0;
        leggi_valore(f, "%d", &indice_letto);
        leggi_valore(f, "%f", &offset[i]);
        leggi_valore(f, "%f", &curvatura[i]);
        leggi_valore(f, "%x", &marcatore);
        marcatori[i] = 0;
    }

    const int staccate = leggi_riga_intera(f, chiave);
    if (staccate > massimo_staccate)
        errore_appreso("troppe staccate", staccate);
    if (staccate < 0)
        errore_appreso("numero staccate negativo", staccate);
    for (int k = 0; k < staccate; ++k) {
        int s = 0;
        float d = 0.0f, a = 0.0f;
        leggi_valore(f, "%d", &s);
        leggi_valore(f, "%f", &d);
        leggi_valore(f, "%f", &a);
        // s indexes curvatura below, so it must lie between 0 and n - 1.
        if (s < 0 || s >= n)
            errore_appreso("staccata fuori traiettoria", s);
        sezione_staccata[k] = s;
        // A file value of 0.5 becomes about 50 here, and an acceleration of 2 becomes 7.84e-5.
        distanza_staccata[k] = d / centimetri;
        accelerazione_staccata[k] = a * g_passo;
        curvatura_staccata[k] = curvatura[s];
    }
    // Set only once all points are read, so a throw inside the loop leaves the old count.
    numero_staccate = staccate;

    // The rows above carry no key, so chiave still holds that of the count line. NUMPUNTISTACCATA
    // has 'P' at index 3, and the three reference lines are then required.
    if (chiave[3] == 'P') {
        const float alettoni_rif = leggi_riga_reale(f, chiave);
        leggi_riga_reale(f, chiave);  // RIFRAPPMASSIMO
        const int mescola_rif = leggi_riga_intera(f, chiave);
        // The reference lines repeat the setup the points were learned with, so a difference means
        // that the setup lines were changed since. A reference of 0.6 against 0.5 halves the
        // accelerations and restarts the lap count.
        if (alettoni_rif > inclinazione_alettoni + 0.01f || mescola_rif != mescola) {
            for (int k = 0; k < numero_staccate; ++k)
                accelerazione_staccata[k] *= 0.5f;
            giri_effettuati = 0;
        }
        // A reference of 0.4 against 0.5 restarts the laps and the ratio, but keeps the
        // accelerations if the compound is the same.
        if (alettoni_rif < inclinazione_alettoni - 0.01f) {
            giri_effettuati = 0;
            rapporto_massimo = parametri.rapporto_min;
        }
    }

    livello = forza = 1;
    consegna_traiettoria(circuito);
}

// Starts again from the base parameters and a fresh first line. The level is held between 1 and
// the section count: with 5 sections, 8 becomes 5 and 0 becomes 1.
void info_circuito_ia::nuova_ricerca(circuito_modello* circuito)
{
    numero_staccate = 0;
    for (int k = 0; k < massimo_staccate; ++k) {
        sezione_staccata[k] = 0;
        curvatura_staccata[k] = 0.0f;
        distanza_staccata[k] = parametri.f_dist_base;
        accelerazione_staccata[k] = parametri.f_vel_base;
    }
    // A search level below 1 would never move the window; one above the section count only wraps it.
    livello = std::min(std::max(parametri.livello_ricerca, 1), std::max(numero_sezioni, 1));
    forza = std::max(parametri.forza_ricerca, 1);
    linea_iniziale(circuito);
    // Has to follow linea_iniziale, which clears curvatura.
    calcola_curvature(circuito);
}

void info_circuito_ia::consegna_traiettoria(circuito_modello* circuito)
{
    const int n = numero_sezioni;
    for (int i = 0; i < n; ++i)
        circuito->imposta_traiettoria(static_cast<codice_posizione>(i), offset_tra_i_muri(circuito, i));
    // Called once every section has received its offset.
    circuito->costruisci_gommatura();
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        float v[3] = {0.0f, 0.0f, 0.0f};
        circuito->vettore_tra_punti(static_cast<codice_posizione>(j), static_cast<codice_posizione>(i), v, offset[j],
                                    offset[i]);
        // Uses components 0 and 2 only, so height differences don't count: 3 and 4 give 5. The
        // floor of 0.01 keeps coinciding points from giving a zero distance.
        distanza[i] = std::max(std::sqrt(v[0] * v[0] + v[2] * v[2]), 0.01f);
    }
}

// Sorting the two walls first keeps the clamp valid whichever is larger. Between walls at -8 and
// 8, an offset of 9.5 becomes 8; one that is not finite counts as 0.
float info_circuito_ia::offset_tra_i_muri(const circuito_modello* circuito, int i) const
{
    const segmento_circuito& s = circuito->segmenti[i];
    const float v = std::isfinite(offset[i]) ? offset[i] : 0.0f;
    return std::min(std::max(v, std::min(s.muro_basso, s.muro_alto)), std::max(s.muro_basso, s.muro_alto));
}

void info_circuito_ia::scrivi_appreso(std::FILE* f) const
{
    std::fprintf(f, "CNFG\n\n");
    std::fprintf(f, "CONFIG: IACIRCUITO\n");
    std::fprintf(f, "VERSIONE: 1.0\n\n");
    std::fprintf(f, "CHECKSUMV: %x\n", checksum_veicolo);
    std::fprintf(f, "CHECKSUMP: %x\n\n", checksum_pista);
    std::fprintf(f, "CONSUMOGIRO: %f\n", consumo_giro);
    std::fprintf(f, "USURAGOMME: %f\n", usura_giro);
    std::fprintf(f, "INCLALETTONI: %f\n", inclinazione_alettoni);
    std::fprintf(f, "RAPPMASSIMO: %f\n", rapporto_massimo);
    std::fprintf(f, "MESCOLAGOMMA: %d\n", mescola);
    std::fprintf(f, "FLAG: %d\n\n", bandiera);
    std::fprintf(f, "GIRIEFFETTUATI: %d\n\n", giri_effettuati);
    std::fprintf(f, "NUMPUNTITRA: %d\n\n", numero_sezioni);
    for (int i = 0; i < numero_sezioni; ++i)
        std::fprintf(f, "\t%d %1.7f %1.9f %x\n", i, offset[i], curvatura[i], marcatori[i]);
    std::fprintf(f, "\nNUMPUNTISTACCATA: %d\n\n", numero_staccate);
    for (int k = 0; k < numero_staccate; ++k)
        std::fprintf(f, "\t%d %f %1.4f\n", sezione_staccata[k], distanza_staccata[k] * centimetri,
                     accelerazione_staccata[k] / g_passo);
    // The same values as in the setup lines above, written again so that leggi_appreso can notice
    // a later change to those.
    std::fprintf(f, "\nRIFINCLALETTONI: %f\n", inclinazione_alettoni);
    std::fprintf(f, "RIFRAPPMASSIMO: %f\n", rapporto_massimo);
    std::fprintf(f, "RIFMESCOLAGOMMA: %d\n", mescola);
    std::fprintf(f, "RIFFLAG: %d\n", bandiera);
}
