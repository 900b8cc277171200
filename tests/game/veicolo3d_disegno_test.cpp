// The vehicle presentation drawn, seen and heard: pure tables of its cameras, matrices, deformation,
// debris and instruments; the demo car rendered under GL from its cameras; its acoustics and its sounds
// driven from a scripted vehicle state through the real mixer.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AerodinamicaDYX.h"
#include "KQ_Rumore.h"
#include "Kr8_Materiale.h"
#include "MeccanicaDYX.h"
#include "MeccanicaRuotaDYX.h"
#include "MeccanicaTrasmissioneDYX.h"
#include "MondoQUV3d.h"
#include "QUV3base.h"
#include "Rombex.h"
#include "SoundDevice.h"
#include "Veicolo3d.h"
#include "VeicoloModello.h"
#include "conta_allocazioni.h"
#include "engine3d/luci_prova.h"
#include "game/contenuto_gioco.h"

namespace banco_gl {
bool apri();
const char* errore();
void ripristina_stato();
std::string scrivi_frame(const std::string& nome);
}  // namespace banco_gl

namespace {

constexpr float rpm = 0.00020933335f;

void pixel(int x, int y, unsigned char out[4])
{
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

// Pixels of the frame whose colour is dominated by one channel: 0 red, 2 blue.
int conta_dominanti(int canale)
{
    std::vector<unsigned char> v(128 * 128 * 4);
    glReadPixels(0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, v.data());
    int n = 0;
    for (size_t i = 0; i < v.size(); i += 4) {
        const int c = v[i + canale], a = v[i + (canale + 1) % 3], b = v[i + (canale + 2) % 3];
        if (c > a + 40 && c > b + 40)
            ++n;
    }
    return n;
}

// The demo car and its presentation in a temporary copy of the content.
class Veicolo3dProva : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    veicolo_modello* v = nullptr;
    veicolo3d* p = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(banco_gl::apri()) << banco_gl::errore();
        banco_gl::ripristina_stato();
        ASSERT_TRUE(copia_contenuto_costruito("veicoli/gt86"));
        v = new veicolo_modello("gt86", "pilota_base", "", "base", "GT86");
        p = v->ottieni_veicolo3d();
        v->imposta_posa(0.0f, 0.0f, -10.0f, 0.0f, 0.0f, 1.0f, 0.0f);
        opzioni_correnti.occhio = 0.0f;
    }
    void TearDown() override
    {
        dispositivo_audio.ferma_suoni();
        rilascia(p);
        rilascia(v);
    }

