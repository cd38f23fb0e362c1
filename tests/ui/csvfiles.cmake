# The CSV commands of the input window.
movarex_test(test_csvfiles SOURCES test_csvfiles.cpp LIBS ui)
