// The run on the real devices: SDL, the display, input, sound, motion and network devices.
#pragma once
#include "Programma.h"

// Binds the run's abstract platform to the real devices, so that the display and main loops in
// Programma.cpp reach SDL, sound, input, motion and network through virtual calls alone. The two
// screens come from outside as function pointers handed to the constructor. The caller keeps the
// order: SDL first, then motion and network, then window, input and sound for each display pass,
// with shutdown in reverse.
class piattaforma_sdl : public piattaforma {
public:
    using fabbrica_principale = schermo_principale* (*)(bool opzioni_prima);
    using fabbrica_installer = schermo_installer* (*)();

    // Stores the two pointers and starts nothing.
    piattaforma_sdl(fabbrica_principale principale, fabbrica_installer installer)
        : fabbrica_principale_(principale), fabbrica_installer_(installer)
    {
    }

    bool avvia_sdl() override;
    const char* errore_sdl() override;
    void chiudi_sdl() override;
    bool avvia_moto() override;
    void chiudi_moto_se_attivo() override;
    bool avvia_rete() override;
    void chiudi_rete_se_attiva() override;
    const char* leggi_versione() override;

    bool modo_desktop(int& larghezza, int& altezza) override;
    int numero_modi() override;
    bool modo(int indice, int& larghezza, int& altezza) override;

    bool crea_finestra() override;
    void prepara_gl() override;
    void distruggi_finestra() override;
    bool avvia_input() override;
    void chiudi_input_se_attivo() override;
    bool avvia_suono() override;
    void chiudi_suono_se_attivo() override;
    void applica_opzioni() override;
    schermo_principale* crea_principale(bool opzioni_prima) override;
    schermo_installer* crea_installer() override;

    void fine_frame() override;
    void aggiorna_suono() override;

private:
    // Plain function pointers, so crea_schermo_minimo or crea_menu_principale fits without a
    // change here.
    fabbrica_principale fabbrica_principale_;
    fabbrica_installer fabbrica_installer_;
};

// The fixed OpenGL state every display pass starts from, set in this order.
void imposta_stato_gl_fisso();
