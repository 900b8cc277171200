// The chat of a network race: a handler of message type 1000 that keeps the last 20 lines, sends the text
// of a panel field to every player and draws its history into a panel widget. Main thread only.
#pragma once
#include "NetDevice.h"

#include <cstdint>

class gui;

constexpr int messaggio_chat = 1000;

// Where the chat writes its rows; the panel in the program, a recording sink in tests.
class scrittore_testo {
public:
    virtual ~scrittore_testo() = default;
    virtual void scrivi(const char* testo, float x, float y) = 0;
};

class gestore_chat : public gestore_rete {
public:
    static constexpr int numero_righe = 20;
    static constexpr int lunghezza_riga = 63;
    static constexpr int massimo_inviati = 32;  // characters of text a message carries
    static constexpr int durata_ultimo_ms = 4000;

    gestore_chat();

    bool accetta_messaggio(int tipo) override { return tipo == messaggio_chat; }
    void gestisci_messaggio() override;

    // Clears the history and writes the session banner; a client announces itself to every player.
    void inizia_sessione();
    // Sends the field's text when that widget fired in this frame (a field confirmed with Enter).
    void invia_testo_widget(gui& pannello, int widget);
    // Draws the history into the widget's rectangle, newest at the bottom.
    void disegna(gui& pannello, int widget);
    // The same rows into any sink, for a box at (x, y) of l x a units.
    void disponi(float x, float y, float l, float a, scrittore_testo& s) const;
    // The newest line when it arrived at most 4000 ms ago, else null.
    const char* ultimo_messaggio() const;

    int32_t tempo_ultima;  // display clock (ms) of the newest line, 0 after a session start
    char righe[numero_righe][lunghezza_riga + 1];  // 0 the oldest, 19 the newest

private:
    void scorri();
};

// Sends name, '>' and the text (cut to 32 characters) to every player, unless the device is local.
void invia_messaggio_chat(const char* nome, const char* testo);
