// The input device without a window: SDL's dummy video driver, injected events and virtual joysticks.
#include "InputDevice.h"

#include "GLcontext.h"
#include "cartella_temporanea.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Force feedback without hardware: records what the device asks for.
class haptic_finto : public sorgente_haptic {
public:
    std::vector<SDL_Joystick*> aperti;
    // Levels in order of arrival, from the creation of an effect as well as from its updates.
    std::vector<int> livelli;
    int chiusure = 0;
    int avvii = 0;
    // -1 means that the device has not yet asked to turn autocentering off.
    int autocentraggio = -1;
    // A flag, not a duration: 1 if the effect was created with infinite length, otherwise 0.
    Uint16 lunghezza = 0;

    SDL_Haptic* apri(SDL_Joystick* j) override
    {
        aperti.push_back(j);
        // Any non-null address serves as the handle, since this class never looks behind it.
        return reinterpret_cast<SDL_Haptic*>(&finto);
    }
    int disattiva_autocentraggio(SDL_Haptic*) override { return autocentraggio = 0; }
    int crea_effetto(SDL_Haptic*, SDL_HapticEffect* e) override
    {
        lunghezza = static_cast<Uint16>(e->constant.length == SDL_HAPTIC_INFINITY ? 1 : 0);
        livelli.push_back(e->constant.level);
        // An arbitrary effect id; SDL reports failure with a negative one.
        return 7;
    }
    // Counts the start, then returns 0 for success through the comma operator.
    int avvia_effetto(SDL_Haptic*, int) override { return ++avvii, 0; }
    int aggiorna_effetto(SDL_Haptic*, int, SDL_HapticEffect* d) override
    {
        livelli.push_back(d->constant.level);
        return 0;
    }
    void chiudi(SDL_Haptic*, int) override { ++chiusure; }

private:
    int finto = 0;
};

class DispositivoInput : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    // Declared after cartella, so it is destroyed first, while the folder with the log still
    // exists.
    input_device dispositivo;

    void SetUp() override
    {
        // Must come before SDL_Init, which picks the video driver from this variable.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        // The device closes while SDL is still running, since SDL_Quit below takes the joysticks
        // away.
        dispositivo.chiudi_se_attivo();
        input_device::imposta_sorgente_haptic(nullptr);
        // Backwards, because detaching a joystick shifts the indices of those after it.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            if (SDL_JoystickIsVirtual(i))
                SDL_JoystickDetachVirtual(i);
        SDL_Quit();
    }
    // Kept out of SetUp so that a test can first attach its joysticks and install the haptic
    // source.
    void avvia() { dispositivo.avvia(); }
    // Advances the shared frame counter, which lets the device poll again. Tests therefore step
    // the frame, inject the input and then query, because it is the query that polls.
    static void prossimo_frame() { contesto_gl.fine_frame(); }
    // Fills only the type, key code and state. SDL_PushEvent copies the event into its queue, so
    // the local may go away.
    static void tasto(Uint32 tipo, SDL_Keycode codice)
    {
        SDL_Event e{};
        e.type = tipo;
        e.key.keysym.sym = codice;
        e.key.state = tipo == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    static int joystick_virtuale(int assi, int bottoni)
    {
        return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, assi, bottoni, 0);
    }
};

}  // namespace

TEST(CodiciTasti, SdlKeyCodesMapToTheKeyTable)
{
    // SDL codes for arrows, function keys and the keypad have a high bit set and lie far outside
    // the key table, so they need a mapping or give 0. Keypad Enter gives 0, unlike Return with
    // 13; a negative code gives 0 too.
    struct caso {
        SDL_Keycode sdl;
        codice_tasto codice;
    } casi[] = {
        {SDLK_a, 'a'}, {SDLK_ESCAPE, 27}, {SDLK_RETURN, 13}, {SDLK_SPACE, 32}, {SDLK_BACKSPACE, 8},
        {SDLK_RIGHT, 29}, {SDLK_LEFT, 28}, {SDLK_DOWN, 31}, {SDLK_UP, 30},
        {SDLK_KP_DIVIDE, '/'}, {SDLK_KP_MULTIPLY, '*'}, {SDLK_KP_MINUS, '-'}, {SDLK_KP_PLUS, '+'},
        {SDLK_KP_PERIOD, '.'}, {SDLK_KP_0, '0'}, {SDLK_KP_7, '7'}, {SDLK_KP_9, '9'},
        {SDLK_KP_ENTER, 0}, {SDLK_F1, 0}, {SDLK_LSHIFT, 0}, {-5, 0},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.sdl);
        EXPECT_EQ(codice_da_tasto_sdl(c.sdl), c.codice);
    }
}

