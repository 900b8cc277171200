/*
 * Splits a text file, held whole in memory, into words separated by blanks and turns them into
 * integers, hexadecimal values and reals. Every reader takes its word through prossimo, which
 * moves the shared cursor posizione_ forward, so calls must follow the order of the words in the
 * file. Bad input ends in errore, which logs the cause and throws one common text.
 * leggi_intestazione_quvm consumes the opening words and throws the texts given in its rules
 * instead.
 */
#include "FileQUVM.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "KQ_Log.h"

namespace {

bool spazio(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Longest number token parsed; anything longer is no number of ours.
constexpr size_t massimo_numero = 63;

}  // namespace

lettore_quvm::lettore_quvm(file& f)
{
    char blocco[65536];
    size_t letti;
    while ((letti = std::fread(blocco, 1, sizeof blocco, f.flusso)) > 0)
        dati_.insert(dati_.end(), blocco, blocco + letti);
    // fread returns 0 both at the end of the file and on a failure; ferror tells them apart, so a
    // partly read file is refused.
    if (std::ferror(f.flusso))
        errore("errore di lettura del file");
}

lettore_quvm::lettore_quvm(const char* dati, size_t dimensione) : dati_(dati, dati + dimensione) {}

void lettore_quvm::errore(const char* causa) const
{
    // The logged position lies just after the offending word, because prossimo has already moved
    // past it.
    scrivi_log(2, causa, static_cast<int>(posizione_), __FILE__, __LINE__);
    throw testo_errore_lettura_quvm;
}

// Hands out a pointer into dati_ and a length, with no terminator, so callers copy the word before
// using string functions. At the end of the data it returns false and leaves both outputs unset.
bool lettore_quvm::prossimo(const char*& inizio, size_t& lunghezza)
{
    const size_t n = dati_.size();
    while (posizione_ < n && spazio(dati_[posizione_]))
        ++posizione_;
    if (posizione_ >= n)
        return false;
    const size_t da = posizione_;
    while (posizione_ < n && !spazio(dati_[posizione_]))
        ++posizione_;
    inizio = dati_.data() + da;
    lunghezza = posizione_ - da;
    return true;
}

bool lettore_quvm::prova_token(char* out, int dimensione)
{
    const char* t;
    size_t l;
    if (!prossimo(t, l))
        return false;
    if (dimensione <= 0 || l >= static_cast<size_t>(dimensione))
        errore("parola troppo lunga nel file");
    std::memcpy(out, t, l);
    out[l] = '\0';
    return true;
}

bool lettore_quvm::token_tagliato(char* out, int dimensione)
{
    const char* t;
    size_t l;
    if (!prossimo(t, l))
        errore("fine del file inattesa");
    // The cursor is already past the whole word, so the cut part is not read as the next one. With
    // a size of 64, a word of 70 characters keeps 63 and the result is true.
    const size_t tenuti = dimensione > 0 ? std::min(l, static_cast<size_t>(dimensione - 1)) : 0;
    if (dimensione > 0) {
        std::memcpy(out, t, tenuti);
        out[tenuti] = '\0';
    }
    return tenuti < l;
}

void lettore_quvm::token(char* out, int dimensione)
{
    if (!prova_token(out, dimensione))
        errore("fine del file inattesa");
}

void lettore_quvm::chiave()
{
    const char* t;
    size_t l;
    if (!prossimo(t, l))
        errore("fine del file inattesa");
}

bool lettore_quvm::prova_chiave()
{
    const char* t;
    size_t l;
    return prossimo(t, l);
}

void lettore_quvm::chiavi(int n)
{
    for (int i = 0; i < n; ++i)
        chiave();
}

int32_t lettore_quvm::intero()
{
    char t[massimo_numero + 1];
    token(t, sizeof t);
    char* fine;
    errno = 0;
    long v = std::strtol(t, &fine, 10);
    // The whole word must be digits, so "12abc" is refused. The INT32 limits matter where long has
    // 64 bits, ERANGE where it has 32.
    if (fine == t || *fine != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        errore("numero intero non valido nel file");
    return static_cast<int32_t>(v);
}

uint32_t lettore_quvm::esadecimale()
{
    char t[massimo_numero + 1];
    token(t, sizeof t);
    char* fine;
    errno = 0;
    // %x takes an optional sign and 0x prefix, and wraps a negative value.
    const char* cifre = t;
    bool negativo = false;
    if (*cifre == '-' || *cifre == '+') {
        negativo = *cifre == '-';
        ++cifre;
    }
    unsigned long long v = std::strtoull(cifre, &fine, 16);
    // strtoull takes a sign of its own, so a second one, as in "--1", has to be refused here.
    if (fine == cifre || *fine != '\0' || errno == ERANGE || v > 0xFFFFFFFFull || *cifre == '-' || *cifre == '+')
        errore("numero esadecimale non valido nel file");
    uint32_t r = static_cast<uint32_t>(v);
    return negativo ? 0u - r : r;
}

float lettore_quvm::reale()
{
    char t[massimo_numero + 1];
    token(t, sizeof t);
    char* fine;
    // strtof in the C locale rounds as scanf's %f does; an overflow gives inf as scanf would.
    float v = std::strtof(t, &fine);
    if (fine == t || *fine != '\0')
        errore("numero non valido nel file");
    return v;
}

void leggi_intestazione_quvm(lettore_quvm& l, const regole_intestazione_quvm& regole, const char* sorgente,
                             int linea)
{
    auto rifiuta = [&](const char* messaggio) {
        scrivi_log(2, messaggio, 0, sorgente, linea);
        throw messaggio;
    };
    char t[64];
    l.token_tagliato(t, sizeof t);
    if (std::strncmp(t, "QUVM", 4) != 0)
        rifiuta(regole.errore_magia);
    l.chiave();
    // A cut word is refused even when its kept part equals the type.
    if (l.token_tagliato(t, sizeof t) || std::strcmp(t, regole.tipo) != 0)
        rifiuta(regole.errore_tipo);
    l.chiavi(3);
    // A cut version still compares byte by byte as the whole one does against a short limit.
    l.token_tagliato(t, sizeof t);
    if (regole.versione_massima && std::strcmp(t, regole.versione_massima) > 0)
        rifiuta(regole.errore_versione);
}
