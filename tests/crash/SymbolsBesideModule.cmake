# The crash reporter and winedbg read a module's symbols from the file beside
# it, as installed: a copy of crash_child with no DWARF inside, in a folder of
# its own beside its PDB (clang) or its linked debug file (g++, split by the
# install step itself). The child faults there twice:
#   1. with the symbols beside it: the report's call stack names the
#      faulting function with source file, line and text (and its caller,
#      see below), and winedbg, opening the dump, names the faulting
#      function;
#   2. with the symbols removed: the call stack gives logical addresses.
#
# Variables: CHILD (the built child), FOLDER (a scratch folder), PREFIX (the
# Wine prefix), OBJDUMP (binutils' for the target), OBJCOPY (the
# toolchain's), SPLIT_SCRIPT (the install step that splits a g++ module),
# SUPPORT (the tests' support folder) and SYMBOLS (pdb or debuglink).

include(${SUPPORT}/ExpectSymbolsBeside.cmake)

function(run_child folder report_out dump_out)
    file(REMOVE_RECURSE ${folder}/reports)
    execute_process(COMMAND wine ${module} access ${folder}/reports ${folder}/listener.log
        RESULT_VARIABLE child_result)
    file(GLOB reports ${folder}/reports/*.txt)
    file(GLOB dumps ${folder}/reports/*.mdmp)
    list(LENGTH reports report_count)
    list(LENGTH dumps dump_count)
    if(NOT report_count EQUAL 1 OR NOT dump_count EQUAL 1)
        message(FATAL_ERROR
            "the child wrote ${report_count} reports and ${dump_count} dumps (exit ${child_result})")
    endif()
    file(READ ${reports} report)
    set(${report_out} "${report}" PARENT_SCOPE)
    set(${dump_out} ${dumps} PARENT_SCOPE)
endfunction()

function(expect_match text pattern what)
    if(NOT text MATCHES "${pattern}")
        message(FATAL_ERROR "${what}:\n${text}")
    endif()
endfunction()

set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINEARCH} win32)
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")

file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER}/module)
get_filename_component(child_name ${CHILD} NAME)
set(module ${FOLDER}/module/${child_name})
if(SYMBOLS STREQUAL "pdb")
    get_filename_component(child_folder ${CHILD} DIRECTORY)
    get_filename_component(child_base ${CHILD} NAME_WE)
    set(symbols ${FOLDER}/module/${child_base}.pdb)
    file(COPY ${CHILD} ${child_folder}/${child_base}.pdb DESTINATION ${FOLDER}/module)
else()
    set(symbols ${module}.debug)
    set(KP_MODULE ${CHILD})
    set(KP_DESTINATION module)
    set(KP_OBJCOPY ${OBJCOPY})
    set(CMAKE_INSTALL_PREFIX ${FOLDER})
    include(${SPLIT_SCRIPT})
endif()

expect_symbols_beside(${module} ${SYMBOLS} ${OBJDUMP})

# The report's lines end in CR LF; file(READ) may give them without the CR.
set(eol "\r?\n")

# 1. The symbols beside the module. A name from a PDB comes qualified
# ("`anonymous namespace'::CrashByAccess"). Wine's DbgHelp, walking a frame
# of a module whose PDB it loaded, takes the function's first frame-data row
# (its prologue's) for every address in it, so StackWalk gives the first
# frame again instead of the caller: the caller is checked for the linked
# debug file only.
run_child(${FOLDER} report dump)
set(source_line "\"[^\"\r\n]*CrashChild\\.cpp\", line [0-9]+: ")
set(faulting_frame "Call stack:${eol}([^\r\n]*::)?CrashByAccess\\(\\) \\+ [0-9]+ ${source_line}[^\r\n]*g_sink[^\r\n]*${eol}")
if(SYMBOLS STREQUAL "debuglink")
    string(APPEND faulting_frame "wmain\\(\\) \\+ [0-9]+ ${source_line}")
endif()
expect_match("${report}" "${faulting_frame}"
    "the call stack does not name the faulting function from ${symbols}")

# winedbg takes the dump's path as one word: give it a name without spaces.
file(COPY_FILE ${dump} ${FOLDER}/crash.mdmp)
file(WRITE ${FOLDER}/commands.txt "bt\nquit\n")
execute_process(COMMAND wine winedbg ${FOLDER}/crash.mdmp
    INPUT_FILE ${FOLDER}/commands.txt OUTPUT_VARIABLE backtrace ERROR_VARIABLE errors
    TIMEOUT 120)
expect_match("${backtrace}" "starting on minidump.*Backtrace:[^\n]*\n=>0 [^\n]*CrashByAccess"
    "winedbg did not name the faulting function (${errors})")

# 2. The symbols removed.
file(REMOVE ${symbols})
run_child(${FOLDER} report dump)
string(REPLACE "/" "\\\\" windows_module "${module}")
expect_match("${report}"
    "Call stack:${eol}\\(Debug information \\(\\.pdb files\\) appears to be absent\\)\\.${eol}0x0001:0x[0-9a-f]+ Z:${windows_module}\\.${eol}"
    "without ${symbols} the call stack does not start with the logical address")
if(report MATCHES "CrashByAccess")
    message(FATAL_ERROR "without ${symbols} the report still names the faulting function:\n${report}")
endif()
