// Loading of the circuit model from its model file and its rubber file, and the rubber file's writing.
#include "CircuitoModello.h"

#include <cstdlib>
#include <cstring>

#include "KQ_Log.h"

namespace {
constexpr const char* testo_errore_caricamento = "ERRORE FATALE: impossibile caricare ctp";
}

circuito_modello::circuito_modello(const char* nome)
    : terreno_dy(nome), scena(nullptr), stato(0), checksum_contenuto(0), num_ostacoli(0), ostacoli(nullptr),
      num_superfici(0), superfici(nullptr), num_vertici(0), vertici(nullptr), num_normali(0), normali(nullptr),
      num_segmenti(0), segmenti(nullptr), num_gommatura(0), gommatura(nullptr), posizione_segni{}, massimo_segni{},
      segni(nullptr), posizione_fumo(0), fumo(nullptr), anticipo_griglia(3), anticipo_box(5), settore1(0),
      settore2(0), lunghezza_totale(0.0f), lato_partenza(0), spazio_partenza(4), spazio_box(5),
      traiettoria_partenza(0.0f), laterale_ingresso_box(0.0f), distanza_inizio_raccordo(0.0f),
      distanza_ingresso_box(0.0f), distanza_area_box(0.0f), pista_bagnata(0), stato_salvato(0), tipo_geometria(0)
{
    try {
        carica();
    } catch (...) {
        libera();
        LOG_QUV(2, testo_errore_caricamento, 0);
        throw testo_errore_caricamento;
    }
}

circuito_modello::~circuito_modello()
{
    libera();
}

void circuito_modello::carica()
{
    throw "non ancora";
}

void circuito_modello::libera()
{
    distruggi_regioni();
    distruggi_griglia();
    delete[] ostacoli;
    delete[] superfici;
    delete[] vertici;
    delete[] normali;
    delete[] segmenti;
    delete[] gommatura;
    delete[] segni;
    delete[] fumo;
    delete[] triangoli;
    delete[] muri;
    ostacoli = nullptr;
    superfici = nullptr;
    vertici = normali = nullptr;
    segmenti = nullptr;
    gommatura = nullptr;
    segni = nullptr;
    fumo = nullptr;
    triangoli = nullptr;
    muri = nullptr;
    num_triangoli = num_muri = 0;
    num_ostacoli = num_superfici = num_vertici = num_normali = num_segmenti = num_gommatura = 0;
}
