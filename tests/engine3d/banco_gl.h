// The GL test bench of the engine tests: one small window of the display device, with its GL 2.1 context
// (24-bit depth, a stencil buffer), under the virtual X display; the program's fixed GL state, a line of
// text, pixel read-back, frames written as images, temporary folders and reading and writing through streams.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

class texture_font2d;

namespace banco_gl {

constexpr int larghezza = 128;
constexpr int altezza = 128;

// Opens the window and context once per test program and makes the context current; false (with the
// reason in errore()) when there is no display: a GL test then fails, it never passes silently.
bool apri();
const char* errore();

// The program's fixed GL state, vertex and frame buffers switched on as applying the options does,
// identity matrices, full viewport, cleared buffers, program 0, texture unit 0.
void ripristina_stato();

// The two lights the engine's programs read: light 1 (the sky) a white ambient; light 0 (the sun) from the
// direction (x, y, z), white diffuse when sole_diffuso, else adding nothing; no specular, no fog; lighting on.
void imposta_luci(float x, float y, float z, bool sole_diffuso);

struct colore {
    int r, g, b, a;
};
colore leggi_pixel(int x, int y);   // window coordinates, origin at the bottom left
// Writes the current frame as a 24-bit BMP into the build folder's test-output/<nome>.bmp and
// returns the path.
std::string scrivi_frame(const std::string& nome);

// Draws the text with the font from (x, y) in cells of w x h, textured and alpha-blended in the current
// colour and matrices; leaves texturing and blending off.
void disegna_riga(texture_font2d* font, const char* testo, float x, float y, float w, float h);

// Drains the GL error queue; returns the first error found (GL_NO_ERROR when none).
unsigned int svuota_errori();

}  // namespace banco_gl

// Writes a BMP of 24 or 32 bits per pixel from top-down rows of RGB or RGBA pixels (rows padded to 4
// bytes, stored bottom-up, blue-green-red as the format wants).
std::string crea_bmp(int larghezza, int altezza, int bit, const unsigned char* pixel);

// The run folder the build copies and generates the content into, or its subfolder sotto; ends with '/'.
std::string cartella_run(const std::string& sotto = "");

// The text a call throws (the engine throws texts), "" when it throws nothing.
std::string testo_lanciato(const std::function<void()>& f);

// What leggi returns when given a stream that holds the text; the stream is closed whatever leggi does.
template <class F>
auto leggi_testo_con(const std::string& testo, F leggi) -> decltype(leggi(static_cast<std::FILE*>(nullptr)))
{
    struct flusso {
        std::FILE* f = std::tmpfile();
        ~flusso() { std::fclose(f); }
    } s;
    std::fwrite(testo.data(), 1, testo.size(), s.f);
    std::rewind(s.f);
    return leggi(s.f);
}

// The text that scrivi writes into the stream it is given.
template <class F>
std::string testo_scritto_da(F scrivi)
{
    struct flusso {
        std::FILE* f = std::tmpfile();
        ~flusso() { std::fclose(f); }
    } s;
    scrivi(s.f);
    std::string testo(static_cast<size_t>(std::ftell(s.f)), '\0');
    std::rewind(s.f);
    testo.resize(std::fread(&testo[0], 1, testo.size(), s.f));
    return testo;
}

// A fresh folder below the system's temporary folder, removed with its contents at the end. It lives in
// the bench's namespace: the foundation tests' own class of that name (a working-directory folder) links
// into the same test programs.
namespace banco_gl {
class cartella_temporanea {
public:
    cartella_temporanea();
    ~cartella_temporanea();
    const std::string& percorso() const { return cartella; }   // ends with '/'
    std::string file(const std::string& nome) const { return cartella + nome; }
    void scrivi(const std::string& nome, const std::string& contenuto) const;
    std::string leggi(const std::string& nome) const;

private:
    std::string cartella;
};
}  // namespace banco_gl
using banco_gl::cartella_temporanea;

// Base of the tests that draw: opens the bench, resets the GL state before each test and writes the
// frame of a failing test into the build folder.
class TestGL : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Probe: the pixel at (x, y) has this colour within the tolerance per channel.
::testing::AssertionResult colore_vicino(int x, int y, int r, int g, int b, int tolleranza);
