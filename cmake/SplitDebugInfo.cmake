# The install step of kp_install_plugin for a module built by g++: writes into
# the install folder the module's DWARF as <module>.debug and the module
# itself without debug sections, linked to that file by name
# (.gnu_debuglink), so debuggers find the DWARF beside the module wherever
# the two are copied.
#
# Included by the install script with KP_MODULE (the built module),
# KP_DESTINATION (the folder, relative to the install prefix) and
# KP_OBJCOPY (the toolchain's objcopy) set.
#
# --strip-unneeded rather than --strip-all: it keeps the few symbols of the
# import table, and with them the symbol table's string table, which holds
# the long name ".gnu_debuglink". Wine's DbgHelp finds the link only when
# the symbol table is not empty; with an empty one it names no function.

get_filename_component(kp_module_name "${KP_MODULE}" NAME)
set(kp_folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${KP_DESTINATION}")
set(kp_lean_module "${kp_folder}/${kp_module_name}")
set(kp_debug_file "${kp_folder}/${kp_module_name}.debug")

file(MAKE_DIRECTORY "${kp_folder}")
message(STATUS "Installing: ${kp_debug_file}")
execute_process(COMMAND "${KP_OBJCOPY}" --only-keep-debug "${KP_MODULE}" "${kp_debug_file}"
    COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Installing: ${kp_lean_module}")
execute_process(COMMAND "${KP_OBJCOPY}" --strip-unneeded
        "--add-gnu-debuglink=${kp_debug_file}" "${KP_MODULE}" "${kp_lean_module}"
    COMMAND_ERROR_IS_FATAL ANY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${kp_debug_file}" "${kp_lean_module}")
