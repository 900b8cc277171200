// The human driver on SDL's virtual joysticks and injected keys, with the real input device: targets,
// interpolation, pedal ramps, keys and gears, the channels it writes and force feedback. Then the pace
// factor, the two network records, setups at session start, and the box, grid and stop rules.
#include "Casuale.h"
#include "CircuitoModello.h"
#include "GLcontext.h"
#include "InfoCircuitoIA.h"
#include "InputDevice.h"
#include "Pilota.h"
#include "PilotaIA.h"
#include "VeicoloModello.h"
#include "game/aiuto_circuito.h"
#include "game/contenuto_gioco.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Force feedback without hardware: every level the device sends.
class haptic_finto : public sorgente_haptic {
public:
    // One entry per effect update, so a test that clears it first can count the updates as well as
    // read their values.
    std::vector<int> livelli;
    // The caller needs a non-null handle. The address of finto_ serves as an opaque one, and none
    // of these overrides looks behind it.
    SDL_Haptic* apri(SDL_Joystick*) override { return reinterpret_cast<SDL_Haptic*>(&finto_); }
    int disattiva_autocentraggio(SDL_Haptic*) override { return 0; }
    // SDL effect ids are zero or more and a negative value means failure, so 3 passes for a
    // created effect.
    int crea_effetto(SDL_Haptic*, SDL_HapticEffect*) override { return 3; }
    int avvia_effetto(SDL_Haptic*, int) override { return 0; }
    int aggiorna_effetto(SDL_Haptic*, int, SDL_HapticEffect* d) override
    {
        // The effect is a union. Its constant-force member is the one read, so the recorded
        // numbers mean something only for constant-force effects.
        livelli.push_back(d->constant.level);
        return 0;
    }
    void chiudi(SDL_Haptic*, int) override {}

private:
    int finto_ = 0;
};

// The key of binding i in these tests: 'a'.. 'z', '0'.. '9', ',', '.'.
codice_tasto tasto_di(int i)
{
    // The ranges follow each other without overlap: binding 25 is 'z', 26 is '0', 34 is '8' and 35
    // is '9'.
    if (i < 26)
        return 'a' + i;
    if (i < 36)
        return '0' + (i - 26);
    // Every index from 37 on gives '.', so two bindings above 36 would share a key.
    return i == 36 ? ',' : '.';
}

int r_zero() { return 0; }
// The pace test expects 0.999 of the random spread with this generator, which fits 1999 modulo
// 1000 over 1000.
int r_999() { return 1999; }

// Gives each test a fresh car, circuit and driver number 0 on SDL's dummy video driver. The car is
// not yet driven by anyone: a test calls umano() or imposta_tipo() first. After that frame()
// supplies input and moves the clock adesso, while passi() runs the simulation steps that turn
// targets into outputs and channels.
class PilotaProva : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    // Copied when the fixture is constructed, which is before SetUp resets the global options to
    // their defaults.
    opzioni salvate = opzioni_correnti;
    haptic_finto haptic;
    circuito_modello* c = nullptr;
    veicolo_modello* v = nullptr;
    pilota* p = nullptr;
    int32_t adesso = 0;  // world ms of the last frame's target

    void SetUp() override
    {
        // SDL reads this variable when video starts, so it has to be set before SDL_Init. The
        // dummy driver still provides the event queue that the injected keys go through.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        opzioni_correnti.imposta_predefiniti();
        // Binds every key to a known code, so that frame() can name a key by its binding index
        // alone.
        for (int i = 0; i < opzioni::numero_tasti; ++i)
            opzioni_correnti.tasti[i] = tasto_di(i);
        opzioni_correnti.modo_controllo = 3;
        opzioni_correnti.noautocalibrationhack = 1;
        copia_contenuto("veicoli/gt86");
        // The circuit is written to disk first because carica_circuito reads it back by name.
        ASSERT_TRUE(scrivi_circuito(".", "demo", parametri_circuito{}));
        fs::create_directories("circuiti/demo/config");
        c = carica_circuito("demo");
        ASSERT_NE(c, nullptr);
        v = new veicolo_modello("gt86", "pilota_base", "", "rosso", "Rossi");
        // The pace test relies on these: 0.9 less up to 0.02 in qualifying, and 0.95 less up to
        // 0.03 in a race.
        const float par[6] = {0.9f, 0.95f, 0.02f, 0.03f, 1.0f, 0.0f};
        p = new pilota(0, v, 0x12, par);
    }
    void TearDown() override
    {
        // Released in the reverse order of creation, as the driver was built on the vehicle.
        rilascia(p);
        rilascia(v);
        rilascia(c);
        // The device is closed while its joysticks and SDL still exist; detaching and SDL_Quit
        // come after it.
        dispositivo_input.chiudi_se_attivo();
        // The fake is a member of this fixture and dies with it, so the global pointer to it must
        // not outlive the test.
        input_device::imposta_sorgente_haptic(nullptr);
        // Counts down because detaching a joystick shifts the device indices of those after it.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            if (SDL_JoystickIsVirtual(i))
                SDL_JoystickDetachVirtual(i);
        SDL_Quit();
        opzioni_correnti = salvate;
        imposta_generatore_casuale(nullptr);
    }

    // A human driver with the input device open (joysticks attached before it).
    void umano(int assi = 0)
    {
        // The virtual joystick has the given number of axes, 4 buttons and no hats. ASSERT in a
        // helper returns from the helper alone, so a failure here leaves the test body running
        // without an open device.
        if (assi > 0)
            ASSERT_GE(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, assi, 4, 0), 0) << SDL_GetError();
        // Set before the device starts, so that the force feedback it opens is the fake one.
        input_device::imposta_sorgente_haptic(&haptic);
        dispositivo_input.avvia();
        // Control i reads axis i over the raw range 0 to 1000, so raw 500 is the middle and 750
        // gives a steering of 0.5. At most four controls are mapped.
        for (int i = 0; i < assi && i < 4; ++i)
            dispositivo_input.imposta_controllo(i, 0, 1000, 0, i, 1.0f);
        p->imposta_tipo(pilota_locale, c, nullptr);
        // It also moves adesso to 20, so a test's own first frame runs from 20 to 40 ms.
        frame({});  // clears the key remembered by earlier tests
    }
    static void evento_tasto(Uint32 tipo, codice_tasto k)
    {
        SDL_Event e{};
        e.type = tipo;
        e.key.keysym.sym = k;
        e.key.state = tipo == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    // One frame: key events, then the read of the controls for the next 20 ms.
    void frame(const std::vector<std::pair<int, bool>>& tasti, int32_t durata = 20)
    {
        // The previous frame is closed before the new events are queued and read. Tests that read
        // the controls by hand keep the same order.
        contesto_gl.fine_frame();
        for (const auto& [binding, giu] : tasti)
            evento_tasto(giu ? SDL_KEYDOWN : SDL_KEYUP, tasto_di(binding));
        // The read aims at the end of the frame and starts from adesso, which moves only
        // afterwards. After frame() adesso is therefore the target time, and with the default
        // length adesso - 20 is the frame's start.
        p->leggi_comandi_locali(adesso + durata, adesso);
        adesso += durata;
    }
    // Needs umano() with at least one axis, since it writes to the first open joystick. SDL
    // applies the value at its next joystick update, so it is seen by the following frame().
    void asse(int i, Sint16 valore) { SDL_JoystickSetVirtualAxis(dispositivo_input.joystick[0], i, valore); }
    // Ten steps fill a 20 ms frame, 2 ms each: a slope of 0.05 per ms moves an output by 0.1 a
    // step.
    void passi(int n)
    {
        for (int i = 0; i < n; ++i)
            p->passo(c);
    }
    const canale_comando_dy& canale(int i) const { return v->comandi.canale[i]; }
};

}  // namespace

