// The portable half of the sound device: samples and their cache, sound sources, the per-frame update,
// the mixer and the music stream. Nothing here calls SDL; SoundDevice_SDL.cpp opens the output and
// provides the audio lock.
#include "SoundDevice.h"

#include "KQ_Log.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// 0 for magnitudes below 1e-24 and for anything not finite (the mixer's state must never hold a NaN).
inline float azzera_piccoli(float x)
{
    // Both comparisons are false for a NaN, so it becomes 0 as well. Without the lower limit,
    // decaying echoes and filter states would sink into denormal numbers, which many processors
    // handle slowly.
    float a = std::fabs(x);
    return (a >= 1e-24f && a <= FLT_MAX) ? x : 0.0f;
}

// Seconds to a delay in samples: the integer part of seconds x 44100, limited to 1..massimo.
int ritardo_in_campioni(float secondi, int massimo)
{
    int n = intero_audio(static_cast<double>(secondi) * frequenza_uscita);
    // A quarter of a second gives 11025 samples and zero seconds gives 1. The minimum matters
    // because a delay of 0 would read the slot about to be overwritten, which holds the oldest
    // sample of the line.
    return std::min(std::max(n, 1), massimo);
}

// A gain stored halved: 0.5 above 1, 0 below 0, else gain x 0.5 (flushed).
float guadagno_dimezzato(float g)
{
    // A gain of 0.8 is kept as 0.4. The users of the value make up for the half: applica_ritardo
    // doubles its first tap, and the master echo line stores the sum of both channels.
    if (g > 1.0f)
        return 0.5f;
    if (!(g >= 0.0f))
        return 0.0f;
    return azzera_piccoli(g * 0.5f);
}

float limita_0_1(float g)
{
    if (g > 1.0f)
        return 1.0f;
    // Written as a negated comparison so that a NaN also ends as 0.
    if (!(g >= 0.0f))
        return 0.0f;
    return azzera_piccoli(g);
}

// A modulation step, phase per output sample: at most one wrap per sample, 0 when not a number.
float passo_limitato(double passo)
{
    if (!(passo > 0.0))
        return 0.0f;
    // A period of zero reaches this point as infinity and is cut to 1.
    return static_cast<float>(std::min(passo, 1.0));
}

uint32_t semi_distribuiti = 0x2545F491u;

// The one Ogg Vorbis decoder of the music stream.
OggVorbis_File decodificatore_ogg;

inline int leggi_be16(const unsigned char* p)
{
    // The bytes FF FE form 0xFFFE, which the last cast turns into -2.
    return static_cast<int16_t>(static_cast<uint16_t>((p[0] << 8) | p[1]));
}

inline uint32_t leggi_be32(const unsigned char* p)
{
    // The widening comes before the shifts because a byte of 0x80 or more, shifted by 24 as a
    // plain int, would run into the sign bit.
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

}  // namespace

// The sample cache comes before the device in this file, so it is built first and destroyed last: the
// device's destructor releases sources whose buffers then leave the cache.
cache_suoni cache_campioni;
sound_device dispositivo_audio;

// ---------------------------------------------------------------------------------------------------
// Samples

const char chiave_campione_codificato[16] = "quvsim-campioni";

// The trailing parentheses zero the array, so a file that delivers fewer bytes than expected
// leaves silence at the end.
suono_buffer::suono_buffer(const char* percorso, int numero)
    : nodo(percorso), campioni_(new float[static_cast<size_t>(numero)]()), numero_(numero)
{
}

suono_buffer::~suono_buffer()
{
    delete[] campioni_;
    // The buffer takes itself out of the cache, so a later look-up cannot find a pointer to freed
    // memory.
    cache_campioni.rimuovi(this);
}

// The result has two parts: the returned size and the stream position. On success the stream
// stands on the first sound byte, and the size still includes the 8 parameter bytes and the
// offset. On failure it returns 0 with the stream at the start. Both the sample loader and the
// music code depend on that position.
int trova_dati_aiff(file& f, int* scostamento)
{
    std::FILE* s = f.flusso;
    if (scostamento != nullptr)
        *scostamento = 0;
    std::fseek(s, 0, SEEK_END);
    const long lunghezza = std::ftell(s);
    std::rewind(s);
    unsigned char intestazione[12];
    if (lunghezza >= 12 && std::fread(intestazione, 1, 12, s) == 12 &&
        std::memcmp(intestazione, "FORM", 4) == 0 && std::memcmp(intestazione + 8, "AIFF", 4) == 0) {
        long pos = 12;
        unsigned char blocco[8];
        // Sizes are unsigned and every step moves forward by at least 8 bytes, so the walk ends at the end
        // of the file whatever the sizes say.
        while (pos + 8 <= lunghezza && std::fseek(s, pos, SEEK_SET) == 0 && std::fread(blocco, 1, 8, s) == 8) {
            const long corpo = pos + 8;
            const long resto = lunghezza - corpo;
            // The size is cut to what the file still holds, so a truncated file yields the part
            // that is there.
            long dimensione = std::min<long>(leggi_be32(blocco + 4), resto);
            if (std::memcmp(blocco, "SSND", 4) == 0) {
                unsigned char parole[8] = {0};
                if (resto >= 8)
                    std::fread(parole, 1, 8, s);
                // The offset is limited in the same way, which keeps the seek below within the
                // file.
                long offset = std::min<long>(leggi_be32(parole), std::max<long>(resto - 8, 0));
                std::fseek(s, corpo + 8 + offset, SEEK_SET);
                if (scostamento != nullptr)
                    *scostamento = static_cast<int>(offset);
                dimensione = std::min<long>(dimensione, INT_MAX);
                if (dimensione > 0)
                    return static_cast<int>(dimensione);
                // An empty sound chunk ends the walk and counts as no sound data at all.
                break;
            }
            // A first chunk of 18 bytes has its header at 12 and its body at 20, so the next
            // header is looked for at 38.
            pos = corpo + dimensione;
        }
    }
    std::rewind(s);
    return 0;
}

