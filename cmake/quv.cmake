# quv_library(NAME FOLDER <dir> [SOURCES <extra files...>] DEPENDS <targets...>)
# Makes one library from one folder: every .cpp below <dir>/source is built, <dir>/include is its public face
# and <dir>/source stays private to it. A library with no sources yet is an interface library, so an empty
# layer already has its home. Extra sources must exist.
function(quv_library name)
  cmake_parse_arguments(Q "" "FOLDER" "SOURCES;DEPENDS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${Q_FOLDER}/source/*.cpp)
  foreach(s IN LISTS Q_SOURCES)
    if(NOT EXISTS ${s})
      message(FATAL_ERROR "quv_library(${name}): source ${s} does not exist")
    endif()
    list(APPEND srcs ${s})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${Q_FOLDER}/include PRIVATE ${Q_FOLDER}/source)
    target_link_libraries(${name} PUBLIC ${Q_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${Q_FOLDER}/include)
    target_link_libraries(${name} INTERFACE ${Q_DEPENDS})
  endif()
endfunction()

# quv_sources(OUT DIR) collects the .cpp files directly in DIR.
function(quv_sources out dir)
  file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${found} PARENT_SCOPE)
endfunction()
