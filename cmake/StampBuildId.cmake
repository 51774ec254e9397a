# kp_stamp_build_id(<target> [ID <identifier>])
#
# After <target> links, writes a build identifier into its file with the
# project's stampbuildid tool: the given identifier, else the hash of the
# source tree's commit when the target is built, else (outside a git
# checkout) the placeholder. In a cross build the tool runs under
# CMAKE_CROSSCOMPILING_EMULATOR.
#
# Run as a script (cmake -P) this file is the post-build step itself.

if(CMAKE_SCRIPT_MODE_FILE)
    string(REPLACE "|" ";" emulator "${STAMP_EMULATOR}")
    set(identifier "${STAMP_ID}")
    if(identifier STREQUAL "")
        find_package(Git QUIET)
        if(GIT_FOUND)
            execute_process(COMMAND ${GIT_EXECUTABLE} -C ${STAMP_SOURCE_DIR} rev-parse HEAD
                OUTPUT_VARIABLE identifier OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE gitResult ERROR_QUIET)
            if(NOT gitResult EQUAL 0)
                set(identifier "")
            endif()
        endif()
    endif()
    # Without an identifier the tool writes the placeholder.
    get_filename_component(moduleFolder "${STAMP_MODULE}" DIRECTORY)
    execute_process(COMMAND ${emulator} ${STAMP_TOOL} ${STAMP_MODULE} ${identifier}
        WORKING_DIRECTORY ${moduleFolder}
        RESULT_VARIABLE stampResult)
    if(NOT stampResult EQUAL 0)
        message(FATAL_ERROR "stampbuildid failed on ${STAMP_MODULE} (${stampResult})")
    endif()
    return()
endif()

set(KP_STAMP_BUILD_ID_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(kp_stamp_build_id target)
    cmake_parse_arguments(PARSE_ARGV 1 STAMP "" "ID" "")
    # A list cannot pass through one -D argument of the command line.
    string(REPLACE ";" "|" emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
    add_dependencies(${target} stampbuildid)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND}
            "-DSTAMP_EMULATOR=${emulator}"
            "-DSTAMP_TOOL=$<TARGET_FILE:stampbuildid>"
            "-DSTAMP_MODULE=$<TARGET_FILE:${target}>"
            "-DSTAMP_ID=${STAMP_ID}"
            "-DSTAMP_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
            -P ${KP_STAMP_BUILD_ID_SCRIPT}
        COMMENT "Stamping the build identifier into ${target}"
        VERBATIM)
endfunction()
