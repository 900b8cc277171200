#include "KPN_Interno.h"

#include <cstring>
#include <new>

namespace {

void copia_testo(char* destinazione, const char* sorgente) {
    std::strncpy(destinazione, sorgente ? sorgente : "", kpn_lunghezza_nome - 1);
    destinazione[kpn_lunghezza_nome - 1] = 0;
}

bool ha_bit(const uint32_t* maschera, uint16_t mittente) {
    const int b = mittente % kpn_massimo_giocatori;
    return (maschera[b / 32] >> (b % 32)) & 1u;
}

} // namespace

server_kpn::~server_kpn() { chiudi(); }

errore_kpn server_kpn::apri(int porta, int massimo, const char* nome, const char* password, int dimensione_pacchetto) {
    copia_testo(nome_, nome);
    copia_testo(password_, password);
    dimensione_ = dimensione_pacchetto;
    massimo_ = massimo < kpn_massimo_giocatori ? massimo : kpn_massimo_giocatori;
    errore_kpn r = kpn_socket_tcp(porta, true, &socket_[kpn_slot_ascolto]);
    if (r != 0) return r;
    r = kpn_socket_udp(porta, &socket_[kpn_slot_udp]);
    if (r != 0) return r;
    flussi_[kpn_slot_udp] = new buffer_flusso_kpn;
    ricezione_ = kpn_alloca_pacchetto(dimensione_);
    invio_ = kpn_alloca_pacchetto(dimensione_);
    stanza_ = (dimensione_ + 3) / 4 * 4;   // each packet of the UDP batch 4-byte aligned
    lotto_ = new (std::nothrow) unsigned char[static_cast<size_t>(stanza_) * kpn_pacchetti_udp_per_lotto];
    if (!flussi_[kpn_slot_udp]->alloca_buffer(dimensione_) || !ricezione_ || !invio_ || !lotto_)
        return kpn_errore_allocazione;
    // UDP is read until nothing waits: its receives must not block.
    if (kpn_non_bloccante(socket_[kpn_slot_udp], true) != 0) return kpn_errore_socket;
    // Without a set of its own the server waits on its slots with a plain readiness wait.
    insieme_ = kpn_crea_insieme();
    if (insieme_ &&
        (!kpn_aggiungi_a_insieme(insieme_, socket_[kpn_slot_ascolto]) || !kpn_aggiungi_a_insieme(insieme_, socket_[kpn_slot_udp]))) {
        kpn_distruggi_insieme(insieme_);
        insieme_ = nullptr;
    }
    return 0;
}

void server_kpn::chiudi() {
    kpn_distruggi_insieme(insieme_);
    insieme_ = nullptr;
    for (int s = 0; s < kpn_numero_slot; ++s) {
        kpn_chiudi_socket(socket_[s]);
        socket_[s] = nullptr;
        delete flussi_[s];
        flussi_[s] = nullptr;
        delete code_[s];
        code_[s] = nullptr;
        motivo_[s] = 0;
    }
    {
        std::lock_guard<std::mutex> blocco(mutex_);
        tabella_.numero = 0;
        numero_espulsi_ = 0;
    }
    kpn_libera_pacchetto(ricezione_);
    kpn_libera_pacchetto(invio_);
    ricezione_ = invio_ = nullptr;
    delete[] lotto_;
    lotto_ = nullptr;
    numero_arrivati_ = 0;
}