// Axis 0 steers in every layout. With two axes the second is a combined pedal: 0.75 of its travel
// is throttle (0.75 - 0.5) x 2 = 0.5, and 0.25 is brake 0.5. From three axes on, throttle and
// brake have one each, and the fourth is the clutch.
TEST_F(PilotaProva, AxisControlsWithTwoAndFourAxes)
{
    // Raw axis values and the targets expected from them. Separate pedals lose a tenth at each end
    // of their travel: 250 is 0.25, and (0.25 - 0.1) / 0.8 = 0.1875, while 50 gives 0 and 900
    // already gives 1. Values not listed are zero.
    struct caso {
        const char* nome;
        int assi;
        Sint16 valori[4];
        float sterzo, gas, freno, frizione;
        bool senza_frizione;
    } casi[] = {
        {"combined pedal in the middle", 2, {500, 500}, 0.0f, 0.0f, 0.0f, 0.0f, true},
        {"combined pedal three quarters", 2, {750, 750}, 0.5f, 0.5f, 0.0f, 0.0f, true},
        {"combined pedal one quarter", 2, {250, 250}, -0.5f, 0.0f, 0.5f, 0.0f, true},
        {"three axes", 3, {1000, 50, 950}, 1.0f, 0.0f, 1.0f, 0.0f, true},
        {"four axes, dead band", 4, {0, 500, 250, 1000}, -1.0f, 0.5f, 0.1875f, 1.0f, false},
        {"four axes, low", 4, {500, 100, 50, 900}, 0.0f, 0.0f, 0.0f, 1.0f, false},
    };
    opzioni_correnti.modo_controllo = 1;
    umano(4);
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        // The joystick keeps its four axes throughout; this option decides how many of them are
        // used.
        opzioni_correnti.numero_assi = k.assi;
        for (int i = 0; i < 4; ++i)
            asse(i, k.valori[i]);
        // Put back to 2 before each read, so a 3 afterwards comes from this case and not from the
        // one before.
        v->cambio(0)->imposta_modo(2);
        frame({});
        EXPECT_NEAR(p->obiettivi[controllo_sterzo], k.sterzo, 1e-6f);
        EXPECT_NEAR(p->obiettivi[controllo_acceleratore], k.gas, 1e-6f);
        EXPECT_NEAR(p->obiettivi[controllo_freno], k.freno, 1e-6f);
        EXPECT_NEAR(p->obiettivi[controllo_frizione], k.frizione, 1e-6f);
        EXPECT_EQ(v->cambio(0)->modo(), k.senza_frizione ? 3 : 2) << "clutchless gear changes with at most 3 axes";
    }
}

// Mode 0 steers by mouse but takes the pedals from the keys, while mode 3 takes everything from
// the keys. The targets checked here jump straight to their end values; ramps and interpolation
// belong to the steps, and none is run.
TEST_F(PilotaProva, MouseAndKeyboardTargets)
{
    umano();
    opzioni_correnti.modo_controllo = 0;
    frame({{2, true}});  // no window here: x counts as 0 (the mouse test has one)
    EXPECT_FLOAT_EQ(p->obiettivi[controllo_sterzo], -1.0f);
    EXPECT_FLOAT_EQ(p->obiettivi[controllo_acceleratore], 1.0f);
    EXPECT_FLOAT_EQ(p->obiettivi[controllo_freno], 0.0f);
    opzioni_correnti.modo_controllo = 3;
    // Throttle is let go in the same frame in which brake and right go down, so one read has to
    // handle all three events.
    frame({{2, false}, {3, true}, {1, true}});
    EXPECT_FLOAT_EQ(p->obiettivi[controllo_sterzo], 1.0f);
    EXPECT_FLOAT_EQ(p->obiettivi[controllo_acceleratore], 0.0f);
    EXPECT_FLOAT_EQ(p->obiettivi[controllo_freno], 1.0f);
    // The right key has had no release event and still counts as held, so both directions are down
    // in this read.
    frame({{0, true}});  // left wins over right
    EXPECT_FLOAT_EQ(p->obiettivi[controllo_sterzo], -1.0f);
    frame({{0, false}, {1, false}, {3, false}});
    EXPECT_FLOAT_EQ(p->obiettivi[controllo_sterzo], 0.0f);
    EXPECT_FLOAT_EQ(p->obiettivi[controllo_freno], 0.0f);
}

