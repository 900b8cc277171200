// The engine-noise generator and its cycle database.
#include "Rombex.h"

#include "KQ_File.h"
#include "KQ_Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Both messages are string literals, so the bare pointer can be thrown and is still valid in
// whichever handler catches it.
const char* const errore_caricamento = "Impossibile caricare Database Cicli!";
const char* const errore_salvataggio = "Impossibile salvare Database Cicli!";

// Samples per minute of the recording: 44100 x 60.
constexpr double campioni_al_minuto = 2646000.0;

// Each constructor adds an odd step and keeps the result as its own seed, so two engines do not
// draw the same series of cycles.
uint32_t semi_generatori = 0x6C078965u;

// Bytes from the stream's position to the end of the file.
long byte_rimasti(std::FILE* s)
{
    // Returns 0 when the position or the end cannot be found. Otherwise the position is put back,
    // because carica_database goes on scanning from it.
    const long qui = std::ftell(s);
    if (qui < 0 || std::fseek(s, 0, SEEK_END) != 0)
        return 0;
    const long fine = std::ftell(s);
    std::fseek(s, qui, SEEK_SET);
    return fine - qui;
}

}  // namespace

generatore_rumore_motore::generatore_rumore_motore()
    : registrazione(nullptr),
      numero_campioni(0),
      cicli(nullptr),
      numero_cicli(0),
      giri_per_ciclo(2.0f),
      lunghezza_dissolvenza(0.125),
      inizio_dissolvenza(32.0),
      indice_giri(0),
      ciclo_a(0),
      ciclo_b(0),
      fase(0.0),
      passo_fase(0.0),
      seme(semi_generatori += 0x9E3779B9u)
{
}

generatore_rumore_motore::~generatore_rumore_motore()
{
    delete[] cicli;
}

void generatore_rumore_motore::imposta_campioni(const float* campioni, int numero)
{
    registrazione = campioni;
    // A null recording forces the count to 0, so a test of either field gives the same answer. The
    // samples are borrowed: the destructor frees the cycle table and not them.
    numero_campioni = campioni != nullptr ? std::max(numero, 0) : 0;
}

void generatore_rumore_motore::ridimensiona_cicli(int n)
{
    // The old table goes first and leaves null and 0 behind. If the allocation below throws, the
    // generator is therefore empty, and the count is set after the new table exists.
    svuota_cicli();
    ciclo_a = ciclo_b = 0;  // indices into the old table
    cicli = new ciclo_motore[static_cast<size_t>(n)];
    numero_cicli = n;
}

void generatore_rumore_motore::svuota_cicli()
{
    delete[] cicli;
    cicli = nullptr;
    numero_cicli = 0;
}

void generatore_rumore_motore::calcola_cicli(int giri, int semicicli)
{
    giri_per_ciclo = static_cast<float>(giri);
    // For 4 half-cycles this gives 0.25 and 8. campione_ciclo multiplies the phase by the second
    // value, so its blend covers the first eighth of the cycle.
    lunghezza_dissolvenza = 1.0 / semicicli;
    inizio_dissolvenza = 2.0 * semicicli;
    for (int c = 0; c < numero_cicli; ++c) {
        ciclo_motore& ciclo = cicli[c];
        // Speed is revolutions times samples per minute over length: 2 revolutions in 5292 samples
        // make 2 x 2646000 / 5292 = 1000 rpm.
        ciclo.giri = static_cast<float>(giri * campioni_al_minuto / ciclo.lunghezza);
        ciclo.rms = 0.0f;
        // A cycle not wholly inside the recording keeps a level of 0. Subtracting the length from
        // the count, instead of adding it to the start, keeps a huge start from overflowing.
        if (registrazione == nullptr || ciclo.inizio < 0 || ciclo.lunghezza < 1 ||
            ciclo.inizio > numero_campioni - ciclo.lunghezza)
            continue;
        double somma = 0.0;
        for (int i = 0; i < ciclo.lunghezza; ++i) {
            const double s = registrazione[ciclo.inizio + i];
            somma += s * s;
        }
        ciclo.rms = static_cast<float>(std::sqrt(somma / ciclo.lunghezza));
    }
}

