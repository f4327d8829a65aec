# Runs a corpus generator into a fresh folder and compares what it writes with
# the committed files, so that the committed corpus cannot drift from the
# generator that documents it. Run with cmake -P:
#   -DCOMMAND="<generator>;<argument>;..."  arguments; %OUT% stands for the fresh
#                                           folder the broken files go to
#   -DOUT=<fresh folder>  -DCOMMITTED=<tests/data/broken>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
string(REPLACE "%OUT%" "${OUT}" command "${COMMAND}")
execute_process(COMMAND ${command} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the generator failed (${result}): ${command}")
endif()
file(GLOB generated RELATIVE "${OUT}" "${OUT}/*")
if(NOT generated)
    message(FATAL_ERROR "the generator wrote nothing into ${OUT}")
endif()
set(stale "")
foreach(name IN LISTS generated)
    if(NOT EXISTS "${COMMITTED}/${name}")
        list(APPEND stale "${name} (not committed)")
        continue()
    endif()
    file(SHA256 "${OUT}/${name}" fresh)
    file(SHA256 "${COMMITTED}/${name}" committed)
    if(NOT fresh STREQUAL committed)
        list(APPEND stale "${name} (differs)")
    endif()
endforeach()
if(stale)
    list(JOIN stale "\n  " listed)
    message(FATAL_ERROR "committed corpus files in ${COMMITTED} do not match their generator; "
                        "run it again and commit its output:\n  ${listed}")
endif()
list(LENGTH generated count)
message(STATUS "${count} files match the committed corpus")
