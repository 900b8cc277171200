// Scripted drives of the demo car whose final state must match, bit for bit, the words recorded from
// the model: replays and network races replay the same arithmetic on every machine, so any change of
// a constant or of the order of floating-point operations in the step shows here. When the model is
// meant to change, the failure prints the new words to paste in.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "QUV3base.h"
#include "terreno_prova.h"
#include "veicolo_prova.h"

namespace {

// The words of a body's state, its components' outputs and the tyres' own state.
class parole_stato {
public:
    std::vector<uint32_t> corpo;  // position, quaternion, momenta
    uint64_t impronta = 0xcbf29ce484222325ull;  // FNV-1a of the component words
    int numero_componenti = 0;

    explicit parole_stato(const veicolo_dy& v)
    {
        for (double x : v.posizione)
            metti(corpo, x);
        for (float x : v.quaternione)
            metti(corpo, x);
        for (double x : v.quantita_moto)
            metti(corpo, x);
        for (double x : v.momento_angolare)
            metti(corpo, x);
        for (int i = 0; i < v.componenti.numero; i++) {
            const componente_dy* c = v.componenti.voci[i];
            for (int k = 0; k < 3; k++) {
                mescola(c->forza[k]);
                mescola(c->coppia[k]);
            }
            if (const auto* r = dynamic_cast<const componente_rotante_dy*>(c))
                mescola(r->velocita_rotazione);
            if (const auto* t = dynamic_cast<const ruota_ttm_dy*>(c)) {
                for (float x : t->temperature)
                    mescola(x);
                mescola(t->momento);
                mescola(t->stato_laterale);
                mescola(t->stato_longitudinale);
                mescola(t->campanatura_dinamica);
                mescola(t->degrado_termico);
                mescola(t->usura_spessore);
                mescola(t->pressione_calda);
                mescola(t->carico_normale);
                mescola(t->angolo_rotolamento);
            }
        }
        numero_componenti = v.componenti.numero;
    }

    // The words as a line of C++ to paste into the test.
    std::string testo() const
    {
        std::string s = "{";
        char b[32];
        for (size_t i = 0; i < corpo.size(); i++) {
            std::snprintf(b, sizeof b, "%s0x%08" PRIx32 "u", i ? ", " : "", corpo[i]);
            s += b;
        }
        std::snprintf(b, sizeof b, "}, 0x%016" PRIx64 "ull", impronta);
        return s + b;
    }

private:
    static void metti(std::vector<uint32_t>& out, float x)
    {
        uint32_t w;
        std::memcpy(&w, &x, 4);
        out.push_back(w);
    }
    static void metti(std::vector<uint32_t>& out, double x)
    {
        uint64_t w;
        std::memcpy(&w, &x, 8);
        out.push_back(static_cast<uint32_t>(w >> 32));
        out.push_back(static_cast<uint32_t>(w));
    }
    template <typename T>
    void mescola(T x)
    {
        unsigned char b[sizeof(T)];
        std::memcpy(b, &x, sizeof b);
        for (unsigned char c : b) {
            impronta ^= c;
            impronta *= 0x100000001b3ull;
        }
    }
};

struct stato_atteso {
    std::vector<uint32_t> corpo;
    uint64_t impronta;
};

void confronta(const veicolo_dy& v, const stato_atteso& atteso)
{
    parole_stato p(v);
    EXPECT_TRUE(p.corpo == atteso.corpo && p.impronta == atteso.impronta)
        << "final state differs from the recorded one; now:\n" << p.testo();
}

class CorsaRegistrata : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    veicolo_dy* veicolo = nullptr;
    int32_t simulazione_prima = flag_simulazione;

    // Damage and wear on, whatever the tests before left.
    void SetUp() override
    {
        flag_simulazione = SIMULAZIONE_DANNI;
        prepara_veicolo_demo();
        veicolo = new veicolo_dy("gt86", "veicoli/%s/modelli/");
    }
    void TearDown() override
    {
        rilascia(veicolo);
        flag_simulazione = simulazione_prima;
    }
};

// Drives a guida_prova (or one on another terrain) through a script of commands.
template <typename G>
void assesta(G& g)
{
    g.comando(CANALE_FRENO_MANO, 1);
    g.passi(600);
    g.comando(CANALE_FRENO_MANO, 0);
}

}  // namespace

