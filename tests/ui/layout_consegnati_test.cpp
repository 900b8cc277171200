// Every layout and dialog file that ships loads into the panel up to its last item: each widget item of the
// file is in its slot with its kind and corner (an index used twice would end the load early).
#include "ui/banco_ui.h"
#include "ui/sequenza.h"

#include "GUI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace banco_ui;
namespace fs = std::filesystem;

namespace {

// One widget item as this test reads it from the file, apart from the panel's own reader, so that
// the two readings can be compared. The letter is the first of the kind word; x and y are the
// corner, the width and height being left unread.
struct voce {
    int indice;
    char lettera;
    float x, y;
};

// The widget items of a file up to its end item, as the format gives them: index, kind word, rectangle.
std::vector<voce> voci_widget(const fs::path& p, const std::string& lettere)
{
    std::vector<voce> v;
    std::ifstream f(p);
    std::string riga;
    while (std::getline(f, riga)) {
        std::istringstream s(riga);
        int indice = 0;
        std::string parola;
        // A line without a number and a word ends the reading as a negative index does: "-1 FINE"
        // stops here, and so does a blank line.
        if (!(s >> indice >> parola) || indice < 0)
            break;
        // Other kinds are passed over without ending the reading: the F of FOTO is in neither set
        // of letters.
        if (lettere.find(parola[0]) == std::string::npos)
            continue;
        voce e{indice, parola[0], 0, 0};
        s >> e.x >> e.y;
        v.push_back(e);
    }
    return v;
}

const std::map<char, uint32_t> tipo_per_lettera = {
    {'B', widget_bottone}, {'I', widget_campo_testo}, {'L', widget_etichetta},
    {'P', widget_cursore}, {'C', widget_riquadro},    {'D', widget_linea},
};

}  // namespace

TEST(LayoutConsegnati, EveryShippedLayoutAndDialogLoadsToItsLastItem)
{
    banco b;
    int file_visti = 0;
    const int esito = b.esegui(sequenza({
        {1, [&](banco& b, gui& g) {
             std::vector<fs::path> cartelle = {b.cartella() / "gui"};
             // A vehicle need not have a gui folder of its own; those that do are added.
             for (const auto& v : fs::directory_iterator(b.cartella() / "veicoli"))
                 if (fs::is_directory(v.path() / "gui"))
                     cartelle.push_back(v.path() / "gui");
             for (const fs::path& c : cartelle) {
                 for (const auto& v : fs::directory_iterator(c)) {
                     const std::string nome = v.path().filename().string();
                     const std::string est = v.path().extension().string();
                     if (est != ".gui" && est != ".req")
                         continue;
                     SCOPED_TRACE(v.path().string());
                     const bool richiesta = est == ".req";
                     const std::vector<voce> voci = voci_widget(v.path(), richiesta ? "BCL" : "BILPCD");
                     std::map<int, int> usi;
                     // The count starts at 0 for a new index, so the first use gives 1 and a
                     // second gives 2, which fails.
                     for (const voce& e : voci)
                         EXPECT_EQ(++usi[e.indice], 1) << "index " << e.indice << " used twice";
                     if (richiesta) {
                         g.carica_richiesta(nome.c_str());
                     } else {
                         // The folder is passed relative to the run folder and with a closing
                         // slash, for example "gui/".
                         const std::string cartella = fs::relative(c, b.cartella()).string() + "/";
                         g.carica_layout(nome.c_str(), cartella.c_str());
                     }
                     for (const voce& e : voci) {
                         // A dialog's index counts from the first dialog slot, a layout's from
                         // slot 0.
                         const elemento_gui& w = g.widget(richiesta ? gui::primo_widget_richiesta + e.indice : e.indice);
                         EXPECT_EQ(w.tipo, tipo_per_lettera.at(e.lettera)) << "index " << e.indice;
                         if (e.lettera != 'D') {
                             EXPECT_FLOAT_EQ(w.x, e.x) << "index " << e.indice;
                             EXPECT_FLOAT_EQ(w.y, e.y) << "index " << e.indice;
                         }
                     }
                     ++file_visti;
                 }
             }
         }},
    }));
    EXPECT_EQ(esito, 0);
    // Without a lower bound the test would pass on empty folders, having compared nothing.
    EXPECT_GE(file_visti, 40);
}
