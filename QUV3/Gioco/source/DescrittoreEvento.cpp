/*
 * Builds the description of an event, with its sessions, limits and rules, from configuration
 * files or from a network message. Except on a client, carica reads the circuit's own file or a
 * vehicle folder's list, falls back on defaults when that fails, and then scales the lengths by
 * the options. A client asks the host instead. scrivi_rete and leggi_rete form a pair whose field
 * order must stay identical.
 */
#include "DescrittoreEvento.h"

#include "CanaleEvento.h"
#include "KQ_Drawer.h"
#include "KQ_File.h"
#include "KQ_Registratore.h"
#include "LettoreConfig.h"
#include "NetDevice.h"
#include "QUV3base.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A null source becomes an empty name and a long one is cut. The destination must have room for
// lunghezza_nome characters and the terminator.
void copia_nome(char* destinazione, const char* sorgente)
{
    std::snprintf(destinazione, descrittore_evento::lunghezza_nome + 1, "%s", sorgente != nullptr ? sorgente : "");
}

// Truncates toward zero into 32 bits; values past the range stop at its ends.
int32_t tronca(float v)
{
    if (std::isnan(v))
        return 0;
    // As a float this constant rounds up to 2147483648, so the test catches every value too large
    // for the conversion, which would be undefined.
    if (v >= 2147483647.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The session count and the sessions, from the count's key word on.
void leggi_sessioni(lettore_config& l, descrittore_evento& d)
{
    l.token();
    // The count is checked before the loop because it bounds the writes into the descriptor's
    // arrays.
    int32_t n = l.intero();
    if (n < 1 || n > descrittore_evento::massimo_sessioni)
        FALLISCI_CONFIG("num sessioni errato in evento.config!", n);
    d.numero_sessioni = n;
    for (int i = 0; i < n; ++i) {
        l.token();
        d.tipo[i] = l.esadecimale();
        // The day line is optional; without it this key word stands for the laps line.
        if (std::strncmp(l.token(), "GIORNO", 6) == 0) {
            d.giorno[i] = l.reale();
            l.token();
            d.ora[i] = l.reale();
            l.token();
        } else {
            d.giorno[i] = 127.0f;
            d.ora[i] = 2.0f;
        }
        d.giri[i] = l.intero();
        l.token();
        // Seconds become ms in 64 bits so that the range check sees the true product: 2147484 s
        // gives 2147484000, just past the 32-bit limit, and is refused.
        int64_t ms = static_cast<int64_t>(l.intero()) * 1000;
        if (ms < INT32_MIN || ms > INT32_MAX)
            FALLISCI_CONFIG("durata errata in evento.config!", i);
        d.durata[i] = static_cast<int32_t>(ms);
        l.token();
        d.limite_velocita[i] = l.reale() * kmh_in_metri_passo;
        l.salta(2);
        for (int j = 0; j < descrittore_evento::regole_sessione; ++j)
            d.regole[i][j] = l.esadecimale();
    }
}

// An event file, or an event list whose entry for the descriptor's circuit is read.
void leggi_file_evento(std::FILE* f, descrittore_evento& d, bool lista)
{
    lettore_config l(f);
    l.intestazione();
    if (!lista) {
        leggi_sessioni(l, d);
        return;
    }
    l.token();
    int32_t voci = l.intero();
    for (int32_t e = 0;; ++e) {
        if (e >= voci)
            FALLISCI_CONFIG("niente evento in eventi.config", voci);
        l.token();
        bool voluta = std::strncmp(l.token(), d.nome_circuito, descrittore_evento::lunghezza_nome) == 0;
        // An unwanted entry is read in full too, since that is the only way to reach the next one.
        // Its sessions are overwritten by the entry that follows.
        leggi_sessioni(l, d);
        if (voluta)
            return;
    }
}

// Reads the file when it opens as a regular file of bounded size (the path and reason logged when it does
// not); false when it does not open.
bool leggi_se_apre(const char* percorso, descrittore_evento& d, bool lista)
{
    file* f = nullptr;
    // Failing to open only means trying the next candidate. An error while reading is passed on
    // instead, after the file is released, and so ends the search.
    try {
        f = apri_file_limitato_o_lancia(percorso, massimo_file_contenuto);
    } catch (...) {
        return false;
    }
    try {
        leggi_file_evento(f->flusso, d, lista);
    } catch (...) {
        rilascia(f);
        throw;
    }
    rilascia(f);
    return true;
}

// The circuit's event file, else the first vehicle folder's event list that opens. Throws on failure.
void leggi_evento(descrittore_evento& d)
{
    char percorso[256];
    std::snprintf(percorso, sizeof percorso, "circuiti/%s/config/evento_%s.config", d.nome_circuito, d.nome_evento);
    if (leggi_se_apre(percorso, d, false))
        return;
    drawer veicoli("veicoli/");
    while (veicoli.prossimo()) {
        std::snprintf(percorso, sizeof percorso, "veicoli/%s/config/eventi_%s.config", veicoli.voce, d.nome_evento);
        if (leggi_se_apre(percorso, d, true))
            return;
    }
    FALLISCI_CONFIG("niente evento in eventi.config", 0);
}

// Types other than practice and qualifying use the race factor; carica keeps tipo_evento::nessuno
// away from here.
float fattore_lunghezza(int tipo)
{
    switch (tipo) {
    case tipo_evento::prove:
        return opzioni_correnti.lunghezza_prove;
    case tipo_evento::qualifica:
        return opzioni_correnti.lunghezza_qualifica;
    default:
        return opzioni_correnti.lunghezza_gara;
    }
}

bool parole_disponibili(const registratore& r, int64_t quante)
{
    // The subtraction is done in 64 bits, and a negative request is refused.
    return quante >= 0 && static_cast<int64_t>(r.dimensione) - r.posizione >= quante;
}

// A name of the network form into destinazione (32 characters); false when it cannot be one.
bool leggi_nome_rete(registratore& r, char* destinazione)
{
    if (!parole_disponibili(r, 1))
        return false;
    int32_t n = r.leggi();
    // Characters come four to a word, so 5 need (5 + 3) / 4 = 2 words. Both the length and the
    // words present are checked before anything is written.
    if (n < 0 || n > descrittore_evento::lunghezza_nome || !parole_disponibili(r, (n + 3) / 4))
        return false;
    for (int32_t i = 0; i < n; i += 4) {
        uint32_t w = r.leggi_u();
        // The first character sits in the top byte; unused bytes of the last word are ignored.
        for (int32_t j = 0; j < 4 && i + j < n; ++j)
            destinazione[i + j] = static_cast<char>((w >> (24 - 8 * j)) & 0xFFu);
    }
    destinazione[n] = '\0';
    return true;
}

}  // namespace

// Describes a single session. Anything a failed read left in later entries is harmless because
// numero_sessioni is 1.
void descrittore_evento::imposta_predefiniti()
{
    numero_sessioni = 1;
    tipo[0] = 0x70010;
    giorno[0] = 127.0f;
    ora[0] = 2.0f;
    giri[0] = 1000;
    durata[0] = 3600000;
    limite_velocita[0] = 0.044444446f;  // 80 km/h
    // As direzione_gara reads them, stato bit 1 earns penalita_terza at the end of a lap and bit 2
    // brings squalifica_definitiva.
    const uint32_t regole_predefinite[regole_sessione] = {0, 0, 1, 0, 0, 2};
    for (int j = 0; j < regole_sessione; ++j)
        regole[0][j] = regole_predefinite[j];
}

int descrittore_evento::carica(const char* evento, const char* circuito)
{
    const int modo = dispositivo_rete.modo;
    if (modo == modo_rete_server || modo == modo_rete_client)
        opzioni_correnti.opzione_simulazione = 0;
    if (modo == modo_rete_client)
        return richiedi_descrittore(canale_dispositivo(), *this, evento, circuito);
    // The names must be in place before reading, as the file paths are built from them.
    copia_nome(nome_evento, evento);
    copia_nome(nome_circuito, circuito);
    try {
        leggi_evento(*this);
    } catch (...) {
        imposta_predefiniti();
    }
    bit_simulazione = flag_simulazione & SIMULAZIONE_DANNI;
    opzione_simulazione = opzioni_correnti.opzione_simulazione;
    for (int i = 0; i < numero_sessioni; ++i) {
        const int t = tipo_evento::tipo(tipo[i]);
        if (t != tipo_evento::nessuno) {
            const float f = fattore_lunghezza(t);
            // 10 laps at a factor of 0.25 give 2.5, cut to 2; 5 laps give 1, which the minimum
            // below raises to 2. Defaults are scaled in the same way.
            giri[i] = tronca(static_cast<float>(giri[i]) * f);
            durata[i] = tronca(static_cast<float>(durata[i]) * f);
        }
        if (giri[i] < 2)
            giri[i] = 2;
    }
    return 0;
}

// After the names come four header words and six per session. leggi_rete relies on these numbers
// in its size checks, so a new field means changing both. The rules are not sent, and the reader
// sets them to 0.
void descrittore_evento::scrivi_rete(registratore& r) const
{
    r.scrivi_testo(nome_evento);
    r.scrivi_testo(nome_circuito);
    r.scrivi(indice_circuito);
    r.scrivi(bit_simulazione);
    r.scrivi(opzione_simulazione);
    r.scrivi(numero_sessioni);
    for (int i = 0; i < numero_sessioni; ++i) {
        r.scrivi(tipo[i]);
        r.scrivi(giorno[i]);
        r.scrivi(ora[i]);
        r.scrivi(giri[i]);
        r.scrivi(durata[i]);
        r.scrivi(limite_velocita[i]);
    }
}

bool descrittore_evento::leggi_rete(registratore& r)
{
    // Reading goes into a copy, so a malformed message leaves the current descriptor untouched.
    descrittore_evento d = *this;
    bool ok = leggi_nome_rete(r, d.nome_evento) && leggi_nome_rete(r, d.nome_circuito) && parole_disponibili(r, 4);
    if (ok) {
        d.indice_circuito = r.leggi();
        d.bit_simulazione = r.leggi();
        d.opzione_simulazione = r.leggi();
        d.numero_sessioni = r.leggi();
        // The count is validated before it is used for the size: 3 sessions need 18 more words.
        ok = d.numero_sessioni >= 1 && d.numero_sessioni <= massimo_sessioni &&
             parole_disponibili(r, static_cast<int64_t>(d.numero_sessioni) * 6);
    }
    if (!ok) {
        LOG_QUV(2, "descrittore evento errato", 0);
        return false;
    }
    for (int i = 0; i < d.numero_sessioni; ++i) {
        d.tipo[i] = r.leggi_u();
        d.giorno[i] = r.leggi_f();
        d.ora[i] = r.leggi_f();
        d.giri[i] = r.leggi();
        d.durata[i] = r.leggi();
        d.limite_velocita[i] = r.leggi_f();
        for (int j = 0; j < regole_sessione; ++j)
            d.regole[i][j] = 0;
    }
    *this = d;
    return true;
}
