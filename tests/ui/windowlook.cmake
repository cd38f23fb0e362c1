movarex_test(test_windowlook SOURCES test_windowlook.cpp LIBS ui app)
