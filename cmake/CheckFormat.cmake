# Style check (run as the CTest test "style.format", cmake -P):
#   cmake -DCLANG_FORMAT=<program> -DROOT=<source root> -P CheckFormat.cmake
# Fails when a source file of src/, tests/ or bench/ differs from what
# clang-format makes of it with the root .clang-format.
file(GLOB_RECURSE files "${ROOT}/src/*.cpp" "${ROOT}/src/*.h" "${ROOT}/tests/*.cpp"
     "${ROOT}/tests/*.h" "${ROOT}/bench/*.cpp" "${ROOT}/bench/*.h")
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror --style=file ${files}
                WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "files above differ from the project style: run clang-format -i on them")
endif()
list(LENGTH files count)
message("style: ${count} files as clang-format makes them")
