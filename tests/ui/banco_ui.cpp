/*
 * Runs the program on a temporary tree and drives it from its own end-of-frame call. The
 * constructor builds the tree; esegui resets the clock, options and queued input, then starts the
 * program with a platform whose fine_frame leads to fine_frame_banco, where the script looks at
 * the back buffer and queues input for later frames. The clock lives in globals, so only one run
 * at a time can use it. A separate part starts another copy of the test program as a child process
 * and collects its exit status and output.
 */
#include "banco_ui.h"

#include "GLcontext.h"
#include "GUI.h"
#include "InstallerMiniGUI.h"
#include "KQ_Tempo.h"
#include "QUV3base.h"
#include "QUV3GUI.h"
#include "SchermiReali.h"

#include <SDL_opengl.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace banco_ui {
namespace {

// The fake clock: 16 ms a frame; past soglia_letture reads in one frame every read moves it 1 ms on, so a
// wait that spins inside a frame still times out.
constexpr int soglia_letture = 500;
int32_t orologio = banco::inizio_orologio;
int letture = 0;

// Reads 1 to 500 of a frame give the same time and read 501 gives 1 ms more; a loop waiting 100 ms
// thus ends on read 600.
int32_t orologio_prova()
{
    if (++letture > soglia_letture)
        ++orologio;
    return orologio;
}

// Mouse events of the real X pointer (other tests' windows come and go on the same display) never reach
// the program: only the bench's own, which name no window.
int SDLCALL filtra_mouse_reale(void*, SDL_Event* e)
{
    // Returning 0 drops the event. SDL_PushEvent goes through this filter too, so the bench's
    // mouse events must keep windowID at 0, and a wheel event is dropped whoever sends it.
    switch (e->type) {
    case SDL_MOUSEMOTION: return e->motion.windowID == 0;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e->button.windowID == 0;
    case SDL_MOUSEWHEEL: return 0;
    default: return 1;
    }
}

// Lets the base class build the screens and only tells the bench about them; the end of a frame is
// taken over whole, so the buffer swap is left to the bench.
class piattaforma_prova : public piattaforma_sdl {
public:
    piattaforma_prova(banco& b, bool interfaccia)
        : piattaforma_sdl(interfaccia ? crea_menu_principale : crea_schermo_pannello, crea_installer_reale), b_(b)
    {
    }

    schermo_principale* crea_principale(bool opzioni_prima) override
    {
        schermo_principale* s = piattaforma_sdl::crea_principale(opzioni_prima);
        b_.registra_principale(s);
        return s;
    }
    schermo_installer* crea_installer() override
    {
        schermo_installer* s = piattaforma_sdl::crea_installer();
        b_.registra_installer(s);
        return s;
    }
    void fine_frame() override { b_.fine_frame_banco(); }
    void distruggi_finestra() override
    {
        // Comes before the base call, so the bench no longer hands out screen pointers once the
        // window is gone.
        b_.fine_passata();
        piattaforma_sdl::distruggi_finestra();
    }
    void chiudi_sdl() override {}

private:
    banco& b_;
};

void scrivi(const fs::path& percorso, const std::string& testo)
{
    std::error_code e;
    fs::remove(percorso, e);   // never through a link into the shared run folder
    fs::create_directories(percorso.parent_path());
    std::ofstream f(percorso, std::ios::binary);
    f << testo;
}

}  // namespace

