// Circuit model files made from a parametric layout: the shipped demo circuit and the fixtures of tests.
// The same parameters always give the same bytes.
#pragma once

#include <string>
#include <vector>

struct parametri_circuito {
    int segmenti = 400;             // below 300 the layout is a circle, else the demo's five-corner loop
    int celle = 9;                  // 7 or more: wall, run-off, tarmac x (celle - 6), run-off, pit, box, wall
    int inizio_corsia_box = 300;    // first pit-lane segment; -1: no pit lane
    int fine_corsia_box = 395;      // last pit-lane segment
    int numero_box = 13;            // box-area length in box spacings (the model counts this many boxes)
    int tipo_geometria = 1;         // 9 or less: section format; 11 or more: mesh format
    float ampiezza_altezza = 2.0f;  // height profile: a sine of this amplitude over the lap, m
    float pendenza_laterale = 0.0f; // the whole track banked: height += slope x lateral
    bool rilievi = true;            // bumps on the run-off
    bool ostacoli = true;           // 4 cones and 2 blocks
    int sezioni_scritte = -1;       // section format: sections written before END (-1 all)
    float spostamento_laterale = 0.0f;  // every boundary moved sideways by this, m (fixtures)
};

// What the tests compare the loaded model with.
struct info_circuito {
    double lunghezza = 0.0;                 // analytic length of the centre line, m
    int celle = 0;
    std::vector<float> centroidi;           // x, y, z of each cell's centroid, segment-major
    std::vector<int> zone;                  // zone of each cell, segment-major
    std::vector<float> laterali_confine;    // the lateral of each boundary (n + 1)
};

// The text of circuito.quvm.
std::string testo_circuito(const parametri_circuito& p, info_circuito* info = nullptr);

// Writes <cartella>/circuiti/<nome>/modelli/circuito.quvm (making the folders); false when it cannot.
bool scrivi_circuito(const std::string& cartella, const std::string& nome, const parametri_circuito& p,
                     info_circuito* info = nullptr);
// Writes a text file, making its folders.
bool scrivi_testo(const std::string& percorso, const std::string& testo);
