/*
 * Stores frames of equal length in a ring of 32-bit words and positions a reader on them. numero
 * is the write index and posizione the read index. The frame length is not given but taken from
 * the words written when inizia_fotogramma first finds some, so it must be called between frames.
 */
#include "RegistratoreMemoria.h"

#include <cstring>

#include "KQ_Log.h"

registratore_memoria::registratore_memoria(int32_t capacita_parole, int32_t)
    : giro_completo(false), parole(nullptr)
{
    if (capacita_parole < 0) {
        LOG_QUV(1, "memoria replay negativa: nessuna parola", capacita_parole);
        capacita_parole = 0;
    }
    if (capacita_parole > 0)
        parole = new int32_t[capacita_parole]();
    buffer_scrittura = parole;
    buffer_lettura = parole;
    capacita = capacita_parole;
    dimensione = capacita_parole;
}

registratore_memoria::~registratore_memoria() { delete[] parole; }

void registratore_memoria::azzera(int32_t d)
{
    numero = 0;
    posizione = 0;
    dettaglio = d;
    lunghezza_blocco = 0;
    giro_completo = false;
    if (capacita > 0)
        std::memset(parole, 0, sizeof(int32_t) * static_cast<size_t>(capacita));
}

void registratore_memoria::inizia_fotogramma()
{
    if (lunghezza_blocco == 0)
        lunghezza_blocco = numero;
    // Frames are never split across the end. With capacity 10 and length 3, a frame starting at 9
    // goes to 0 and the last word stays unused.
    if (numero + lunghezza_blocco > capacita) {
        giro_completo = true;
        numero = 0;
    }
}

int32_t registratore_memoria::numero_fotogrammi() const
{
    if (lunghezza_blocco < 1)
        return 0;
    return (giro_completo ? dimensione : numero) / lunghezza_blocco;
}

void registratore_memoria::vai_a_fotogramma(int32_t n)
{
    const int32_t L = lunghezza_blocco;
    int32_t inizio;
    // After a wrap the oldest frame starts at numero, so frame 0 and out-of-range requests begin
    // there.
    if (n < 0 || L <= 0)
        inizio = giro_completo ? numero : 0;
    else if (!giro_completo)
        inizio = n < numero / L ? n * L : 0;
    else
        inizio = n < dimensione / L ? n * L + numero : numero;
    if (L > 0) {
        // Whole frames only: capacity 10, length 3 gives 9. With numero 3, frame 2 starts at 9,
        // does not fit, and becomes 0.
        const int32_t giro = L * ((giro_completo ? dimensione : numero) / L);
        while (giro > 0 && inizio + L > dimensione)
            inizio -= giro;
    }
    posizione = inizio;
}

void registratore_memoria::fotogramma_precedente()
{
    const int32_t L = lunghezza_blocco;
    posizione = numero - L;
    if (posizione < 0 && L > 0)
        posizione += L * ((giro_completo ? dimensione : numero) / L);
}
