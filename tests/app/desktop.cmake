# Desktop habits across the windows: Qt's Russian texts, F1, the wheel,
# picture export, the focus after an error box.
movarex_test(test_desktop SOURCES test_desktop.cpp LIBS app)
add_dependencies(test_desktop movarex_help)