void server_kpn::servi(int timeout_ms) {
    if (!socket_[kpn_slot_ascolto] || !socket_[kpn_slot_udp]) return;
    // A packet left in the UDP buffer by a cut-short batch is served at once.
    const int attesa = flussi_[kpn_slot_udp]->completo() ? 0 : timeout_ms;
    if (insieme_)
        kpn_attendi_insieme(insieme_, socket_, tabella_.numero + kpn_slot_primo, attesa);
    else
        kpn_attendi_lettura(socket_, tabella_.numero + kpn_slot_primo, attesa);
    adesso_ms_ = kpn_adesso_ms();

    // What waits for each connection goes out first; a peer that takes none of it for long, or a
    // connection that has not said hello in time, is dropped at the end of this poll.
    for (int i = 0; i < tabella_.numero; ++i) {
        const int slot = kpn_slot_primo + i;
        code_[slot]->svuota(socket_[slot], adesso_ms_);
        if (code_[slot]->ferma(adesso_ms_)) segna(i, kpn_motivo_coda_ferma);
        if (tabella_.giocatori[i].stato == 0 && adesso_ms_ - accettato_ms_[slot] >= kpn_attesa_saluto_ms)
            segna(i, kpn_motivo_senza_saluto);
    }

    // From the last entry down: dropping a connection moves the last one into its place.
    for (int i = tabella_.numero - 1; i >= 0; --i) {
        socket_kpn* s = socket_[kpn_slot_primo + i];
        buffer_flusso_kpn* f = flussi_[kpn_slot_primo + i];
        while (f->completo() || s->leggibile()) {
            const int r = f->ricevi(s, nullptr, ricezione_, dimensione_);
            if (r == kpn_errore_chiusa) {
                rimuovi_connessione(i);
                break;
            }
            if (r != 1) break;
            const giocatore_kpn& g = tabella_.giocatori[i];
            if (g.stato == 1) {
                inoltra_tcp(i, ricezione_);
            } else if (g.stato == 0 && saluto_valido(ricezione_)) {
                if (giocatori_uniti() >= massimo_) {
                    segna(i, kpn_motivo_server_pieno);   // refused at the end of the poll
                    break;
                }
                ammetti(i, ricezione_);
            } else {
                rimuovi_connessione(i);
                break;
            }
        }
    }

    ricevi_udp();

    rimuovi_segnati();
    if (socket_[kpn_slot_ascolto]->leggibile()) accetta_connessione();
    // Everything this poll queued for a connection goes out in one send.
    svuota_code();
}

void server_kpn::svuota_code() {
    for (int i = 0; i < tabella_.numero; ++i) {
        const int slot = kpn_slot_primo + i;
        if (!code_[slot]->vuota()) code_[slot]->svuota(socket_[slot], adesso_ms_);
    }
}

int server_kpn::giocatori_uniti() const {
    int n = 0;
    for (int i = 0; i < tabella_.numero; ++i) n += tabella_.giocatori[i].stato == 1;
    return n;
}

void server_kpn::segna(int i, int motivo) {
    if (!motivo_[kpn_slot_primo + i]) motivo_[kpn_slot_primo + i] = motivo;
}

void server_kpn::rimuovi_segnati() {
    for (bool ancora = true; ancora;) {
        ancora = false;
        for (int i = tabella_.numero - 1; i >= 0; --i) {
            const int motivo = motivo_[kpn_slot_primo + i];
            if (!motivo) continue;
            {
                std::lock_guard<std::mutex> blocco(mutex_);
                if (numero_espulsi_ < massimo_espulsi)
                    espulsi_[numero_espulsi_++] = {tabella_.giocatori[i].id, motivo};
            }
            rimuovi_connessione(i);
            ancora = true;
        }
    }
}

bool server_kpn::espulsione(int* id, int* motivo) {
    std::lock_guard<std::mutex> blocco(mutex_);
    if (numero_espulsi_ == 0) return false;
    *id = espulsi_[0].id;
    *motivo = espulsi_[0].motivo;
    --numero_espulsi_;
    for (int k = 0; k < numero_espulsi_; ++k) espulsi_[k] = espulsi_[k + 1];
    return true;
}

bool server_kpn::id_usato(int id) const {
    for (int i = 0; i < tabella_.numero; ++i)
        if (tabella_.giocatori[i].id == id) return true;
    return false;
}

