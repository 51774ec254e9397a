# kp_add_plugin(<name> VERSION <a.b.c.d> SOURCES <file>...
#               [PRODUCT_VERSION <text>] [PRODUCT <text>] [COMPANY <text>]
#               [DESCRIPTION <text>] [COPYRIGHT <text>])
#
# Makes <name>.dll a plug-in the host can load: the compiler runtime linked
# in, so the DLL needs nothing but system DLLs; only what the code marks
# __declspec(dllexport) exported (the director entry point); and a version
# resource with the given numbers and texts, in one string table for US
# English and Unicode ("040904b0"). Link the support kit to it with
#     target_link_libraries(<name> PRIVATE kp::support)
# PRODUCT defaults to the name, PRODUCT_VERSION to the first two numbers of
# VERSION.
#
# kp_install_plugin(<name> DESTINATION <folder>)
#
# Installs <name>.dll into <folder> of the install prefix with its debug
# information beside it: built by clang, the DLL and its PDB, <name>.pdb;
# built by g++, a copy without debug sections that links by name to
# <name>.dll.debug, which holds the DWARF.
#
# Loading this file also settles how every module linked in the loading
# folder keeps its debug information (below).

set(KP_PLUGIN_VERSION_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/PluginVersion.rc.in)
set(KP_SPLIT_DEBUG_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/SplitDebugInfo.cmake)

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # CodeView into a PDB beside each module, for the Windows debuggers and
    # DbgHelp. The module records the PDB by its file name alone, not by a
    # path of the build machine, so DbgHelp finds it beside the module
    # wherever both are copied.
    add_compile_options(-g -gcodeview)
    add_link_options(-Wl,--pdb= "-Wl,--Xlink=-pdbaltpath:%_PDB%")
    # The mingw runtime's static libraries (libstdc++, libgcc, the CRT
    # objects) carry DWARF, which lld 16 copies into the module beside the
    # PDB and offers no switch to drop: every link ends by stripping it.
    foreach(lang C CXX)
        list(APPEND CMAKE_${lang}_LINK_EXECUTABLE "\"${CMAKE_OBJCOPY}\" --strip-debug <TARGET>")
        list(APPEND CMAKE_${lang}_CREATE_SHARED_LIBRARY "\"${CMAKE_OBJCOPY}\" --strip-debug <TARGET>")
    endforeach()
else()
    # DWARF 4 inside the module: Wine's DbgHelp reads nothing newer.
    # kp_install_plugin moves it into a file of its own.
    add_compile_options(-gdwarf-4)
endif()

function(kp_add_plugin name)
    cmake_parse_arguments(PARSE_ARGV 1 KP
        "" "VERSION;PRODUCT_VERSION;PRODUCT;COMPANY;DESCRIPTION;COPYRIGHT" "SOURCES")
    if(NOT KP_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
        message(FATAL_ERROR "kp_add_plugin(${name}): VERSION must have four numbers, as 1.0.3.0")
    endif()
    string(REPLACE "." "," KP_VERSION_COMMAS "${KP_VERSION}")
    if(NOT DEFINED KP_PRODUCT_VERSION)
        string(REGEX REPLACE "^([0-9]+\\.[0-9]+).*" "\\1" KP_PRODUCT_VERSION "${KP_VERSION}")
    endif()
    if(NOT DEFINED KP_PRODUCT)
        set(KP_PRODUCT "${name}")
    endif()
    set(KP_NAME "${name}")

    set(resource ${CMAKE_CURRENT_BINARY_DIR}/${name}Version.rc)
    configure_file(${KP_PLUGIN_VERSION_TEMPLATE} ${resource} @ONLY)
    add_library(${name} SHARED ${KP_SOURCES} ${resource})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
    target_link_options(${name} PRIVATE
        -static-libgcc -static-libstdc++ -Wl,--exclude-all-symbols)
endfunction()

function(kp_install_plugin name)
    cmake_parse_arguments(PARSE_ARGV 1 KP "" "DESTINATION" "")
    if(NOT DEFINED KP_DESTINATION)
        message(FATAL_ERROR "kp_install_plugin(${name}): DESTINATION is required")
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        install(PROGRAMS $<TARGET_FILE:${name}> DESTINATION ${KP_DESTINATION})
        install(FILES $<TARGET_FILE_DIR:${name}>/$<TARGET_FILE_BASE_NAME:${name}>.pdb
            DESTINATION ${KP_DESTINATION})
    else()
        install(CODE "
            set(KP_MODULE \"$<TARGET_FILE:${name}>\")
            set(KP_DESTINATION \"${KP_DESTINATION}\")
            set(KP_OBJCOPY \"${CMAKE_OBJCOPY}\")
            include(\"${KP_SPLIT_DEBUG_SCRIPT}\")")
    endif()
endfunction()
