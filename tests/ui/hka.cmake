movarex_test(test_hka SOURCES test_hka.cpp LIBS ui)
