/*
 * Turns a vehicle's simulated state into visible track effects and keeps its setups on disk. Once
 * wheels and engines have their state for the frame, emetti_effetti_pista hands rubber, marks and
 * smoke to the circuit. The setup methods build a path, open it and read or write
 * whitespace-separated tokens, so what the save methods write must stay in step with what the load
 * methods skip and read. Info rows and values are plain stored state for a display to query.
 */
#include "VeicoloModello.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CircuitoModello.h"
#include "KQ_File.h"
#include "KQ_Log.h"

namespace {

// The one buffer every setup and session path is built in.
char percorso_file[1024];

// The result points into the shared buffer, so the next call overwrites it; open the file before
// building another path. The static buffer also makes this unfit for concurrent calls. Arguments
// the format doesn't use are ignored, which lets one signature serve formats with two or three
// fields.
const char* componi_percorso(const char* formato, const char* a, const char* b, int n = 0)
{
    const int scritti = std::snprintf(percorso_file, sizeof percorso_file, formato, a, b, n);
    // snprintf returns the length it wanted: 1023 characters fit, 1024 would lose the last one. A
    // cut path could name a different file, so it is refused.
    if (scritti < 0 || scritti >= static_cast<int>(sizeof percorso_file)) {
        LOG_QUV(2, percorso_file, scritti);
        throw testo_da_lanciare(percorso_file);
    }
    return percorso_file;
}

// Null becomes an empty string and long text is cut, always with a terminator; dimensione counts
// that terminator.
void copia_testo(char* destinazione, const char* origine, size_t dimensione)
{
    std::snprintf(destinazione, dimensione, "%s", origine ? origine : "");
}

bool si_apre(const char* percorso)
{
    std::FILE* f = std::fopen(percorso, "rb");
    if (f == nullptr)
        return false;
    std::fclose(f);
    return true;
}

// The path of setup slot n that exists: the vehicle's folder first (default.setup for slot 0 unless
// numerato), then the circuit's. Null when neither opens.
const char* trova_setup(const char* veicolo, const char* circuito, int n, bool numerato)
{
    if (n == 0 && !numerato)
        componi_percorso("veicoli/%s/setup/default.setup", veicolo, circuito);
    else
        componi_percorso("veicoli/%s/setup/%s_%d.setup", veicolo, circuito, n);
    if (si_apre(percorso_file))
        return percorso_file;
    // The names swap roles here: for vehicle a, circuit b and slot 3, veicoli/a/setup/b_3.setup is
    // tried first, then circuiti/b/setup/a_3.setup.
    componi_percorso("circuiti/%s/setup/%s_%d.setup", circuito, veicolo, n);
    return si_apre(percorso_file) ? percorso_file : nullptr;
}

// The first token must begin with QUVS.
void controlla_magia_setup(lettore_dyx& l)
{
    const char* t = l.token();
    // Only four characters are compared, so a longer token such as QUVS2 passes too. An absent
    // token is refused like a wrong one.
    if (t == nullptr || std::strncmp(t, "QUVS", 4) != 0) {
        static const char* const errore = "File non QUVS";
        LOG_QUV(2, errore, 0);
        // Thrown as a const char*, which a handler for std::exception does not catch.
        throw errore;
    }
}

}  // namespace

// Null names are stored as empty strings. The ground plane starts with normal (0, 1, 0) and offset
// 0, until the first emetti_effetti_pista passes it to the circuit.
veicolo_modello::veicolo_modello(const char* nome, const char* modello_pilota, const char* aggiuntivo,
                                 const char* livrea, const char* esposto)
    : veicolo_dy(nome, "veicoli/%s/modelli/"),
      info_tipo(info_nessuna),
      info_valore(0.0f),
      info_valore2(0.0f),
      info_inizio(0),
      piano_suolo{0.0f, 1.0f, 0.0f, 0.0f},
      presentazione(nullptr)
{
    copia_testo(nome_modello_pilota, modello_pilota, sizeof nome_modello_pilota);
    copia_testo(nome_aggiuntivo, aggiuntivo, sizeof nome_aggiuntivo);
    copia_testo(suffisso_livrea, livrea, sizeof suffisso_livrea);
    copia_testo(nome_esposto, esposto, sizeof nome_esposto);
    copia_testo(righe_info[0], "--", sizeof righe_info[0]);
    copia_testo(righe_info[1], "T > 0", sizeof righe_info[1]);
}

