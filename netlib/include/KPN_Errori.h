// Error codes of the KPN network library.
//
// 0 is success; every error is negative as a signed 32-bit value: the library's own codes 0x8000xxxx,
// or a failed socket call's own negative result (-1) passed on as it came.
#pragma once
#include <cstdint>

using errore_kpn = int32_t;

constexpr errore_kpn kpn_codice(uint32_t c) { return static_cast<errore_kpn>(c); }

constexpr errore_kpn kpn_errore_allocazione = kpn_codice(0x80000001u);    // allocating a buffer failed
constexpr errore_kpn kpn_errore_socket = kpn_codice(0x80000002u);         // creating a socket failed
constexpr errore_kpn kpn_errore_bind = kpn_codice(0x80000003u);           // binding a socket to its port failed
constexpr errore_kpn kpn_errore_thread = kpn_codice(0x80000004u);         // creating the server thread failed
constexpr errore_kpn kpn_errore_tipo_socket = kpn_codice(0x80000010u);    // wrong kind of socket, or none
constexpr errore_kpn kpn_errore_listen = kpn_codice(0x80000011u);         // listening on the TCP socket failed
constexpr errore_kpn kpn_errore_benvenuto = kpn_codice(0x80000100u);      // no welcome within 50 x 100 ms
constexpr errore_kpn kpn_errore_chiusa = kpn_codice(0x80000101u);         // the peer closed the connection
constexpr errore_kpn kpn_errore_risoluzione = kpn_codice(0x80001001u);    // resolving the host name failed
constexpr errore_kpn kpn_errore_connessione = kpn_codice(0x80001002u);    // connecting the TCP socket failed
constexpr errore_kpn kpn_errore_accetta = kpn_codice(0x80001003u);        // accept failed, or the hello was refused
constexpr errore_kpn kpn_errore_invio_parziale = kpn_codice(0x80001004u); // a packet went out only in part, or
                                                                          // found no room in the send queue
constexpr errore_kpn kpn_errore_pieno = kpn_codice(0x80001005u);          // the server is full
