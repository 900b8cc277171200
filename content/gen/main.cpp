// Writes every registered content file into the run folder given as the only argument.
#include <cstdio>

#include "gencontent.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "use: quv_gencontent RUN_FOLDER\n");
        return 2;
    }
    return esegui_generatori(argv[1]) ? 1 : 0;
}
