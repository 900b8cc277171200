// Compositions and the composition file.
#include "Kr8_Composizione.h"

#include "KQ_File.h"
#include "KQ_Log.h"
#include "Kr8_Mondo.h"
#include "Kr8_Cache.h"
#include "Kr8_Geometria.h"
#include "Kr8_Lettore.h"
#include "Kr8_Materiale.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Groups get room for every primitive of the file up front, unless that would take more slots than this
// in total (a hostile count): they then start small and grow.
constexpr long long posti_gruppi_massimi = 1 << 22;

template <class T>
void svuota_dall_ultimo(elenco<T>& e)
{
    while (e.numero > 0)
        e.rimuovi(e.numero - 1);
}

}  // namespace

// m is both the room for materials and the number of groups made at once, so groups run ahead of
// materials until those are added. p is the room in each group.
composizione3d::composizione3d(const char* n, int m, int g, int p)
    : nodo3d(tipo_nodo_composizione, 0), materiali(m), geometrie(g), gruppi(m), geometria_corrente(0), FLAG(0),
      raggio(0.0f), indice_massimo_collegato(-1)
{
    // Has to come before strcpy, which copies without regard to the size of nome.
    if (std::strlen(n) > static_cast<size_t>(lunghezza_nome))
        ERRORE_FATALE(n, 0);
    std::strcpy(nome, n);
    for (int i = 0; i < m; ++i) {
        gruppo_nodi3d* gruppo = new gruppo_nodi3d(tipo_nodo_gruppo, 0, p);
        gruppi.aggiungi(gruppo);
        // Gives up the reference from new; the one held by the list keeps the group alive.
        rilascia(gruppo);
    }
}

composizione3d::~composizione3d()
{
    svuota_dall_ultimo(materiali);
    svuota_dall_ultimo(geometrie);
    svuota_dall_ultimo(gruppi);
    // Also runs for compositions that were never registered, such as those loaded without the
    // cache, so the registry must accept a pointer it does not hold.
    cache_composizioni.rimuovi(this);
}

void composizione3d::imposta_directory(const char* testo)
{
    cache_composizioni.imposta_directory(testo);
}

bool composizione3d::esiste(const char* n)
{
    return cache_composizioni.esiste(n, ".kr8c");
}

// Loading -----------------------------------------------------------------------------------------

composizione3d* composizione3d::carica(const char* n, int a, int b, int c, int usa_cache)
{
    // With usa_cache 0 the file is read again even if the name is registered, and the result stays
    // out of the registry.
    if (usa_cache) {
        if (composizione3d* trovata = cache_composizioni.trova(n))
            return trovata;
    }
    try {
        file f(cache_composizioni.percorso(n, ".kr8c"), file_lettura_binaria);
        char parola[lunghezza_parola];
        leggi_parola(f.flusso, parola);
        // leggi() continues right after this word and does not check it again.
        if (!inizia_con(parola, "Kr8C"))
            FALLISCI(parola);
        return leggi(f.flusso, n, a, b, c, usa_cache);
    } catch (...) {
        // Whatever went wrong inside, the failure reported to the caller carries the composition's
        // name.
        FALLISCI(n);
    }
}