errore_kpn server_kpn::accetta_connessione() {
    socket_kpn* nuovo = nullptr;
    const errore_kpn r = kpn_accetta(socket_[kpn_slot_ascolto], &nuovo);
    if (r != 0) return r;
    // Only joined players count against the limit. When every slot holds a connection, the one that has
    // waited longest for its hello makes room.
    if (giocatori_uniti() >= massimo_) {
        kpn_chiudi_socket(nuovo);
        return kpn_errore_pieno;
    }
    if (tabella_.numero >= kpn_massimo_giocatori) {
        int piu_vecchio = -1;
        for (int i = 0; i < tabella_.numero; ++i) {
            if (tabella_.giocatori[i].stato != 0) continue;
            if (piu_vecchio < 0 || accettato_ms_[kpn_slot_primo + i] < accettato_ms_[kpn_slot_primo + piu_vecchio])
                piu_vecchio = i;
        }
        if (piu_vecchio < 0) {
            kpn_chiudi_socket(nuovo);
            return kpn_errore_pieno;
        }
        segna(piu_vecchio, kpn_motivo_senza_saluto);
        rimuovi_segnati();
    }
    auto* flusso = new buffer_flusso_kpn;
    auto* coda = new coda_uscita_kpn;
    if (!flusso->alloca_buffer(dimensione_, kpn_pacchetti_per_lettura) ||
        !coda->alloca(kpn_capacita_coda > dimensione_ ? kpn_capacita_coda : dimensione_) ||
        (insieme_ && !kpn_aggiungi_a_insieme(insieme_, nuovo))) {
        delete flusso;
        delete coda;
        kpn_chiudi_socket(nuovo);
        return kpn_errore_allocazione;
    }
    // The highest id from count + 1 down that nobody uses: the host's own client, first, gets 1.
    int id = tabella_.numero + 1;
    while (id > 1 && id_usato(id)) --id;

    const int i = tabella_.numero;
    socket_[kpn_slot_primo + i] = nuovo;
    flussi_[kpn_slot_primo + i] = flusso;
    code_[kpn_slot_primo + i] = coda;
    accettato_ms_[kpn_slot_primo + i] = adesso_ms_;
    motivo_[kpn_slot_primo + i] = 0;
    giocatore_kpn g{};
    std::strcpy(g.nome, "in_attesa");
    g.id = static_cast<uint16_t>(id);
    g.stato = 0;
    std::lock_guard<std::mutex> blocco(mutex_);
    tabella_.giocatori[i] = g;
    tabella_.numero = i + 1;
    return 0;
}

bool server_kpn::saluto_valido(const pacchetto_kpn* p) const {
    if (p->tipo != kpn_saluto || p->destinazione != kpn_id_server || p->lunghezza != kpn_lunghezza_saluto) return false;
    const char* password = reinterpret_cast<const char*>(kpn_corpo(p) + 36);
    return std::strncmp(password, password_, kpn_lunghezza_nome) == 0;
}

void server_kpn::invia_controllo(int i, uint32_t tipo, uint16_t destinazione, int lunghezza) {
    invio_->tipo = tipo;
    invio_->mittente = kpn_id_server;
    invio_->destinazione = destinazione;
    invia_a(i, invio_, lunghezza);
}

void server_kpn::invia_a(int i, pacchetto_kpn* p, int lunghezza) {
    const int slot = kpn_slot_primo + i;
    if (motivo_[slot]) return;   // going: it gets nothing more
    // A failed send is seen by the next receive on that connection; only a full queue marks it here.
    if (code_[slot]->accoda(socket_[slot], p, lunghezza, adesso_ms_) == kpn_errore_invio_parziale)
        segna(i, kpn_motivo_coda_piena);
}

void server_kpn::ammetti(int i, const pacchetto_kpn* saluto) {
    giocatore_kpn& nuovo = tabella_.giocatori[i];
    if (nuovo.stato != 0) return;
    kpn_copia_nome(nuovo.nome, kpn_corpo(saluto) + 4);

    invia_controllo(i, kpn_benvenuto, nuovo.id, kpn_lunghezza_intestazione);
    nuovo.stato = 1;

    unsigned char* corpo = kpn_corpo(invio_);
    std::memset(corpo, 0, kpn_lunghezza_ingresso - kpn_lunghezza_intestazione);
    std::memcpy(corpo, nuovo.nome, kpn_lunghezza_nome);
    kpn_scrivi16(corpo + 32, nuovo.id);
    for (int j = tabella_.numero - 1; j >= 0; --j) {
        const giocatore_kpn& g = tabella_.giocatori[j];
        if (g.stato == 1) invia_controllo(j, kpn_ingresso, g.id, kpn_lunghezza_ingresso);
    }
    for (int j = tabella_.numero - 1; j >= 0; --j) {
        const giocatore_kpn& g = tabella_.giocatori[j];
        if (j == i || g.stato != 1) continue;
        std::memset(corpo, 0, kpn_lunghezza_ingresso - kpn_lunghezza_intestazione);
        std::memcpy(corpo, g.nome, kpn_lunghezza_nome);
        kpn_scrivi16(corpo + 32, g.id);
        invia_controllo(i, kpn_ingresso, nuovo.id, kpn_lunghezza_ingresso);
    }
}

