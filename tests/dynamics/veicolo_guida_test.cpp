// The demo car driven on a flat asphalt plane with scripted commands. Forward is the body's -z axis.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "PassoDYX.h"
#include "veicolo_prova.h"

namespace {

constexpr float KMH = 1.0f / 1800.0f;

class GuidaDemo : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    veicolo_dy* veicolo = nullptr;

    void SetUp() override
    {
        prepara_veicolo_demo();
        veicolo = new veicolo_dy("gt86", "veicoli/%s/modelli/");
    }
    void TearDown() override { rilascia(veicolo); }

    // Reset, fresh tyres, settle on the plane with the handbrake, release it.
    void assesta(guida_prova& g, float x = 0.0f, float z = 0.0f)
    {
        g.parti(x, z);
        g.comando(CANALE_FRENO_MANO, 1);
        g.passi(1000);
        g.comando(CANALE_FRENO_MANO, 0);
        // Tyre temperature moves grip: the manoeuvre's starting tyres are logged.
        std::printf("gomme a %.1f C\n", veicolo->ruota(0)->temperatura(1));
    }
};

// Body translation and rotation plus wheel spin plus the height of the centre of mass.
double energia(const veicolo_dy& v)
{
    double e = 0;
    for (int i = 0; i < 3; i++)
        e += v.quantita_moto[i] * v.quantita_moto[i] / (2.0 * v.massa);
    for (int i = 0; i < 3; i++)
        e += v.momento_angolare[i] * v.momento_angolare[i] / (2.0 * v.inerzia[i]);
    for (int i = 0; i < v.ruote.numero; i++) {
        const ruota_dy* r = v.ruote.voci[i];
        e += 0.5 * r->inerzia * r->velocita_rotazione * r->velocita_rotazione;
    }
    const auto& m = v.cinematica->matrice_locale;
    double y = v.posizione[1];
    for (int i = 0; i < 3; i++)
        y += v.baricentro[i] * m[i][1];
    return e + v.massa * GRAVITA_DY * y;
}

}  // namespace

TEST_F(GuidaDemo, FermaIlPesoSulleRuote)
{
    guida_prova g(veicolo);
    assesta(g);
    g.comando(CANALE_FRENO_MANO, 1);
    // The loads of a standing car swing a little from one step to the next: two steps' mean.
    auto carico_medio = [&g]() {
        float a = g.carico_ruote();
        g.passo();
        return 0.5f * (a + g.carico_ruote());
    };
    EXPECT_NEAR(carico_medio(), g.peso(), 0.03f * g.peso());
    double x = veicolo->posizione[0], z = veicolo->posizione[2];
    g.passi(1000);
    EXPECT_NEAR(carico_medio(), g.peso(), 0.03f * g.peso());
    EXPECT_LT(std::hypot(veicolo->posizione[0] - x, veicolo->posizione[2] - z), 0.01);
    EXPECT_TRUE(g.sempre_finito);
}

TEST_F(GuidaDemo, AcceleraDrittoFinoACento)
{
    guida_prova g(veicolo);
    assesta(g);
    veicolo->cambio(0)->imposta_modo(CAMBIO_AUTOMATICO);
    g.marcia(1);  // first gear (0 neutral, -1 reverse)
    g.comando(CANALE_ACCELERATORE, 1);
    int t0 = g.tempo;
    while (g.kmh() < 100.0f && g.tempo - t0 < 13000 && g.sempre_finito)
        g.passo();
    float secondi = (g.tempo - t0) / 1000.0f;
    std::printf("0-100 km/h in %.2f s, %.1f m\n", secondi, -veicolo->posizione[2]);
    // About 200 hp for about 1250 kg: the tuned car takes 7.4 s.
    EXPECT_GE(secondi, 7.0f);
    EXPECT_LE(secondi, 7.9f);
    EXPECT_LT(std::fabs(veicolo->posizione[0]), 0.5);
    EXPECT_LT(std::fabs(veicolo->cinematica->vel_angolare_mondo[1]), 1e-5f);
}