// Its own reader, kept apart from the foundation's words: the key words are matched by scanf patterns and
// a value that does not scan is a load failure.
void generatore_rumore_motore::carica_database(const char* percorso)
{
    // One try covers the whole load, so a file that will not open, a bad value and a failed
    // allocation end alike: empty table, one log line, one message thrown.
    try {
        file f(percorso, file_lettura_binaria);
        std::FILE* s = f.flusso;
        int n = 0;
        float giri = 0.0f;
        double semicicli = 0.0;
        // These two results are not tested. Text that does not match stays in the stream and makes
        // the NUMCICLI scan fail. A blank in a pattern matches line breaks too, so one pattern
        // covers both lines written by salva_database.
        std::fscanf(s, " CNFG");
        std::fscanf(s, " CONFIG: GENRUMOREMOTORE VERSIONE: 1.0");
        // Every cycle record takes more than one byte: a larger count is not what the file holds, and
        // must not size the table.
        if (std::fscanf(s, " NUMCICLI: %d", &n) != 1 || n < 0 || n > byte_rimasti(s)) {
            LOG_QUV(2, "Errore File Config!", n);
            throw errore_caricamento;
        }
        ridimensiona_cicli(n);
        if (std::fscanf(s, " GIRIPERCICLO: %f", &giri) != 1 || std::fscanf(s, " NUMSEMICICLI: %lf", &semicicli) != 1) {
            LOG_QUV(2, "Errore File Config!", 0);
            throw errore_caricamento;
        }
        // A cycle must lie inside its recording, and a cycle covers at least one revolution.
        const int giri_interi = intero_audio(giri);
        // Zero revolutions would make imposta_giri divide by zero when it works out the phase
        // step.
        if (giri_interi < 1) {
            LOG_QUV(2, "Errore File Config!", giri_interi);
            throw errore_caricamento;
        }
        for (int c = 0; c < n; ++c) {
            ciclo_motore& ciclo = cicli[c];
            ciclo.rms = 0.0f;
            // The speed must parse, but its value is replaced: calcola_cicli works it out again
            // from the length.
            if (std::fscanf(s, "%d %d %f", &ciclo.inizio, &ciclo.lunghezza, &ciclo.giri) != 3) {
                LOG_QUV(2, "Errore File Config!", c);
                throw errore_caricamento;
            }
            // The upper bound can be tested only when a recording is set, so imposta_campioni has
            // to come before the load.
            const bool fuori = ciclo.inizio < 0 || ciclo.lunghezza < 1 ||
                               (registrazione != nullptr && ciclo.inizio > numero_campioni - ciclo.lunghezza);
            if (fuori) {
                LOG_QUV(2, "Errore File Config!", c);
                throw errore_caricamento;
            }
        }
        calcola_cicli(giri_interi, intero_audio(semicicli));
    } catch (...) {
        svuota_cicli();
        LOG_QUV(2, errore_caricamento, 0);
        throw errore_caricamento;
    }
}

void generatore_rumore_motore::salva_database(const char* percorso)
{
    try {
        file f(percorso, file_scrittura);
        std::FILE* s = f.flusso;
        std::fprintf(s, "CNFG\n\n");
        std::fprintf(s, "CONFIG: GENRUMOREMOTORE\nVERSIONE: 1.0\n\n");
        std::fprintf(s, "NUMCICLI: %d\n", numero_cicli);
        std::fprintf(s, "GIRIPERCICLO: %1.0f\n", giri_per_ciclo);
        std::fprintf(s, "NUMSEMICICLI: %1.0f\n\n", 1.0 / lunghezza_dissolvenza);
        for (int c = 0; c < numero_cicli; ++c)
            std::fprintf(s, "%d %d %1.0f\n", cicli[c].inizio, cicli[c].lunghezza, cicli[c].giri);
        // Flushing here brings a write error out of the stream's buffer while it can still be
        // reported to the caller.
        if (std::fflush(s) != 0 || std::ferror(s))
            throw errore_salvataggio;
    } catch (...) {
        LOG_QUV(2, errore_salvataggio, 0);
        throw errore_salvataggio;
    }
}

