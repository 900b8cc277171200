/*
 * Sets up the process that the targets run in and gives them helpers for files, resources and
 * streams. One function-local object owns the working folder; building it also sets the
 * floating-point mode, the address resolver and the GL answers. The process moves into that
 * folder, so relative paths given to the helpers land there. Copied and generated files alike pass
 * through scrivi_file, which makes the parent folders first. A folder or file that cannot be
 * opened for this set-up aborts the run instead of leaving a target without it.
 */
#include "aiuto_fuzz.h"

#include "Kr8_CapacitaGL.h"
#include "Kr8_Composizione.h"
#include "Kr8_Font.h"
#include "Kr8_Framebuffer.h"
#include "Kr8_GL.h"
#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Kr8_Cache.h"
#include "Kr8_NodoScena.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"
#include "KQ_VirgolaMobile.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <dirent.h>
#include <ftw.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace fuzz {
namespace {

// The answers of a plain driver, so the engine's readers take the paths they take on a machine. Mipmaps
// are built by GLU, which needs a context: this driver is too old for them (1.3, no anisotropic filter).
class capacita_finte : public sorgente_capacita_gl {
public:
    const char* testo(unsigned int nome) override
    {
        switch (nome) {
        case GL_VERSION:
            return "1.3 Mesa";
        case GL_EXTENSIONS:
            return "GL_ARB_shader_objects GL_ARB_vertex_shader GL_ARB_fragment_shader GL_ARB_texture_rectangle "
                   "GL_ARB_vertex_buffer_object GL_EXT_framebuffer_object "
                   "GL_EXT_texture_sRGB GL_EXT_separate_specular_color";
        default:
            return "";
        }
    }
    int intero(unsigned int nome) override
    {
        switch (nome) {
        case GL_MAX_TEXTURE_SIZE:
        case GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB:
            return 2048;
        case GL_MAX_3D_TEXTURE_SIZE:
            return 256;
        case GL_MAX_TEXTURE_UNITS:
            return 8;
        default:
            return 0;
        }
    }
};

capacita_finte capacita;

void* nessun_indirizzo(const char*)
{
    return nullptr;
}

// Returns 0 even when the removal fails, because any other value would stop the nftw walk and
// leave the remaining entries in place.
int rimuovi_voce(const char* percorso, const struct stat*, int, struct FTW*)
{
    std::remove(percorso);
    return 0;
}

// Makes the working folder and moves into it before any input; removes it at exit.
struct ambiente_fuzz {
    std::string percorso;
    ambiente_fuzz()
    {
        // Flush-to-zero and denormals-are-zero, as the program runs.
        imposta_virgola_mobile();
        const char* base = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the six X's in place, so
        // it needs the string's writable buffer, and modello then holds the real name.
        std::string modello = std::string(base && *base ? base : "/tmp") + "/quv_fuzz_XXXXXX";
        if (!mkdtemp(modello.data()) || chdir(modello.c_str()) != 0) {
            std::perror("cartella di lavoro del fuzz");
            std::abort();
        }
        percorso = modello + "/";
        kr8gl::imposta_risolutore(nessun_indirizzo);
        imposta_sorgente_capacita_gl(&capacita);
    }
    ~ambiente_fuzz()
    {
        // Steps out first, so the process is not standing in the folder it deletes; if that fails,
        // nothing is removed.
        if (chdir("/") == 0)
            rimuovi(percorso);
    }
};

// The first caller builds the object, whichever static initialiser that is, and later calls share
// it. Its destructor runs at a normal exit but not after abort, which leaves the folder on disk.
ambiente_fuzz& ambiente()
{
    static ambiente_fuzz a;
    return a;
}

// Made at start-up, before libFuzzer runs the first input.
const bool preparato = (ambiente(), true);

void crea_cartelle_di(const std::string& percorso)
{
    // Makes each prefix that ends before a slash: "a/b/c.txt" gives "a", then "a/b". Starting at 1
    // skips the leading slash of an absolute path. mkdir's result is ignored since the folder may
    // exist already; a real failure shows when the file is opened.
    for (size_t i = 1; i < percorso.size(); ++i) {
        if (percorso[i] == '/')
            mkdir(percorso.substr(0, i).c_str(), 0755);
    }
}

}  // namespace

const std::string& cartella()
{
    return ambiente().percorso;
}

void scrivi_file(const std::string& percorso, const uint8_t* dati, size_t dimensione)
{
    ambiente();   // a target's own static initialiser may come first
    crea_cartelle_di(percorso);
    std::FILE* f = std::fopen(percorso.c_str(), "wb");
    if (!f) {
        std::perror(percorso.c_str());
        std::abort();
    }
    // With no bytes the pointer is never used, so it may be null, and the file is left empty.
    if (dimensione > 0)
        std::fwrite(dati, 1, dimensione, f);
    std::fclose(f);
}

void scrivi_file(const std::string& percorso, const std::string& testo)
{
    scrivi_file(percorso, reinterpret_cast<const uint8_t*>(testo.data()), testo.size());
}

