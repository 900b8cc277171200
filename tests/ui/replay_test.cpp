// The replay screen on the real program: from the in-race screen of a local race whose computer drivers are
// running, 'p' enters the replay; seeks, steps and speeds are checked against the poses the test records
// while the session runs live, and leaving gives back the live bodies bit for bit.
#include "ui/banco_ui.h"
#include "ui/stati.h"

#include "CorpoRigidoDYX.h"
#include "Evento.h"
#include "GUI.h"
#include "MondoQUVmodello.h"
#include "PartitaGUI.h"
#include "QUV3GUI.h"
#include "QUV3base.h"
#include "RegistratoreMemoria.h"
#include "ReplayGUI.h"
#include "SchermiReali.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace banco_ui;

namespace {

// A long practice on the demo circuit with the player and two computer drivers.
const char* const evento_prova =
    "CNFG\n\nCONFIG: EVENTO\nVERSIONE: 1.0\n\nNUMSESSIONI: 1\n\n"
    "TIPO: 30000\nGIORNO: 172\nORA: 12\nGIRI: 20\nDURATA: 3600\nLIMITEVELOCITA: 60\nREGOLE: 6\n0 0 1 0 0 2\n";
const char* const roster_prova =
    "CNFG\n\nCONFIG: ROSTER\nVERSIONE: 1.0\n\nNUMPILOTI: 3\n\n"
    "gt86 0 pilota_base Bellandi base Scuderia_Adriatica 1.0 1.0 0 0 1.0 0\n"
    "gt86 0 pilota_base Ferraris base Corse_Monviso 0.993 0.993 0 0 1.0 0\n"
    "gt86 0 pilota_base Lombardo base Team_Etna 0.986 0.986 0 0 1.0 0\n";

impostazioni per_gara()
{
    impostazioni i;
    i.interfaccia = true;
    i.larghezza = 400;   // a small window keeps the software renderer's frames short
    i.altezza = 300;
    i.file["circuiti/demo/config/evento_86_tribute.config"] = evento_prova;
    i.file["veicoli/gt86/config/roster_86_tribute.config"] = roster_prova;
    return i;
}

struct posa {
    double posizione[3];
    float quaternione[4];
};

// The whole live state of a body that the replay must give back.
struct stato_vivo {
    double posizione[3], quantita_moto[3], momento_angolare[3];
    float quaternione[4];
    bool operator==(const stato_vivo& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

std::vector<posa> pose(const mondoQUV_modello& m)
{
    std::vector<posa> p;
    for (int i = 0; i < m.corpi.numero; ++i) {
        posa x;
        std::memcpy(x.posizione, m.corpo(i)->posizione, sizeof x.posizione);
        std::memcpy(x.quaternione, m.corpo(i)->quaternione, sizeof x.quaternione);
        p.push_back(x);
    }
    return p;
}

std::vector<stato_vivo> stati(const mondoQUV_modello& m)
{
    std::vector<stato_vivo> s;
    for (int i = 0; i < m.corpi.numero; ++i) {
        const corpo_rigido_dy* c = m.corpo(i);
        stato_vivo x;
        std::memset(&x, 0, sizeof x);
        std::memcpy(x.posizione, c->posizione, sizeof x.posizione);
        std::memcpy(x.quantita_moto, c->quantita_moto, sizeof x.quantita_moto);
        std::memcpy(x.momento_angolare, c->momento_angolare, sizeof x.momento_angolare);
        std::memcpy(x.quaternione, c->quaternione, sizeof x.quaternione);
        s.push_back(x);
    }
    return s;
}

// Worst distance (m) and quaternion component difference between two sets of poses.
void confronta(const std::vector<posa>& a, const std::vector<posa>& b, double& d, float& q)
{
    d = 0.0;
    q = 0.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        double d2 = 0.0;
        for (int k = 0; k < 3; ++k)
            d2 += (a[i].posizione[k] - b[i].posizione[k]) * (a[i].posizione[k] - b[i].posizione[k]);
        d = std::fmax(d, std::sqrt(d2));
        for (int k = 0; k < 4; ++k)
            q = std::fmax(q, std::fabs(a[i].quaternione[k] - b[i].quaternione[k]));
    }
}

// The live poses at time t: recorded at that tick, or halfway between the ticks either side of it (a seek
// to an odd time replays on the odd grid).
bool posa_viva(const std::map<int32_t, std::vector<posa>>& live, int32_t t, std::vector<posa>& p)
{
    auto it = live.find(t);
    if (it != live.end()) {
        p = it->second;
        return true;
    }
    auto a = live.find(t - 1), b = live.find(t + 1);
    if (a == live.end() || b == live.end())
        return false;
    p = a->second;
    for (size_t i = 0; i < p.size(); ++i) {
        for (int k = 0; k < 3; ++k)
            p[i].posizione[k] = 0.5 * (a->second[i].posizione[k] + b->second[i].posizione[k]);
        for (int k = 0; k < 4; ++k)
            p[i].quaternione[k] = 0.5f * (a->second[i].quaternione[k] + b->second[i].quaternione[k]);
    }
    return true;
}

// A step of the script, run in the frame its wait brings it to; a step returning false is run again in the
// next frame (a wait for a condition).
struct passo {
    int attesa;
    std::function<bool(quv3_gui&)> fai;
};

// Four clicks to the race (intro, RACE, SELECT, SELECT), then the steps; the run ends after the last.
copione alla_gara(banco& b, std::vector<passo> passi)
{
    auto fase = std::make_shared<int>(0);
    auto fermo = std::make_shared<int>(0);
    auto prossimo = std::make_shared<size_t>(0);
    auto quando = std::make_shared<int>(-1);
    (void)b;
    return [=](banco& bb) {
        quv3_gui* q = interfaccia(bb);
        if (q == nullptr)
            return bb.frame() < 10;
        if (bb.frame() > 3800) {
            ADD_FAILURE() << "the script did not end: step " << *prossimo << " state " << q->stato;
            return false;
        }
        if (cammina_verso_gara(bb, *q, *fase, *fermo, true))
            return true;
        if (*quando < 0) {
            if (q->stato != stato_quv3_gara)
                return true;
            *quando = bb.frame() + passi[0].attesa;
        }
        if (*prossimo < passi.size() && bb.frame() >= *quando) {
            if (passi[*prossimo].fai(*q)) {
                ++*prossimo;
                if (*prossimo < passi.size())
                    *quando = bb.frame() + passi[*prossimo].attesa;
            }
            if (::testing::Test::HasFatalFailure())
                return false;
        }
        return *prossimo < passi.size();
    };
}

// Clicks the position slider at the value v (0..1).
void clicca_cursore(banco& b, gui& g, float v)
{
    const elemento_gui& w = g.widget(replay_gui::widget_posizione);
    const float lb = w.lunghezza_barra != 0.0f ? w.lunghezza_barra : 1.0f;
    b.clicca(w.x + w.inizio_barra + (v + 0.0004f) * lb, w.y + w.altezza / 2.0f);
}

}  // namespace

TEST(Replay, SeeksStepsAndPlaysTheSessionAndGivesTheLiveSessionBack)
{
    banco b(per_gara());
    std::map<int32_t, std::vector<posa>> live;   // the bodies' poses at every tick of a stretch of the race
    std::vector<stato_vivo> prima;
    int32_t t_prima = 0, primo = 0, ultimo = 0, t_cerca = 0, t0 = 0;
    int frame_vivi = 0, frame_registrati = 0;
    auto R = [](quv3_gui& q) { return q.replay; };
    auto M = [](quv3_gui& q) -> mondoQUV_modello& { return *q.mondo; };
    const int esito = b.esegui(alla_gara(b, {
        {3, [&](quv3_gui& q) {
             b.clicca_widget(partita_gui::widget_riprendi);
             (void)q;
             return true;
         }},
        {4, [&](quv3_gui& q) {
             EXPECT_EQ(q.partita->stato, partita_gui::stato_guida);
             return true;
         }},
        // 3 s of the race at 100 ms a frame: the computer drivers leave the grid and run.
        {1, [&](quv3_gui& q) {
             (void)q;
             b.salta(84);
             return ++frame_vivi >= 30;
         }},
        // Then one tick a frame, every pose kept.
        {1, [&](quv3_gui& q) {
             M(q).imposta_scala_tempo(-8);
             return true;
         }},
        {2, [&](quv3_gui& q) {
             live[M(q).tempo()] = pose(M(q));
             return ++frame_registrati >= 60;
         }},
        // Half a second more at 100 ms a frame, then the world held, then 'p'.
        {1, [&](quv3_gui& q) {
             M(q).imposta_scala_tempo(1);
             return true;
         }},
        {1, [&](quv3_gui& q) {
             (void)q;
             b.salta(84);
             return ++frame_vivi >= 35;
         }},
        {1, [&](quv3_gui& q) {
             M(q).imposta_scala_tempo(0);
             return true;
         }},
        {1, [&](quv3_gui& q) {
             prima = stati(M(q));
             t_prima = M(q).tempo();
             b.premi_tasto(SDLK_p);
             return true;
         }},
        {4, [&](quv3_gui& q) {
             EXPECT_EQ(q.stato, stato_quv3_replay);
             if (!R(q))
                 return ADD_FAILURE() << "no replay", true;
             gui& g = *q.pannello;
             primo = M(q).tempo_primo_fotogramma();
             ultimo = M(q).tempo_ultimo_fotogramma();
             EXPECT_TRUE(M(q).in_replay);
             EXPECT_EQ(R(q)->stato, replay_gui::stato_pausa);
             EXPECT_EQ(M(q).tempo(), primo);
             EXPECT_EQ(M(q).scala_tempo, 0);
             EXPECT_FALSE(g.widget(replay_gui::widget_indietro).abilitato);
             EXPECT_TRUE(g.widget(replay_gui::widget_avanti).abilitato);
             EXPECT_FALSE(g.widget(replay_gui::widget_pausa).abilitato);
             for (int w = replay_gui::widget_terzo; w <= replay_gui::widget_doppio; ++w)
                 EXPECT_TRUE(g.widget(w).abilitato) << w;
             EXPECT_GT(ultimo - primo, 3000);
             b.salva_schermata("replay");
             // Into the stretch recorded tick by tick.
             const int32_t obiettivo = live.begin()->first + 60;
             clicca_cursore(b, g, static_cast<float>(obiettivo - primo) / static_cast<float>(ultimo - primo));
             return true;
         }},
        {4, [&](quv3_gui& q) {
             EXPECT_EQ(R(q)->stato, replay_gui::stato_pausa);
             EXPECT_EQ(M(q).scala_tempo, 0);
             t_cerca = M(q).tempo();
             std::vector<posa> vivo;
             if (!posa_viva(live, t_cerca, vivo))
                 return ADD_FAILURE() << "seek ended at " << t_cerca << " outside the recorded ticks", true;
             double d;
             float qq;
             confronta(pose(M(q)), vivo, d, qq);
             EXPECT_LT(d, 0.05) << t_cerca;
             EXPECT_LT(qq, 0.01f) << t_cerca;
             EXPECT_TRUE(q.pannello->widget(replay_gui::widget_indietro).abilitato);
             b.clicca_widget(replay_gui::widget_avanti);
             return true;
         }},
        {4, [&](quv3_gui& q) {
             // Forward 40 ms: 20 ticks, still paused, the poses of that time.
             EXPECT_EQ(M(q).tempo(), t_cerca + 40);
             EXPECT_EQ(R(q)->stato, replay_gui::stato_pausa);
             std::vector<posa> vivo;
             if (posa_viva(live, M(q).tempo(), vivo)) {
                 double d;
                 float qq;
                 confronta(pose(M(q)), vivo, d, qq);
                 EXPECT_LT(d, 0.05);
                 EXPECT_LT(qq, 0.01f);
             }
             b.clicca_widget(replay_gui::widget_indietro);
             return true;
         }},
        {4, [&](quv3_gui& q) {
             EXPECT_EQ(M(q).tempo(), t_cerca);
             b.clicca_widget(replay_gui::widget_terzo);
             return true;
         }},
        {4, [&](quv3_gui& q) {
             EXPECT_EQ(M(q).scala_tempo, -3);
             EXPECT_EQ(R(q)->stato, replay_gui::stato_riproduzione);
             EXPECT_TRUE(q.pannello->widget(replay_gui::widget_pausa).abilitato);
             EXPECT_FALSE(q.pannello->widget(replay_gui::widget_avanti).abilitato);
             b.clicca_widget(replay_gui::widget_mezzo);
             return true;
         }},
        {4, [&](quv3_gui& q) {
             EXPECT_EQ(M(q).scala_tempo, -2);
             t0 = M(q).tempo();
             EXPECT_GT(t0, t_cerca);
             b.clicca_widget(replay_gui::widget_pausa);
             return true;
         }},
        {4, [&](quv3_gui& q) {
             EXPECT_EQ(M(q).scala_tempo, 0);
             EXPECT_EQ(R(q)->stato, replay_gui::stato_pausa);
             t0 = M(q).tempo();
             return true;
         }},
        {3, [&](quv3_gui& q) {
             EXPECT_EQ(M(q).tempo(), t0) << "paused";
             // Back to the oldest keyframe, then a few milliseconds on at a third of the speed.
             clicca_cursore(b, *q.pannello, 0.0f);
             return true;
         }},
        {4, [&](quv3_gui& q) {
             EXPECT_EQ(M(q).tempo(), primo);
             b.clicca_widget(replay_gui::widget_terzo);
             return true;
         }},
        {3, [&](quv3_gui& q) {
             b.clicca_widget(replay_gui::widget_pausa);
             (void)q;
             return true;
         }},
        {4, [&](quv3_gui& q) {
             const int32_t t = M(q).tempo();
             EXPECT_GT(t, primo);
             EXPECT_LT(t, primo + 40);
             b.clicca_widget(replay_gui::widget_indietro);
             return true;
         }},
        {4, [&](quv3_gui& q) {
             EXPECT_EQ(M(q).tempo(), primo) << "back does not go below the oldest keyframe";
             EXPECT_FALSE(q.pannello->widget(replay_gui::widget_indietro).abilitato);
             // Near the end, then double speed to the end.
             clicca_cursore(b, *q.pannello, 0.9f);
             return true;
         }},
        {4, [&](quv3_gui& q) {
             EXPECT_LT(M(q).tempo(), ultimo);
             b.clicca_widget(replay_gui::widget_doppio);
             return true;
         }},
        {4, [&](quv3_gui& q) {
             EXPECT_EQ(M(q).scala_tempo, 2);
             return true;
         }},
        {1, [&](quv3_gui& q) {
             if (R(q)->stato != replay_gui::stato_pausa)
                 return false;
             EXPECT_EQ(M(q).tempo(), ultimo);
             EXPECT_EQ(M(q).scala_tempo, 0);
             return true;
         }},
        {2, [&](quv3_gui& q) {
             gui& g = *q.pannello;
             EXPECT_EQ(M(q).tempo(), ultimo);
             for (int w = replay_gui::widget_terzo; w <= replay_gui::widget_doppio; ++w)
                 EXPECT_FALSE(g.widget(w).abilitato) << w;
             EXPECT_FALSE(g.widget(replay_gui::widget_avanti).abilitato);
             b.clicca_widget(replay_gui::widget_doppio);   // disabled: nothing
             return true;
         }},
        {4, [&](quv3_gui& q) {
             EXPECT_EQ(M(q).scala_tempo, 0);
             b.clicca_widget(replay_gui::widget_esci);
             return true;
         }},
        {1, [&](quv3_gui& q) {
             if (q.stato == stato_quv3_replay)
                 return false;
             // The frame that left: the live bodies as they were, scale 1, the live time.
             EXPECT_EQ(q.stato, stato_quv3_gara);
             EXPECT_EQ(q.replay, nullptr);
             EXPECT_FALSE(M(q).in_replay);
             EXPECT_EQ(M(q).scala_tempo, 1);
             EXPECT_EQ(M(q).tempo(), t_prima);
             const std::vector<stato_vivo> dopo = stati(M(q));
             EXPECT_EQ(dopo.size(), prima.size());
             for (size_t i = 0; i < dopo.size() && i < prima.size(); ++i)
                 EXPECT_TRUE(dopo[i] == prima[i]) << "body " << i;
             return true;
         }},
        {20, [&](quv3_gui& q) {
             EXPECT_GT(M(q).tempo(), t_prima + 100) << "the session goes on";
             EXPECT_EQ(q.partita->stato, partita_gui::stato_guida);
             return true;
         }},
    }));
    EXPECT_EQ(esito, 0) << b.log();
    const std::string l = b.log();
    EXPECT_EQ(l.find("problema con menu replay"), std::string::npos) << l;
    EXPECT_EQ(l.find("ERRORE!"), std::string::npos) << l;
}

// Restarted and held at once, the session has recorded fewer than two keyframes: the replay's span is 0 to
// 0, every button but the exit is disabled and the time stays at 0.
TEST(Replay, FewerThanTwoKeyframesDisableTheButtonsAndHoldTheTimeAtZero)
{
    banco b(per_gara());
    auto M = [](quv3_gui& q) -> mondoQUV_modello& { return *q.mondo; };
    const int esito = b.esegui(alla_gara(b, {
        {3, [&](quv3_gui& q) {
             (void)q;
             b.clicca_widget(partita_gui::widget_riavvia);
             return true;
         }},
        {2, [&](quv3_gui& q) {
             // The restart happened in the frame after the click: hold the new session's clock.
             M(q).imposta_scala_tempo(0);
             EXPECT_LT(M(q).tempo(), 100);
             b.clicca_widget(partita_gui::widget_riprendi);
             return true;
         }},
        {3, [&](quv3_gui& q) {
             EXPECT_EQ(q.partita->stato, partita_gui::stato_guida);
             b.premi_tasto(SDLK_p);
             return true;
         }},
        {4, [&](quv3_gui& q) {
             EXPECT_EQ(q.stato, stato_quv3_replay);
             if (!q.replay)
                 return ADD_FAILURE() << "no replay", true;
             EXPECT_EQ(M(q).tempo_primo_fotogramma(), 0);
             EXPECT_EQ(M(q).tempo_ultimo_fotogramma(), 0);
             EXPECT_EQ(q.replay->tempo_primo(), 0);
             EXPECT_EQ(q.replay->tempo_ultimo(), 0);
             EXPECT_EQ(M(q).tempo(), 0);
             gui& g = *q.pannello;
             for (int w = replay_gui::widget_indietro; w <= replay_gui::widget_doppio; ++w)
                 EXPECT_FALSE(g.widget(w).abilitato) << w;
             b.clicca_widget(replay_gui::widget_doppio);   // disabled: nothing
             return true;
         }},
        {4, [&](quv3_gui& q) {
             EXPECT_EQ(M(q).tempo(), 0);
             EXPECT_EQ(M(q).scala_tempo, 0);
             EXPECT_EQ(q.replay->stato, replay_gui::stato_pausa);
             b.clicca_widget(replay_gui::widget_esci);
             return true;
         }},
        {1, [&](quv3_gui& q) {
             if (q.stato == stato_quv3_replay)
                 return false;
             EXPECT_EQ(q.stato, stato_quv3_gara);
             EXPECT_EQ(M(q).scala_tempo, 1);
             return true;
         }},
    }));
    EXPECT_EQ(esito, 0) << b.log();
    EXPECT_EQ(b.log().find("problema con menu replay"), std::string::npos);
}
