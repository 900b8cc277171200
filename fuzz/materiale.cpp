// Material files (.kr8m), every layout version, with the textures and shaders the demo materials name
// present beside them (small ones), so the reader goes on past its texture units.
#include "aiuto_fuzz.h"

#include "Kr8_Materiale.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"

namespace {

void scrivi_texture(const char* nome, int componenti)
{
    uint8_t byte[dimensione_intestazione_kr8t + 2 * 2 * 4] = {};
    scrivi_intestazione_kr8t(byte, false, 2, 2, componenti);
    fuzz::scrivi_file(std::string("materiali/") + nome + ".kr8t", byte,
                      dimensione_intestazione_kr8t + 2 * 2 * componenti);
}

const bool preparato = [] {
    for (const char* nome : {"demo_scacchi", "demo_piana", "demo_mista", "demo_alfa"})
        scrivi_texture(nome, 4);
    scrivi_texture("demo_rgb", 3);
    const char* corpo = "VERSIONE: 5.0\nUNITATEXTURE: 1\n texture_0\nVERTEXSHADERSTART\nvoid main() { gl_Position = "
                        "ftransform(); }\nFRAGMENTSHADERSTART\nuniform sampler2D texture_0;\nvoid main() { "
                        "gl_FragColor = texture2D(texture_0, gl_TexCoord[0].st); }\nSHADEREND\n";
    for (const char* nome : {"demo_tinta", "demo_tre_unita"})
        fuzz::scrivi_file(std::string("materiali/") + nome + ".kr8s", std::string("Kr8S\n") + corpo);
    return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    materiale3d::imposta_directory("materiali/");
    texture2d::imposta_directory("materiali/");
    shader3d::imposta_directory("materiali/");
    fuzz::scrivi_file("materiali/prova.kr8m", dati, dimensione);
    try {
        materiale3d* m = materiale3d::carica("prova");
        rilascia(m);
    } catch (...) {
    }
    return 0;
}
