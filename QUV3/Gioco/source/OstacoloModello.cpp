/*
 * Loads a circuit's obstacles, each a rigid body with one collapsible piece, and gives that piece
 * its air forces. carica_ostacoli asks the circuit for name, position and heading, and the
 * constructor reads the matching .quvm file in a fixed order of tokens. The constructor just
 * stores the start pose; azzera applies it. Failed reads inside the obstacle's data become an
 * exception carrying the obstacle's name, and carica_ostacoli turns any failure into one message
 * for the whole list.
 */
#include "OstacoloModello.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "CircuitoModello.h"
#include "KQ_File.h"
#include "KQ_Log.h"
#include "SagomaDYX.h"

char sigla_spec[128];

// The hexadecimal 3 makes the text "(SPEC3)"; sigla_spec stays empty until this has run.
void scrivi_sigla_spec() { std::snprintf(sigla_spec, sizeof sigla_spec, "(SPEC%x)", 3); }

namespace {

// Air speed scale of the simple drag: factors are |v| x density / 0.04.
constexpr float scala_velocita_aria = 0.04f;

float modulo(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The pointer is thrown, not a copy of the text, so the message must outlive the unwinding. A
// literal does; a name held by the failing object goes through testo_da_lanciare first.
[[noreturn]] void fallisci(const char* messaggio, int linea)
{
    scrivi_log(2, messaggio, 0, __FILE__, linea);
    throw messaggio;
}

// A failed read of the obstacle's own items: the caller turns it into the obstacle's name.
struct dato_mancante {};

void richiedi(bool ok)
{
    if (!ok)
        throw dato_mancante{};
}

float leggi_valore(lettore_dyx& l)
{
    float v = 0.0f;
    richiedi(l.numero(v));
    return v;
}

// Consumes a label without comparing its text, so the order of items in the file decides their
// meaning.
void chiave(lettore_dyx& l) { richiedi(l.token() != nullptr); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The collapsible piece.

elemento_composto::elemento_composto(const char* nome, cinematica_dy* genitore)
    : elemento_collassabile_dy(nome, genitore, 0.0f, 0.0f, 0.0f), aero{}, smorzamento_angolare{0.0f, 0.0f, 0.0f}
{
}

// The order of the three reads is the file's layout: base piece, aerodynamic data, then angular
// damping.
void elemento_composto::carica(file& f)
{
    elemento_collassabile_dy::carica(f);
    aero.leggi(f);
    leggi_vettore_forza(smorzamento_angolare, f);
}

// Each result seeds the next sum, so changing the order changes the checksum even when the data is
// the same.
uint32_t elemento_composto::calcola_checksum(uint32_t seme)
{
    uint32_t s = elemento_collassabile_dy::calcola_checksum(seme);
    s = aero.calcola_checksum(s);
    return somma_checksum_vettore(smorzamento_angolare, s);
}

void elemento_composto::calcola_forze(terreno_dy*, const ambiente_dy& ambiente, float forza_out[3],
                                      float coppia_out[3])
{
    // The air in the piece's own axes, less the piece's own motion.
    const float(*m)[4] = cinematica->matrice_mondo;
    // Each row of the matrix dotted with the wind gives one component along the piece's axes.
    float v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = m[i][0] * ambiente.vento[0] + m[i][1] * ambiente.vento[1] + m[i][2] * ambiente.vento[2] -
               cinematica->vel_lineare_ass[i];
    // The force factor grows with air speed: |v| = 0.02 with density 1.2 gives 0.02 x 1.2 / 0.04 =
    // 0.6.
    const float f = modulo(v) * ambiente.densita / scala_velocita_aria;
    aero.calcola_forza(v, forza_out, coppia_out, f, f);
    // The damping factor is built like the drag one from the spin rate, with a minus sign so that
    // it opposes the rotation.
    const float* w = cinematica->vel_angolare_ass;
    calcola_smorzamento_angolare(smorzamento_angolare, w, forza_out, coppia_out,
                                 -(modulo(w) * ambiente.densita / scala_velocita_aria));
}

// ---------------------------------------------------------------------------------------------
// The obstacle.

ostacolo_modello::ostacolo_modello(const char* nome_modello, const char* circuito, float x, float y, float z,
                                   float direzione)
    : corpo_rigido_dy(nome_modello),
      oggetto3d(nullptr),
      posizione_iniziale{x, y, z},
      direzione_iniziale(direzione)
{
    std::snprintf(nome_circuito, sizeof nome_circuito, "%s", circuito);
    char percorso[1024];
    std::snprintf(percorso, sizeof percorso, "circuiti/%s/modelli/%s.quvm", circuito, nome_modello);
    file* f = new file(percorso, 1);
    elemento_composto* pezzo = nullptr;
    try {
        lettore_dyx l(*f);
        const char* t = l.token();
        // Four characters are compared, so a longer first token that begins with QUVM passes too.
        // The token after it is skipped unread.
        if (t == nullptr || std::strncmp(t, "QUVM", 4) != 0)
            fallisci("File non QUVM", __LINE__);
        l.token();
        t = l.token();
        if (t == nullptr || std::strcmp(t, "OSTACOLO") != 0)
            fallisci("Modello non di tipo Ostacolo!", __LINE__);
        // The inner try turns a failure in the obstacle's data into its name; the outer one
        // releases the file for these and for the header errors above.
        try {
            for (int i = 0; i < 4; ++i)
                chiave(l);
            chiave(l);
            sagoma->imposta_raggio(leggi_valore(l));
            chiave(l);
            const float m = leggi_valore(l);
            massa = m;
            chiave(l);
            for (float& b : baricentro)
                b = leggi_valore(l);
            chiave(l);
            float i_unitaria[4];
            for (float& v : i_unitaria)
                v = leggi_valore(l);
            // The fourth term is divided by the sum of the two; a zero sum would make it infinite.
            richiedi(m * i_unitaria[1] + m * i_unitaria[2] != 0.0f);
            // The first three terms scale with the mass. In the fourth the mass cancels: unit
            // values 0.5, 0.3 and 0.08 give 0.08 / (0.5 + 0.3) = 0.1. A zero mass is refused by
            // the check above.
            inerzia[0] = m * i_unitaria[0];
            inerzia[1] = m * i_unitaria[1];
            inerzia[2] = m * i_unitaria[2];
            inerzia[3] = m * i_unitaria[3] / (m * i_unitaria[1] + m * i_unitaria[2]);
            chiave(l);
            int32_t fisso = 0;
            richiedi(l.intero(fisso));
            // The whole flag word is assigned, so bits set earlier are dropped.
            flag = fisso != 0 ? CORPO_CONGELATO : CORPO_RILEVA_RIPOSO;

            pezzo = new elemento_composto(nome, cinematica);
            pezzo->carica(*f);
            pezzo->azzera();
            aggiungi_componente(pezzo);
            rilascia(pezzo);
            // The local reference has been given up, so the pointer is cleared to keep the catch
            // below from releasing it a second time.
            pezzo = nullptr;
        } catch (...) {
            rilascia(pezzo);
            fallisci(testo_da_lanciare(nome), __LINE__);
        }
    } catch (...) {
        rilascia(f);
        throw;
    }
    rilascia(f);
}

ostacolo_modello::~ostacolo_modello() = default;

// The pose is set after the base reset, so the reset cannot undo it.
void ostacolo_modello::azzera()
{
    corpo_rigido_dy::azzera();
    imposta_posa(posizione_iniziale[0], posizione_iniziale[1], posizione_iniziale[2], direzione_iniziale, 0.0f,
                 1.0f, 0.0f);
}

elenco<ostacolo_modello>* carica_ostacoli(circuito_modello* circuito)
{
    char directory[128];
    std::snprintf(directory, sizeof directory, "circuiti/%s/modelli/", circuito->nome);
    const int n = circuito->num_ostacoli;
    // The list is created with room for at least one entry; a circuit without obstacles returns an
    // empty list, not null.
    elenco<ostacolo_modello>* ostacoli = new elenco<ostacolo_modello>(n > 1 ? n : 1);
    try {
        imposta_directory_modelli(directory);
        for (int i = 0; i < n; ++i) {
            float p[3], r[3];
            circuito->posizione_ostacolo(i, p);
            circuito->rotazione_ostacolo(i, r);
            // Of the rotation just the first value, the heading, is used.
            ostacolo_modello* o =
                new ostacolo_modello(circuito->ostacolo(i).nome, circuito->nome, p[0], p[1], p[2], r[0]);
            ostacoli->aggiungi(o);
            // The local reference goes once the list has the obstacle, which leaves the list as
            // the holder to release on failure.
            rilascia(o);
        }
    } catch (...) {
        rilascia(ostacoli);
        fallisci("impossibile creare ostacoli", __LINE__);
    }
    return ostacoli;
}
