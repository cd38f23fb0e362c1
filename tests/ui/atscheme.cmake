movarex_test(test_atscheme SOURCES test_atscheme.cpp LIBS ui)
