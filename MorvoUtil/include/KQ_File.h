// Owner of one open C stream: a loader that throws half-way through a file never leaks the stream.
#pragma once
#include "KQ_Oggetti.h"

#include <cstdio>

// Mode codes of file::file and apri_file_config.
enum modo_file { file_lettura = 0, file_lettura_binaria = 1, file_scrittura = 2, file_scrittura_binaria = 3 };

class file : public oggetto {
public:
    std::FILE* flusso;  // never null once constructed

    // Opens the path with "r", "rb", "w" or "wb"; when it cannot, logs the path at level 2 and throws it.
    file(const char* percorso, int modo);
    ~file() override;
};

// A new file on "config/" + name (the caller releases it); throws as file::file does.
file* apri_file_config(const char* nome, int modo);

// A stable copy of a text to throw: thrown texts must outlive the caller's buffers that unwinding frees.
// Keeps the last few copies in a small ring.
const char* testo_da_lanciare(const char* testo);