veicolo_modello::~veicolo_modello() = default;

void veicolo_modello::azzera()
{
    info_tipo = info_nessuna;
    info_valore = 0.0f;
    info_valore2 = 0.0f;
    info_inizio = 0;
    veicolo_dy::azzera();
}

void veicolo_modello::imposta_info(int32_t tipo, int32_t inizio_ms, float valore, float valore2)
{
    info_tipo = tipo;
    info_inizio = inizio_ms;
    info_valore = valore;
    info_valore2 = valore2;
}

float veicolo_modello::valore_info() const
{
    // Brake balance is read live from the first pump, so it follows later changes; without pumps
    // the value stored by imposta_info is used.
    if (info_tipo == info_bilanciamento_freni && pompe_freno.numero > 0)
        return pompe_freno.voci[0]->ripartizione.valore;
    return info_valore;
}

char* veicolo_modello::testo_info(int riga, int larghezza)
{
    if (riga != 0 && riga != 1) {
        // Writable, as the lines are; emptied again at every call.
        static char vuoto[lunghezza_riga_info];
        vuoto[0] = '\0';
        return vuoto;
    }
    // The cut is made in the stored row itself, so a later call with a greater width does not
    // bring the text back. A width outside the range leaves the row whole.
    if (larghezza >= 1 && larghezza <= lunghezza_riga_info - 2)
        righe_info[riga][larghezza] = '\0';
    return righe_info[riga];
}

// ---------------------------------------------------------------------------------------------
// Track effects.

void veicolo_modello::emetti_effetti_pista(circuito_modello* circuito, int32_t tempo_ms)
{
    // Row 3 of the world matrix is the translation, here the vehicle's origin.
    const float* origine = cinematica->matrice_mondo[3];
    const float punto[3] = {origine[0], origine[1], origine[2]};
    circuito->calcola_piano_contatto(punto, piano_suolo, &suggerimento_terreno);

    const float velocita = std::fabs(velocita_avanti());
    for (int i = ruote.numero - 1; i >= 0; --i) {
        ruota_dy* r = ruote.voci[i];
        if (r->flag_ultimo_contatto & 0xF000u)
            continue;
        const float s = r->livello_superficie;
        // Rubber goes down at the vehicle's track position, once per wheel that isn't skipped, and
        // a negative level counts as 0.
        circuito->deposita_gomma(tracciamento.codice_pista, tracciamento.laterale_pista, velocita, s > 0.0f ? s : 0.0f);
        // Small levels are flattened to 0: 0.05 gives c = 0 but a = 0.05, while -0.5 gives c = 0
        // and a = 0.5. Marks thus need a level of at least 0.1, and a matters only in the branch
        // for levels of 0 or less.
        const float c = s >= 0.1f ? s : 0.0f;
        const float a = std::fabs(s) >= 0.01f ? std::fabs(s) : 0.0f;
        const float* p = r->punto_contatto;
        const float larghezza = r->larghezza.valore;
        if (!(flag & CORPO_SOLO_RUOTE))
            circuito->aggiungi_segno(r->numero_serie, tempo_ms, p[0], p[1], p[2], c, larghezza);
        if (s > 0.0f)
            circuito->aggiungi_fumo(15, tempo_ms, p[0], p[1], p[2], c, larghezza);
        else
            circuito->aggiungi_fumo(static_cast<int>(r->flag_ultimo_contatto), tempo_ms, p[0], p[1], p[2], a,
                                    larghezza);
    }

    const float (*m)[4] = cinematica->matrice_mondo;
    for (int i = motori.numero - 1; i >= 0; --i) {
        motore_dy* e = motori.voci[i];
        if (!(e->flag & COMPONENTE_DANNEGGIATO))
            continue;
        const int32_t d = tempo_ms - e->tempo_guasto;
        // Smoke lasts under three seconds from the failure and fades linearly: 750 ms after it the
        // strength is 2250 / 3000 = 0.75.
        if (d <= 0 || d >= 3000)
            continue;
        float w[3];
        // Takes the engine's position from vehicle to world space, as a row vector times the
        // matrix plus the translation.
        for (int k = 0; k < 3; ++k)
            w[k] = e->posizione[0] * m[0][k] + e->posizione[1] * m[1][k] + e->posizione[2] * m[2][k] + m[3][k];
        circuito->aggiungi_fumo(14, tempo_ms, w[0], w[1], w[2], static_cast<float>(3000 - d) / 3000.0f, 0.5f);
    }
}