// A read stores a target and a slope per control, and the steps then walk the output along that
// slope. The output thus reaches its target one frame after the key event.
TEST_F(PilotaProva, OutputsFollowTheTargetsOverTheFrameAndASecondReadKeepsThem)
{
    umano();
    opzioni_correnti.comandi[1].risposta[2] = 1.0f;  // instant throttle ramp
    frame({{1, true}});  // right: target 1 at 20 ms, from 0 at 0 ms
    // From 0 to 1 over 20 ms: 1 / 20 = 0.05 per ms.
    EXPECT_FLOAT_EQ(p->pendenze[controllo_sterzo], 0.05f);
    // Each step takes the value at its own start, so the first gives 0 and the tenth, at 18 ms,
    // gives 0.9. The target itself is reached by the first step of the next frame.
    const float attesi[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    for (float a : attesi) {
        passi(1);
        EXPECT_NEAR(p->uscite[pilota::uscita_sterzo], a, 1e-6f);
    }
    frame({{1, false}});  // back to 0 at 40 ms
    passi(1);
    EXPECT_NEAR(p->uscite[pilota::uscita_sterzo], 1.0f, 1e-6f);
    passi(1);
    EXPECT_NEAR(p->uscite[pilota::uscita_sterzo], 0.9f, 1e-6f);
    // A second read for the same target time keeps the first targets and slopes.
    contesto_gl.fine_frame();
    evento_tasto(SDL_KEYDOWN, tasto_di(1));
    // Same target time as the last read. The key pressed just above would otherwise have made the
    // target 1.
    p->leggi_comandi_locali(adesso, adesso - 20);
    EXPECT_FLOAT_EQ(p->obiettivi[controllo_sterzo], 0.0f);
    EXPECT_FLOAT_EQ(p->pendenze[controllo_sterzo], -0.05f);
}

// In axis mode the output is taken ahead of the step's own time by anticipo_sterzo, here 10 ms, by
// running further along the slope. The lead applies to the pedals as well as to the steering.
TEST_F(PilotaProva, AxisModeExtrapolatesByTheControlsLead)
{
    opzioni_correnti.modo_controllo = 1;
    opzioni_correnti.numero_assi = 2;
    opzioni_correnti.anticipo_sterzo = 10;
    umano(2);
    // The first read found both axes at 0: steering -1, brake 1. Now steering 0.5 and throttle 1 for the
    // frame from 20 to 40 ms: slopes 0.075 and 0.05 per ms.
    asse(0, 750);
    // Raw 1000 on the combined pedal means full throttle and no brake, so the brake falls from 1
    // to 0 while the throttle rises.
    asse(1, 1000);
    frame({});
    // Steering is -1 + 0.075 x 10 = -0.25. The throttle is 0.05 x 10 = 0.5, and the brake 1 - 0.5
    // = 0.5.
    passi(1);  // at 20 ms, 10 ms ahead: half way
    EXPECT_NEAR(p->uscite[pilota::uscita_sterzo], -0.25f, 1e-6f);
    EXPECT_NEAR(p->uscite[pilota::uscita_acceleratore], 0.5f, 1e-6f);
    EXPECT_NEAR(p->uscite[pilota::uscita_freno], 0.5f, 1e-6f);
    // The tenth step stands at 38 ms, 18 ms into the frame. With the lead that is 28 ms of slope:
    // -1 + 0.075 x 28 = 1.1, and the output is not cut at 1.
    passi(9);
    EXPECT_NEAR(p->uscite[pilota::uscita_sterzo], 1.1f, 1e-5f) << "past the target at 38 ms + 10";
}

// Mode 2 does not interpolate towards a target: each step adds to the steering while a key is held
// and takes some off towards the centre.
TEST_F(PilotaProva, ProgressiveKeyboardSteering)
{
    opzioni_correnti.modo_controllo = 2;
    opzioni_correnti.comandi[0].risposta[0] = 5.0f;  // F = 0.02 per step
    opzioni_correnti.comandi[0].risposta[1] = 1.0f;
    umano();
    frame({{1, true}});
    // The first step starts from the centre, with nothing to take back, and gives 0.03. Each later
    // one gains 0.03 - 0.01 = 0.02.
    const float attesi[] = {0.03f, 0.05f, 0.07f};  // 1.5 F out, 0.5 F back each step
    for (float a : attesi) {
        passi(1);
        EXPECT_NEAR(p->uscite[pilota::uscita_sterzo], a, 1e-6f);
    }
    frame({{1, false}});
    passi(1);
    EXPECT_NEAR(p->uscite[pilota::uscita_sterzo], 0.06f, 1e-6f);
    // Ten steps of 0.01 from 0.06 would end at -0.04, so this shows that the return does not cross
    // zero.
    passi(10);
    EXPECT_FLOAT_EQ(p->uscite[pilota::uscita_sterzo], 0.0f) << "stops at the centre";

    // At speed the rate falls: sensitivity chosen so that sensitivity x u^2 x ratio is twice 1.568e-4.
    const float u = 0.02f;
    v->cinematica->vel_lineare_ass[2] = u;  // u is minus the forward speed
    // Dividing by the car's own steering ratio makes the result independent of the vehicle data.
    // Twice the threshold halves the rate: 0.03 / 2 = 0.015 for the first step from the centre.
    opzioni_correnti.comandi[0].risposta[1] = 2.0f * 1.568e-4f / (u * u * v->sterzo(0)->rapporto_base.valore);
    frame({{1, true}});
    passi(1);
    EXPECT_NEAR(p->uscite[pilota::uscita_sterzo], 0.015f, 1e-6f);
}

// A pressed pedal climbs by a fixed amount per step up to a ceiling, which the start and steering
// filters lower. Letting go is not ramped.
TEST_F(PilotaProva, PedalRamps)
{
    umano();
    // The three floats before sterza go into risposta[0], [1] and [2] of the pedal under test.
    // With ramp 0 a step is 0.002 / 1.002, about 0.001996, so five steps reach about 0.00998. With
    // ramp 1 the ceiling is reached in one step, so the value expected is the ceiling.
    struct caso {
        const char* nome;
        int pedale;  // 1 throttle, 2 brake
        float sterzo_filtro, partenza, rampa;
        bool sterza;
        int passi;
        float atteso;
    } casi[] = {
        {"throttle, ramp 0: 0.002 / 1.002 a step", 1, 0.0f, 1.0f, 0.0f, false, 5, 5 * 0.002f / 1.002f},
        {"throttle, ramp 1: 1 a step", 1, 0.0f, 1.0f, 1.0f, false, 1, 1.0f},
        {"throttle from rest with start filter 0.5", 1, 0.0f, 0.5f, 1.0f, false, 3, 0.5f},
        {"throttle with full lock and steer filter 0.25", 1, 0.25f, 1.0f, 1.0f, true, 3, 0.5f},
        {"brake, ramp 0", 2, 0.0f, 1.0f, 0.0f, false, 4, 4 * 0.002f / 1.002f},
        {"brake never below 0.1 of the limit", 2, 0.5f, 1.0f, 1.0f, true, 3, 0.1f},
    };
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        opzioni_correnti.comandi[k.pedale].risposta[0] = k.sterzo_filtro;
        opzioni_correnti.comandi[k.pedale].risposta[1] = k.partenza;
        opzioni_correnti.comandi[k.pedale].risposta[2] = k.rampa;
        if (k.sterza) {
            frame({{1, true}});
            // No step ran in the frame before, so this read starts from target 1 and keeps it. The
            // slope is 0 and the steps that follow see full lock throughout.
            frame({});
            passi(10);  // the steering output reaches 1 before the pedal goes down
        }
        // Pedal 1 is worked by key 2 and pedal 2 by key 3.
        frame({{k.pedale == 1 ? 2 : 3, true}});
        passi(k.passi);
        EXPECT_NEAR(p->uscite[k.pedale], k.atteso, 1e-6f);
        frame({{k.pedale == 1 ? 2 : 3, false}, {1, false}});
        passi(1);
        EXPECT_FLOAT_EQ(p->uscite[k.pedale], 0.0f) << "released at once";
        // The frame before brought the steering target from 1 to 0. This one goes from 0 to 0, so
        // the steps leave the steering centred for the next case.
        frame({});
        passi(10);
    }
}

