// A tyre on a test rig: the demo tyre files copied into a temporary models folder, a body frame moving
// at a set velocity, and flat-ground contacts built by hand, stepped in the body's order (contact,
// forces, calcola_dinamica, aggiorna).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "MeccanicaRuotaDYX.h"
#include "foundation/cartella_temporanea.h"

// Speeds in m/step and loads in per-step impulses.
constexpr float KMH_PROVA = 1.0f / 1800.0f;
constexpr float MS_PROVA = 0.002f;  // 1 m/s
constexpr float KGF_PROVA = 0.0000392f;

// Copies the demo vehicle's component files into modelli/ of the current folder and makes it the
// models directory.
inline void prepara_modelli_demo()
{
    namespace fs = std::filesystem;
    const char* sorgente = std::getenv("QUV_SOURCE_DIR");
    fs::path da = fs::path(sorgente ? sorgente : ".") / "content/data/veicoli/gt86/modelli";
    fs::create_directories("modelli");
    for (const auto& e : fs::directory_iterator(da))
        fs::copy_file(e.path(), fs::path("modelli") / e.path().filename(), fs::copy_options::overwrite_existing);
    imposta_directory_modelli("modelli/");
}

// Dry asphalt of the rubber law: kind 0x200, 25 C, friction 1, log-frequency offset 4, weights 1.
inline superficie_dy asfalto_prova(float temperatura = 25.0f)
{
    superficie_dy s{};
    s.flag = 0x200;
    s.temperatura = temperatura;
    s.attrito = 1.0f;
    s.offset_log_frequenza = 4.0f;
    s.peso_carico = 1.0f;
    s.peso_area = 1.0f;
    return s;
}

// One tyre on a body frame without parent. The body frame's velocity is set in its own axes; the
// car's forward axis is -z.
class banco_pneumatico {
public:
    cinematica_dy* corpo;
    ruota_ttm_dy* gomma;
    superficie_dy superficie;
    ambiente_dy ambiente;
    float profondita = 0.0f;   // penetration of the contact, m
    float forza_corpo[3] = {0, 0, 0};
    float coppia_corpo[3] = {0, 0, 0};
    int tempo = 0;

    explicit banco_pneumatico(const char* nome = "pneumatico_ant")
        : corpo(new cinematica_dy()), superficie(asfalto_prova())
    {
        try {
            gomma = new ruota_ttm_dy(nome, corpo, 0.0f, 0.0f, 0.0f);
        } catch (...) {
            rilascia(corpo);
            throw;
        }
        ambiente = ambiente_dy{{0.0f, 0.0f, 0.0f}, 25.0f, 1.0f};
    }
    ~banco_pneumatico()
    {
        rilascia(gomma);
        rilascia(corpo);
    }

    // The body moves at speed v (m/step) with the heading at angle alfa (rad) from its forward axis.
    void imposta_velocita(float v, float alfa = 0.0f)
    {
        corpo->vel_lineare_rel[0] = v * std::sin(alfa);
        corpo->vel_lineare_rel[1] = 0.0f;
        corpo->vel_lineare_rel[2] = -v * std::cos(alfa);
        corpo->aggiorna();
        gomma->cinematica->aggiorna();
    }

    // The depth that carries load n on the static radial stiffness.
    void imposta_carico(float n) { profondita = n / gomma->pressioni_attuali().ky; }

    // The flat-ground contact below the wheel centre, with the body's velocity filled in.
    contatto_dy contatto() const
    {
        contatto_dy c{};
        c.superficie = superficie;
        c.profondita = profondita;
        c.normale[1] = 1.0f;
        c.punto[1] = -(gomma->raggio.valore - profondita);
        gomma->cinematica->velocita_suolo_punto(c.punto, c.velocita);
        c.velocita_avvicinamento = prodotto_scalare(c.normale, c.velocita);
        return c;
    }

    // One step. With spin_fissa set, the spin is held at that value (rad/step) by the chain impulse;
    // tra runs where the brakes and the driveline act (after the contact, before the tyre's own step).
    // forza receives the contact force of the step in the wheel's axes.
    void passo(const float* spin_fissa = nullptr, float forza[3] = nullptr, const std::function<void()>& tra = {})
    {
        contatto_dy c = contatto();
        gomma->fornisci_parametri_contatto(c);
        gomma->calcola_contatto(c, gomma->forza, gomma->coppia);
        if (forza != nullptr)
            for (int i = 0; i < 3; i++)
                forza[i] = gomma->forza[i];
        gomma->calcola_forze(nullptr, ambiente, gomma->forza, gomma->coppia);
        if (tra)
            tra();
        gomma->calcola_dinamica(forza_corpo, coppia_corpo);
        if (spin_fissa != nullptr)
            gomma->impulso = static_cast<float>(gomma->momento + gomma->inerzia * *spin_fissa);
        tempo += 2;
        gomma->aggiorna(tempo);
    }

    // One step off the ground that leaves the wheel spinning at spin (rad/step).
    void avvia_rotazione(float spin)
    {
        float d = profondita;
        profondita = 0.0f;
        passo(&spin);
        profondita = d;
    }

    // The spin of pure rolling at the body's forward speed.
    float spin_rotolamento() const
    {
        return -corpo->vel_lineare_rel[2] / (gomma->raggio.valore - profondita);
    }
};