// ---------------------------------------------------------------------------------------------
// Setup and session files.

void veicolo_modello::carica_scelta_setup(circuito_modello* circuito, int32_t& qualifica, int32_t& gara)
{
    componi_percorso("veicoli/%s/setup/%s.session", nome, circuito->nome);
    // Without a session file both choices fall back to slot 0.
    if (!si_apre(percorso_file)) {
        qualifica = 0;
        gara = 0;
        return;
    }
    file f(percorso_file, 1);
    lettore_dyx l(f);
    int32_t v;
    // The label is skipped without being checked, so the order of the two lines decides which
    // value is which. A missing number leaves the caller's value as it was.
    if (l.token() && l.intero(v))
        qualifica = v;
    if (l.token() && l.intero(v))
        gara = v;
}

void veicolo_modello::salva_scelta_setup(circuito_modello* circuito, int32_t qualifica, int32_t gara)
{
    componi_percorso("veicoli/%s/setup/%s.session", nome, circuito->nome);
    file f(percorso_file, 3);
    std::fprintf(f.flusso, "SETUPQUALIFICA %d\n", qualifica);
    std::fprintf(f.flusso, "SETUPGARA %d\n", gara);
}

void veicolo_modello::leggi_nome_setup(circuito_modello* circuito, int n, char nome_setup[lunghezza_nome_setup])
{
    // Asks for the numbered file even for slot 0, so default.setup never supplies the name.
    const char* percorso = trova_setup(nome, circuito->nome, n, true);
    if (percorso == nullptr) {
        nome_setup[0] = '\0';
        return;
    }
    file f(percorso, 1);
    lettore_dyx l(f);
    controlla_magia_setup(l);
    l.token();
    const char* t = l.token();
    copia_testo(nome_setup, t, lunghezza_nome_setup);
}

void veicolo_modello::salva_setup(circuito_modello* circuito, int n, const char* nome_setup)
{
    // The readers take the name as one token: blanks would make the file unreadable.
    char parola[lunghezza_nome_setup];
    copia_testo(parola, nome_setup, sizeof parola);
    for (char* c = parola; *c; ++c)
        if (std::isspace(static_cast<unsigned char>(*c)))
            *c = '_';
    // An empty name would make the readers take the next token of the setup as the name.
    if (parola[0] == '\0')
        copia_testo(parola, "_", sizeof parola);
    componi_percorso("veicoli/%s/setup/%s_%d.setup", nome, circuito->nome, n);
    file f(percorso_file, 3);
    std::fprintf(f.flusso, "QUVS\n");
    std::fprintf(f.flusso, "NOMESETUP %s\n", parola);
    scrivi_setup(f);
}

void veicolo_modello::carica_setup(circuito_modello* circuito, int n)
{
    const char* percorso = trova_setup(nome, circuito->nome, n, false);
    // With no file to load, the current setup stays in force.
    if (percorso == nullptr)
        return;
    file f(percorso, 1);
    lettore_dyx l(f);
    controlla_magia_setup(l);
    // Skips the label and the name, the second line salva_setup writes, before leggi_setup takes
    // over the same file.
    l.token();
    l.token();
    leggi_setup(f);
}
