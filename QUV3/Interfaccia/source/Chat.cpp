// The chat handler: its history, message 1000 in and out, and its drawing.
#include "Chat.h"

#include "GLcontext.h"
#include "GUI.h"
#include "KQ_Log.h"

#include <cstring>

namespace {

// Keeps a scrolling chat history with the newest line in the last row, and carries lines over the
// network as messaggio_chat, one 32-bit word per character closed by a 0 word. Typed and received
// lines first call scorri to free the last row, then fill it; disponi wraps the rows from the
// newest upward for drawing. Each outgoing message is built between inizia_scrittura and invia,
// and reading sits between inizia_lettura and fine_lettura. invia_messaggio_chat sends without
// touching the history.
void scrivi_caratteri(const char* testo, int massimo)
{
    for (int i = 0; i < massimo && testo[i] != '\0'; ++i)
        dispositivo_rete.scrivi(static_cast<int32_t>(static_cast<signed char>(testo[i])));
}

// destinazione must hold lunghezza_riga + 1 characters. strncpy writes no terminator when the
// source fills the whole length, so the last one is set by hand.
void copia_riga(char* destinazione, const char* sorgente)
{
    std::strncpy(destinazione, sorgente, gestore_chat::lunghezza_riga);
    destinazione[gestore_chat::lunghezza_riga] = '\0';
}

// Lets disponi, which knows nothing but scrittore_testo, write on a panel at full opacity. It
// holds a reference, so it must not outlive the panel.
class scrittore_pannello : public scrittore_testo {
public:
    explicit scrittore_pannello(gui& g) : g_(g) {}
    void scrivi(const char* testo, float x, float y) override { g_.scrivi_testo(testo, x, y, 1.0f); }

private:
    gui& g_;
};

}  // namespace

gestore_chat::gestore_chat() : gestore_rete("chat"), tempo_ultima(0), righe{} {}

void gestore_chat::scorri()
{
    // Ascending order matters: each row is read before the next step overwrites it.
    for (int k = 0; k < numero_righe - 1; ++k)
        std::memcpy(righe[k], righe[k + 1], sizeof righe[k]);
    righe[numero_righe - 1][0] = '\0';
}

void gestore_chat::gestisci_messaggio()
{
    scorri();
    char* riga = righe[numero_righe - 1];
    dispositivo_rete.inizia_lettura();
    // Stops at the message's own end too: a peer's line without its 0 word is kept up to its last word.
    int n = 0;
    bool terminata = false;
    while (n < lunghezza_riga + 1 && dispositivo_rete.posizione < dispositivo_rete.dimensione) {
        // Senders widen a signed char to 32 bits, so byte 0xE9 arrives as -23; the mask brings
        // back 0xE9.
        const char c = static_cast<char>(dispositivo_rete.leggi() & 0xFF);
        riga[n++] = c;
        if (c == '\0') {
            terminata = true;
            break;
        }
    }
    if (!terminata && n < lunghezza_riga + 1) {
        LOG_QUV(1, "messaggio chat senza terminatore, parole:", n);
        riga[n < lunghezza_riga ? n : lunghezza_riga] = '\0';
    }
    // Covers a line that used all lunghezza_riga + 1 words without a 0: its last character gives
    // way to the terminator.
    riga[lunghezza_riga] = '\0';
    dispositivo_rete.fine_lettura();
    // Restarts the period in which ultimo_messaggio returns a line; lines typed here do not
    // restart it.
    tempo_ultima = contesto_gl.tempo_ms();
}

