// The steering box: the steering input becomes the angles of up to 16 linked wheels, and the wheels'
// moments about their steering axes become the force-feedback torque of the steering wheel.
#pragma once

#include <cstdint>

#include "ComponenteDYX.h"
#include "MeccanicaRuotaDYX.h"

constexpr int MAX_RUOTE_STERZANTI_DY = 16;

class scatola_sterzo_dy : public componente_dinamico_dy {
public:
    float sterzo;            // input after the lock clamp
    parametro_dy inerzia_sterzo;  // checksum only
    parametro_dy angolo_max;      // lock angle A of the box, rad
    regolazione_dy rapporto_base; // k
    regolazione_dy non_linearita; // n
    parametro_dy coppia_max_ff;   // summed steering moment giving force feedback 1
    parametro_intero_dy numero_ruote;
    // ACKERMAN and RAPPORTO of each linked wheel, in file order (2 i and 2 i + 1); shared with every box
    // of the same file, read only.
    const tabella_parametri_dy* tabella_ruote;
    float sterzo_richiesto;  // input before the clamp
    elenco<ruota_dy> ruote;
    float sterzo_salvato;
    float angolo_registrato;
    float velocita_registrata;  // angle change per ms
    int32_t tempo_registrato;

    explicit scatola_sterzo_dy(const char* nome);
    ~scatola_sterzo_dy() override;

    const parametro_dy& ackerman(int i) const { return tabella_ruote->voci[2 * i]; }
    const parametro_dy& rapporto(int i) const { return tabella_ruote->voci[2 * i + 1]; }

    // Fails with "Troppe ruote sterzanti!" past the file's count.
    void aggiungi_ruota(ruota_dy* r);
    void imposta_sterzo(float d);
    void imposta_sterzo_relativo(float x);  // x: -1..1 of full lock
    void imposta_angolo_ruote(float angolo);
    float calcola_angolo_ruote() const;
    float rapporto_effettivo(float x) const;
    float rapporto_ruota(int i, float angolo) const;
    void calcola_coppia_volante(float& coppia, float& secondo, float& terzo, bool usa_rapporto) const;

    uint32_t calcola_checksum(uint32_t seme) override;
    void scrivi_setup(file& f) override;
    void leggi_setup(file& f) override;
    void azzera() override;
    void aggiorna(int tempo) override;
    void registra_stato(registratore& r, uint32_t& parola, int32_t& bit) override;
    void inizia_riproduzione(registratore& r) override;
    void leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int tempo_chiave,
                                int tempo_attuale) override;
    void termina_riproduzione() override;

private:
    float angolo_scatola(float d) const;
};
