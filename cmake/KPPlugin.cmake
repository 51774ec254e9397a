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

set(KP_PLUGIN_VERSION_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/PluginVersion.rc.in)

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
