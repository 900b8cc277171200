// Writes every registered binary content file into the run folder given as the only argument.
#include "gencontent.h"

#include <cstdio>
#include <vector>

namespace {
struct voce { const char* nome; generatore_contenuto g; };
std::vector<voce>& generatori()
{
    static std::vector<voce> v;
    return v;
}
}

int registra_generatore(const char* nome, generatore_contenuto g)
{
    generatori().push_back({nome, g});
    return 0;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "use: quv_gencontent RUN_FOLDER\n");
        return 2;
    }
    int errori = 0;
    for (const voce& v : generatori()) {
        if (!v.g(argv[1])) {
            std::fprintf(stderr, "quv_gencontent: %s failed\n", v.nome);
            ++errori;
        }
    }
    return errori ? 1 : 0;
}
