// The event descriptor's network form, as a client receives it from the host: the input's words.
#include "aiuto_fuzz.h"

#include "DescrittoreEvento.h"
#include "KQ_Registratore.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    std::vector<int32_t> parole(dimensione / 4);
    if (!parole.empty())
        std::memcpy(parole.data(), dati, parole.size() * 4);
    registratore r;
    r.buffer_lettura = parole.data();
    r.dimensione = static_cast<int32_t>(parole.size());
    descrittore_evento d{};
    d.leggi_rete(r);
    return 0;
}
