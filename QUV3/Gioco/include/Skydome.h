// The sky of a circuit: a dome drawn behind everything with the cloud shader, the sun and sky lights,
// the keyframed sky colours, fog and environment map that follow the sun's height, and the circuit's
// terrain height field, read from the end of the scene file. Main (GL) thread only.
#pragma once

#include "Kr8_Mondo.h"
#include "LetturaScena.h"
#include "MiscelaCielo.h"

#include <cstdint>
#include <cstdio>

class circuito_modello;
class geometria3d;
class materiale3d;
class shader3d;
class terreno3d;
class texture2d;

class skydome : public entita3d {
public:
    static constexpr int numero_indici = 1984;   // 496 quads over 16 spokes of 32 points

    // sfondo: the background texture's name, "NULL" for none. Reads the terrain section from f, where
    // the scene's part ended. Any failure logs "Impossibile caricare il Circuito" at level 2 and throws
    // it, with nothing of the dome left.
    skydome(const char* sfondo, circuito_modello* modello, std::FILE* f);
    ~skydome() override;

    void disegna(mondo3d* mondo, maschera_passate maschera, int tempo) override;

    // The sky update: blends when the sun or the light value moved enough (into env when it takes
    // 256 x 256 x 3), then sets the lights and gives the fog from the blended keyframe.
    void prepara(texture2d* env, float* nebbia, float* densita, float luce);
    // Places the sun for the latitude, rotation, hour angle and season angle (radians).
    void posiziona_sole(float latitudine, float rotazione, float ora, float stagione);

    const fotogramma_cielo& miscelato() const { return fotogrammi[numero_fotogrammi]; }
    float valore_luce() const { return miscelato().valori[6]; }

    circuito_modello* modello;       // retained
    texture2d* sfondo;               // retained; "sfondolato"
    materiale3d* materiale_terreno;  // retained, null without a terrain
    terreno3d* terreno;              // retained, null without a terrain; drawn by the scene's terrain entity
    texture2d* nuvole;               // retained; "cloud_noise"
    shader3d* shader;                // retained; "day_skydome_shader"
    geometria3d* geometria;          // retained; "SkyDome", 512 vertices

    stato_miscela_cielo stato;       // what the last blend was made for
    float copertura;                 // cloud cover 0 .. 1
    int32_t ultimo_disegno;          // world time of the last draw, ms; 1000000 at first
    int32_t fase_nuvole;             // random cloud phase offset, ms

    int numero_fotogrammi;           // 1 .. 3
    fotogramma_cielo* fotogrammi;    // owned: the keyframes, then the blended one

    luce3d* sole;                    // owned; "Sole" on GL light 0, directional
    luce3d* cielo;                   // owned; "Cielo" on GL light 1, from (0, -1, 0, 0)

    // Dome material handed to the shader, and the texture environment colour (1 - cover, 0, 0, phase).
    float ambiente[4], diffusa[4], speculare[4], emissione[4];
    float lucentezza;
    float colore_ambiente_texture[4];
    float matrice_camera[16];        // the camera's rotation while drawing
    uint32_t indici[numero_indici];

private:
    void costruisci_terreno(const descrizione_terreno& t);
    void carica_fotogrammi();
    void costruisci_cupola();
    void libera();
};
