# Include check of the layering (run as a CTest test, cmake -P):
#   cmake -DTABLE=<build>/layers.txt -DROOT=<source root> -P CheckIncludes.cmake
#
# TABLE lists "folder <src folder>=<library>" and "uses <library>=<a>,<b>,..."
# (every library it uses, directly or through another). Every
# #include "<folder>/..." or #include <<folder>/...> in src/, tests/ and
# bench/ must name a folder of the including file's own library or of a
# library it uses; a relative include ("../<folder>/...") is resolved against
# the including file's folder first. A test folder belongs
# to the library of the source folder it mirrors; tests/support to settings
# (shared fixtures use the settings block only); bench/ to app, the library
# above solver and exchange, which it links, and bench/viewers/<name> to the
# viewer library it benchmarks. Includes that name no library folder ("support/...", system and Qt
# headers) are not checked.
#
# Known exceptions would be listed in kAllowed below as
# "<file relative to ROOT>|<included header>" with the reason beside each;
# there are none.
set(kAllowed "")

if(NOT TABLE OR NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DTABLE=... -DROOT=... -P CheckIncludes.cmake")
endif()

file(STRINGS "${TABLE}" table_lines)
set(folders "")
foreach(line IN LISTS table_lines)
  if(line MATCHES "^folder ([^=]+)=(.+)$")
    list(APPEND folders "${CMAKE_MATCH_1}")
    set("lib_of_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
  elseif(line MATCHES "^uses ([^=]+)=(.*)$")
    string(REPLACE "," ";" used "${CMAKE_MATCH_2}")
    set("uses_of_${CMAKE_MATCH_1}" "${used}")
  endif()
endforeach()

# The library of a path inside src/ (or a mirrored test folder): the longest
# table folder that is a prefix of `dir`. Empty when none is.
function(library_of dir out)
  set(best "")
  set(best_len 0)
  foreach(f IN LISTS folders)
    string(LENGTH "${f}" len)
    if((dir STREQUAL f OR dir MATCHES "^${f}/") AND len GREATER best_len)
      set(best "${lib_of_${f}}")
      set(best_len ${len})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${ROOT}"
     "${ROOT}/src/*.cpp" "${ROOT}/src/*.h"
     "${ROOT}/tests/*.cpp" "${ROOT}/tests/*.h"
     "${ROOT}/bench/*.cpp" "${ROOT}/bench/*.h")

set(violations 0)
foreach(file IN LISTS files)
  get_filename_component(dir "${file}" DIRECTORY)
  if(dir MATCHES "^src/(.+)$")
    library_of("${CMAKE_MATCH_1}" own)
  elseif(dir MATCHES "^tests/support(/|$)")
    set(own settings)
  elseif(dir MATCHES "^tests/(.+)$")
    library_of("${CMAKE_MATCH_1}" own)
  elseif(dir MATCHES "^bench/(viewers/.+)$")
    library_of("${CMAKE_MATCH_1}" own)
  elseif(dir MATCHES "^bench(/|$)")
    set(own app)
  else()
    set(own "")
  endif()
  if(NOT own)
    continue()
  endif()
  set(allowed ${own} ${uses_of_${own}})

  # Quoted and angle-bracket includes alike; a quoted include that starts
  # with "./" or "../" is resolved against the including file's folder.
  file(STRINGS "${ROOT}/${file}" includes
       REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  foreach(inc IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" header
                         "${inc}")
    if(header MATCHES "^\\.\\.?/")
      get_filename_component(resolved "${header}" ABSOLUTE BASE_DIR "${ROOT}/${dir}")
      file(RELATIVE_PATH resolved "${ROOT}" "${resolved}")
      if(NOT resolved MATCHES "^src/(.+)$")
        continue()
      endif()
      set(header "${CMAKE_MATCH_1}")
    endif()
    if(NOT header MATCHES "/")
      continue()
    endif()
    get_filename_component(header_dir "${header}" DIRECTORY)
    library_of("${header_dir}" target)
    if(NOT target)
      continue()
    endif()
    list(FIND allowed "${target}" found)
    list(FIND kAllowed "${file}|${header}" excepted)
    if(found EQUAL -1 AND excepted EQUAL -1)
      message("${file}: includes \"${header}\" of library ${target}, "
              "which library ${own} does not use")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the layering")
endif()
list(LENGTH files count)
message("layering: ${count} files checked, every include within its library's uses")