composizione3d* composizione3d::leggi(std::FILE* f, const char* n, int a, int b, int, int usa_cache)
{
    composizione3d* comp = nullptr;
    try {
        char parola[lunghezza_parola];
        leggi_parola(f, parola);
        // In the current layout the word read is "VERSIONE:"; the two skipped are the number and
        // "MATERIALI:". Without a version line the word read was already the materials label.
        // Either way the material count comes next.
        if (parola[0] == 'V')
            salta_parole(f, 2);
        int m = leggi_intero(f);
        leggi_parola(f, parola);
        int g = leggi_intero(f);
        leggi_parola(f, parola);
        int p = leggi_intero(f);
        // Each entry takes at least one word of two bytes.
        if (a < 0 || b < 0 || !conteggio_plausibile(f, m, 2) || !conteggio_plausibile(f, g, 2) ||
            !conteggio_plausibile(f, p, 2))
            FALLISCI(n);
        // Room is per group, so the total is groups times primitives: 2000 materials with 3000
        // primitives would take 6,000,000 slots, above the limit of 4,194,304, and each group
        // starts with 4.
        int posti = p;
        if (static_cast<long long>(m + a) * p > posti_gruppi_massimi)
            posti = 4;
        comp = new composizione3d(n, m + a, g + b, posti);
        leggi_parola(f, parola);
        comp->FLAG = leggi_intero(f);

        // Set as soon as one material or geometry lacks its keyword; it then decides how all
        // primitives of the file are read.
        bool vecchio = false;
        char nome_interno[2 * lunghezza_parola];
        for (int i = 0; i < m; ++i) {
            leggi_parola(f, parola);
            materiale3d* mat = nullptr;
            // Three forms are accepted: "Kr8M {" with the material in place, "Kr8M name", and a
            // bare name in the older layout. In the last two parola holds the name when carica()
            // is reached.
            if (inizia_con(parola, "Kr8M")) {
                leggi_parola(f, parola);
                if (inizia_con(parola, "{")) {
                    // A material stored in place has no name of its own here: number 2 of
                    // composition "casa" becomes "casa_mat_2".
                    std::snprintf(nome_interno, sizeof nome_interno, "%s_mat_%d", n, i);
                    mat = materiale3d::leggi(f, nome_interno);
                    comp->aggiungi_materiale(mat);
                    rilascia(mat);
                    // Consumes the closing brace, so that the next turn starts on a keyword.
                    leggi_parola(f, parola);
                    continue;
                }
            } else {
                vecchio = true;
            }
            mat = materiale3d::carica(parola);
            comp->aggiungi_materiale(mat);
            rilascia(mat);
        }
        for (int i = 0; i < g; ++i) {
            leggi_parola(f, parola);
            std::snprintf(nome_interno, sizeof nome_interno, "%s_geom_%d", n, i);
            geometria3d* geo = nullptr;
            if (inizia_con(parola, "Kr8G")) {
                leggi_parola(f, parola);
                if (inizia_con(parola, "{")) {
                    geo = geometria3d::leggi(f, nome_interno);
                    comp->aggiungi_geometria(geo);
                    rilascia(geo);
                    leggi_parola(f, parola);
                    continue;
                }
                geo = geometria3d::carica(parola);
            } else {
                // In the older layout the word just read is dropped and the geometry body follows
                // it directly.
                vecchio = true;
                geo = geometria3d::leggi(f, nome_interno);
            }
            comp->aggiungi_geometria(geo);
            rilascia(geo);
        }
        for (int i = 0; i < p; ++i) {
            primitiva3d* prim = nullptr;
            int gruppo = 0;
            if (vecchio) {
                // Older primitives carry their material index themselves; newer ones have it after
                // the closing brace, so for "} INDMAT 3" two words are skipped and 3 is read.
                prim = leggi_primitiva(f);
                gruppo = prim->indice_materiale;
            } else {
                leggi_parola(f, parola);
                if (!inizia_con(parola, "Kr8P"))
                    FALLISCI(n);
                leggi_parola(f, parola);
                if (!inizia_con(parola, "{"))
                    FALLISCI(n);
                prim = leggi_primitiva(f);
                // The composition does not hold prim yet, so the outer handler, which releases
                // just comp, would leak it.
                try {
                    leggi_parola(f, parola);
                    leggi_parola(f, parola);
                    gruppo = leggi_intero(f);
                } catch (...) {
                    rilascia(prim);
                    throw;
                }
            }
            try {
                comp->aggiungi_primitiva(prim, gruppo);
            } catch (...) {
                rilascia(prim);
                throw;
            }
            rilascia(prim);
        }

        if (usa_cache) {
            // The name may have been registered while this file was being read. The registered
            // composition wins and the new copy is dropped, so a name keeps one shared object.
            if (composizione3d* trovata = cache_composizioni.trova(n)) {
                rilascia(comp);
                return trovata;
            }
        }
        // Linking comes before the selection, because it finds the highest index that
        // imposta_geometria_corrente() checks a geometry against.
        comp->collega_primitive();
        if (comp->geometrie.numero > 0)
            comp->seleziona_geometria(0);
        // Registered last, so a composition that failed half-way is not left to be found by name.
        if (usa_cache)
            cache_composizioni.registra(n, comp);
        return comp;
    } catch (...) {
        // comp is still null when the counts were refused, and otherwise releasing it also lets go
        // of what was already added.
        rilascia(comp);
        FALLISCI(n);
    }
}

