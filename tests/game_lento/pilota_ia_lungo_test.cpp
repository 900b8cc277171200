// Long runs of the computer drivers on the demo circuit: laps from the box, learning, a race from the grid
// and a pit stop. Each prints its lap times and its wall-clock time.
#include "game/banco_pilota_ia.h"

#include <chrono>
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
    // between the exit and the track: the one stretch where a car leaving the pits is off the tarmac.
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
    // Every wheel on tarmac (the surface word of its last contact) wherever the car is on the track, from
    // the first step on the track with all four wheels on tarmac after the pit lane.
    void controlla_asfalto(int i)
    {
        const uint32_t z = zona(i);
        if (z == zona_corsia_box || z == zona_area_box) {
            rientro[i] = true;
            return;
        }
        if (rientro[i]) {
            if (z == zona_tracciato && su_asfalto(i))
                rientro[i] = false;
            else if (dopo_uscita_box(i))
                return;
        }
        ASSERT_NE(z, zona_fuori_pista) << "off the circuit at " << v(i)->tracciamento.distanza_pista;
        for (int w = 0; w < v(i)->ruote.numero; ++w)
            ASSERT_EQ(v(i)->ruote.voci[w]->flag_ultimo_contatto & 0x300u, 0x200u)
                << "wheel " << w << " off the tarmac at " << v(i)->tracciamento.distanza_pista << " m, zone " << z
                << ", lateral " << v(i)->tracciamento.laterale_pista;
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
        if (mondo->tempo() > 10 && mondo->tempo() < sosta)
            ASSERT_TRUE(p(0)->flag & flag_pilota::in_box) << mondo->tempo();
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

}  // namespace
