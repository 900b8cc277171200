// GLSL 1.20 programs: read from .kr8s files or built in and generated from material flags, shared
// through the shader cache. Main (GL) thread only, except the text helpers at the end.
#pragma once

#include "KQ_Oggetti.h"

#include <cstdint>
#include <cstdio>
#include <string>

class shader3d : public oggetto {
public:
    static constexpr int lunghezza_nome = 127;
    static constexpr int massimo_campionatori = 15;
    static constexpr int lunghezza_campionatore = 39;
    static constexpr int capacita_testo = 16000;   // characters with the terminator, files and generated programs

    // A name of 128 characters or more is fatal. Both texts get the capacity given (with the terminator).
    shader3d(const char* nome, int capacita);
    ~shader3d() override;

    static void imposta_directory(const char* testo);
    // The cached program, else <dir><name>.kr8s; throws the name on failure.
    static shader3d* carica(const char* nome);
    // Reads a program body from an open file after the magic; the cached program of the name wins.
    static shader3d* leggi(std::FILE* f, const char* nome);
    // A fixed built-in program (cached one when present); more than 15 samplers is a level-2 failure.
    static shader3d* crea_integrato(const char* nome, int n, const char* const* campionatori,
                                    const char* testo_vertici, const char* testo_frammenti);
    // Built-in programs by "intgr" name: one of the four fixed programs, or one generated from the
    // material flags F and the n unit flags U. Retained.
    static shader3d* ottieni_integrato(const char* nome, uint32_t flag_materiale = 0, int n = 0,
                                       const uint32_t* flag_unita = nullptr);

    void compila();           // once; skipped while GL has fewer texture units than samplers
    void attiva();            // validates once, uses the program, sends the engine uniforms
    void elimina_programma();
    void scrivi_corpo(std::FILE* f);
    void salva(const char* directory = nullptr, const char* nome = nullptr);

    // Replaces a text; false when it does not fit the capacity.
    bool imposta_testo_vertici(const char* testo);
    bool imposta_testo_frammenti(const char* testo);
    // Sets the sampler names; false when there are more than 15 or a name is too long.
    bool imposta_campionatori(int n, const char* const* nomi, bool taglia_nomi);

    char nome[lunghezza_nome + 1];
    char campionatori[16][lunghezza_campionatore + 1];   // slot i is bound to texture unit i
    int32_t numero_campionatori;     // texture units the program needs
    char* testo_vertici;             // owned, without the version line
    char* testo_frammenti;           // owned, without the version line
    int32_t capacita;
    uint32_t id_vertici, id_frammenti, id_programma;   // GL objects, 0 when none
    int32_t posizione_tempo;         // location of Kr8_Tempo32k, -1 when absent
    int32_t posizione_seno;          // Kr8_SenBillboard
    int32_t posizione_coseno;        // Kr8_CosBillboard
    int32_t stato;                   // 0 not linked, 1 linked, 2 validated
    int32_t fase_errore;             // 0 none, 1 vertex compile, 2 fragment compile, 3 link
};

// Shader text helpers (no GL) ----------------------------------------------------------------------

// Rebuilds a text from its words as the shader file does: a blank after each word, or a newline and one
// tab per open brace level after a word ending in "{", "}" or ";".
class costruttore_testo_shader {
public:
    void aggiungi_parola(const char* parola);
    std::string testo;
    int livello = 0;
};

// The cache name and the sampler names of a generated program.
std::string nome_shader_integrato(uint32_t flag_materiale, int n, const uint32_t* flag_unita);
std::string campionatore_integrato(uint32_t flag_unita, int indice);
// The vertex and fragment texts of a generated program (n at most 15).
void genera_testo_integrato(uint32_t flag_materiale, int n, const uint32_t* flag_unita, std::string& vertici,
                            std::string& frammenti);
