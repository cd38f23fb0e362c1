# Desktop habits across the windows: Qt's Russian texts, F1, the wheel,
# picture export, the focus after an error box.
movarex_test(test_desktop SOURCES test_desktop.cpp LIBS app)
add_dependencies(test_desktop movarex_help)

# The desktop entry passes desktop-file-validate; skipped where the tool is
# missing (it comes with desktop-file-utils).
add_test(NAME desktop_entry_valid
         COMMAND sh -c "command -v desktop-file-validate >/dev/null || exit 77; desktop-file-validate \"$1\"" sh
                 ${CMAKE_SOURCE_DIR}/app/desktop/movarex.desktop)
set_tests_properties(desktop_entry_valid PROPERTIES SKIP_RETURN_CODE 77)
# A direct install registers the entry for the type of results files.
add_test(NAME desktop_entry_registered
         COMMAND sh -c "command -v update-desktop-database >/dev/null || exit 77; rm -rf \"$2\" && ${CMAKE_COMMAND} --install \"$1\" --prefix \"$2\" >/dev/null && grep -q '^application/x-movarex-results=.*movarex.desktop' \"$2/share/applications/mimeinfo.cache\"" sh
                 ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/desktop-install-check)
set_tests_properties(desktop_entry_registered PROPERTIES SKIP_RETURN_CODE 77)
