/*
 * Joins a server over TCP and UDP, then exchanges packets from the caller's thread. connetti sends
 * the hello and runs ricevi until the welcome has set id_proprio. From then on ricevi applies
 * joins and departures to the table by itself and returns data packets one at a time, TCP before
 * UDP. Both ricevi and invia flush the send queue first, so waiting bytes move, and a stuck server
 * is noticed, only while the caller keeps calling them.
 */
#include "KPN_Interno.h"

#include <cstring>

namespace {

// Together at most about 5 s of waiting: 50 rounds of 100 ms, fewer when packets other than the
// welcome wake a round early.
constexpr int tentativi_benvenuto = 50;
constexpr int attesa_benvenuto_ms = 100;

} // namespace

client_kpn::~client_kpn() { chiudi(); }

errore_kpn client_kpn::connetti(const char* indirizzo, int porta, const char* password, int porta_locale,
                                const char* nome, int dimensione_pacchetto, pacchetto_kpn* ricezione) {
    dimensione_ = dimensione_pacchetto;
    // Each step runs only if the one before gave 0, so r keeps the first error and chiudi releases
    // what was opened.
    errore_kpn r;
    if (porta_locale > 0) {
        r = kpn_socket_tcp(porta_locale, false, &tcp_);
        if (r == 0) r = kpn_socket_udp(porta_locale, &udp_);
        if (r == 0) r = kpn_connetti(tcp_, indirizzo, porta);
    } else {
        // Any free port, the same number for UDP: datagrams are addressed to the TCP peer's port.
        r = kpn_socket_tcp(-1, false, &tcp_);
        if (r == 0) r = kpn_connetti(tcp_, indirizzo, porta);
        if (r == 0) r = kpn_socket_udp(kpn_porta_locale(tcp_), &udp_);
    }
    if (r != 0) {
        chiudi();
        return r;
    }
    invio_ = kpn_alloca_pacchetto(dimensione_);
    // The queue holds at least one packet of full size, as coda_.invia refuses a length above its
    // capacity: a packet size of 100000 gives 100000 bytes, not 65536. The hello is built in
    // invio_, so a smaller packet size must fail before the writes below. Once the queue is
    // allocated, alloca refuses again, so the same object cannot pass here twice.
    if (!invio_ || !coda_.alloca(kpn_capacita_coda > dimensione_ ? kpn_capacita_coda : dimensione_) || !flusso_tcp_.alloca_buffer(dimensione_, kpn_pacchetti_per_lettura) || !flusso_udp_.alloca_buffer(dimensione_) ||
        dimensione_ < kpn_lunghezza_saluto) {
        chiudi();
        return kpn_errore_allocazione;
    }

    invio_->tipo = kpn_saluto;
    invio_->mittente = 0;
    invio_->destinazione = kpn_id_server;
    unsigned char* corpo = kpn_corpo(invio_);
    // The zeros end both texts: strncpy copies at most kpn_lunghezza_nome - 1 characters and
    // writes no NUL when it cuts a longer one.
    std::memset(corpo, 0, kpn_lunghezza_saluto - kpn_lunghezza_intestazione);
    std::strncpy(reinterpret_cast<char*>(corpo + 4), nome ? nome : "", kpn_lunghezza_nome - 1);
    std::strncpy(reinterpret_cast<char*>(corpo + 36), password ? password : "", kpn_lunghezza_nome - 1);
    r = kpn_invia_pacchetto(tcp_, nullptr, invio_, kpn_lunghezza_saluto);
    if (r != 1) {
        chiudi();
        return r < 0 ? r : kpn_errore_invio_parziale;
    }

    for (int t = 0; t < tentativi_benvenuto; ++t) {
        r = ricevi(attesa_benvenuto_ms, ricezione, true);
        if (r < 0) {
            chiudi();
            return r;
        }
        // ricevi gives 0 both for nothing yet and for the welcome; only the id tells them apart.
        if (id_proprio != 0) return 0;
    }
    chiudi();
    return kpn_errore_benvenuto;
}

// Clearing the pointers makes later ricevi and invia calls return -1, and keeps the destructor
// from releasing them again after a failed connetti.
void client_kpn::chiudi() {
    kpn_chiudi_socket(tcp_);
    kpn_chiudi_socket(udp_);
    tcp_ = udp_ = nullptr;
    kpn_libera_pacchetto(invio_);
    invio_ = nullptr;
}