// Writing -----------------------------------------------------------------------------------------

void composizione3d::salva(const char* directory, const char* n)
{
    const char* d = directory != nullptr ? directory : cache_composizioni.directory;
    const char* m = n != nullptr ? n : nome;
    // The 6 covers ".kr8c" and the terminator: directory and name may have 121 characters
    // together, as 121 + 6 = 127 still passes.
    if (std::strlen(d) + std::strlen(m) + 6 > 127)
        ERRORE_FATALE(m, 0);
    const std::string testo = std::string(d) + m + ".kr8c";
    const char* percorso = testo.c_str();
    try {
        file f(percorso, file_scrittura);
        std::FILE* s = f.flusso;
        // The total stands in the header, ahead of the bodies, so it is counted first. The writing
        // loop below uses the same bound, which keeps the count equal to the primitives written.
        int primitive = 0;
        for (int i = 0; i < materiali.numero; ++i)
            primitive += gruppi.elemento(i)->numero;
        scrivi(s, "Kr8C\n\n");
        // leggi() finds values by counting words, so each label must stay one word without spaces
        // and the version line must keep its two.
        scrivi(s, "VERSIONE: 5.0\n\n");
        scrivi(s, "MATERIALI: %d\n", materiali.numero);
        scrivi(s, "GEOMETRIE: %d\n", geometrie.numero);
        scrivi(s, "PRIMITIVE: %d\n", primitive);
        scrivi(s, "\nFLAG: %d\n\n", FLAG);
        for (int i = 0; i < materiali.numero; ++i)
            scrivi(s, "Kr8M %s\n", materiali.elemento(i)->nome);
        scrivi(s, "\n");
        // Geometry bodies are written in place under "Kr8G {" without a name from here; on reading
        // they are named after the composition and their position.
        for (int i = 0; i < geometrie.numero; ++i) {
            scrivi(s, "Kr8G {\n");
            geometrie.elemento(i)->scrivi_corpo(s);
            scrivi(s, "}\n");
        }
        scrivi(s, "\n");
        for (int i = 0; i < materiali.numero; ++i) {
            gruppo_nodi3d* gruppo = gruppi.elemento(i);
            for (int j = 0; j < gruppo->numero; ++j) {
                scrivi(s, "Kr8P {\n");
                static_cast<primitiva3d*>(gruppo->elemento(j))->scrivi(s);
                // The group's position is its material index, which puts the primitive back into
                // the same group on reading.
                scrivi(s, "} INDMAT %d\n", i);
            }
        }
        // Output is buffered, so a full disk may show up only at the flush; without this test a
        // cut file would pass as saved.
        if (std::fflush(s) != 0)
            throw testo_scrittura_fallita;
    } catch (...) {
        FALLISCI("Impossibile salvare Comp");
    }
}

void composizione3d::salva_obj(const char* percorso)
{
    try {
        file f(percorso, file_scrittura);
        scrivi(f.flusso, "# Obj exported from Kr8\n");
        scrivi(f.flusso, "o %s\n", nome);
        // All geometries go before the first primitive, as OBJ faces refer to vertices by number.
        // A usemtl line then applies to the faces after it, so each group follows its material's
        // name.
        for (int i = 0; i < geometrie.numero; ++i)
            geometrie.elemento(i)->scrivi_obj(f.flusso);
        for (int i = 0; i < materiali.numero; ++i) {
            scrivi(f.flusso, "usemtl %s\n", materiali.elemento(i)->nome);
            gruppo_nodi3d* gruppo = gruppi.elemento(i);
            for (int j = 0; j < gruppo->numero; ++j)
                static_cast<primitiva3d*>(gruppo->elemento(j))->scrivi_obj(f.flusso);
        }
        if (std::fflush(f.flusso) != 0)
            throw testo_scrittura_fallita;
    } catch (...) {
        FALLISCI("Impossibile salvare Comp come Obj");
    }
}