std::string bmp_tinta(int w, int h, colore c)
{
    // w = 8 needs 24 bytes and stays 24; w = 5 needs 15 and becomes 16. An 8 x 8 picture is then
    // 54 + 192 = 246 bytes.
    const int riga = (w * 3 + 3) & ~3;   // rows padded to four bytes
    std::string out(54 + static_cast<size_t>(riga) * h, '\0');
    auto le32 = [&](size_t p, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[p + i] = static_cast<char>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    le32(2, static_cast<uint32_t>(out.size()));
    // Pixels start after the 14-byte file header and the 40-byte info header; each one is stored
    // blue, green, red.
    le32(10, 54);
    le32(14, 40);
    le32(18, static_cast<uint32_t>(w));
    le32(22, static_cast<uint32_t>(h));
    out[26] = 1;
    out[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t p = 54 + static_cast<size_t>(y) * riga + static_cast<size_t>(x) * 3;
            out[p] = static_cast<char>(c.b);
            out[p + 1] = static_cast<char>(c.g);
            out[p + 2] = static_cast<char>(c.r);
        }
    return out;
}

namespace {

// Appends one PNG chunk: big-endian length, type, data, CRC. The length counts the data alone,
// while the CRC covers type and data, so an empty IEND still has a checksum and takes 12 bytes.
void aggiungi_pezzo(std::string& png, const char* tipo, const std::string& dati)
{
    const uint32_t n = static_cast<uint32_t>(dati.size());
    for (int i = 3; i >= 0; --i)
        png.push_back(static_cast<char>(n >> (8 * i)));
    std::string corpo = std::string(tipo, 4) + dati;
    png += corpo;
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(corpo.data()), static_cast<uInt>(corpo.size())));
    for (int i = 3; i >= 0; --i)
        png.push_back(static_cast<char>(crc >> (8 * i)));
}

}  // namespace

