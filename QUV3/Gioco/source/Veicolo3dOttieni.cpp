// The vehicle's presentation. Until the presentation loader exists, asking for it fails as a
// presentation file that cannot be loaded does.
#include "KQ_Log.h"
#include "VeicoloModello.h"

veicolo3d* veicolo_modello::ottieni_veicolo3d()
{
    static const char* const errore = "Impossibile caricare y3dv";
    LOG_QUV(2, errore, 0);
    throw errore;
}