int codifica_campione(const int8_t* campioni, int n, unsigned char* out)
{
    // The output needs room for 4 + 2n bytes. These four mark the format and are what
    // decodifica_campione tests for.
    out[0] = 0x37;
    out[1] = 0x33;
    out[2] = 0x35;
    out[3] = 0x01;
    unsigned char* d = out + 4;
    for (int k = 0; k < n; ++k) {
        // Each byte is the sample plus the previous sample plus a key character, modulo 256. For
        // samples 10 and 20 the second byte is 20 + 10 + 118 ('v', key position 2) = 148. The
        // modulo of 15 keeps the index off the key's closing zero. The first sample is stored as
        // it is, having no predecessor.
        unsigned char c;
        if (k == 0)
            c = static_cast<unsigned char>(campioni[0]);
        else
            c = static_cast<unsigned char>(static_cast<unsigned char>(campioni[k]) +
                                           static_cast<unsigned char>(campioni[k - 1]) +
                                           static_cast<unsigned char>(chiave_campione_codificato[(2 * k) % 15]));
        d[2 * k] = c;
        d[2 * k + 1] = static_cast<unsigned char>(0x5A ^ (k * 31));  // carries nothing
    }
    return 4 + 2 * n;
}

namespace {

// Up to n bytes from the stream's position, fewer at the end of the file.
std::vector<unsigned char> leggi_byte(std::FILE* s, size_t n)
{
    std::vector<unsigned char> dati(n);
    // The vector shrinks to the bytes really read, so callers can trust its size instead of the
    // number they asked for.
    dati.resize(n > 0 ? std::fread(dati.data(), 1, n, s) : 0);
    return dati;
}

// Reads the whole of an open sample file into a new buffer (count 1). The bytes are read before the
// buffer is made, so a failing allocation leaves nothing behind.
suono_buffer* decodifica_campione(const char* percorso, file& f)
{
    std::FILE* s = f.flusso;
    std::fseek(s, 0, SEEK_END);
    const long lunghezza = std::ftell(s);
    std::rewind(s);
    // Sample counts are int, so a longer file is refused. carica_campione catches this throw and
    // replaces it with its own.
    if (lunghezza < 0 || lunghezza > INT_MAX)
        throw percorso;
    unsigned char inizio[4] = {0, 0, 0, 0};
    // Fewer than four bytes cannot carry the mark. When the mark matches, the stream is already
    // past it, which is why the read below takes 4 bytes less than the length.
    const bool codificato = lunghezza >= 4 && std::fread(inizio, 1, 4, s) == 4 && inizio[0] == 0x37 &&
                            inizio[1] == 0x33 && inizio[2] == 0x35 && inizio[3] == 0x01;
    if (codificato) {
        const std::vector<unsigned char> dati = leggi_byte(s, static_cast<size_t>(lunghezza - 4));
        // Two stored bytes make one sample; an odd byte at the end is ignored.
        const int n = static_cast<int>(dati.size() / 2);
        suono_buffer* b = new suono_buffer(percorso, n);
        float* c = b->campioni();
        unsigned char precedente = 0;
        for (int k = 0; k < n; ++k) {
            // Undoes codifica_campione: 148 - 118 - 10 = 20. What is subtracted is the sample
            // decoded before, not its stored byte, so the loop has to run in order from the first
            // sample.
            unsigned char v;
            if (k == 0)
                v = dati[0];
            else
                v = static_cast<unsigned char>(
                    static_cast<unsigned char>(dati[2 * k] -
                                               static_cast<unsigned char>(chiave_campione_codificato[(2 * k) % 15])) -
                    precedente);
            precedente = v;
            // The signed byte is scaled to the range -1 to just under 1.
            c[k] = static_cast<float>(static_cast<int8_t>(v)) / 128.0f;
        }
        return b;
    }
    int scostamento = 0;
    const int dimensione = trova_dati_aiff(f, &scostamento);
    if (dimensione > 0) {
        // The stream position left by trova_dati_aiff is what makes this the number of bytes after
        // the start of the sound.
        const long disponibili = lunghezza - std::ftell(s);
        // The chunk size counts the 8 parameter bytes and the offset, so both come off: 1008 with
        // no offset leaves 1000 bytes, or 500 samples. A result below 2, negative ones included,
        // gives an empty buffer.
        long byte = std::min<long>(static_cast<long>(dimensione) - 8 - scostamento, disponibili);
        const int n = byte >= 2 ? static_cast<int>(byte / 2) : 0;
        const std::vector<unsigned char> dati = leggi_byte(s, static_cast<size_t>(n) * 2);
        suono_buffer* b = new suono_buffer(percorso, n);
        float* c = b->campioni();
        for (size_t k = 0; k < dati.size() / 2; ++k)
            c[k] = static_cast<float>(leggi_be16(dati.data() + 2 * k)) / 32768.0f;
        return b;
    }
    // Anything else is taken as signed 8-bit samples from the first byte on. The failed search has
    // already returned the stream to the start.
    const std::vector<unsigned char> dati = leggi_byte(s, static_cast<size_t>(lunghezza));
    suono_buffer* b = new suono_buffer(percorso, static_cast<int>(lunghezza));
    float* c = b->campioni();
    for (size_t k = 0; k < dati.size(); ++k)
        c[k] = static_cast<float>(static_cast<int8_t>(dati[k])) / 128.0f;
    return b;
}

}  // namespace

suono_buffer* carica_campione(const char* percorso)
{
    if (suono_buffer* b = cache_campioni.trova(percorso))
        return b;
    suono_buffer* b = nullptr;
    try {
        file f(percorso, file_lettura_binaria);
        b = decodifica_campione(percorso, f);
        cache_campioni.registra(percorso, b);
        return b;
    } catch (...) {
        // Covers the case where the buffer was made but could not be registered. Whatever was
        // thrown inside, the caller gets the text made from the path.
        rilascia(b);
        LOG_QUV(2, percorso, 0);
        throw testo_da_lanciare(percorso);
    }
}

// ---------------------------------------------------------------------------------------------------
// Sources

suono::suono(int bidimensionale_)
    : nodo("SUON"),
      posizione{0, 0, 0},
      velocita{0, 0, 0},
      bidimensionale(bidimensionale_),
      ciclico(bidimensionale_ == 1 ? 0 : 1),
      frequenza(44100.0f),
      volume(1.0f),
      guadagno(1.0f),
      passo(0.0f),
      guadagno_sinistro(0.0f),
      guadagno_destro(0.0f),
      guadagno_eco(0.0f),
      eco_ripetuto(0.0f),
      guadagno_doppio(0.0f),
      profondita_tremolo(0.0f),
      profondita_fluttuazione(0.0f),
      ritardo_eco(0),
      ritardo_doppio(0),
      passo_modulazione(0.0f),
      indice_ritardo(0),
      fase_modulazione(0.0f),
      guadagno_da(0.0f),
      guadagno_a(0.0f),
      seme(semi_distribuiti += 0x9E3779B9u),
      linea_ritardo(nullptr)
{
}

