# Layering check: cmake -DRADICE=<source tree> -P controlla_strati.cmake
# Reads every #include "..." in the libraries' include/ and source/ folders and fails, naming file and line,
# on an include of a library's private header (its source/) from another library, or of a public header of
# a library that is not below the includer. The layers, lowest first; libraries of one layer do not use
# each other:
#   0 foundation  1 platform  2 engine3d, dynamics, audio, network  3 game  4 ui  5 program
set(librerie
  "foundation|MorvoUtil|0"
  "platform|Piattaforma|1"
  "engine3d|Kr8|2"
  "dynamics|DYX|2"
  "audio|RombexEditor|2"
  "network|netlib|2"
  "game|QUV3/Gioco|3"
  "ui|QUV3/Interfaccia|4"
  "program|QUV3/Programma|5")

if(NOT RADICE)
  message(FATAL_ERROR "controlla_strati: pass -DRADICE=<source tree>")
endif()
get_filename_component(RADICE "${RADICE}" ABSOLUTE)

set(nomi "")
foreach(voce IN LISTS librerie)
  string(REPLACE "|" ";" campi "${voce}")
  list(GET campi 0 nome)
  list(GET campi 1 cartella)
  list(GET campi 2 strato)
  list(APPEND nomi ${nome})
  set(cartella_${nome} "${RADICE}/${cartella}")
  set(strato_${nome} ${strato})
endforeach()

# The library whose include/ or source/ holds path p: sets <out> to the name and <out>_parte to include or
# source; empty when none.
function(proprietario p out)
  set(${out} "" PARENT_SCOPE)
  foreach(n IN LISTS nomi)
    foreach(parte include source)
      string(FIND "${p}" "${cartella_${n}}/${parte}/" i)
      if(i EQUAL 0)
        set(${out} ${n} PARENT_SCOPE)
        set(${out}_parte ${parte} PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
endfunction()

set(errori 0)
set(letti 0)
foreach(n IN LISTS nomi)
  file(GLOB_RECURSE sorgenti "${cartella_${n}}/include/*.h" "${cartella_${n}}/include/*.cpp"
                             "${cartella_${n}}/source/*.h" "${cartella_${n}}/source/*.cpp")
  foreach(f IN LISTS sorgenti)
    math(EXPR letti "${letti} + 1")
    file(READ "${f}" testo)
    set(testo "\n${testo}")
    string(REGEX MATCHALL "\n[ \t]*#[ \t]*include[ \t]*\"[^\"\n]+\"" righe "${testo}")
    get_filename_component(qui "${f}" DIRECTORY)
    foreach(riga IN LISTS righe)
      string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" h "${riga}")
      # Where it is found: beside the includer, in a public folder, in the includer's own private folder,
      # then in another's private folder (which the compiler cannot reach: a fault to name). A header of no
      # library is someone else's.
      set(trovato "")
      if(EXISTS "${qui}/${h}")
        get_filename_component(trovato "${qui}/${h}" ABSOLUTE)
      else()
        foreach(m IN LISTS nomi)
          if(NOT trovato AND EXISTS "${cartella_${m}}/include/${h}")
            set(trovato "${cartella_${m}}/include/${h}")
          endif()
        endforeach()
        foreach(m IN LISTS n nomi)
          if(NOT trovato AND EXISTS "${cartella_${m}}/source/${h}")
            set(trovato "${cartella_${m}}/source/${h}")
          endif()
        endforeach()
      endif()
      if(NOT trovato)
        continue()
      endif()
      proprietario("${trovato}" m)
      if(NOT m OR m STREQUAL n)
        continue()
      endif()
      set(motivo "")
      if(m_parte STREQUAL "source")
        set(motivo "a private header of ${m}")
      elseif(NOT strato_${m} LESS strato_${n})
        set(motivo "${m} is not below ${n}")
      endif()
      if(motivo)
        # The line: newlines before the include in the text (which starts with one of its own).
        string(FIND "${testo}" "${riga}" inizio)
        string(SUBSTRING "${testo}" 0 ${inizio} prima)
        string(REGEX MATCHALL "\n" a_capo "${prima}")
        list(LENGTH a_capo linea)
        math(EXPR linea "${linea} + 1")
        file(RELATIVE_PATH relativo "${RADICE}" "${f}")
        message("${relativo}:${linea}: ${n} includes \"${h}\": ${motivo}")
        math(EXPR errori "${errori} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(errori GREATER 0)
  message(FATAL_ERROR "controlla_strati: ${errori} include(s) against the layering")
endif()
message("controlla_strati: ${letti} files, every include follows the layering")
