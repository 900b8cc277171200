// Walks the entries of one directory, skipping names that begin with '.'.
#pragma once
#include "KQ_Oggetti.h"

#include <dirent.h>

class drawer : public oggetto {
public:
    static constexpr int lunghezza_voce = 59;

    DIR* cartella;                  // open directory stream
    char voce[lunghezza_voce + 1];  // name of the current entry, cut to 59 characters

    // Opens the directory; when it cannot, logs the path at level 2 and throws it.
    explicit drawer(const char* percorso);
    ~drawer() override;

    // Next entry into voce. At the end the directory is rewound and the result is false, so a second walk
    // starts again from the first entry.
    bool prossimo();
    // As prossimo, counting only names longer than the extension that end with it; voce gets the name
    // without the extension.
    bool prossimo_con_estensione(const char* estensione);
};