// Building ----------------------------------------------------------------------------------------

void composizione3d::aggiungi_materiale(materiale3d* m)
{
    materiali.aggiungi(m);
    // Every material owns a group, so that drawing and merging never index past the groups.
    while (gruppi.numero < materiali.numero) {
        gruppo_nodi3d* gruppo = new gruppo_nodi3d(tipo_nodo_gruppo, 0, 0);
        gruppi.aggiungi(gruppo);
        rilascia(gruppo);
    }
}

void composizione3d::aggiungi_geometria(geometria3d* g)
{
    if (g == nullptr)
        ERRORE_FATALE("Tentativo di trattenere puntatore nullo!", 0);
    geometrie.aggiungi(g);
    // Adding any geometry goes back to number 0 and its radius; a caller that had selected another
    // must select it again.
    imposta_geometria_corrente(0);
}

void composizione3d::imposta_geometria_corrente(int i)
{
    geometria3d* g = geometrie.elemento(i);
    // The highest linked index must stay below the vertex count: index 99 needs 100 vertices. A
    // smaller geometry is logged and the previous choice stays. Before any linking the limit is -1
    // and every geometry passes.
    if (indice_massimo_collegato >= g->numero_vertici) {
        LOG_QUV(2, "Geometria troppo piccola per le primitive", g->numero_vertici);
        return;
    }
    geometria_corrente = i;
    raggio = g->raggio;
}

void composizione3d::seleziona_geometria(int i)
{
    // An index out of range is ignored quietly and the current geometry stays.
    if (i < 0 || i >= geometrie.numero)
        return;
    imposta_geometria_corrente(i);
}

geometria3d* composizione3d::geometria() const
{
    return geometrie.elemento(geometria_corrente);
}

void composizione3d::aggiungi_primitiva(primitiva3d* p, int i)
{
    gruppi.elemento(i)->aggiungi(p);
    // Collects the passes of all materials in use, so disegna() can skip the whole composition
    // with one test. The material must therefore be in the list before its primitives.
    flag_passate |= materiali.elemento(i)->maschera_passate;
}

int composizione3d::trova_materiale(materiale3d* m) const
{
    for (int i = 0; i < materiali.numero; ++i)
        if (std::strcmp(materiali.voci[i]->nome, m->nome) == 0)
            return i;
    return -1;
}

void composizione3d::aggiungi_primitiva_materiale(primitiva3d* p, materiale3d* m)
{
    int i = trova_materiale(m);
    // Without a material of that name the primitive is not added, and the caller still holds its
    // own reference.
    if (i >= 0)
        aggiungi_primitiva(p, i);
}

// Points all primitives at the current geometry and records their highest index, -1 when there are
// none. Adding a primitive does not do this, so call it after a batch of additions or any change
// of indices.
void composizione3d::collega_primitive()
{
    geometria3d* g = geometrie.elemento(geometria_corrente);
    int massimo = -1;
    for (int j = 0; j < gruppi.numero; ++j) {
        gruppo_nodi3d* gruppo = gruppi.voci[j];
        for (int k = 0; k < gruppo->numero; ++k) {
            auto* p = static_cast<primitiva3d*>(gruppo->elemento(k));
            p->collega_geometria(g);
            int m = p->indice_massimo();
            if (m > massimo)
                massimo = m;
        }
    }
    indice_massimo_collegato = massimo;
}

// Drawing -----------------------------------------------------------------------------------------