// The read notices the key, and the following step does the switching and fills the vehicle's
// pop-up fields. Each frame releases the previous key, so a single aid key is newly pressed at a
// time.
TEST_F(PilotaProva, DriverAidKeysAndTheirPopUps)
{
    umano();
    ASSERT_GT(v->controlli_abs.numero, 0);
    ASSERT_GT(v->controlli_asr.numero, 0);
    // The starting state is read rather than assumed, so the check holds for a car whose ABS
    // starts on or off.
    const bool abs_acceso = v->abs(0)->attivo();
    frame({{22, true}});
    passi(1);
    EXPECT_EQ(v->abs(0)->attivo(), !abs_acceso);
    EXPECT_EQ(v->info_tipo, info_abs);
    EXPECT_FLOAT_EQ(v->info_valore, abs_acceso ? 0.0f : 1.0f);
    // The pop-up carries the time of the step that raised it, the first of the frame, while adesso
    // is already at the frame's end.
    EXPECT_EQ(v->info_inizio, adesso - 20);

    const bool asr_acceso = v->asr(0)->attivo();
    frame({{22, false}, {23, true}});
    passi(1);
    EXPECT_EQ(v->asr(0)->attivo(), !asr_acceso);
    EXPECT_EQ(v->info_tipo, info_controllo_trazione);

    frame({{23, false}, {26, true}});  // no KERS: the pop-up with 0
    passi(1);
    EXPECT_EQ(v->info_tipo, info_kers);
    EXPECT_FLOAT_EQ(v->info_valore, 0.0f);

    frame({{26, false}, {24, true}});
    passi(1);
    EXPECT_EQ(canale(CANALE_RIPARTIZIONE).intero, 1);
    // The low bit goes with a relative change, here one notch up. A gear chosen directly has
    // 0x8000 alone.
    EXPECT_EQ(canale(CANALE_RIPARTIZIONE).flag, 0x8001u);
    EXPECT_EQ(v->info_tipo, info_bilanciamento_freni);
    frame({{24, false}, {25, true}});
    passi(1);
    EXPECT_EQ(canale(CANALE_RIPARTIZIONE).intero, -1);

    // Without traction control the key selects the next engine-map program.
    if (v->mappature.numero > 0) {
        const int32_t asr = v->controlli_asr.numero;
        // Setting the count to 0 makes the car look as if it had no traction control. It has to
        // stay so until the step has run, because the step acts on the key. It is restored before
        // the checks, so the vehicle is whole again at release.
        v->controlli_asr.numero = 0;
        const int32_t programma = v->mappatura(0)->programma;
        frame({{25, false}, {23, true}});
        passi(1);
        v->controlli_asr.numero = asr;
        EXPECT_EQ(v->info_tipo, info_mappa_motore);
        // The pop-up counts programs from 1, so program 0 shows as 1.
        EXPECT_FLOAT_EQ(v->info_valore, static_cast<float>(v->mappatura(0)->programma + 1));
        EXPECT_NE(v->mappatura(0)->programma, programma);
    }
}

// Keys 30, 31 and 34 select gears directly, as key minus 31: 30 is reverse (-1), 31 neutral and 34
// third. Keys 4 and 5 shift up and down by one. tasto_marcia remembers the held gear key and is -1
// when there is none.
TEST_F(PilotaProva, GearKeys)
{
    umano();
    // Returns a copy of the channel as it is at the call, so each use sees the latest write.
    auto marcia = [&]() { return canale(CANALE_MARCIA); };
    // A held gear key stays in its gear; its release gives neutral after the next read.
    frame({{34, true}});
    passi(1);
    EXPECT_EQ(marcia().intero, 3);
    EXPECT_EQ(marcia().flag, 0x8000u);
    EXPECT_EQ(p->tasto_marcia, 34);
    frame({});
    passi(5);
    EXPECT_EQ(marcia().intero, 3);
    frame({{34, false}});
    // Release takes two stages: the read swaps the held key for the neutral one, 31, and the next
    // step sends gear 0 and forgets the key.
    EXPECT_EQ(p->tasto_marcia, 31);
    passi(1);
    EXPECT_EQ(marcia().intero, 0);
    EXPECT_EQ(p->tasto_marcia, -1);

    // Reverse, then the neutral key gives neutral at once.
    frame({{30, true}});
    passi(1);
    EXPECT_EQ(marcia().intero, -1);
    frame({{30, false}, {31, true}});
    passi(1);
    EXPECT_EQ(marcia().intero, 0);
    EXPECT_EQ(p->tasto_marcia, -1);
    frame({{31, false}});

    // Up and down are relative; a key held over several frames counts once.
    int scritture = 0;
    // Two separate presses, the first held over two empty frames, must give two writes and not
    // four.
    const std::vector<std::vector<std::pair<int, bool>>> sequenza = {
        {{4, true}}, {}, {}, {{4, false}}, {{4, true}}, {{4, false}}};
    for (const auto& tasti : sequenza) {
        // Clearing the flag before each frame makes a write visible: it is non-zero afterwards
        // only if one of the three steps sent a gear.
        v->comandi.canale[CANALE_MARCIA].flag = 0;
        frame(tasti);
        passi(3);
        if (marcia().flag != 0) {
            ++scritture;
            EXPECT_EQ(marcia().intero, 1);
            EXPECT_EQ(marcia().flag, 0x8001u);
        }
    }
    EXPECT_EQ(scritture, 2);
    frame({{5, true}});
    passi(1);
    EXPECT_EQ(marcia().intero, -1);
    EXPECT_EQ(marcia().flag, 0x8001u);
}

