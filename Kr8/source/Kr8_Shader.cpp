/*
 * Turns a pair of GLSL texts and a list of sampler names into a linked OpenGL program, shared by
 * name through cache_shader. The texts come from a .kr8s file through carica and leggi, or from
 * memory through crea_integrato; both routes consult the cache, fill a shader3d, call compila and
 * register the result. compila has to succeed before attiva, which binds the program and feeds it
 * the time and billboard values. Progress is held in stato (0 not linked, 1 linked, 2 validation
 * tried) and fase_errore (1 vertex, 2 fragment, 3 link). salva writes the word format that leggi
 * reads back.
 */
#include "Kr8_Shader.h"

#include "Kr8_Cache.h"
#include "Kr8_CapacitaGL.h"
#include "Kr8_GL.h"
#include "Kr8_Lettore.h"

#include "KQ_File.h"
#include "KQ_Log.h"

#include <cstring>

namespace {

// Sent ahead of each stage's text because GLSL wants the version directive before other code, so a
// text given to a shader3d must not hold its own.
const char* const riga_versione = "#version 120\n";
constexpr int lunghezza_log_gl = 2048;

void copia_testo(char* destinazione, const char* sorgente, int capacita)
{
    // Cuts the source at capacita - 1 characters and still terminates it; capacita counts the
    // terminator.
    std::snprintf(destinazione, capacita, "%s", sorgente);
}

using lettore_log_gl = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

// The driver's message about a stage or program into registro, terminated; empty when there is none.
void leggi_log_gl(lettore_log_gl leggi_log, uint32_t id, char (&registro)[lunghezza_log_gl])
{
    GLsizei lunghezza = 0;
    registro[0] = '\0';
    // The reported length leaves out the terminator. It starts at 0, so a call that writes nothing
    // yields an empty string.
    leggi_log(id, lunghezza_log_gl - 1, &lunghezza, registro);
    registro[lunghezza > 0 && lunghezza < lunghezza_log_gl ? lunghezza : 0] = '\0';
}

// Logs the driver's message about a stage or program, when it has one, after the name (level 1).
void registra_log_gl(lettore_log_gl leggi_log, uint32_t id, const char* nome, int valore)
{
    char registro[lunghezza_log_gl];
    leggi_log_gl(leggi_log, id, registro);
    if (registro[0] != '\0') {
        LOG_QUV(1, nome, valore);
        LOG_QUV(1, registro, valore);
    }
}

// Compiles one stage; false on failure (the error phase is set by the caller).
bool compila_stadio(uint32_t id, const char* testo, const char* nome, int valore)
{
    const GLchar* pezzi[2] = {riga_versione, testo};
    // With no length array, GL reads both pieces up to their terminators.
    kr8gl::ShaderSource(id, 2, pezzi, nullptr);
    kr8gl::CompileShader(id);
    GLint esito = 0;
    kr8gl::GetShaderiv(id, GL_COMPILE_STATUS, &esito);
    registra_log_gl(kr8gl::GetShaderInfoLog, id, nome, valore);
    return esito > 0;
}

}  // namespace

// Rebuilds lines and indentation, since reading by words loses the layout. The last character of
// the word decides: at level 1 the text ends in a newline and one tab, so "}" removes that tab, is
// appended and brings livello to 0, and the next line starts without a tab. Line breaks elsewhere
// become single spaces, so a directive or line comment does not keep a line of its own.
void costruttore_testo_shader::aggiungi_parola(const char* parola)
{
    const size_t n = std::strlen(parola);
    const char ultimo = n > 0 ? parola[n - 1] : '\0';
    // A closing brace sits at the level of the block it closes.
    if (ultimo == '}' && !testo.empty() && testo.back() == '\t')
        testo.pop_back();
    testo += parola;
    if (ultimo == '{')
        ++livello;
    else if (ultimo == '}' && livello > 0)
        --livello;
    if (ultimo == '{' || ultimo == '}' || ultimo == ';') {
        testo += '\n';
        testo.append(static_cast<size_t>(livello), '\t');
    } else {
        testo += ' ';
    }
}

