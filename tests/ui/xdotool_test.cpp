// The built program itself, on an X display of its own, driven only by keys and clicks through xdotool: from
// the intro to driving on the demo circuit and back to the main menu, then quit, with status 0.
#include "ui/banco_ui.h"

#include "QUV3base.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace banco_ui;
namespace fs = std::filesystem;

namespace {

std::string leggi(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool nel_percorso(const char* programma)
{
    const char* path = std::getenv("PATH");
    std::stringstream s(path ? path : "");
    std::string d;
    while (std::getline(s, d, ':'))
        if (!d.empty() && access((fs::path(d) / programma).c_str(), X_OK) == 0)
            return true;
    return false;
}

}  // namespace

TEST(ProgrammaReale, FromTheIntroToDrivingByXdotoolAndQuitWithStatus0)
{
    for (const char* p : {"xvfb-run", "xdotool", "Xvfb"})
        ASSERT_TRUE(nel_percorso(p)) << p << " is missing: tools/install-deps.sh installs it";
    const char* sorgente = std::getenv("QUV_SOURCE_DIR");
    const char* run = std::getenv("QUV_RUN_DIR");
    ASSERT_NE(sorgente, nullptr);
    ASSERT_NE(run, nullptr);
    constexpr int larghezza = 400, altezza = 300;
    impostazioni imp;
    imp.larghezza = larghezza;
    imp.altezza = altezza;
    banco b(imp);
    const fs::path cartella = b.cartella();
    // The program works in its executable's real folder: a copy, not the link.
    fs::remove(cartella / "quvsim");
    fs::copy_file(fs::path(run) / "quvsim", cartella / "quvsim");
    {
        // Software rendering: the race's view in its opaque pass only.
        opzioni o = opzioni_correnti;
        o.imposta_predefiniti();
        o.runinwindowhack = 1;
        o.finestra[2] = larghezza;
        o.finestra[3] = altezza;
        o.bit_profondita = 24;
        o.campioni_multisample = 0;
        o.delayswaphack = 0;
        o.passate_render = 2;
        o.qualita_ombre = 0;
        o.qualita_riflessi = 0;
        o.effetto_postprocessing = 0;
        o.fattore_lod = 2.0f;
        std::FILE* f = std::fopen((cartella / "config/opzioni.config").c_str(), "w");
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(o.scrivi_opzioni(f));
        std::fclose(f);
    }
    const std::string script = (fs::path(sorgente) / "tests/ui/xdotool_percorso.sh").string();
    const std::string schermo = "-screen 0 " + std::to_string(larghezza) + "x" + std::to_string(altezza) + "x24";
    const std::string errori = (cartella / "xdotool.txt").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setpgid(0, 0);
        if (!freopen(errori.c_str(), "w", stdout) || !freopen(errori.c_str(), "a", stderr))
            _exit(101);
        // A display of its own: the shared one of the parallel tests never sees its keys.
        unsetenv("DISPLAY");
        execlp("xvfb-run", "xvfb-run", "-a", "-s", schermo.c_str(), "sh", script.c_str(), cartella.c_str(),
               std::to_string(larghezza).c_str(), std::to_string(altezza).c_str(), static_cast<char*>(nullptr));
        _exit(102);
    }
    int esito = -1;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(400);
    while (std::chrono::steady_clock::now() < limite) {
        int stato = 0;
        if (waitpid(pid, &stato, WNOHANG) == pid) {
            esito = WIFEXITED(stato) ? WEXITSTATUS(stato) : 1000 + WTERMSIG(stato);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (esito == -1) {
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    const std::string log = leggi(cartella / "log/log.txt");
    EXPECT_EQ(esito, 0) << leggi(errori) << "\n" << leggi(cartella / "uscita.txt") << "\n" << log;
    EXPECT_EQ(log.find("ERRORE!"), std::string::npos) << log;
    EXPECT_EQ(log.find("Exception!"), std::string::npos) << log;
    EXPECT_NE(log.find("QUV3 Engine (unbranded) fermato!"), std::string::npos) << log;
}