// A step passes the driver's outputs to the vehicle through its command channels. These five are
// written as absolute values, flag 0x8000, even where the value is 0.
TEST_F(PilotaProva, TheCommandChannels)
{
    umano();
    // With the start filter and the ramp both at 1, the throttle is full after a single step.
    opzioni_correnti.comandi[1].risposta[1] = 1.0f;
    opzioni_correnti.comandi[1].risposta[2] = 1.0f;
    v->cinematica->vel_lineare_ass[2] = -0.01f;  // rolling: the stopped-car brake stays out of it
    frame({{2, true}, {29, true}, {27, true}});
    passi(1);
    EXPECT_FLOAT_EQ(canale(CANALE_ACCELERATORE).valore, 1.0f);
    EXPECT_FLOAT_EQ(canale(CANALE_FRENO).valore, 0.0f);
    EXPECT_FLOAT_EQ(canale(CANALE_FRIZIONE).valore, 0.0f);
    EXPECT_FLOAT_EQ(canale(CANALE_FRENO_MANO).valore, 1.0f);
    EXPECT_FLOAT_EQ(canale(CANALE_SPINTA_AERO).valore, 1.0f);
    for (int k : {CANALE_ACCELERATORE, CANALE_FRENO, CANALE_FRIZIONE, CANALE_FRENO_MANO, CANALE_SPINTA_AERO})
        EXPECT_EQ(canale(k).flag, 0x8000u) << k;
    EXPECT_TRUE(v->flag & CORPO_GIOCO);
    EXPECT_FLOAT_EQ(p->diagnostica[3], 100.0f);
    // The standings may forbid the aero boost.
    p->gara.stato |= stato_gara::no_aero_boost;
    passi(1);
    EXPECT_FLOAT_EQ(canale(CANALE_SPINTA_AERO).valore, 0.0f);
    EXPECT_EQ(canale(CANALE_SPINTA_AERO).flag, 0x8000u);
}

// The level sent is the steering torque times the gain, bent by the shape and extrapolated by the
// lead. It is scaled by 32766 and captured by the fake haptic device. A car that is not being
// driven gets an explicit zero, not silence.
TEST_F(PilotaProva, ForceFeedback)
{
    opzioni_correnti.modo_controllo = 1;
    umano(2);
    ASSERT_TRUE(dispositivo_input.forza_presente());
    // Worked from a torque of 0.4: gain 0.5 gives 0.2. Shape 0.5 multiplies that by 0.5 + 0.5 /
    // 0.7, about 1.214, for 0.243. A lead of 10 ms adds 10 x 0.4 / 20 = 0.2 to the torque, so 0.6
    // x 0.5 = 0.3.
    struct caso {
        const char* nome;
        float guadagno, forma;
        int32_t ritardo;
        bool guidato;
        float atteso;
    } casi[] = {
        {"gain", 0.5f, 1.0f, 0, true, 0.2f},
        {"shape raises small forces", 0.5f, 0.5f, 0, true, 0.2f * (0.5f + 0.5f / 0.7f)},
        {"lead extrapolates the slope", 0.5f, 1.0f, 10, true, 0.3f},
        {"not driven", 0.5f, 1.0f, 0, false, 0.0f},
    };
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        opzioni_correnti.guadagno_forza = k.guadagno;
        opzioni_correnti.forma_forza = k.forma;
        opzioni_correnti.ritardo_forza = k.ritardo;
        v->flag = k.guidato ? v->flag | CORPO_GIOCO : v->flag & ~CORPO_GIOCO;
        // The torque rose from 0 to 0.4 over the last 20 ms.
        p->forza_precedente = 0.0f;
        p->tempo_forza = adesso;
        p->coppia_volante = 0.4f;
        // The clock is moved by hand, without a read of the controls, so the slope comes from the
        // three fields set above.
        adesso += 20;
        contesto_gl.fine_frame();
        haptic.livelli.clear();
        p->aggiorna_ritorno_forza(adesso);
        ASSERT_EQ(haptic.livelli.size(), 1u);
        // One unit of tolerance covers the truncation to an integer: 0.2 x 32766 is 6553.2.
        EXPECT_NEAR(haptic.livelli[0], static_cast<int>(k.atteso * 32766.0f), 1);
        // ultima_forza holds the force before the shape is applied, hence 0.2 in the shaped case.
        if (k.guidato)
            EXPECT_NEAR(ultima_forza, k.forma == 1.0f ? k.atteso : 0.2f, 1e-6f);
    }
}

// Qualifying starts from par[0] and takes off up to par[2]; practice and race start from par[1],
// and the race case takes off a share of par[3]. With 1999 in the race that is (0.95 - 0.03 x
// 0.999) x 0.8, about 0.736.
TEST_F(PilotaProva, PaceFactorByTheSessionFromTheSeededWrapper)
{
    struct caso {
        uint32_t regole;
        int (*generatore)();
        float forza_ia, atteso;
    } casi[] = {
        {regole_sessione::qualifica, r_zero, 1.0f, 0.9f},
        {regole_sessione::qualifica, r_999, 1.0f, 0.9f - 0.01998f},
        {regole_sessione::prove, r_zero, 1.0f, 0.95f},
        {regole_sessione::gara, r_999, 0.8f, (0.95f - 0.02997f) * 0.8f},
    };
    for (const caso& k : casi) {
        SCOPED_TRACE(k.atteso);
        p->regole = k.regole;
        opzioni_correnti.forza_ia = k.forza_ia;
        imposta_generatore_casuale(k.generatore);
        EXPECT_NEAR(p->calcola_abilita(), k.atteso, 1e-6f);
    }
    // Without an injected generator the seeded one is used, so the same seed must give the same
    // factor twice.
    imposta_generatore_casuale(nullptr);
    semina_casuale(42);
    const float a = p->calcola_abilita();
    semina_casuale(42);
    EXPECT_FLOAT_EQ(p->calcola_abilita(), a);
}