void copia_da_sorgenti(const std::string& sorgente, const std::string& destinazione)
{
    const std::string percorso = std::string(QUV_SORGENTI) + "/" + sorgente;
    std::FILE* f = std::fopen(percorso.c_str(), "rb");
    if (!f) {
        std::perror(percorso.c_str());
        std::abort();
    }
    std::string byte;
    char blocco[4096];
    for (size_t n; (n = std::fread(blocco, 1, sizeof blocco, f)) > 0;)
        byte.append(blocco, n);
    std::fclose(f);
    scrivi_file(destinazione, byte);
}

namespace {

void scrivi_texture(const std::string& nome, int componenti)
{
    // Sized for four components, the most a caller may ask for. Three components write only 12 of
    // the 16 zeroed pixel bytes.
    uint8_t byte[dimensione_intestazione_kr8t + 2 * 2 * 4] = {};
    scrivi_intestazione_kr8t(byte, false, 2, 2, componenti);
    scrivi_file("risorse/" + nome + ".kr8t", byte, dimensione_intestazione_kr8t + 2 * 2 * componenti);
}

// An 8-bit BMP of lato x lato, grey ramp, with its 256-entry palette.
void scrivi_bmp8(const std::string& percorso, int lato)
{
    // Pixels start at 1078, after 54 header bytes and 256 palette entries of 4 bytes. Rows are
    // padded to a multiple of 4; a side of 16 gives 1078 + 256 = 1334 bytes.
    const uint32_t dati = 54 + 1024, byte_riga = (lato + 3) / 4 * 4, totale = dati + byte_riga * lato;
    std::string b(totale, '\0');
    auto le32 = [&b](int i, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[i + k] = static_cast<char>(v >> (8 * k));
    };
    b[0] = 'B';
    b[1] = 'M';
    le32(2, totale);
    le32(10, dati);
    le32(14, 40);
    le32(18, lato);
    le32(22, lato);
    b[26] = 1;
    b[28] = 8;
    for (int i = 0; i < 256; ++i)
        b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = static_cast<char>(i);
    // The index wraps at 256: offset 1078 gives 7546, stored as 122, and the next pixel is 129.
    for (uint32_t i = dati; i < totale; ++i)
        b[i] = static_cast<char>(i * 7);
    scrivi_file(percorso, b);
}

// destinazione must end in '/', since names are appended directly. Names starting with a dot are
// skipped, "." and ".." among them. A folder that cannot be opened copies nothing.
void copia_cartella_sorgenti(const std::string& cartella, const std::string& destinazione)
{
    const std::string percorso = std::string(QUV_SORGENTI) + "/" + cartella;
    DIR* d = opendir(percorso.c_str());
    while (dirent* e = d ? readdir(d) : nullptr) {
        if (e->d_name[0] != '.')
            copia_da_sorgenti(cartella + "/" + e->d_name, destinazione + e->d_name);
    }
    if (d)
        closedir(d);
}

}  // namespace

void prepara_risorse_3d()
{
    static const bool copiate = [] {
        for (const char* c : {"content/data/materiali", "content/data/scena", "content/data/postprocessing"})
            copia_cartella_sorgenti(c, "risorse/");
        for (const char* nome : {"demo_scacchi", "demo_alfa", "demo_mista"})
            scrivi_texture(nome, 4);
        scrivi_texture("demo_piana", 3);
        scrivi_bmp8("risorse/demo_font.bmp", 16);
        scrivi_bmp8("risorse/demo_font8.bmp", 8);
        return true;
    }();
    (void)copiate;
    texture2d::imposta_directory("risorse/");
    shader3d::imposta_directory("risorse/");
    materiale3d::imposta_directory("risorse/");
    geometria3d::imposta_directory("risorse/");
    composizione3d::imposta_directory("risorse/");
    cache_mesh.imposta_directory("risorse/");   // the mesh header clashes with the geometry header
    imposta_directory_nodi("risorse/");
    postprocessor2d::imposta_directory("risorse/");
    texture_font2d::imposta_directory("risorse/", 0);
}

void prepara_veicolo_demo(const std::string& nome)
{
    // Slashes around each name prevent partial matches: after "gt86", a search for "/gt8/" finds
    // nothing. A file the target overwrites later is not restored by another call.
    static std::string preparati;
    if (preparati.find("/" + nome + "/") != std::string::npos)
        return;
    copia_cartella_sorgenti("content/data/veicoli/gt86/modelli", "veicoli/" + nome + "/modelli/");
    preparati += "/" + nome + "/";
}

void rimuovi(const std::string& percorso)
{
    // FTW_DEPTH visits contents before their folder, which is then empty when removed. FTW_PHYS
    // removes a link itself without following it.
    nftw(percorso.c_str(), rimuovi_voce, 16, FTW_DEPTH | FTW_PHYS);
}

std::FILE* flusso_memoria(const uint8_t* dati, size_t dimensione)
{
    if (dimensione == 0)
        return std::fopen("/dev/null", "rb");
    // The stream reads the caller's bytes in place, so they must outlive it. Read mode makes the
    // const_cast harmless.
    return fmemopen(const_cast<uint8_t*>(dati), dimensione, "rb");
}

}  // namespace fuzz