TEST_F(GuidaDemo, VelocitaMassimaTraMarceEResistenza)
{
    // Full throttle in sixth until the car has settled (acceleration below 0.01 m/s2), then the force
    // balance at that speed: the engine's torque from its curve through the gears and the files'
    // efficiencies at the driven wheels against the car's resistance there, which a coast in neutral
    // from the same speed measures (its deceleration times the mass, with the wheels' spin inertia).
    guida_prova g(veicolo);
    assesta(g);
    scatola_cambio_dy* c = veicolo->cambio(0);
    c->imposta_modo(CAMBIO_SENZA_FRIZIONE);
    motore_dy* m = veicolo->motore(0);
    differenziale_dy* d = veicolo->differenziale(0);
    const int ultima = c->numero_marce.valore - 1;
    const float rapporto = c->marce[ultima].valore * d->rapporto_ponte.valore;  // wheel / engine speed
    const float limite = m->limitatore.valore * rapporto * veicolo->ruota(2)->raggio.valore / KMH;
    g.lancia(240 * KMH);
    g.marcia(ultima - c->folle.valore);
    g.comando(CANALE_ACCELERATORE, 1);
    float prima = g.kmh();
    int secondi = 0;
    for (; secondi < 120; secondi++) {
        g.passi(1000);
        if (std::fabs(g.kmh() - prima) / 3.6f < 0.01f)
            break;
        prima = g.kmh();
    }
    ASSERT_LT(secondi, 120) << "still " << g.kmh() - prima << " km/h per second";
    const float massima = g.kmh();
    ASSERT_EQ(c->lettera_marcia(), '6');

    // Drive force: torque at this engine speed, gearbox 0.97 and differential 0.98, over the loaded radius.
    float curve[3];
    m->valuta_curve(m->velocita_rotazione, curve);
    const float raggio = veicolo->ruota(2)->raggio.valore - 0.012f;  // about 12 mm of tyre deflection
    const double spinta = m->coppia_max.valore * curve[0] * 0.97 * 0.98 / rapporto / raggio;

    // Resistance: 0.2 s in neutral from here.
    double massa = veicolo->massa;
    for (int i = 0; i < veicolo->ruote.numero; i++) {
        const ruota_dy* r = veicolo->ruote.voci[i];
        massa += r->inerzia / (r->raggio.valore * r->raggio.valore);
    }
    g.comando(CANALE_ACCELERATORE, 0);
    g.marcia(0);
    g.passi(20);
    const float v0 = g.avanti();
    g.passi(200);
    const double resistenza = massa * (v0 - g.avanti()) / 100.0;
    std::printf("top speed %.1f km/h (gearing limit %.1f): drive %.1f kgf, resistance %.1f kgf\n", massima, limite,
                spinta / KGF_DY, resistenza / KGF_DY);
    EXPECT_NEAR(spinta, resistenza, 0.03 * resistenza);
    EXPECT_GE(massima, 215.0f);
    EXPECT_LE(massima, 235.0f);
    EXPECT_LT(massima, limite);  // held by the drag below the limiter
}

TEST_F(GuidaDemo, QuintaNonSuperaLaSesta)
{
    // Fifth runs into the limiter below sixth's top speed: the top speed is sixth's.
    guida_prova g(veicolo);
    assesta(g);
    scatola_cambio_dy* c = veicolo->cambio(0);
    c->imposta_modo(CAMBIO_SENZA_FRIZIONE);
    g.lancia(180 * KMH);
    g.marcia(5);
    g.comando(CANALE_ACCELERATORE, 1);
    g.passi(15000);
    EXPECT_EQ(c->lettera_marcia(), '5');
    EXPECT_GT(veicolo->motore(0)->velocita_rotazione, 0.98f * veicolo->motore(0)->limitatore.valore);
    EXPECT_LT(g.kmh(), 215.0f);
}

