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
    confronta(*veicolo, {{0x402265c6u, 0xcd44d943u, 0x3f83dcaeu, 0x8c6be4e9u, 0xc05632c7u, 0x06ac3e49u, 0x3f7ee179u, 0xba78b381u,
                          0x3dbef067u, 0xbbb989b1u, 0xbfde8100u, 0x0d62dac5u, 0x3f99ebcbu, 0x499e3263u, 0xc03fc008u,
                          0x806a3824u, 0xbf717746u, 0x4ee0e81du, 0x3ffccd3au, 0x6fde3b8bu, 0xbf7245ddu, 0x066d56bfu},
                         0xbad882891c2ef665ull});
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
    confronta(*veicolo, {{0x3fd26faeu, 0xa8273b18u, 0xbfe7c2abu, 0x08a76276u, 0xc05f2d63u, 0x985ad2ccu, 0x3f74c19bu, 0xbc194491u,
                          0xbe95fd91u, 0x3b168838u, 0xc035a4fbu, 0x4169fd2eu, 0x3fee4b04u, 0x2a3d63aau, 0xc045da66u,
                          0x81320bc0u, 0xbfae67dfu, 0x416849a6u, 0xbfe66320u, 0x239c122cu, 0xbfabd356u, 0x036a6a94u},
                         0x568ba5ad2ba6ba93ull});
}
