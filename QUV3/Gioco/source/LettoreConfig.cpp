/*
 * Reads a configuration file word by word and converts the words to numbers. Each reader goes
 * through token, which overwrites the one buffer token_, so a returned pointer holds its word only
 * until the next read. Failures leave through fallisci_config, which never returns.
 */
#include "LettoreConfig.h"

#include "KQ_File.h"
#include "KQ_Parole.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

void fallisci_config(const char* messaggio, int valore, const char* sorgente, int linea)
{
    scrivi_log(2, messaggio, valore, sorgente, linea);
    throw testo_da_lanciare(messaggio);
}

const char* lettore_config::token()
{
    // One character more than the bound tells an over-long token from one that fits.
    if (!prossima_parola(f_, token_, sizeof token_))
        FALLISCI_CONFIG("fine del file inattesa", 0);
    // The buffer has room for 80 characters and the terminator: 79 pass, while 80 mean that the
    // word was too long.
    if (std::strlen(token_) > static_cast<size_t>(lunghezza_token))
        FALLISCI_CONFIG("parola troppo lunga", lunghezza_token);
    return token_;
}

void lettore_config::salta(int quanti)
{
    for (int i = 0; i < quanti; ++i)
        token();
}

void lettore_config::intestazione()
{
    if (std::strncmp(token(), "CNFG", 4) != 0)
        FALLISCI_CONFIG("tipo file errato", 0);
    salta(4);
}

int32_t lettore_config::intero()
{
    const char* t = token();
    char* fine = nullptr;
    errno = 0;
    long long v = std::strtoll(t, &fine, 10);
    // A long long holds 3000000000 even where long has 32 bits, so the limits can refuse it.
    if (fine == t || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        FALLISCI_CONFIG("numero errato", 0);
    return static_cast<int32_t>(v);
}

uint32_t lettore_config::esadecimale()
{
    const char* t = token();
    char* fine = nullptr;
    errno = 0;
    // strtoull accepts a sign, as "%x" does: "-1" is every bit set.
    bool negativo = t[0] == '-';
    unsigned long long v = std::strtoull(negativo ? t + 1 : t, &fine, 16);
    // Parsing starts after the minus, so a lone "-" leaves fine at t + 1.
    if (fine == t || (negativo && fine == t + 1) || errno == ERANGE || v > UINT32_MAX)
        FALLISCI_CONFIG("numero errato", 0);
    uint32_t r = static_cast<uint32_t>(v);
    return negativo ? 0u - r : r;
}

float lettore_config::reale()
{
    const char* t = token();
    char* fine = nullptr;
    float v = std::strtof(t, &fine);
    // Refuses "nan", "inf" and overflows such as 1e50.
    if (fine == t || !std::isfinite(v))
        FALLISCI_CONFIG("numero errato", 0);
    return v;
}
