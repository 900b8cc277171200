// Scripts on the interface's top-level object: each step waits until its state is current and the screen has
// settled (transition over, a few frames more), then acts once; an observer may look at every frame.
#pragma once
#include "ui/banco_ui.h"

#include "GUI.h"
#include "QUV3GUI.h"
#include "QUV3base.h"
#include "SchermiReali.h"

#include <SDL_opengl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace banco_ui {

inline quv3_gui* interfaccia(banco& b)
{
    auto* m = dynamic_cast<menu_principale*>(b.principale());
    return m != nullptr ? m->interfaccia : nullptr;
}

inline impostazioni con_interfaccia(int l = 800, int a = 600)
{
    impostazioni i;
    i.interfaccia = true;
    i.larghezza = l;
    i.altezza = a;
    return i;
}

struct passo_stato {
    int32_t stato;
    std::function<void(banco&, quv3_gui&, gui&)> fai;
    // 0 or more: runs that many frames after the previous step once its state is current, settled or not.
    int attesa = -1;
};

struct opzioni_stati {
    // Called at the end of every frame while the object exists, before the steps.
    std::function<void(banco&, quv3_gui&)> ogni_frame;
    // Moves the clock on through transitions, so a run does not draw them frame by frame.
    bool salta_transizioni = false;
    int massimo_frame = 3000;
};

// visti collects the states in the order they were current at the end of a frame. The last step must end
// the run (by QUIT, say) within 20 frames.
inline copione per_stati(std::vector<passo_stato> passi, std::vector<int32_t>& visti, opzioni_stati o = {})
{
    auto prossimo = std::make_shared<size_t>(0);
    auto fermo = std::make_shared<int>(0);
    auto fine = std::make_shared<int>(-1);
    return [passi, prossimo, fermo, fine, &visti, o](banco& b) {
        quv3_gui* q = interfaccia(b);
        if (q == nullptr)
            return b.frame() < 10;
        if (visti.empty() || visti.back() != q->stato)
            visti.push_back(q->stato);
        if (o.ogni_frame)
            o.ogni_frame(b, *q);
        if (::testing::Test::HasFatalFailure())
            return false;
        if (*prossimo >= passi.size()) {
            // The last step ends the run itself (QUIT, the window closed): a run still going is a fault.
            if (*fine < 0)
                *fine = b.frame();
            if (b.frame() - *fine < 20)
                return true;
            ADD_FAILURE() << "the run did not end after its last step";
            return false;
        }
        const passo_stato& p = passi[*prossimo];
        if (p.attesa >= 0) {
            if (q->stato != p.stato || ++*fermo < p.attesa)
                return b.frame() < o.massimo_frame;
            *fermo = 0;
            p.fai(b, *q, *q->pannello);
            ++*prossimo;
            return true;
        }
        if (q->stato != p.stato || q->pannello->progresso() < 1.0f) {
            *fermo = 0;
            if (o.salta_transizioni && q->pannello->progresso() < 1.0f)
                b.salta(100);
            if (b.frame() >= o.massimo_frame)
                ADD_FAILURE() << "step " << *prossimo << " waits for state " << p.stato << ", state " << q->stato;
            return b.frame() < o.massimo_frame;
        }
        if (++*fermo < 5)  // a few settled frames, so a screen's own loading is done
            return true;
        *fermo = 0;
        p.fai(b, *q, *q->pannello);
        ++*prossimo;
        return true;
    };
}

// One frame of the walk from the intro to the race by clicks (the intro, RACE, the event's SELECT, the slot's
// SELECT), each once its screen has stood settled for five frames; the first phase also sets low render options
// (the software rasteriser is slow: opaque pass only, no shadows, reflections or effects). Returns whether the
// walk took this frame (phase below 4 on entry); `cliccato` tells whether it clicked. With `salta_dissolvenze`
// the clock jumps through the menus' fades rather than drawing every step of them.
inline bool cammina_verso_gara(banco& b, quv3_gui& q, int& fase, int& fermo, bool salta_dissolvenze,
                               bool* cliccato = nullptr)
{
    if (fase == 0 && fermo == 0) {
        opzioni_correnti.passate_render = 2;
        opzioni_correnti.qualita_ombre = 0;
        opzioni_correnti.qualita_riflessi = 0;
        opzioni_correnti.effetto_postprocessing = 0;
        opzioni_correnti.fattore_lod = 2.0f;
    }
    if (fase >= 4)
        return false;
    static const int32_t stati[4] = {stato_quv3_intro, stato_quv3_menu, stato_quv3_evento, stato_quv3_posto};
    static const int widget[4] = {-1, 10, 1, 1};
    if (q.stato != stati[fase] || q.pannello->progresso() < 1.0f) {
        if (salta_dissolvenze && q.pannello->progresso() < 1.0f)
            b.salta(150);
        fermo = 0;
        return true;
    }
    if (++fermo < 5)
        return true;
    fermo = 0;
    if (widget[fase] < 0)
        b.clicca(40, 30);
    else
        b.clicca_widget(widget[fase]);
    if (cliccato)
        *cliccato = true;
    ++fase;
    return true;
}

// Whether every pixel of the back buffer is the bench's sentinel.
inline bool solo_sentinella(const banco& b)
{
    const int w = b.larghezza(), h = b.altezza();
    std::vector<unsigned char> p(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    for (size_t i = 0; i < p.size(); i += 4)
        if (p[i] != 255 || p[i + 1] != 0 || p[i + 2] != 255)
            return false;
    return true;
}

// The pixels of a rectangle in panel units, RGB rows from the bottom.
inline std::vector<unsigned char> riquadro(const banco& b, float x, float y, float l, float a)
{
    const int px = static_cast<int>(x * b.larghezza() / gui::larghezza_virtuale);
    const int py = static_cast<int>(y * b.altezza() / gui::altezza_virtuale);
    const int pl = static_cast<int>(l * b.larghezza() / gui::larghezza_virtuale);
    const int pa = static_cast<int>(a * b.altezza() / gui::altezza_virtuale);
    std::vector<unsigned char> p(static_cast<size_t>(pl) * pa * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(px, py, pl, pa, GL_RGB, GL_UNSIGNED_BYTE, p.data());
    return p;
}

}  // namespace banco_ui
