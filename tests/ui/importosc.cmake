movarex_test(test_importosc SOURCES test_importosc.cpp LIBS ui)