// The delay line is made the first time an echo or a double tap is asked for, on the main thread before
// the gain that lets the mixer read it is set under the lock; most sources never get one.
void suono::prepara_linea_ritardo(float guadagno)
{
    if (guadagno > 0.0f && linea_ritardo == nullptr)
        linea_ritardo = new float[lunghezza_linea_ritardo]();
}

suono::~suono()
{
    // A source leaves its voice before its memory goes; normally the device has already done this.
    dispositivo_audio.dimentica(this);
    delete[] linea_ritardo;
}

int suono::genera(float* destinazione, int n)
{
    // A one-shot that runs out returns fewer than n samples, which tells mixa to drop its voice.
    // The sample drawn at the moment it finishes is thrown away.
    const bool una_volta = ciclico.load(std::memory_order_relaxed) == 0;
    for (int k = 0; k < n; ++k) {
        float x = prossimo_campione();
        if (una_volta && finito())
            return k;
        destinazione[k] = x;
    }
    return n;
}

void suono::imposta_ritardo_doppio(float g, float secondi)
{
    prepara_linea_ritardo(g);
    blocco_audio blocco;
    guadagno_doppio = guadagno_dimezzato(g);
    // applica_ritardo reads at this delay and again at twice it, so the limit holds the second tap
    // to 39998 samples back.
    ritardo_doppio = ritardo_in_campioni(secondi, 19999);
}

void suono::imposta_tremolo(float profondita, float periodo_secondi)
{
    blocco_audio blocco;
    profondita_tremolo = guadagno_dimezzato(profondita);
    // Tremolo and flutter share one phase and one step, so setting either switches the other off.
    // The lock makes the change reach the mixer as a whole.
    profondita_fluttuazione = 0.0f;
    // One period takes two phase wraps, one towards the lower gain and one back. Half a second
    // gives a step of 1/11025, so each swing lasts 11025 samples.
    passo_modulazione = passo_limitato(2.0 / (44100.0 * periodo_secondi));
}

void suono::imposta_fluttuazione(float profondita, float intervallo_secondi)
{
    blocco_audio blocco;
    profondita_fluttuazione = limita_0_1(profondita);
    profondita_tremolo = 0.0f;
    // Flutter picks a new target at each wrap, so here one wrap is one interval.
    passo_modulazione = passo_limitato(1.0 / (static_cast<double>(intervallo_secondi) * 44100.0));
}

void suono::imposta_ritardo(float g, bool ripetuto, float secondi)
{
    prepara_linea_ritardo(g);
    blocco_audio blocco;
    // The echo gain is kept whole, unlike the double tap's, because applica_ritardo applies it
    // without doubling.
    guadagno_eco = limita_0_1(g);
    eco_ripetuto = ripetuto ? 1.0f : 0.0f;
    ritardo_eco = ritardo_in_campioni(secondi, lunghezza_linea_ritardo - 1);
}

namespace {

float rms_di(const float* c, int n)
{
    if (n <= 0)
        return 0.0f;
    // The squares are summed in double, since a float total would lose the small ones in a long
    // sample.
    double somma = 0.0;
    for (int i = 0; i < n; ++i)
        somma += static_cast<double>(c[i]) * c[i];
    return static_cast<float>(std::sqrt(somma / n));
}

}  // namespace

// This form borrows the array: nothing here copies or frees it, so it must outlive the source. A
// negative count is treated as empty.
suono_campionato::suono_campionato(const float* campioni, int numero, int bidimensionale_)
    : suono(bidimensionale_),
      buffer_(nullptr),
      campioni_(campioni),
      numero_(std::max(numero, 0)),
      rms_(rms_di(campioni, std::max(numero, 0))),
      posizione_(0.0)
{
}

suono_campionato::suono_campionato(suono_buffer* buffer, int bidimensionale_)
    : suono(bidimensionale_),
      buffer_(buffer),
      campioni_(buffer->campioni()),
      numero_(buffer->numero_campioni()),
      rms_(rms_di(buffer->campioni(), buffer->numero_campioni())),
      posizione_(0.0)
{
    // The source holds its own reference on the buffer, which keeps the samples in place until the
    // destructor gives it back.
    oggetto::trattieni(buffer_);
}

suono_campionato::~suono_campionato()
{
    // The voice goes first, because the mixer reads the samples through this object. It has to
    // happen here and not in the base destructor, which runs after this part of the object is
    // gone.
    dispositivo_audio.dimentica(this);
    rilascia(buffer_);
}

bool suono_campionato::finito()
{
    // With 100 samples, position 99 still plays and 99.5 is finished, since its right-hand
    // neighbour would lie past the end. An empty sample is finished from the start.
    return posizione_ > numero_ - 1;
}

float suono_campionato::livello()
{
    return rms_;
}

void suono_campionato::riavvolgi()
{
    posizione_ = 0.0;
}

// One step of the play position and the interpolated sample there. An empty sample is silent, and a
// position before the start (a negative rate) reads silence instead of memory before the array.
// For a position of 0 or more, truncation is the floor.
inline float suono_campionato::campione_a(double& posizione, double passo_, int ciclico_corrente) const
{
    posizione += passo_;
    // The upper limit keeps the conversion to int below within range.
    if (!(posizione >= 0.0) || numero_ == 0 || posizione >= 2147483647.0)
        return 0.0f;
    int i = static_cast<int>(posizione);
    const double f = posizione - i;
    if (i >= numero_) {
        if (!ciclico_corrente)
            return 0.0f;
        // One length is taken off: with 100 samples, 100.5 becomes 0.5 and the fraction stays
        // valid. When a step is longer than the whole sample one subtraction is not enough for the
        // index, so the remainder is used.
        posizione -= numero_;
        i = i - numero_ < numero_ ? i - numero_ : i % numero_;
    }
    int j = i + 1;
    // The last sample blends into the first, which closes the loop.
    if (j >= numero_)
        j = 0;
    return static_cast<float>((1.0 - f) * campioni_[i] + f * campioni_[j]);
}

float suono_campionato::prossimo_campione()
{
    return campione_a(posizione_, passo, ciclico.load(std::memory_order_relaxed));
}

int suono_campionato::genera(float* destinazione, int n)
{
    const int c = ciclico.load(std::memory_order_relaxed);
    const double p = passo;
    // The position is worked on in a local copy and stored once at the end, past the last sample
    // if a one-shot ran out. finito then reports true, and aggiorna takes the source off the list.
    double posizione = posizione_;
    int k = 0;
    if (c) {
        for (; k < n; ++k)
            destinazione[k] = campione_a(posizione, p, 1);
    } else {
        const double ultimo = numero_ - 1;
        for (; k < n; ++k) {
            const float x = campione_a(posizione, p, 0);
            // The sample computed past the end is not written or counted.
            if (posizione > ultimo)
                break;
            destinazione[k] = x;
        }
    }
    posizione_ = posizione;
    return k;
}

