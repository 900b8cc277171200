// Replays inputs through a fuzz target without libFuzzer: every file named on the command line, and
// every file in every folder named there (sorted, not recursive). Exits 0 when every input returned;
// a fault in the reader ends the run through the sanitizers, which name the input it was given last.
#include "aiuto_fuzz.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> ingressi;
    for (int i = 1; i < argc; ++i) {
        std::error_code e;
        if (std::filesystem::is_directory(argv[i], e)) {
            for (const auto& voce : std::filesystem::directory_iterator(argv[i]))
                if (voce.is_regular_file())
                    ingressi.push_back(voce.path().string());
        } else {
            ingressi.push_back(argv[i]);
        }
    }
    std::sort(ingressi.begin(), ingressi.end());
    if (ingressi.empty()) {
        std::fprintf(stderr, "nessun ingresso\n");
        return 1;
    }
    for (const std::string& percorso : ingressi) {
        std::ifstream f(percorso, std::ios::binary);
        if (!f) {
            std::fprintf(stderr, "ingresso illeggibile: %s\n", percorso.c_str());
            return 1;
        }
        std::vector<char> byte((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "%s\n", percorso.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(byte.data()), byte.size());
    }
    std::fprintf(stderr, "%zu ingressi ripetuti\n", ingressi.size());
    return 0;
}