std::ostream& operator<<(std::ostream& o, const colore& c)
{
    return o << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

colore colore_skin(int i)
{
    // Far apart from each other, from black, white, magenta and the text colours.
    static const colore tinte[gui::numero_skin] = {
        {200, 0, 0, 255},   {255, 90, 0, 255},   {0, 0, 200, 255},   {0, 120, 255, 255}, {0, 160, 0, 255},
        {100, 100, 100, 255}, {0, 200, 200, 255}, {120, 60, 0, 255},  {200, 120, 40, 255}, {60, 0, 120, 255},
        {140, 40, 200, 255}, {0, 80, 40, 255},   {40, 200, 120, 255}, {80, 80, 0, 255},   {170, 170, 60, 255},
        {255, 180, 180, 255}, {30, 30, 90, 255},  {10, 40, 10, 255},  {90, 0, 40, 255},   {200, 60, 120, 255},
        {60, 120, 60, 255},  {150, 150, 255, 255}, {255, 255, 120, 255},
    };
    return tinte[i];
}

// Parameterised tests have slashes in their names, which would turn into folders in a screenshot
// path.
std::string nome_test()
{
    const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string n = t ? std::string(t->test_suite_name()) + "_" + t->name() : "banco";
    for (char& c : n)
        if (c == '/')
            c = '_';
    return n;
}

banco::banco(const impostazioni& i) : impostazioni_(i)
{
    std::string modello = (fs::temp_directory_path() / "quvui-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> nome(modello.begin(), modello.end());
    nome.push_back('\0');
    if (mkdtemp(nome.data()) == nullptr)
        throw std::runtime_error("mkdtemp");
    cartella_ = nome.data();
    prepara_albero();
}

banco::~banco()
{
    std::error_code e;
    // remove_all deletes links without following them, so the shared run folder keeps its files;
    // the error code keeps a failed removal from throwing.
    fs::remove_all(cartella_, e);
}

void banco::prepara_albero()
{
    const char* origine_env = std::getenv("QUV_RUN_DIR");
    const fs::path origine = origine_env ? origine_env : "";
    fs::create_directories(cartella_ / "log");
    fs::create_directories(cartella_ / "config");
    std::error_code e;
    // Links keep the target as given, so QUV_RUN_DIR has to be absolute for them to resolve from
    // inside cartella_.
    fs::create_symlink(origine / "quvsim", cartella_ / "quvsim", e);
    for (const char* sola_lettura : {"musica", "font", "materiali", "oggetti", "postprocessing", "suoni", "scena"})
        if (fs::exists(origine / sola_lettura))
            fs::create_directory_symlink(origine / sola_lettura, cartella_ / sola_lettura);
    for (const char* copiata : {"circuiti", "veicoli"})
        if (fs::exists(origine / copiata))
            fs::copy(origine / copiata, cartella_ / copiata, fs::copy_options::recursive);
    if (impostazioni_.con_gui && fs::exists(origine / "gui")) {
        // A folder of links, so a test's own files and the test skin never reach the shared folder.
        fs::create_directories(cartella_ / "gui");
        for (const auto& voce : fs::directory_iterator(origine / "gui"))
            fs::create_symlink(voce.path(), cartella_ / "gui" / voce.path().filename());
        if (impostazioni_.pelle_prova) {
            // Has to follow the linking: scrivi removes the link of the same name and leaves a
            // real file in its place.
            for (int k = 0; k < gui::numero_skin; ++k)
                scrivi(cartella_ / "gui" / (std::string(gui::nomi_skin[k]) + ".bmp"), bmp_tinta(8, 8, colore_skin(k)));
            scrivi(cartella_ / "gui/logosim.bmp", bmp_tinta(8, 8, colore_logo));
        }
    }
    if (impostazioni_.versione)
        scrivi(cartella_ / "config/versione.config",
               "CNFG\nCONFIG: VERSIONE_INSTALLATA\nVERSIONE: 1.20\nINSTALLATA: 1.20\nNOTE: banco\n");
    if (impostazioni_.file_opzioni) {
        // Works on a local copy. esegui resets opzioni_correnti to its defaults before each run,
        // so the window size reaches the program by way of this file.
        opzioni o = opzioni_correnti;
        o.imposta_predefiniti();
        o.runinwindowhack = 1;
        o.finestra[2] = impostazioni_.larghezza;
        o.finestra[3] = impostazioni_.altezza;
        o.bit_profondita = 24;
        o.campioni_multisample = 0;
        o.delayswaphack = 0;
        std::FILE* f = std::fopen((cartella_ / "config/opzioni.config").c_str(), "w");
        if (f) {
            o.scrivi_opzioni(f);
            std::fclose(f);
        }
    }
    // Last, so a test's own file wins over a link or a config file made above.
    for (const auto& [percorso, testo] : impostazioni_.file)
        scrivi(cartella_ / percorso, testo);
}

std::string banco::log() const
{
    std::ifstream f(cartella_ / "log/log.txt", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The panel sits directly in one kind of top-level object and behind interfaccia in the other. The
// result is null when no screen is built, as a dynamic_cast of null is null, or while the menu has
// no interface.
gui* banco::pannello() const
{
    if (auto* p = dynamic_cast<schermo_pannello*>(principale_))
        return p->pannello;
    auto* m = dynamic_cast<menu_principale*>(principale_);
    return m && m->interfaccia ? m->interfaccia->pannello : nullptr;
}

int banco::esegui(const copione& c)
{
    // The state of an earlier run is cleared so that one bench can run twice; the tree is not
    // rebuilt, so files written by the first run are there for the second.
    copione_ = c;
    fermato_ = false;
    frame_ = 0;
    eventi_.clear();
    mouse_impostato_ = false;
    const fs::path prima = fs::current_path();
    orologio = inizio_orologio;
    letture = 0;
    imposta_orologio_ms(orologio_prova);
    opzioni_correnti.imposta_predefiniti();
    stato_esecuzione = 0;
    piattaforma_prova p(*this, impostazioni_.interfaccia);
    SDL_SetEventFilter(filtra_mouse_reale, nullptr);
    const int esito = esegui_programma((cartella_ / "quvsim").c_str(), p);
    SDL_SetEventFilter(nullptr, nullptr);
    imposta_orologio_ms(nullptr);
    std::error_code e;
    fs::current_path(prima, e);
    // Throws away what the run left in the queue, such as a second SDL_QUIT, which could end the
    // next run early.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    return esito;
}

void banco::registra_principale(schermo_principale* s) { principale_ = s; }

void banco::registra_installer(schermo_installer* s)
{
    auto* r = dynamic_cast<installer_reale*>(s);
    installer_ = r ? r->installer : nullptr;
}

void banco::fine_passata()
{
    principale_ = nullptr;
    installer_ = nullptr;
}

// Keyed by absolute frame. Called from the script at frame 3, a delay of 0 is pushed at the end of
// that same frame and 1 a frame later; a negative delay would name a frame already past and never
// be sent.
void banco::spingi(int ritardo, const SDL_Event& e) { eventi_[frame_ + ritardo].push_back(e); }

void banco::premi_tasto(SDL_Keycode tasto, int frame_giu)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = tasto;
    spingi(0, e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    spingi(frame_giu, e);
}

void banco::muovi_mouse(float x, float y)
{
    mouse_impostato_ = true;
    // SDL counts y from the top, the panel from the bottom. At 800 x 600 the panel point (5, 50)
    // becomes x = 5 * 800 / 80 = 50 and y = (60 - 50) * 600 / 60 = 100.
    mouse_px_[0] = static_cast<int>(x * static_cast<float>(larghezza()) / gui::larghezza_virtuale);
    mouse_px_[1] = static_cast<int>((gui::altezza_virtuale - y) * static_cast<float>(altezza()) / gui::altezza_virtuale);
}

void banco::bottone_mouse(bool giu, int ritardo)
{
    SDL_Event e{};
    e.type = giu ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = giu ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = mouse_px_[0];
    e.button.y = mouse_px_[1];
    spingi(ritardo, e);
}

void banco::clicca(float x, float y)
{
    muovi_mouse(x, y);
    bottone_mouse(true, 0);
    bottone_mouse(false, 1);
}

void banco::clicca_widget(int slot)
{
    gui* g = pannello();
    if (!g) {
        ADD_FAILURE() << "no panel to click on";
        return;
    }
    const elemento_gui& w = g->widget(slot);
    clicca(w.x + w.larghezza / 2.0f, w.y + w.altezza / 2.0f);
}

// The usual 16 ms still come on top at the frame's end: salta(1000) from the script makes the next
// frame start 1016 ms later.
void banco::salta(int ms) { orologio += ms; }

void banco::spingi_dovuti()
{
    // Motion goes first, so the pointer is on the target before a button event of the same frame
    // arrives.
    if (mouse_impostato_) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = mouse_px_[0];
        e.motion.y = mouse_px_[1];
        SDL_PushEvent(&e);
    }
    auto i = eventi_.find(frame_);
    if (i == eventi_.end())
        return;
    for (SDL_Event& e : i->second) {
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
            // The position is taken again here, so a release queued earlier lands where the mouse
            // is now, which is what lets a script drag.
            e.button.x = mouse_px_[0];
            e.button.y = mouse_px_[1];
        }
        SDL_PushEvent(&e);
    }
    eventi_.erase(i);
}

// The script runs first because the back buffer is undefined after the swap, and before the push
// so that input it queues arrives in the next frame. Its first call sees frame() equal to 0. Once
// it returns false it is not called again, but a new quit goes out each frame until the program
// ends.
void banco::fine_frame_banco()
{
    if (!fermato_ && copione_ && !copione_(*this))
        fermato_ = true;
    if (!fermato_ && frame_ >= massimo_frame) {
        ADD_FAILURE() << "the script did not end within " << massimo_frame << " frames";
        fermato_ = true;
    }
    if (fermato_) {
        SDL_Event e{};
        e.type = SDL_QUIT;
        spingi(0, e);
    }
    contesto_gl.fine_frame();
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    spingi_dovuti();
    ++frame_;
    orologio += ms_per_frame;
    letture = 0;
}

colore banco::pixel(int x, int y) const
{
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

colore banco::pixel_virtuale(float x, float y) const
{
    // y is not turned over as in muovi_mouse: glReadPixels counts from the bottom, like the panel.
    return pixel(static_cast<int>(x * static_cast<float>(larghezza()) / gui::larghezza_virtuale),
                 static_cast<int>(y * static_cast<float>(altezza()) / gui::altezza_virtuale));
}

std::string banco::salva_schermata(const std::string& nome) const
{
    const int w = contesto_gl.larghezza_schermo(), h = contesto_gl.altezza_schermo();
    std::vector<unsigned char> pixel(static_cast<size_t>(w) * h * 3);
    // The default alignment of 4 would pad rows whose w * 3 bytes are not a multiple of 4 and
    // write past the end of this tightly sized buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixel.data());
    std::string grezzo;
    grezzo.reserve(static_cast<size_t>(h) * (w * 3 + 1));
    // GL gives the bottom row first and PNG wants the top one, so rows go in backwards, each
    // behind a filter byte 0 (none). At 800 x 600 that is 600 * 2401 = 1440600 bytes.
    for (int y = h - 1; y >= 0; --y) {
        grezzo.push_back('\0');
        grezzo.append(reinterpret_cast<const char*>(&pixel[static_cast<size_t>(y) * w * 3]), static_cast<size_t>(w) * 3);
    }
    // n goes in as the worst-case size and comes back as the real one, to which the string is then
    // cut.
    uLongf n = compressBound(static_cast<uLong>(grezzo.size()));
    std::string compresso(n, '\0');
    compress2(reinterpret_cast<Bytef*>(&compresso[0]), &n, reinterpret_cast<const Bytef*>(grezzo.data()),
              static_cast<uLong>(grezzo.size()), 6);
    compresso.resize(n);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string testa;
    for (uint32_t v : {static_cast<uint32_t>(w), static_cast<uint32_t>(h)})
        for (int i = 3; i >= 0; --i)
            testa.push_back(static_cast<char>(v >> (8 * i)));
    // The explicit length keeps the zero bytes, which would otherwise end the string. The values
    // include 8 bits a channel, colour type 2 (RGB) and no interlacing.
    testa += std::string("\x08\x02\x00\x00\x00", 5);
    aggiungi_pezzo(png, "IHDR", testa);
    aggiungi_pezzo(png, "IDAT", compresso);
    aggiungi_pezzo(png, "IEND", "");

    const char* run = std::getenv("QUV_RUN_DIR");
    const fs::path cartella = (run ? fs::path(run).parent_path() : fs::current_path()) / "test-output" / "ui";
    fs::create_directories(cartella);
    const fs::path percorso = cartella / (nome_test() + "_" + nome + ".png");
    std::ofstream f(percorso, std::ios::binary);
    f << png;
    return percorso.string();
}

bool in_figlio() { return std::getenv("QUV_BANCO_FIGLIO") != nullptr; }

processo_figlio::processo_figlio(const std::string& test, const std::map<std::string, std::string>& ambiente)
{
    char modello[] = "/tmp/quvui-figlio-XXXXXX";
    const int fd = mkstemp(modello);
    if (fd >= 0)
        close(fd);
    file_uscita_ = modello;
    char programma[4096] = {};
    // readlink adds no terminator; the zeroed buffer with one byte held back supplies it.
    const ssize_t n = readlink("/proc/self/exe", programma, sizeof programma - 1);
    if (n <= 0)
        return;
    const std::string filtro = "--gtest_filter=" + test;
    pid_ = fork();
    if (pid_ == 0) {
        setenv("QUV_BANCO_FIGLIO", "1", 1);
        for (const auto& [nome, valore] : ambiente)
            setenv(nome.c_str(), valore.c_str(), 1);
        if (!freopen(file_uscita_.c_str(), "w", stdout) || !freopen(file_uscita_.c_str(), "a", stderr))
            _exit(101);
        execl(programma, programma, filtro.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves the stdio buffers and exit handlers copied
        // from the parent alone, and attendi then reports 102.
        _exit(102);
    }
}

processo_figlio::~processo_figlio()
{
    // pid_ is positive only while the child has not been reaped, so the kill cannot hit a process
    // that later got the same number.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::remove(file_uscita_.c_str());
}

int processo_figlio::attendi(int secondi)
{
    if (pid_ <= 0)
        return -1;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(secondi);
    int esito = -1;
    while (std::chrono::steady_clock::now() < limite) {
        int stato = 0;
        if (waitpid(pid_, &stato, WNOHANG) == pid_) {
            pid_ = -1;
            // Exit status 3 gives 3; death by signal 11 gives 1011, which cannot be taken for an
            // exit status, as those end at 255.
            esito = WIFEXITED(stato) ? WEXITSTATUS(stato) : 1000 + WTERMSIG(stato);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Read only once the child is gone, so what it flushes on a normal exit is included; after a
    // kill the file holds just what had been flushed by then.
    std::ifstream f(file_uscita_, std::ios::binary);
    std::stringstream t;
    t << f.rdbuf();
    uscita_ = t.str();
    return esito;
}

}  // namespace banco_ui