TEST_F(GuidaDemo, PotenzaAlleRuoteInSesta)
{
    // At a steady speed in sixth the drive on the rear hubs balances the road's moment on them: its power
    // over the engine's is the gearbox's 0.97 times the differential's 0.98 (the clutch loses nothing
    // once it is locked).
    for (float obiettivo : {100.0f, 150.0f}) {
        guida_prova g(veicolo);
        assesta(g);
        scatola_cambio_dy* c = veicolo->cambio(0);
        c->imposta_modo(CAMBIO_SENZA_FRIZIONE);
        g.lancia(obiettivo * KMH);
        g.marcia(6);
        double mozzi = 0, motore = 0;
        for (int i = 0; i < 5000; i++) {
            const float errore = obiettivo - g.kmh();
            g.comando(CANALE_ACCELERATORE, std::fmin(1.0f, std::fmax(0.0f, 0.3f + 0.3f * errore)));
            contatti_corpi_dy(g.corpi, nullptr, g.terreno, g.tempo);
            forze_corpi_dy(g.corpi, g.terreno, g.aria, g.tempo);
            const bool misura = i >= 2500;
            if (misura)
                for (int r = 2; r < 4; r++)
                    mozzi += veicolo->ruota(r)->coppia[0] * veicolo->ruota(r)->velocita_rotazione;
            integra_corpi_dy(g.corpi, g.tempo);
            g.tempo += 2;
            if (misura)
                motore += veicolo->motore(0)->potenza;
        }
        const double rendimento = std::fabs(mozzi) / motore;
        std::printf("%.0f km/h in sixth: hub power / engine power %.4f\n", g.kmh(), rendimento);
        EXPECT_EQ(c->lettera_marcia(), '6');
        EXPECT_NEAR(g.kmh(), obiettivo, 2.0f);
        EXPECT_NEAR(rendimento, 0.97 * 0.98, 0.02) << obiettivo;
    }
}

TEST_F(GuidaDemo, TrazioneControllataInPartenza)
{
    // A clutch dumped at 4500 rpm in first: with the traction control on, the rear wheels' slip ratio
    // stays far below that of the launch without it.
    float picco[2];
    for (int acceso = 0; acceso < 2; acceso++) {
        guida_prova g(veicolo);
        assesta(g);
        veicolo->asr(0)->attiva(acceso == 1);
        scatola_cambio_dy* c = veicolo->cambio(0);
        c->imposta_modo(0);
        motore_dy* m = veicolo->motore(0);
        g.comando(CANALE_FRIZIONE, 1);
        g.passi(100);
        g.marcia(1);
        for (int i = 0; i < 1000; i++) {
            const float errore = 4500.0f - m->velocita_rotazione / 0.00020933335f;
            g.comando(CANALE_ACCELERATORE, std::fmin(1.0f, std::fmax(0.0f, 0.3f + 0.002f * errore)));
            g.passo();
        }
        ASSERT_EQ(c->lettera_marcia(), '1');
        g.comando(CANALE_FRIZIONE, 0);
        g.comando(CANALE_ACCELERATORE, 1);
        picco[acceso] = 0.0f;
        for (int i = 0; i < 1000; i++) {
            g.passo();
            const float v = g.avanti();
            const float giro = 0.5f * (veicolo->ruota(2)->velocita_rotazione + veicolo->ruota(3)->velocita_rotazione) *
                               veicolo->ruota(2)->raggio.valore;
            if (v > 2 * 0.002f)  // from 2 m/s
                picco[acceso] = std::fmax(picco[acceso], (giro - v) / v);
        }
        EXPECT_GT(g.kmh(), 20.0f) << acceso;
    }
    std::printf("peak rear slip ratio %.2f without traction control, %.2f with\n", picco[0], picco[1]);
    EXPECT_GT(picco[0], 1.0f);
    EXPECT_LT(picco[1], 0.5f);
    EXPECT_LT(picco[1], 0.3f * picco[0]);
}

