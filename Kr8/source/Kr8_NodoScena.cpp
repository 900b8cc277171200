/*
 * Builds, prepares, draws, loads and saves a tree of scene nodes. Drawing passes a mask down the
 * tree: a positioned node publishes its world matrix in the scene's matrice_corrente, a material
 * node binds its material and records the arrays it needs in flag_materiale_corrente, and a mesh
 * node below enables arrays from that record. Preparing computes matrices on the way down and
 * merges pass flags on the way up. Files are a sequence of words that scrivi_corpo and leggi must
 * produce and consume in the same order, with children and resources either in braces or named as
 * separate files.
 */
#include "Kr8_NodoScena.h"

#include "Kr8_Cache.h"
#include "Kr8_Lettore.h"
#include "Kr8_Materiale.h"
#include "Kr8_MeshPoligoni.h"

#include "KQ_File.h"
#include "KQ_Log.h"

#include <GL/gl.h>
#include <cmath>
#include <cstring>

namespace {

char directory_nodi[nodo_scena3d::lunghezza_nome + 1] = "";
int nomi_con_directory = 0;

// Node files may name each other: nesting deeper than this is refused instead of recursing forever.
constexpr int profondita_massima_file = 64;
int profondita_lettura = 0;

// Counts the calls to leggi in progress, for children in braces as well as in files of their own,
// since both come back through leggi. The 64th level is accepted and the 65th throws.
struct profondita_guardia {
    profondita_guardia()
    {
        if (++profondita_lettura > profondita_massima_file) {
            // The destructor does not run for an object whose constructor throws, so the count is
            // taken back here.
            --profondita_lettura;
            throw testo_lettura_fallita;
        }
    }
    ~profondita_guardia() { --profondita_lettura; }
};

void copia_nome(char* destinazione, const char* nome)
{
    // The destination holds lunghezza_nome characters plus the terminator, so a name of exactly
    // that length still fits.
    if (std::strlen(nome) > static_cast<size_t>(nodo_scena3d::lunghezza_nome))
        ERRORE_FATALE(nome, 0);
    std::strcpy(destinazione, nome);
}

// A node's material or mesh: a key with a count (none when 0), the tag word, then either a body in braces,
// named after the node with the suffix, or the name of a file to load. Retained for the caller; null for none.
template <class T>
T* leggi_risorsa(std::FILE* f, const char* nome_nodo, const char* suffisso)
{
    salta_parole(f, 1);   // MATERIALI: or MESHPOLIGONI:
    if (leggi_intero(f) == 0)
        return nullptr;
    char p[lunghezza_parola];
    salta_parole(f, 1);   // Kr8M or Kr8P
    leggi_parola(f, p);
    if (std::strcmp(p, "{") != 0)
        return T::carica(p);
    char nome_interno[nodo_scena3d::lunghezza_nome + 8];
    std::snprintf(nome_interno, sizeof nome_interno, "%s%s", nome_nodo, suffisso);
    T* r = T::leggi(f, nome_interno);
    try {
        salta_parole(f, 1);   // }
    } catch (...) {
        // Until it is returned the resource belongs to this function, so a missing closing word
        // must not leave its reference behind.
        rilascia(r);
        throw;
    }
    return r;
}

// Writes what leggi_risorsa reads: key, count, tag, then a body in braces or a name. in_file
// matters just when the body is not inline, and then saves the resource to its own file as well.
template <class T>
void scrivi_risorsa(std::FILE* f, T* r, const char* chiave, const char* etichetta, bool in_linea, bool in_file)
{
    if (!r) {
        scrivi(f, "%s 0\n", chiave);
        return;
    }
    scrivi(f, "%s 1\n", chiave);
    scrivi(f, "\n%s ", etichetta);
    if (in_linea) {
        scrivi(f, "{\n");
        r->scrivi_corpo(f);
        scrivi(f, "}\n");
    } else {
        scrivi(f, "%s\n", r->nome);
        if (in_file)
            r->salva();
    }
}

}  // namespace

