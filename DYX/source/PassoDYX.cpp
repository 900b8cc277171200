#include "PassoDYX.h"

void contatti_corpi_dy(elenco<corpo_rigido_dy>& attivi, elenco<corpo_rigido_dy>* fermi, terreno_dy* terreno,
                       int tempo)
{
    // attivi may grow during the pass: a woken body is appended and reached by this same loop.
    for (int32_t i = 0; i < attivi.numero; i++) {
        corpo_rigido_dy* q = attivi.voci[i];
        for (int32_t j = i + 1; j < attivi.numero; j++)
            q->controlla_collisione(attivi.voci[j], tempo);
        if (fermi)
            for (int32_t k = fermi->numero - 1; k >= 0; k--) {
                corpo_rigido_dy* r = fermi->voci[k];
                q->controlla_collisione(r, tempo);
                if (!(r->flag & CORPO_A_RIPOSO)) {
                    attivi.aggiungi(r);  // retained by attivi before fermi lets it go
                    fermi->rimuovi(k);   // the last resting body, already tested, takes slot k
                }
            }
        q->calcola_contatto_terreno(terreno, tempo);
    }
}

void forze_corpi_dy(elenco<corpo_rigido_dy>& attivi, terreno_dy* terreno, const ambiente_dy& ambiente,
                    int tempo, aria_corpi_dy* aria)
{
    for (int32_t i = 0; i < attivi.numero; i++) {
        corpo_rigido_dy* q = attivi.voci[i];
        ambiente_dy a = ambiente;
        if (aria)
            aria->prepara(q, tempo, a);
        q->calcola_forze(terreno, a, tempo);
    }
}

void integra_corpi_dy(elenco<corpo_rigido_dy>& attivi, int tempo)
{
    for (int32_t i = 0; i < attivi.numero; i++)
        attivi.voci[i]->integra(tempo);
}

void passo_corpi_dy(elenco<corpo_rigido_dy>& attivi, elenco<corpo_rigido_dy>* fermi, terreno_dy* terreno,
                    const ambiente_dy& ambiente, int tempo, aria_corpi_dy* aria)
{
    contatti_corpi_dy(attivi, fermi, terreno, tempo);
    forze_corpi_dy(attivi, terreno, ambiente, tempo, aria);
    integra_corpi_dy(attivi, tempo);
}
