// The mini installer in the real run: which page the installed version gives, the keys that move it on,
// the download and unpacking driven through a stand-in for the update list and the download calls, and
// Escape in every state.
#include "ui/banco_ui.h"

#include "InstallerMiniGUI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace banco_ui;

namespace {

// Runs the installer frame by frame inside banco and checks its page, its state and the log it
// leaves. The callback given to esegui reads the state and the recorded text lines, presses the
// next key, and returns false to end the run. Text arrives through registro_righe, while
// installazione_finta answers the update and download calls; both register with installer_gui on
// construction and unregister on destruction, so they have to outlive the run. Page checks follow
// a key press by some frames, which gives the installer time to react.
struct riga {
    std::string testo;
    float x, y;
};

// Collects the lines of text the installer draws, from construction to destruction. Lines pile up
// until righe is cleared; tests that search over several frames clear it at the end of a frame, so
// that a search sees the current frame alone.
class registro_righe : public osservatore_righe {
public:
    registro_righe() { installer_gui::imposta_osservatore(this); }
    ~registro_righe() override { installer_gui::imposta_osservatore(nullptr); }
    void riga(const char* testo, float x, float y) override { righe.push_back({testo, x, y}); }
    // The first line with exactly this text, or null. The result points into righe and is invalid
    // after the next clear or append. The word struct is needed because the method riga hides the
    // type of that name inside this class.
    const struct riga* cerca(const std::string& testo) const
    {
        for (const auto& r : righe)
            if (r.testo == testo)
                return &r;
        return nullptr;
    }
    std::vector<struct riga> righe;
};

// An update list of one base archive and a download of scripted chunks.
class installazione_finta : public sorgente_installazione {
public:
    installazione_finta() { installer_gui::imposta_sorgente(this); }
    ~installazione_finta() override { installer_gui::imposta_sorgente(nullptr); }
    // Counts the call and keeps the mask for the test; the pointer stays good while archivio is
    // unchanged. An empty archivio stands for no update.
    const char* file_aggiornamento(int, int maschera) override
    {
        ++richieste;
        maschera_vista = maschera;
        return archivio.c_str();
    }
    int tipo_aggiornamento(int, int) override { return 1; }
    int avvia_download(const char* nome) override
    {
        avviato = nome;
        return dimensione;
    }
    // Hands out pezzi front to back: a positive number is a count of bytes, 0 ends the download
    // and a negative number is an error code. With pezzi used up it keeps returning sempre, so a
    // list without a final 0 gives a download with no end.
    int ricevi_download() override
    {
        ++ricevute;
        if (pezzi.empty())
            return sempre;
        const int r = pezzi.front();
        pezzi.erase(pezzi.begin());
        return r;
    }
    int chiudi_download() override { return ++chiusure, 0; }
    int estrai_archivio(const char* nome, int tipo) override
    {
        estratto = nome;
        tipo_estratto = tipo;
        return esito_estrazione;
    }

    std::string archivio = "base_1_20.zip";
    int dimensione = 1000;
    std::vector<int> pezzi{400, 400, 200, 0};
    int sempre = 1;   // what every receive gives once the pieces are used up
    int esito_estrazione = 0;
    int richieste = 0, maschera_vista = 0, ricevute = 0, chiusure = 0, tipo_estratto = 0;
    std::string avviato, estratto;
};

// Without a version file the installer takes over the run; the options file then decides the first
// page: missing gives NEW INSTALLATION, present gives the update page.
impostazioni senza_installazione(bool opzioni)
{
    impostazioni i;
    i.versione = false;
    i.file_opzioni = opzioni;
    return i;
}

bool c_e_rosso(banco& b, float y_pagina)
{
    // The page is 45 units high: in a window 600 pixels high, y 43.5 becomes row 580. The scan
    // covers the middle third of that row.
    const int y = static_cast<int>(y_pagina * b.altezza() / 45.0f);
    for (int x = b.larghezza() / 3; x < 2 * b.larghezza() / 3; ++x) {
        const colore c = b.pixel(x, y);
        if (c.r > 200 && c.g < 60 && c.b < 60)
            return true;
    }
    return false;
}

bool in_ordine(const std::string& log, const std::string& prima, const std::string& dopo)
{
    // The second search starts where prima was found, so an earlier dopo does not count; a missing
    // prima gives false.
    const size_t a = log.find(prima);
    return a != std::string::npos && log.find(dopo, a) != std::string::npos;
}

}  // namespace

