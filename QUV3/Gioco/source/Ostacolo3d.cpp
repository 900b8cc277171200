/*
 * Draws an obstacle as one composition placed by its body's world matrix. The model creates this
 * object on the first request and hands out the same one while it lives. The object holds a
 * counted reference to the model, but the model's pointer back is not counted, so the destructor
 * clears it through slot and a later request builds a new object.
 */
#include "Ostacolo3d.h"

#include "CinematicaDYX.h"
#include "KQ_File.h"
#include "KQ_Log.h"
#include "Kr8_Composizione.h"
#include "Kr8_Geometria.h"
#include "Kr8_Materiale.h"
#include "Kr8_Shader.h"
#include "Kr8_Texture2d.h"
#include "OstacoloModello.h"
#include "QUV3base.h"

#include <GL/gl.h>

#include <string>

ostacolo3d::ostacolo3d(ostacolo_modello* m, ostacolo3d** s)
    : oggetto3d(m), modello_ostacolo(m), slot(s), composizione(nullptr)
{
    oggetto::trattieni(modello_ostacolo);
}

ostacolo3d::~ostacolo3d()
{
    rilascia(composizione);
    // The comparison with this keeps a dying object from wiping a pointer that already names
    // another one; a null slot marks an object detached after a failed load.
    if (slot != nullptr && *slot == this)
        *slot = nullptr;
    rilascia(modello_ostacolo);
}

void ostacolo3d::carica()
{
    const std::string cartella = std::string("circuiti/") + modello_ostacolo->nome_circuito + "/";
    const std::string materiali = cartella + "materiali/", oggetti = cartella + "oggetti/";
    // These directories are static settings of the loaders, so they must be set before
    // composizione3d::carica runs below.
    texture2d::imposta_directory(materiali.c_str(), 0);
    materiale3d::imposta_directory(materiali.c_str());
    shader3d::imposta_directory(materiali.c_str());
    composizione3d::imposta_directory(oggetti.c_str());
    geometria3d::imposta_parametri(1.0f, 1.0f, 1.0f);
    composizione = composizione3d::carica(modello_ostacolo->nome, 0, 0, 0, 1);
}

corpo_rigido_dy* ostacolo3d::modello()
{
    return modello_ostacolo;
}

void ostacolo3d::disegna(mondo3d* mondo, maschera_passate maschera, int)
{
    if ((maschera & PASSATA_RIFLESSO) && opzioni_correnti.qualita_riflessi < 2)
        return;
    // This is an equality, so a mask that joins shadows with other passes still draws.
    if (maschera == PASSATA_OMBRE && opzioni_correnti.qualita_ombre < 1)
        return;
    if (modello_ostacolo->flag & CORPO_FERMO)
        return;
    matrice4 corpo;
    const float* m = &modello_ostacolo->cinematica->matrice_mondo[0][0];
    std::copy(m, m + 16, corpo.m);
    mondo->salva_matrice();
    mondo->moltiplica_matrice(corpo);
    // Elements 12 to 14 of the column-major modelview are the obstacle's origin in eye space, so
    // they are read after the body matrix is multiplied in.
    const float* mv = mondo->ottieni_matrice(GL_MODELVIEW);
    float lod = 0.0f;
    if (mondo->calcola_visibilita(&lod, mv[12], mv[13], mv[14], composizione->raggio, 0.25f) != 0)
        composizione->disegna(mondo, maschera, lod);
    mondo->ripristina_matrice();
}

// Both paths give the caller a reference to release: the existing object is retained first, a new
// one comes with its own.
ostacolo3d* ostacolo_modello::ottieni_ostacolo3d()
{
    if (oggetto3d != nullptr) {
        oggetto::trattieni(oggetto3d);
        return oggetto3d;
    }
    ostacolo3d* o = nullptr;
    try {
        o = new ostacolo3d(this, &oggetto3d);
        oggetto3d = o;
        o->carica();
    } catch (...) {
        // The model's pointer and the object's slot are both cut before the release, so the
        // destructor finds nothing to clear.
        oggetto3d = nullptr;
        if (o != nullptr) {
            o->slot = nullptr;
            rilascia(o);
        }
        LOG_QUV(2, nome, 0);
        throw testo_da_lanciare(nome);
    }
    return o;
}
