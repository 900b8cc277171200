// Generators of the binary content files; each registers itself and writes below the run folder.
#pragma once
#include <string>
#include <vector>

using generatore_contenuto = bool (*)(const std::string& cartella_run);

// Registers a generator at static-initialisation time; returns a dummy value for the registering global.
int registra_generatore(const char* nome, generatore_contenuto g);

// Runs every registered generator into the run folder; the number that failed.
int esegui_generatori(const std::string& cartella_run);

// Writes the bytes into the file; false when it cannot.
bool scrivi_file(const std::string& percorso, const std::vector<unsigned char>& dati);

// A BMP of w x h pixels from top-down rows: 8 bits (values, with a grey palette), 24 bits (red, green,
// blue) or 32 bits (red, green, blue, alpha).
std::vector<unsigned char> crea_bmp(int w, int h, int bit, const std::vector<unsigned char>& pixel);

// The 128 x 128 8-bit glyph atlas (8 x 8 cells of 16 pixels, characters 32 to 95; the value is alpha) that
// every demo font is made of.
std::vector<unsigned char> atlante_font();
