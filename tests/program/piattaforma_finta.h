// A scripted platform for the run's loops: records every call in order and plays scripted screens.
#pragma once
#include "Programma.h"

#include <functional>
#include <new>
#include <string>
#include <vector>

// Tests set the public fields first, run the program's loops on this object, then read chiamate to
// check which calls came and in what order. The screens it builds hold a reference back to it and
// write to the same list, their destruction included, so the platform has to outlive them.
class piattaforma_finta : public piattaforma {
public:
    std::vector<std::string> chiamate;

    bool sdl_ok = true;
    bool moto_ok = true;
    bool rete_ok = true;
    std::string versione = "1.20";
    std::vector<bool> finestre;  // results of the successive crea_finestra calls; true once used up
    bool input_ok = true;
    bool suono_ok = true;
    bool desktop_ok = true;
    std::vector<std::pair<int, int>> modi = {{1280, 720}};

    // Steps of the top-level objects, one script per object built: each value is aggiorna's result;
    // a value of 99 makes disegna throw in that frame, 98 makes it run out of memory, 97 makes aggiorna run
    // out of memory. After the script the object returns 1.
    std::vector<std::vector<int>> copioni;
    bool principale_lancia = false;
    bool principale_senza_memoria = false;
    // Installer: frame (from 1) at which it returns true.
    int installer_fine = 1;

    // The comma operator records the call before giving the scripted result, so a start that fails
    // still shows in chiamate.
    bool avvia_sdl() override { return registra("avvia_sdl"), sdl_ok; }
    const char* errore_sdl() override { return "finto"; }
    void chiudi_sdl() override { registra("chiudi_sdl"); }
    bool avvia_moto() override { return registra("avvia_moto"), moto_ok; }
    void chiudi_moto_se_attivo() override { registra("chiudi_moto"); }
    bool avvia_rete() override { return registra("avvia_rete"), rete_ok; }
    void chiudi_rete_se_attiva() override { registra("chiudi_rete"); }
    const char* leggi_versione() override { return registra("leggi_versione"), versione.c_str(); }

    // The display mode queries leave no entry in chiamate, so a test that compares the whole list
    // need not allow for them.
    bool modo_desktop(int& l, int& a) override
    {
        l = 1280;
        a = 720;
        return desktop_ok;
    }
    int numero_modi() override { return static_cast<int>(modi.size()); }
    bool modo(int i, int& l, int& a) override
    {
        l = modi[i].first;
        a = modi[i].second;
        return true;
    }

    bool crea_finestra() override
    {
        registra("crea_finestra");
        // With finestre = {false, true} the first call fails and the second succeeds; the index
        // then equals the size, so a third call takes the default true.
        if (tentativo_finestra < finestre.size())
            return finestre[tentativo_finestra++];
        return true;
    }
    void prepara_gl() override { registra("prepara_gl"); }
    void distruggi_finestra() override { registra("distruggi_finestra"); }
    bool avvia_input() override { return registra("avvia_input"), input_ok; }
    void chiudi_input_se_attivo() override { registra("chiudi_input"); }
    bool avvia_suono() override { return registra("avvia_suono"), suono_ok; }
    void chiudi_suono_se_attivo() override { registra("chiudi_suono"); }
    void applica_opzioni() override { registra("applica"); }

    schermo_principale* crea_principale(bool opzioni_prima) override
    {
        // Recorded before either throw, so a failed construction is in the list, while creati
        // stays put and no script is used up.
        registra(opzioni_prima ? "principale(opzioni)" : "principale");
        if (principale_lancia)
            throw "non si costruisce";
        if (principale_senza_memoria)
            throw std::bad_alloc();
        // Scripts are taken in build order; an object beyond the last one gets an empty script and
        // so returns 1 on its first step.
        std::vector<int> copione = creati < copioni.size() ? copioni[creati] : std::vector<int>{};
        ++creati;
        return new principale_copione(*this, copione);
    }
    schermo_installer* crea_installer() override
    {
        registra("installer");
        return new installer_copione(*this);
    }

    void fine_frame() override { registra("fine_frame"); }
    void aggiorna_suono() override { registra("aggiorna_suono"); }

    // Counts exact matches: conta("principale") leaves out the "principale(opzioni)" entries.
    int conta(const std::string& nome) const
    {
        int n = 0;
        for (const std::string& c : chiamate)
            n += c == nome;
        return n;
    }
    void registra(const char* nome) { chiamate.emplace_back(nome); }

    // Runs this before every step of a top-level object (to raise a quit as the input device would).
    std::function<void(int frame)> prima_del_passo;

private:
    // Both counters run for the platform's whole life, so a second run on the same object goes on
    // in the scripts from where the first stopped.
    size_t tentativo_finestra = 0;
    size_t creati = 0;

    class principale_copione : public schermo_principale {
    public:
        principale_copione(piattaforma_finta& p, std::vector<int> c) : p_(p), copione_(std::move(c)) {}
        ~principale_copione() override { p_.registra("rilascia_principale"); }
        int aggiorna() override
        {
            ++frame_;
            p_.registra("aggiorna");
            // An empty std::function throws when called, hence the test. The hook runs after the
            // step is recorded and gets this object's own frame number.
            if (p_.prima_del_passo)
                p_.prima_del_passo(frame_);
            // frame_ counts from 1 and the script from 0: {0, 0, 2} gives 0 on frames 1 and 2, 2
            // on frame 3, and 1 from frame 4 on.
            valore_ = frame_ <= static_cast<int>(copione_.size()) ? copione_[frame_ - 1] : 1;
            if (valore_ == 97)
                throw std::bad_alloc();
            // The draw faults return 0 here and keep their code in valore_, so the step looks
            // ordinary until disegna reads it.
            return valore_ == 99 || valore_ == 98 ? 0 : valore_;
        }
        void disegna() override
        {
            p_.registra("disegna");
            if (valore_ == 99)
                throw "errore nel disegno";
            if (valore_ == 98)
                throw std::bad_alloc();
        }

    private:
        piattaforma_finta& p_;
        std::vector<int> copione_;
        int frame_ = 0;
        int valore_ = 0;
    };

    class installer_copione : public schermo_installer {
    public:
        explicit installer_copione(piattaforma_finta& p) : p_(p) {}
        ~installer_copione() override { p_.registra("rilascia_installer"); }
        bool aggiorna() override
        {
            p_.registra("aggiorna_installer");
            // With installer_fine = 3 the calls give false, false, true; with 1 or less the first
            // call already gives true.
            return ++frame_ >= p_.installer_fine;
        }
        void disegna() override { p_.registra("disegna_installer"); }

    private:
        piattaforma_finta& p_;
        int frame_ = 0;
    };
};
