// Reading of a circuit's scene file (oggetti/circuito.y3dc: its models, track-side camera points, sun
// placement and terrain section) and of the shared sky file (materiali/skydome.config) into plain
// descriptions. No GL and no resources: the scene and the sky dome build from what is read here.
//
// Every failed read (end of file, a token longer than its buffer, a number that does not parse) logs
// at level 2 and throws testo_errore_lettura_scena; the checks of each format log their own message
// and throw it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr const char* testo_errore_lettura_scena = "dato non valido nel file di scena";
constexpr const char* testo_non_y3dc = "Non y3dc";
constexpr const char* testo_tipo_file_errato = "tipo file errato";
constexpr const char* testo_env_map_errata = "Env Map errata!";
constexpr const char* testo_terreno_errato = "terreno non valido";

// Whitespace tokens of an open stream, read as scanf's %s, %d and %f would in the C locale, except
// that a token longer than its buffer and a number token that is not a number whole are failures.
class lettore_scena {
public:
    static constexpr int lunghezza_token = 128;   // tokens are at most 127 characters

    explicit lettore_scena(std::FILE* f) : f_(f) {}

    // The next token; false at the end of the stream (nothing read).
    bool prova_token(char* out);
    void token(char* out);   // the end of the stream is a failure
    void salta(int n);       // n tokens read and ignored
    int intero();
    float reale();
    void reali(float* out, int n);

private:
    std::FILE* f_;
    [[noreturn]] void errore(const char* causa) const;
};

// One model of the scene file: a composition name and its bounding sphere in world metres.
struct modello_scena {
    std::string nome;
    float centro[3];
    float raggio;
};

struct descrizione_scena {
    static constexpr int massimo_modelli = 100;
    static constexpr int massimo_telecamere = 50;

    std::vector<modello_scena> modelli;       // at most massimo_modelli, in file order
    std::vector<float> telecamere;            // x, y, z of each track-side camera point, at most 50
    char chiusura = 'S';                      // closing section read: 'L', 'E' or 'S'
    float latitudine = 0.7853403f;            // sun latitude, radians (45 / 57.3)
    float rotazione = 0.0f;                   // sun rotation, radians
};

// Reads the scene's own part: magic, models, camera points and the closing section, leaving the
// stream at the terrain section. A magic not starting with "Y3DC" logs and throws testo_non_y3dc.
void leggi_scena(lettore_scena& l, descrizione_scena& d);

// The terrain section that follows the scene's part.
struct descrizione_terreno {
    enum forma_terreno { nessuno, in_linea, da_griglia };
    forma_terreno forma = nessuno;
    std::string materiale;
    int celle = 0;                  // cells per side (inline form)
    float lato = 0.0f;              // cell size, metres (inline form)
    float fattore_dettaglio = 0.0f;
    float ausiliario = 0.0f;
    bool piani_letti = false;       // the S and T planes were in the file
    float piano_s[4] = {};
    float piano_t[4] = {};
    std::vector<float> altezze;     // inline form: celle x celle, row j after row j - 1, column i within it
};

// Reads the terrain section. The grid form carries its planes only when the circuit has a height grid
// (con_griglia). An inline size that is not a power of two in 1 .. 8192, or a cell size that is not
// positive, logs and throws testo_terreno_errato before any height is read. The end of the stream
// before the section means no terrain; inside it, a failure.
void leggi_terreno(lettore_scena& l, bool con_griglia, descrizione_terreno& d);

// One keyframe of the sky file as written: its values and the name of its environment map.
struct fotogramma_letto {
    float altezza_sole = 0.0f;
    float base_nuvole = 0.0f;
    float terzo_valore = 0.0f;
    std::string mappa;        // BMP name below materiali/
    float livello_mappa = 1.0f;
    float colori[9][3] = {};  // t0 .. t8
    float valori[8] = {};     // q0 .. q7
};

struct descrizione_cielo {
    static constexpr int massimo_fotogrammi = 3;
    std::vector<fotogramma_letto> fotogrammi;   // 1 .. 3
};

// Reads a sky file: "CNFG", four tokens, the keyframe count (above 3 read as 3; below 1 refused with
// testo_tipo_file_errato, as is a wrong magic) and the keyframes.
void leggi_cielo(lettore_scena& l, descrizione_cielo& d);