void composizione3d::disegna_ombra(materiale3d* m, gruppo_nodi3d* gruppo, mondo3d* mondo, geometria3d* g,
                                   float distanza)
{
    m->inizia_passata_ombra();
    g->imposta_array(static_cast<unsigned>(m->array_richiesti));
    for (int k = 0; k < gruppo->numero; ++k)
        static_cast<primitiva3d*>(gruppo->elementi[k])->disegna(mondo, g, distanza);
    m->termina_passata_ombra();
}

void composizione3d::disegna(mondo3d* mondo, unsigned maschera, float distanza)
{
    // Mask 0 asks for a shadow drawing of every material, whatever its passes, so it must get past
    // this test.
    if (maschera != 0 && (maschera & static_cast<unsigned>(flag_passate)) == 0)
        return;
    geometria3d* g = geometrie.elemento(geometria_corrente);
    // The reflection pass does without the vertex arrays, so the matching disattiva_array() calls
    // carry the same condition, including the one on the early exit.
    if (maschera != PASSATA_RIFLESSO)
        g->attiva_array();
    if (materiali.numero == 0) {
        if (maschera != PASSATA_RIFLESSO)
            g->disattiva_array();
        return;
    }
    for (int i = 0; i < materiali.numero; ++i) {
        materiale3d* m = materiali.voci[i];
        gruppo_nodi3d* gruppo = gruppi.elemento(i);
        if (maschera == 0) {
            disegna_ombra(m, gruppo, mondo, g, distanza);
            continue;
        }
        unsigned comuni = maschera & static_cast<unsigned>(m->maschera_passate);
        if (comuni == 0)
            continue;
        if (maschera == PASSATA_RIFLESSO) {
            for (int k = 0; k < gruppo->numero; ++k)
                static_cast<primitiva3d*>(gruppo->elementi[k])->disegna_riflesso(mondo, g, distanza);
        } else if (maschera == PASSATA_OMBRE) {
            disegna_ombra(m, gruppo, mondo, g, distanza);
        } else if (comuni & (PASSATA_OPACA | PASSATA_TRASPARENTE)) {
            // The shadow bit means something else beside a colour pass: alone it selects the
            // shadow drawing above, while opaque plus shadows arrives here and draws normally with
            // shadows switched on.
            materiale3d::imposta_ombre((maschera & PASSATA_OMBRE) != 0);
            m->inizia_passata();
            g->imposta_array(static_cast<unsigned>(m->array_richiesti));
            for (int k = 0; k < gruppo->numero; ++k)
                static_cast<primitiva3d*>(gruppo->elementi[k])->disegna(mondo, g, distanza);
            m->termina_passata();
        }
    }
    if (maschera != PASSATA_RIFLESSO)
        g->disattiva_array();
}

// Merging -----------------------------------------------------------------------------------------

void composizione3d::fondi(composizione3d* altra)
{
    // Merging with itself would append to the very lists being walked.
    if (altra == this)
        return;
    try {
        for (int i = 0; i < altra->materiali.numero; ++i) {
            materiale3d* m = altra->materiali.elemento(i);
            // Materials missing here are added before any primitive, so the lookup by name further
            // down finds one for each group that has a material.
            if (trova_materiale(m) < 0)
                aggiungi_materiale(m);
        }
        // The shift is this geometry 0's count before the merge, also when both share one geometry.
        int spostamento = geometrie.elemento(0)->numero_vertici;
        altra->geometrie.elemento(0);   // both need a geometry
        // Geometries are joined in pairs by position; surplus ones on either side are left as they
        // are.
        for (int i = 0; i < geometrie.numero && i < altra->geometrie.numero; ++i)
            geometrie.elemento(i)->accoda_geometria(altra->geometrie.elemento(i));
        for (int j = 0; j < altra->gruppi.numero; ++j) {
            gruppo_nodi3d* gruppo = altra->gruppi.elemento(j);
            for (int k = 0; k < gruppo->numero; ++k) {
                // Works on a clone, so the other composition keeps its own indices.
                primitiva3d* copia = static_cast<primitiva3d*>(gruppo->elemento(k))->clona();
                for (int c = 0; c < copia->numero; ++c) {
                    // The appended vertices follow the existing ones: with 100 vertices here,
                    // index 5 of the other composition becomes 105. Texture and normal indices
                    // move by the same vertex count.
                    copia->indici_vertici[c] += spostamento;
                    copia->indici_texture[c] += spostamento;
                    copia->indici_normali[c] += spostamento;
                }
                try {
                    aggiungi_primitiva_materiale(copia, altra->materiali.elemento(j));
                } catch (...) {
                    rilascia(copia);
                    throw;
                }
                rilascia(copia);
            }
        }
        collega_primitive();
    } catch (...) {
        // A failure does not undo the merge: materials, vertices and primitives added up to that
        // point stay.
        FALLISCI("Impossibile fondere Comp");
    }
}