// One driver writes both records into a shared buffer and a second reads them back. The status
// word is merged and not replaced: its low 26 bits come from the record, while the reader keeps
// its own upper bits.
TEST_F(PilotaProva, TheTwoRecordsRoundTripAndKeepTheLocalStatusBits)
{
    int32_t parole[32] = {};
    registratore r;
    // Writing and reading use the same array, so what p writes is what q reads.
    r.buffer_scrittura = r.buffer_lettura = parole;
    r.capacita = 32;
    // A different number in each field makes a swapped or shifted field show up.
    for (int i = 0; i < record_gara::numero_campi; ++i)
        p->gara.campi()[i] = 100 + i;
    p->gara.stato = 0xFFFFFFFFu;
    p->scrivi_stato_locale(r);
    EXPECT_EQ(r.numero, 7);
    // The record is six fields and then the status, so the status is word 6. Its top six bits are
    // removed before writing.
    EXPECT_EQ(parole[6], 0x3FFFFFF);
    p->scrivi_stato_classifica(r);
    // The second record adds 11 words, ten fields and the status: 7 + 11 = 18.
    EXPECT_EQ(r.numero, 18);

    const float par[6] = {};
    pilota* q = new pilota(1, v, 0, par);
    // Bits 31, 29 and 27, all above the 26 that travel. Merged with 0x03FFFFFF they give
    // 0xABFFFFFF.
    q->gara.stato = 0xA8000000u;
    r.dimensione = r.numero;
    q->leggi_stato_locale(r);
    const int locali[] = {0, 2, 3, 4, 5, 6};
    for (int i : locali)
        EXPECT_EQ(q->gara.campi()[i], 100 + i) << i;
    // This counter is not part of the record, so the reader keeps its initial 0 although the
    // writer had another value.
    EXPECT_EQ(q->gara.contatore_contromano, 0);
    EXPECT_EQ(q->gara.stato, 0xABFFFFFFu);
    q->gara.stato = 0x04000000u;
    q->leggi_stato_classifica(r);
    for (int i = 8; i <= 17; ++i)
        EXPECT_EQ(q->gara.campi()[i], 100 + i) << i;
    EXPECT_EQ(q->gara.stato, 0x07FFFFFFu);
    EXPECT_EQ(q->gara.posizione_precedente, 0);
    EXPECT_EQ(r.posizione, 18);
    // All 18 words have been read, so one more read runs past dimensione and has to be fatal.
    EXPECT_FATALE(q->leggi_stato_locale(r), "errore registratore");
    // Two words of the 32 are left and the record needs 11, so the write has to be refused.
    r.numero = 30;
    EXPECT_FATALE(p->scrivi_stato_classifica(r), "errore registratore");
    rilascia(q);
}

// Preparing a session loads slot 0 and then the slot chosen for that kind of session, so the later
// file overrides the earlier one. The steering ratio shows which file was applied last.
TEST_F(PilotaProva, SetupsLoadAtSessionStartAndAFailingOneIsSkipped)
{
    fs::create_directories("veicoli/gt86/setup");
    regolazione_dy& r = v->sterzo(0)->rapporto_base;
    const float originale = r.valore;
    // A quarter and three quarters of the range are both legal values and easy to tell apart.
    const float base = r.minimo + 0.25f * (r.massimo - r.minimo);
    const float scelto = r.minimo + 0.75f * (r.massimo - r.minimo);
    r.valore = base;
    v->salva_setup(c, 0, "base");
    // Slot 0 loses its circuit file here, so loading it has to fall back on default.setup.
    fs::rename("veicoli/gt86/setup/demo_0.setup", "veicoli/gt86/setup/default.setup");
    r.valore = scelto;
    v->salva_setup(c, 2, "veloce");
    // The choice is one less than the slot: 1 means slot 2, which exists, and 4 means slot 5,
    // which does not.
    cartella_temporanea::scrivi("veicoli/gt86/setup/demo.session", "SETUPQUALIFICA 1\nSETUPGARA 4\n");
    p->imposta_tipo(pilota_locale, c, nullptr);

    // Reset before each preparation, so that the value checked can only come from a file loaded by
    // it.
    r.valore = originale;
    p->prepara_sessione(c, regole_sessione::qualifica, 5, 600000, 0.02f);
    EXPECT_FLOAT_EQ(r.valore, scelto) << "slot 0, then the qualifying choice's slot 2";

    r.valore = originale;
    p->prepara_sessione(c, regole_sessione::gara, 5, 0, 0.02f);
    EXPECT_FLOAT_EQ(r.valore, base) << "the race choice's slot 5 has no file";

    cartella_temporanea::scrivi("veicoli/gt86/setup/demo_2.setup", "XXXX\n");
    r.valore = originale;
    p->prepara_sessione(c, regole_sessione::prove, 5, 0, 0.02f);
    EXPECT_FLOAT_EQ(r.valore, base) << "a setup that fails to load is skipped";
}

