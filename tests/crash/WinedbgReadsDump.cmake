# Runs crash_child into a fresh folder, then has winedbg load the dump it
# wrote and print its backtrace, which must reach the faulting function.
# Variables: CHILD (the child's path), FOLDER (a scratch folder), PREFIX
# (the Wine prefix).
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINEARCH} win32)
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
execute_process(COMMAND wine ${CHILD} access ${FOLDER} ${FOLDER}/listener.log
    RESULT_VARIABLE child_result)
file(GLOB dumps ${FOLDER}/*.mdmp)
list(LENGTH dumps dump_count)
if(NOT dump_count EQUAL 1)
    message(FATAL_ERROR "the child wrote ${dump_count} dumps (exit ${child_result})")
endif()
# winedbg takes the dump's path as one word: give it a name without spaces.
file(COPY_FILE ${dumps} ${FOLDER}/crash.mdmp)
file(WRITE ${FOLDER}/commands.txt "bt\nquit\n")
execute_process(COMMAND wine winedbg ${FOLDER}/crash.mdmp
    INPUT_FILE ${FOLDER}/commands.txt OUTPUT_VARIABLE output ERROR_VARIABLE errors
    TIMEOUT 120)
message("${output}")
if(NOT output MATCHES "starting on minidump.*Backtrace:.*CrashByAccess")
    message(FATAL_ERROR "winedbg did not read the dump:\n${output}\n${errors}")
endif()