// ---------------------------------------------------------------------------------------------------
// The device

sound_device::sound_device()
    : posizione_ascoltatore{0, 0, 0},
      velocita_ascoltatore{0, 0, 0},
      direzione_ascoltatore(0.0f),
      velocita_riferimento(0.7f),
      volume_suoni_2d(1.0f),
      volume_suoni_3d(1.0f),
      angoli_altoparlanti{1.0f, -1.0f},
      distanza_riferimento(1.0f),
      suoni_attivi("SUONI"),
      b0(0), b1(0), b2(0), a0(0), a1(0), a2(0),
      x1{0, 0}, x2{0, 0}, y1{0, 0}, y2{0, 0},
      diretto(1.0f),
      filtrato(0.0f),
      guadagno_presa{0, 0, 0, 0},
      ripetuto_presa{0, 0, 0, 0},
      ritardo_presa{1, 1, 1, 1},
      indice_eco(0),
      linea_eco{},
      guadagno_limitatore(1.0f),
      stato_musica(0),
      volume_musica_(128),
      posizione_musica(0),
      posizione_riempimento(0),
      musica_ciclica(0),
      coda_scritta(false),
      file_musica(nullptr),
      anello_musica{},
      posizione_relativa{0, 0, 0},
      velocita_relativa{0, 0, 0}
{
    for (auto& v : voci)
        v.store(nullptr, std::memory_order_relaxed);
}

sound_device::~sound_device()
{
    // The output is shut before anything else is taken apart, because the callback reads the
    // voices and the music state. The source list is emptied last, when no voice points into it.
    chiudi_se_attivo();
    for (auto& v : voci)
        v.store(nullptr, std::memory_order_relaxed);
    termina_musica();
    stato_musica.store(0);
    while (!suoni_attivi.vuota())
        suoni_attivi.rimuovi(suoni_attivi.ultimo_elemento());
}

bool sound_device::inizializza()
{
    LOG_QUV(1, "\nInit SoundDevice", 0);
    // On failure the rest of the device can still be called: the audio lock does nothing while
    // there is no open output.
    if (!apri_uscita_audio(this))
        return false;
    LOG_QUV(1, " SoundDevice = OK", 0);
    return true;
}

void sound_device::chiudi()
{
    LOG_QUV(1, "\nDist SoundDevice", 0);
    chiudi_uscita_audio();
    LOG_QUV(1, " SoundDevice = OFF", 0);
}

void sound_device::imposta_eco(int presa, float g, bool ripetuto, float secondi)
{
    if (presa < 0 || presa > 3)
        return;
    // The stored gain is half the requested one, since an echo goes into both channels and the
    // echo line adds them together.
    float memorizzato = guadagno_dimezzato(g);
    if (ripetuto) {
        // Repeating taps feed back through both channels, twice their stored gain each: keep the sum of
        // the stored gains of the repeating taps at most 0.5 so that the echo line cannot grow.
        float altri = 0.0f;
        for (int k = 0; k < 4; ++k)
            if (k != presa && ripetuto_presa[k] != 0.0f)
                altri += guadagno_presa[k];
        // If another repeating tap already holds 0.3, a request of 0.8 is halved to 0.4 and then
        // cut to 0.2. Taps that do not repeat are left out of the sum because they do not feed the
        // line.
        memorizzato = std::min(memorizzato, std::max(0.5f - altri, 0.0f));
    }
    // The gain, the mode and the delay change under one lock, so the mixer cannot pair a new gain
    // with an old delay.
    blocco_audio blocco;
    guadagno_presa[presa] = memorizzato;
    ripetuto_presa[presa] = ripetuto ? 1.0f : 0.0f;
    ritardo_presa[presa] = ritardo_in_campioni(secondi, lunghezza_linea_ritardo - 1);
}

void calcola_passa_basso(float frequenza_campionamento, float frequenza_taglio, float* b, float* a)
{
    // Computes a second-order low-pass. The b values add up to 4/d and so does 1 + a1 + a2, so
    // very low frequencies pass with a gain of 1. imposta_filtro relies on this when it splits the
    // level between direct and filtered sound.
    const double pi = 3.14159265358979323846;
    const double t = std::tan(2.0 * pi * frequenza_taglio / frequenza_campionamento);
    const double r2 = std::sqrt(2.0);
    const double d = 1.0 + r2 / t + 2.0 / (t * t);
    b[0] = azzera_piccoli(static_cast<float>(1.0 / d));
    b[1] = azzera_piccoli(static_cast<float>(2.0 / d));
    b[2] = b[0];
    // The coefficients are already divided by d, so this one is 1 and the mixer's formula leaves
    // it out.
    a[0] = 1.0f;
    a[1] = azzera_piccoli(static_cast<float>((2.0 - 4.0 / (t * t)) / d));
    a[2] = azzera_piccoli(static_cast<float>((1.0 - r2 / t + 2.0 / (t * t)) / d));
}

void sound_device::imposta_filtro(float livello, float diretto_, float frequenza_taglio)
{
    // The cut-off comes from vehicle files: at or above a quarter of the output rate tan() passes its
    // pole and the filter turns unstable; at or below 0 it divides by zero.
    float fc = frequenza_taglio;
    // The negated test sends a NaN to the lower limit too.
    if (!(fc >= 10.0f))
        fc = 10.0f;
    if (fc > 10000.0f)
        fc = 10000.0f;
    float b[3], a[3];
    calcola_passa_basso(static_cast<float>(frequenza_uscita), fc, b, a);
    // The slow arithmetic is done before the lock. Under it the coefficients change together,
    // since a feedback filter run with a mixture of two sets could misbehave.
    blocco_audio blocco;
    b0 = b[0];
    b1 = b[1];
    b2 = b[2];
    a0 = a[0];
    a1 = a[1];
    a2 = a[2];
    diretto = azzera_piccoli(diretto_);
    // The output is diretto x input + filtrato x low-pass. With a level of 1 and a direct part of
    // 0.25 this becomes 0.75, so the lows come out at 1 and the highs near 0.25.
    filtrato = azzera_piccoli(livello - diretto_);
}

