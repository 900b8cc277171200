// The world's 3D view. Until the view exists, asking for it fails as a view that cannot be built does.
#include "KQ_Log.h"
#include "MondoQUVmodello.h"

mondoQUV3d* mondoQUV_modello::ottieni_mondoQUV3d()
{
    static const char* const errore = "Impossibile caricare Mondo3d";
    LOG_QUV(2, errore, 0);
    throw errore;
}