// Acts only on packets that carry the server's id as sender, and checks the length before reading
// fixed offsets. A join that finds the table full is dropped.
void client_kpn::gestisci_controllo(const pacchetto_kpn* p) {
    if (p->mittente != kpn_id_server) return;
    const unsigned char* corpo = kpn_corpo(p);
    if (p->tipo == kpn_ingresso && p->lunghezza >= uint32_t(kpn_lunghezza_ingresso)) {
        if (tabella.numero >= kpn_massimo_giocatori) return;
        giocatore_kpn& g = tabella.giocatori[tabella.numero++];
        g = giocatore_kpn{};
        kpn_copia_nome(g.nome, corpo);
        g.id = kpn_leggi16(corpo + 32);
        g.stato = 1;
    } else if (p->tipo == kpn_uscita && p->lunghezza >= uint32_t(kpn_lunghezza_uscita)) {
        const uint16_t id = kpn_leggi16(corpo);
        for (int i = tabella.numero - 1; i >= 0; --i) {
            if (tabella.giocatori[i].id != id) continue;
            // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves
            // C, B.
            tabella.giocatori[i] = tabella.giocatori[tabella.numero - 1];
            --tabella.numero;
            return;
        }
    }
}

int client_kpn::svuota() {
    if (perso_) return kpn_errore_chiusa;
    if (coda_.vuota()) return 0;
    const int64_t adesso = kpn_adesso_ms();
    coda_.svuota(tcp_, adesso);   // a failed send shows in the next receive
    // Asked after the flush, which renews the time of progress if the socket took bytes. perso_ is
    // never reset, so later calls fail at once.
    if (coda_.ferma(adesso)) {
        perso_ = true;
        return kpn_errore_chiusa;
    }
    return 0;
}

int client_kpn::ricevi(int timeout_ms, pacchetto_kpn* uscita, bool fino_al_benvenuto) {
    if (!tcp_ || !udp_ || !uscita) return -1;
    // A server that has taken nothing of what waits for it for long is lost.
    if (svuota() < 0) return kpn_errore_chiusa;
    socket_kpn* attesa[2] = {tcp_, udp_};
    // A whole packet already in a buffer need not make its socket readable again, so waiting could
    // hold it back for the full timeout.
    const bool gia_pronto = flusso_tcp_.completo() || flusso_udp_.completo();
    kpn_attendi_lettura(attesa, 2, gia_pronto ? 0 : timeout_ms);

    // Control packets are used up here without ending the call; the first data packet ends it and
    // leaves the rest for the next one.
    while (flusso_tcp_.completo() || tcp_->leggibile()) {
        const int r = flusso_tcp_.ricevi(tcp_, nullptr, uscita, dimensione_);
        if (r < 0) return r;
        if (r == 0) break;
        if (id_proprio == 0) {
            // The first packet must be the welcome, whose destination field carries the own id;
            // any other type counts as a refusal.
            if (uscita->tipo != kpn_benvenuto) return kpn_errore_accetta;
            id_proprio = uscita->destinazione;
            // Whatever follows the welcome stays buffered for the game's first receive.
            if (fino_al_benvenuto) return 0;
            continue;
        }
        if (uscita->tipo & kpn_bit_controllo) {
            gestisci_controllo(uscita);
            continue;
        }
        uscita->tipo &= kpn_maschera_tipo;
        return 1;
    }
    if (id_proprio == 0 || fino_al_benvenuto) return 0;

    if (flusso_udp_.completo() || udp_->leggibile()) {
        // UDP errors and rejected packets also give 0, so 0 does not prove that nothing more
        // waits.
        if (flusso_udp_.ricevi(nullptr, udp_, uscita, dimensione_) != 1) return 0;
        // Only the server speaks on UDP: its address and port are those of the TCP peer.
        if (!kpn_stesso_indirizzo(udp_->indirizzo_remoto, tcp_->indirizzo_remoto)) return 0;
        if (uscita->tipo & kpn_bit_controllo) return 0;
        uscita->tipo &= kpn_maschera_tipo;
        return 1;
    }
    return 0;
}

int client_kpn::invia(const pacchetto_kpn* p, int lunghezza, bool affidabile, bool filtrato) {
    if (!tcp_ || !invio_ || !p || lunghezza < kpn_lunghezza_intestazione || lunghezza > dimensione_) return -1;
    if (svuota() < 0) return kpn_errore_chiusa;
    // Works on a copy: the caller's packet stays as it was, while the sender and the flag bits are
    // set here whatever it held.
    std::memcpy(invio_, p, static_cast<size_t>(lunghezza));
    uint32_t tipo = p->tipo & kpn_maschera_tipo;
    if (affidabile) tipo |= kpn_bit_affidabile;
    if (filtrato) tipo |= kpn_bit_filtrato;
    invio_->tipo = tipo;
    invio_->mittente = id_proprio;
    // Reliable packets never wait for the server: what it does not take at once is queued, and a packet
    // that finds no room fails with kpn_errore_invio_parziale.
    if (affidabile) return coda_.invia(tcp_, invio_, lunghezza, kpn_adesso_ms());
    return kpn_invia_pacchetto(tcp_, udp_, invio_, lunghezza);
}