    // One frame of the world with the car, a grey ground and a sun, from camera k.
    void disegna_da(mondoQUV3d& m, int k, bool con_auto = true)
    {
        glViewport(0, 0, 128, 128);
        contesto_gl_viewport();
        glClearColor(0.1f, 0.1f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        p->imposta_telecamera(&m, nullptr, k, 0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        if (con_auto) {
            // The scene pass, then the on-board car alone, as the world's view draws them.
            if (!aggiunto_) {
                m.aggiungi_entita(p);
                aggiunto_ = true;
            }
            m.imposta_passate(PASSATA_OPACA);
            m.disegna();
            if (p->a_bordo)
                m.disegna_entita(p);
        }
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
    }
    static void contesto_gl_viewport();
    // A sun from the upper right and a sky ambient, no fog.
    static void luci(mondoQUV3d& m) { imposta_luci_prova(m, 0.6f, 1.2f, 0.4f); }
    bool aggiunto_ = false;
};

}  // namespace

#include "GLcontext.h"

void Veicolo3dProva::contesto_gl_viewport()
{
    contesto_gl.viewport[0] = contesto_gl.viewport[1] = 0;
    contesto_gl.viewport[2] = contesto_gl.viewport[3] = 128;
    contesto_gl.fattore_aspetto = 1.0f;
}

// Pure tables ---------------------------------------------------------------------------------------

TEST(Veicolo3dCalcoli, CameraIndexWraps)
{
    struct caso {
        int k, numero, atteso;
    } casi[] = {{9, 6, 3}, {5, 2, 1}, {4, 4, 3}, {0, 4, 0}, {2, 4, 2}, {7, 4, 3}, {3, 3, 0}, {1, 0, -1}};
    for (const caso& c : casi)
        EXPECT_EQ(indice_telecamera(c.k, c.numero), c.atteso) << c.k << " of " << c.numero;
}

TEST(Veicolo3dCalcoli, SuspensionStretchFollowsTheWheel)
{
    const float m[3] = {0.3f, 0.2f, 1.0f}, r[3] = {0.7f, 0.3f, 1.0f}, w[3] = {0.7f, 0.4f, 1.1f};
    float s[16];
    matrice_stiramento(m, r, w, s);
    // k = 1 / 0.4: the first column is (1, 0.25, 0.25); the arm's far end (0.4, 0, 0) lands on W - M.
    EXPECT_FLOAT_EQ(s[0], 1.0f);
    EXPECT_FLOAT_EQ(s[1], 0.25f);
    EXPECT_FLOAT_EQ(s[2], 0.25f);
    EXPECT_FLOAT_EQ(s[0] * 0.4f, w[0] - m[0]);
    EXPECT_FLOAT_EQ(s[1] * 0.4f, w[1] - r[1]);
    const float uguale[3] = {0.3f, 0.3f, 1.0f};
    matrice_stiramento(m, uguale, w, s);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(s[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
}

TEST(Veicolo3dCalcoli, ShadowMatrixPutsPointsOnTheGround)
{
    const float piano[4] = {0, 1, 0, -0.2f};  // y = 0.2
    const float luci[2][4] = {{0.3f, 1.0f, -0.5f, 0.0f}, {2.0f, 10.0f, 1.0f, 1.0f}};
    const float punti[3][4] = {{0.5f, 1.2f, -1.0f, 1}, {-2, 0.8f, 3, 1}, {0, 2, 0, 1}};
    for (const auto& l : luci) {
        float s[16];
        matrice_ombra(piano, l, s);
        for (const auto& q : punti) {
            float r[4];
            for (int i = 0; i < 4; ++i)
                r[i] = s[i] * q[0] + s[4 + i] * q[1] + s[8 + i] * q[2] + s[12 + i] * q[3];
            EXPECT_NEAR(r[1] / r[3], 0.2f, 1e-4) << l[3];
        }
    }
}

TEST(Veicolo3dCalcoli, DeformationAtTheImpactAndOutsideItsRadius)
{
    const float c[3] = {0.1f, 0.0f, 0.2f}, v[3] = {0.4f, 0.0f, -0.2f};
    float out[3];
    deforma_punto(c, c, v, out);
    // w = 1: k = 0.25 x noise(20).
    const float k = 0.25f * rumore_interpolato(20.0f);
    EXPECT_FLOAT_EQ(out[0], 0.1f + 0.4f * k);
    EXPECT_FLOAT_EQ(out[2], 0.2f - 0.2f * k);
    EXPECT_FLOAT_EQ(out[1], 0.6f * k * 0.25f);
    const float lontano[3] = {1.2f, 0.0f, 0.2f};
    deforma_punto(lontano, c, v, out);
    EXPECT_EQ(out[0], 1.2f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.2f);
}

TEST(Veicolo3dCalcoli, DebrisWingSlotsPreviewsAndInstruments)
{
    EXPECT_TRUE(frammenti_visibili(5000, 3000));
    EXPECT_FALSE(frammenti_visibili(5001, 3000));
    EXPECT_TRUE(frammenti_visibili(3000, 3000));
    EXPECT_FALSE(frammenti_visibili(2999, 3000)) << "an age below zero is a huge unsigned one";
    EXPECT_EQ(slot_urto(3), slot_urto(19));
    EXPECT_NE(slot_urto(3), slot_urto(4));
    EXPECT_EQ(indice_anteprima(7, 3), 2);
    EXPECT_EQ(indice_anteprima(-1, 3), 0);
    EXPECT_EQ(indice_anteprima(0, 0), -1);
    // A pop-up of duration 3000 shows from 1 ms to 2999 ms after its start.
    const std::pair<int, bool> info[] = {{1000, false}, {1001, true}, {3999, true}, {4000, false}};
    for (auto [adesso, mostra] : info)
        EXPECT_EQ(mostra_info(2, 1000, 2, 3000, adesso), mostra) << adesso;
    EXPECT_FALSE(mostra_info(4, 1000, 2, 3000, 2000)) << "another pop-up kind";
    EXPECT_EQ(segmenti_barra(0.0f, 1.0f, 0, 100.0f), 0);
    EXPECT_EQ(segmenti_barra(1.0f, 0.5f, 8, 2.2f), 3);  // 1.0, 1.5, 2.0
}

// The cars' cameras and acoustics -------------------------------------------------------------------

TEST_F(Veicolo3dProva, OnBoardViewUndoesTheCameraTransformForBothEyes)
{
    mondoQUV3d m;
    contesto_gl_viewport();
    opzioni_correnti.separazione_stereo = 0.5f;
    opzioni_correnti.distanza_osservatore = 0.6f;
    opzioni_correnti.larghezza_schermo_m = 0.5f;
    v->cinematica->vel_lineare_ass[0] = 0.01f;  // sideways, so the chase camera swings
    v->cinematica->vel_lineare_ass[2] = -0.02f;
    for (int k = 1; k < 4; ++k) {
        for (float occhio : {-1.0f, 1.0f}) {
            opzioni_correnti.occhio = occhio;
            p->imposta_telecamera(&m, nullptr, k, 0);
            float vista[16], mondo_camera[16];
            m.copia_matrice(GL_MODELVIEW, vista);
            p->trasformazione_telecamera(k, occhio, p->telecamere[k].vicino, p->telecamere[k].semialtezza, mondo_camera);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    float s = 0.0f;
                    for (int i = 0; i < 4; ++i)
                        s += vista[i * 4 + r] * mondo_camera[c * 4 + i];
                    EXPECT_NEAR(s, r == c ? 1.0f : 0.0f, 1e-4) << "camera " << k << " eye " << occhio;
                }
        }
    }
    opzioni_correnti.occhio = 0.0f;
    // The chase camera's swing is clamped to plus or minus its gain (15 degrees).
    p->imposta_telecamera(&m, nullptr, 3, 0);
    EXPECT_FLOAT_EQ(p->ultima_imbardata, p->telecamere[3].angoli[1] + 15.0f);
    v->cinematica->vel_lineare_ass[0] = -0.01f;
    p->imposta_telecamera(&m, nullptr, 3, 0);
    EXPECT_FLOAT_EQ(p->ultima_imbardata, p->telecamere[3].angoli[1] - 15.0f);
    EXPECT_FALSE(p->a_bordo);
    p->imposta_telecamera(&m, nullptr, 1, 0);
    EXPECT_TRUE(p->a_bordo);
    p->azzera_stato_vista();
    EXPECT_FALSE(p->a_bordo);
}

TEST_F(Veicolo3dProva, EachCameraSetsItsAcousticsAndTheListener)
{
    mondoQUV3d m;
    contesto_gl_viewport();
    for (int k = 0; k < 4; ++k) {
        const telecamera_veicolo& t = p->telecamere[k];
        dispositivo_audio.distanza_riferimento = -1.0f;
        p->imposta_telecamera(&m, nullptr, k, 0);
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(dispositivo_audio.velocita_riferimento, t.scala_ambiente[0]);
        EXPECT_FLOAT_EQ(dispositivo_audio.distanza_riferimento, t.distanza_riferimento);
        EXPECT_FLOAT_EQ(dispositivo_audio.diretto, t.livello_secco);
        for (int e = 0; e < 3; ++e) {
            EXPECT_FLOAT_EQ(dispositivo_audio.guadagno_presa[e] * 2, t.guadagni_eco[e]) << e;
            EXPECT_EQ(dispositivo_audio.ripetuto_presa[e], t.retroazione_eco[e] ? 1.0f : 0.0f) << e;
        }
    }
    // The track-side camera listens from its point (no scene: (0, 4, 0)); on board from the car.
    p->imposta_telecamera(&m, nullptr, 0, 0);
    EXPECT_FLOAT_EQ(dispositivo_audio.posizione_ascoltatore[1], 4.0f);
    p->imposta_telecamera(&m, nullptr, 1, 0);
    EXPECT_FLOAT_EQ(dispositivo_audio.posizione_ascoltatore[2], -10.0f);
}

TEST_F(Veicolo3dProva, ASourceOnTheCarsRightIsLouderOnTheRight)
{
    // From every camera the car's right (+x, the car facing -z) pans right.
    mondoQUV3d m;
    contesto_gl_viewport();
    suono_campionato* s = static_cast<suono_campionato*>(p->campioni[5].sorgente);
    for (int k : {0, 1, 3}) {
        p->imposta_telecamera(&m, nullptr, k, 0);
        s->posizione[0] = 3.0f;
        s->posizione[1] = 1.0f;
        s->posizione[2] = -10.0f;
        s->volume = 1.0f;
        s->guadagno = 1.0f;
        s->frequenza = 22050;
        dispositivo_audio.suona(s);
        dispositivo_audio.aggiorna();
        EXPECT_GT(s->guadagno_destro, s->guadagno_sinistro) << "camera " << k;
        dispositivo_audio.ferma_suono(s);
    }
}

// Rendering -----------------------------------------------------------------------------------------

TEST_F(Veicolo3dProva, TheCarShowsFromTheTrackAndTheCockpitFromOnBoard)
{
    mondoQUV3d m;
    luci(m);
    disegna_da(m, 0);
    banco_gl::scrivi_frame("veicolo_telecamera0");
    unsigned char c[4];
    pixel(64, 64, c);
    EXPECT_GT(c[0], c[2] + 30) << "the chassis' red at the centre";
    EXPECT_GT(conta_dominanti(0), 200);
    EXPECT_EQ(conta_dominanti(2), 0) << "the cockpit is not drawn from outside";

    disegna_da(m, 1);
    p->azzera_stato_vista();
    banco_gl::scrivi_frame("veicolo_abitacolo");
    EXPECT_GT(conta_dominanti(2), 50) << "the cockpit's blue on board";
    EXPECT_EQ(conta_dominanti(0), 0) << "no chassis on board";
}

TEST_F(Veicolo3dProva, BrakeLightsFollowTheBrakeChannel)
{
    mondoQUV3d m;
    materiale3d* luci = p->materiali.elemento(0);
    const std::pair<float, float> casi[] = {{0.5f, 1.0f}, {0.0f, 0.0f}, {0.011f, 1.0f}, {0.01f, 0.0f}};
    for (auto [freno, colore] : casi) {
        v->comandi.canale[2].valore = freno;
        disegna_da(m, 0);
        EXPECT_EQ(luci->parametri[0][0], colore) << freno;
        EXPECT_EQ(luci->parametri[0][2], colore) << freno;
    }
}

TEST_F(Veicolo3dProva, ThePreviewTurnsAndTheShadowDarkensTheGround)
{
    auto turntable = [&](std::vector<unsigned char>& out) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        p->disegna_anteprima(0);
        glDisable(GL_DEPTH_TEST);
        out.resize(128 * 128 * 4);
        glReadPixels(0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    };
    std::vector<unsigned char> a, b;
    turntable(a);
    banco_gl::scrivi_frame("veicolo_anteprima");
    SDL_Delay(1000);
    turntable(b);
    int diversi = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diversi += a[i] != b[i];
    EXPECT_GT(diversi, 100);
    int disegnati = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        disegnati += a[i] + a[i + 1] + a[i + 2] > 0;
    EXPECT_GT(disegnati, 300);

    // The shadow alone over a lit grey ground, from straight above.
    mondoQUV3d m;
    auto* sole = new luce3d("sole", GL_LIGHT0);
    sole->posizione[0] = 0;
    sole->posizione[1] = 1;
    sole->posizione[2] = 0;
    sole->posizione[3] = 0;
    m.aggiungi_luce(sole);
    rilascia(sole);
    auto terra = [&](bool ombra) {
        glViewport(0, 0, 128, 128);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m.imposta_modo_matrice(GL_PROJECTION);
        m.carica_identita();
        m.moltiplica_ortogonale(-4, 4, -4, 4, -50, 50);
        m.imposta_modo_matrice(GL_MODELVIEW);
        m.carica_identita();
        m.ruota(1.5707964f, 1, 0, 0);
        m.trasla(0, -10, 10);
        glDisable(GL_LIGHTING);
        glColor3f(0.6f, 0.6f, 0.6f);
        glBegin(GL_QUADS);
        glVertex3f(-20, 0, -30);
        glVertex3f(20, 0, -30);
        glVertex3f(20, 0, 10);
        glVertex3f(-20, 0, 10);
        glEnd();
        if (ombra)
            p->disegna_ombra(&m, PASSATA_TRASPARENTE);
        unsigned char c[4];
        pixel(64, 64, c);
        return c[0] + c[1] + c[2];
    };
    const int senza = terra(false), con = terra(true);
    banco_gl::scrivi_frame("veicolo_ombra");
    EXPECT_LT(con, senza - 60);
}

// Sounds --------------------------------------------------------------------------------------------

TEST_F(Veicolo3dProva, TheEngineSoundsFromItsSpeedAndStopsAtTenRpm)
{
    motore_dy* motore = v->motori.elemento(0);
    rumore_motore* r = static_cast<rumore_motore*>(p->campioni[4].sorgente);
    std::copy(&v->cinematica->matrice_mondo[3][0], &v->cinematica->matrice_mondo[3][0] + 3,
              dispositivo_audio.posizione_ascoltatore);
    motore->velocita_rotazione = 3000 * rpm;
    motore->carico = 0.5f;
    p->marcia_prec = v->cambi.elemento(0)->marcia_inserita;  // no gear-change sound: the engine alone
    p->aggiorna_suoni(1000);
    EXPECT_FALSE(r->solo()) << "the engine plays";
    // Idle fraction 0.12: volume (1 - 0.12) x 0.5 + 0.12 with fattore 1.
    EXPECT_FLOAT_EQ(r->volume, 0.56f);
    EXPECT_NEAR(r->generatore.passo_fase.load(), 3000.0 / (2646000.0 * r->generatore.giri_per_ciclo), 1e-9);
    dispositivo_audio.aggiorna();
    std::vector<int16_t> uscita(2048);
    int massimo = 0;
    for (int b = 0; b < 2; ++b) {  // the engine's first buffer rises from silence
        dispositivo_audio.mixa(uscita.data(), static_cast<int>(uscita.size() * 2));
        for (int16_t x : uscita)
            massimo = std::max(massimo, std::abs(static_cast<int>(x)));
    }
    EXPECT_GT(massimo, 100) << "the mixer hears the engine";

    // At 10 rpm exactly it stops; a list of 7 samples never drives it.
    motore->velocita_rotazione = 0.0020933335f;
    p->aggiorna_suoni(1100);
    EXPECT_TRUE(r->solo());
    // And the mixer falls silent (the echo taps off, past the filter's tail).
    for (int k = 0; k < 3; ++k)
        dispositivo_audio.imposta_eco(k, 0.0f, false, 0.1f);
    dispositivo_audio.aggiorna();
    dispositivo_audio.mixa(uscita.data(), static_cast<int>(uscita.size() * 2));
    dispositivo_audio.mixa(uscita.data(), static_cast<int>(uscita.size() * 2));
    EXPECT_EQ(std::count(uscita.begin(), uscita.end(), 0), static_cast<long>(uscita.size())) << "silent";
    motore->velocita_rotazione = 3000 * rpm;
    p->numero_campioni = 7;
    p->aggiorna_suoni(1200);
    EXPECT_TRUE(r->solo());
    p->numero_campioni = 12;
}

TEST_F(Veicolo3dProva, OneShotsGearImpactAndSurfaces)
{
    scatola_cambio_dy* cambio = v->cambi.elemento(0);
    suono* marcia = p->campioni[8].sorgente;
    p->marcia_prec = cambio->marcia_inserita;
    p->aggiorna_suoni(100);
    EXPECT_TRUE(marcia->solo()) << "no change, no sound";
    cambio->marcia_inserita += 1;
    p->aggiorna_suoni(200);
    EXPECT_FALSE(marcia->solo());
    EXPECT_FLOAT_EQ(marcia->volume, 0.6f);
    EXPECT_EQ(p->marcia_prec, cambio->marcia_inserita);

    // The impact sound holds the loudest level since it started.
    alettone_dy* ala = v->alettoni.elemento(0);
    suono* urto = p->campioni[3].sorgente;
    ala->picco_avvicinamento = 0.001f;  // level 0.4 x 1800 x 0.001 = 0.72
    p->aggiorna_suoni(300);
    EXPECT_FALSE(urto->solo());
    EXPECT_NEAR(p->picco_urto, 0.72f, 1e-5);
    ala->picco_avvicinamento = 0.0005f;  // 0.36, while still playing
    p->aggiorna_suoni(320);
    EXPECT_NEAR(p->picco_urto, 0.72f, 1e-5);
    EXPECT_NEAR(urto->volume, 0.72f, 1e-5);

    // Surface sounds take the wheels whose surface code has their index in its low byte.
    suono_buffer* b = carica_campione("veicoli/gt86/suoni/urto.aiff");
    for (int i = 0; i < 2; ++i) {
        campione_veicolo& c = p->suoni_superficie[i];
        c = campione_veicolo{};
        c.sorgente = new suono_campionato(b, 0);
        c.guadagno = 1;
        c.soglia = 0.01f;
        c.volume_max = 1;
        c.fattore = 1;
    }
    rilascia(b);
    p->numero_suoni_superficie = 2;
    for (int w = 0; w < v->ruote.numero; ++w) {
        v->ruote.elemento(w)->flag_ultimo_contatto = 0x3001;  // surface 1, with flag bits above
        v->ruote.elemento(w)->livello_superficie = -0.1f;     // loose ground
    }
    p->aggiorna_suoni(400);
    EXPECT_TRUE(p->suoni_superficie[0].sorgente->solo());
    EXPECT_FALSE(p->suoni_superficie[1].sorgente->solo());
    EXPECT_NEAR(p->suoni_superficie[1].sorgente->volume, 0.4f, 1e-6);
}

TEST_F(Veicolo3dProva, DrawingAndTheSoundUpdateAllocateNothing)
{
    mondoQUV3d m;
    luci(m);
    motore_dy* motore = v->motori.elemento(0);
    motore->velocita_rotazione = 3000 * rpm;
    motore->carico = 0.5f;
    // The first frames of each camera make the shaders, buffers and the GL driver's own compiled states.
    for (int i = 0; i < 3; ++i) {
        disegna_da(m, 0);
        disegna_da(m, 3);
    }
    p->aggiorna_suoni(0);
    dispositivo_audio.aggiorna();
    int64_t disegno = 0, suono = 0;
    for (int i = 1; i <= 20; ++i) {
        {
            conta_allocazioni conta;
            disegna_da(m, i % 2 == 0 ? 0 : 3);
            disegno += conta.numero();
        }
        conta_allocazioni conta;
        p->aggiorna_suoni(i * 16);
        motore->velocita_rotazione = (3000 + 50 * i) * rpm;
        suono += conta.numero();
    }
    EXPECT_EQ(disegno, 0);
    EXPECT_EQ(suono, 0);
}

namespace {

long residente_kb()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long pagine = 0, residenti = 0;
    if (f != nullptr) {
        if (std::fscanf(f, "%ld %ld", &pagine, &residenti) != 2)
            residenti = 0;
        std::fclose(f);
    }
    return residenti * 4;
}

}  // namespace

TEST_F(Veicolo3dProva, TwentyCarsPresentationsStayWithinTheirSoundBudget)
{
    // Budget: 1 MB a car for its presentation and sounds. A source gets its delay line only when an
    // echo or a double tap is set, which no vehicle sample asks for.
    const long prima = residente_kb();
    std::vector<veicolo_modello*> auto_;
    std::vector<veicolo3d*> presentazioni;
    for (int i = 0; i < 20; ++i) {
        auto_.push_back(new veicolo_modello("gt86", "pilota_base", "", "base", "GT86"));
        presentazioni.push_back(auto_.back()->ottieni_veicolo3d());
    }
    const long dopo = residente_kb();
    for (veicolo3d* x : presentazioni) {
        for (int s = 0; s < x->numero_campioni; ++s)
            EXPECT_EQ(x->campioni[s].sorgente->linea_ritardo, nullptr) << s;
        rilascia(x);
    }
    for (veicolo_modello* m : auto_)
        rilascia(m);
    std::printf("20 cars with their presentations: %ld KB resident more\n", dopo - prima);
    EXPECT_LT(dopo - prima, 20 * 1024);
}

TEST_F(Veicolo3dProva, EachSlotPlaysAtThePitchAndVolumeOfTheDrivingState)
{
    // The demo file's slots after their conversions: rolling 0.6 x 1800 = 1080, squeal
    // 0.00002 / 0.00043555556 = 0.045918367 with slope 0.4 x 500 = 200, wind 0.35 x 1800 = 630, impact
    // 0.4 x 1800 = 720, engine idle fraction 0.12 and tremolo factor 0.5 / 0.00020933335, throttle 0.5 with
    // slope 0.2, gearbox damage 0.002 x 500 = 1, whine 0.001 x 500 = 0.5.
    ASSERT_EQ(v->ruote.numero, 4);
    ASSERT_EQ(v->alettoni.numero, 1);
    ASSERT_EQ(v->carenature.numero, 1);
    ASSERT_EQ(v->differenziali.numero, 1);
    ASSERT_EQ(v->cambi.numero, 1);
    std::copy(&v->cinematica->matrice_mondo[3][0], &v->cinematica->matrice_mondo[3][0] + 3,
              dispositivo_audio.posizione_ascoltatore);
    std::fill(dispositivo_audio.velocita_ascoltatore, dispositivo_audio.velocita_ascoltatore + 3, 0.0f);
    const float potenze[4] = {2, -2, 1, 0}, strisciamenti[4] = {3, 1, 2, 7};
    for (int w = 0; w < 4; ++w) {
        ruota_dy* r = v->ruote.elemento(w);
        r->potenza_attrito = potenze[w];          // sum |P| = 5
        r->misura_strisciamento = strisciamenti[w];  // sum |P s| = 10
        r->max_vel_avvicinamento = 0.0001f;      // rumble 0.0004
        r->livello_superficie = 0.0f;
        r->flag_ultimo_contatto = 0;
    }
    alettone_dy* ala = v->alettoni.elemento(0);
    ala->flag = 0;
    ala->cinematica->vel_lineare_ass[0] = ala->cinematica->vel_lineare_ass[1] = 0.0f;
    ala->cinematica->vel_lineare_ass[2] = -0.0004f;  // airspeed 0.0004 m per step
    ala->picco_avvicinamento = 0.0005f;
    elemento_aerodinamico_dy* scocca = v->carenature.elemento(0);
    scocca->flag = 0x300;  // destroyed: no wind, but its impact counts
    scocca->cinematica->vel_lineare_ass[2] = -0.01f;
    scocca->picco_avvicinamento = 0.0001f;
    motore_dy* motore = v->motori.elemento(0);
    motore->flag = 0;
    motore->velocita_rotazione = 3000 * rpm;
    motore->carico = 0.5f;
    motore->stato_gas = 0.8f;
    p->tempo_motore_prec = 900;
    p->velocita_motore_prec = 2900 * rpm;
    scatola_cambio_dy* cambio = v->cambi.elemento(0);
    cambio->velocita_rotazione = 0.5f;
    cambio->flag = COMPONENTE_GUASTO;
    p->marcia_prec = cambio->marcia_inserita;
    v->differenziali.elemento(0)->velocita_rotazione = 0.2f;
    p->aggiorna_suoni(1000);
    dispositivo_audio.aggiorna();

    struct voce {
        int slot;
        bool suona;
        float guadagno, volume, frequenza;  // 0 frequency: not checked
    } attese[] = {
        {0, true, 0.8f, 0.432f, 11025.0f},     // 1080 x 0.0004
        {1, true, 0.7f, 0.22959184f, 400.0f},  // 0.045918367 x 5; 200 x 10 / 5 Hz
        {2, true, 0.5f, 0.252f, 11025.0f},     // 630 x 0.0004, the destroyed bodywork left out
        {3, true, 0.9f, 0.432f, 22050.0f},     // 720 x 0.0006
        {4, true, 1.0f, 0.56f, 0.0f},          // (1 - 0.12) x 0.5 + 0.12; pitched by its generator
        {5, false, 0, 0, 0},
        {6, true, 0.4f, 0.4f, 22050.16f},      // 0.5 x 0.8; 0.8 x 0.2 + 22050 Hz
        {7, false, 0, 0, 0},                   // no failure
        {8, false, 0, 0, 0},                   // no gear change
        {9, true, 0.7f, 0.5f, 22050.0f},       // 1 x 0.5, the gearbox failed
        {10, true, 0.3f, 0.1314f, 11025.0f},   // 0.5 x (0.1 x 0.62800005 + 0.2)
        {11, false, 0, 0, 0},
    };
    auto ha_voce = [](const suono* s) {
        for (const auto& x : dispositivo_audio.voci)
            if (x.load() == s)
                return true;
        return false;
    };
    for (const voce& a : attese) {
        SCOPED_TRACE(a.slot);
        const suono* s = p->campioni[a.slot].sorgente;
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(!s->solo(), a.suona);
        if (!a.suona)
            continue;
        EXPECT_TRUE(ha_voce(s)) << "a mixer voice";
        EXPECT_NEAR(s->guadagno, a.guadagno, 1e-6);
        EXPECT_NEAR(s->volume, a.volume, 1e-5);
        if (a.frequenza > 0.0f) {
            EXPECT_NEAR(s->frequenza, a.frequenza, 1e-3);
            EXPECT_NEAR(s->passo, a.frequenza / 44100.0f, 1e-7) << "no Doppler between a car and its listener at rest";
        }
    }
    // The engine's pitch is its generator's rpm; its tremolo depth 100 rpm in 100 ms: 0.00020933335 rad per
    // step and ms x 0.5 / 0.00020933335 x 0.5 = 0.25, stored halved, over 0.08 s.
    rumore_motore* r = static_cast<rumore_motore*>(p->campioni[4].sorgente);
    EXPECT_NEAR(r->generatore.passo_fase.load(), 3000.0 / (2646000.0 * r->generatore.giri_per_ciclo), 1e-9);
    EXPECT_NEAR(r->profondita_tremolo, 0.125f, 1e-5);
    EXPECT_NEAR(r->passo_modulazione, 2.0 / (44100.0 * 0.08), 1e-8);

    // A gear change and an engine failure: the one-shots start at their volumes, the engine stops.
    cambio->marcia_inserita += 1;
    motore->flag = COMPONENTE_DANNEGGIATO;
    motore->tempo_guasto = 950;
    p->aggiorna_suoni(1016);
    dispositivo_audio.aggiorna();
    EXPECT_TRUE(r->solo()) << "the failed engine is silent";
    for (int slot : {7, 8}) {
        const suono* s = p->campioni[slot].sorgente;
        EXPECT_FALSE(s->solo()) << slot;
        EXPECT_TRUE(ha_voce(s)) << slot;
        EXPECT_FLOAT_EQ(s->volume, slot == 7 ? 0.8f : 0.6f) << slot;
        EXPECT_FLOAT_EQ(s->frequenza, 22050.0f) << slot;
    }
    EXPECT_EQ(p->guasto_motore_prec, 950);
    // Mended, the engine plays again and the whine follows its speed.
    motore->flag = 0;
    p->aggiorna_suoni(1032);
    EXPECT_FALSE(r->solo());
}

TEST_F(Veicolo3dProva, NeedlesAndDigitalTextsReadTheirKinds)
{
    v->cinematica->vel_lineare_ass[2] = -0.055555557f;  // 100 km/h forward
    motore_dy* motore = v->motori.elemento(0);
    motore->velocita_rotazione = 3000 * rpm;
    const std::pair<int32_t, float> aghi[] = {
        {strumento_contagiri, 3000 * rpm},
        {strumento_tachimetro, 0.055555557f},
        {strumento_tachimetro_mph, 0.0f},  // needles have no mph reading
        {strumento_nmarcia, 0.0f},
        {strumento_caricakers, 0.0f},      // no KERS
    };
    for (auto [tipo, valore] : aghi)
        EXPECT_FLOAT_EQ(lettura_lancetta(tipo, v), valore) << tipo;

    // The demo's speed read-out formats with its safe text; the same kinds with texts the reader did not
    // pass as formats show those texts as they stand.
    strumento_veicolo s = p->strumenti[1];
    ASSERT_EQ(s.tipo, strumento_tachimetro);
    struct caso {
        int32_t tipo;
        const char* testo;
        const char* atteso;
    } casi[] = {
        {strumento_tachimetro, "%3.0f", "100"},
        {strumento_tachimetro_mph, "%3.0f", " 62"},  // 0.055555557 / 0.0008938889 = 62.15
        {strumento_contagiri, "%4.0f rpm", "3000 rpm"},
        {strumento_tachimetro, "%s%n", "%s%n"},
        {strumento_tachimetro_mph, "%d km", "%d km"},
        {strumento_contagiri, "%f%f", "%f%f"},
        {strumento_legenda, "%s", "%s"},
    };
    char testo[128];
    for (const caso& c : casi) {
        s.tipo = c.tipo;
        std::snprintf(s.testo, sizeof s.testo, "%s", c.testo);
        s.testo_letterale = !formato_strumento_sicuro(s.testo);
        testo_strumento(v, s, 0, testo, sizeof testo);
        EXPECT_STREQ(testo, c.atteso) << c.testo;
    }
}

TEST_F(Veicolo3dProva, AnUnsafeInstrumentTextIsDrawnAsItStands)
{
    // The speed read-out given a text that is no safe format draws the same glyphs as a legend of that text.
    mondoQUV3d m;
    const strumento_veicolo salvato = p->strumenti[0];
    const int32_t numero = p->numero_strumenti;
    strumento_veicolo& s = p->strumenti[0];
    s = p->strumenti[1];
    ASSERT_EQ(s.stile, stile_digitale);
    s.montaggio = 0;
    s.posizione[0] = -0.9f;
    s.posizione[1] = s.posizione[2] = 0.0f;
    s.inclinazione = 0.0f;
    s.dimensione = 0.3f;
    p->numero_strumenti = 1;
    v->cinematica->vel_lineare_ass[2] = -0.055555557f;
    auto disegna = [&](int32_t tipo, const char* testo) {
        s.tipo = tipo;
        std::snprintf(s.testo, sizeof s.testo, "%s", testo);
        s.testo_letterale = !formato_strumento_sicuro(s.testo);
        glViewport(0, 0, 128, 128);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m.imposta_modo_matrice(GL_PROJECTION);
        m.carica_identita();
        m.moltiplica_ortogonale(-1, 1, -1, 1, -1, 1);
        m.imposta_modo_matrice(GL_MODELVIEW);
        m.carica_identita();
        p->disegna_strumenti(&m, 0);
        glDepthMask(GL_TRUE);
        std::vector<unsigned char> px(128 * 128 * 4);
        glReadPixels(0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    const auto letterale = disegna(strumento_tachimetro, "%s%n");
    banco_gl::scrivi_frame("veicolo_testo_letterale");
    const auto legenda = disegna(strumento_legenda, "%s%n");
    const auto numero_100 = disegna(strumento_tachimetro, "%3.0f");
    p->strumenti[0] = salvato;
    p->numero_strumenti = numero;
    int accesi = 0, diversi_legenda = 0, diversi_numero = 0;
    for (size_t i = 0; i < letterale.size(); i += 4) {
        const int a = letterale[i] + letterale[i + 1] + letterale[i + 2];
        accesi += a > 60;
        diversi_legenda += std::abs(a - (legenda[i] + legenda[i + 1] + legenda[i + 2])) > 30;
        diversi_numero += std::abs(a - (numero_100[i] + numero_100[i + 1] + numero_100[i + 2])) > 30;
    }
    EXPECT_GT(accesi, 50) << "four glyphs drawn";
    EXPECT_EQ(diversi_legenda, 0);
    EXPECT_GT(diversi_numero, 20) << "a formatted number draws other glyphs";
}
