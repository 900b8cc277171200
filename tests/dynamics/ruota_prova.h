// A test wheel: the chain arithmetic of the wheel interface without a tyre.
//
// It keeps the spin momentum M = -inertia x spin, the pending impulse P of the chain and brakes, and
// takes the axle impulse A from coppia[0] (write it there to stand for the road). One step is:
// chain and brakes act (risolvi_accoppiamento, applica_coppia, aggiungi_velocita, velocita_relativa),
// then calcola_dinamica (P -= A, coppia[0] = P as it was), then aggiorna (M -= P, spin = -M / inertia,
// P and the secondary value cleared). Spin is positive rolling forwards.
//
// The outputs other components read are plain fields the test sets: slittamento_longitudinale (the
// longitudinal slip speed of the last contact, m/step) and momento_asse_sterzo.
#pragma once

#include "MeccanicaRuotaDYX.h"

class ruota_prova : public ruota_dy {
public:
    double momento = 0.0;     // M
    float impulso = 0.0f;     // P
    float secondaria = 0.0f;
    float temperature[9] = {};
    float degrado_prova = 0.0f;
    float usura_prova = 0.0f;
    float pressione_prova = 0.0f;
    int gomme_montate = 0;    // calls of monta_gomme_nuove

    explicit ruota_prova(const char* nome = "PROVA", float inerzia_ruota = 1.0f) : ruota_dy(nome)
    {
        inerzia = inerzia_ruota;
        inerzia_file.valore = inerzia_ruota;
    }

    // Sets the spin and the momentum that goes with it.
    void imposta_velocita(float spin)
    {
        velocita_rotazione = spin;
        momento = -static_cast<double>(inerzia) * spin;
    }

    // One whole step with the road impulse a: calcola_dinamica, then aggiorna.
    void passo(float impulso_strada = 0.0f)
    {
        coppia[0] += impulso_strada;
        float f[3] = {0, 0, 0}, t[3] = {0, 0, 0};
        calcola_dinamica(f, t);
        aggiorna(0);
    }

    float risolvi_accoppiamento(float inerzia_sopra) override
    {
        float c = (impulso - coppia[0]) / (inerzia + inerzia_sopra);
        impulso -= inerzia_sopra * c;
        return c;
    }
    void applica_coppia(float delta_velocita) override { impulso += delta_velocita * inerzia; }
    void aggiungi_velocita(bool anche_secondaria, float valore) override
    {
        impulso += valore;
        if (anche_secondaria)
            secondaria += valore;
    }
    float velocita_relativa() override { return static_cast<float>(coppia[0] + momento - impulso); }

    void calcola_dinamica(float forza_out[3], float coppia_out[3]) override
    {
        float p = impulso;
        impulso = p - coppia[0];
        coppia[0] = p;
    }
    void aggiorna(int tempo) override
    {
        momento -= impulso;
        velocita_rotazione = static_cast<float>(-momento / inerzia);
        impulso = 0.0f;
        secondaria = 0.0f;
        componente_dy::aggiorna(tempo);
    }

    float temperatura(int zona) override { return zona >= 0 && zona < 9 ? temperature[zona] : 0.0f; }
    float degrado() override { return degrado_prova; }
    float usura() override { return usura_prova; }
    float pressione() override { return pressione_prova; }
    float velocita_secondaria() override { return secondaria; }
    void monta_gomme_nuove() override
    {
        ++gomme_montate;
        degrado_prova = 0.0f;
        usura_prova = 0.0f;
    }
    float uniforma_temperature() override
    {
        float m = (temperature[3] + temperature[4] + temperature[5]) / 3.0f;
        temperature[3] = temperature[4] = temperature[5] = m;
        return m;
    }
    void azzera_degrado() override { degrado_prova = 0.0f; }
    void imposta_usura(float frazione) override { usura_prova = frazione; }
};
