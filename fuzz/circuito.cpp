// The circuit model file (circuiti/<c>/modelli/circuito.quvm). The first byte picks how the rest is used:
// as the whole file, or as the body after a section-format or a mesh-format header. A circuit that loads
// answers track-position queries, takes marks, smoke and rubber, is reset and is destroyed.
#include <string>

#include "CircuitoModello.h"
#include "aiuto_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::lettore_input in(dati, dimensione);
    const uint8_t modo = in.byte() % 3;
    std::string testo;
    if (modo == 1)
        testo = "QUVM TIPO CIRCUITO a b VERSIONE 1.20\nGEOMETRIA 1\n";
    else if (modo == 2)
        testo = "QUVM TIPO CIRCUITO a b VERSIONE 1.20\nGEOMETRIA 11\n";
    testo.append(reinterpret_cast<const char*>(in.dati()), in.resto());
    fuzz::scrivi_file("circuiti/fz/modelli/circuito.quvm", testo);
    fuzz::rimuovi("circuiti/fz/config");
    circuito_modello* c = nullptr;
    try {
        c = new circuito_modello("fz");
        c->checksum(0);
        triangolo_terreno_dy* suggerimento = nullptr;
        codice_posizione codice = 0;
        for (int i = 0; i < c->num_segmenti && i < 64; ++i) {
            const float* p = c->segmenti[i].centro;
            codice = c->localizza(p, codice, &suggerimento);
            c->frazione_segmento(p, codice);
            c->coordinata_laterale(p, codice);
            c->aggiungi_segno(i, 2 * i, p[0], p[1], p[2], 0.3f, 0.2f);
            c->aggiungi_fumo(i, 50 * i, p[0], p[1], p[2], 0.5f, 0.01f);
        }
        float q[3];
        c->numero_box();
        c->posizione_griglia(0, q);
        c->posizione_box(0, q);
        c->azzera();
    } catch (...) {
    }
    rilascia(c);
    return 0;
}
