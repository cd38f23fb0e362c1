movarex_test(test_windowlook SOURCES test_windowlook.cpp LIBS ui app)
movarex_test(test_riskeys SOURCES test_riskeys.cpp LIBS ui)