TEST_F(GuidaDemo, SterzoRapidoNonDaEnergia)
{
    // Coasting in neutral with the steering thrown from side to side: the car may only lose speed and
    // must not leave the ground. The body rises a few millimetres as the downforce fades while it slows.
    struct caso {
        float kmh, blocco;  // start speed; share of full lock
        int ogni_ms;        // a flip every so many ms
    } casi[] = {{100, 1.0f, 2}, {100, 0.5f, 2}, {100, 1.0f, 10}, {200, 1.0f, 2}, {0, 1.0f, 2}};
    for (const caso& k : casi) {
        guida_prova g(veicolo);
        assesta(g);
        g.lancia(k.kmh * KMH);
        g.marcia(0);
        g.passi(200);
        auto velocita = [this]() {
            const double* q = veicolo->quantita_moto;
            return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) / veicolo->massa / KMH;
        };
        const double v0 = velocita(), y0 = veicolo->posizione[1];
        double v_max = v0, y_max = y0;
        float lato = 1.0f;
        for (int t = 0; t < 10000 && g.sempre_finito; t += 2) {
            if (t % k.ogni_ms == 0)
                lato = -lato;
            veicolo->sterzo(0)->imposta_sterzo_relativo(lato * k.blocco);
            g.passo();
            v_max = std::fmax(v_max, velocita());
            y_max = std::fmax(y_max, veicolo->posizione[1]);
        }
        std::printf("from %.0f km/h, %.1f lock every %d ms: top %.2f km/h, rise %.4f m, end %.1f km/h\n", k.kmh,
                    k.blocco, k.ogni_ms, v_max, y_max - y0, g.kmh());
        EXPECT_LE(v_max, v0 + 0.05) << k.kmh << " " << k.blocco << " " << k.ogni_ms;
        EXPECT_LT(y_max - y0, 0.02) << k.kmh << " " << k.blocco << " " << k.ogni_ms;
        EXPECT_TRUE(g.sempre_finito);
    }
}

TEST_F(GuidaDemo, RetromarciaSoloAPassoDUomo)
{
    // A gear that would turn the engine backwards is refused and the car keeps its gear.
    struct caso {
        float kmh;       // forward speed (negative: rolling back)
        int marcia;      // gear in (-1 reverse, 0 neutral)
        int comando;     // gear asked for
        char lettera;    // gear after the command
    } casi[] = {{150, 4, -1, '4'}, {60, 0, -1, 'N'}, {-30, -1, 1, 'R'}, {3, 0, -1, 'R'}, {-3, 0, 1, '1'}};
    for (const caso& k : casi) {
        guida_prova g(veicolo);
        assesta(g);
        veicolo->cambio(0)->imposta_modo(CAMBIO_SENZA_FRIZIONE);
        g.lancia(k.kmh * KMH);
        g.marcia(k.marcia);
        g.passi(500);
        g.marcia(k.comando);
        g.passi(500);
        EXPECT_EQ(veicolo->cambio(0)->lettera_marcia(), k.lettera) << k.kmh << " km/h, gear " << k.comando;
        EXPECT_TRUE(g.sempre_finito);
    }
}

TEST_F(GuidaDemo, InFolleLEnergiaCala)
{
    guida_prova g(veicolo);
    assesta(g);
    g.lancia(150 * KMH);
    g.marcia(0);
    g.passi(500);
    double e = energia(*veicolo);
    for (int k = 0; k < 30; k++) {
        g.passi(100);
        double ora = energia(*veicolo);
        EXPECT_LT(ora, e) << "interval " << k;
        e = ora;
    }
    EXPECT_LT(g.kmh(), 150.0f);
    EXPECT_EQ(veicolo->cambio(0)->lettera_marcia(), 'N');
    EXPECT_TRUE(g.sempre_finito);
}

