// The interface every platform device implements: display, input, sound and motion.
#pragma once

class device {
public:
    bool attivo = false;  // the result of inizializza; cleared after chiudi

    virtual ~device() = default;
    virtual bool inizializza() = 0;  // open the device; true on success
    virtual void chiudi() = 0;       // close the device

    // Opens the device and keeps the result in attivo.
    bool avvia()
    {
        attivo = inizializza();
        return attivo;
    }

    // A device still active when it is destroyed is closed first. The base destructor cannot reach the
    // derived chiudi, so every derived destructor calls this.
    void chiudi_se_attivo()
    {
        if (attivo) {
            chiudi();
            attivo = false;
        }
    }
};
