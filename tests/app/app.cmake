movarex_test(test_bmp16 SOURCES test_bmp16.cpp LIBS app)
movarex_test(test_shell SOURCES test_shell.cpp LIBS app)
# The shell tests read the help file the build puts beside the program.
add_dependencies(test_shell movarex_help)