void server_kpn::rimuovi_connessione(int i) {
    giocatore_kpn& g = tabella_.giocatori[i];
    motivo_[kpn_slot_primo + i] = 0;   // a refusal still goes out to a connection dropped on purpose
    if (g.stato == 1) {
        g.stato = -1;
        unsigned char* corpo = kpn_corpo(invio_);
        std::memset(corpo, 0, kpn_lunghezza_uscita - kpn_lunghezza_intestazione);
        kpn_scrivi16(corpo, g.id);
        for (int j = tabella_.numero - 1; j >= 0; --j) {
            const giocatore_kpn& altro = tabella_.giocatori[j];
            if (altro.stato == 1) invia_controllo(j, kpn_uscita, altro.id, kpn_lunghezza_uscita);
        }
    } else if (g.stato == 0) {
        invia_controllo(i, kpn_rifiuto, g.id, kpn_lunghezza_intestazione);
    }
    // What waits for it, the refusal included, is handed over before the close.
    code_[kpn_slot_primo + i]->svuota(socket_[kpn_slot_primo + i], adesso_ms_);
    kpn_togli_da_insieme(insieme_, socket_[kpn_slot_primo + i]);
    kpn_chiudi_socket(socket_[kpn_slot_primo + i]);
    delete flussi_[kpn_slot_primo + i];
    delete code_[kpn_slot_primo + i];

    const int ultimo = tabella_.numero - 1;
    sposta_slot(kpn_slot_primo + ultimo, kpn_slot_primo + i);
    std::lock_guard<std::mutex> blocco(mutex_);
    tabella_.giocatori[i] = tabella_.giocatori[ultimo];
    tabella_.numero = ultimo;
}

void server_kpn::sposta_slot(int da, int a) {
    socket_[a] = socket_[da];
    flussi_[a] = flussi_[da];
    code_[a] = code_[da];
    accettato_ms_[a] = accettato_ms_[da];
    motivo_[a] = motivo_[da];
    socket_[da] = nullptr;
    flussi_[da] = nullptr;
    code_[da] = nullptr;
    motivo_[da] = 0;
}

void server_kpn::inoltra_tcp(int a, pacchetto_kpn* p) {
    if ((p->tipo & kpn_bit_controllo) || p->destinazione == kpn_id_server) return;
    if (p->mittente != tabella_.giocatori[a].id) return;
    for (int j = tabella_.numero - 1; j >= 0; --j) {
        const giocatore_kpn& g = tabella_.giocatori[j];
        if (j == a || g.stato != 1) continue;
        if (p->destinazione == kpn_a_tutti || p->destinazione == g.id) invia_a(j, p, static_cast<int>(p->lunghezza));
    }
}

void server_kpn::ricevi_udp() {
    socket_kpn* udp = socket_[kpn_slot_udp];
    buffer_flusso_kpn* f = flussi_[kpn_slot_udp];
    if (!f->completo() && !udp->leggibile()) return;
    // The socket does not block: a receive with nothing waiting fails and ends the reading. A datagram
    // that holds no packet counts against the batch too, so garbage cannot keep the loop going.
    for (int lotto = 0; lotto < kpn_lotti_udp_per_giro; ++lotto) {
        numero_arrivati_ = 0;
        bool altro = true;
        for (int letture = 0; letture < kpn_pacchetti_udp_per_lotto && numero_arrivati_ < kpn_pacchetti_udp_per_lotto;
             ++letture) {
            auto* p = reinterpret_cast<pacchetto_kpn*>(lotto_ + static_cast<size_t>(stanza_) * numero_arrivati_);
            const int r = f->ricevi(nullptr, udp, p, dimensione_);
            if (r < 0) {
                altro = false;
                break;
            }
            if (r == 1) raccogli_udp(p);
        }
        inoltra_udp();
        if (!altro) break;
    }
}

