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
# headers) are not checked against the libraries.
#
# The outside modules: a file of src/ may include the headers of only the Qt
# modules (and GL, GLUT, LAPACK) its library links ("links <library>=..." in
# TABLE: its own LINKS and PRIVATE_LINKS, the LINKS of the libraries it uses,
# and the Qt modules those depend on); a test or benchmark those its program
# links ("program_links <library>=..."). An angle-bracket include belongs to
# a Qt module when it names the module's folder (<QtCharts/QChart>) or when
# it is found in the module's include folder under Qt's include root
# ("qtroot <dir>" in TABLE: <QChartView> is in QtCharts, <QWidget> in
# QtWidgets); <GL/glut.h> and <GL/freeglut*.h> belong to GLUT, other <GL/...>
# headers to GL, and the LAPACK and BLAS C headers to LAPACK.
#
# Known exceptions are listed in kAllowed below as
# "<file relative to ROOT>|<included header>" with the reason beside each.
set(kAllowed
    # The chart-label reader is shared by the chart tests of results, app
    # and vl_graph, whose programs all link QtCharts; no test of a library
    # below them includes it.
    "tests/support/ChartLabels.h|QtCharts/QChart"
    "tests/support/ChartLabels.h|QtCharts/QChartView"
    "tests/support/ChartLabels.h|QtCharts/QXYSeries")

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
  elseif(line MATCHES "^(links|program_links) ([^=]+)=(.*)$")
    string(REPLACE "," ";" modules "${CMAKE_MATCH_3}")
    set("${CMAKE_MATCH_1}_of_${CMAKE_MATCH_2}" "${modules}")
  elseif(line MATCHES "^qtroot (.+)$")
    set(qt_root "${CMAKE_MATCH_1}")
  endif()
endforeach()

# The Qt modules installed: the folders under Qt's include root.
set(qt_folders "")
if(qt_root)
  file(GLOB qt_folders LIST_DIRECTORIES true RELATIVE "${qt_root}" "${qt_root}/Qt*")
endif()

# The outside modules an angle-bracket include `header` belongs to (more
# than one when several Qt modules hold a header of that name); empty for
# any other header (the standard library's, a project folder's).
function(modules_of header out)
  set(found "")
  if(header MATCHES "^(Qt[A-Za-z0-9]+)/")
    set(found "${CMAKE_MATCH_1}")
  elseif(header MATCHES "^GL/(glut|freeglut)[a-z_]*\\.h$")
    set(found GLUT)
  elseif(header MATCHES "^GL/")
    set(found GL)
  elseif(header MATCHES "^(lapacke|lapack|cblas|f77blas|openblas_config)(_[a-z_]+)?\\.h$")
    set(found LAPACK)
  elseif(header MATCHES "^(Q[A-Za-z0-9]*|q[a-z0-9_]+\\.h)$")
    if(DEFINED "qt_modules_of_${header}")
      set(found "${qt_modules_of_${header}}")
    else()
      foreach(folder IN LISTS qt_folders)
        if(EXISTS "${qt_root}/${folder}/${header}" AND NOT IS_DIRECTORY "${qt_root}/${folder}/${header}")
          list(APPEND found "${folder}")
        endif()
      endforeach()
      set("qt_modules_of_${header}" "${found}" PARENT_SCOPE)
    endif()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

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
  if(dir MATCHES "^src/")
    set(linked ${links_of_${own}})
    set(linker "library ${own} does not link")
  else()
    set(linked ${program_links_of_${own}})
    set(linker "the programs of library ${own} do not link")
  endif()

  # Quoted and angle-bracket includes alike; a quoted include that starts
  # with "./" or "../" is resolved against the including file's folder.
  file(STRINGS "${ROOT}/${file}" includes
       REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  foreach(inc IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" header
                         "${inc}")
    if(inc MATCHES "include[ \t]*<")
      modules_of("${header}" modules)
      if(modules)
        set(reached FALSE)
        foreach(module IN LISTS modules)
          list(FIND linked "${module}" at)
          if(NOT at EQUAL -1)
            set(reached TRUE)
          endif()
        endforeach()
        list(FIND kAllowed "${file}|${header}" excepted)
        if(NOT reached AND excepted EQUAL -1)
          list(JOIN modules " or " named)
          message("${file}: includes <${header}> of ${named}, which ${linker}")
          math(EXPR violations "${violations} + 1")
        endif()
        continue()
      endif()
    endif()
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
message("layering: ${count} files checked, every include within its library's uses and links")