// Local and computer drivers are put into the box of their own number, while a remote driver's car
// is left where it was.
TEST_F(PilotaProva, SessionPreparationPutsTheCarInItsBox)
{
    const float par[6] = {1, 1, 0, 0, 1, 0};
    veicolo_modello* v2 = new veicolo_modello("gt86", "", "", "", "");
    veicolo_modello* v3 = new veicolo_modello("gt86", "", "", "", "");
    pilota* computer = new pilota(3, v2, 0, par);
    pilota* remoto = new pilota(4, v3, 0, par);
    p->imposta_tipo(pilota_locale, c, nullptr);
    computer->imposta_tipo(pilota_ia, c, nullptr);
    remoto->imposta_tipo(pilota_remoto, c, nullptr);
    // A pose away from the origin for the remote car; the check further down finds it unmoved.
    v3->imposta_posa(1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    for (pilota* q : {p, computer, remoto})
        q->prepara_sessione(c, regole_sessione::prove, 3, 0, 0.02f);
    for (pilota* q : {p, computer}) {
        SCOPED_TRACE(q->numero);
        float box[3];
        // Fills in the box position and returns its heading in radians.
        const float angolo = c->posizione_box(q->numero, box);
        veicolo_modello* m = q->modello;
        EXPECT_NEAR(m->posizione[0], box[0], 1e-4);
        EXPECT_NEAR(m->posizione[2], box[2], 1e-4);
        // The car is set down 0.1 above the ground height at the box.
        EXPECT_NEAR(m->posizione[1], c->calcola_altezza(box) + 0.1f, 1e-4);
        // Facing along the lap: the world frame's z row along the heading (sin, cos), the way the car
        // drives off under throttle.
        const float* z = m->cinematica->matrice_mondo[2];
        EXPECT_NEAR(z[0], std::sin(angolo), 1e-4f);
        EXPECT_NEAR(z[2], std::cos(angolo), 1e-4f);
        EXPECT_FALSE(m->flag & CORPO_FERMO);
        EXPECT_TRUE(m->flag & CORPO_GIOCO);
        // A computer driver starts practice as a stop in its box.
        EXPECT_EQ(q->flag & 0xFFFFFu, q == computer ? 0x30u : 0u);
    }
    EXPECT_DOUBLE_EQ(v3->posizione[0], 1.0);
    EXPECT_DOUBLE_EQ(v3->posizione[2], 3.0);

    // A race holds the car and waits for the grid.
    p->prepara_sessione(c, regole_sessione::gara, 3, 0, 0.02f);
    EXPECT_TRUE(p->flag & flag_pilota::attesa_griglia);
    EXPECT_TRUE(v->flag & CORPO_FERMO);
    rilascia(computer);
    rilascia(remoto);
    rilascia(v2);
    rilascia(v3);
}

// Before the start a car waits in its box until the circuit shows a start procedure and the
// standings give a position. It is then moved to its slot. Either way it stays held, with half
// brake.
TEST_F(PilotaProva, TheGridDuringTheStartProcedure)
{
    umano();
    float box[3], griglia[3];
    c->posizione_box(0, box);
    // Slots count from 0 and positions from 1, so position 2 belongs to slot 1.
    const float angolo = c->posizione_griglia(1, griglia);
    struct caso {
        const char* nome;
        uint32_t luci;
        int32_t posizione;
        bool attende;
        const float* dove;
    } casi[] = {
        {"start procedure, position 2: grid slot 1", 0x10, 2, false, griglia},
        {"start procedure, no position yet: waits", 0x80, 0, true, box},
        {"no start procedure: stays", 0x00, 2, false, box},
        {"position outside the grid: stays", 0x20, 100000, false, box},
    };
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        // Puts the car back in its box and sets the grid wait again, so no case depends on the
        // move made by the one before.
        p->prepara_sessione(c, regole_sessione::gara, 3, 0, 0.02f);
        // Replaces the low byte alone; the circuit's other status bits stay as they are.
        c->stato = (c->stato & ~0xFFu) | k.luci;
        p->gara.posizione = k.posizione;
        passi(1);
        EXPECT_EQ((p->flag & flag_pilota::attesa_griglia) != 0, k.attende);
        EXPECT_TRUE(v->flag & CORPO_FERMO);
        EXPECT_FALSE(v->flag & CORPO_GIOCO);
        EXPECT_NEAR(v->posizione[0], k.dove[0], 1e-4);
        EXPECT_NEAR(v->posizione[2], k.dove[2], 1e-4);
        EXPECT_FLOAT_EQ(canale(CANALE_FRENO).valore, 0.5f);
    }
    // The last case asks for position 100000, so the newest log line must be the complaint about
    // it. The wait ends there too, with the car left in its box.
    EXPECT_TRUE(cartella_temporanea::righe_log().back().rfind("Exception! posizione in griglia fuori dal circuito", 0) == 0);
    (void)angolo;
}

// Ten steps in the box show what is served under each set of session rules. Fuel depends on its
// rule; tyres also depend on who drives, as the human gets none in practice while the computer
// driver does.
TEST_F(PilotaProva, StoppedInTheBox)
{
    umano();
    const float par[6] = {1, 1, 0, 0, 1, 0};
    veicolo_modello* v2 = new veicolo_modello("gt86", "", "", "", "");
    // Number 0, like p, so both drivers use the same box position. Each has its own vehicle.
    pilota* computer = new pilota(0, v2, 0, par);
    computer->imposta_tipo(pilota_ia, c, nullptr);
    struct caso {
        const char* nome;
        pilota* chi;
        uint32_t regole;
        bool rifornisce, gomme_nuove;
    } casi[] = {
        {"practice, refuelling allowed", p, regole_sessione::prove | regole_sessione::rifornimento, true, false},
        {"practice, tyres allowed: none for a human", p, regole_sessione::prove | regole_sessione::cambio_gomme, false, false},
        {"qualifying, tyres allowed", p, regole_sessione::qualifica | regole_sessione::cambio_gomme, false, true},
        {"race, nothing allowed", p, regole_sessione::gara, false, false},
        {"practice, computer driver, tyres allowed", computer, regole_sessione::prove | regole_sessione::cambio_gomme,
         false, true},
    };
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        pilota* q = k.chi;
        veicolo_modello* m = q->modello;
        q->prepara_sessione(c, k.regole, 3, 0, 0.02f);
        // A race preparation sets the grid wait, which would keep the box handling from being
        // reached.
        q->flag &= ~flag_pilota::attesa_griglia;
        // In its box, 0.5 m off to one side, stopped.
        m->tracciamento.codice_pista = static_cast<int32_t>(crea_codice_posizione(zona_area_box, 0));
        float sosta = 0.0f;
        ASSERT_TRUE(distanza_sosta_box(*c, q->numero, sosta));
        m->tracciamento.distanza_pista = sosta + 1.0f;
        m->trasla(0.5f, 0.0f, 0.0f);
        const double x = m->posizione[0];
        m->serbatoio(0)->massa_carburante = 1.0;
        m->ruota(0)->imposta_usura(0.5f);
        // Read back after setting, so the comparison uses the wear the tyre really reports. It
        // must be well above zero for a change of tyres to show as a drop.
        const float usura = m->ruota(0)->usura();
        ASSERT_GT(usura, 0.001f);
        for (int i = 0; i < 10; ++i)
            q->passo(c);
        EXPECT_TRUE(q->flag & flag_pilota::in_box);
        // A computer driver that waits for its racing line keeps its box time from growing.
        EXPECT_EQ(q->tempo_box, q == computer ? 2 : 20);
        // Time spent in the box does not count as time stopped on the track.
        EXPECT_EQ(q->tempo_fermo, 0);
        // Ten steps add 0.2, that is 0.02 a step.
        EXPECT_NEAR(m->serbatoio(0)->carburante(), k.rifornisce ? 1.2f : 1.0f, 1e-5f);
        EXPECT_EQ(m->ruota(0)->usura() < usura, k.gomme_nuove);
        EXPECT_NEAR(m->posizione[0], x - 0.01, 1e-5) << "creeps 1 mm a step towards the box";
        EXPECT_GE(m->comandi.canale[CANALE_FRENO].valore, 0.5f);
    }
    rilascia(computer);
    rilascia(v2);
}

