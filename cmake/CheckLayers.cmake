# Checks that the folders of src/ stand in layers: a file may include
# headers of its own folder and of folders on lower layers, never of a
# folder on its own layer or above. The layers are read from the layout
# table of the README, whose rows begin "| <layer> | `src/<folder>/` |", so
# the order is written in one place.
#
#   cmake -DREADME=<README.md> -DSOURCE_DIR=<src> -P CheckLayers.cmake
#
# Prints every include that breaks a layer and fails when there is one.

file(STRINGS "${README}" rows REGEX "^\\| *[0-9]+ *\\| *`src/[a-z0-9_]+/`")
foreach(row IN LISTS rows)
    string(REGEX MATCH "^\\| *([0-9]+) *\\| *`src/([a-z0-9_]+)/`" _ "${row}")
    set(layer_of_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
endforeach()

set(problems "")
set(checked 0)
file(GLOB folders LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
foreach(folder IN LISTS folders)
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
        continue()
    endif()
    if(NOT DEFINED layer_of_${folder})
        list(APPEND problems "src/${folder}/ has no layer in the README's layout table")
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
        "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.c")
    foreach(source IN LISTS sources)
        file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z0-9_]+/")
        foreach(line IN LISTS includes)
            string(REGEX MATCH "\"([a-z0-9_]+)/" _ "${line}")
            set(included ${CMAKE_MATCH_1})
            if(included STREQUAL folder)
                continue()
            endif()
            if(NOT DEFINED layer_of_${included})
                list(APPEND problems "src/${source} includes ${included}/, which has no layer")
            elseif(NOT layer_of_${included} LESS layer_of_${folder})
                list(APPEND problems
                    "src/${source} (layer ${layer_of_${folder}}) includes ${included}/ (layer ${layer_of_${included}})")
            endif()
        endforeach()
    endforeach()
endforeach()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "layers broken:\n  ${text}")
endif()
message(STATUS "layers hold: ${checked} folders of src/ include only lower layers")