TEST(Installer, ANewInstallationGoesOnWithIToTheUpdateAndYFindsNoUpdate)
{
    banco b(senza_installazione(false));
    registro_righe r;
    int stato_visto[3] = {0, 0, 0};
    const int esito = b.esegui([&](banco& b) {
        installer_gui* ig = b.installer();
        // The installer may not exist yet in the first frames; the limit of 10 ends the run if it
        // does not appear.
        if (!ig)
            return b.frame() < 10;
        const int f = b.frame();
        if (f == 3) {
            stato_visto[0] = ig->stato;
            const riga* titolo = r.cerca("QUV3 INSTALLER V1.20");
            const riga* nuova = r.cerca("NEW INSTALLATION");
            EXPECT_TRUE(titolo && titolo->x == 20.0f && titolo->y == 43.0f);
            EXPECT_TRUE(nuova && nuova->x == 22.0f && nuova->y == 32.0f);
            const riga* sotto = r.cerca("IF YOU ARE INSTALLING QUV3 FOR THE FIRST TIME,");
            EXPECT_TRUE(sotto && sotto->x == 7.0f && sotto->y == 30.0f);
            EXPECT_TRUE(r.cerca("UPDATING") && r.cerca("UPDATING")->y == 20.0f);
            EXPECT_NE(r.cerca("PRESS THE 'ESC' KEY TO EXIT THIS INSTALLER"), nullptr);   // blinking, now shown
            EXPECT_TRUE(c_e_rosso(b, 43.5f));
            b.salva_schermata("nuova");
            b.premi_tasto(SDLK_i);
        }
        if (f == 5) {
            stato_visto[1] = ig->stato;
            const riga* critico = r.cerca("CRITICAL UPDATE");
            EXPECT_TRUE(critico && critico->x == 22.5f && critico->y == 36.0f);
            EXPECT_NE(r.cerca("FROM THE QUVSIM.INVALID WEB SITE"), nullptr);
            b.salva_schermata("aggiornamento");
            b.premi_tasto(SDLK_y);
        }
        if (f == 7) {
            stato_visto[2] = ig->stato;
            EXPECT_EQ(ig->ultimo_risultato, static_cast<int32_t>(0x83000000u));
            const riga* errore = r.cerca("INSTALLATION ERROR");
            EXPECT_TRUE(errore && errore->x == 21.0f && errore->y == 28.0f);
            EXPECT_TRUE(r.cerca("UPDATES NOT AVAILABLE.") && r.cerca("UPDATES NOT AVAILABLE.")->y == 26.0f);
            EXPECT_NE(r.cerca("THIS BUILD CANNOT DOWNLOAD UPDATES!"), nullptr);
            b.salva_schermata("errore");
            b.salta(1024);   // bit 10 of the clock set: the blinking line hides
        }
        if (f == 8) {
            EXPECT_EQ(r.cerca("THIS BUILD CANNOT DOWNLOAD UPDATES!"), nullptr);
            EXPECT_NE(r.cerca("PLEASE, DOWNLOAD UPDATES MANUALLY."), nullptr);
            b.premi_tasto(SDLK_ESCAPE);
        }
        // Without this the search in frame 8 would still find the blinking line drawn in frame 7.
        r.righe.clear();
        return f < 60;
    });
    EXPECT_EQ(esito, 0);
    EXPECT_EQ(stato_visto[0], installer_gui::stato_nuova);
    EXPECT_EQ(stato_visto[1], installer_gui::stato_aggiornamento);
    EXPECT_EQ(stato_visto[2], installer_gui::stato_errore);
    EXPECT_LT(b.frame(), 12);   // Escape ended it, not the script
    EXPECT_TRUE(in_ordine(b.log(), "Exception! Installer terminato - normale esecuzione QUV3 abortita",
                          "Errore in creazione QUV3 gui!!!"))
        << b.log();
}