void composizione3d::fondi_primitive()
{
    for (int g = 0; g < gruppi.numero; ++g) {
        gruppo_nodi3d* gruppo = gruppi.voci[g];
        // Runs from the end, so removing entry j does not shift the entries still to be tried.
        // With four primitives, number 3 is offered to 0, 1 and 2 in turn, then number 2 to 0 and
        // 1.
        for (int j = gruppo->numero - 1; j >= 1; --j) {
            auto* pj = static_cast<primitiva3d*>(gruppo->elemento(j));
            for (int i = 0; i < j; ++i) {
                if (static_cast<primitiva3d*>(gruppo->elemento(i))->fondi(pj)) {
                    gruppo->rimuovi(pj);
                    // pj has been absorbed and taken out of the group, so it must not be offered
                    // again or touched after this.
                    break;
                }
            }
        }
    }
    collega_primitive();
}

void composizione3d::deindicizza()
{
    if (geometrie.elemento(geometria_corrente)->FLAG == 1)
        return;
    // Equal (vertex, texture, normal) triples share one position, numbered in the order first seen.
    std::vector<std::array<int, 3>> terne;
    std::map<std::array<int, 3>, int> posizioni;
    for (int g = 0; g < gruppi.numero; ++g) {
        gruppo_nodi3d* gruppo = gruppi.voci[g];
        for (int k = 0; k < gruppo->numero; ++k) {
            auto* p = static_cast<primitiva3d*>(gruppo->elemento(k));
            for (int c = 0; c < p->numero; ++c) {
                const std::array<int, 3> x{p->indici_vertici[c], p->indici_texture[c], p->indici_normali[c]};
                // emplace() leaves an existing entry alone and returns it. Triple (4,7,2) seen
                // first gets 0, (4,8,2) gets 1, and a second (4,7,2) gets 0 again without growing
                // terne.
                const auto voce = posizioni.emplace(x, static_cast<int>(terne.size()));
                if (voce.second)
                    terne.push_back(x);
                p->indici_vertici[c] = p->indici_texture[c] = p->indici_normali[c] = voce.first->second;
            }
        }
    }
    int numero = static_cast<int>(terne.size());
    // All geometries are rebuilt from the same triples, not just the current one, because the
    // primitives' new indices must fit whichever is selected later.
    for (int j = 0; j < geometrie.numero; ++j) {
        geometria3d* vecchia = geometrie.elemento(j);
        geometria3d* nuova = new geometria3d(vecchia->nome, numero > 0 ? numero : 1, vecchia->insiemi);
        for (int k = 0; k < numero; ++k) {
            nuova->aggiungi_vertice();
            // The triple is ordered vertex, texture, normal, but the sets are position, normal,
            // texture, hence x[2] before x[1] below.
            const std::array<int, 3>& x = terne[static_cast<size_t>(k)];
            nuova->copia_insieme(vecchia, x[0], k, 0);   // position
            nuova->copia_insieme(vecchia, x[2], k, 1);   // normal
            nuova->copia_insieme(vecchia, x[1], k, 2);   // texture
        }
        nuova->calcola_raggio();
        geometrie.imposta(j, nuova);
        rilascia(nuova);
    }
    // The stored radius came from a geometry now replaced, and the primitives are still linked to
    // it, so both are brought up to date here.
    raggio = geometrie.elemento(geometria_corrente)->raggio;
    collega_primitive();
}
