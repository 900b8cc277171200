// The interface test bench: the real program run in this process on a run tree of its own, frame by
// frame, with a fake clock, injected SDL input, and a script that looks at each frame's back buffer and at
// the screens' own records before the frame is swapped.
//
// Each frame the bench's end of frame runs the script, swaps, clears to a sentinel magenta (so a probe sees
// what the next frame did not draw), moves the clock 16 ms on and pushes the events due for the next frame.
// SDL is never quit (the GL driver stays loaded for the leak checker); a run ends when the script returns
// false (the bench pushes SDL_QUIT) or the screen itself ends it.
#pragma once
#include "Programma_SDL.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class gui;
class installer_gui;

namespace banco_ui {

struct colore {
    int r, g, b, a;
    bool operator==(const colore& c) const { return r == c.r && g == c.g && b == c.b; }
    bool operator!=(const colore& c) const { return !(*this == c); }
};
std::ostream& operator<<(std::ostream& o, const colore& c);

// The 23 solid colours of the test skin, in the panel's skin order (gui::nomi_skin).
colore colore_skin(int indice);
constexpr colore magenta{255, 0, 255, 255};
constexpr colore colore_logo{255, 128, 0, 255};   // the test skin's logo
// A 24-bit BMP file of w x h pixels of one colour.
std::string bmp_tinta(int w, int h, colore c);

struct impostazioni {
    int larghezza = 800;        // window, pixels
    int altezza = 600;
    bool versione = true;       // config/versione.config with version 1.20
    bool file_opzioni = true;   // config/opzioni.config: windowed at the size above, depth 24, no delayed swap
    bool pelle_prova = false;   // gui/ with the solid-colour skin in place of the shipped one
    bool con_gui = true;        // false: no gui/ at all
    bool interfaccia = false;   // the interface's top-level object; else the panel alone on the main layout
    std::map<std::string, std::string> file;  // more files by path in the run tree (replacing links)
};

class banco;
// Called at the end of every frame, before the swap; false ends the run.
using copione = std::function<bool(banco&)>;

class banco {
public:
    static constexpr int ms_per_frame = 16;
    static constexpr int32_t inizio_orologio = 8192;  // bit 10 clear: blinking lines show first
    static constexpr int massimo_frame = 4000;

    explicit banco(const impostazioni& i = impostazioni());
    ~banco();

    // Runs the program on the run tree; returns its exit status. The working folder comes back after.
    int esegui(const copione& c);

    const std::filesystem::path& cartella() const { return cartella_; }
    std::string log() const;
    int frame() const { return frame_; }   // frames ended in this run

    // What the factories built; null outside their pass.
    gui* pannello() const;
    installer_gui* installer() const { return installer_; }
    schermo_principale* principale() const { return principale_; }

    // Input for the coming frames: key down in the next frame and up in the one after (frame_giu frames
    // down), and mouse positions and button in virtual units of the 80 x 60 panel.
    void premi_tasto(SDL_Keycode tasto, int frame_giu = 1);
    void muovi_mouse(float x, float y);   // re-sent every frame from now on
    void bottone_mouse(bool giu, int ritardo = 0);
    // Motion to the widget's centre and button down in the next frame, up in the one after.
    void clicca_widget(int slot);
    void clicca(float x, float y);
    // Moves the fake clock on by ms at once.
    void salta(int ms);

    // The back buffer's pixel (window pixels from the bottom left, or panel units).
    colore pixel(int x, int y) const;
    colore pixel_virtuale(float x, float y) const;
    // Writes the back buffer as build-test/test-output/ui/<test>_<nome>.png.
    std::string salva_schermata(const std::string& nome) const;

    int larghezza() const { return impostazioni_.larghezza; }
    int altezza() const { return impostazioni_.altezza; }

    // The bench's platform calls these.
    void fine_frame_banco();
    void registra_principale(schermo_principale* s);
    void registra_installer(schermo_installer* s);
    void fine_passata();

private:
    void spingi(int ritardo, const SDL_Event& e);
    void spingi_dovuti();
    void prepara_albero();

    impostazioni impostazioni_;
    std::filesystem::path cartella_;
    copione copione_;
    bool fermato_ = false;
    int frame_ = 0;
    std::map<int, std::vector<SDL_Event>> eventi_;   // by the frame at whose end they are pushed
    bool mouse_impostato_ = false;
    int mouse_px_[2] = {0, 0};
    schermo_principale* principale_ = nullptr;
    installer_gui* installer_ = nullptr;
};

// A test whose name gives the screenshot names.
std::string nome_test();

// Another copy of this test program that runs one test of it, as the other side of a network pair: its
// own run tree, the ports it is given by the environment. The child's test starts with
// `if (!in_figlio()) GTEST_SKIP();`. Every wait is bounded; a child still running at the end is killed.
class processo_figlio {
public:
    processo_figlio(const std::string& test, const std::map<std::string, std::string>& ambiente = {});
    ~processo_figlio();
    // The child's exit status, or -1 when it did not end within the time (it is then killed).
    int attendi(int secondi = 30);
    const std::string& uscita() const { return uscita_; }   // its standard output and error, after attendi

private:
    int pid_ = -1;
    std::string file_uscita_;
    std::string uscita_;
};
// Whether this program runs as a child of processo_figlio.
bool in_figlio();

}  // namespace banco_ui
