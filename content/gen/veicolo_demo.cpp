// The demo car's presentation files: its models (through the engine's own writer), the instrument glyph
// atlas, the white texture of the brake lights, the shadow's occlusion map and its sound samples. The
// presentation file itself and the materials are hand-written text beside them.
#include "forme_demo.h"
#include "gencontent.h"

#include "ScritturaSuoni.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace forme_demo;

bool modelli(const std::string& oggetti)
{
    bool ok = true;
    {
        // Body, cabin and the two tail lights (the car's forward axis is -z).
        forma f(2);
        f.scatola(0, -0.86f, 0.22f, -2.12f, 0.86f, 0.82f, 2.12f);
        f.scatola(0, -0.72f, 0.82f, -0.55f, 0.72f, 1.28f, 1.05f);
        f.scatola(1, -0.80f, 0.62f, 2.12f, -0.45f, 0.76f, 2.14f);
        f.scatola(1, 0.45f, 0.62f, 2.12f, 0.80f, 0.76f, 2.14f);
        ok = ok && salva_forma(oggetti, "chassis_base", f, {"gt86_carrozzeria", "gt86_luci_freno"});
    }
    {
        forma f(1);
        f.scatola(0, -0.75f, 0.55f, -0.75f, 0.75f, 0.95f, -0.45f);   // dashboard
        f.scatola(0, -0.60f, 0.30f, 0.30f, -0.10f, 0.95f, 0.45f);    // seat back
        ok = ok && salva_forma(oggetti, "cockpit_base", f, {"gt86_abitacolo"});
    }
    {
        forma f(1);
        f.scatola(0, -0.18f, -0.02f, -0.02f, 0.18f, 0.02f, 0.02f);
        f.scatola(0, -0.02f, -0.18f, -0.02f, 0.02f, 0.18f, 0.02f);
        f.scatola(0, -0.20f, 0.14f, -0.02f, 0.20f, 0.18f, 0.02f);
        f.scatola(0, -0.20f, -0.18f, -0.02f, 0.20f, -0.14f, 0.02f);
        ok = ok && salva_forma(oggetti, "volante", f, {"gt86_volante"});
    }
    {
        forma f(1);
        f.scatola(0, -0.22f, 0.30f, -0.15f, 0.22f, 0.95f, 0.15f);
        f.scatola(0, -0.12f, 0.98f, -0.12f, 0.12f, 1.22f, 0.12f);
        ok = ok && salva_forma(oggetti, "pilota_base", f, {"gt86_pilota"});
    }
    const char* const mescole[] = {"gt86_pneumatico", "gt86_mescola_morbida", "gt86_mescola_dura"};
    for (const char* asse : {"ant", "post"}) {
        for (int m = -1; m < 2; ++m) {
            forma f(1);
            f.ruota(0, 0.31f, 0.215f, 18);
            const std::string nome = std::string("pneumatico_") + asse + (m < 0 ? "" : "_" + std::to_string(m));
            ok = ok && salva_forma(oggetti, nome, f, {mescole[m + 1]});
        }
    }
    for (const char* s : {"sosp_ant_sx", "sosp_ant_dx", "sosp_post_sx", "sosp_post_dx"}) {
        const float verso = std::string(s).find("_sx") != std::string::npos ? -1.0f : 1.0f;
        forma mozzo(1);
        mozzo.scatola(0, -0.06f, -0.06f, -0.06f, 0.06f, 0.06f, 0.06f);
        ok = ok && salva_forma(oggetti, std::string("mozzo_") + s, mozzo, {"gt86_sospensione"});
        forma braccio(1);
        braccio.scatola(0, verso < 0 ? -0.40f : 0.0f, -0.02f, -0.03f, verso < 0 ? 0.0f : 0.40f, 0.02f, 0.03f);
        ok = ok && salva_forma(oggetti, s, braccio, {"gt86_sospensione"});
    }
    {
        // The rear wing: a plate of 12 x 4 cells on two struts.
        forma f(1);
        f.lastra(0, -0.75f, 0.75f, -0.15f, 0.15f, 0.0f, 12, 4);
        f.scatola(0, -0.45f, -0.25f, -0.02f, -0.42f, 0.0f, 0.02f);
        f.scatola(0, 0.42f, -0.25f, -0.02f, 0.45f, 0.0f, 0.02f);
        ok = ok && salva_forma(oggetti, "alettone_base", f, {"gt86_carrozzeria"});
    }
    return ok;
}

