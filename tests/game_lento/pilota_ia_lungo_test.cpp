// Long runs of the computer drivers on the demo circuit: laps from the box, learning, a race from the grid
// and a pit stop. Each prints its lap times and its wall-clock time.
#include "game/banco_evento.h"
#include "game/banco_pilota_ia.h"

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "comune/conta_allocazioni.h"

namespace {

using banco_ia::kmh;

class PilotaIALungo : public BancoPilotaIA {
protected:
    std::chrono::steady_clock::time_point inizio = std::chrono::steady_clock::now();

    void TearDown() override
    {
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
        std::printf("wall clock %.1f s\n", s);
        BancoPilotaIA::TearDown();
    }
    // The demo's pit line runs on past the pit-lane cells for 50 segments after the exit, over the run-off
    // between the exit and the track: paved, but off the track's zone.
    bool dopo_uscita_box(int i) const
    {
        const int n = circuito->num_segmenti;
        int fine = -1;
        for (int s = 0; s < n; ++s)
            if ((circuito->segmenti[s].flag & flag_segmento_corsia_box) &&
                !(circuito->segmenti[(s + 1) % n].flag & flag_segmento_corsia_box))
                fine = s;
        const int s = static_cast<int>(segmento_di(static_cast<codice_posizione>(v(i)->tracciamento.codice_pista)));
        return fine >= 0 && (s - fine + n) % n <= 50;
    }
    bool rientro[8] = {true, true, true, true, true, true, true, true};
    bool su_asfalto(int i) const
    {
        for (int w = 0; w < v(i)->ruote.numero; ++w)
            if ((v(i)->ruote.voci[w]->flag_ultimo_contatto & 0x300u) != 0x200u)
                return false;
        return true;
    }
    // Every wheel on tarmac (the surface word of its last contact) wherever the car is on the track, and on
    // the way from the pit exit to the track, until the first step on the track with all four wheels on
    // tarmac after the pit lane, off the track's zone only there. A wheel without contact counts as off.
    void controlla_asfalto(int i)
    {
        const uint32_t z = zona(i);
        if (z == zona_corsia_box || z == zona_area_box) {
            rientro[i] = true;
            return;
        }
        bool uscita = false;
        if (rientro[i]) {
            if (z == zona_tracciato && su_asfalto(i))
                rientro[i] = false;
            else
                uscita = dopo_uscita_box(i);
        }
        if (!uscita) {
            ASSERT_NE(z, zona_fuori_pista) << "off the circuit at " << v(i)->tracciamento.distanza_pista;
        }
        for (int w = 0; w < v(i)->ruote.numero; ++w)
            ASSERT_EQ(v(i)->ruote.voci[w]->flag_ultimo_contatto & 0x300u, 0x200u)
                << "wheel " << w << " off the tarmac at " << v(i)->tracciamento.distanza_pista << " m, zone " << z
                << ", lateral " << v(i)->tracciamento.laterale_pista;
    }
    // Laps of one car in practice from the learned file: its crossings' lap times (the out-lap left out).
    std::vector<int32_t> giri_di_prova(int giri_voluti)
    {
        std::vector<int32_t> giri;
        int ultimo = 0;
        for (int k = 0; k < (giri_voluti + 2) * 80 * 500 && static_cast<int>(giri.size()) < giri_voluti; ++k) {
            passo();
            const pilota* q = p(0);
            EXPECT_FALSE(q->flag & flag_pilota::sospeso);
            if (q->gara.giri_passati != ultimo) {
                ultimo = q->gara.giri_passati;
                if (ultimo > 1)
                    giri.push_back(q->gara.tempo_giro);
            }
        }
        return giri;
    }
    // Never damaged, suspended, given up or stuck.
    void controlla_salute(int i)
    {
        ASSERT_EQ(v(i)->riepilogo_danni, 0u);
        ASSERT_FALSE(p(i)->flag & flag_pilota::sospeso);
        ASSERT_LE(p(i)->tempo_fermo, 16000);
    }
};

TEST_F(PilotaIALungo, OneCarLeavesItsBoxAfterItsStopAndDrivesFiveLaps)
{
    semina_casuale(1);
    prepara_contenuto();
    costruisci(1);
    sessione(tipo_evento::prove | tipo_evento::rifornimento, 1000, 3600000);
    ASSERT_TRUE(p(0)->flag & flag_pilota::sosta_richiesta);
    const int32_t sosta = p(0)->tempo_sosta;
    int32_t uscita = -1;
    std::vector<int32_t> giri;
    int ultimo = 0;
    for (int k = 0; k < 8 * 60 * 500 && p(0)->gara.giri_passati < 6; ++k) {
        passo();
        if (uscita < 0 && zona(0) != zona_area_box)
            uscita = mondo->tempo();
        if (mondo->tempo() > 10 && mondo->tempo() < sosta) {
            ASSERT_TRUE(p(0)->flag & flag_pilota::in_box) << mondo->tempo();
        }
        ASSERT_NO_FATAL_FAILURE(controlla_asfalto(0));
        ASSERT_NO_FATAL_FAILURE(controlla_salute(0));
        if (p(0)->gara.giri_passati != ultimo) {
            ultimo = p(0)->gara.giri_passati;
            if (ultimo > 1)
                giri.push_back(p(0)->gara.tempo_giro);
            std::printf("crossing %d at %d ms, lap %d ms\n", ultimo, mondo->tempo(), p(0)->gara.tempo_giro);
        }
    }
    std::printf("stop %d ms, left the box area at %d ms\n", sosta, uscita);
    EXPECT_GE(uscita, sosta);
    ASSERT_EQ(giri.size(), 5u);
    int64_t totale = 0;
    for (int32_t t : giri)
        totale += t;
    const double media = 5.0 * circuito->lunghezza_totale / (static_cast<double>(totale) / 1000.0) * 3.6;
    std::printf("mean lap speed %.1f km/h\n", media);
    EXPECT_GE(media, 80.0);
}

TEST_F(PilotaIALungo, TenLapsOfPracticeLearnAndASecondRunStartsFromWhatTheFirstWrote)
{
    semina_casuale(7);
    prepara_contenuto();
    costruisci(1);
    const parametri_ia predefiniti = ia()->parametri;
    const float consumo = ia()->consumo_giro, usura = ia()->usura_giro;
    sessione(tipo_evento::prove, 1000, 3600000);
    const std::vector<int32_t> primi = giri_di_prova(10);
    ASSERT_EQ(primi.size(), 10u);
    for (size_t i = 0; i < primi.size(); ++i)
        std::printf("first run, lap %zu: %d ms\n", i + 1, primi[i]);
    int cambiati_d = 0, cambiati_a = 0;
    for (int k = 0; k < ia()->numero_staccate; ++k) {
        cambiati_d += ia()->distanza_staccata[k] != predefiniti.f_dist_base;
        cambiati_a += ia()->accelerazione_staccata[k] != predefiniti.f_vel_base;
    }
    std::printf("braking points %d: %d distance factors and %d accelerations learned; fuel %.3f, wear %.5f\n",
                ia()->numero_staccate, cambiati_d, cambiati_a, ia()->consumo_giro, ia()->usura_giro);
    EXPECT_GT(cambiati_d, 0);
    EXPECT_GT(cambiati_a, 0);
    EXPECT_NE(ia()->consumo_giro, consumo);
    EXPECT_NE(ia()->usura_giro, usura);
    EXPECT_GT(ia()->giri_effettuati, 0);
    // Settled: the last three laps within 2 % of each other.
    const int32_t a = primi[7], b = primi[8], c = primi[9];
    EXPECT_LE(std::max({a, b, c}), std::min({a, b, c}) * 1.02);

    // The second run reads the file the first one wrote when its last driver went.
    smonta();
    const std::string appreso = cartella_temporanea::leggi(banco_ia::percorso_appreso);
    ASSERT_NE(appreso.find("GIRIEFFETTUATI: "), std::string::npos);
    semina_casuale(7);
    costruisci(1);
    EXPECT_TRUE(ia()->completa());
    EXPECT_GT(ia()->giri_effettuati, 0);
    sessione(tipo_evento::prove, 1000, 3600000);
    const std::vector<int32_t> secondi = giri_di_prova(1);
    ASSERT_EQ(secondi.size(), 1u);
    std::printf("second run, lap 1: %d ms (first run %d ms)\n", secondi[0], primi[0]);
    EXPECT_LE(secondi[0], primi[0] * 1.02);
}

// A stint of two laps: at the end of the out-lap the car wants a stop, takes the pit lane, stands in its own
// box refuelling, leaves after its stop and is back on the track after the pit exit.
TEST_F(PilotaIALungo, APracticeStopInItsOwnBox)
{
    semina_casuale(3);
    prepara_contenuto();
    costruisci(1);
    ia()->usura_giro = 0.4f;
    sessione(tipo_evento::prove | tipo_evento::rifornimento, 1000, 3600000);
    ASSERT_EQ(p(0)->giri_stint, 2);
    const int32_t sosta = p(0)->tempo_sosta;
    int fase = 0;  // 0 out-lap, 1 stop wanted, 2 in the pit lane, 3 in the box, 4 left it, 5 back on the track
    int32_t arrivo = -1, partenza = -1;
    float carburante = 0.0f;
    for (int k = 0; k < 200 * 500 && fase < 5; ++k) {
        passo();
        const uint32_t z = zona(0);
        ASSERT_NO_FATAL_FAILURE(controlla_salute(0));
        switch (fase) {
        case 0:
            // The driver sees the crossing at its next step.
            if (p(0)->gara.giri_passati >= 1 && p(0)->giri_visti >= 1) {
                ASSERT_TRUE(p(0)->flag & flag_pilota::sosta_richiesta);
                fase = 1;
            }
            break;
        case 1:
            if (z == zona_corsia_box) {
                EXPECT_TRUE(p(0)->flag & flag_pilota::in_corsia_box);
                fase = 2;
            }
            break;
        case 2:
            if ((p(0)->flag & flag_pilota::in_box) && -u(0) < kmh) {
                arrivo = mondo->tempo();
                carburante = v(0)->serbatoio(0)->carburante();
                fase = 3;
            }
            break;
        case 3:
            if (!(p(0)->flag & flag_pilota::in_box)) {
                partenza = mondo->tempo();
                EXPECT_GE(p(0)->tempo_box, 0);
                EXPECT_FALSE(p(0)->flag & flag_pilota::sosta_richiesta);
                fase = 4;
            } else if (-u(0) < kmh) {
                EXPECT_GE(v(0)->serbatoio(0)->carburante(), carburante);
            }
            break;
        case 4:
            if (z == zona_tracciato)
                fase = 5;
            break;
        }
    }
    std::printf("stop wanted, in the box at %d ms, out at %d ms (stop %d ms), back on the track at %d ms\n", arrivo,
                partenza, sosta, mondo->tempo());
    ASSERT_EQ(fase, 5);
    EXPECT_GE(partenza - arrivo, sosta);
    float sosta_box = 0.0f;
    ASSERT_TRUE(distanza_sosta_box(*circuito, 0, sosta_box));
    EXPECT_GT(v(0)->serbatoio(0)->carburante(), carburante) << "refuelled";
}

// Four cars: a qualifying session gives the grid, then three laps from the lights.
TEST_F(PilotaIALungo, FourCarsQualifyThenRaceThreeLapsFromTheGrid)
{
    semina_casuale(11);
    prepara_contenuto();
    costruisci(4);
    sessione(tipo_evento::qualifica, 1000, 240000);
    int32_t giro_migliore = 0;
    for (int k = 0; k < 260 * 500; ++k) {
        passo();
        for (int i = 0; i < 4; ++i)
            ASSERT_NO_FATAL_FAILURE(controlla_salute(i));
    }
    for (int i = 0; i < 4; ++i) {
        std::printf("qualifying: car %d best lap %d ms, position %d\n", i, p(i)->gara.miglior_giro, p(i)->gara.posizione);
        EXPECT_GT(p(i)->gara.posizione, 0);
        if (p(i)->gara.miglior_giro > 0 && (giro_migliore == 0 || p(i)->gara.miglior_giro < giro_migliore))
            giro_migliore = p(i)->gara.miglior_giro;
    }
    ASSERT_GT(giro_migliore, 0);

    sessione(tipo_evento::gara, 3, 3600000, true);
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(p(i)->gara.posizione, 0) << "positions carried from qualifying";
    const int32_t limite = 3 * giro_migliore * 3 / 2 + 60000;
    int64_t allocazioni = 0;
    int32_t fermo_massimo = 0;
    bool tutti = false;
    while (mondo->tempo() < limite && !tutti) {
        if (mondo->tempo() == 20000) {
            conta_allocazioni conta;
            for (int k = 0; k < 5000; ++k)
                passo();
            allocazioni = conta.numero();
        }
        passo();
        tutti = true;
        for (int i = 0; i < 4; ++i) {
            ASSERT_NO_FATAL_FAILURE(controlla_salute(i));
            fermo_massimo = std::max(fermo_massimo, p(i)->tempo_fermo);
            tutti = tutti && (p(i)->gara.stato & stato_gara::bandiera_scacchi);
        }
    }
    for (int i = 0; i < 4; ++i)
        std::printf("race: car %d position %d laps %d total %d ms\n", i, p(i)->gara.posizione, p(i)->gara.giri_completati,
                    p(i)->gara.fine_ultimo_giro);
    std::printf("chequered by %d ms (limit %d ms); longest stop outside the box %d ms\n", mondo->tempo(), limite,
                fermo_massimo);
    EXPECT_TRUE(tutti);
    EXPECT_LE(fermo_massimo, 16000);
    EXPECT_EQ(allocazioni, 0);
}

// The same through the event itself: four computer drivers of the demo roster, a qualifying session, then
// a three-lap race, every step an event step.
TEST(PilotaIAEvento, FourComputerDriversQualifyAndRaceThroughTheEventStep)
{
    const auto inizio = std::chrono::steady_clock::now();
    cartella_temporanea cartella;
    opzioni_evento opzioni;
    pezzi_evento pezzi;
    semina_casuale(5);
    prepara_contenuto_evento(false);
    const std::string t = cartella_temporanea::leggi(banco_ia::percorso_parametri);
    cartella_temporanea::scrivi(banco_ia::percorso_parametri, banco_ia::con_valori(t, {{"LATOPISTALENTA", "1.200000"},
                                                                                     {"LATOPISTAVELOCE", "1.400000"},
                                                                                     {"LATOPISTAESTERNO", "1.600000"},
                                                                                     {"ANTICIPOCURVBOX", "0.040000"}}));
    cartella_temporanea::scrivi(banco_ia::percorso_appreso, banco_ia::testo_appreso());
    pezzi.qualifica_e_gara(4);
    evento* e = pezzi.e;
    ASSERT_EQ(e->occupa_posto(-1, 0), 0);
    ASSERT_EQ(e->numero_posti(), 4);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(e->pilota_posto(i)->tipo, pilota_ia);
    ASSERT_TRUE(e->pilota_posto(0)->info_ia->completa());

    ASSERT_EQ(e->cambia_sessione(0, 0), 0);
    corri_sessione(e, 250 * 500);
    int32_t giro_migliore = 0;
    for (int i = 0; i < 4; ++i) {
        const pilota* q = e->pilota_posto(i);
        std::printf("qualifying: slot %d best lap %d ms, position %d\n", i, q->gara.miglior_giro, q->gara.posizione);
        if (q->gara.miglior_giro > 0 && (giro_migliore == 0 || q->gara.miglior_giro < giro_migliore))
            giro_migliore = q->gara.miglior_giro;
    }
    ASSERT_GT(giro_migliore, 0);

    ASSERT_EQ(e->cambia_sessione(1, 0), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(e->pilota_posto(i)->gara.posizione, 0) << "positions carried from qualifying";
    const int32_t limite = 3 * giro_migliore * 3 / 2 + 60000;
    const int64_t passi = corri_sessione(e, limite / 2);
    for (int i = 0; i < 4; ++i) {
        const pilota* q = e->pilota_posto(i);
        std::printf("race: slot %d position %d laps %d\n", i, q->gara.posizione, q->gara.giri_completati);
        EXPECT_TRUE(q->gara.stato & stato_gara::bandiera_scacchi) << i;
        EXPECT_FALSE(q->flag & flag_pilota::sospeso) << i;
        EXPECT_EQ(e->veicoli.voci[i]->riepilogo_danni, 0u) << i;
    }
    std::printf("race over after %.1f s of %.1f s allowed; wall clock %.1f s\n", passi * 0.002, limite / 1000.0,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count());
    EXPECT_LT(passi, limite / 2);
}

}  // namespace
