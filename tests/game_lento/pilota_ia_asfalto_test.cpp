// The computer drivers with the shipped parameters and a line searched with them: through the demo event,
// four of them qualify from their boxes (out of the pits, flying laps, back to the pits under the chequered
// flag) and race three laps from the grid, and no wheel of theirs ever touches the sand.
#include "game/banco_evento.h"
#include "game/banco_pilota_ia.h"

#include <cstdio>

namespace {

using banco_ia::kmh;

// Steps of the session (until every driver is out or the step limit) with the wheel-steps on loose
// ground counted for each car; a wheel without contact counts as nothing.
int64_t corri_contando_sabbia(evento* e, int64_t massimo, int64_t sabbia[4])
{
    int64_t passi = 0;
    for (; passi < massimo; ++passi) {
        bool finita = !e->classifica_sessione.vuota();
        for (pilota* p : e->classifica_sessione)
            if (!(p->gara.stato & stato_gara::fuori_gara))
                finita = false;
        if (finita)
            break;
        e->passo();
        for (int i = 0; i < 4; ++i) {
            const veicolo_modello* v = e->veicoli.voci[i];
            for (int w = 0; w < v->ruote.numero; ++w) {
                const uint32_t f = v->ruote.voci[w]->flag_ultimo_contatto;
                if ((f & 0x300u) == 0x300u) {
                    if (sabbia[i]++ == 0)
                        std::printf("car %d wheel %d on sand at %.1f m, lateral %.2f, %.0f km/h\n", i, w,
                                    v->tracciamento.distanza_pista, v->tracciamento.laterale_pista,
                                    -e->pilota_posto(i)->velocita_longitudinale() / kmh);
                }
            }
        }
    }
    return passi;
}

TEST(PilotaIAAsfalto, WithTheShippedParametersNoWheelTouchesTheSandInQualifyingOrInTheRace)
{
    cartella_temporanea cartella;
    opzioni_evento opzioni;
    pezzi_evento pezzi;
    semina_casuale(5);
    prepara_contenuto_evento(false);
    cartella_temporanea::scrivi(banco_ia::percorso_appreso, banco_ia::testo_appreso(true));
    pezzi.qualifica_e_gara(4);
    evento* e = pezzi.e;
    ASSERT_EQ(e->occupa_posto(-1, 0), 0);
    ASSERT_EQ(e->numero_posti(), 4);
    ASSERT_TRUE(e->pilota_posto(0)->info_ia->completa());

    int64_t sabbia[4] = {0, 0, 0, 0};
    ASSERT_EQ(e->cambia_sessione(0, 0), 0);
    corri_contando_sabbia(e, 300 * 500, sabbia);
    for (int i = 0; i < 4; ++i) {
        const pilota* q = e->pilota_posto(i);
        std::printf("qualifying: slot %d laps %d best %d ms\n", i, q->gara.giri_completati, q->gara.miglior_giro);
        EXPECT_GE(q->gara.giri_completati, 2) << i;
        EXPECT_EQ(sabbia[i], 0) << "qualifying, slot " << i;
    }

    ASSERT_EQ(e->cambia_sessione(1, 0), 0);
    const int64_t passi = corri_contando_sabbia(e, 400 * 500, sabbia);
    for (int i = 0; i < 4; ++i) {
        const pilota* q = e->pilota_posto(i);
        std::printf("race: slot %d position %d laps %d\n", i, q->gara.posizione, q->gara.giri_completati);
        EXPECT_EQ(q->gara.giri_completati, 3) << i;
        EXPECT_TRUE(q->gara.stato & stato_gara::bandiera_scacchi) << i;
        EXPECT_EQ(e->veicoli.voci[i]->riepilogo_danni, 0u) << i;
        EXPECT_EQ(sabbia[i], 0) << "race, slot " << i;
    }
    EXPECT_LT(passi, 400 * 500);
}

}  // namespace
