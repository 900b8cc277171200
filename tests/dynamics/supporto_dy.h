// Shared helpers of the dynamics tests.
#pragma once
#include <cstdint>
#include <vector>

#include "KQ_Registratore.h"

// A recorder over its own buffer: what is written can be read back.
class registratore_prova : public registratore {
public:
    explicit registratore_prova(int capacita_parole = 4096, int32_t tipo_registratore = 0) : parole_(capacita_parole)
    {
        buffer_scrittura = parole_.data();
        buffer_lettura = parole_.data();
        capacita = capacita_parole;
        tipo = tipo_registratore;
        // The network device records in full detail; so does a test recorder of its kind.
        dettaglio = tipo_registratore == tipo_registratore_rete ? dettaglio_registratore_completo : 0;
    }
    // Makes everything written so far readable from the start.
    void riavvolgi()
    {
        dimensione = numero;
        posizione = 0;
    }
    uint32_t parola(int i) const { return static_cast<uint32_t>(parole_[i]); }

private:
    std::vector<int32_t> parole_;
};
