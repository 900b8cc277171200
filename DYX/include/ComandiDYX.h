// The vehicle's driver-command block and its AI-driving record.
#pragma once

#include <cstdint>

// One command channel: a value (a float; an integer for the gear channel) and its flags.
struct canale_comando_dy {
    union {
        float valore;
        int32_t intero;
    };
    uint32_t flag;  // FLAG_COMANDO_SCRITTO when a driver wrote it; bit 0 for a relative command
};

constexpr uint32_t FLAG_COMANDO_SCRITTO = 0x8000;
constexpr uint32_t FLAG_COMANDO_RELATIVO = 0x1;

// Channels read by the dynamics; no other channel is read.
enum canale_dy {
    CANALE_ACCELERATORE = 1,  // throttle 0..1
    CANALE_FRENO = 2,         // brake pedal 0..1
    CANALE_FRIZIONE = 3,      // clutch pedal 0..1
    CANALE_FRENO_MANO = 6,    // handbrake 0..1
    CANALE_MARCIA = 10,       // gear (integer): a step of +1/-1 with the relative bit, else the gear
    CANALE_RIPARTIZIONE = 20, // brake-balance command, same convention
    CANALE_SPINTA_AERO = 70,  // aerodynamic boost 0..1
};

constexpr int NUM_CANALI_DY = 128;

struct comandi_veicolo_dy {
    canale_comando_dy canale[NUM_CANALI_DY];

    // Clears value and flags of every channel.
    void azzera();
};

// The all-zero block every dynamic component reads until a vehicle links its own.
comandi_veicolo_dy* comandi_zero_dy();

// AI-driving record: 14 words filled by the tyres, turned into assists by the vehicle and read by
// the game's computer driver.
enum parola_guida_ia_dy {
    IA_Z_MINIMA = 0,            // smallest wheel z (rear axle)
    IA_Z_MASSIMA = 1,           // largest wheel z (front axle)
    IA_CURVATURA_POSTERIORE = 2,
    IA_CURVATURA_ANTERIORE = 3,
    IA_ADERENZA_LATERALE = 4,   // lateral grip factor, set by the computer driver
    IA_LIMITE_LATERALE = 5,
    IA_LIMITE_UTILE = 6,
    IA_FORZA_LATERALE = 7,
    IA_ECCESSO_LATERALE = 8,
    IA_RAPPORTO_FRENATA = 9,    // smallest braking ratio of the tyres
    IA_RISULTATO_ECCESSO = 10,
    IA_RISULTATO_FRENATA = 11,  // word 9 of the step, read by the engine and the driver
    IA_NON_USATA = 12,
    IA_ADERENZA_LONGITUDINALE = 13,
};

struct dati_guida_ia_dy {
    float parola[14];

    dati_guida_ia_dy() { inizializza(); }
    // The initial values of every word.
    void inizializza();
    // The vehicle's reset: initial values except the two axle positions (words 0 and 1).
    void azzera();
};
