# The suite's libraries and the one-way rule between them.
#
# Each library is built from one or more folders under src/ and names the
# libraries it uses; a library only ever uses libraries declared before it,
# so the links form no cycle and the linker itself refuses a call upward.
# The same table drives the include check (cmake/CheckIncludes.cmake, run as
# the CTest test "layering.includes"): a file may include headers only from
# its own library and from the libraries its library uses, directly or
# through them.
#
#   velmor_library(<name> FOLDERS <folder>... [USES <library>...]
#                  [LINKS <outside>...] [PRIVATE_LINKS <outside>...] [NO_UNITY])
#
# builds the static library vl_<name> from every .cpp and .h of its folders
# (found by glob, so a new file needs no CMake edit; a main.cpp is a program
# entry and never part of a library).
# It is built in unity batches (velmor_unity) unless NO_UNITY is given.
#
# The outside libraries (Qt modules, LAPACK, OpenGL) are named per library,
# only where it uses them: LINKS for those its headers include (they come
# along to every library, program and test that uses it), PRIVATE_LINKS for
# those only its .cpp files use (their headers stay out of the users' reach;
# velmor_link gives them to the programs and tests of the library, which may
# reach into its inner parts).

# The include root, shared by every library, program and test.
add_library(velmor_deps INTERFACE)
target_include_directories(velmor_deps INTERFACE "${PROJECT_SOURCE_DIR}/src")

# Precompiled headers: the standard and Qt headers nearly every file of a
# library includes are compiled once per target instead of once per file.
# The libraries of the widgets library and above (and their tests and
# programs) take the widget set, the others the core set; tests add gtest.
# -DVELMOR_PCH=ON builds with them (the option is in the top CMakeLists.txt).
set(VELMOR_PCH_CORE
    <algorithm> <array> <cmath> <complex> <cstdint> <functional> <memory> <stdexcept>
    <string> <vector> <QString> <QStringList>)
set(VELMOR_PCH_WIDGETS ${VELMOR_PCH_CORE}
    <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QGroupBox>
    <QHBoxLayout> <QLabel> <QLineEdit> <QPainter> <QPushButton> <QRadioButton>
    <QVBoxLayout> <QWidget>)

# Gives `target` the precompiled header set of library `lib` (the widget set
# when `lib` is the widgets library or uses it), followed by `extra` headers.
function(velmor_precompile target lib)
  if(NOT VELMOR_PCH)
    return()
  endif()
  get_property(closure GLOBAL PROPERTY VELMOR_LAYER_CLOSURE_${lib})
  if(lib STREQUAL "widgets" OR "widgets" IN_LIST closure)
    set(headers ${VELMOR_PCH_WIDGETS})
  else()
    set(headers ${VELMOR_PCH_CORE})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers} ${ARGN})
endfunction()

# Unity build of `target` (with -DVELMOR_UNITY=ON, the default): its .cpp
# files are compiled VELMOR_UNITY_BATCH at a time, each batch as one
# translation unit. Names local to a file (anonymous namespace, static,
# macros, using-directives) are therefore shared by the batch: they must be
# unique within the target. A file that needs flags of its own is kept out of
# the batches with the source property SKIP_UNITY_BUILD_INCLUSION.
function(velmor_unity target)
  if(VELMOR_UNITY)
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${VELMOR_UNITY_BATCH})
  endif()
endfunction()

function(velmor_library name)
  cmake_parse_arguments(ARG "NO_UNITY" "" "FOLDERS;USES;LINKS;PRIVATE_LINKS" ${ARGN})
  if(NOT ARG_FOLDERS)
    message(FATAL_ERROR "velmor_library(${name}): no FOLDERS")
  endif()
  set(srcs "")
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB folder_srcs CONFIGURE_DEPENDS
         "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp"
         "${PROJECT_SOURCE_DIR}/src/${folder}/*.h")
    list(FILTER folder_srcs EXCLUDE REGEX "/main\\.cpp$")
    list(APPEND srcs ${folder_srcs})
    set_property(GLOBAL APPEND PROPERTY VELMOR_LAYER_FOLDERS "${folder}=${name}")
  endforeach()
  set(closure "")
  foreach(used IN LISTS ARG_USES)
    if(NOT TARGET vl_${used})
      message(FATAL_ERROR "velmor_library(${name}): '${used}' is not declared before it")
    endif()
    get_property(used_closure GLOBAL PROPERTY VELMOR_LAYER_CLOSURE_${used})
    list(APPEND closure ${used} ${used_closure})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set_property(GLOBAL PROPERTY VELMOR_LAYER_CLOSURE_${name} "${closure}")
  set_property(GLOBAL APPEND PROPERTY VELMOR_LAYER_NAMES "${name}")

  # A folder with headers only (or none yet) gives an interface library.
  set(kind PUBLIC)
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(cpps)
    add_library(vl_${name} STATIC)
    target_sources(vl_${name} PRIVATE ${srcs})
  else()
    add_library(vl_${name} INTERFACE)
    set(kind INTERFACE)
  endif()
  target_link_libraries(vl_${name} ${kind} velmor_deps)
  foreach(used IN LISTS ARG_USES)
    target_link_libraries(vl_${name} ${kind} vl_${used})
  endforeach()
  target_link_libraries(vl_${name} ${kind} ${ARG_LINKS})
  if(ARG_PRIVATE_LINKS)
    if(kind STREQUAL "INTERFACE")
      message(FATAL_ERROR "velmor_library(${name}): PRIVATE_LINKS without a .cpp file")
    endif()
    target_link_libraries(vl_${name} PRIVATE ${ARG_PRIVATE_LINKS})
  endif()
  set_property(GLOBAL PROPERTY VELMOR_PRIVATE_LINKS_${name} "${ARG_PRIVATE_LINKS}")
  set_property(GLOBAL PROPERTY VELMOR_LINKS_${name} "${ARG_LINKS}")
  if(kind STREQUAL "PUBLIC")
    velmor_precompile(vl_${name} ${name})
    if(NOT ARG_NO_UNITY)
      velmor_unity(vl_${name})
    endif()
  endif()