TEST_F(DispositivoInput, KeyPressSetsItsEntryAndTheLastKeyUntilARelease)
{
    avvia();
    prossimo_frame();
    tasto(SDL_KEYDOWN, SDLK_LEFT);
    EXPECT_EQ(dispositivo.ultimo_tasto(), 28);
    EXPECT_TRUE(dispositivo.stato_tasto(28));

    prossimo_frame();  // held: the last key stays
    EXPECT_EQ(dispositivo.ultimo_tasto(), 28);
    // 28 + 512 = 540 comes back to entry 28.
    EXPECT_TRUE(dispositivo.stato_tasto(28 + 512));  // codes wrap into the table

    prossimo_frame();
    tasto(SDL_KEYUP, SDLK_LEFT);
    EXPECT_EQ(dispositivo.ultimo_tasto(), 0);
    EXPECT_FALSE(dispositivo.stato_tasto(28));

    prossimo_frame();
    tasto(SDL_KEYDOWN, SDLK_KP_7);
    EXPECT_EQ(dispositivo.ultimo_tasto(), '7');
    prossimo_frame();
    // A key without a code still replaces the last key: it drops to 0 although keypad 7 was never
    // released.
    tasto(SDL_KEYDOWN, SDLK_KP_ENTER);
    EXPECT_EQ(dispositivo.ultimo_tasto(), 0);
}

TEST_F(DispositivoInput, PollsOncePerFrame)
{
    avvia();
    prossimo_frame();
    EXPECT_FALSE(dispositivo.stato_tasto('x'));  // this frame's poll
    tasto(SDL_KEYDOWN, SDLK_x);
    EXPECT_FALSE(dispositivo.stato_tasto('x'));  // not polled again in the same frame
    EXPECT_EQ(dispositivo.ultimo_tasto(), 0);
    // Both events wait in the queue for the next frame's poll, which handles press and release
    // together and ends with the key up.
    tasto(SDL_KEYUP, SDLK_x);

    prossimo_frame();  // pressed and released between two polls: not seen
    EXPECT_FALSE(dispositivo.stato_tasto('x'));
    EXPECT_EQ(dispositivo.ultimo_tasto(), 0);
}

TEST_F(DispositivoInput, QuitEventEndsTheRun)
{
    avvia();
    prossimo_frame();
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    dispositivo.ultimo_tasto();  // no run state to set: nothing happens
    prossimo_frame();
    // The poll above has consumed the first quit event, so a second one is needed.
    SDL_PushEvent(&e);
    int32_t stato = 0;
    dispositivo.stato_uscita = &stato;
    dispositivo.ultimo_tasto();
    EXPECT_EQ(stato, 1);
}

TEST_F(DispositivoInput, MouseComesFromTheEventsAndAZeroDrawableGivesZero)
{
    avvia();
    prossimo_frame();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 40;
    e.button.y = 30;
    SDL_PushEvent(&e);
    EXPECT_TRUE(dispositivo.pulsante_mouse());
    EXPECT_EQ(dispositivo.mouse_x, 40);
    EXPECT_EQ(dispositivo.mouse_y, 30);
    // Start values other than zero show that both coordinates are really written.
    float x = -1, y = -1;
    dispositivo.posizione_mouse(x, y);  // no window: drawable 0 x 0
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);

    prossimo_frame();
    // The rest of the event, including the left button, is kept from the press.
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    EXPECT_FALSE(dispositivo.pulsante_mouse());
}

