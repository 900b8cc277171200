// The world's 3D view: the render world in which the circuit scene with its sky and terrain, one 3D
// object per body of the world and the pit board are drawn and sounded for the camera on the followed
// body. Built by mondoQUV_modello::ottieni_mondoQUV3d; the in-race and replay screens hold it.
// Main (GL) thread only.
#pragma once

#include "KQ_Elenchi.h"
#include "Kr8_Mondo.h"
#include "Oggetto3d.h"

#include <cstdint>

class circuito3d;
class composizione3d;
class framebuffer2d;
class mondoQUV_modello;
class postprocessor2d;
class texture2d;

// The board shown to the local driver in the pit lane and the box area.
class lecca_lecca : public entita3d {
public:
    explicit lecca_lecca(mondoQUV_modello* mondo);  // retained; loads "leccalecca" from oggetti/
    ~lecca_lecca() override;
    void disegna(mondo3d* mondo, maschera_passate maschera, int tempo) override;

    mondoQUV_modello* modello_mondo;  // retained
    composizione3d* composizione;     // retained
};

class mondoQUV3d : public mondo3d {
public:
    // Retains the world; the slot is the world's view field, emptied by the destructor. A view without a
    // world (tests drawing one object) holds only the render world.
    mondoQUV3d(mondoQUV_modello* mondo = nullptr, mondoQUV3d** slot = nullptr);
    ~mondoQUV3d() override;

    // Fills the view (scene, objects, pit board, lights, maps); throws what fails.
    void costruisci();
    // Once per frame before drawing: the camera keys of the input device.
    void gestisci_tasti_telecamera();
    // The keys' effect given the key code of this frame.
    void applica_tasto(int32_t tasto);
    void disegna(int32_t tempo);
    using mondo3d::disegna;  // the scene for the camera already on the stacks
    void aggiorna_suoni(int32_t tempo);

    mondoQUV_modello* modello_mondo;  // retained
    mondoQUV3d** slot;
    circuito3d* scena;                // retained
    elenco<oggetto3d> oggetti;        // one per body, in the world's body order
    lecca_lecca* tabellone;           // retained
    texture2d* mappa_ambiente;        // "environment", retained
    texture2d* mappa_ombre;           // "shadowmap", retained
    float colore_nebbia[4];
    float densita_nebbia;
    int32_t tempo_disegno;            // world time of the previous draw
    int32_t ultimo_tasto;             // key seen in the previous frame
    int32_t modo_telecamera;          // camera number asked of the followed object; 1 at first

private:
    void imposta_viewport(int x, int y, int w, int h);
    void segui(int32_t indice);
};

// The shadow-map frame buffer and the post-processing pipeline shared by every view.
extern framebuffer2d* fbo_ombre;
extern postprocessor2d* postprocessore_corrente;

// Switches the shadow frame buffer for a screen of that size: 1 on, 0 off or unavailable.
int imposta_fbo_ombre(bool acceso, int larghezza, int altezza);
// Selects effect indice (1..n) of postprocessing/, 0 none; returns the number of effects + 1.
int imposta_postprocessing(int indice, int larghezza, int altezza);
// The current pipeline's name, or "(UNAVAILABLE)"; testo holds at least 64 characters.
void nome_postprocessing(char* testo);
// The sun's hour and season angles for a world time (ms), hour and day of the year.
void angoli_sole(int32_t tempo, float ora, float giorno, float& orario, float& stagione);
