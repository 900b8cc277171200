// Out-of-line pieces of the object root: release, the destructor check and its fatal report.
#include "KQ_Oggetti.h"

#include <cstdio>
#include <cstdlib>

oggetto::~oggetto()
{
    if (riferimenti != 1)
        errore_distruzione_oggetto();
}

void rilascia(oggetto* o)
{
    if (o == nullptr)
        return;
    if (o->riferimenti <= 0)
        ERRORE_FATALE("Tentativo di rilasciare oggetto distrutto", o->riferimenti);
    if (o->riferimenti == 1)
        delete o;  // the count stays 1 while the object is destroyed
    else
        --o->riferimenti;
}

void errore_distruzione_oggetto()
{
    try {
        LOG_QUV(3, "Tentativo illegale di distruzione oggetto", 0);
    } catch (...) {
    }
    std::fputs("Tentativo illegale di distruzione oggetto\n", stderr);
    std::abort();
}
