# The site's precompressed twins for static hosts that send them: FILE.gz, and FILE.br when
# BROTLI names the tool, beside each file of SITE, remade when the file changed; a twin whose
# file is gone goes too. Run as cmake -DSITE=... -DGZIP=... [-DBROTLI=...] -P compress_site.cmake.

# Writes FILE.SUFFIX with the command, unless it is there and newer than FILE. The command's
# output keeps FILE's time, so the twin is touched after: else every build would remake it.
function(twin file suffix)
    if(EXISTS "${file}.${suffix}" AND NOT "${file}" IS_NEWER_THAN "${file}.${suffix}")
        return()
    endif()
    file(REMOVE "${file}.${suffix}.part")
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_FILE "${file}.${suffix}.part")
    if(failed)
        file(REMOVE "${file}.${suffix}.part")
        message(FATAL_ERROR "could not compress ${file}: ${failed}")
    endif()
    file(RENAME "${file}.${suffix}.part" "${file}.${suffix}")
    file(TOUCH_NOCREATE "${file}.${suffix}")
endfunction()

file(GLOB entries LIST_DIRECTORIES false "${SITE}/*")
foreach(file IN LISTS entries)
    if(file MATCHES "\\.(gz|br|part)$")
        string(REGEX REPLACE "\\.(gz|br|part)$" "" original "${file}")
        if(NOT EXISTS "${original}" OR file MATCHES "\\.part$")
            file(REMOVE "${file}")
        endif()
        continue()
    endif()
    twin("${file}" gz "${GZIP}" -9 -n -c "${file}")
    if(BROTLI)
        twin("${file}" br "${BROTLI}" -q 11 -c "${file}")
    endif()
endforeach()
