// File object, configuration files, directory walker and the stable copies of thrown texts.
#include "KQ_Drawer.h"
#include "KQ_File.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A thrown pointer must outlive the buffer its text came from, so the text is copied into one of
// eight static slots used in turn. The ninth call overwrites the first copy, and a text over 1023
// characters is cut.
const char* testo_da_lanciare(const char* testo)
{
    static char copie[8][1024];
    static int prossima = 0;
    char* c = copie[prossima];
    prossima = (prossima + 1) % 8;
    std::snprintf(c, sizeof copie[0], "%s", testo);
    return c;
}

file::file(const char* percorso, int modo) : oggetto(crea_etichetta("FILE")), flusso(nullptr)
{
    static const char* const modi[4] = {"r", "rb", "w", "wb"};
    // Bit 0 of modo chooses binary, bit 1 writing; the mask keeps the index in the table.
    flusso = std::fopen(percorso, modi[modo & 3]);
    if (flusso == nullptr) {
        LOG_QUV(2, percorso, 0);
        const char* t = testo_da_lanciare(percorso);
        // Leaving by a throw from the constructor skips ~file, so fclose does not get the null
        // stream.
        throw t;
    }
}

// Takes over both the open stream and the malloc block behind it.
file::file(std::FILE* aperto, char* memoria) : oggetto(crea_etichetta("FILE")), flusso(aperto), memoria_(memoria) {}

file::~file()
{
    // Stream first: one made by fmemopen still refers to the block freed next.
    std::fclose(flusso);
    std::free(memoria_);
}

const char* esito_apertura::testo() const
{
    switch (valore) {
    case riuscita: return "letto";
    case mancante: return "non presente";
    case negata: return "permesso negato";
    case non_regolare: return "non e' un file regolare";
    case troppo_grande: return "troppo grande";
    case errore: break;
    }
    return "errore di lettura";
}

namespace {
esito_apertura::codice codice_errno(int e)
{
    switch (e) {
    case ENOENT:
    case ENOTDIR: return esito_apertura::mancante;
    case EACCES:
    case EPERM: return esito_apertura::negata;
    case ELOOP:
    case EISDIR:
    case ENXIO: return esito_apertura::non_regolare;
    default: return esito_apertura::errore;
    }
}

// The whole of a regular file of at most massimo bytes in a new buffer (its size in letti).
esito_apertura::codice leggi_tutto(int fd, std::size_t massimo, char*& memoria, std::size_t& letti)
{
    // Asked of the open descriptor, not the path, so the file checked is the file read.
    struct stat s {};
    if (fstat(fd, &s) != 0)
        return codice_errno(errno);
    if (!S_ISREG(s.st_mode))
        return esito_apertura::non_regolare;
    if (s.st_size < 0 || static_cast<unsigned long long>(s.st_size) > massimo)
        return esito_apertura::troppo_grande;
    // One byte past the limit tells a file that grew since fstat.
    memoria = static_cast<char*>(std::malloc(massimo + 1));
    if (memoria == nullptr)
        return esito_apertura::errore;
    letti = 0;
    while (letti <= massimo) {
        // read may return less than asked, so the loop runs to the end of the file or one byte
        // past the limit: with massimo 100, a total of 101 means too large.
        const ssize_t n = read(fd, memoria + letti, massimo + 1 - letti);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return codice_errno(errno);
        if (n == 0)
            break;
        letti += static_cast<std::size_t>(n);
    }
    return letti > massimo ? esito_apertura::troppo_grande : esito_apertura::riuscita;
}
}  // namespace

// On success the caller owns the returned object and ends it with rilascia. On failure the result
// is null and the reason is in esito, which may itself be null.
file* apri_file_limitato(const char* percorso, std::size_t massimo, esito_apertura* esito)
{
    esito_apertura locale;
    esito_apertura& e = esito ? *esito : locale;
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; it is then refused as not regular.
    const int fd = open(percorso, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        e.valore = codice_errno(errno);
        return nullptr;
    }
    char* memoria = nullptr;
    std::size_t letti = 0;
    e.valore = leggi_tutto(fd, massimo, memoria, letti);
    close(fd);
    // The stream reads straight from memoria, which must therefore live as long as it does; the
    // file object takes both over.
    std::FILE* f = e.valore == esito_apertura::riuscita ? fmemopen(memoria, letti, "r") : nullptr;
    if (f == nullptr) {
        if (e.valore == esito_apertura::riuscita)
            e.valore = esito_apertura::errore;
        std::free(memoria);
        return nullptr;
    }
    return new file(f, memoria);
}

file* apri_file_limitato_o_lancia(const char* percorso, std::size_t massimo)
{
    esito_apertura e;
    if (file* f = apri_file_limitato(percorso, massimo, &e))
        return f;
    if (e.valore == esito_apertura::mancante) {
        LOG_QUV(2, percorso, 0);  // as file::file logs it
    } else {
        char riga[1100];
        std::snprintf(riga, sizeof riga, "%s: %s", percorso, e.testo());
        LOG_QUV(2, riga, 0);
    }
    throw testo_da_lanciare(percorso);
}

file* apri_file_config(const char* nome, int modo)
{
    char percorso[1024];
    // sizeof counts the terminator of "config/" too: 1024 - 8 allows 1016 characters, and 7 + 1016
    // + 1 fills percorso exactly.
    if (std::strlen(nome) > sizeof percorso - sizeof "config/") {
        LOG_QUV(2, nome, 0);
        throw testo_da_lanciare(nome);
    }
    std::snprintf(percorso, sizeof percorso, "config/%s", nome);
    return new file(percorso, modo);
}

drawer::drawer(const char* percorso) : oggetto(crea_etichetta("DRAW")), cartella(opendir(percorso))
{
    voce[0] = '\0';
    if (cartella == nullptr) {
        LOG_QUV(2, percorso, 0);
        throw testo_da_lanciare(percorso);
    }
}

drawer::~drawer()
{
    closedir(cartella);
}

bool drawer::prossimo()
{
    return prossimo_con_estensione("");
}

// Leaves the name without its suffix in voce: "pista.bmp" with ".bmp" gives "pista". Names
// starting with a dot are passed over, and an empty suffix accepts the others whole.
bool drawer::prossimo_con_estensione(const char* estensione)
{
    size_t le = std::strlen(estensione);
    while (dirent* d = readdir(cartella)) {
        const char* n = d->d_name;
        if (n[0] == '.')
            continue;
        size_t ln = std::strlen(n);
        if (le > 0 && (ln <= le || std::strcmp(n + ln - le, estensione) != 0))
            continue;
        size_t tenuti = ln - le;
        if (tenuti > static_cast<size_t>(lunghezza_voce))
            tenuti = lunghezza_voce;
        std::memcpy(voce, n, tenuti);
        voce[tenuti] = '\0';
        return true;
    }
    // Back to the start, so the call after a false begins a new pass.
    rewinddir(cartella);
    return false;
}