TEST_F(GuidaDemo, FrenaDrittoConESenzaAbs)
{
    // Road tyres stop a car from 100 km/h in about 33 to 42 m; the ABS keeps the grip peak, so it is shorter.
    double distanza[2];
    for (bool abs : {true, false}) {
        guida_prova g(veicolo);
        assesta(g);
        veicolo->abs(0)->attiva(abs);
        g.lancia(100 * KMH);
        g.marcia(0);
        g.passi(100);
        double z0 = veicolo->posizione[2];
        g.comando(CANALE_FRENO, 1);
        int t0 = g.tempo;
        while (g.velocita_mondo() > 0.5f * KMH && g.tempo - t0 < 6000 && g.sempre_finito)
            g.passo();
        double spazio = z0 - veicolo->posizione[2];
        std::printf("100-0 km/h in %.1f m with ABS %s\n", spazio, abs ? "on" : "off");
        distanza[abs] = spazio;
        EXPECT_GE(spazio, 33.0) << abs;
        EXPECT_LE(spazio, 42.0) << abs;
        EXPECT_LT(std::fabs(veicolo->posizione[0]), 1.0) << abs;
        double fermo[2] = {veicolo->posizione[0], veicolo->posizione[2]};
        g.passi(1000);
        EXPECT_LT(std::hypot(veicolo->posizione[0] - fermo[0], veicolo->posizione[2] - fermo[1]), 0.05) << abs;
    }
    EXPECT_LT(distanza[true], distanza[false] - 2.0);
}

TEST_F(GuidaDemo, SterzoConAckermann)
{
    // Half of full lock: input 0.5 x 32 deg / 0.085, box angle 0.0775 x that = 0.2553 rad at reset (linear);
    // the inner wheel gets 0.2553 / (1 - 0.3 x 0.2553) = 0.2765, the outer 0.2553 / (1 + 0.3 x 0.2553) =
    // 0.2371. Their cotangents differ by about track / wheelbase = 1.52 / 2.57.
    scatola_sterzo_dy* s = veicolo->sterzo(0);
    for (float verso : {1.0f, -1.0f}) {
        s->imposta_sterzo_relativo(0.5f * verso);
        const float sinistra = veicolo->ruota(0)->angolo_sterzata, destra = veicolo->ruota(1)->angolo_sterzata;
        const float interna = verso > 0 ? sinistra : destra, esterna = verso > 0 ? destra : sinistra;
        EXPECT_NEAR(interna, 0.2765f * verso, 5e-4f) << verso;
        EXPECT_NEAR(esterna, 0.2371f * verso, 5e-4f) << verso;
        EXPECT_NEAR(1.0f / std::tan(std::fabs(esterna)) - 1.0f / std::tan(std::fabs(interna)), 1.52f / 2.57f, 0.06f);
    }
}

TEST_F(GuidaDemo, SterzoSimmetrico)
{
    // A positive relative steering input turns left: the yaw rate about +y is positive.
    float imbardata[2];
    for (int lato = 0; lato < 2; lato++) {
        guida_prova g(veicolo);
        assesta(g);
        veicolo->cambio(0)->imposta_modo(CAMBIO_AUTOMATICO);
        g.lancia(60 * KMH);
        g.marcia(3);
        veicolo->sterzo(0)->imposta_sterzo_relativo(lato == 0 ? 0.2f : -0.2f);
        for (int k = 0; k < 60; k++) {
            float errore = 60.0f - g.kmh();
            g.comando(CANALE_ACCELERATORE, errore > 0 ? std::fmin(1.0f, 0.2f * errore) : 0.0f);
            g.passi(50);
        }
        imbardata[lato] = g.imbardata();
        EXPECT_LT(std::fabs(veicolo->accelerazione_lineare[0]) / GRAVITA_DY, 1.6f);
    }
    std::printf("yaw rates %f %f rad/s\n", imbardata[0] * 500, imbardata[1] * 500);
    EXPECT_GT(imbardata[0], 0.0f);
    EXPECT_LT(imbardata[1], 0.0f);
    EXPECT_NEAR(-imbardata[1], imbardata[0], 0.1f * imbardata[0]);
}

