# Copies the contents of each folder in SOURCES (folders separated by "|") into DESTINATION;
# missing or empty folders are skipped.
#   cmake -DDESTINATION=<folder> "-DSOURCES=<folder>|<folder>" -P CopyBundleResources.cmake
file(MAKE_DIRECTORY "${DESTINATION}")
string(REPLACE "|" ";" sourceFolders "${SOURCES}")
foreach(source IN LISTS sourceFolders)
    if(IS_DIRECTORY "${source}")
        file(GLOB entries "${source}/*")
        if(entries)
            file(COPY ${entries} DESTINATION "${DESTINATION}")
        endif()
    endif()
endforeach()