shader3d::shader3d(const char* nome_shader, int capacita_testi)
    : oggetto(crea_etichetta("Kr8S")), numero_campionatori(0), testo_vertici(nullptr), testo_frammenti(nullptr),
      capacita(capacita_testi > 0 ? capacita_testi : 1), id_vertici(0), id_frammenti(0), id_programma(0),
      posizione_tempo(-1), posizione_seno(-1), posizione_coseno(-1), stato(0), fase_errore(0)
{
    // The strcpy below has no limit of its own, so an overlong name has to stop here.
    if (std::strlen(nome_shader) > static_cast<size_t>(lunghezza_nome))
        ERRORE_FATALE(nome_shader, 0);
    std::strcpy(nome, nome_shader);
    std::memset(campionatori, 0, sizeof campionatori);
    // The buffers start zeroed, so a stage that is not set reads as an empty text, which compila
    // skips.
    testo_vertici = new char[capacita]();
    testo_frammenti = new char[capacita]();
}

shader3d::~shader3d()
{
    // Deletes GL objects, so the GL context they belong to has to be current.
    elimina_programma();
    delete[] testo_vertici;
    delete[] testo_frammenti;
    cache_shader.rimuovi(this);
}

void shader3d::imposta_directory(const char* testo)
{
    cache_shader.imposta_directory(testo);
}

bool shader3d::imposta_testo_vertici(const char* testo)
{
    // The capacity includes the terminator: 100 accepts up to 99 characters. A refused text leaves
    // the former one in place. A new text has no effect on a linked program until
    // elimina_programma and compila run again.
    if (std::strlen(testo) >= static_cast<size_t>(capacita))
        return false;
    copia_testo(testo_vertici, testo, capacita);
    return true;
}

bool shader3d::imposta_testo_frammenti(const char* testo)
{
    if (std::strlen(testo) >= static_cast<size_t>(capacita))
        return false;
    copia_testo(testo_frammenti, testo, capacita);
    return true;
}

bool shader3d::imposta_campionatori(int n, const char* const* nomi, bool taglia_nomi)
{
    if (n < 0 || n > massimo_campionatori)
        return false;
    for (int i = 0; i < n; ++i) {
        // With taglia_nomi a long name is cut instead of refused; a cut name no longer matches its
        // uniform, and compila then passes over it.
        if (!taglia_nomi && std::strlen(nomi[i]) > static_cast<size_t>(lunghezza_campionatore))
            return false;
        copia_testo(campionatori[i], nomi[i], lunghezza_campionatore + 1);
    }
    // Stored last, so a refused list leaves the former count in force.
    numero_campionatori = n;
    return true;
}

shader3d* shader3d::carica(const char* nome_shader)
{
    if (shader3d* s = cache_shader.trova(nome_shader))
        return s;
    const char* percorso = cache_shader.percorso(nome_shader, ".kr8s");
    try {
        file f(percorso, file_lettura_binaria);
        char parola[lunghezza_parola];
        leggi_parola(f.flusso, parola);
        if (std::strncmp(parola, "Kr8S", 4) != 0)
            FALLISCI(parola);
        return leggi(f.flusso, nome_shader);
    } catch (...) {
        FALLISCI(nome_shader);
    }
}

