/*
 * Provides an object with no entries: its queries return zero, false or the text "NULL", which is
 * a real string and not a null pointer, and its other methods do nothing.
 */
#include "Conseguimenti.h"

conseguimenti::conseguimenti() : oggetto(crea_etichetta("CNSG")), ultimo(-1), tempo_ultimo(0) {}
conseguimenti::~conseguimenti() = default;

void conseguimenti::inizializza() {}
void conseguimenti::chiudi() {}
int conseguimenti::numero() const { return 0; }
const char* conseguimenti::nome(int) const { return "NULL"; }
const char* conseguimenti::descrizione(int) const { return "NULL"; }
int conseguimenti::progresso(int) const { return 0; }
bool conseguimenti::appena_ottenuto(int) const { return false; }
void conseguimenti::fine_visualizzazione() {}
void conseguimenti::controlla_evento(evento*) {}