// On the asphalt plane: launch in first, manual up-shifts under full throttle, a left curve, an
// up-shift, braking with ABS into a right curve, a down-shift, then traction control out of the curve.
TEST_F(CorsaRegistrata, GuidaSulPianoDaLoStessoStatoRegistrato)
{
    guida_prova g(veicolo);
    g.parti();
    assesta(g);
    veicolo->cambio(0)->imposta_modo(CAMBIO_AUTOMATICO);
    g.marcia(1);
    g.comando(CANALE_ACCELERATORE, 1);
    g.passi(3000);
    veicolo->cambio(0)->imposta_modo(CAMBIO_SENZA_FRIZIONE);
    g.marcia(3);
    g.passi(1500);
    veicolo->sterzo(0)->imposta_sterzo_relativo(-0.15f);
    g.comando(CANALE_ACCELERATORE, 0.7f);
    g.passi(800);
    g.marcia(4);
    veicolo->sterzo(0)->imposta_sterzo_relativo(0.0f);
    g.comando(CANALE_ACCELERATORE, 1);
    g.passi(800);
    g.comando(CANALE_ACCELERATORE, 0);
    g.comando(CANALE_FRENO, 1);
    veicolo->sterzo(0)->imposta_sterzo_relativo(0.2f);
    g.passi(800);
    g.marcia(2);
    g.comando(CANALE_FRENO, 0);
    g.comando(CANALE_ACCELERATORE, 1);
    g.passi(800);
    EXPECT_TRUE(g.sempre_finito);
    EXPECT_GT(g.kmh(), 20.0f);
    confronta(*veicolo, {{0x4014aea2u, 0xc4b5cf74u, 0x3f83e7b8u, 0xcfde49d5u, 0xc04dcd21u, 0x3aba9b8bu, 0x3f7fde91u, 0xbaaa31f9u,
                          0x3d029088u, 0xbac81889u, 0xbfe6b15bu, 0x3119017bu, 0x3fa05909u, 0xc8c8c805u, 0xc02f6f3fu,
                          0xcbf0d095u, 0xbf7e4508u, 0x6d741b2eu, 0x3fecea7bu, 0xc6aa7e06u, 0xbf567a85u, 0x82223beeu},
                         0x079d93821ac9481eull});
}

// Launched at 80 km/h across a terrain of triangles: asphalt, a wet downhill, cambered gravel and soft
// sand, with the automatic gearbox, gentle steering, the computer-driver mode from the gravel on, and
// braking in the sand.
TEST_F(CorsaRegistrata, GuidaSuTerrenoMistoDaLoStessoStatoRegistrato)
{
    terreno_prova terreno;
    superficie_dy asfalto = asfalto_prova();
    superficie_dy ghiaia = asfalto_prova();
    ghiaia.flag = 0x300;
    ghiaia.attrito = 0.6f;
    ghiaia.peso_carico = 0.8f;
    ghiaia.peso_area = 0.5f;
    ghiaia.offset_log_frequenza = 2.0f;
    superficie_dy sabbia = asfalto_prova();
    sabbia.flag = 0x200 | 0xc00;
    sabbia.affondamento = 0.02f;
    sabbia.resistenza = 0.5f;
    superficie_dy bagnato = asfalto_prova();
    bagnato.flag = 0x200 | 0x400;
    bagnato.affondamento = 0.001f;
    bagnato.resistenza = 0.2f;
    terreno.aggiungi_quad(-20, -20, 20, 10, 0.0f, 0.0f, 0.0f, &asfalto);
    terreno.aggiungi_quad(-20, -45, 20, -20, 0.6f, 0.0f, 0.03f, &bagnato);
    terreno.aggiungi_quad(-20, -70, 20, -45, -0.75f, 0.01f, 0.0f, &ghiaia);
    terreno.aggiungi_quad(-20, -150, 20, -70, -0.75f, 0.0f, 0.0f, &sabbia);
    terreno.costruisci();

    guida_prova g(veicolo);
    g.terreno = &terreno;
    g.parti();
    assesta(g);
    veicolo->cambio(0)->imposta_modo(CAMBIO_AUTOMATICO);
    g.lancia(80 * KMH_PROVA);
    g.marcia(3);
    g.comando(CANALE_ACCELERATORE, 1);
    g.passi(1000);
    veicolo->sterzo(0)->imposta_sterzo_relativo(0.05f);
    g.passi(1000);
    veicolo->imposta_guida_ia(true);
    veicolo->sterzo(0)->imposta_sterzo_relativo(-0.05f);
    g.passi(1200);
    g.comando(CANALE_ACCELERATORE, 0.5f);
    g.passi(1000);
    g.comando(CANALE_ACCELERATORE, 0);
    g.comando(CANALE_FRENO, 0.6f);
    g.passi(800);
    EXPECT_TRUE(g.sempre_finito);
    EXPECT_LT(veicolo->posizione[2], -100.0);
    EXPECT_LT(std::fabs(veicolo->posizione[0]), 20.0);
    confronta(*veicolo, {{0x3fed7e40u, 0x204c1041u, 0xbfe7c3a5u, 0x3471d6a3u, 0xc05e6813u, 0x0ad108d5u, 0x3f75785cu, 0xbc182c97u,
                          0xbe914027u, 0x3b11e92du, 0xc0332c92u, 0xac3942deu, 0x3fec7a56u, 0x40fbca67u, 0xc0452385u,
                          0xa87825a3u, 0x3f9a8c3eu, 0xab94a569u, 0xbfe5b0a7u, 0xcf46bc6eu, 0xbfbabaf7u, 0x703a7268u},
                         0x792f9a9222a17b30ull});
}