TEST_F(GuidaDemo, AerodinamicaADuecento)
{
    guida_prova g(veicolo);
    assesta(g);
    g.lancia(200 * KMH);
    g.marcia(0);
    // The body bounces as the downforce comes on at once: let the suspension settle.
    g.passi(1200);
    carenatura_dy* e = veicolo->carenatura(0);
    // Average over a few ticks: the forces read between the force pass and the integration.
    auto* sezione = static_cast<sezione_aerodinamica_dy*>(e->superfici.voci[0]);
    double drag = 0, drag_curva = 0, lift = 0, lift_curva = 0, carico = 0, deportanza = 0;
    const int n = 100;
    for (int i = 0; i < n; i++) {
        contatti_corpi_dy(g.corpi, nullptr, g.terreno, g.tempo);
        forze_corpi_dy(g.corpi, g.terreno, g.aria, g.tempo);
        float s = g.velocita_mondo();
        drag += e->forza[2];
        drag_curva += e->drag(s) * sezione->forza_lavoro[2];
        lift += e->forza[1];
        lift_curva += e->lift(s) * sezione->forza_lavoro[1];
        carico += g.carico_ruote();
        deportanza -= e->forza[1] + veicolo->alettone(0)->forza[1];
        integra_corpi_dy(g.corpi, g.tempo);
        g.tempo += 2;
        ASSERT_TRUE(finito(*veicolo)) << g.tempo;
    }
    EXPECT_NEAR(drag, drag_curva, 0.01 * drag_curva);
    EXPECT_NEAR(lift, lift_curva, 0.01 * std::fabs(lift_curva));
    // 140 kgf of drag and 25 of downforce at 200 km/h in the file.
    const double q = std::pow(g.kmh() / 200.0, 2);
    EXPECT_NEAR(drag / n / KGF_DY, 140.0 * q, 3.0);
    EXPECT_NEAR(-lift / n / KGF_DY, 25.0 * q, 1.0);
    // The wheels carry the weight and the downforce of the bodywork and the wing.
    double extra = carico / n - g.peso();
    std::printf("downforce %.1f kgf, extra wheel load %.1f kgf\n", deportanza / n / KGF_DY, extra / KGF_DY);
    EXPECT_NEAR(extra, deportanza / n, 0.05 * deportanza / n);
    EXPECT_TRUE(std::isfinite(veicolo->calcola_fattore_carico_aero(g.avanti())));
}

TEST_F(GuidaDemo, ScieRiduconoIlDragDiChiSegue)
{
    // The follower is a second demo car 10 m behind; the world's slipstream step is acted out with
    // 5 m track segments: a car lays its wake into the segment it has just left and feels the
    // strongest wake of the one it is in.
    veicolo_dy* dietro = new veicolo_dy("gt86", "veicoli/%s/modelli/");
    guida_prova davanti_g(veicolo), dietro_g(dietro);
    assesta(davanti_g, 0.0f, 0.0f);
    assesta(dietro_g, 0.0f, 10.0f);
    davanti_g.lancia(150 * KMH);
    dietro_g.lancia(150 * KMH);
    davanti_g.marcia(0);
    dietro_g.marcia(0);
    // The world's air: 5 m track segments, each keeping the wakes laid into it.
    struct scie_per_segmento : aria_corpi_dy {
        std::map<int, scia_dy> segmenti;
        std::map<const corpo_rigido_dy*, int> precedente;
        static int segmento(const corpo_rigido_dy* c) { return (int)std::floor(-c->posizione[2] / 5.0); }
        scia_dy& trail(int s)
        {
            auto it = segmenti.find(s);
            if (it == segmenti.end()) {
                it = segmenti.emplace(s, scia_dy{}).first;
                it->second.inizializza();
            }
            return it->second;
        }
        void prepara(corpo_rigido_dy* c, int tempo, ambiente_dy& aria) override
        {
            int s = segmento(c);
            int& prima = precedente.emplace(c, s).first->second;
            if (s != prima) {
                float w[3];
                float k = c->calcola_scia(aria, w);
                trail(prima).aggiungi_campione(tempo, w, (float)c->posizione[0], k);
                prima = s;
            }
            float scia[3];
            trail(s).trova_massima(tempo, scia, (float)c->posizione[0]);
            if (std::fabs(scia[0]) + std::fabs(scia[1]) + std::fabs(scia[2]) > KMH)
                c->flag |= CORPO_IN_SCIA;
            else
                c->flag &= ~CORPO_IN_SCIA;
            for (int k = 0; k < 3; k++)
                aria.vento[k] += scia[k];
        }
    } aria_mondo;
    elenco<corpo_rigido_dy> corpi;
    corpi.aggiungi(veicolo);
    corpi.aggiungi(dietro);
    aria_mondo.precedente[veicolo] = scie_per_segmento::segmento(veicolo);
    aria_mondo.precedente[dietro] = scie_per_segmento::segmento(dietro);
    const ambiente_dy aria = {{0, 0, 0}, 20, 1};
    double drag_davanti = 0, drag_dietro = 0;
    int tempo = davanti_g.tempo;
    for (int i = 0; i < 500; i++, tempo += 2) {
        contatti_corpi_dy(corpi, nullptr, &davanti_g.piano, tempo);
        forze_corpi_dy(corpi, &davanti_g.piano, aria, tempo, &aria_mondo);
        if (i >= 400) {
            drag_davanti += veicolo->carenatura(0)->forza[2];
            drag_dietro += dietro->carenatura(0)->forza[2];
        }
        integra_corpi_dy(corpi, tempo);
        ASSERT_TRUE(finito(*veicolo)) << tempo;
        ASSERT_TRUE(finito(*dietro)) << tempo;
    }
    std::printf("drag leader %.1f kgf, follower %.1f kgf\n", drag_davanti / 100 / KGF_DY, drag_dietro / 100 / KGF_DY);
    EXPECT_TRUE(dietro->flag & CORPO_IN_SCIA);
    EXPECT_FALSE(veicolo->flag & CORPO_IN_SCIA);
    EXPECT_LT(drag_dietro, 0.8 * drag_davanti);
    EXPECT_GT(drag_dietro, 0.0);
    rilascia(dietro);
}