bool texture(const std::string& materiali)
{
    // Glyphs white with their alpha, in a 32-bit image.
    const std::vector<unsigned char> alfa = atlante_font();
    std::vector<unsigned char> atlante(alfa.size() * 4);
    for (size_t i = 0; i < alfa.size(); ++i) {
        atlante[4 * i] = atlante[4 * i + 1] = atlante[4 * i + 2] = 255;
        atlante[4 * i + 3] = alfa[i];
    }
    std::vector<unsigned char> bianco(8 * 8 * 3, 255);
    // The shadow: dark in the middle, fading to nothing at the edge.
    const int lato = 64;
    std::vector<unsigned char> occlusione(lato * lato * 4, 0);
    for (int y = 0; y < lato; ++y)
        for (int x = 0; x < lato; ++x) {
            const float dx = (x + 0.5f) / lato * 2 - 1, dy = (y + 0.5f) / lato * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            occlusione[(y * lato + x) * 4 + 3] = static_cast<unsigned char>(d >= 1.0f ? 0 : 255 * (1 - d * d));
        }
    return scrivi_file(materiali + "strumenti_gt86.bmp", crea_bmp(128, 128, 32, atlante)) &&
           scrivi_file(materiali + "bianco_gt86.bmp", crea_bmp(8, 8, 24, bianco)) &&
           scrivi_file(materiali + "occlusionmap_gt86.bmp", crea_bmp(lato, lato, 32, occlusione));
}

// A noise band of the given length: white noise through a one-pole low-pass, at the level.
std::vector<int16_t> banda(double secondi, double taglio, double livello, uint32_t seme)
{
    std::mt19937 g(seme);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int n = static_cast<int>(secondi * 44100);
    std::vector<int16_t> v(n);
    double y = 0.0;
    for (int i = 0; i < n; ++i) {
        y += taglio * (u(g) - y);
        v[i] = static_cast<int16_t>(std::lround(std::max(-1.0, std::min(1.0, y * livello / taglio * 0.3)) * 32000));
    }
    return v;
}

// A tone sweep from f0 to f1 Hz with an envelope that dies away when smorza is set.
std::vector<int16_t> tono(double secondi, double f0, double f1, double livello, bool smorza)
{
    const int n = static_cast<int>(secondi * 44100);
    std::vector<int16_t> v(n);
    double fase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        fase += 2 * M_PI * (f0 + (f1 - f0) * t) / 44100;
        const double inviluppo = smorza ? (1 - t) * (1 - t) : 1.0;
        v[i] = static_cast<int16_t>(std::lround(std::sin(fase) * livello * inviluppo * 32000));
    }
    return v;
}

bool suoni(const std::string& s)
{
    using strumenti_audio::scrivi_aiff;
    return scrivi_aiff(s + "rotolamento.aiff", banda(1.0, 0.05, 0.6, 41)) &&
           scrivi_aiff(s + "stridio.aiff", tono(1.0, 1100, 1150, 0.5, false)) &&
           scrivi_aiff(s + "vento.aiff", banda(1.5, 0.2, 0.5, 42)) &&
           scrivi_aiff(s + "urto.aiff", banda(0.4, 0.5, 0.9, 43)) &&
           scrivi_aiff(s + "riserva.aiff", tono(0.5, 220, 220, 0.3, false)) &&
           scrivi_aiff(s + "aspirazione.aiff", banda(1.0, 0.3, 0.4, 44)) &&
           scrivi_aiff(s + "rottura.aiff", banda(1.2, 0.1, 0.9, 45)) &&
           scrivi_aiff(s + "cambio_danno.aiff", tono(0.6, 300, 120, 0.6, true)) &&
           scrivi_aiff(s + "trasmissione.aiff", tono(1.0, 900, 900, 0.3, false));
}

// Written from inside the run folder: the engine's writer takes paths of at most 127 characters.
bool genera(const std::string& run)
{
    const std::filesystem::path prima = std::filesystem::current_path();
    std::filesystem::current_path(run);
    const std::string v = "veicoli/gt86/";
    std::filesystem::create_directories(v + "oggetti");
    std::filesystem::create_directories(v + "materiali");
    std::filesystem::create_directories(v + "suoni");
    const bool ok = modelli(v + "oggetti/") && texture(v + "materiali/") && suoni(v + "suoni/");
    std::filesystem::current_path(prima);
    return ok;
}

const int registrato = registra_generatore("presentazione del veicolo demo", genera);

}  // namespace
