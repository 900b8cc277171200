// Output device for motion platforms. This build drives none: every output accepts its values and does
// nothing.
#pragma once
#include "Device.h"

#include <cstring>

class motion_device : public device {
public:
    unsigned char dati[8] = {};  // output data, cleared when the device opens

    ~motion_device() override { chiudi_se_attivo(); }

    bool inizializza() override
    {
        std::memset(dati, 0, sizeof dati);
        return true;
    }
    void chiudi() override {}

    void invia_motore(float, float, float) {}
    void aggiorna() {}
    void invia_fermo() {}
    void invia_moto(const float[3], const float[3], int) {}
    float invia_dato_motore(float valore) { return valore; }
    int disponibile() const { return 0; }
};

extern motion_device dispositivo_moto;
