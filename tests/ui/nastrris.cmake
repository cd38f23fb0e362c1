movarex_test(test_nastrris SOURCES test_nastrris.cpp LIBS ui app)