shader3d* shader3d::leggi(std::FILE* f, const char* nome_shader)
{
    shader3d* s = new shader3d(nome_shader, capacita_testo);
    try {
        char parola[lunghezza_parola];
        leggi_parola(f, parola);
        // Two headers are accepted. In "VERSIONE: 5.0 UNITATEXTURE: 2" the first word starts with
        // V and two more are skipped; without a version, the word just read is already the key
        // word and the count follows.
        if (parola[0] == 'V')
            salta_parole(f, 2);   // the version, then the UNITATEXTURE: key word
        const int n = leggi_intero(f);
        if (n < 0 || n > massimo_campionatori)
            FALLISCI_VALORE(nome_shader, n);
        for (int i = 0; i < n; ++i) {
            leggi_parola(f, parola);
            if (std::strlen(parola) > static_cast<size_t>(lunghezza_campionatore))
                FALLISCI(nome_shader);
            std::strcpy(s->campionatori[i], parola);
        }
        s->numero_campionatori = n;
        salta_parole(f, 1);   // VERTEXSHADERSTART

        costruttore_testo_shader vertici, frammenti;
        // Markers are compared as whole words, so they need white space around them in the file.
        for (leggi_parola(f, parola); std::strcmp(parola, "FRAGMENTSHADERSTART") != 0; leggi_parola(f, parola))
            vertici.aggiungi_parola(parola);
        for (leggi_parola(f, parola); std::strcmp(parola, "SHADEREND") != 0; leggi_parola(f, parola))
            frammenti.aggiungi_parola(parola);
        if (!s->imposta_testo_vertici(vertici.testo.c_str()) || !s->imposta_testo_frammenti(frammenti.testo.c_str()))
            FALLISCI(nome_shader);
    } catch (...) {
        rilascia(s);
        FALLISCI(nome_shader);
    }
    // The name may have been registered since the caller's lookup; the copy just read is then
    // dropped before it costs a compile.
    if (shader3d* gia = cache_shader.trova(nome_shader)) {
        rilascia(s);
        return gia;
    }
    s->compila();
    // Registered even when compila failed, so later requests get the same object with its
    // fase_errore instead of reading the file again.
    cache_shader.registra(nome_shader, s);
    return s;
}

shader3d* shader3d::crea_integrato(const char* nome_shader, int n, const char* const* nomi_campionatori,
                                   const char* testo_v, const char* testo_f)
{
    if (shader3d* s = cache_shader.trova(nome_shader))
        return s;
    if (n < 0 || n > massimo_campionatori)
        FALLISCI("shader_integrato troppe texture");
    const size_t lv = std::strlen(testo_v), lf = std::strlen(testo_f);
    // Sized for the longer text: lengths 120 and 80 give 121, so neither text setter below can
    // refuse and their results are not tested.
    shader3d* s = new shader3d(nome_shader, static_cast<int>((lv > lf ? lv : lf) + 1));
    s->imposta_campionatori(n, nomi_campionatori, true);
    s->imposta_testo_vertici(testo_v);
    s->imposta_testo_frammenti(testo_f);
    s->compila();
    cache_shader.registra(nome_shader, s);
    return s;
}

void shader3d::compila()
{
    if (stato != 0 || fase_errore != 0)
        return;
    // Returns with stato and fase_errore both still 0, so a later call may try again.
    if (numero_unita_texture() < numero_campionatori)
        return;
    id_vertici = kr8gl::CreateShader(GL_VERTEX_SHADER);
    id_frammenti = kr8gl::CreateShader(GL_FRAGMENT_SHADER);
    id_programma = kr8gl::CreateProgram();

    if (testo_vertici[0] != '\0' && !compila_stadio(id_vertici, testo_vertici, nome, 1)) {
        fase_errore = 1;
        LOG_QUV(1, "errore compilazione VShader", 1);
        LOG_QUV(1, nome, 1);
        return;
    }
    if (testo_frammenti[0] != '\0' && !compila_stadio(id_frammenti, testo_frammenti, nome, 2)) {
        fase_errore = 2;
        LOG_QUV(1, "errore compilazione FShader", 2);
        LOG_QUV(1, nome, 2);
        return;
    }
    if (testo_vertici[0] != '\0')
        kr8gl::AttachShader(id_programma, id_vertici);
    if (testo_frammenti[0] != '\0')
        kr8gl::AttachShader(id_programma, id_frammenti);
    kr8gl::LinkProgram(id_programma);
    GLint esito = 0;
    kr8gl::GetProgramiv(id_programma, GL_LINK_STATUS, &esito);
    registra_log_gl(kr8gl::GetProgramInfoLog, id_programma, nome, 3);
    if (esito <= 0) {
        fase_errore = 3;
        LOG_QUV(1, "errore linkaggio Shader", 3);
        LOG_QUV(1, nome, 3);
        return;
    }
    stato = 1;
    // Uniform calls act on the program in use, so it is bound here and unbound at the end. Sampler
    // i is tied to texture unit i, which makes the order of campionatori the order of the units. A
    // location of -1 means the linked program has no such active uniform.
    kr8gl::UseProgram(id_programma);
    for (int i = 0; i < numero_campionatori; ++i) {
        const GLint posizione = kr8gl::GetUniformLocation(id_programma, campionatori[i]);
        if (posizione >= 0)
            kr8gl::Uniform1i(posizione, i);
    }
    posizione_tempo = kr8gl::GetUniformLocation(id_programma, "Kr8_Tempo32k");
    posizione_seno = kr8gl::GetUniformLocation(id_programma, "Kr8_SenBillboard");
    posizione_coseno = kr8gl::GetUniformLocation(id_programma, "Kr8_CosBillboard");
    kr8gl::UseProgram(0);
}