TEST(Installer, WithTheOptionsFileButNoVersionFileTheUpdatePageShowsAtOnce)
{
    banco b(senza_installazione(true));
    registro_righe r;
    int stato = 0;
    const int esito = b.esegui([&](banco& b) {
        installer_gui* ig = b.installer();
        if (ig && b.frame() == 2) {
            stato = ig->stato;
            EXPECT_NE(r.cerca("CRITICAL UPDATE"), nullptr);
            EXPECT_EQ(r.cerca("NEW INSTALLATION"), nullptr);
            return false;
        }
        r.righe.clear();
        return b.frame() < 10;
    });
    EXPECT_EQ(esito, 0);
    EXPECT_EQ(stato, installer_gui::stato_aggiornamento);
}

TEST(Installer, AHeldKeyCountsOnce)
{
    banco b(senza_installazione(false));
    int contati = 0;
    const int esito = b.esegui([&](banco& b) {
        installer_gui* ig = b.installer();
        if (!ig)
            return b.frame() < 10;
        if (b.frame() == 2)
            b.premi_tasto(SDLK_i, 6);
        // Adds 1 in a frame where tasto is 'I'. Watching up to frame 12 covers the frames after
        // the press too, so a repeat would raise the total above 1.
        contati += ig->tasto == 'I';
        return b.frame() < 12;
    });
    EXPECT_EQ(esito, 0);
    EXPECT_EQ(contati, 1);
}

TEST(Installer, TheArchiveDownloadsInPiecesUnpacksAndWritesTheOptions)
{
    banco b(senza_installazione(false));
    installazione_finta finta;
    registro_righe r;
    std::vector<int> stati;
    const int esito = b.esegui([&](banco& b) {
        installer_gui* ig = b.installer();
        if (!ig)
            return b.frame() < 10;
        stati.push_back(ig->stato);
        if (b.frame() == 2)
            b.premi_tasto(SDLK_i);
        if (b.frame() == 4)
            b.premi_tasto(SDLK_y);
        if (ig->stato == installer_gui::stato_download)
            EXPECT_NE(r.cerca("DOWNLOAD UPDATE"), nullptr);
        if (ig->stato == installer_gui::stato_fatto) {
            // The total reads one more than the 1000 bytes avvia_download returned; 1000 of 1001
            // is 99.9 percent, shown as 100%. The three lines are looked up in the same frame, so
            // the page still shows the download once unpacking is done.
            EXPECT_NE(r.cerca("DOWNLOADING 1000 OF 1001 BYTES - 100%"), nullptr);
            EXPECT_NE(r.cerca("UPDATE CORRECTLY INSTALLED."), nullptr);
            EXPECT_NE(r.cerca("INSTALLING UPDATE..."), nullptr);
            b.salva_schermata("installato");
            return false;
        }
        r.righe.clear();
        return b.frame() < 30;
    });
    EXPECT_EQ(esito, 0);
    EXPECT_EQ(finta.maschera_vista, 3);
    EXPECT_EQ(finta.avviato, "base_1_20.zip");
    EXPECT_EQ(finta.ricevute, 4);   // all four pieces in the first 100 ms
    EXPECT_EQ(finta.chiusure, 1);
    EXPECT_EQ(finta.estratto, "base_1_20.zip");
    EXPECT_EQ(finta.tipo_estratto, 1);
    // The run began without an options file, so the installer must have written this one.
    EXPECT_TRUE(std::filesystem::exists(b.cartella() / "config/opzioni.config"));
    const std::string l = b.log();
    EXPECT_TRUE(in_ordine(l, "base_1_20.zip", "archive found")) << l;
    EXPECT_NE(l.find("started download 1000"), std::string::npos) << l;
}

TEST(Installer, DownloadAndUnpackFailuresEndInTheErrorPageWithTheirCode)
{
    struct caso {
        const char* nome;
        std::string archivio;
        int dimensione;
        std::vector<int> pezzi;
        int estrazione;
        int32_t risultato;
    } casi[] = {
        {"empty name", "", 1000, {}, 0, static_cast<int32_t>(0x83000000u)},
        {"download refused", "a.zip", 0, {}, 0, 0},
        {"receive fails", "a.zip", 10, {5, -7}, 0, -7},
        {"unpack fails", "a.zip", 10, {10, 0}, static_cast<int>(0x85000000u), static_cast<int32_t>(0x85000000u)},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.nome);
        banco b(senza_installazione(true));
        installazione_finta finta;
        finta.archivio = c.archivio;
        finta.dimensione = c.dimensione;
        finta.pezzi = c.pezzi;
        finta.esito_estrazione = c.estrazione;
        int stato = 0;
        int32_t risultato = 0;
        const int esito = b.esegui([&](banco& b) {
            installer_gui* ig = b.installer();
            if (!ig)
                return b.frame() < 10;
            if (b.frame() == 2)
                b.premi_tasto(SDLK_y);
            stato = ig->stato;
            risultato = ig->ultimo_risultato;
            return b.frame() < 8;
        });
        EXPECT_EQ(esito, 0);
        EXPECT_EQ(stato, installer_gui::stato_errore);
        EXPECT_EQ(risultato, c.risultato);
    }
}