void gestore_chat::inizia_sessione()
{
    tempo_ultima = 0;
    std::memset(righe, 0, sizeof righe);
    copia_riga(righe[17], ">> QUV3engine <<");
    switch (dispositivo_rete.modo) {
    case modo_rete_server:
        copia_riga(righe[18], "-> SERVER STARTED");
        break;
    case modo_rete_client: {
        copia_riga(righe[18], "-> CONNECTED TO SERVER");
        dispositivo_rete.inizia_scrittura();
        scrivi_caratteri(dispositivo_rete.nome_locale(), 31);
        scrivi_caratteri(" HAS JOINED", 11);
        dispositivo_rete.scrivi(int32_t(0));
        dispositivo_rete.invia(messaggio_chat, 0, invio_affidabile);
        break;
    }
    default:
        copia_riga(righe[18], "LOCAL SESSION (NO CHAT)");
        break;
    }
    // A single space has length 1, so disponi gives it a blank row, whereas it skips empty rows.
    copia_riga(righe[19], " ");
}

void gestore_chat::invia_testo_widget(gui& pannello, int widget)
{
    if (widget != pannello.widget_attivato)
        return;
    scorri();
    // An empty field reads as "...", so Enter on it stores and sends those three dots.
    copia_riga(righe[numero_righe - 1], pannello.leggi_testo_input(widget));
    pannello.imposta_testo_input(widget, nullptr);
    // Enter has just deselected the field in gestisci_campo; selecting it again lets the player go
    // on typing.
    pannello.imposta_selezionato(widget, true);

    dispositivo_rete.inizia_scrittura();
    scrivi_caratteri(dispositivo_rete.nome_locale(), 31);
    dispositivo_rete.scrivi(int32_t('>'));
    // Peers get at most massimo_inviati characters after the name and '>', while the local row
    // keeps the text alone, up to its full length.
    scrivi_caratteri(righe[numero_righe - 1], massimo_inviati);
    dispositivo_rete.scrivi(int32_t(0));
    dispositivo_rete.invia(messaggio_chat, 0, invio_affidabile);
}

void gestore_chat::disponi(float x, float y, float l, float a, scrittore_testo& s) const
{
    // One unit of margin on each side and one unit per character. The check below also protects
    // the division by colonne.
    const int colonne = static_cast<int>(l - 2.0f);
    const int righe_box = static_cast<int>(a - 2.0f);
    if (colonne <= 0 || righe_box <= 0)
        return;
    int scritte = 0;
    char pezzo[lunghezza_riga + 1];
    for (int k = numero_righe - 1; k >= 0 && scritte < righe_box; --k) {
        const int n = static_cast<int>(std::strlen(righe[k]));
        if (n == 0)
            continue;
        // Rounds up: 45 characters in 20 columns make 3 pieces. The last one, characters 40 to 44,
        // is written first because rows are filled from the bottom of the box upward.
        const int pezzi = (n + colonne - 1) / colonne;
        for (int p = pezzi - 1; p >= 0 && scritte < righe_box; --p) {
            const int inizio = p * colonne;
            const int lunghezza = n - inizio < colonne ? n - inizio : colonne;
            std::memcpy(pezzo, righe[k] + inizio, static_cast<size_t>(lunghezza));
            pezzo[lunghezza] = '\0';
            s.scrivi(pezzo, x + 1.0f, y + 1.0f + static_cast<float>(scritte));
            ++scritte;
        }
    }
}

void gestore_chat::disegna(gui& pannello, int widget)
{
    const elemento_gui& e = pannello.widget(widget);
    scrittore_pannello s(pannello);
    disponi(e.x, e.y, e.larghezza, e.altezza, s);
}

const char* gestore_chat::ultimo_messaggio() const
{
    // The result points into the history, so the next scroll changes its text.
    if (contesto_gl.tempo_ms() - tempo_ultima > durata_ultimo_ms)
        return nullptr;
    return righe[numero_righe - 1];
}

void invia_messaggio_chat(const char* nome, const char* testo)
{
    if (dispositivo_rete.modo == modo_rete_locale)
        return;
    dispositivo_rete.inizia_scrittura();
    scrivi_caratteri(nome ? nome : "", 31);
    dispositivo_rete.scrivi(int32_t('>'));
    scrivi_caratteri(testo ? testo : "", gestore_chat::massimo_inviati);
    dispositivo_rete.scrivi(int32_t(0));
    dispositivo_rete.invia(messaggio_chat, 0, invio_affidabile);
}