void generatore_rumore_motore::imposta_giri(float rpm)
{
    // An engine turning backwards or a speed that is not a number plays as standing still.
    if (!(rpm >= 0.0f))
        rpm = 0.0f;
    // The search starts from the last index found, which is close when the speed changes little.
    // It relies on a table sorted by rising speed. With cycles at 1000, 1500 and 2000 rpm, 1600
    // climbs from 0 to 1, and 1200 then steps back to 0.
    int n = indice_giri.load(std::memory_order_relaxed);
    if (n >= numero_cicli)
        n = numero_cicli - 1;
    if (n < 0)
        n = 0;
    if (numero_cicli > 0) {
        if (rpm >= cicli[n].giri) {
            for (int i = n + 1; i < numero_cicli; ++i) {
                if (rpm > cicli[i].giri)
                    n = i;
                else
                    break;
            }
        } else {
            while (n > 0 && cicli[n].giri > rpm)
                --n;
        }
    }
    indice_giri.store(n, std::memory_order_relaxed);
    // The step is in cycles per sample. At 1000 rpm and 2 revolutions per cycle it is 1/5292, so a
    // cycle of 5292 samples plays at its recorded pace.
    passo_fase.store(rpm / (campioni_al_minuto * giri_per_ciclo), std::memory_order_relaxed);
}

// The value of a cycle at a phase, each cycle stretched to its own length. The index of the second
// sample stays inside the recording.
inline float generatore_rumore_motore::valore_ciclo(int ciclo, double fase_lettura) const
{
    const ciclo_motore& c = cicli[ciclo];
    const double p = c.lunghezza * fase_lettura;  // 0 <= p < lunghezza: truncation is the floor
    const int base = static_cast<int>(p);
    const double f = p - base;
    const int ultimo = numero_campioni - 1;
    // The clamps need at least one sample in the recording; prossimo_campione has tested that
    // before calling.
    const int i = std::min(std::max(c.inizio + base, 0), ultimo);
    const int j = std::min(i + 1, ultimo);
    return static_cast<float>((1.0 - f) * registrazione[i] + f * registrazione[j]);
}

float generatore_rumore_motore::prossimo_campione(float rapporto)
{
    if (numero_cicli == 0 || registrazione == nullptr || numero_campioni == 0)
        return 0.0f;
    fase += rapporto * passo_fase.load(std::memory_order_relaxed);
    // A phase that is negative, infinite or not a number would spoil all later samples, since the
    // phase accumulates.
    if (!(fase >= 0.0) || std::isinf(fase))
        fase = 0.0;
    if (fase >= 1.0) {
        if (fase < 2.0)
            fase -= 1.0;
        else
            fase -= std::floor(fase);
        const int n = numero_cicli;
        const int indice = indice_giri.load(std::memory_order_relaxed);
        // At the wrap the sound moves on to the next table entry, which joins without a jump where
        // neighbours adjoin in the recording.
        ciclo_a = ciclo_b = ciclo_b + 1;
        // Keeps the choice near the current speed. With 10 cycles and index 4, basso is 4: a
        // ciclo_b of 6 drops back to 3 or 2, while 3 and 4 stay.
        const int m = indice + 2 < n - 1 ? indice : n - 3;
        const int basso = std::max(m, 2);
        if (ciclo_b < basso - 1)
            ciclo_b = basso;
        const int r1 = casuale_audio(seme) % 2;
        if (ciclo_b >= basso + 1 + r1)
            ciclo_b = basso - 1 - casuale_audio(seme) % 2;
        lunghezza_dissolvenza = 0.25;
        // The fade starts at 0, 0.25, 0.5 or 0.75 of the cycle and lasts a quarter, so the latest
        // one ends just as the phase wraps.
        inizio_dissolvenza = (casuale_audio(seme) % 4) * 0.25;
        // With fewer than five cycles the choice above can leave the table.
        ciclo_a = std::min(std::max(ciclo_a, 0), n - 1);
        ciclo_b = std::min(std::max(ciclo_b, 0), n - 1);
    }
    const double h = (fase - inizio_dissolvenza) / lunghezza_dissolvenza;
    if (h < 0.0)
        return valore_ciclo(ciclo_a, fase);
    if (h > 1.0)
        return valore_ciclo(ciclo_b, fase);
    // This curve is flat at both ends, so the fade starts and stops without a kink: h = 0.25 gives
    // 0.15625.
    const double w = h * h * (3.0 - 2.0 * h);
    return static_cast<float>(valore_ciclo(ciclo_b, fase) * w + valore_ciclo(ciclo_a, fase) * (1.0 - w));
}

