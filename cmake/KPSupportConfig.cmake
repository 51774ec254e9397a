# The support kit as an installed package:
#     find_package(KPSupport REQUIRED)
#     kp_add_plugin(MyPlugin VERSION 1.0.0.0 SOURCES ...)
#     target_link_libraries(MyPlugin PRIVATE kp::support)
#
# kp::support brings the kit's headers, the library and the start-up list's
# object, which builds the kit's global objects at load and so must be
# linked whole, ahead of the library. Code built on the kit is compiled, as
# the kit is, with function-local statics that take no guard lock (the
# runtime's guard lock is a semaphore that a plug-in would keep open after
# every unload).

get_filename_component(_kp_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)

if(NOT TARGET kp::support)
    add_library(kp::support_library STATIC IMPORTED)
    set_target_properties(kp::support_library PROPERTIES
        IMPORTED_LOCATION "${_kp_prefix}/lib/libkpsupport.a")

    add_library(kp::support INTERFACE IMPORTED)
    set_target_properties(kp::support PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${_kp_prefix}/include/kpsupport"
        INTERFACE_COMPILE_FEATURES cxx_std_17
        INTERFACE_COMPILE_OPTIONS -fno-threadsafe-statics
        INTERFACE_LINK_LIBRARIES
            "${_kp_prefix}/lib/kpsupport/StartupList.obj;kp::support_library;wsock32")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/KPPlugin.cmake")
unset(_kp_prefix)
