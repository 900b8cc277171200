// The menu panel of the interface's fuzz targets: built once on stand-ins for its font, sounds and skin
// (the run has no GL context, so its textures are names of nothing).
#pragma once

class gui;

namespace fuzz {

// The panel over "gui/" of the working folder, with "sfondobase.bmp" there for the pictures.
gui& pannello_prova();

// A 2 x 2 24-bit BMP of one grey.
void scrivi_bmp_piccola(const char* percorso, unsigned char grigio);

}  // namespace fuzz
