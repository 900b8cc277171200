// The obstacle's 3D object. Until the obstacle presentation exists, asking for it fails as a
// composition that cannot be loaded does: the obstacle's name is logged and thrown.
#include "KQ_File.h"
#include "KQ_Log.h"
#include "OstacoloModello.h"

ostacolo3d* ostacolo_modello::ottieni_ostacolo3d()
{
    LOG_QUV(2, nome, 0);
    throw testo_da_lanciare(nome);
}
