// Owner of one open C stream: a loader that throws half-way through a file never leaks the stream.
#pragma once
#include "KQ_Oggetti.h"

#include <cstddef>
#include <cstdio>

// Mode codes of file::file and apri_file_config.
enum modo_file { file_lettura = 0, file_lettura_binaria = 1, file_scrittura = 2, file_scrittura_binaria = 3 };

struct esito_apertura;

class file : public oggetto {
public:
    std::FILE* flusso;  // never null once constructed

    // Opens the path with "r", "rb", "w" or "wb"; when it cannot, logs the path at level 2 and throws it.
    file(const char* percorso, int modo);
    ~file() override;

private:
    file(std::FILE* aperto, char* memoria);
    char* memoria_ = nullptr;  // the content a bounded read holds; the stream reads from it
    friend file* apri_file_limitato(const char*, std::size_t, esito_apertura*);
};

// Why a bounded read took or refused a file.
struct esito_apertura {
    enum codice { riuscita, mancante, negata, non_regolare, troppo_grande, errore } valore = riuscita;
    // The reason as the log shows it ("permesso negato", ...).
    const char* testo() const;
};

// Most bytes of a text options or configuration file the program reads.
constexpr std::size_t massimo_file_config = 64 * 1024;
// Most bytes of an event list, series roster or other content text file read whole.
constexpr std::size_t massimo_file_contenuto = 1024 * 1024;

// Opens a regular file of at most massimo bytes for reading. Its whole content is read into memory at
// once, so a reader of the stream meets the end of the data whatever the file does meanwhile; a device,
// FIFO or folder is refused without blocking or reading it (a link is followed to what it names). Null
// when refused, with the reason in esito when given; logs nothing.
file* apri_file_limitato(const char* percorso, std::size_t massimo, esito_apertura* esito = nullptr);
// The same, failing as file::file does: the path logged at level 2 (with the reason unless the file is
// missing), the path thrown.
file* apri_file_limitato_o_lancia(const char* percorso, std::size_t massimo);

// A new file on "config/" + name (the caller releases it); throws as file::file does.
file* apri_file_config(const char* nome, int modo);

// A stable copy of a text to throw: thrown texts must outlive the caller's buffers that unwinding frees.
// Keeps the last few copies in a small ring.
const char* testo_da_lanciare(const char* testo);
