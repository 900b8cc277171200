// Content archives: a downloaded zip unpacked into the content folder of its kind (the first byte picks
// it), in a folder of its own that is removed afterwards. Faults: an entry that lands beside that folder,
// in the target's working folder; a base archive's entry outside its content folders; a file written
// with an executable bit; a temporary file left behind; anything written through the link that points
// out of the folder.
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
            std::strcmp(e->d_name, "archivio") != 0 && std::strcmp(e->d_name, "fuori_archivio") != 0) {
            std::fprintf(stderr, "voce fuori dalla cartella: %s\n", e->d_name);
            std::abort();
        }
    }
    if (d)
        closedir(d);
}

bool permessa_in_base(const char* nome)
{
    const char* cartelle[] = {"download", "circuiti", "veicoli", "materiali", "oggetti", "scena",
                              "gui",      "font",     "suoni",   "musica",    "postprocessing", "config"};
    for (const char* c : cartelle)
        if (std::strcmp(nome, c) == 0)
            return true;
    return false;
}

// Every file below percorso: none executable, none a leftover temporary file.
void controlla_albero(const std::string& percorso, bool base, int livello)
{
    DIR* d = opendir(percorso.c_str());
    while (dirent* e = d ? readdir(d) : nullptr) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        const std::string p = percorso + "/" + e->d_name;
        if (livello == 0 && base && !permessa_in_base(e->d_name)) {
            std::fprintf(stderr, "voce fuori dalle cartelle dei contenuti: %s\n", e->d_name);
            std::abort();
        }
        if (std::strncmp(e->d_name, ".estrai_", 8) == 0) {
            std::fprintf(stderr, "file temporaneo rimasto: %s\n", p.c_str());
            std::abort();
        }
        struct stat s {};
        if (lstat(p.c_str(), &s) != 0)
            continue;
        if (S_ISDIR(s.st_mode))
            controlla_albero(p, base, livello + 1);
        else if (S_ISREG(s.st_mode) && (s.st_mode & 0111)) {
            std::fprintf(stderr, "file eseguibile: %s\n", p.c_str());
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
    // A folder outside, reached through links that a user made inside each content folder.
    const std::string fuori = fuzz::cartella() + "fuori_archivio";
    fuzz::rimuovi(fuori);
    mkdir(fuori.c_str(), 0755);
    symlink(fuori.c_str(), (cartella + "/circuiti/link").c_str());
    symlink(fuori.c_str(), (cartella + "/veicoli/link").c_str());
    if (chdir(cartella.c_str()) != 0)
        std::abort();
    estrai_archivio("prova.zip", tipo);
    if (chdir(fuzz::cartella().c_str()) != 0)
        std::abort();
    controlla_vicini();
    controlla_albero(cartella, tipo == contenuto_base, 0);
    DIR* d = opendir(fuori.c_str());
    int voci = 0;
    while (d && readdir(d))
        ++voci;
    if (d)
        closedir(d);
    if (voci != 2) {
        std::fprintf(stderr, "scritto attraverso un collegamento\n");
        std::abort();
    }
    fuzz::rimuovi(cartella);
    fuzz::rimuovi(fuori);
    return 0;
}
