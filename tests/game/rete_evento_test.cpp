// A host and a client of one event in two processes on 127.0.0.1, each on its own copy of the demo content
// and each stepping its event paced to real time: the descriptor request, the slot queries, a refused and a
// proper join, the session exchange, the client's car mirrored on the host, a lap counted on both sides,
// and the client leaving. The two sides tell each other what they saw through small files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CircuitoModello.h"
#include "game/banco_evento.h"
#include "network/AiutoRete.h"

namespace {

namespace fs = std::filesystem;
using orologio = std::chrono::steady_clock;

// Slot the client joins and drives. The host reads its own copy of the car from the same slot,
// while slot 0 is taken by the host and slot 1 must stay with a computer driver.
constexpr int32_t posto_client = 3;

// A note from one side to the other: written whole, then renamed into place.
void scrivi_nota(const fs::path& bacheca, const std::string& nome, const std::string& testo)
{
    // The other process polls for the final name, so the text goes to a temporary name first.
    // Written directly, a note could be read while still empty or half done.
    const fs::path t = bacheca / (nome + ".tmp");
    {
        // The inner scope closes the stream, and so flushes it, before the rename makes the note
        // visible.
        std::ofstream f(t);
        f << testo;
    }
    fs::rename(t, bacheca / nome);
}

// Returns false and leaves testo alone until the note exists. Only the first line is read, and the
// file stays where it is, so a caller that must react once has to keep its own flag.
bool leggi_nota(const fs::path& bacheca, const std::string& nome, std::string& testo)
{
    std::ifstream f(bacheca / nome);
    if (!f)
        return false;
    std::getline(f, testo);
    return true;
}

// The steps that bring the world to its target time, at most 100, then a short sleep; dopo runs after each.
template <typename F>
void passi_tempo_reale(evento* e, F dopo)
{
    // The cap of 100 steps makes the call return even when the world lags far behind its target,
    // so the deadlines in the callers' loops still get checked.
    for (int n = 0; n < 100 && e->mondo->tempo() < e->mondo->tempo_obiettivo(); ++n) {
        e->passo();
        dopo();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
}
void passi_tempo_reale(evento* e)
{
    passi_tempo_reale(e, [] {});
}

// Joins the session until the device has its own id, within the time.
bool entra_in_sessione(int secondi)
{
    // False means either that the device failed to receive or that the time ran out; callers treat
    // both as no session.
    const auto limite = orologio::now() + std::chrono::seconds(secondi);
    while (orologio::now() < limite) {
        if (!dispositivo_rete.scarta_e_ricevi())
            return false;
        if (dispositivo_rete.id_proprio() > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void opzioni_comuni()
{
    // Both processes set the same values before loading the descriptor. The client compares the
    // laps and durations it scaled itself with those received from the host, so a value changed on
    // one side only would break that comparison.
    opzioni_correnti.piloti_ia_rete = 1;
    opzioni_correnti.giocatori_max = 8;
    opzioni_correnti.password_posti = 1;
    opzioni_correnti.auto_davanti = 4;
    opzioni_correnti.auto_dietro = 2;
    opzioni_correnti.lunghezza_prove = 0.5f;
    opzioni_correnti.lunghezza_qualifica = 0.25f;
    opzioni_correnti.lunghezza_gara = 0.5f;
}

// Puts the car on the ground at the centre of the segment, facing along the lap.
void posa(evento* e, int32_t posto, int32_t segmento)
{
    const segmento_circuito& s = e->circuito->segmenti[segmento];
    float p[3] = {s.centro[0], s.centro[1], s.centro[2]};
    // The height comes from the track at the segment's centre, and the car is placed 0.1 above it
    // so that it does not start inside the ground.
    const float y = e->circuito->calcola_altezza(p);
    e->veicoli.voci[posto]->imposta_posa(p[0], y + 0.1f, p[2], s.angolo, 0.0f, 1.0f, 0.0f);
}

int32_t segmento_a(const circuito_modello* c, float distanza)
{
    const float giro = c->lunghezza_totale;
    // The double fmod brings any distance into one lap, negative ones included. With a lap of
    // 1000, -30 gives -30, then 970, and stays 970; 1030 gives 30.
    distanza = std::fmod(std::fmod(distanza, giro) + giro, giro);
    // The last segment that starts at or before the distance wins. Index 0 is the answer if none
    // does.
    int32_t migliore = 0;
    for (int32_t i = 0; i < c->num_segmenti; ++i)
        if (c->segmenti[i].distanza_inizio <= distanza)
            migliore = i;
    return migliore;
}

// ---- The client, in the child process ----

int falliti = 0;
// A gtest failure recorded in the forked child would never reach the parent's results. Failures
// are therefore printed and counted here, and the count becomes the child's exit status. A failed
// check does not stop the client.
#define CONTROLLA(condizione)                                                     \
    do {                                                                          \
        if (!(condizione)) {                                                      \
            std::printf("client: fallito %s (riga %d)\n", #condizione, __LINE__); \
            std::fflush(stdout);                                                  \
            ++falliti;                                                            \
        }                                                                         \
    } while (0)

int client(const fs::path& bacheca, int porta_server, int porta_locale)
{
    cartella_temporanea cartella;
    opzioni_evento opzioni;
    opzioni_comuni();
    prepara_contenuto_evento(true);
    pezzi_evento pezzi;
    // Loaded before the network device is set up, so these values come from this copy of the
    // content and not from the host.
    pezzi.carica(8);  // the descriptor as this copy would scale it, to compare with the host's
    const descrittore_evento locale = pezzi.descrittore;

    // Cleared so that the later check of SIMULAZIONE_DANNI can only pass if loading the host's
    // descriptor sets the bit again.
    flag_simulazione = 0;
    std::string nota;
    // The host posts this note once its server is up and it has its own id. If the note never
    // comes the client goes on, and the join below fails its checks.
    const auto pronto = orologio::now() + std::chrono::seconds(15);
    while (!leggi_nota(bacheca, "pronto", nota) && orologio::now() < pronto)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    CONTROLLA(dispositivo_rete.inizializza());
    dispositivo_rete.imposta_parametri("prova", "", 8, "ospite", "127.0.0.1", porta_server, porta_locale);
    CONTROLLA(dispositivo_rete.crea_client());
    CONTROLLA(entra_in_sessione(10));
    // Everything after this needs a working session, so the client stops here instead of running
    // into waits that cannot succeed.
    if (falliti)
        return falliti;

    // Descriptor.
    descrittore_evento d{};
    // The same kind of load as before, but now with a session open, so the descriptor is requested
    // from the host.
    CONTROLLA(d.carica("86_tribute", "demo") == 0);
    CONTROLLA(d.numero_sessioni == locale.numero_sessioni);
    for (int s = 0; s < d.numero_sessioni; ++s) {
        CONTROLLA(d.giri[s] == locale.giri[s]);
        CONTROLLA(d.durata[s] == locale.durata[s]);
        for (int j = 0; j < descrittore_evento::regole_sessione; ++j)
            CONTROLLA(d.regole[s][j] == 0);
    }
    CONTROLLA((flag_simulazione & SIMULAZIONE_DANNI) != 0);
    // The event is built from the host's descriptor, not from the local one, so both sides run the
    // same sessions.
    pezzi.descrittore = d;
    pezzi.costruisci();
    evento* e = pezzi.e;
    const int32_t password = e->pilota_posto(posto_client)->codice;

    // Slot queries.
    CONTROLLA(e->verifica_posto(1, e->pilota_posto(1)->codice) == 10);
    // The three queries cover the three answers: 10 for slot 1, which a computer driver holds on
    // the host, even with that slot's own code; 11 for a wrong password; 0 for a slot that may be
    // taken.
    CONTROLLA(e->verifica_posto(posto_client, password + 1) == 11);
    CONTROLLA(e->verifica_posto(posto_client, password) == 0);

    // A copy of the circuit with one listed value nudged, then the proper join.
    {
        // The same circuit name in a folder of its own, where the circuit and its obstacles load from.
        const fs::path qui = fs::current_path();
        fs::create_directories("cambiato/circuiti");
        fs::copy("circuiti/demo", "cambiato/circuiti/demo", fs::copy_options::recursive);
        // The changed circuit and the second event load through relative paths, so the working
        // folder must stay here until both are built.
        fs::current_path("cambiato");
        const char* percorso = "circuiti/demo/modelli/circuito.quvm";
        std::string testo = cartella_temporanea::leggi(percorso);
        const size_t at = testo.find("\n  4 1.0 0 ");
        CONTROLLA(at != std::string::npos);
        // The first eight characters of the match are the newline, two spaces, the 4, a space and
        // 1.0. Replacing just those turns 1.0 into 1.001 and keeps the rest of the row.
        if (at != std::string::npos)
            testo.replace(at, 8, "\n  4 1.001");
        cartella_temporanea::scrivi(percorso, testo);
        circuito_modello* cambiato = new circuito_modello("demo");
        CONTROLLA(cambiato->checksum(0) != e->circuito->checksum(0));
        evento* altro = new evento(pezzi.memoria, cambiato, pezzi.roster, d);
        fs::current_path(qui);
        // A correct password is not enough: with a circuit whose checksum differs the join returns
        // 7. The query after this block proves that the refusal left the slot free.
        CONTROLLA(altro->occupa_posto(posto_client, password) == 7);
        rilascia(altro);
        rilascia(cambiato);
    }
    CONTROLLA(e->verifica_posto(posto_client, password) == 0);
    CONTROLLA(e->occupa_posto(posto_client, password) == 0);
    CONTROLLA(e->pilota_posto(posto_client)->tipo == pilota_locale);
    CONTROLLA(e->pilota_posto(posto_client)->proprietario == dispositivo_rete.id_proprio());
    CONTROLLA(e->mondo->indice_locale == posto_client);
    // The client asks for session 2 and gets 0 as the result, yet ends up in session 0, the one
    // the host's event is in.
    CONTROLLA(e->cambia_sessione(2, 0) == 0);
    CONTROLLA(e->sessione == 0);
    scrivi_nota(bacheca, "sessione", std::to_string(e->mondo->tempo()));

    const circuito_modello* c = e->circuito;
    // One deadline shared by all the driving below. If the world stops advancing, the loops fall
    // through and the checks after them fail, instead of the child hanging. It is shorter than the
    // host's 30 s.
    const auto limite = orologio::now() + std::chrono::seconds(20);
    auto corri_fino = [&](tempo_mondo t) {
        while (e->mondo->tempo() < t && orologio::now() < limite)
            passi_tempo_reale(e);
    };
    // The car is put back before every batch of steps, so whatever the simulation does to it in
    // one batch does not add up over the whole hold.
    auto tieni = [&](int32_t segmento, tempo_mondo durata) {
        const tempo_mondo fine = e->mondo->tempo() + durata;
        while (e->mondo->tempo() < fine && orologio::now() < limite) {
            posa(e, posto_client, segmento);
            passi_tempo_reale(e);
        }
    };

    // Mirror: 50 m along the track, held still; its position 2 s later goes to the host.
    corri_fino(e->mondo->tempo() + 1000);
    veicolo_modello* v = e->veicoli.voci[posto_client];
    const int32_t avanti = segmento_a(c, v->tracciamento.distanza_pista + 50.0f);
    tieni(avanti, 2000);
    // The note holds the world time as well as the position, because the host reads it later and
    // must compare its copy at that same time.
    scrivi_nota(bacheca, "posa",
                std::to_string(e->mondo->tempo()) + " " + std::to_string(v->posizione[0]) + " " +
                    std::to_string(v->posizione[1]) + " " + std::to_string(v->posizione[2]));
    CONTROLLA(leggi_nota(bacheca, "posa", nota));

    // Two laps through both sectors and across the line; the host's count comes back.
    pilota* p = e->pilota_posto(posto_client);
    // The stops follow the order of a lap: past the first sector, past the second, just before the
    // line, then just after it. Each is held for 200 ms of world time so that the event steps with
    // the car there.
    for (int giro = 0; giro < 2; ++giro) {
        tieni(c->settore1 + 2, 200);
        tieni(c->settore2 + 2, 200);
        tieni(c->num_segmenti - 3, 200);
        tieni(1, 200);
    }
    const auto attesa = orologio::now() + std::chrono::seconds(3);
    // The car stays held past the line while the count is awaited, so that it does not drift and
    // the event keeps stepping and receiving.
    while (p->gara.giri_completati == 0 && orologio::now() < attesa)
        tieni(1, 20);
    CONTROLLA(p->gara.giri_completati > 0);
    scrivi_nota(bacheca, "giro", std::to_string(p->gara.giri_completati));

    // Leave.
    dispositivo_rete.chiudi();
    // Posted only after the device is closed, so when the host reads it the client has already
    // left.
    scrivi_nota(bacheca, "fine", "1");
    return falliti;
}

TEST(ReteEvento, AHostAndAClientRunOneEventOnTheLoopback)
{
    cartella_temporanea bacheca;
    // Chosen before the fork so that both processes know them: the first is the server's port, the
    // second and third are the local ports of host and client.
    const std::vector<int> porte = aiuto_rete::porte_libere(3);
    // Text still buffered at the fork would exist in both processes and be printed twice.
    std::fflush(stdout);
    const pid_t figlio = fork();
    ASSERT_GE(figlio, 0);
    if (figlio == 0) {
        // Starts as a failure, so an exception that skips the assignment still gives a failing
        // status.
        int esito = 1;
        try {
            esito = client(bacheca.percorso(), porte[0], porte[2]);
        } catch (const char* t) {
            std::printf("client: eccezione %s\n", t);
        } catch (const std::exception& x) {
            std::printf("client: eccezione %s\n", x.what());
        } catch (...) {
            std::printf("client: eccezione\n");
        }
        std::fflush(stdout);
        // Leaves without running destructors for the parent's objects or returning into gtest. Any
        // count becomes 1, because an exit status keeps only eight bits and 256 failures would
        // read as 0.
        _exit(esito == 0 ? 0 : 1);
    }

    // ---- The host ----
    struct figlio_fermato {
        // Set to -1 once the child is reaped, so that its number is never signalled or waited for
        // again.
        pid_t pid;
        int stato = -1;
        ~figlio_fermato()
        {
            // A failed ASSERT returns from the test at once; this then kills and reaps the client
            // so that it does not outlive the test.
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        bool finito()
        {
            // Does not block. The call that reaps the child keeps its status in stato, and later
            // calls simply return true.
            if (pid > 0 && waitpid(pid, &stato, WNOHANG) == pid)
                pid = -1;
            return pid <= 0;
        }
        bool attendi(int secondi)
        {
            const auto limite = orologio::now() + std::chrono::seconds(secondi);
            while (orologio::now() < limite) {
                if (waitpid(pid, &stato, WNOHANG) == pid) {
                    pid = -1;
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return false;
        }
    } guardia{figlio};

    {
        cartella_temporanea cartella;
        opzioni_evento opzioni;
        opzioni_comuni();
        prepara_contenuto_evento(true);
        // Set only while the descriptor loads, then cleared. The client checks that this bit
        // reaches it through the descriptor.
        flag_simulazione = SIMULAZIONE_DANNI;
        pezzi_evento pezzi;
        pezzi.carica(8);
        flag_simulazione = 0;
        ASSERT_TRUE(dispositivo_rete.inizializza());
        dispositivo_rete.imposta_parametri("prova", "", 8, "host", "127.0.0.1", porte[0], porte[1]);
        ASSERT_TRUE(dispositivo_rete.crea_server());
        ASSERT_TRUE(entra_in_sessione(10));
        scrivi_nota(bacheca.percorso(), "pronto", "1");
        pezzi.costruisci();
        evento* e = pezzi.e;
        ASSERT_EQ(e->occupa_posto(0, 0), 0);
        ASSERT_EQ(e->cambia_sessione(0, 0), 0);
        ASSERT_EQ(e->pilota_posto(1)->tipo, pilota_ia);

        // The host's copy of the client's car, by world time.
        std::vector<std::array<float, 3>> copia(20000, {0, 0, 0});
        const fs::path b = bacheca.percorso();
        std::string nota;
        bool specchio_visto = false, giro_visto = false, fine_vista = false;
        int32_t id_client = 0;
        int32_t giri_prima = -1;
        bool libero_dopo = false, riproduzione = false;
        auto registra_copia = [&] {
            const veicolo_modello* v = e->veicoli.voci[posto_client];
            const tempo_mondo t = e->mondo->tempo();
            // One entry covers two milliseconds, so 20000 entries hold world times 0 to 39999;
            // time 3000 goes to entry 1500. Times outside that range are not recorded.
            if (t >= 0 && t / 2 < static_cast<int>(copia.size()))
                copia[t / 2] = {v->posizione[0], v->posizione[1], v->posizione[2]};
        };
        const auto limite = orologio::now() + std::chrono::seconds(30);
        // Stops early if the client has exited without its last note. The note is looked for again
        // here because the client may post it and exit between two passes, and that must still
        // reach the branch for it below.
        while (orologio::now() < limite && !(guardia.finito() && !fine_vista && !leggi_nota(b, "fine", nota))) {
            passi_tempo_reale(e, registra_copia);
            pilota* p = e->pilota_posto(posto_client);
            const veicolo_modello* v = e->veicoli.voci[posto_client];
            // Remembered while the client is connected, because the owner goes back to 0 when it
            // leaves.
            if (p->proprietario > 1) {
                id_client = p->proprietario;
                riproduzione = (v->flag & RIPRODUZIONE_RETE) != 0;
            }
            if (!specchio_visto && leggi_nota(b, "posa", nota)) {
                specchio_visto = true;
                int tempo = 0;
                float x = 0, y = 0, z = 0;
                ASSERT_EQ(std::sscanf(nota.c_str(), "%d %f %f %f", &tempo, &x, &y, &z), 4);
                ASSERT_GE(tempo, 0);
                ASSERT_LT(tempo / 2, static_cast<int>(copia.size()));
                // A client more than a second ahead fails here, which also bounds the catch-up
                // loop that follows.
                ASSERT_LE(tempo, e->mondo->tempo() + 1000) << "the host runs behind the client";
                // The host may be slightly behind the time in the note. It must step up to it
                // first, or the entry read next would still hold zeros.
                while (e->mondo->tempo() < tempo)
                    passi_tempo_reale(e, registra_copia);
                const std::array<float, 3> q = copia[tempo / 2];
                const float d = std::sqrt((q[0] - x) * (q[0] - x) + (q[1] - y) * (q[1] - y) + (q[2] - z) * (q[2] - z));
                EXPECT_LT(d, 1.0f) << "the host's copy at " << tempo;
                EXPECT_TRUE(riproduzione);
            }
            if (!giro_visto && leggi_nota(b, "giro", nota)) {
                giro_visto = true;
                EXPECT_EQ(p->gara.giri_completati, std::stoi(nota));
                giri_prima = p->gara.giri_completati;
            }
            if (!fine_vista && leggi_nota(b, "fine", nota)) {
                fine_vista = true;
                const auto attesa = orologio::now() + std::chrono::seconds(3);
                // The departure is noticed while the event steps, so it keeps stepping until the
                // slot has no owner or 3 s pass.
                while (p->proprietario != 0 && orologio::now() < attesa)
                    passi_tempo_reale(e);
                libero_dopo = p->proprietario == 0;
                EXPECT_EQ(p->gara.giri_completati, giri_prima) << "the driver keeps its record";
                break;
            }
        }
        EXPECT_GT(id_client, 1);
        EXPECT_TRUE(specchio_visto);
        EXPECT_TRUE(giro_visto);
        EXPECT_TRUE(fine_vista);
        EXPECT_TRUE(libero_dopo);
        EXPECT_TRUE(leggi_nota(b, "sessione", nota));
        dispositivo_rete.chiudi();
    }
    // finito comes first because attendi expects a child that has not been reaped yet.
    ASSERT_TRUE(guardia.finito() || guardia.attendi(10)) << "the client overran";
    // A client ended by a signal has no exit status, so WIFEXITED must hold before the status
    // means anything.
    EXPECT_TRUE(WIFEXITED(guardia.stato) && WEXITSTATUS(guardia.stato) == 0) << "the client's checks failed";
}

}  // namespace
