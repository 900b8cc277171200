// A stream of 32-bit words with an independent write side and read side: network messages, replay
// keyframes and the recorded state of bodies and components all go through it.
//
// Every value is one word (integers and floats as their 32 bits; doubles travel as floats). Texts are a
// length word and four characters per word, first character in the most significant byte. Small fields
// pack into words through a caller-held accumulator and bit count (scrivi_bit / leggi_bit). Writing at or
// past the capacity, or reading at or past the readable size, is the fatal error "errore registratore":
// nothing is ever written or read outside the buffers.
//
// The recorder does not own its buffers: the derived class allocates them and points the two sides at them.
#pragma once
#include "KQ_Oggetti.h"

#include <cstdint>
#include <cstring>

// Kinds of stream (registratore::tipo): the playback kind a body enters from it.
constexpr int32_t tipo_registratore_replay = 0;
constexpr int32_t tipo_registratore_rete = 2;
// Detail of a recording (registratore::dettaglio): at this level the components add their extra data
// (tyre slip, energy-recovery charge).
constexpr int32_t dettaglio_registratore_completo = 2;

class registratore : public oggetto {
public:
    int32_t* buffer_scrittura;  // words of the write side, may be null while capacita is 0
    int32_t* buffer_lettura;    // words of the read side, may be null while dimensione is 0
    int32_t capacita;           // words the write side can hold
    int32_t dimensione;         // readable words of the read side
    int32_t numero;             // words written so far (next write index)
    int32_t posizione;          // next word to read
    int32_t lunghezza_blocco;   // free for the derived class
    int32_t tipo;               // tipo_registratore_rete or tipo_registratore_replay
    int32_t dettaglio;          // dettaglio_registratore_completo or 0

    registratore()
        : oggetto(crea_etichetta("REGI")),
          buffer_scrittura(nullptr),
          buffer_lettura(nullptr),
          capacita(0),
          dimensione(0),
          numero(0),
          posizione(0),
          lunghezza_blocco(0),
          tipo(0),
          dettaglio(0)
    {
    }

    void scrivi(int32_t v)
    {
        if (numero < 0 || numero >= capacita)
            ERRORE_FATALE("errore registratore", numero);
        buffer_scrittura[numero++] = v;
    }
    void scrivi(uint32_t v) { scrivi(static_cast<int32_t>(v)); }
    void scrivi(float v)
    {
        int32_t w;
        std::memcpy(&w, &v, sizeof w);
        scrivi(w);
    }
    void scrivi(double v) { scrivi(static_cast<float>(v)); }

    int32_t leggi()
    {
        if (posizione < 0 || posizione >= dimensione)
            ERRORE_FATALE("errore registratore", posizione);
        return buffer_lettura[posizione++];
    }
    uint32_t leggi_u() { return static_cast<uint32_t>(leggi()); }
    float leggi_f()
    {
        int32_t w = leggi();
        float v;
        std::memcpy(&v, &w, sizeof v);
        return v;
    }
    void leggi(int32_t& v) { v = leggi(); }
    void leggi(uint32_t& v) { v = leggi_u(); }
    void leggi(float& v) { v = leggi_f(); }

    void scrivi_testo(const char* testo)
    {
        int32_t n = static_cast<int32_t>(std::strlen(testo));
        scrivi(n);
        for (int32_t i = 0; i < n; i += 4) {
            uint32_t w = 0;
            for (int32_t j = 0; j < 4; ++j)
                w = (w << 8) | (i + j < n ? static_cast<unsigned char>(testo[i + j]) : 0u);
            scrivi(w);
        }
    }

    // Reads a text of scrivi_testo into destinazione, keeping at most dimensione_destinazione - 1
    // characters; always consumes every word of the text so the stream stays aligned. A size of 0 or less
    // writes nothing into the destination.
    char* leggi_testo(char* destinazione, int dimensione_destinazione)
    {
        int32_t n = leggi();
        int64_t parole = n > 0 ? (static_cast<int64_t>(n) + 3) / 4 : 0;
        int64_t tenuti = 0;
        int64_t massimo = dimensione_destinazione > 0 ? dimensione_destinazione - 1 : 0;
        for (int64_t p = 0; p < parole; ++p) {
            uint32_t w = leggi_u();
            for (int j = 0; j < 4; ++j) {
                if (p * 4 + j < n && tenuti < massimo)
                    destinazione[tenuti++] = static_cast<char>((w >> (24 - 8 * j)) & 0xFFu);
            }
        }
        if (dimensione_destinazione > 0)
            destinazione[tenuti] = '\0';
        return destinazione;
    }

    // Appends the low n bits of v (n from 1 to 32) to the bit stream of accumulatore / bit. Fields fill
    // words from the least significant bit; a full word is written at once.
    void scrivi_bit(uint32_t& accumulatore, int& bit, uint32_t v, int n)
    {
        controlla_bit(bit, n);
        v &= maschera(n);
        accumulatore |= v << bit;
        bit += n;
        if (bit >= 32) {
            scrivi(accumulatore);
            accumulatore = 0;
            bit -= 32;
            if (bit > 0)
                accumulatore = v >> (n - bit);
        }
    }
    // Ends a bit stream: the accumulator as one more word, whatever it holds.
    void termina_scrittura_bit(uint32_t& accumulatore, int& bit)
    {
        scrivi(accumulatore);
        accumulatore = 0;
        bit = 0;
    }

    // Starts reading a bit stream: loads its first word.
    void inizia_lettura_bit(uint32_t& accumulatore, int& bit)
    {
        accumulatore = leggi_u();
        bit = 0;
    }
    // Takes the next n bits (n from 1 to 32). Reading the writer's widths in the writer's order gives its
    // values back and consumes exactly its words, the flushing word included.
    uint32_t leggi_bit(uint32_t& accumulatore, int& bit, int n)
    {
        controlla_bit(bit, n);
        uint32_t r = accumulatore >> bit;
        bit += n;
        if (bit >= 32) {
            accumulatore = leggi_u();
            bit -= 32;
            if (bit > 0)
                r = (r & maschera(n - bit)) | (accumulatore << (n - bit));
        }
        return r & maschera(n);
    }

private:
    static uint32_t maschera(int n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u; }
    // A width outside 1..32 or a bit count outside 0..31 would shift by 32 or more.
    static void controlla_bit(int bit, int n)
    {
        if (n < 1 || n > 32 || bit < 0 || bit > 31)
            ERRORE_FATALE("errore registratore", n);
    }
};