TEST(Installer, AReceiveThatNeverEndsGivesUpItsFrameAfter100Milliseconds)
{
    banco b(senza_installazione(true));
    installazione_finta finta;
    finta.pezzi.clear();   // every receive gives 1 byte
    int ricevute_nel_frame = 0;
    const int esito = b.esegui([&](banco& b) {
        installer_gui* ig = b.installer();
        if (!ig)
            return b.frame() < 10;
        if (b.frame() == 2)
            b.premi_tasto(SDLK_y);
        // Reaching this frame with the download still in progress shows that the receive loop
        // returned although no 0 came.
        if (b.frame() == 4) {
            EXPECT_EQ(ig->stato, installer_gui::stato_download);
            ricevute_nel_frame = finta.ricevute;
            b.premi_tasto(SDLK_ESCAPE);   // ends it with the download running
        }
        return b.frame() < 20;
    });
    EXPECT_EQ(esito, 0);
    // How many receives fit in the time depends on the machine, so the test asks for one or more.
    EXPECT_GT(ricevute_nel_frame, 0);
    EXPECT_EQ(finta.chiusure, 1);   // closed by the installer's end
    EXPECT_LT(b.frame(), 8);
}

TEST(Installer, EscapeEndsTheRunInEveryState)
{
    // By the keys before Escape: none (state 1), I (2), I Y with an empty list (16), and through the
    // stand-in: I Y with a download that never ends (4), ... whose unpacking is reached (128).
    struct caso {
        const char* nome;
        bool finta;
        std::vector<SDL_Keycode> tasti;
        std::vector<int> pezzi;
        int32_t stato;
    } casi[] = {
        {"new", false, {}, {}, installer_gui::stato_nuova},
        {"update", false, {SDLK_i}, {}, installer_gui::stato_aggiornamento},
        {"error", false, {SDLK_i, SDLK_y}, {}, installer_gui::stato_errore},
        {"download", true, {SDLK_i, SDLK_y}, {}, installer_gui::stato_download},
        {"done", true, {SDLK_i, SDLK_y}, {10, 0}, installer_gui::stato_fatto},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.nome);
        banco b(senza_installazione(false));
        // Created for the rows that need it; without it the Y key leads to the error page.
        std::unique_ptr<installazione_finta> finta;
        if (c.finta) {
            finta = std::make_unique<installazione_finta>();
            finta->dimensione = 10;
            finta->pezzi = c.pezzi;
        }
        int stato = 0;
        const int esito = b.esegui([&](banco& b) {
            installer_gui* ig = b.installer();
            if (!ig)
                return b.frame() < 10;
            // Keys go out on even frames: frame 2 gives k = 0, frame 4 gives k = 1. Frame 0 would
            // give -1, which the test for frame 2 or later keeps away from the index.
            const int k = (b.frame() - 2) / 2;
            if (b.frame() >= 2 && b.frame() % 2 == 0 && k < static_cast<int>(c.tasti.size()))
                b.premi_tasto(c.tasti[k]);
            // The last key goes out at frame 4 at the latest, which leaves 8 frames for the page
            // to settle. The state is read before Escape is pressed; a run that ends before frame
            // 16 rather than at 40 was ended by that key.
            if (b.frame() == 12) {
                stato = ig->stato;
                b.premi_tasto(SDLK_ESCAPE);
            }
            return b.frame() < 40;
        });
        EXPECT_EQ(esito, 0);
        EXPECT_EQ(stato, c.stato);
        EXPECT_LT(b.frame(), 16);
        EXPECT_TRUE(in_ordine(b.log(), "Exception! Installer terminato - normale esecuzione QUV3 abortita",
                              "Errore in creazione QUV3 gui!!!"));
    }
}
