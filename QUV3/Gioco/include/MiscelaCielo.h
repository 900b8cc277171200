// The sky's keyframes and their blend with the height of the sun: colours, values and the 256 x 256
// environment map of the blended keyframe, and the sun light, sky light and fog drawn from it.
// Pure functions: no GL.
#pragma once

#include <cstdint>

constexpr int lato_mappa_cielo = 256;
constexpr int byte_mappa_cielo = lato_mappa_cielo * lato_mappa_cielo * 3;   // 196608

// One keyframe of the sky; the sky dome keeps the file's keyframes and, after them, the blended one.
struct fotogramma_cielo {
    float altezza_sole;      // sun direction y where this keyframe holds; keyframes in decreasing order
    float base_nuvole;       // base of the random cloud cover (the blended keyframe's is used)
    float terzo_valore;      // read, unused
    unsigned char mappa[byte_mappa_cielo];   // environment map, rows top-down, red first
    float livello_mappa;     // divisor of the squared map bytes; 0 is taken as 1
    // t0 sun diffuse and specular; t1 sky ambient and base of the sun ambient; t2 with t1 the sky
    // diffuse; t3 sky specular; t4 dome emission; t5 dome specular; t6 fog; t7 dome ambient; t8 dome
    // diffuse. The fourth float is never set by the file.
    float colori[9][4];
    // q0 dome emission alpha; q1 dome ambient alpha (x 0.25); q2 dome diffuse alpha; q3 dome specular
    // alpha; q4 dome shininess; q5 fog density; q6 light value; q7 unused.
    float valori[8];
};

// What the last blend was made for: 10 and -1 at first, so the first update always blends.
struct stato_miscela_cielo {
    float altezza = 10.0f;
    float luce = -1.0f;
};

// The two keyframes mixed and their weights.
struct coppia_cielo {
    int inferiore, superiore;
    float peso_inferiore, peso_superiore;
};

// True unless the sun moved less than 0.05 and the light value less than a tenth of its new value.
bool da_rimiscelare(const stato_miscela_cielo& s, float altezza, float luce);

// The pair for a sun height among n keyframes (n + 1 records: the blended one last): the first of
// 0 .. n - 3 at or below the height, else n - 2; so only the last two keyframes ever mix. With n = 1 the
// pair is (0, 1) weighted (1, 0). Equal heights weigh (1, 0).
coppia_cielo scegli_coppia_cielo(const fotogramma_cielo* k, int n, float altezza);

// Colours and values of the blended keyframe out = c lower + b upper (out may be either of them).
void miscela_valori_cielo(const fotogramma_cielo& inf, const fotogramma_cielo& sup, const coppia_cielo& c,
                          fotogramma_cielo& out);

// Environment bytes sqrt(c L^2 x / level_L + b U^2 x / level_U), 255 above 255, else truncated.
void miscela_mappa_cielo(const fotogramma_cielo& inf, const fotogramma_cielo& sup, const coppia_cielo& c,
                         float luce, unsigned char* out);

// One sky update's blend: when da_rimiscelare, updates the state, blends into record n and, when
// mappa is not null, writes the environment bytes there. Returns whether it blended.
bool aggiorna_miscela_cielo(fotogramma_cielo* k, int n, stato_miscela_cielo& s, float altezza, float luce,
                            unsigned char* mappa, coppia_cielo* usata = nullptr);

// The sun light, sky light and fog of a blended keyframe for the light value x.
struct luci_cielo {
    float cielo_ambiente[4], cielo_diffusa[4], cielo_speculare[4];
    float sole_ambiente[4], sole_diffusa[4], sole_speculare[4];
    float nebbia[4];
    float densita_nebbia;
};
void calcola_luci_cielo(const fotogramma_cielo& b, float luce, luci_cielo& out);
