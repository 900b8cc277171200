#include "LetturaScena.h"

#include "KQ_Log.h"
#include "KQ_Parole.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void rifiuta(const char* testo)
{
    LOG_QUV(2, testo, 0);
    throw testo;
}

bool potenza_di_due(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

void lettore_scena::errore(const char* causa) const
{
    const long posizione = std::ftell(f_);
    std::snprintf(buffer_testo, dimensione_buffer_testo, "file di scena: %s", causa);
    LOG_QUV(2, buffer_testo, static_cast<int>(posizione));
    throw testo_errore_lettura_scena;
}

bool lettore_scena::prova_token(char* out)
{
    // The foundation's words; one character more than a token may hold tells an over-long one, which
    // (the scene's own rule) is a load failure.
    char parola[lunghezza_token + 1];
    const bool letta = prossima_parola(f_, parola, sizeof parola);
    if (std::strlen(parola) > lunghezza_token - 1) {
        out[0] = '\0';
        errore("token troppo lungo");
    }
    std::memcpy(out, parola, std::strlen(parola) + 1);
    return letta;
}

void lettore_scena::token(char* out)
{
    if (!prova_token(out))
        errore("fine del file inattesa");
}

void lettore_scena::salta(int n)
{
    char t[lunghezza_token];
    for (int i = 0; i < n; ++i)
        token(t);
}

int lettore_scena::intero()
{
    char t[lunghezza_token];
    token(t);
    char* fine = nullptr;
    errno = 0;
    const long v = std::strtol(t, &fine, 10);
    if (fine == t || *fine != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX)
        errore("intero non valido");
    return static_cast<int>(v);
}

float lettore_scena::reale()
{
    char t[lunghezza_token];
    token(t);
    char* fine = nullptr;
    const float v = std::strtof(t, &fine);
    if (fine == t || *fine != '\0')
        errore("numero non valido");
    return v;
}

void lettore_scena::reali(float* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = reale();
}

// Scene file ---------------------------------------------------------------------------------------

void leggi_scena(lettore_scena& l, descrizione_scena& d)
{
    char t[lettore_scena::lunghezza_token];
    l.token(t);
    if (std::strncmp(t, "Y3DC", 4) != 0)
        rifiuta(testo_non_y3dc);
    l.salta(4);

    // Models up to a key beginning with 'T'; after the 100th no terminator is read.
    while (static_cast<int>(d.modelli.size()) < descrizione_scena::massimo_modelli) {
        l.token(t);
        if (t[0] == 'T')
            break;
        modello_scena m;
        l.token(t);
        m.nome = t;
        l.reali(m.centro, 3);
        m.raggio = l.reale();
        d.modelli.push_back(m);
    }

    // Camera points up to a key beginning with 'E', 'L' or 'S'; after the 50th the 'S' section follows
    // without its letter.
    d.chiusura = 'S';
    while (static_cast<int>(d.telecamere.size()) < 3 * descrizione_scena::massimo_telecamere) {
        l.token(t);
        if (t[0] == 'E' || t[0] == 'L' || t[0] == 'S') {
            d.chiusura = t[0];
            break;
        }
        l.intero();
        float p[3];
        l.reali(p, 3);
        d.telecamere.insert(d.telecamere.end(), p, p + 3);
    }

    float ignorati[16];
    switch (d.chiusura) {
    case 'L':
        d.latitudine = l.reale() / 57.3f;
        l.salta(1);
        d.rotazione = l.reale() / 57.3f;
        return;
    case 'E':
        l.reali(ignorati, 2);
        l.salta(1);
        break;
    default:
        break;
    }
    // The 'S' section: read and ignored.
    l.reali(ignorati, 4);
    l.reali(ignorati, 16);
    l.salta(1);
    l.reali(ignorati, 12);
    l.salta(2);
    l.reale();
    l.reali(ignorati, 12);
    l.salta(2);
    l.reale();
}

// Terrain section ----------------------------------------------------------------------------------

void leggi_terreno(lettore_scena& l, bool con_griglia, descrizione_terreno& d)
{
    char t[lettore_scena::lunghezza_token];
    d = descrizione_terreno();
    if (!l.prova_token(t) || std::strcmp(t, "TERRENO") != 0)
        return;
    l.token(t);
    if (t[0] == '{') {
        l.token(t);
        d.materiale = t;
        d.celle = l.intero();
        d.lato = l.reale();
        d.fattore_dettaglio = l.reale();
        d.ausiliario = l.reale();
        // The size is checked before any height is read or the circuit's grid is touched.
        if (!potenza_di_due(d.celle) || d.celle > 8192 || !(d.lato > 0.0f)) {
            std::snprintf(buffer_testo, dimensione_buffer_testo, "%s: %d celle di %g m", testo_terreno_errato,
                          d.celle, static_cast<double>(d.lato));
            LOG_QUV(2, buffer_testo, d.celle);
            throw testo_terreno_errato;
        }
        l.reali(d.piano_s, 4);
        l.reali(d.piano_t, 4);
        d.piani_letti = true;
        const size_t n = static_cast<size_t>(d.celle) * static_cast<size_t>(d.celle);
        // Grown as the heights come, so a short file fails before a huge grid is allocated.
        d.altezze.reserve(n < 65536 ? n : 65536);
        for (size_t k = 0; k < n; ++k)
            d.altezze.push_back(l.reale());
        l.token(t);   // closing token
        d.forma = descrizione_terreno::in_linea;
    } else {
        d.materiale = t;
        d.fattore_dettaglio = l.reale();
        d.ausiliario = l.reale();
        if (con_griglia) {
            l.reali(d.piano_s, 4);
            l.reali(d.piano_t, 4);
            d.piani_letti = true;
        }
        d.forma = descrizione_terreno::da_griglia;
    }
    l.prova_token(t);   // one more token, ignored (absent at the end of the file)
}

// Sky file -----------------------------------------------------------------------------------------

void leggi_cielo(lettore_scena& l, descrizione_cielo& d)
{
    char t[lettore_scena::lunghezza_token];
    d.fotogrammi.clear();
    l.token(t);
    if (std::strncmp(t, "CNFG", 4) != 0)
        rifiuta(testo_tipo_file_errato);
    l.salta(4);
    l.salta(1);
    int n = l.intero();
    // A count below 1 leaves no keyframe to blend.
    if (n < 1)
        rifiuta(testo_tipo_file_errato);
    if (n > descrizione_cielo::massimo_fotogrammi)
        n = descrizione_cielo::massimo_fotogrammi;
    for (int k = 0; k < n; ++k) {
        fotogramma_letto f;
        l.salta(1);
        f.altezza_sole = l.reale();
        l.salta(1);
        f.base_nuvole = l.reale();
        l.salta(1);
        f.terzo_valore = l.reale();
        l.salta(5);
        l.token(t);
        f.mappa = t;
        l.salta(1);
        f.livello_mappa = l.reale();
        for (auto& c : f.colori) {
            l.salta(1);
            l.reali(c, 3);
        }
        for (float& q : f.valori) {
            l.salta(1);
            q = l.reale();
        }
        d.fotogrammi.push_back(f);
    }
}