void shader3d::attiva()
{
    // Validation judges the program against the current GL state, so it waits for the first use
    // and runs once. A failure is logged, and the program is still bound.
    if (stato < 2) {
        kr8gl::ValidateProgram(id_programma);
        GLint esito = 0;
        kr8gl::GetProgramiv(id_programma, GL_VALIDATE_STATUS, &esito);
        if (esito <= 0) {
            char registro[lunghezza_log_gl];
            leggi_log_gl(kr8gl::GetProgramInfoLog, id_programma, registro);
            LOG_QUV(1, "errore validazione Shader", 4);
            LOG_QUV(1, nome, 4);
            LOG_QUV(1, registro, 4);
        }
        stato = 2;
    }
    kr8gl::UseProgram(id_programma);
    // Keeps the low 15 bits, 0 to 32767: 32768 becomes 0 and 40000 becomes 7232.
    if (posizione_tempo >= 0)
        kr8gl::Uniform1i(posizione_tempo, tempo_shader() & 0x7FFF);
    if (posizione_seno >= 0)
        kr8gl::Uniform1f(posizione_seno, seno_billboard());
    if (posizione_coseno >= 0)
        kr8gl::Uniform1f(posizione_coseno, coseno_billboard());
}

void shader3d::elimina_programma()
{
    // Stages are attached after both have passed compilation, so an error in phase 1 or 2 leaves
    // nothing to detach.
    if (id_programma != 0 && (stato != 0 || fase_errore == 3)) {
        kr8gl::DetachShader(id_programma, id_vertici);
        kr8gl::DetachShader(id_programma, id_frammenti);
    }
    if (id_programma != 0)
        kr8gl::DeleteProgram(id_programma);
    if (id_vertici != 0)
        kr8gl::DeleteShader(id_vertici);
    if (id_frammenti != 0)
        kr8gl::DeleteShader(id_frammenti);
    id_programma = id_vertici = id_frammenti = 0;
    // fase_errore is kept: a failed shader is not compiled again, while one that had linked can be
    // rebuilt from its stored texts.
    stato = 0;
}

void shader3d::scrivi_corpo(std::FILE* f)
{
    try {
        // Keep in step with leggi: the order of the words and the spelling of the markers matter,
        // the spacing does not.
        scrivi(f, "VERSIONE: 5.0\n\n");
        scrivi(f, "UNITATEXTURE: %d\n\n", numero_campionatori);
        for (int i = 0; i < numero_campionatori; ++i)
            scrivi(f, "\t%s\n", campionatori[i]);
        scrivi(f, "\nVERTEXSHADERSTART\n\n");
        scrivi(f, "%s\n", testo_vertici);
        scrivi(f, "\nFRAGMENTSHADERSTART\n\n");
        scrivi(f, "%s\n", testo_frammenti);
        scrivi(f, "\nSHADEREND\n");
    } catch (...) {
        FALLISCI(nome);
    }
}

void shader3d::salva(const char* cartella, const char* nome_file)
{
    // A null folder or file name falls back to the cache's directory and the shader's own name.
    salva_file(cartella ? cartella : cache_shader.directory, nome_file ? nome_file : nome, ".kr8s", 5, "Kr8S",
               [&](std::FILE* f) { scrivi_corpo(f); });
}
