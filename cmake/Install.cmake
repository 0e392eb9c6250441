# `cmake --install` lays out the program folder <prefix>/lib/tessivo as the build stages app/:
# the program Tessivo, the shared libraries it loads (found beside it through RUNPATH $ORIGIN,
# so the folder works wherever it lands), Demo/, Reporting/ and help/. The launcher
# <prefix>/bin/tessivo starts it from the command line; a desktop entry and the icon under
# <prefix>/share put Tessivo in the desktop's menu.
set(program_dir lib/tessivo)

set(program_libraries
    tessivo_data tessivo_runtime tessivo_files tessivo_files_desktop tessivo_security
    tessivo_schema tessivo_ui_services tessivo_ui tessivo_report tessivo_mail tessivo_help
    tessivo_spell tessivo_outside tessivo_utilities vantry lumbra tessivo_app_logic tessivo_app)
set_target_properties(Tessivo ${program_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS Tessivo ${program_libraries}
    RUNTIME DESTINATION ${program_dir}
    LIBRARY DESTINATION ${program_dir})

# The untouched demonstration database, not the build's copy in app/Demo that its program uses.
install(FILES "${CMAKE_BINARY_DIR}/tools/Tessivo Demo.tdb" DESTINATION ${program_dir}/Demo)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/reporting/ DESTINATION ${program_dir}/Reporting
    FILES_MATCHING PATTERN "*.rpt")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/help/ DESTINATION ${program_dir}/help)

# The launcher is a relative link to the program: the program finds its folder through the
# link's target, and the link holds wherever the prefix is copied.
set(launcher ${CMAKE_BINARY_DIR}/launcher/tessivo)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/launcher)
file(CREATE_LINK ../${program_dir}/Tessivo ${launcher} SYMBOLIC)
install(PROGRAMS ${launcher} DESTINATION bin)

# The entry's Exec names the installed program, so it is written at install time, when the
# prefix (also one given to `cmake --install --prefix`) is known.
set(desktop_source ${CMAKE_SOURCE_DIR}/resources/desktop)
set(desktop_entry ${CMAKE_BINARY_DIR}/tessivo.desktop)
install(CODE "
    set(TESSIVO_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${program_dir}/Tessivo\")
    configure_file(\"${desktop_source}/tessivo.desktop.in\" \"${desktop_entry}\" @ONLY)
")
install(FILES ${desktop_entry} DESTINATION share/applications)
install(FILES ${desktop_source}/tessivo.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${desktop_source}/tessivo-48.png DESTINATION share/icons/hicolor/48x48/apps
    RENAME tessivo.png)