void sound_device::svuota_voci_di(const suono* s)
{
    // The caller holds the audio lock. Otherwise the callback could already have read the pointer
    // and go on using the source after its slot was cleared.
    for (auto& v : voci)
        if (v.load(std::memory_order_relaxed) == s)
            v.store(nullptr, std::memory_order_relaxed);
}

void sound_device::dimentica(const suono* s)
{
    // Looking without the lock is enough here: the callback only clears voices, so a source that
    // is absent cannot come back through it. This spares most destructors a wait for the callback.
    bool presente = false;
    for (auto& v : voci)
        presente = presente || v.load(std::memory_order_relaxed) == s;
    if (!presente)
        return;
    blocco_audio blocco;
    svuota_voci_di(s);
}

void sound_device::suona(suono* s)
{
    // A source already playing moves to the end and keeps its voice until the next update.
    suoni_attivi.aggiungi(s);
}

void sound_device::ferma_suono(suono* s)
{
    {
        blocco_audio blocco;
        // Rewinding needs the lock because the callback advances the same play position.
        s->riavvolgi();
        svuota_voci_di(s);
    }
    // The list entry goes after the voice. If the list held the last reference, the mixer no
    // longer has a pointer to what is then freed.
    if (!s->solo())
        suoni_attivi.rimuovi(s);
}

void sound_device::ferma_suoni()
{
    {
        // The voices are emptied before the sources leave the list, for the same reason as in
        // ferma_suono. The sources are not rewound here and keep their play positions.
        blocco_audio blocco;
        for (auto& v : voci)
            v.store(nullptr, std::memory_order_relaxed);
    }
    while (!suoni_attivi.vuota())
        suoni_attivi.rimuovi(suoni_attivi.ultimo_elemento());
    aggiorna();
}

void sound_device::ferma_tutto()
{
    ferma_musica();
    ferma_suoni();
}

namespace {

// Left and right pan factors for the wrapped angle a (pi as the float 3.141593).
inline void fattori_panning(float a, float& sinistro, float& destro)
{
    // The two factors add up to 2 in each branch, and aggiorna halves them. At 0.5 they are 1.5
    // and 0.5, from 1 to 2.141593 the sound is fully left, and towards pi it returns to an even 1
    // and 1 behind the listener.
    const float pi = 3.141593f;
    if (a >= -1.0f && a <= 1.0f) {
        sinistro = 1.0f + a;
        destro = 1.0f - a;
    } else if (a > 1.0f && a <= 2.141593f) {
        sinistro = 2.0f;
        destro = 0.0f;
    } else if (a > 2.141593f) {
        sinistro = 1.0f + (pi - a);
        destro = 1.0f - (pi - a);
    } else if (a >= -2.141593f && a < -1.0f) {
        sinistro = 0.0f;
        destro = 2.0f;
    } else if (a < -2.141593f) {
        sinistro = 1.0f + (-pi - a);
        destro = 1.0f - (-pi - a);
    } else {  // not a number
        sinistro = destro = 1.0f;
    }
}

inline float limita(float v, float minimo, float massimo)
{
    // A NaN takes the minimum, so it cannot get into the rate or the gains.
    if (!(v >= minimo))
        return minimo;
    return v > massimo ? massimo : v;
}

}  // namespace

