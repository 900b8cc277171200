// The demo car on a flat plane: a copy of veicoli/gt86 in a temporary folder, an infinite asphalt plane
// (a terrain without triangles is the plane y = 0 with its default surface), and a stepper that runs one
// world tick through the dynamics' own tick (terrain contact, forces, integration) and checks every state
// is finite.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "PassoDYX.h"
#include "TerrenoDYX.h"
#include "VeicoloDYX.h"
#include "foundation/cartella_temporanea.h"
#include "pneumatico_prova.h"

// The demo vehicle's files under veicoli/gt86/modelli/ of the current folder.
inline void prepara_veicolo_demo()
{
    namespace fs = std::filesystem;
    const char* sorgente = std::getenv("QUV_SOURCE_DIR");
    fs::path da = fs::path(sorgente ? sorgente : ".") / "content/data/veicoli/gt86/modelli";
    fs::create_directories("veicoli/gt86/modelli");
    for (const auto& e : fs::directory_iterator(da))
        fs::copy_file(e.path(), fs::path("veicoli/gt86/modelli") / e.path().filename(),
                      fs::copy_options::overwrite_existing);
}

// Dry asphalt everywhere, at y = 0.
class piano_prova : public terreno_dy {
public:
    superficie_dy asfalto;
    piano_prova() : terreno_dy("PIAN"), asfalto(asfalto_prova()) { superficie_default = &asfalto; }
};

inline bool finito(const veicolo_dy& v)
{
    for (int i = 0; i < 3; i++)
        if (!std::isfinite(v.posizione[i]) || !std::isfinite(v.quantita_moto[i]) ||
            !std::isfinite(v.momento_angolare[i]))
            return false;
    for (float q : v.quaternione)
        if (!std::isfinite(q))
            return false;
    for (int i = 0; i < v.componenti.numero; i++) {
        const componente_dy* c = v.componenti.voci[i];
        for (int k = 0; k < 3; k++)
            if (!std::isfinite(c->forza[k]) || !std::isfinite(c->coppia[k]))
                return false;
        if (const auto* r = dynamic_cast<const componente_rotante_dy*>(c))
            if (!std::isfinite(r->velocita_rotazione))
                return false;
    }
    return true;
}

class guida_prova {
public:
    veicolo_dy* veicolo;
    piano_prova piano;
    terreno_dy* terreno = &piano;  // what the car drives on; another terrain may take the plane's place
    ambiente_dy aria = {{0, 0, 0}, 20.0f, 1.0f};
    elenco<corpo_rigido_dy> corpi;  // the world's awake bodies: this car alone
    int tempo = 0;
    bool sempre_finito = true;

    explicit guida_prova(veicolo_dy* v) : veicolo(v) { corpi.aggiungi(v); }

    // Reset, place at rest on the plane, fit fresh tyres.
    void parti(float x = 0.0f, float z = 0.0f)
    {
        veicolo->azzera();
        veicolo->imposta_posa(x, 0.0f, z, 0.0f, 0.0f, 1.0f, 0.0f);
        veicolo->flag &= ~(CORPO_FERMO | CORPO_GIOCO | CORPO_SOLO_RUOTE);
        veicolo->cambia_gomme(-1);
    }
    void comando(int canale, float valore)
    {
        veicolo->comandi.canale[canale].valore = valore;
        veicolo->comandi.canale[canale].flag = FLAG_COMANDO_SCRITTO;
    }
    void marcia(int m)
    {
        veicolo->comandi.canale[CANALE_MARCIA].intero = m;
        veicolo->comandi.canale[CANALE_MARCIA].flag = FLAG_COMANDO_SCRITTO;
    }
    void passo()
    {
        passo_corpi_dy(corpi, nullptr, terreno, aria, tempo);
        tempo += 2;
        if (sempre_finito && !finito(*veicolo)) {
            sempre_finito = false;
            ADD_FAILURE() << "state not finite at " << tempo << " ms";
        }
    }
    void passi(int ms)
    {
        for (int t = 0; t < ms && sempre_finito; t += 2)
            passo();
    }

    // Forward speed (along the body's -z axis), m/step and km/h.
    float avanti() const { return -veicolo->cinematica->vel_lineare_rel[2]; }
    float kmh() const { return avanti() * 1800.0f; }
    float velocita_mondo() const
    {
        const float* v = veicolo->cinematica->vel_lineare_mondo;
        return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    }
    float imbardata() const { return veicolo->cinematica->vel_angolare_mondo[1]; }
    float carico_ruote() const
    {
        float s = 0;
        for (int i = 0; i < veicolo->ruote.numero; i++)
            s += veicolo->ruote.voci[i]->carico_normale;
        return s;
    }
    float peso() const { return veicolo->massa * GRAVITA_DY; }
    // Sets the body moving straight ahead at v (m/step), wheels rolling with it.
    void lancia(float v)
    {
        veicolo->quantita_moto[0] = veicolo->quantita_moto[1] = 0.0;
        veicolo->quantita_moto[2] = -(double)v * veicolo->massa;
        for (int i = 0; i < veicolo->ruote.numero; i++) {
            ruota_dy* r = veicolo->ruote.voci[i];
            r->velocita_rotazione = v / r->raggio.valore;
            if (auto* t = dynamic_cast<ruota_ttm_dy*>(r))
                t->momento = -(double)t->inerzia * r->velocita_rotazione;
        }
        // The differentials follow their outputs, as their update would make them: the gearbox's
        // over-rev guard reads them. Listed in file order, an axle's before one that drives it.
        for (int i = 0; i < veicolo->differenziali.numero; i++) {
            differenziale_dy* d = veicolo->differenziali.voci[i];
            d->velocita_rotazione = d->uscita1->velocita_rotazione * d->k1 + d->uscita2->velocita_rotazione * d->k2;
        }
    }
};
