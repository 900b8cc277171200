// Reading of the QUVM model files (circuits and obstacles): a whitespace-token reader over the whole file
// and the header every model file starts with.
//
// Every read that fails (end of file, a token too long for its buffer, a number that does not parse or is
// out of range) logs its cause at level 2 with the byte offset and throws testo_errore_lettura_quvm.
// Numbers parse as scanf's %d, %x and %f would, in the C locale; a number token must be a number whole.
#pragma once

#include <cstdint>
#include <vector>

#include "KQ_File.h"

// One object in every unit, so a handler may compare the thrown pointer with it.
inline constexpr char testo_errore_lettura_quvm[] = "dato non valido nel file";

class lettore_quvm {
public:
    // Takes the file's whole content from its current position; a read error of the stream throws.
    explicit lettore_quvm(file& f);
    // Reads the bytes as they are (fuzz targets and tests).
    lettore_quvm(const char* dati, size_t dimensione);

    // The next token into out (at most dimensione - 1 characters); false at the end of the file.
    // A longer token is a read failure.
    bool prova_token(char* out, int dimensione);
    // The next token cut to dimensione - 1 characters; true when it was longer. The end of the file is a
    // read failure.
    bool token_tagliato(char* out, int dimensione);
    // The next token; the end of the file is a read failure.
    void token(char* out, int dimensione);
    // A token read and ignored (any length).
    void chiave();
    void chiavi(int n);
    // A token read and ignored; false at the end of the file.
    bool prova_chiave();
    // Whether the rest of the file could hold that many tokens (each takes two bytes at least).
    bool contiene_token(int64_t numero) const { return numero >= 0 && numero <= token_rimasti(); }
    int64_t token_rimasti() const { return static_cast<int64_t>(dati_.size() - posizione_ + 1) / 2; }
    int32_t intero();
    uint32_t esadecimale();
    float reale();

    size_t posizione() const { return posizione_; }

private:
    std::vector<char> dati_;
    size_t posizione_ = 0;

    // Start and length of the next token; false at the end.
    bool prossimo(const char*& inizio, size_t& lunghezza);
    [[noreturn]] void errore(const char* causa) const;
};

// The messages and the rules of one kind of model file.
struct regole_intestazione_quvm {
    const char* tipo;              // the type word, compared whole ("CIRCUITO", "OSTACOLO")
    const char* errore_magia;      // first token not starting with "QUVM"
    const char* errore_tipo;       // third token not the type word
    const char* versione_massima;  // highest engine version the seventh token may ask for; null: no check
    const char* errore_versione;
};

// Reads the seven header tokens. A failed check logs its message at level 2 (with the given source and
// line) and throws the message; read failures throw as the reader does.
void leggi_intestazione_quvm(lettore_quvm& l, const regole_intestazione_quvm& regole, const char* sorgente,
                             int linea);