endfunction()

# Links a program (or test or benchmark) to the libraries it uses; their own
# links come along, and so do the outside libraries they use privately (the
# program's own sources, a test above all, may use them as well).
function(velmor_link target)
  foreach(used IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE vl_${used})
    # The private links of the library and of every library under it: a
    # program or test may use what its libraries use (a test prints through
    # the platform's printer, for one).
    get_property(closure GLOBAL PROPERTY VELMOR_LAYER_CLOSURE_${used})
    foreach(lib IN ITEMS ${used} ${closure})
      get_property(private_links GLOBAL PROPERTY VELMOR_PRIVATE_LINKS_${lib})
      target_link_libraries(${target} PRIVATE ${private_links})
    endforeach()
  endforeach()
  target_link_libraries(${target} PRIVATE velmor_deps)
endfunction()

# The outside modules whose headers the outside libraries `ARGN` bring, as
# the include check names them: a Qt module by its include folder ("QtCore",
# "QtCharts", with the Qt modules it depends on), "GL", "GLUT" and "LAPACK"
# (the LAPACK and BLAS libraries found). Anything else brings none.
function(velmor_outside_modules out)
  set(modules "")
  set(pending ${ARGN})
  set(seen "")
  while(pending)
    list(POP_FRONT pending item)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    if(item MATCHES "^Qt6?::(.+)$" AND TARGET ${item})
      # Qt's helper targets (Qt6::Platform) have no include folder.
      set(module "Qt${CMAKE_MATCH_1}")
      get_target_property(dirs ${item} INTERFACE_INCLUDE_DIRECTORIES)
      if(dirs MATCHES "/${module}(;|$)")
        list(APPEND modules ${module})
      endif()
      get_target_property(deps ${item} INTERFACE_LINK_LIBRARIES)
      foreach(dep IN LISTS deps)
        if(dep MATCHES "^Qt6?::")
          list(APPEND pending "${dep}")
        endif()
      endforeach()
    elseif(item MATCHES "^OpenGL::")
      list(APPEND modules GL)
    elseif(item MATCHES "^GLUT::")
      list(APPEND modules GLUT)
    elseif(item IN_LIST LAPACK_LIBRARIES OR item IN_LIST BLAS_LIBRARIES)
      list(APPEND modules LAPACK)
    endif()
  endwhile()
  list(REMOVE_DUPLICATES modules)
  set(${out} "${modules}" PARENT_SCOPE)
endfunction()

# Writes the table the include check reads: one line per folder
# ("folder <folder>=<library>"), one per library ("uses <library>=<used>,..."),
# the outside modules a library's files may include ("links <library>=...":
# its own links and the public links of what it uses) and those the tests
# and programs of a library may include ("program_links <library>=...": the
# links of the library and of every library under it, and `ARGN`, which
# every test program links besides), and Qt's include root ("qtroot <dir>").
function(velmor_write_layer_table path)
  get_property(folders GLOBAL PROPERTY VELMOR_LAYER_FOLDERS)
  get_property(names GLOBAL PROPERTY VELMOR_LAYER_NAMES)
  set(text "")
  foreach(f IN LISTS folders)
    string(APPEND text "folder ${f}\n")
  endforeach()
  foreach(n IN LISTS names)
    get_property(closure GLOBAL PROPERTY VELMOR_LAYER_CLOSURE_${n})
    list(JOIN closure "," joined)
    string(APPEND text "uses ${n}=${joined}\n")
    get_property(own_links GLOBAL PROPERTY VELMOR_LINKS_${n})
    get_property(own_private GLOBAL PROPERTY VELMOR_PRIVATE_LINKS_${n})
    set(links ${own_links} ${own_private})
    set(program_links ${links} ${ARGN})
    foreach(used IN LISTS closure)
      get_property(used_links GLOBAL PROPERTY VELMOR_LINKS_${used})
      get_property(used_private GLOBAL PROPERTY VELMOR_PRIVATE_LINKS_${used})
      list(APPEND links ${used_links})
      list(APPEND program_links ${used_links} ${used_private})
    endforeach()
    velmor_outside_modules(modules ${links})
    list(JOIN modules "," joined)
    string(APPEND text "links ${n}=${joined}\n")
    velmor_outside_modules(modules ${program_links})
    list(JOIN modules "," joined)
    string(APPEND text "program_links ${n}=${joined}\n")
  endforeach()
  if(TARGET Qt6::Core)
    get_target_property(core_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS core_dirs)
      if(dir MATCHES "^(.+)/QtCore$")
        string(APPEND text "qtroot ${CMAKE_MATCH_1}\n")
        break()
      endif()
    endforeach()
  endif()
  file(WRITE "${path}" "${text}")
endfunction()
