# The layering check on a small tree of its own: it passes on the clean tree and fails, naming file and
# line, on each planted fault (an upward include, a sibling's header, another library's private header).
# cmake -DCONTROLLO=<controlla_strati.cmake> -DCARTELLA=<scratch folder> -P strati_piantati.cmake
file(REMOVE_RECURSE "${CARTELLA}")

function(scrivi percorso testo)
  file(WRITE "${CARTELLA}/albero/${percorso}" "${testo}")
endfunction()

function(controlla attesi)
  execute_process(COMMAND ${CMAKE_COMMAND} -DRADICE=${CARTELLA}/albero -P ${CONTROLLO}
                  RESULT_VARIABLE esito OUTPUT_VARIABLE uscita ERROR_VARIABLE uscita)
  if(attesi STREQUAL "nessuno")
    if(NOT esito EQUAL 0)
      message(FATAL_ERROR "the clean tree fails the check:\n${uscita}")
    endif()
    return()
  endif()
  if(esito EQUAL 0)
    message(FATAL_ERROR "the planted tree passes the check:\n${uscita}")
  endif()
  foreach(a IN LISTS attesi)
    string(FIND "${uscita}" "${a}" i)
    if(i EQUAL -1)
      message(FATAL_ERROR "the check does not name '${a}':\n${uscita}")
    endif()
  endforeach()
endfunction()

# Clean: each library includes its own headers and those of libraries below it.
scrivi(MorvoUtil/include/KQ_Oggetti.h "#pragma once\n")
scrivi(DYX/include/VeicoloDYX.h "#pragma once\n#include \"KQ_Oggetti.h\"\n")
scrivi(DYX/source/Aiuto.h "#pragma once\n")
scrivi(DYX/source/SDL2/Parte.cpp "#include \"VeicoloDYX.h\"\n#include \"Aiuto.h\"\n#include <vector>\n#include \"altro_progetto.h\"\n")
scrivi(QUV3/Gioco/source/LettoreConfig.h "#pragma once\n")
scrivi(QUV3/Programma/include/Programma.h "#pragma once\n#include \"VeicoloDYX.h\"\n")
scrivi(Kr8/source/Kr8.cpp "#include \"KQ_Oggetti.h\"\n")
controlla(nessuno)

# Planted: the dynamics reaches up to the program, across to the engine's sibling and into the game's
# private folder, once through a relative path.
scrivi(DYX/source/Piantato.cpp "// planted\n#include \"VeicoloDYX.h\"\n  #  include \"Programma.h\"\n")
scrivi(Kr8/source/Fratello.cpp "\n\n#include \"KQ_Oggetti.h\"\n#include \"VeicoloDYX.h\"\n")
scrivi(DYX/include/Privato.h "#pragma once\n#include \"../../QUV3/Gioco/source/LettoreConfig.h\"\n")
controlla("DYX/source/Piantato.cpp:3: dynamics includes \"Programma.h\": program is not below dynamics"
          "Kr8/source/Fratello.cpp:4: engine3d includes \"VeicoloDYX.h\": dynamics is not below engine3d"
          "DYX/include/Privato.h:2: dynamics includes \"../../QUV3/Gioco/source/LettoreConfig.h\": a private header of game")
file(REMOVE_RECURSE "${CARTELLA}")
message("strati_piantati: the check passes the clean tree and names every planted include")
