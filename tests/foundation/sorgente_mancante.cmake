# quv_library stops the configuration on a listed source that does not exist, naming it, and configures
# once the file is there.
# cmake -DQUV_CMAKE=<cmake/quv.cmake> -DCARTELLA=<scratch folder> -DGENERATORE=<generator> -P sorgente_mancante.cmake
file(REMOVE_RECURSE "${CARTELLA}")
file(WRITE "${CARTELLA}/progetto/CMakeLists.txt"
  "cmake_minimum_required(VERSION 3.18)\nproject(prova CXX)\ninclude(${QUV_CMAKE})\n"
  "quv_library(prova FOLDER \${CMAKE_CURRENT_SOURCE_DIR}/lib SOURCES \${CMAKE_CURRENT_SOURCE_DIR}/extra/Rinominato.cpp)\n")
file(WRITE "${CARTELLA}/progetto/lib/source/Prova.cpp" "int prova() { return 1; }\n")

function(configura esito_out uscita_out)
  file(REMOVE_RECURSE "${CARTELLA}/build")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${CARTELLA}/progetto -B ${CARTELLA}/build -G ${GENERATORE}
                  RESULT_VARIABLE esito OUTPUT_VARIABLE uscita ERROR_VARIABLE uscita)
  set(${esito_out} ${esito} PARENT_SCOPE)
  set(${uscita_out} "${uscita}" PARENT_SCOPE)
endfunction()

configura(esito uscita)
if(esito EQUAL 0)
  message(FATAL_ERROR "a missing listed source configures:\n${uscita}")
endif()
string(REGEX REPLACE "[ \t\n]+" " " uscita_riga "${uscita}")  # the message wraps
string(FIND "${uscita_riga}" "quv_library(prova): source ${CARTELLA}/progetto/extra/Rinominato.cpp does not exist" i)
if(i EQUAL -1)
  message(FATAL_ERROR "the failure does not name the missing source:\n${uscita}")
endif()

file(WRITE "${CARTELLA}/progetto/extra/Rinominato.cpp" "int rinominato() { return 2; }\n")
configura(esito uscita)
if(NOT esito EQUAL 0)
  message(FATAL_ERROR "the project with every source present does not configure:\n${uscita}")
endif()
file(REMOVE_RECURSE "${CARTELLA}")
message("sorgente_mancante: a missing listed source stops the configuration")