TEST_F(GuidaDemo, StessaCorsaStessoStato)
{
    veicolo_dy* secondo = new veicolo_dy("gt86", "veicoli/%s/modelli/");
    auto corsa = [this](veicolo_dy* v) {
        guida_prova g(v);
        assesta(g);
        v->cambio(0)->imposta_modo(CAMBIO_AUTOMATICO);
        g.marcia(1);
        g.comando(CANALE_ACCELERATORE, 1);
        g.passi(1500);
        v->sterzo(0)->imposta_sterzo_relativo(0.2f);
        g.comando(CANALE_FRENO, 0.5f);
        g.passi(500);
    };
    corsa(veicolo);
    corsa(secondo);
    EXPECT_EQ(std::memcmp(veicolo->posizione, secondo->posizione, sizeof veicolo->posizione), 0);
    EXPECT_EQ(std::memcmp(veicolo->quaternione, secondo->quaternione, sizeof veicolo->quaternione), 0);
    EXPECT_EQ(std::memcmp(veicolo->quantita_moto, secondo->quantita_moto, sizeof veicolo->quantita_moto), 0);
    EXPECT_EQ(std::memcmp(veicolo->momento_angolare, secondo->momento_angolare, sizeof veicolo->momento_angolare), 0);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(veicolo->ruota(i)->velocita_rotazione, secondo->ruota(i)->velocita_rotazione);
    EXPECT_GT(-veicolo->posizione[2], 1.0);
    rilascia(secondo);
}
TEST_F(GuidaDemo, VolanteRiportaAlCentro)
{
    // The tyres' steering moments through the box: at 60 km/h, steered either way, the wheel is
    // pushed back towards the middle, by about as much on each side.
    float coppia[2];
    for (int lato = 0; lato < 2; lato++) {
        guida_prova g(veicolo);
        assesta(g);
        g.lancia(60 * KMH);
        g.marcia(0);
        const float verso = lato == 0 ? 1.0f : -1.0f;
        veicolo->sterzo(0)->imposta_sterzo_relativo(0.1f * verso);
        g.passi(600);
        float b, c;
        veicolo->sterzo(0)->calcola_coppia_volante(coppia[lato], b, c, true);
        ASSERT_TRUE(std::isfinite(coppia[lato]));
    }
    std::printf("wheel torque %f %f\n", coppia[0], coppia[1]);
    EXPECT_LT(coppia[0], 0.0f);
    EXPECT_GT(coppia[1], 0.0f);
    EXPECT_NEAR(-coppia[1], coppia[0], 0.2f * std::fabs(coppia[0]));
}
