movarex_test(test_cli SOURCES test_cli.cpp LIBS app)
# The tests run the built program.
add_dependencies(test_cli movarex)
