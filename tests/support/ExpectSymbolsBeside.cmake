# expect_symbols_beside(<module> <kind> <objdump>)
#
# Fails unless <module> carries no DWARF and names its symbols file by file
# name alone, and that file lies beside it: for kind "pdb" the PDB that the
# module's CodeView record names, for kind "debuglink" the file of its
# .gnu_debuglink, which binutils' objdump finds only when its checksum
# matches. <objdump> is binutils' objdump for the target: it reads both.
function(expect_symbols_beside module kind objdump)
    execute_process(COMMAND ${objdump} -h -p -Wk ${module}
        OUTPUT_VARIABLE headers ERROR_VARIABLE errors COMMAND_ERROR_IS_FATAL ANY)
    if(headers MATCHES "\\.debug_")
        message(FATAL_ERROR "${module} carries DWARF:\n${headers}")
    endif()
    get_filename_component(folder ${module} DIRECTORY)
    if(kind STREQUAL "pdb")
        set(recorded "[(]format RSDS signature [0-9a-f]+ age [0-9]+ pdb ([^)\n]*)[)]")
    else()
        set(recorded "Separate debug info file: ([^\n]*)\n")
    endif()
    if(NOT headers MATCHES "${recorded}")
        message(FATAL_ERROR "${module} names no ${kind} file:\n${headers}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    if(name MATCHES "[/\\\\]")
        message(FATAL_ERROR "${module} names its ${kind} file by a path: ${name}")
    endif()
    if(NOT EXISTS ${folder}/${name})
        message(FATAL_ERROR "${module} names ${name}, which is not beside it")
    endif()
    if(kind STREQUAL "debuglink" AND NOT headers MATCHES "Found separate debug info file: ${folder}/${name}")
        message(FATAL_ERROR "objdump does not take ${folder}/${name} for ${module}'s:\n${headers}\n${errors}")
    endif()
endfunction()

# Run as a script, it checks one module:
#     cmake -DMODULE=<module> -DKIND=<kind> -DOBJDUMP=<objdump> -P ExpectSymbolsBeside.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    expect_symbols_beside(${MODULE} ${KIND} ${OBJDUMP})
endif()
