/*
 * Reads and writes the word-based text of the engine's files and turns a failed read or write into
 * a thrown constant text. The readers advance the stream; prova_parola puts it back on a mismatch,
 * and conteggio_plausibile measures what remains. salva_file opens the target, writes the magic
 * word and hands the stream to the caller's body, whose scrivi calls throw back into it.
 */
#include "Kr8_Lettore.h"

#include "KQ_File.h"
#include "KQ_Log.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

const char* const testo_lettura_fallita = "lettura file fallita";
const char* const testo_scrittura_fallita = "scrittura file fallita";

void leggi_parola(std::FILE* f, char* parola)
{
    // The buffer must hold 128 characters, terminator included. A longer word is split, and its
    // rest comes back as the next word.
    if (std::fscanf(f, "%127s", parola) != 1) {
        parola[0] = '\0';
        throw testo_lettura_fallita;
    }
}

void salta_parole(std::FILE* f, int n)
{
    char parola[lunghezza_parola];
    for (int i = 0; i < n; ++i)
        leggi_parola(f, parola);
}

int leggi_intero(std::FILE* f)
{
    int v = 0;
    if (std::fscanf(f, "%d", &v) != 1)
        throw testo_lettura_fallita;
    return v;
}

float leggi_reale(std::FILE* f)
{
    float v = 0.0f;
    if (std::fscanf(f, "%f", &v) != 1)
        throw testo_lettura_fallita;
    return v;
}

float leggi_reale_vertice(std::FILE* f)
{
    float v = leggi_reale(f);
    return std::isnan(v) ? 0.001f : v;
}

bool prova_parola(std::FILE* f, const char* attesa)
{
    const long qui = std::ftell(f);
    char parola[lunghezza_parola];
    if (std::fscanf(f, "%127s", parola) == 1 && std::strcmp(parola, attesa) == 0)
        return true;
    if (qui >= 0)
        std::fseek(f, qui, SEEK_SET);
    return false;
}

bool conteggio_plausibile(std::FILE* f, long elementi, int byte_minimi)
{
    constexpr long massimo_senza_lunghezza = 1L << 26;
    if (elementi < 0)
        return false;
    const long qui = std::ftell(f);
    // A stream whose length cannot be measured gets the fixed limit of 67108864 elements.
    if (qui < 0 || std::fseek(f, 0, SEEK_END) != 0)
        return elementi <= massimo_senza_lunghezza;
    const long fine = std::ftell(f);
    std::fseek(f, qui, SEEK_SET);
    // With 100 bytes left and 2 per element, up to 50 elements pass.
    return elementi <= (fine - qui) / byte_minimi;
}

void scrivi(std::FILE* f, const char* formato, ...)
{
    std::va_list argomenti;
    va_start(argomenti, formato);
    int n = std::vfprintf(f, formato, argomenti);
    va_end(argomenti);
    if (n < 0 || std::ferror(f))
        throw testo_scrittura_fallita;
}

void salva_file(const char* cartella, const char* nome, const char* estensione, int riserva, const char* magia,
                const std::function<void(std::FILE*)>& corpo)
{
    // riserva covers the extension and the terminator.
    if (std::strlen(cartella) + std::strlen(nome) + static_cast<size_t>(riserva) > 127)
        ERRORE_FATALE(nome, 0);
    char percorso[512];   // the length is checked above
    std::snprintf(percorso, sizeof percorso, "%s%s%s", cartella, nome, estensione);
    try {
        file f(percorso, file_scrittura);
        scrivi(f.flusso, "%s\n\n", magia);
        corpo(f.flusso);
        // Flushing inside the try reports errors of buffered output that would otherwise surface
        // at closing.
        if (std::fflush(f.flusso) != 0)
            throw testo_scrittura_fallita;
    } catch (...) {
        FALLISCI(percorso);
    }
}

void fallisci_kr8(const char* testo, int valore, const char* sorgente, int linea)
{
    scrivi_log(2, testo, valore, sorgente, linea);
    // The text may belong to an object that unwinding releases: throw a stable copy.
    throw testo_da_lanciare(testo);
}

bool inizia_con(const char* parola, const char* prefisso)
{
    return std::strncmp(parola, prefisso, std::strlen(prefisso)) == 0;
}