void server_kpn::raccogli_udp(const pacchetto_kpn* p) {
    // The sender must be a joined player whose TCP peer has the datagram's address and port: on loopback
    // every peer shares 127.0.0.1, and UDP is bound to the TCP port by design.
    const socket_kpn* udp = socket_[kpn_slot_udp];
    bool trovato = false;
    for (int a = 0; a < tabella_.numero && !trovato; ++a) {
        const giocatore_kpn& g = tabella_.giocatori[a];
        trovato = g.stato == 1 && g.id == p->mittente &&
                  kpn_stesso_indirizzo(socket_[kpn_slot_primo + a]->indirizzo_remoto, udp->indirizzo_remoto);
    }
    if (!trovato) return;
    arrivati_[numero_arrivati_++] = {static_cast<int>(p->lunghezza), p->mittente, p->destinazione,
                                     (p->tipo & kpn_bit_filtrato) != 0};
    // Relayed unchanged: back to the bytes as they came.
    kpn_intestazione_a_rete(const_cast<pacchetto_kpn*>(p));
}

void server_kpn::inoltra_udp() {
    if (numero_arrivati_ == 0) return;
    int parti = 0;
    int invii = 0;
    {
        std::lock_guard<std::mutex> blocco(mutex_);   // the masks
        for (int j = tabella_.numero - 1; j >= 0; --j) {
            const giocatore_kpn& g = tabella_.giocatori[j];
            if (g.stato != 1) continue;
            // This receiver's packets of the batch, in order, as many to a datagram as the packet size
            // holds: its stream buffer cuts them apart again. Datagrams as long as the first of a send
            // (the last may be shorter) go in that send with their length as segment size.
            datagramma_kpn* invio = nullptr;
            int segmento = 0;       // the length of invio's first datagram
            int chiusi = 0;         // datagrams of invio that are complete
            int parti_chiuse = 0;   // their parts
            int byte = 0;           // the datagram being filled: its bytes and parts
            int parti_aperte = 0;
            auto chiudi = [&] {
                if (chiusi == 0) {
                    segmento = byte;
                } else if (byte > segmento) {
                    // Too long for this send: it begins one of its own.
                    invio->numero_parti = parti_chiuse;
                    datagramma_kpn* nuovo = &datagrammi_[invii++];
                    *nuovo = {invio->parti + parti_chiuse, parti_aperte, invio->tcp, 0};
                    invio = nuovo;
                    chiusi = 0;
                    parti_chiuse = 0;
                    segmento = byte;
                }
                ++chiusi;
                parti_chiuse += parti_aperte;
                if (chiusi > 1) invio->segmento = segmento;
                const bool corto = byte < segmento;   // only the last of a send may be shorter
                byte = 0;
                parti_aperte = 0;
                if (corto || chiusi == kpn_segmenti_per_invio ||
                    parti_chiuse + kpn_parti_per_datagramma > kpn_parti_per_invio)
                    invio = nullptr;
            };
            for (int k = 0; k < numero_arrivati_; ++k) {
                const arrivato& a = arrivati_[k];
                if (g.id == a.mittente) continue;
                if (a.destinazione != kpn_a_tutti && a.destinazione != g.id) continue;
                if (a.filtrato && a.mittente != kpn_id_server && !ha_bit(g.maschera, a.mittente)) continue;
                if (invio && (byte + a.lunghezza > dimensione_ || parti_aperte == kpn_parti_per_datagramma)) chiudi();
                if (!invio) {
                    invio = &datagrammi_[invii++];
                    *invio = {&parti_[parti], 0, socket_[kpn_slot_primo + j], 0};
                    chiusi = 0;
                    parti_chiuse = 0;
                }
                parti_[parti++] = {lotto_ + static_cast<size_t>(stanza_) * k, a.lunghezza};
                ++invio->numero_parti;
                ++parti_aperte;
                byte += a.lunghezza;
            }
            if (invio && parti_aperte > 0) chiudi();
        }
    }
    kpn_invia_datagrammi(socket_[kpn_slot_udp], datagrammi_, invii);
    numero_arrivati_ = 0;
}

void server_kpn::imposta_maschera(uint16_t id_giocatore, uint16_t mittente, bool attivo) {
    std::lock_guard<std::mutex> blocco(mutex_);
    for (int i = tabella_.numero - 1; i >= 0; --i) {
        giocatore_kpn& g = tabella_.giocatori[i];
        if (g.id != id_giocatore) continue;
        const int b = mittente % kpn_massimo_giocatori;
        if (attivo)
            g.maschera[b / 32] |= 1u << (b % 32);
        else
            g.maschera[b / 32] &= ~(1u << (b % 32));
        return;
    }
}
