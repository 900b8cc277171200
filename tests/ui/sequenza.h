// A script as a list of steps on the panel: each step runs in the frame its wait brings it to, checks what
// the previous step's input did and sets up the next input. The run ends after the last step.
#pragma once
#include "ui/banco_ui.h"

#include "GUI.h"

#include <functional>
#include <memory>
#include <vector>

namespace banco_ui {

struct passo {
    int attesa;   // frames after the previous step (a key is seen 1 frame later, a click's release 2)
    std::function<void(banco&, gui&)> fai;
};

// Waits for the panel, then runs the steps.
inline copione sequenza(std::vector<passo> passi)
{
    auto prossimo = std::make_shared<size_t>(0);
    auto quando = std::make_shared<int>(-1);
    return [passi, prossimo, quando](banco& b) {
        gui* g = b.pannello();
        if (!g) {
            if (b.frame() < 10)
                return true;
            ADD_FAILURE() << "no panel after 10 frames";
            return false;
        }
        if (*quando < 0)
            *quando = b.frame() + 1;
        while (*prossimo < passi.size() && b.frame() >= *quando) {
            passi[*prossimo].fai(b, *g);
            ++*prossimo;
            if (*prossimo < passi.size())
                *quando = b.frame() + passi[*prossimo].attesa;
            if (::testing::Test::HasFatalFailure())
                return false;
        }
        return *prossimo < passi.size();
    };
}

// The panel's layout file with the items given (the panel's folder is gui/).
inline std::string layout(const std::string& voci) { return voci + "-1 FINE\n"; }

}  // namespace banco_ui
