# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DPREFIX=... -P CheckInstall.cmake
# Installs BUILD_DIR into PREFIX (emptied first) and fails on the first fault of the install.
set(program_dir "${PREFIX}/lib/tessivo")
set(program "${program_dir}/Tessivo")

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()

# What the program reads from its own folder, as the sources hold it.
file(GLOB reports RELATIVE "${SOURCE_DIR}/resources/reporting" "${SOURCE_DIR}/resources/reporting/*.rpt")
list(TRANSFORM reports PREPEND "Reporting/")
file(GLOB help RELATIVE "${SOURCE_DIR}/resources/help" "${SOURCE_DIR}/resources/help/*")
list(TRANSFORM help PREPEND "help/")
foreach(file Tessivo "Demo/Tessivo Demo.tdb" ${reports} ${help})
    if(NOT EXISTS "${program_dir}/${file}")
        message(FATAL_ERROR "missing from the program folder: ${file}")
    endif()
endforeach()
foreach(file applications/tessivo.desktop icons/hicolor/scalable/apps/tessivo.svg
        icons/hicolor/48x48/apps/tessivo.png)
    if(NOT EXISTS "${PREFIX}/share/${file}")
        message(FATAL_ERROR "missing: share/${file}")
    endif()
endforeach()

# The launcher on the PATH starts the installed program.
set(launcher "${PREFIX}/bin/tessivo")
if(NOT IS_SYMLINK "${launcher}")
    message(FATAL_ERROR "no launcher ${launcher}")
endif()
file(REAL_PATH "${launcher}" launched)
file(REAL_PATH "${program}" installed)
if(NOT launched STREQUAL installed)
    message(FATAL_ERROR "the launcher starts ${launched}, not the installed program")
endif()

file(STRINGS "${PREFIX}/share/applications/tessivo.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=\"${program}\"")
    message(FATAL_ERROR "the desktop entry starts ${exec}, not the installed program")
endif()

# Every library the program loads resolves, and none from the build folder: the project's own
# come from the program folder through the installed RUNPATH.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ldd "${program}"
    RESULT_VARIABLE result OUTPUT_VARIABLE loaded ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ldd ${program} failed: ${errors}")
endif()
string(REPLACE "\n" ";" lines "${loaded}")
foreach(line ${lines})
    string(FIND "${line}" "${BUILD_DIR}/" in_build)
    string(FIND "${line}" "${PREFIX}/" in_prefix)
    if(line MATCHES "not found" OR (NOT in_build EQUAL -1 AND in_prefix EQUAL -1))
        message(FATAL_ERROR "the installed program does not load this from the install: ${line}")
    endif()
endforeach()
file(GLOB libraries RELATIVE "${program_dir}" "${program_dir}/lib*.so")
if(NOT libraries)
    message(FATAL_ERROR "no libraries in ${program_dir}")
endif()
foreach(library ${libraries})
    string(FIND "${loaded}" "${library} => ${program_dir}/${library}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${library} is not loaded from ${program_dir}:\n${loaded}")
    endif()
endforeach()