void sound_device::aggiorna()
{
    {
        // Held for steps 1 to 4, which touch play positions, gains and voices that the callback
        // uses. The music refill comes after the release, so reading a file does not hold up the
        // mixer.
        blocco_audio blocco;

        // 1. Finished one-shots leave the list (and their voice, before they can be freed).
        for (suono* s = suoni_attivi.primo_elemento(); s != nullptr;) {
            // The successor is fetched first because removing the source may free it.
            suono* prossimo = suoni_attivi.dopo(s);
            if (s->ciclico.load(std::memory_order_relaxed) == 0 && s->finito()) {
                // Rewound so that the same source can be started again from the beginning.
                s->riavvolgi();
                svuota_voci_di(s);
                suoni_attivi.rimuovi(s);
            }
            s = prossimo;
        }

        // 2. Rate, channel gains and priority of every playing source.
        for (suono* s : suoni_attivi) {
            // A two-dimensional source has no place in space. It uses the left gain alone, which
            // mixa adds equally to both sides, and skips the distance, Doppler and pan work.
            if (s->bidimensionale != 0) {
                s->passo = s->frequenza / 44100.0f;
                const float v = volume_suoni_2d * s->volume * s->guadagno;
                // The priority is loudness: gain times 100 times the sample's own level, so a gain
                // of 0.8 at level 0.25 gives about 20.
                s->priorita = intero_audio(v * 100.0f * s->livello());
                s->guadagno_sinistro = azzera_piccoli(v * 0.5f);
                continue;
            }
            // The limits are written back into the source, so a value outside the range is lost
            // for good.
            s->frequenza = limita(s->frequenza, 20.0f, 44100.0f);
            s->volume = limita(s->volume, 0.0f, 1.0f);
            s->guadagno = limita(s->guadagno, 0.0f, 1.0f);
            float* d = posizione_relativa;
            float* u = velocita_relativa;
            for (int k = 0; k < 3; ++k) {
                d[k] = s->posizione[k] - posizione_ascoltatore[k];
                u[k] = s->velocita[k] - velocita_ascoltatore[k];
            }
            const float distanza = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // Speed along the line between source and listener, positive when they move apart.
            // Very close together the division is left out, as the direction means little and the
            // distance may be 0.
            float vr = u[0] * d[0] + u[1] * d[1] + u[2] * d[2];
            if (distanza > 0.01f)
                vr /= distanza;
            const float angolo = std::atan2(-d[0], -d[2]);
            // As the closing speed nears 0.7 the divisor below goes to zero and the pitch runs
            // away. From 0.63 on, the source is silenced and ranked 0 instead.
            if (vr <= -0.63f) {
                s->priorita = 0;
                s->passo = s->frequenza / 44100.0f;
                s->guadagno_sinistro = 0.0f;
                s->guadagno_destro = 0.0f;
                continue;
            }
            // Doppler shift with 0.7 as the speed of sound: at rest the rate is unchanged, moving
            // apart at 0.7 halves it, and closing at 0.35 doubles it.
            s->passo = s->frequenza * 0.7f / ((vr + 0.7f) * 44100.0f);
            float v = s->volume * s->guadagno * volume_suoni_3d;
            // Full volume up to the reference distance, then falling in inverse proportion: at
            // four times the distance a quarter is left.
            if (distanza > distanza_riferimento)
                v *= distanza_riferimento / distanza;
            s->priorita = intero_audio(v * 100.0f * s->livello());
            float a = angolo - direzione_ascoltatore;
            // One correction in each direction is enough as long as the listener's direction stays
            // within pi of zero, because atan2 does too.
            if (a > 3.141593f)
                a -= 6.283186f;
            if (a < -3.141593f)
                a += 6.283186f;
            float sinistro = 1.0f, destro = 1.0f;
            // Nearer than 1 the direction would swing wildly with small moves, so both sides stay
            // equal.
            if (!(distanza < 1.0f))
                fattori_panning(a, sinistro, destro);
            s->guadagno_sinistro = azzera_piccoli(sinistro * v * 0.5f);
            s->guadagno_destro = azzera_piccoli(destro * v * 0.5f);
        }

        // 3. Stable in-place sort by descending priority: each source moves forward past its
        // predecessors of strictly lower priority.
        for (suono* s = suoni_attivi.primo_elemento(); s != nullptr;) {
            suono* prossimo = suoni_attivi.dopo(s);
            nodo* p = s->precedente;
            // The list object itself ends the walk at the front. Priorities 5, 9, 7 become 9, 7,
            // 5. Equal ones keep their order, so they do not trade voices from one update to the
            // next.
            while (p != &suoni_attivi && p->priorita < s->priorita)
                p = p->precedente;
            if (p != s->precedente)
                suoni_attivi.inserisci_dopo(p, s);
            s = prossimo;
        }

        // 4. The first sixteen get the voices.
        suono* s = suoni_attivi.primo_elemento();
        // Left-over slots are set to null. A source without a voice is not asked for samples, so
        // its position stands still until it gets one again.
        for (auto& v : voci) {
            v.store(s, std::memory_order_relaxed);
            if (s != nullptr)
                s = suoni_attivi.dopo(s);
        }
    }

    // 5. Music refill: the half the mixer has left, once it plays the other one.
    const int stato = stato_musica.load(std::memory_order_acquire);
    if (stato == 0)
        return;
    const int p = posizione_musica.load(std::memory_order_acquire);
    // Nothing to do while the mixer is still in the half due for refilling. At the start it plays
    // the first half and the fill position is at the second, so that half is filled on the first
    // update. Updates must come at least once per half ring, or old music is heard again.
    if ((p < meta_anello_musica) == (posizione_riempimento < meta_anello_musica))
        return;
    const int r = riempi_musica(posizione_riempimento, meta_anello_musica, musica_ciclica != 0);
    posizione_riempimento += meta_anello_musica;
    if (posizione_riempimento >= dimensione_anello_musica)
        posizione_riempimento = 0;
    if (r < 1) {
        // The ending state lasts two refills: the first writes silence into the half after the last data
        // while the mixer plays them, the second (once the mixer plays that silence) stops the music.
        if (stato != 1) {
            // This has to precede the change of state, because termina_musica reads the state to
            // know what to release.
            termina_musica();
            coda_scritta = false;
            stato_musica.store(1, std::memory_order_release);
        } else if (!coda_scritta) {
            coda_scritta = true;
        } else {
            stato_musica.store(0, std::memory_order_release);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// The mixer

namespace {

constexpr int frame_per_blocco = 512;

// Echo and double-tap delay of one source over n samples, in place.
void applica_ritardo(suono* s, float* x, int n)
{
    // With a repeating echo, the delayed sound goes back into the line and returns weaker by ge on
    // each pass; without it, the line holds the dry input and the echo is heard once. A double-tap
    // gain of 0.8, stored as 0.4, gives 0.8 at the delay and 0.16 at twice the delay.
    const float ge = s->guadagno_eco;
    const float rip = s->eco_ripetuto;
    const float gd = s->guadagno_doppio;
    const float gd2 = gd * gd;
    const int de = s->ritardo_eco;
    const int dd = s->ritardo_doppio;
    float* linea = s->linea_ritardo;
    int i = s->indice_ritardo;
    constexpr int L = lunghezza_linea_ritardo;
    for (int k = 0; k < n; ++k) {
        if (++i >= L)
            i = 0;
        // The delays are shorter than the line, so adding its length once brings a negative index
        // back inside.
        int je = i - de;
        if (je < 0)
            je += L;
        int jd = i - dd;
        if (jd < 0)
            jd += L;
        int jd2 = jd - dd;
        if (jd2 < 0)
            jd2 += L;
        const float e = ge * linea[je];
        linea[i] = azzera_piccoli(x[k] + rip * e);
        const float t = gd * linea[jd];
        x[k] = x[k] + e + 2.0f * t + gd2 * linea[jd2];
    }
    s->indice_ritardo = i;
}

// Tremolo or flutter of one source over n samples, in place.
void applica_modulazione(suono* s, float* x, int n)
{
    // The gain glides from da to a while the phase runs from 0 to 1. At the wrap the target
    // reached becomes the new start, so the gain has no jump.
    const float passo = s->passo_modulazione;
    const float tremolo = s->profondita_tremolo;
    const float fluttuazione = s->profondita_fluttuazione;
    float fase = s->fase_modulazione;
    float da = s->guadagno_da;
    float a = s->guadagno_a;
    for (int k = 0; k < n; ++k) {
        fase += passo;
        while (fase > 1.0f) {
            fase -= 1.0f;
            da = a;
            if (fluttuazione > 0.0001f) {
                // Squaring the random number favours low gains. With a depth of 0.4 and r = 0.5
                // the target is 0.25 x 0.4 + 0.6 = 0.7; targets lie between 1 - depth and 1.
                const float r = static_cast<float>(casuale_audio(s->seme)) / 32768.0f;
                a = r * r * fluttuazione + (1.0f - fluttuazione);
            } else {
                // Alternates between 1 and 1 - depth. The exact comparison works because 1 is
                // assigned as a literal and not computed.
                a = a == 1.0f ? 1.0f - tremolo : 1.0f;
            }
        }
        const float w = fase < 0.0f ? 0.0f : fase * fase * (3.0f - 2.0f * fase);
        x[k] *= da * (1.0f - w) + a * w;
    }
    s->fase_modulazione = fase;
    s->guadagno_da = da;
    s->guadagno_a = a;
}

}  // namespace

void sound_device::mixa(int16_t* flusso, int bytes)
{
    if (bytes < 2)
        return;
    // A frame is two 16-bit samples, 4 bytes. Longer requests are handled in blocks that fit the
    // local arrays.
    int frame = bytes / 4;
    int16_t* uscita = flusso;
    float sinistra[frame_per_blocco], destra[frame_per_blocco], centro[frame_per_blocco];
    float x[frame_per_blocco];
    while (frame > 0) {
        const int n = std::min(frame, frame_per_blocco);
        std::fill(sinistra, sinistra + n, 0.0f);
        std::fill(destra, destra + n, 0.0f);
        std::fill(centro, centro + n, 0.0f);

        // Voices, one at a time over the block; per frame the sums come out in slot order.
        for (auto& voce : voci) {
            suono* s = voce.load(std::memory_order_relaxed);
            if (s == nullptr)
                continue;
            const int prodotti = s->genera(x, n);
            // The slot is emptied here, but the list is left to aggiorna, since removing a source
            // could free memory inside the callback. The samples already produced are still mixed
            // below.
            if (prodotti < n)
                voce.store(nullptr, std::memory_order_relaxed);
            if (s->bidimensionale != 0) {
                // The centre sum joins after the echo and the filter, so two-dimensional sounds
                // bypass both but still pass the limiter.
                const float g = s->guadagno_sinistro;
                for (int k = 0; k < prodotti; ++k)
                    centro[k] += x[k] * g;
                continue;
            }
            if (s->guadagno_eco + s->guadagno_doppio > 0.0001f && s->linea_ritardo != nullptr)
                applica_ritardo(s, x, prodotti);
            if (s->profondita_tremolo + s->profondita_fluttuazione > 0.0001f)
                applica_modulazione(s, x, prodotti);
            const float gs = s->guadagno_sinistro;
            const float gd = s->guadagno_destro;
            for (int k = 0; k < prodotti; ++k) {
                sinistra[k] += x[k] * gs;
                destra[k] += x[k] * gd;
            }
        }

        // Master echo, filter, limiter, music; frame by frame.
        int prese = 0;
        int indice_prese[4];
        // Silent taps are sorted out once per block, which saves testing them on every frame.
        for (int k = 0; k < 4; ++k)
            if (guadagno_presa[k] != 0.0f)
                indice_prese[prese++] = k;
        // The acquire pairs with the release in avvia_musica: when the new state is seen here, the
        // first half of the ring is already filled.
        const int stato = stato_musica.load(std::memory_order_acquire);
        const int64_t volume_m = volume_musica_.load(std::memory_order_relaxed);
        int pm = posizione_musica.load(std::memory_order_relaxed);
        int j = indice_eco;
        float g = guadagno_limitatore;
        for (int f = 0; f < n; ++f) {
            float l = sinistra[f];
            float r = destra[f];
            if (++j >= lunghezza_linea_ritardo)
                j = 0;
            float c = 0.0f;
            for (int q = 0; q < prese; ++q) {
                const int k = indice_prese[q];
                int i = j - ritardo_presa[k];
                if (i < 0)
                    i += lunghezza_linea_ritardo;
                const float e = guadagno_presa[k] * linea_eco[i];
                // A repeating tap is added before the line is written and so comes round again.
                // Any other goes to c, which joins after the write and is heard once.
                l += ripetuto_presa[k] * e;
                r += ripetuto_presa[k] * e;
                c += (1.0f - ripetuto_presa[k]) * e;
            }
            linea_eco[j] = azzera_piccoli(l + r);
            const float in_l = l + c;
            const float in_r = r + c;
            // The filter works from its last two inputs and outputs. The older value of each pair
            // must be replaced before the newer one, or both would end up the same.
            const float yl = azzera_piccoli(b0 * in_l + b1 * x1[0] + b2 * x2[0] - a1 * y1[0] - a2 * y2[0]);
            x2[0] = x1[0];
            x1[0] = azzera_piccoli(in_l);
            y2[0] = y1[0];
            y1[0] = yl;
            const float yr = azzera_piccoli(b0 * in_r + b1 * x1[1] + b2 * x2[1] - a1 * y1[1] - a2 * y2[1]);
            x2[1] = x1[1];
            x1[1] = azzera_piccoli(in_r);
            y2[1] = y1[1];
            y1[1] = yr;
            const float out_l = diretto * in_l + filtrato * yl + centro[f];
            const float out_r = diretto * in_r + filtrato * yr + centro[f];

            // On a peak the shared gain drops at once: an output of 2 at gain 1 is written as 1
            // and leaves the gain at 0.5. It then recovers by a ten-thousandth of the gap per
            // frame, half of it in about 6900 frames. Both channels use one gain, which keeps the
            // stereo balance.
            float vl = out_l * g;
            if (std::fabs(vl) > 1.0f) {
                g /= std::fabs(vl);
                vl /= std::fabs(vl);
            }
            float vr = out_r * g;
            if (std::fabs(vr) > 1.0f) {
                g /= std::fabs(vr);
                vr /= std::fabs(vr);
            }
            g += (1.0f - g) * 0.0001f;
            // A NaN gain would silence the output for good, because each later value is computed
            // from it.
            if (!(g == g))
                g = 1.0f;
            // Anything not finite left is written as silence (converting it to an integer is undefined).
            if (!(std::fabs(vl) <= 1.0f))
                vl = 0.0f;
            if (!(std::fabs(vr) <= 1.0f))
                vr = 0.0f;

            // Full scale becomes 32768, one above the largest sample, and the music is added after
            // the limiter. Both are why the sum is clamped when it is written.
            int64_t il = static_cast<int>(vl * 32768.0f + 0.5f);
            int64_t ir = static_cast<int>(vr * 32768.0f + 0.5f);
            if (stato != 0) {
                // A volume of 256 is full and 128 is half. The ring holds big-endian stereo, left
                // sample first.
                il += leggi_be16(anello_musica + pm) * volume_m / 256;
                ir += leggi_be16(anello_musica + pm + 2) * volume_m / 256;
                pm += 4;
                if (pm >= dimensione_anello_musica)
                    pm = 0;
            }
            uscita[2 * f] = static_cast<int16_t>(std::min<int64_t>(std::max<int64_t>(il, -32768), 32767));
            uscita[2 * f + 1] = static_cast<int16_t>(std::min<int64_t>(std::max<int64_t>(ir, -32768), 32767));
        }
        indice_eco = j;
        guadagno_limitatore = g;
        // The release lets aggiorna see that a half has been played out before it writes there.
        if (stato != 0)
            posizione_musica.store(pm, std::memory_order_release);
        uscita += 2 * n;
        frame -= n;
    }
}

// ---------------------------------------------------------------------------------------------------
// Music

namespace {

bool finisce_in_ogg(const char* percorso)
{
    const size_t n = std::strlen(percorso);
    // The comparison is case-sensitive, so a name ending in "OGG" is opened as a plain file.
    return n >= 3 && std::strcmp(percorso + n - 3, "ogg") == 0;
}

// Fills count bytes from the Ogg decoder; stops early only at the end of the stream (result 0) or on an
// error (its negative code). Returns the bytes written.
long leggi_ogg(unsigned char* destinazione, int numero, long& esito)
{
    long scritti = 0;
    esito = 1;
    // ov_read may return less than was asked for, so the loop goes on until the request is met.
    while (scritti < numero) {
        int sezione = 0;
        const int chiesti = static_cast<int>(std::min<long>(4096, numero - scritti));
        // Asks for big-endian, signed 16-bit samples, the layout the mixer reads from the ring for
        // plain files as well.
        const long r = ov_read(&decodificatore_ogg, reinterpret_cast<char*>(destinazione + scritti), chiesti, 1, 2,
                               1, &sezione);
        if (r <= 0) {
            esito = r;
            return scritti;
        }
        scritti += r;
    }
    return scritti;
}

}  // namespace

void sound_device::termina_musica()
{
    // State 2 owns the open file and state 3 the Ogg decoder; 0 (stopped) and 1 (running out) own
    // nothing. Callers must change the state afterwards, or a second call would release the same
    // thing twice.
    const int stato = stato_musica.load();
    if (stato == 2)
        rilascia(file_musica);
    else if (stato == 3)
        ov_clear(&decodificatore_ogg);
    file_musica = nullptr;
}

bool sound_device::avvia_musica(const char* percorso, bool ciclica)
{
    if (stato_musica.load() != 0)
        ferma_musica();
    // The mixer does not read the ring while the state is 0, so the first half is filled before the new
    // state is published.
    try {
        // A name ending in "ogg" that the decoder cannot open falls through and is tried as a
        // plain file.
        if (finisce_in_ogg(percorso) && ov_fopen(percorso, &decodificatore_ogg) == 0) {
            long esito = 0;
            leggi_ogg(anello_musica, meta_anello_musica, esito);
            if (esito <= 0) {
                ov_clear(&decodificatore_ogg);
                LOG_QUV(2, "Errore lettura file OggVorbis", static_cast<int>(esito));
                return false;
            }
            blocco_audio blocco;
            posizione_musica.store(0);
            posizione_riempimento = meta_anello_musica;
            musica_ciclica = ciclica ? 1 : 0;
            stato_musica.store(3, std::memory_order_release);
            return true;
        }
        file* f = new file(percorso, file_lettura_binaria);
        // Only the stream position matters here: at the sound data of an AIFF file, or at byte 0
        // of anything else.
        trova_dati_aiff(*f);
        const size_t letti = std::fread(anello_musica, 1, meta_anello_musica, f->flusso);
        // Pads a short piece with silence, so that nothing of the previous music is heard.
        std::memset(anello_musica + letti, 0, meta_anello_musica - letti);
        // The positions, the loop flag and the state change under one lock, so the mixer cannot
        // start the new piece at the old position.
        blocco_audio blocco;
        file_musica = f;
        posizione_musica.store(0);
        posizione_riempimento = meta_anello_musica;
        musica_ciclica = ciclica ? 1 : 0;
        stato_musica.store(2, std::memory_order_release);
        return true;
    } catch (...) {
        return false;
    }
}

void sound_device::ferma_musica()
{
    if (stato_musica.load() != 0) {
        blocco_audio blocco;
        termina_musica();
        stato_musica.store(0, std::memory_order_release);
    }
    aggiorna();
}

void sound_device::imposta_volume_musica(float v)
{
    // 0.5 is stored as 128, the value the constructor sets.
    volume_musica_.store(intero_audio(static_cast<double>(v) * 256.0), std::memory_order_relaxed);
}

float sound_device::volume_musica()
{
    return static_cast<float>(volume_musica_.load(std::memory_order_relaxed)) / 256.0f;
}

int sound_device::riempi_musica(int scostamento, int numero, bool ciclica)
{
    if (scostamento < 0 || numero < 0 || scostamento + numero > dimensione_anello_musica)
        return 0;
    unsigned char* d = anello_musica + scostamento;
    // aggiorna reads the result: 1 or more means the music goes on, while 0 or a negative code
    // starts the ending or continues it.
    switch (stato_musica.load()) {
    case 1:
        std::memset(d, 0, static_cast<size_t>(numero));
        return 0;
    case 2: {
        std::FILE* s = file_musica->flusso;
        size_t letti = std::fread(d, 1, static_cast<size_t>(numero), s);
        if (letti == static_cast<size_t>(numero))
            return numero;
        if (!ciclica) {
            // The last part of the piece is kept and the rest of the half is silenced. The 0
            // starts the ending, which still lets this half play.
            std::memset(d + letti, 0, static_cast<size_t>(numero) - letti);
            return 0;
        }
        // Loop: from the start of the data again, as often as a short piece needs to fill the half.
        size_t ultima = 0;
        while (letti < static_cast<size_t>(numero)) {
            trova_dati_aiff(*file_musica);
            ultima = std::fread(d + letti, 1, static_cast<size_t>(numero) - letti, s);
            // A pass that yields nothing means there is no sound to repeat. Leaving here avoids an
            // endless loop, and the 0 returned ends the music.
            if (ultima == 0)
                break;
            letti += ultima;
        }
        std::memset(d + letti, 0, static_cast<size_t>(numero) - letti);
        return static_cast<int>(ultima);
    }
    case 3: {
        long scritti = 0;
        while (scritti < numero) {
            long esito = 0;
            scritti += leggi_ogg(d + scritti, numero - static_cast<int>(scritti), esito);
            if (esito < 0)
                return static_cast<int>(esito);
            if (esito == 0) {
                // At the end of the stream a looping piece is wound back to its first byte, and
                // decoding continues at the point reached in the half.
                if (ciclica && ov_raw_seek(&decodificatore_ogg, 0) == 0) {
                    long dopo = 0;
                    const long n = leggi_ogg(d + scritti, numero - static_cast<int>(scritti), dopo);
                    scritti += n;
                    if (dopo < 0)
                        return static_cast<int>(dopo);
                    // Going round again requires that the rewound stream gave something. An empty
                    // one falls through to silence and ends the music instead of looping for ever.
                    if (n > 0 || dopo > 0)
                        continue;
                }
                std::memset(d + scritti, 0, static_cast<size_t>(numero - scritti));
                return 0;
            }
        }
        return 1;
    }
    default:
        return 0;
    }
}
