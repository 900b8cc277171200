// The sound device: SDL audio output driven by the program's own software mixer, the sound sources it
// plays, the decoded samples they share, and the music stream.
//
// Threads: the SDL audio thread runs only sound_device::mixa. Every other operation here runs on the main
// thread. The main thread changes what the mixer reads (voice slots, source rates, gains and effects, the
// filter and echo taps, music start and stop) only while it holds the audio lock (blocco_audio), and never
// frees a source that a voice slot still points at. The few fields that owners write at any time and the
// mixer also reads are atomics.
#pragma once
#include "Device.h"
#include "KQ_Cache.h"
#include "KQ_File.h"
#include "KQ_Liste.h"

#include <atomic>
#include <climits>
#include <cstdint>

constexpr int frequenza_uscita = 44100;   // output rate, Hz
constexpr int numero_voci = 16;           // sources the mixer plays at once
constexpr int lunghezza_linea_ritardo = 40000;  // samples in each source's delay line and the master echo line
constexpr int dimensione_anello_musica = 320000;  // bytes: two halves of 40000 big-endian stereo frames
constexpr int meta_anello_musica = dimensione_anello_musica / 2;

// Holds the SDL audio lock for its lifetime (nothing when the device is not open). Main thread only; the
// mixer never takes it (SDL holds it around the callback).
class blocco_audio {
public:
    blocco_audio();
    ~blocco_audio();
    blocco_audio(const blocco_audio&) = delete;
    blocco_audio& operator=(const blocco_audio&) = delete;

private:
    uint32_t id_;  // the SDL device locked, 0 when none was open
};

// A sample decoded to mono floats in -1..1, shared through cache_campioni by its path.
class suono_buffer : public nodo {
public:
    suono_buffer(const char* percorso, int numero);  // a zeroed array of numero samples
    ~suono_buffer() override;                        // frees the samples and leaves the cache

    float* campioni() const { return campioni_; }
    int numero_campioni() const { return numero_; }

private:
    float* campioni_;  // owned
    int numero_;
};

using cache_suoni = cache<suono_buffer*, 200>;
extern cache_suoni cache_campioni;  // keyed by path; holds no references

// The sample at the path with one reference for the caller: from the cache, or read from the file
// (own 8-bit delta format, 16-bit AIFF, or raw signed 8-bit). Throws the path when the file cannot be read.
suono_buffer* carica_campione(const char* percorso);

// The AIFF chunk walk: leaves f at the first sample byte of the "SSND" chunk and returns its size, clamped
// to the bytes the file holds (the sample bytes are size - 8 - offset; offset goes to *scostamento). When f
// is no AIFF or has no "SSND" chunk it rewinds f and returns 0.
int trova_dati_aiff(file& f, int* scostamento = nullptr);

// The 15-character key of the own sample format, used cyclically by data-byte index.
extern const char chiave_campione_codificato[16];

// Writes n signed 8-bit samples in the own format (header and data) into out, which holds at least
// 4 + 2 * n bytes; returns the bytes written. The tool side of carica_campione.
int codifica_campione(const int8_t* campioni, int n, unsigned char* out);

// Anything the device can play: a sampled sound or an engine noise. The node's priorita is the voice
// priority, and its links are those of the device's playing list.
class suono : public nodo {
public:
    explicit suono(int bidimensionale);
    ~suono() override;

    virtual bool finito() = 0;             // a one-shot that has played to its end
    virtual float livello() = 0;           // RMS level, for the voice priority
    virtual void riavvolgi() = 0;          // back to the start
    virtual float prossimo_campione() = 0;  // advances by passo and returns the sample there

    // Fills up to n samples as the mixer reads them: after each sample, a one-shot that is then finished
    // stops and its last sample is dropped. Returns the samples written (n unless it finished). Derived
    // classes replace it with a loop that gives the same values without a virtual call per sample.
    virtual int genera(float* destinazione, int n);

    void imposta_ritardo_doppio(float guadagno, float secondi);
    void imposta_tremolo(float profondita, float periodo_secondi);
    void imposta_fluttuazione(float profondita, float intervallo_secondi);
    void imposta_ritardo(float guadagno, bool ripetuto, float secondi);

    // Owners write these at any time from the main thread; the update reads them.
    float posizione[3];   // metres
    float velocita[3];    // metres per simulation step
    const int bidimensionale;  // not 0: a non-positioned source
    std::atomic<int> ciclico;  // loop flag; also read by the mixer
    float frequenza;      // Hz, the rate at which its samples are meant to play
    float volume;         // 0..1
    float guadagno;       // 0..1, a second factor of the owner

    // Written by the update under the audio lock, read by the mixer.
    float passo;              // source samples per output sample
    float guadagno_sinistro;  // non-positioned sources use only this one
    float guadagno_destro;

    // Effects: written by the setters under the audio lock, read by the mixer.
    float guadagno_eco;           // 0..1
    float eco_ripetuto;           // 1 or 0
    float guadagno_doppio;        // stored halved, 0..0.5
    float profondita_tremolo;     // stored halved, 0..0.5
    float profondita_fluttuazione;  // 0..1
    int ritardo_eco;              // samples, 1..39999 (0 until set)
    int ritardo_doppio;           // samples, 1..19999 (0 until set)
    float passo_modulazione;      // phase per output sample, 0..1

