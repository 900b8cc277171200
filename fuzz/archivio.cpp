// Content archives: a downloaded zip unpacked into the content folder of its kind (the first byte picks
// it), in a folder of its own that is removed afterwards. An entry that lands beside that folder, in the
// target's working folder, is a fault.
#include "aiuto_fuzz.h"

#include "Installazione.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

void controlla_vicini()
{
    DIR* d = opendir(fuzz::cartella().c_str());
    while (dirent* e = d ? readdir(d) : nullptr) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 &&
            std::strcmp(e->d_name, "archivio") != 0) {
            std::fprintf(stderr, "voce fuori dalla cartella: %s\n", e->d_name);
            std::abort();
        }
    }
    if (d)
        closedir(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::lettore_input ingresso(dati, dimensione);
    const int tipi[] = {contenuto_base, contenuto_circuito, contenuto_serie};
    const int tipo = tipi[ingresso.byte() % 3];
    const std::string cartella = fuzz::cartella() + "archivio";
    fuzz::rimuovi(cartella);
    fuzz::scrivi_file(cartella + "/download/prova.zip", ingresso.dati(), ingresso.resto());
    mkdir((cartella + "/circuiti").c_str(), 0755);
    mkdir((cartella + "/veicoli").c_str(), 0755);
    if (chdir(cartella.c_str()) != 0)
        std::abort();
    estrai_archivio("prova.zip", tipo);
    if (chdir(fuzz::cartella().c_str()) != 0)
        std::abort();
    controlla_vicini();
    fuzz::rimuovi(cartella);
    return 0;
}
