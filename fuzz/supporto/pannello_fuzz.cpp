/*
 * Builds a single gui panel on first use, from small images and sounds it generates itself, and
 * hands the same one to later callers. The files are written before the gui constructor runs.
 */
#include "pannello_fuzz.h"
#include "aiuto_fuzz.h"

#include "GUI.h"

#include <string>

namespace fuzz {

void scrivi_bmp_piccola(const char* percorso, unsigned char grigio)
{
    // Each row holds 2 pixels of 3 bytes, padded from 6 to 8, so the file is 54 + 16 = 70 bytes.
    std::string bmp(54 + 2 * 8, '\0');
    auto le32 = [&](size_t p, unsigned v) {
        for (int i = 0; i < 4; ++i)
            bmp[p + i] = static_cast<char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    le32(2, static_cast<unsigned>(bmp.size()));
    le32(10, 54);
    le32(14, 40);
    le32(18, 2);
    le32(22, 2);
    bmp[26] = 1;
    bmp[28] = 24;
    for (size_t i = 54; i < bmp.size(); ++i)
        bmp[i] = static_cast<char>(grigio);
    scrivi_file(percorso, bmp);
}

gui& pannello_prova()
{
    // Never deleted, so state left in the panel by one input is still there for the next.
    static gui* g = [] {
        for (const char* nome : gui::nomi_skin)
            scrivi_bmp_piccola((std::string("gui/") + nome + ".bmp").c_str(), 128);
        scrivi_bmp_piccola("gui/logosim.bmp", 200);
        scrivi_bmp_piccola("gui/sfondobase.bmp", 60);
        scrivi_bmp_piccola("gui/GUI_Font.bmp", 255);
        for (const char* suono : {"gui/selezione.aiff", "gui/focus.aiff", "gui/finestra.aiff"})
            scrivi_file(suono, std::string("\x10\x20\x30\x40\x50\x60\x70\x7f", 8));   // raw 8-bit samples
        return new gui("gui/", "GUI_Font", "musica/");
    }();
    return *g;
}

}  // namespace fuzz