TEST_F(DispositivoInput, JoystickButtonsAndAxesAreNumberedOverAllJoysticks)
{
    // Buttons follow on from the joystick before: button 0 of the second has global number 3 and
    // key code 256 + 3 = 259. Axes do the same, so its axis 2 is 2 + 2 = 4, and the seven axes end
    // at 6.
    ASSERT_GE(joystick_virtuale(2, 3), 0) << SDL_GetError();
    ASSERT_GE(joystick_virtuale(5, 3), 0) << SDL_GetError();
    avvia();
    ASSERT_TRUE(dispositivo.joystick_presente());
    ASSERT_NE(dispositivo.joystick[1], nullptr);

    SDL_JoystickSetVirtualButton(dispositivo.joystick[1], 0, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(dispositivo.joystick[1], 2, 12345);
    prossimo_frame();
    EXPECT_EQ(dispositivo.ultimo_tasto(), 259);
    EXPECT_TRUE(dispositivo.stato_tasto(259));
    EXPECT_FALSE(dispositivo.stato_tasto(256));
    EXPECT_EQ(dispositivo.leggi_asse(4), 12345);  // third axis of the second joystick
    EXPECT_EQ(dispositivo.leggi_asse(7), 0);      // no joystick owns it
    EXPECT_EQ(dispositivo.leggi_asse(-1), 0);

    SDL_JoystickSetVirtualButton(dispositivo.joystick[0], 2, SDL_PRESSED);
    prossimo_frame();
    EXPECT_EQ(dispositivo.ultimo_tasto(), 258);
    // Code 258 is still held, so its table entry stays set while the last key is cleared.
    SDL_JoystickSetVirtualButton(dispositivo.joystick[1], 0, SDL_RELEASED);
    prossimo_frame();
    EXPECT_EQ(dispositivo.ultimo_tasto(), 0);  // any release clears it
    EXPECT_TRUE(dispositivo.stato_tasto(258));
}

TEST_F(DispositivoInput, ButtonsPastTheTableAreIgnored)
{
    // SDL numbers at most 256 buttons per joystick: two joysticks go past the table together.
    ASSERT_GE(joystick_virtuale(1, 200), 0) << SDL_GetError();
    ASSERT_GE(joystick_virtuale(1, 100), 0) << SDL_GetError();
    avvia();
    // 200 + 56 = 256 would be key code 512, one past the last entry; button 55 gives 511 and still
    // fits.
    SDL_JoystickSetVirtualButton(dispositivo.joystick[1], 56, SDL_PRESSED);  // global button 256
    prossimo_frame();
    EXPECT_EQ(dispositivo.ultimo_tasto(), 0);
    SDL_JoystickSetVirtualButton(dispositivo.joystick[1], 55, SDL_PRESSED);  // global button 255
    prossimo_frame();
    EXPECT_EQ(dispositivo.ultimo_tasto(), 511);
}

TEST_F(DispositivoInput, AxisControlsNormaliseTheirRange)
{
    ASSERT_GE(joystick_virtuale(4, 1), 0) << SDL_GetError();
    avvia();
    SDL_Joystick* j = dispositivo.joystick[0];
    auto imposta = [&](int asse, Sint16 v) {
        SDL_JoystickSetVirtualAxis(j, asse, v);
        prossimo_frame();
        dispositivo.stato_tasto(0);  // the poll brings the axis values in
    };
    // 9 lies outside the range of a control, so an entry that still holds it was not written. The
    // fifth entry is there to catch a write past four controls.
    float v[5] = {9, 9, 9, 9, 9};

    // Before any movement, without the reset flag, the range is empty.
    dispositivo.leggi_controlli(2, v, false);
    // Control 0 runs from -1 to 1 and the others from 0 to 1, so an empty range puts each at its
    // lower end.
    EXPECT_FLOAT_EQ(v[0], -1.0f);
    EXPECT_FLOAT_EQ(v[1], 0.0f);

    imposta(0, 0);
    dispositivo.leggi_controlli(1, v, true);
    // The axis range is not symmetric: 0 between -32768 and 32767 gives about 0.000015, hence the
    // tolerance.
    EXPECT_NEAR(v[0], 0.0f, 1e-4);
    imposta(0, -32768);
    dispositivo.leggi_controlli(1, v, true);
    EXPECT_FLOAT_EQ(v[0], -1.0f);

    // Settings at the 32-bit extremes, as an options file may hold them.
    struct caso {
        int32_t minimo, massimo, invertito;
        Sint16 valore;
        float atteso;
    } casi[] = {
        {INT32_MIN, INT32_MAX, 0, 0, 0.5f},
        {INT32_MIN, 32767, 0, 32767, 1.0f},
        {INT32_MIN, 32767, 1, 32767, 0.0f},
        {-1000, 1000, 0, 32767, 1.0f},   // clamped
        {-1000, 1000, 0, -32768, 0.0f},
        {-1000, 1000, 1, 0, 0.5f},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(c.minimo);
        dispositivo.imposta_controllo(1, c.minimo, c.massimo, c.invertito, 1, 1.0f);
        imposta(1, c.valore);
        dispositivo.leggi_controlli(2, v, false);
        EXPECT_NEAR(v[1], c.atteso, 1e-6);
    }

    // Automatic calibration widens the range to what it has seen.
    dispositivo.imposta_controllo(2, 2130706432, INT32_MIN, 0, 2, 1.0f);
    imposta(2, -100);
    dispositivo.leggi_controlli(3, v, false);
    imposta(2, 300);
    dispositivo.leggi_controlli(3, v, false);
    EXPECT_FLOAT_EQ(v[2], 1.0f);
    imposta(2, 100);
    dispositivo.leggi_controlli(3, v, false);
    EXPECT_FLOAT_EQ(v[2], 0.5f);

    // At most four controls are written.
    dispositivo.leggi_controlli(38, v, true);
    EXPECT_FLOAT_EQ(v[4], 9.0f);
}

TEST_F(DispositivoInput, ControlSettingsRefuseBadIndicesAndUnownedAxes)
{
    ASSERT_GE(joystick_virtuale(2, 1), 0) << SDL_GetError();
    avvia();
    // A valid setting with values unlike those of the refused calls below, so that a call wrongly
    // accepted would show in the minimum.
    dispositivo.imposta_controllo(1, -5, 5, 1, 0, 2.0f);
    int32_t mn = 0, mx = 0, inv = 0, asse = 0;
    float f = 0;
    dispositivo.leggi_impostazione_controllo(1, mn, mx, f, inv, asse);
    EXPECT_EQ(mn, -5);
    EXPECT_EQ(mx, 5);
    EXPECT_EQ(inv, 1);
    EXPECT_EQ(asse, 0);
    EXPECT_FLOAT_EQ(f, 2.0f);

    dispositivo.imposta_controllo(1, 0, 1, 0, 2, 1.0f);   // axis 2: no joystick owns it
    dispositivo.imposta_controllo(1, 0, 1, 0, -1, 1.0f);  // negative axis
    dispositivo.imposta_controllo(-1, 0, 1, 0, 1, 1.0f);  // negative index
    dispositivo.imposta_controllo(4, 0, 1, 0, 1, 1.0f);
    dispositivo.leggi_impostazione_controllo(1, mn, mx, f, inv, asse);
    EXPECT_EQ(mn, -5);
    EXPECT_EQ(asse, 0);
    // A bad index leaves the output variables as they were, here with -5 from the read before.
    dispositivo.leggi_impostazione_controllo(-1, mn, mx, f, inv, asse);  // nothing read
    EXPECT_EQ(mn, -5);
}

TEST_F(DispositivoInput, ForceFeedbackFollowsTheSteeringAxisAndUpdatesOncePerFrame)
{
    haptic_finto haptic;
    // Installed before the start, because avvia already opens the force feedback and creates its
    // effect.
    input_device::imposta_sorgente_haptic(&haptic);
    ASSERT_GE(joystick_virtuale(2, 1), 0) << SDL_GetError();
    ASSERT_GE(joystick_virtuale(3, 1), 0) << SDL_GetError();
    avvia();
    ASSERT_EQ(haptic.aperti.size(), 1u);
    EXPECT_EQ(haptic.aperti[0], dispositivo.joystick[0]);
    EXPECT_TRUE(dispositivo.forza_presente());
    EXPECT_EQ(haptic.autocentraggio, 0);
    EXPECT_EQ(haptic.lunghezza, 1);  // infinite
    EXPECT_EQ(haptic.livelli.back(), 1000);
    EXPECT_EQ(haptic.avvii, 1);

    // Control 0 is the steering one. Joystick 0 owns axes 0 and 1, so axis 3 belongs to joystick
    // 1, and the device must close the old haptic and open the new one.
    dispositivo.imposta_controllo(0, -32768, 32767, 0, 3, 1.0f);  // second axis of joystick 1
    EXPECT_EQ(haptic.chiusure, 1);
    ASSERT_EQ(haptic.aperti.size(), 2u);
    EXPECT_EQ(haptic.aperti[1], dispositivo.joystick[1]);
    dispositivo.imposta_controllo(0, -100, 100, 0, 3, 1.0f);  // same axis: stays
    EXPECT_EQ(haptic.aperti.size(), 2u);

    prossimo_frame();
    dispositivo.imposta_forza(2.0f);
    dispositivo.imposta_forza(0.1f);  // same frame: ignored
    prossimo_frame();
    dispositivo.imposta_forza(-0.5f, 1.0f, 1.0f);
    ASSERT_GE(haptic.livelli.size(), 3u);
    // 2.0 is limited to 1.0, level 32766. Had the 0.1 of the same frame been accepted, its level
    // would stand here instead; -0.5 then gives -16383.
    EXPECT_EQ(haptic.livelli[haptic.livelli.size() - 2], 32766);
    EXPECT_EQ(haptic.livelli.back(), -16383);
    prossimo_frame();
    // NaN fails every comparison, so it can slip through a plain range limit, and its conversion
    // to an integer is undefined; the level must be 0.
    dispositivo.imposta_forza(std::nanf(""));
    EXPECT_EQ(haptic.livelli.back(), 0);

    // Closed here because the local haptic is gone before TearDown runs. Clearing attivo keeps
    // chiudi_se_attivo from closing the device again.
    dispositivo.chiudi();
    dispositivo.attivo = false;
    EXPECT_EQ(haptic.chiusure, 2);
    EXPECT_FALSE(dispositivo.forza_presente());
}

TEST_F(DispositivoInput, DestroyingAnActiveDeviceClosesIt)
{
    {
        // The inner block ends this device's life before the log is read, so the last line comes
        // from its destructor.
        input_device locale;
        locale.avvia();
    }
    EXPECT_NE(cartella_temporanea::ultima_riga_log().find(" InputDevice = OFF"), std::string::npos);
}
