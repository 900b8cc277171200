// Fixtures of the powertrain, brake, steering and electronics tests: a private models folder, a test
// wheel that does the wheel interface's chain arithmetic, and a holder that releases a component.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ComponenteDYX.h"
#include "MeccanicaRuotaDYX.h"
#include "QUV3base.h"
#include "ruota_prova.h"

namespace prova_trasmissione {

// Owns one reference and releases it at the end of the scope.
template <class T>
struct rif {
    T* p;
    explicit rif(T* q = nullptr) : p(q) {}
    ~rif() { rilascia(p); }
    rif(const rif&) = delete;
    rif& operator=(const rif&) = delete;
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
    operator T*() const { return p; }
};

// The shared test wheel at a spin, with a kinematic frame of its own (the aids read its forward speed).
inline ruota_prova* nuova_ruota(float inerzia, float spin)
{
    ruota_prova* r = new ruota_prova("PROVA", inerzia);
    r->imposta_velocita(spin);
    cinematica_dy* c = new cinematica_dy();
    r->imposta_cinematica(c);
    rilascia(c);
    return r;
}

// Moves the wheel's frame forward (the car's forward axis is the frame's -z).
inline void imposta_velocita_avanti(ruota_prova& r, float v)
{
    r.cinematica->vel_lineare_rel[2] = -v;
    r.cinematica->aggiorna();
}

// A private models folder for one test, removed with its files at the end. Leaves the damage switch off.
class ProvaComponenti : public ::testing::Test {
protected:
    std::string cartella;
    std::vector<std::string> scritti;

    void SetUp() override
    {
        char modello[] = "/tmp/quv_trasmissione_XXXXXX";
        ASSERT_NE(mkdtemp(modello), nullptr);
        cartella = std::string(modello) + "/";
        imposta_directory_modelli(cartella.c_str());
        flag_simulazione = 0;
    }
    void TearDown() override
    {
        for (const std::string& f : scritti)
            std::remove(f.c_str());
        std::remove(cartella.substr(0, cartella.size() - 1).c_str());
        flag_simulazione = 0;
    }

    // Writes <folder>/<nome><estensione> with the text.
    void scrivi(const std::string& nome, const std::string& testo, const std::string& estensione = ".dyxm")
    {
        std::string percorso = cartella + nome + estensione;
        FILE* f = std::fopen(percorso.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(testo.c_str(), f);
        std::fclose(f);
        scritti.push_back(percorso);
    }

    std::string percorso(const std::string& nome) const { return cartella + nome; }
};

// A recorder over a small word buffer: records one component's state (with the closing word the
// body writes) and reads it back into a component, as a body's record and playback do.
struct registro_componente : registratore {
    int32_t dati[64] = {};

    explicit registro_componente(int32_t kind = 0)
    {
        capacita = 64;
        buffer_scrittura = buffer_lettura = dati;
        tipo = kind;
        dettaglio = kind == tipo_registratore_rete ? dettaglio_registratore_completo : 0;
    }
    void registra(componente_dy& c)
    {
        numero = 0;
        uint32_t parola = 0;
        int32_t bit = 0;
        c.registra_stato(*this, parola, bit);
        scrivi(parola);
        dimensione = numero;
    }
    void rileggi(componente_dy& c, int tempo_chiave)
    {
        posizione = 0;
        uint32_t parola = leggi_u();
        int32_t bit = 0;
        c.leggi_stato_registrato(*this, parola, bit, tempo_chiave, tempo_chiave);
    }
};

// Runs f and returns the constant text it throws ("" when it throws nothing).
template <class F>
std::string testo_lanciato(F f)
{
    try {
        f();
    } catch (const char* t) {
        return t;
    }
    return "";
}

}  // namespace prova_trasmissione
