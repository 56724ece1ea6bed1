# Every folder under src/ is one static library named vl_<folder> (nested
# folders joined with '_', e.g. src/dialogs/curves -> vl_dialogs_curves).
# Sources are picked up by glob, so adding a file needs no CMake edit.
# A file named main.cpp is never part of a library: it is a program entry.
#
# The main program's libraries call each other (the engine reads the settings
# block, the settings are shown by the forms, ...), so programs and tests link
# them as one rescanned group: VELMOR_MAIN_LIBS below.

set(VELMOR_MAIN_FOLDERS
    platform model engine slab files solver app setup results calculators
    dialogs/curves dialogs/shapes exchange)


# Include root and outside libraries shared by every library, program and test.
add_library(velmor_deps INTERFACE)
target_include_directories(velmor_deps INTERFACE "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(velmor_deps INTERFACE
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Charts Qt6::PrintSupport
    Qt6::OpenGL Qt6::OpenGLWidgets
    ${LAPACK_LIBRARIES} ${BLAS_LIBRARIES} OpenGL::GL OpenGL::GLU GLUT::GLUT)

function(velmor_folder_library folder)
  string(REPLACE "/" "_" libname "${folder}")
  set(libname "vl_${libname}")
  file(GLOB srcs CONFIGURE_DEPENDS
       "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp"
       "${PROJECT_SOURCE_DIR}/src/${folder}/*.h")
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  set(has_cpp FALSE)
  foreach(s IN LISTS srcs)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(NOT has_cpp)
    set(${ARGV1} "" PARENT_SCOPE)
    return()
  endif()
  add_library(${libname} STATIC ${srcs})
  target_link_libraries(${libname} PUBLIC velmor_deps)
  set(${ARGV1} ${libname} PARENT_SCOPE)
endfunction()

# Links the main program's libraries (as one group resolved by rescanning)
# into a program or test executable.
function(velmor_link_main target)
  get_property(libs GLOBAL PROPERTY VELMOR_MAIN_LIBS)
  list(JOIN libs "," joined)
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${joined}>" velmor_deps)
endfunction()