// Standing still away from the box counts tempo_fermo up by 2 ms a step, and any movement sets it
// back to 0. The menu and the suspended state then take control from the driver in different ways:
// the menu leaves the body free, while suspension holds it.
TEST_F(PilotaProva, AStoppedCarOutsideItsBoxAndTheHeldStates)
{
    umano();
    p->prepara_sessione(c, regole_sessione::prove, 3, 0, 0.02f);
    frame({});
    passi(5);
    EXPECT_FALSE(p->flag & flag_pilota::in_box);
    EXPECT_EQ(p->tempo_fermo, 10);
    EXPECT_EQ(p->tempo_box, 0);
    EXPECT_FLOAT_EQ(canale(CANALE_FRENO).valore, 0.5f) << "no pedals: half brake";
    v->cinematica->vel_lineare_ass[2] = -0.01f;
    passi(1);
    EXPECT_EQ(p->tempo_fermo, 0);
    v->cinematica->vel_lineare_ass[2] = 0.0f;

    // In the menu: not driven, steering centred, half brake.
    p->imposta_in_menu(true);
    // A steering angle other than zero, so that the 0 below proves the step centred it.
    v->sterzo(0)->imposta_sterzo(0.3f);
    // The throttle key is held, yet the channel must stay at 0 in the menu.
    frame({{2, true}});
    passi(1);
    EXPECT_FALSE(v->flag & CORPO_GIOCO);
    EXPECT_FALSE(v->flag & CORPO_FERMO);
    EXPECT_FLOAT_EQ(v->sterzo(0)->sterzo_richiesto, 0.0f);
    EXPECT_FLOAT_EQ(canale(CANALE_ACCELERATORE).valore, 0.0f);
    EXPECT_FLOAT_EQ(canale(CANALE_FRENO).valore, 0.5f);
    p->imposta_in_menu(false);
    p->imposta_sospeso(true);
    passi(1);
    EXPECT_TRUE(v->flag & CORPO_FERMO) << "suspended: held";
    p->imposta_sospeso(false);
    passi(1);
    EXPECT_FALSE(v->flag & CORPO_FERMO);
    EXPECT_TRUE(v->flag & CORPO_GIOCO);
}

// Preparation must cope with an empty tank list, and over two sessions report it in the log just
// once.
TEST_F(PilotaProva, AVehicleWithoutATankIsPreparedWithoutFuel)
{
    p->imposta_tipo(pilota_locale, c, nullptr);
    const int32_t serbatoi = v->serbatoi.numero;
    v->serbatoi.numero = 0;
    p->prepara_sessione(c, regole_sessione::prove, 3, 0, 0.02f);
    p->prepara_sessione(c, regole_sessione::prove, 3, 0, 0.02f);
    // Restored before the checks, so the vehicle has its real count again when it is released.
    v->serbatoi.numero = serbatoi;
    int righe = 0;
    for (const auto& r : cartella_temporanea::righe_log())
        righe += r.find("senza serbatoio") != std::string::npos;
    EXPECT_EQ(righe, 1);
}

// The fraction is limited to 0..1 before it is applied: 1.5 gives the maximum and -0.5 the
// minimum. The first adjustment of the first wing stands for the rest.
TEST_F(PilotaProva, WingAdjustmentsAtAFractionOfTheirRange)
{
    ASSERT_GT(v->alettoni.numero, 0);
    regolazione_dy& r = v->alettone(0)->regolazioni[0];
    struct caso {
        float frazione, atteso;  // of the range min .. max
    } casi[] = {{0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {1.5f, 1.0f}, {-0.5f, 0.0f}};
    for (const caso& k : casi) {
        SCOPED_TRACE(k.frazione);
        imposta_regolazioni_aero(v, k.frazione);
        EXPECT_FLOAT_EQ(r.valore, r.minimo + k.atteso * (r.massimo - r.minimo));
    }
}

// Until the search for its line is done, a computer driver keeps the throttle at 0 and the brake
// at half, but its car counts as driven.
TEST_F(PilotaProva, AComputerDriverWaitsWithHalfBrakeWhileItsLineIsSearched)
{
    p->imposta_tipo(pilota_ia, c, nullptr);
    ASSERT_NE(p->info_ia, nullptr);
    p->prepara_sessione(c, regole_sessione::prove, 3, 0, 0.02f);
    const int forza = p->info_ia->forza;
    // With a single search step the multiplication below would not be put to the test.
    ASSERT_GT(forza, 1);
    const int livello = p->info_ia->livello;
    const int n = c->num_segmenti;
    // One driver step is forza search steps, the window moving by the level each.
    p->passo(c);
    // The window wraps at the largest multiple of the level that fits into the segments. With 103
    // segments, level 4 and 30 steps, for example, 120 modulo 100 gives 20.
    EXPECT_EQ(p->info_ia->indice, (forza * livello) % (n - n % livello));
    EXPECT_FLOAT_EQ(canale(CANALE_ACCELERATORE).valore, 0.0f);
    EXPECT_FLOAT_EQ(canale(CANALE_FRENO).valore, 0.5f);
    EXPECT_FLOAT_EQ(p->diagnostica[2], static_cast<float>(livello));
    EXPECT_TRUE(v->flag & CORPO_GIOCO);
}