float generatore_rumore_motore::campione_ciclo(int ciclo)
{
    if (numero_cicli == 0 || registrazione == nullptr || numero_campioni == 0)
        return 0.0f;
    ciclo = std::min(std::max(ciclo, 0), numero_cicli - 1);
    const ciclo_motore& c = cicli[ciclo];
    const double p = c.lunghezza * fase;
    const double base = std::floor(p);
    const double f = p - base;
    auto campione = [this](long i) { return registrazione[std::min<long>(std::max<long>(i, 0), numero_campioni - 1)]; };
    const long i = c.inizio + static_cast<long>(base);
    const double v = (1.0 - f) * campione(i) + f * campione(i + 1);
    const double peso = fase * inizio_dissolvenza;
    if (peso >= 1.0)
        return static_cast<float>(v);
    // Early in the cycle the samples just past its end are blended in. At phase 0 they are the
    // whole output, so a repeated cycle carries on from where its last pass stopped.
    const long k = i + c.lunghezza;
    const double oltre = (1.0 - f) * campione(k) + f * campione(k + 1);
    return static_cast<float>(v * peso + oltre * (1.0 - peso));
}

float generatore_rumore_motore::campione_interpolato(double x)
{
    const double base = std::floor(x);
    // 2.25 mixes 0.75 of cycle 2 with 0.25 of cycle 3; campione_ciclo limits indices outside the
    // table.
    const double f = x - base;
    const int c = intero_audio(base);
    return static_cast<float>((1.0 - f) * campione_ciclo(c) + f * campione_ciclo(c + 1));
}

// ---------------------------------------------------------------------------------------------------

rumore_motore::rumore_motore(suono_buffer* registrazione, const char* percorso_database)
    : suono(0), buffer(registrazione)
{
    oggetto::trattieni(buffer);
    try {
        // Samples go in before the database, so the load can check the cycles against them and
        // compute their levels. If it throws, the destructor will not run, hence the release in
        // the handler.
        generatore.imposta_campioni(buffer->campioni(), buffer->numero_campioni());
        generatore.carica_database(percorso_database);
    } catch (...) {
        rilascia(buffer);
        throw;
    }
}

rumore_motore::~rumore_motore()
{
    // The voice must be given up here, while the generator still exists: the base destructor runs
    // too late, when the mixer could be calling into destroyed members.
    dispositivo_audio.dimentica(this);
    rilascia(buffer);
}

bool rumore_motore::finito()
{
    return false;
}

float rumore_motore::livello()
{
    const int i = generatore.indice_giri.load(std::memory_order_relaxed);
    // The test also covers an empty table. aggiorna turns this level into the priority of the
    // source.
    if (i < 0 || i >= generatore.numero_cicli)
        return 0.0f;
    return generatore.cicli[i].rms;
}

void rumore_motore::riavvolgi()
{
}

float rumore_motore::prossimo_campione()
{
    return generatore.prossimo_campione(passo);
}

int rumore_motore::genera(float* destinazione, int n)
{
    // The step is read once per block, and returning the full count keeps the mixer from dropping
    // the voice.
    const float rapporto = passo;
    for (int k = 0; k < n; ++k)
        destinazione[k] = generatore.prossimo_campione(rapporto);
    return n;
}
