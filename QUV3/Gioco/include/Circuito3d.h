// The drawable 3D scene of one circuit: its models in material batches, the rubber, tyre marks and smoke
// of the circuit model drawn over them, the sky dome, the terrain and rain entities, the track-side
// camera points and the circuit's sounds (wind, rain, crowd and the 16 surface sounds the vehicles play).
// Reads circuiti/<c>/oggetti/circuito.y3dc. Main (GL) thread only.
#pragma once

#include "KQ_Elenchi.h"
#include "Kr8_Mondo.h"

#include <vector>

class circuito_modello;
class composizione3d;
class shader3d;
class skydome;
class suono_buffer;
class suono_campionato;
class terreno3d;
class texture2d;

// One (model, material) pair of a batch: the model's index in the scene's list and the material's index
// among that model's materials.
struct coppia_lotto {
    int modello;
    int materiale;
};

// Pairs that share one material object, drawn in one material pass. Sized when the scene loads.
struct lotto_materiale {
    std::vector<coppia_lotto> coppie;
};

// Whether a batch whose material takes part in the passes materiale is drawn in pass p: always for p 0,
// else when they share a bit and p is the shadow pass or the shared bits hold the opaque or transparent one.
inline bool lotto_nella_passata(unsigned p, unsigned materiale)
{
    const unsigned comuni = p & materiale;
    return p == 0 || (comuni != 0 && (p == PASSATA_OMBRE || (comuni & (PASSATA_OPACA | PASSATA_TRASPARENTE))));
}

// Groups every material of every model by material object, in the order of each batch's first pair;
// returns the number of batches.
int raggruppa_materiali(std::vector<lotto_materiale>& lotti, const elenco<composizione3d>& modelli);

// A surface sound the vehicles copy into their own sample records.
struct voce_suono_superficie {
    suono_buffer* campione;   // retained
    float guadagno;
    float soglia;
    float volume_max;
    float fattore;
    float frequenza;          // Hz
    float frequenza_max;      // Hz
    float pendenza_frequenza;
};

// The track-side camera point index for a lap distance x among n points (distances in metres on a lap
// of the given length): the point behind x until a third of the way to the next one. -1 with fewer
// than 2 points.
int indice_punto_telecamera(const float* distanze, int n, float x, float lunghezza_giro);

// What the scene draws in one pass, from the options' shadow and reflection settings.
struct regole_passata_scena {
    bool niente;          // nothing at all
    bool solo_riflesso;   // the reflection pass: models taking part in it, drawn by their own slot
    bool segni;           // rubber, tyre marks and smoke
    bool pioggia;
};
regole_passata_scena regole_passata(maschera_passate p, int ombre, int riflessi, bool bagnata);

class rainbox;

// The circuit's terrain, drawn with the far half of the depth range.
class terreno_circuito : public entita3d {
public:
    terreno_circuito(circuito_modello* modello, terreno3d* terreno);   // both retained; terreno may be null
    ~terreno_circuito() override;
    void disegna(mondo3d* mondo, maschera_passate maschera, int tempo) override;

    circuito_modello* modello;
    terreno3d* terreno;
};

// Rain streaks around the listener; drawn by the scene while the track is wet.
class rainbox : public entita3d {
public:
    rainbox() : entita3d("rainbox") {}
    void disegna(mondo3d* mondo, maschera_passate maschera, int tempo) override;
};

class circuito3d : public entita3d {
public:
    static constexpr int numero_voci_superficie = 16;

    // Builds the scene of the model, whose scene slot is slot. Any failure logs "Impossibile caricare il
    // Circuito" at level 2 and throws it; nothing of the scene survives.
    circuito3d(circuito_modello* modello, circuito3d** slot);
    ~circuito3d() override;

    void disegna(mondo3d* mondo, maschera_passate maschera, int tempo) override;

    // The track-side camera point for a lap distance (metres); (0, 4, 0) with fewer than 2 points.
    void punto_telecamera(float* out, float distanza) const;
    const voce_suono_superficie& suono_superficie(int i) const { return suoni_superficie[i]; }
    static int numero_suoni_superficie() { return numero_voci_superficie; }
    // The wind follows the listener, louder with its speed; once per displayed frame.
    void aggiorna_suono_ambiente();
    void posiziona_sole(float ora, float stagione);   // radians
    void prepara_cielo(texture2d* env, float* nebbia, float* densita, float luce);
    float valore_luce() const;
    luce3d* luce_sole() const;
    luce3d* luce_cielo() const;

    circuito_modello* modello;        // retained
    circuito3d** slot;                // the model's scene slot, emptied by the destructor
    std::vector<lotto_materiale> lotti;
    int numero_lotti;
    elenco<composizione3d> modelli;   // one reference each, file order
    float raggi[100];                 // bounding radius of each model, metres
    float centri[100][3];             // bounding centre of each model, world metres
    int numero_telecamere;
    float distanze_telecamere[50];    // lap distance of each camera point, metres
    float punti_telecamere[50][3];
    float latitudine;                 // sun latitude, radians
    float rotazione;                  // sun rotation, radians
    skydome* cielo;                   // retained
    terreno_circuito* terreno;        // retained
    rainbox* pioggia;                 // retained
    float colori_fumo[16][4];         // per smoke kind; the draw writes each alpha
    texture2d* fumo[16];              // retained: "fumo" 16 times, the last one bound
    texture2d* texture_segni;         // retained: "sgumma1"
    texture2d* texture_gomma;         // retained: "sgumma2"
    shader3d* shader_fumo;            // retained: "smoke_shader"
    voce_suono_superficie suoni_superficie[numero_voci_superficie];
    suono_campionato* vento;          // positioned, 22050 Hz
    suono_campionato* suono_pioggia;
    suono_campionato* folla;          // loaded, never played

private:
    void costruisci();
    void libera();
    void disegna_modelli_riflesso(mondo3d* mondo);
    void disegna_lotti(mondo3d* mondo, maschera_passate maschera);
    void disegna_segni(mondo3d* mondo, maschera_passate maschera, int tempo);
};