// Nodes -------------------------------------------------------------------------------------------------

nodo_scena3d::nodo_scena3d(const char* nome_nodo, int tipo_nodo)
    : nodo_albero<nodo_scena3d>(static_cast<uint32_t>(tipo_nodo)), flag(0), flag_passate(0)
{
    radice = this;
    copia_nome(nome, nome_nodo);
}

nodo_scena3d::~nodo_scena3d() = default;

float nodo_scena3d::calcola_sfera(float* centro)
{
    float C[3] = {0, 0, 0};
    float R = 0.0f;
    for (nodo_scena3d* f = primo_figlio; f; f = f->fratello_successivo) {
        if (f->flag & NODO_INATTIVO)
            continue;
        if (f->flag & NODO_ILLIMITATO) {
            centro[0] = centro[1] = centro[2] = 0.0f;
            return -1.0f;
        }
        float c[3];
        const float r = f->calcola_sfera(c);
        // A radius of 0 stands for nothing enclosed so far, so the child's sphere is taken as it
        // is.
        if (R == 0.0f) {
            if (r < 0.0f) {
                centro[0] = centro[1] = centro[2] = 0.0f;
                return -1.0f;
            }
            std::memcpy(C, c, sizeof C);
            R = r;
            continue;
        }
        const float dx = c[0] - C[0], dy = c[1] - C[1], dz = c[2] - C[2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Radius of the smallest sphere around both. With R = 2, r = 1 and centres 5 apart it is
        // 4, and the centre moves (4 - 2) / 5 = 0.4 of the way, to 2 units along. If r reaches o,
        // the child's sphere contains the current one; if R does, nothing changes.
        const float o = (d + R + r) / 2.0f;
        if (r >= o) {
            std::memcpy(C, c, sizeof C);
            R = r;
        } else if (R < o) {
            // d cannot be 0 here: with a common centre the larger sphere contains the other, and
            // one of the two other cases applies.
            const float k = (o - R) / d;
            C[0] += dx * k;
            C[1] += dy * k;
            C[2] += dz * k;
            R = o;
        }
    }
    std::memcpy(centro, C, sizeof C);
    return R;
}

int nodo_scena3d::prepara_gruppo(scena3d* scena)
{
    // The & does not stop at a failure, so the remaining active children are still prepared.
    // flag_passate is rebuilt from zero, so flags of children that have gone inactive drop out.
    int esito = 1;
    flag_passate = 0;
    for (nodo_scena3d* f = primo_figlio; f; f = f->fratello_successivo) {
        if (f->flag & NODO_INATTIVO)
            continue;
        esito &= f->prepara(scena);
        flag_passate |= f->flag_passate;
    }
    return esito;
}

int nodo_scena3d::prepara(scena3d* scena)
{
    return prepara_gruppo(scena);
}

int nodo_scena3d::disegna_figli(scena3d* scena, unsigned passate, bool anche_inattivi)
{
    int esito = 1;
    // With bit 4 set the children are drawn from last to first, otherwise in list order.
    if (passate & 4) {
        for (nodo_scena3d* f = ultimo_figlio; f; f = f->fratello_precedente)
            if (anche_inattivi || !(f->flag & NODO_INATTIVO))
                esito &= f->disegna(scena, passate);
    } else {
        for (nodo_scena3d* f = primo_figlio; f; f = f->fratello_successivo)
            if (anche_inattivi || !(f->flag & NODO_INATTIVO))
                esito &= f->disegna(scena, passate);
    }
    return esito;
}

int nodo_scena3d::disegna(scena3d* scena, unsigned passate)
{
    return disegna_figli(scena, passate, false);
}

void nodo_scena3d::stampa_stato()
{
    std::printf("Attivo %s\n", nome);
    for (nodo_scena3d* f = primo_figlio; f; f = f->fratello_successivo)
        f->stampa_stato();
    std::printf("Disattivo %s\n", nome);
}

// Material nodes ----------------------------------------------------------------------------------------

nodo_materiale3d::nodo_materiale3d(const char* nome_nodo) : nodo_scena3d(nome_nodo, tipo_nodo_materiale), materiale(nullptr)
{
}

nodo_materiale3d::~nodo_materiale3d()
{
    rilascia(materiale);
}

void nodo_materiale3d::imposta_materiale(materiale3d* m)
{
    // Retaining first makes it harmless to set the material already held.
    if (m)
        oggetto::trattieni(m);
    rilascia(materiale);
    materiale = m;
    flag &= ~NODO_DA_PREPARARE;
}

// Pass 1 just reports that the material takes part. A mask with bits other than 8 draws normally,
// provided it shares bit 2 or 4 with the material: pass 10 with a material mask of 2 draws with
// shadows on, pass 9 with a mask of 1 returns 0. A mask of 0 or 8 takes the shadow path at the
// end.
int nodo_materiale3d::disegna(scena3d* scena, unsigned passate)
{
    if (!materiale)
        return 0;
    if (passate != 0 && !(passate & static_cast<unsigned>(materiale->maschera_passate)))
        return 0;
    if (passate == 1)
        return 1;
    if (passate & ~8u) {
        if (!(passate & static_cast<unsigned>(materiale->maschera_passate) & 6u))
            return 0;
        materiale3d::imposta_ombre(passate & 8);
        materiale->inizia_passata();
        // Must be set before the children are drawn, because the mesh nodes below choose their
        // arrays from it.
        if (scena)
            scena->flag_materiale_corrente = materiale->array_richiesti;
        // The last argument also draws children marked NODO_INATTIVO, which other nodes skip.
        disegna_figli(scena, passate, true);
        materiale->termina_passata();
        return 1;
    }
    materiale->inizia_passata_ombra();
    if (scena)
        scena->flag_materiale_corrente = materiale->array_richiesti;
    disegna_figli(scena, passate, true);
    materiale->termina_passata_ombra();
    return 1;
}

void nodo_materiale3d::stampa_stato()
{
    if (!materiale) {
        std::printf("Nessun materiale!");
        return;
    }
    std::printf("Attivo materiale %s\n", materiale->nome);
    for (nodo_scena3d* f = primo_figlio; f; f = f->fratello_successivo)
        f->stampa_stato();
    std::printf("Disattivo materiale %s\n", materiale->nome);
}

void nodo_materiale3d::leggi_parte(std::FILE* f)
{
    if (materiale3d* m = leggi_risorsa<materiale3d>(f, nome, "_mat")) {
        imposta_materiale(m);
        // imposta_materiale took its own reference, so the one from leggi_risorsa is given back.
        rilascia(m);
    }
}

void nodo_materiale3d::scrivi_parte(std::FILE* f, int flag_salvataggio)
{
    scrivi_risorsa(f, materiale, "MATERIALI:", "Kr8M", flag_salvataggio & SALVA_MATERIALI_IN_LINEA,
                   flag_salvataggio & SALVA_MATERIALI_IN_FILE);
}

// Mesh nodes --------------------------------------------------------------------------------------------

nodo_mesh_poligoni3d::nodo_mesh_poligoni3d(const char* nome_nodo) : nodo_scena3d(nome_nodo, tipo_nodo_mesh), mesh(nullptr)
{
}

nodo_mesh_poligoni3d::~nodo_mesh_poligoni3d()
{
    rilascia(mesh);
}

void nodo_mesh_poligoni3d::imposta_mesh(mesh_poligoni3d* m)
{
    if (m)
        oggetto::trattieni(m);
    rilascia(mesh);
    mesh = m;
    flag &= ~NODO_DA_PREPARARE;
}

float nodo_mesh_poligoni3d::sfera_mesh(float* centro)
{
    // Half the diagonal of the mesh's box, around its centre. A box from (0, 0, 0) to (2, 4, 4)
    // gives centre (1, 2, 2) and radius 3. Without a mesh the radius is 0, which calcola_sfera
    // takes as empty.
    if (!mesh) {
        centro[0] = centro[1] = centro[2] = 0.0f;
        return 0.0f;
    }
    float diagonale = 0.0f;
    for (int k = 0; k < 3; ++k) {
        centro[k] = (mesh->limiti[k] + mesh->limiti[k + 3]) / 2.0f;
        const float lato = mesh->limiti[k + 3] - mesh->limiti[k];
        diagonale += lato * lato;
    }
    return std::sqrt(diagonale) / 2.0f;
}

int nodo_mesh_poligoni3d::prepara(scena3d*)
{
    return 1;
}

int nodo_mesh_poligoni3d::disegna(scena3d* scena, unsigned)
{
    if (!mesh)
        return 0;
    // Without a scene there is no material record to consult, so the three optional arrays are
    // requested together.
    mesh->attiva_array(scena ? static_cast<uint32_t>(scena->flag_materiale_corrente)
                             : ARRAY_NORMALI | ARRAY_COORD_TEX | ARRAY_AUSILIARI);
    // The mean of the observer distances of the box corners: the scene root measures every point as 0.
    mesh->disegna(0.0f);
    mesh->disattiva_array();
    return 1;
}

void nodo_mesh_poligoni3d::stampa_stato()
{
    if (mesh)
        std::printf("Disegno mesh %s\n", mesh->nome);
    else
        std::printf("Nessuna mesh!");
}

void nodo_mesh_poligoni3d::leggi_parte(std::FILE* f)
{
    if (mesh_poligoni3d* m = leggi_risorsa<mesh_poligoni3d>(f, nome, "_msh")) {
        imposta_mesh(m);
        rilascia(m);
    }
}

void nodo_mesh_poligoni3d::scrivi_parte(std::FILE* f, int flag_salvataggio)
{
    scrivi_risorsa(f, mesh, "MESHPOLIGONI:", "Kr8P", flag_salvataggio & SALVA_MESH_IN_LINEA,
                   flag_salvataggio & SALVA_MESH_IN_FILE);
}

// Positioned nodes, cameras, scene root ------------------------------------------------------------------

nodo_posizione3d::nodo_posizione3d(const char* nome_nodo, int tipo_nodo)
    : nodo_scena3d(nome_nodo, tipo_nodo), centro_sfera{0, 0, 0}, raggio(-1.0f)
{
    costruisci_identita(locale);
    costruisci_identita(mondo);
}

float nodo_posizione3d::calcola_sfera(float* centro)
{
    // The centre is returned in the parent's space. The radius is passed on unchanged, which holds
    // as long as locale does not scale.
    float c[3] = {centro_sfera[0], centro_sfera[1], centro_sfera[2]};
    float r = raggio;
    // A negative radius means not computed yet, as the constructor leaves it. The result is not
    // stored here; prepara does that.
    if (r < 0.0f)
        r = nodo_scena3d::calcola_sfera(c);
    const matrice4& m = locale;
    for (int k = 0; k < 3; ++k)
        centro[k] = m[k] * c[0] + m[4 + k] * c[1] + m[8 + k] * c[2] + m[12 + k];
    return r;
}

int nodo_posizione3d::prepara(scena3d* scena)
{
    matrice4* precedente = nullptr;
    if (scena) {
        // matrice_corrente points into the node being visited. The children see this node's matrix
        // through it, and the parent's pointer is put back afterwards so that siblings do not
        // inherit it. Without a scene, mondo is left as it was.
        precedente = scena->matrice_corrente;
        moltiplica_matrici(precedente ? *precedente : scena->identita, locale, mondo);
        scena->matrice_corrente = &mondo;
    }
    // Once stored, the sphere is not computed again, so a change among the children shows up only
    // after raggio is made negative.
    if (raggio < 0.0f)
        raggio = nodo_scena3d::calcola_sfera(centro_sfera);
    const int esito = prepara_gruppo(scena);
    if (scena)
        scena->matrice_corrente = precedente;
    return esito;
}

int nodo_posizione3d::disegna(scena3d* scena, unsigned passate)
{
    // A copy of the parent's matrix is kept to reload GL after the children. With a scene it comes
    // from matrice_corrente, without one from GL itself. The loads replace the current matrix, so
    // GL must be in modelview mode.
    matrice4 precedente;
    matrice4* puntatore = nullptr;
    if (scena) {
        puntatore = scena->matrice_corrente;
        precedente = puntatore ? *puntatore : scena->identita;
    } else {
        glGetFloatv(GL_MODELVIEW_MATRIX, precedente.m);
    }
    moltiplica_matrici(precedente, locale, mondo);
    glLoadMatrixf(mondo.m);
    if (scena)
        scena->matrice_corrente = &mondo;
    const int esito = disegna_figli(scena, passate, false);
    glLoadMatrixf(precedente.m);
    if (scena)
        scena->matrice_corrente = puntatore;
    return esito;
}

nodo_telecamera3d::nodo_telecamera3d(const char* nome_nodo) : nodo_posizione3d(nome_nodo, tipo_telecamera)
{
    costruisci_identita(proiezione);
}

scena3d::scena3d(const char* nome_nodo)
    : nodo_scena3d(nome_nodo, tipo_scena), luci(8), flag_materiale_corrente(0), matrice_corrente(&identita)
{
    costruisci_identita(identita);
}

bool scena_valida(const scena3d* scena)
{
    return scena != nullptr;
}

// Factories and files -----------------------------------------------------------------------------------

void registra_fabbrica_nodo(fabbrica_nodo f)
{
    fabbriche_nodi_scena.aggiungi(f);
}

nodo_scena3d* crea_nodo(const char* nome, int tipo)
{
    // Registered factories are asked first, in the order they were added, and may take over the
    // built-in types too. A null answer passes the request on; a type nobody claims becomes a
    // plain group node.
    for (int i = 0; i < fabbriche_nodi_scena.numero; ++i)
        if (nodo_scena3d* n = fabbriche_nodi_scena.voci[i](nome, tipo))
            return n;
    switch (tipo) {
    case tipo_nodo_materiale: return new nodo_materiale3d(nome);
    case tipo_nodo_mesh: return new nodo_mesh_poligoni3d(nome);
    case tipo_scena: FALLISCI("impossibile creare nodo di root!");
    default: return new nodo_scena3d(nome, tipo);
    }
}

void imposta_directory_nodi(const char* directory, int con_directory)
{
    std::snprintf(directory_nodi, sizeof directory_nodi, "%s", directory);
    // Decides whether node names carry the directory; the path used to open the file has it either
    // way.
    nomi_con_directory = con_directory;
}

nodo_scena3d* carica_nodo(const char* nome_file)
{
    // The 6 covers the five characters of ".kr8n" and the terminator.
    if (std::strlen(directory_nodi) + std::strlen(nome_file) + 6 > static_cast<size_t>(nodo_scena3d::lunghezza_nome))
        ERRORE_FATALE(nome_file, 0);
    char nome_nodo[2 * (nodo_scena3d::lunghezza_nome + 1)];   // the length is checked above
    std::snprintf(nome_nodo, sizeof nome_nodo, "%s%s", nomi_con_directory ? directory_nodi : "", nome_file);
    char percorso[4 * (nodo_scena3d::lunghezza_nome + 1)];
    std::snprintf(percorso, sizeof percorso, "%s%s.kr8n", directory_nodi, nome_file);
    try {
        file f(percorso, file_lettura_binaria);
        char parola[lunghezza_parola];
        leggi_parola(f.flusso, parola);
        if (std::strncmp(parola, "Kr8N", 4) != 0)
            FALLISCI(parola);
        return nodo_scena3d::leggi(f.flusso, nome_nodo);
    } catch (...) {
        FALLISCI(nome_file);
    }
}

// Reads one node after its opening word and returns it with a reference for the caller. Children
// in braces recurse directly, the others go through carica_nodo, which comes back here with
// another file.
nodo_scena3d* nodo_scena3d::leggi(std::FILE* f, const char* nome_nodo)
{
    nodo_scena3d* n = nullptr;
    try {
        profondita_guardia guardia;
        char p[lunghezza_parola];
        salta_parole(f, 3);   // VERSIONE:, the version, TIPO:
        leggi_parola(f, p);
        // A type word other than these two is read as a group.
        const int tipo_letto = std::strcmp(p, "MESHPOLIGONI") == 0 ? tipo_nodo_mesh
                               : std::strcmp(p, "MATERIALE") == 0  ? tipo_nodo_materiale
                                                                   : tipo_gruppo_file;
        n = crea_nodo(nome_nodo, tipo_letto);
        salta_parole(f, 1);
        n->priorita = leggi_intero(f);
        salta_parole(f, 1);
        const int figli = leggi_intero(f);
        // The node's own part, its material or mesh, stands between the child count and the
        // children, as scrivi_corpo writes it.
        n->leggi_parte(f);
        for (int i = 0; i < figli; ++i) {
            salta_parole(f, 1);   // Kr8N
            leggi_parola(f, p);
            nodo_scena3d* figlio;
            if (std::strcmp(p, "{") == 0) {
                char nome_figlio[2 * (lunghezza_nome + 1)];
                // Children in braces have no name in the file, so one is made from the parent's:
                // child 2 of "albero" becomes "albero_n2". Nesting lengthens it, and copia_nome
                // rejects it past lunghezza_nome.
                std::snprintf(nome_figlio, sizeof nome_figlio, "%s_n%d", nome_nodo, i);
                figlio = leggi(f, nome_figlio);
                try {
                    salta_parole(f, 1);   // }
                } catch (...) {
                    rilascia(figlio);
                    throw;
                }
            } else {
                figlio = carica_nodo(p);
            }
            n->aggiungi_figlio(figlio);
            // The parent holds its own reference from here on.
            rilascia(figlio);
        }
    } catch (...) {
        // Gives up the partly built node, along with the children already attached to it.
        rilascia(n);
        FALLISCI(nome_nodo);
    }
    return n;
}

// The order of the words is part of the format, because leggi skips the keys by count without
// checking them. A key added here needs a matching skip there.
void nodo_scena3d::scrivi_corpo(std::FILE* f, int flag_salvataggio)
{
    try {
        scrivi(f, "VERSIONE: 7.0\n");
        // Nodes other than materials and meshes are written as GRUPPO, so their type is not kept
        // in the file.
        scrivi(f, "\nTIPO: %s", tipo() == tipo_nodo_materiale ? "MATERIALE\n"
                                 : tipo() == tipo_nodo_mesh   ? "MESHPOLIGONI\n"
                                                              : "GRUPPO\n");
        scrivi(f, "PRIORITA: %d\n", priorita);
        scrivi(f, "SOTTONODI: %d\n", numero_figli());
        scrivi_parte(f, flag_salvataggio);
        scrivi(f, "\n");
        for (nodo_scena3d* figlio = primo_figlio; figlio; figlio = figlio->fratello_successivo) {
            scrivi(f, "Kr8N ");
            if (flag_salvataggio & SALVA_FIGLI_IN_LINEA) {
                scrivi(f, "{\n");
                figlio->scrivi_corpo(f, flag_salvataggio);
                scrivi(f, "}\n");
            } else {
                scrivi(f, "%s\n", figlio->nome);
                // Reached when children are not inline: their names are written, and with this
                // flag each child is also saved to its own file, which repeats the choice for its
                // children.
                if (flag_salvataggio & SALVA_FIGLI_IN_FILE)
                    figlio->salva(flag_salvataggio);
            }
        }
    } catch (...) {
        FALLISCI(nome);
    }
}

void nodo_scena3d::salva(int flag_salvataggio, const char* cartella, const char* nome_file)
{
    // Null arguments fall back to the node directory and the node's own name.
    salva_file(cartella ? cartella : directory_nodi, nome_file ? nome_file : nome, ".kr8n", 6, "Kr8N",
               [&](std::FILE* f) { scrivi_corpo(f, flag_salvataggio); });
}