    // Mixer state: only the audio thread touches it while the source has a voice.
    int indice_ritardo;
    float fase_modulazione;
    float guadagno_da;
    float guadagno_a;
    uint32_t seme;               // the source's own random sequence (flutter)
    float* linea_ritardo;        // owned, lunghezza_linea_ritardo floats; null until an echo or double tap is set

private:
    void prepara_linea_ritardo(float guadagno);
};

// A source that plays a sample array: from a retained suono_buffer, or from an array it does not own.
class suono_campionato : public suono {
public:
    suono_campionato(const float* campioni, int numero, int bidimensionale);
    suono_campionato(suono_buffer* buffer, int bidimensionale);  // retains the buffer
    ~suono_campionato() override;

    bool finito() override;
    float livello() override;
    void riavvolgi() override;
    float prossimo_campione() override;
    int genera(float* destinazione, int n) override;

    double posizione_lettura() const { return posizione_; }

private:
    float campione_a(double& posizione, double passo, int ciclico_corrente) const;
    suono_buffer* buffer_;     // retained; null when built from a bare array
    const float* campioni_;
    int numero_;
    float rms_;
    double posizione_;         // play position, samples
};

// The one sound device.
class sound_device : public device {
public:
    sound_device();
    ~sound_device() override;  // closes it when still open, then releases every playing source

    bool inizializza() override;  // opens SDL audio: 44100 Hz, S16LSB, stereo, 512 frames
    void chiudi() override;

    // The mixer: fills bytes / 4 stereo frames of 16-bit samples. Audio thread only (tests call it directly).
    void mixa(int16_t* flusso, int bytes);

    void imposta_eco(int presa, float guadagno, bool ripetuto, float secondi);
    void imposta_filtro(float livello, float diretto, float frequenza_taglio);

    bool regolazione_supportata();
    float imposta_regolazione(float valore);

    // Sources.
    void suona(suono* s);
    void ferma_suono(suono* s);
    void ferma_suoni();
    void ferma_tutto();
    void aggiorna();
    // Empties every voice slot that points at s (under the audio lock). Sources call it when destroyed.
    void dimentica(const suono* s);

    // Music.
    bool avvia_musica(const char* percorso, bool ciclica);
    void ferma_musica();
    void imposta_volume_musica(float v);
    float volume_musica();
    int riempi_musica(int scostamento, int numero, bool ciclica);

    // Listener and master levels: plain fields that the cameras, screens and options write.
    float posizione_ascoltatore[3];  // metres
    float velocita_ascoltatore[3];   // metres per simulation step
    float direzione_ascoltatore;     // radians, on the scale of atan2(-dx, -dz)
    float velocita_riferimento;      // read by the circuit's ambient sound only
    float volume_suoni_2d;           // master volume of non-positioned sources, 0..1
    float volume_suoni_3d;           // master volume of positioned sources, 0..1
    float& volume_2d = volume_suoni_2d;  // the same two fields under the names the game uses
    float& volume_3d = volume_suoni_3d;
    float angoli_altoparlanti[2];    // left and right speaker angles, radians; the options set them, the
                                     // mixer reads none
    float distanza_riferimento;      // metres up to which positioned sources are not attenuated

    lista<suono> suoni_attivi;  // the playing sources; holds one reference on each
    std::atomic<suono*> voci[numero_voci];  // no references; the mixer empties the slot of a finished one-shot

    // Filter and echo, written under the audio lock.
    float b0, b1, b2, a0, a1, a2;
    float x1[2], x2[2], y1[2], y2[2];  // per channel filter state
    float diretto;
    float filtrato;
    float guadagno_presa[4];  // stored halved, 0..0.5
    float ripetuto_presa[4];  // 1 or 0
    int ritardo_presa[4];     // samples, 1..39999
    int indice_eco;
    float linea_eco[lunghezza_linea_ritardo];
    float guadagno_limitatore;

    // Music (state 0 off, 1 ending, 2 uncompressed file, 3 Ogg Vorbis).
    std::atomic<int> stato_musica;
    std::atomic<int> volume_musica_;      // 0..256 in normal use
    std::atomic<int> posizione_musica;    // byte offset of the next frame the mixer reads
    int posizione_riempimento;            // start of the half the next refill writes
    int musica_ciclica;
    bool coda_scritta;                    // state 1: the silence after the last data is in the ring
    file* file_musica;                    // retained while state 2
    unsigned char anello_musica[dimensione_anello_musica];

    // Scratch of the per-frame update: the source it is working on, relative to the listener.
    float posizione_relativa[3];
    float velocita_relativa[3];

private:
    void svuota_voci_di(const suono* s);
    void termina_musica();
};

extern sound_device dispositivo_audio;

// The integer part of v as an int, saturated (NaN gives 0).
inline int intero_audio(double v)
{
    if (!(v == v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

// The next value 0..32767 of a source's own random sequence: the C library generator's recurrence,
// without its lock and without disturbing the main thread's seeded sequence.
inline int casuale_audio(uint32_t& seme)
{
    seme = seme * 1103515245u + 12345u;
    return static_cast<int>((seme >> 16) & 0x7FFF);
}

// The lowpass coefficients for a cut-off frequency (double precision, stored as floats).
void calcola_passa_basso(float frequenza_campionamento, float frequenza_taglio, float* b, float* a);

// SDL half (SoundDevice_SDL.cpp).
bool apri_uscita_audio(sound_device* dispositivo);
void chiudi_uscita_audio();
